/*
 * Checks that downloaded bytes become text whose lines each end in CR LF, whatever break or byte
 * order mark they came with, and that redirects and errors do not count as a successful download.
 */
#include "support/InternetText.h"

#include <gtest/gtest.h>

using namespace qx;

TEST(InternetText, DecodesByMarkAndRejoinsLines) {
  struct {
    std::string bytes;
    String text;
  } cases[] = {
      {"", u""},
      {"a\nb", u"a\r\nb\r\n"},
      {"a\rb\r\n", u"a\r\nb\r\n"},
      {"\xEF\xBB\xBFgr\xC3\xBC\xC3\x9F\n\n", u"grüß\r\n\r\n"},
      {std::string("\xFF\xFEh\0i\0\n\0", 8), u"hi\r\n"},
      {"caf\xE9", u"café\r\n"},  // no mark: the ANSI code page
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeDownloadedText(c.bytes), c.text) << c.bytes;
}

TEST(InternetText, OnlySuccessStatusesCount) {
  for (unsigned s : {200u, 203u, 206u}) EXPECT_TRUE(IsDownloadStatusOk(s)) << s;
  for (unsigned s : {0u, 199u, 301u, 304u, 404u, 500u}) EXPECT_FALSE(IsDownloadStatusOk(s)) << s;
}
