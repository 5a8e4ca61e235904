#include "support/win/PlatformText.h"

#include <gtest/gtest.h>

#include "support/Text.h"
#include "support/TextFile.h"

using namespace qx;

TEST(PlatformText, SystemCaseMappingAndCodePage) {
  InstallPlatformText();
  const char16_t sep = DecimalSeparator();
  EXPECT_EQ(UpperCase(u"stra\u00dfe \u00e4\u0444\u03b1"), u"STRA\u00dfE \u00c4\u0424\u0391");
  EXPECT_EQ(LowerCase(u"\u00c4\u0152"), u"\u00e4\u0153");
  EXPECT_TRUE(SameText(u"\u00c4rger", u"\u00e4RGER"));
  // Text without byte-order mark round-trips through the ANSI code page.
  EXPECT_EQ(AnsiToString(StringToAnsi(u"abc")), u"abc");
  EXPECT_TRUE(sep == u'.' || sep == u',');
  SetPlatformCaseMapping(nullptr, nullptr);
  SetPlatformAnsiCodePage(nullptr, nullptr);
  SetDecimalSeparator(u'.');
}
