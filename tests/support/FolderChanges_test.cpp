/*
 * Checks the change filter bits and the parsing of folder notifications without watching a real
 * folder. Record builds buffers in the layout ReadDirectoryChangesW delivers, and damaged ones
 * show that parsing keeps the records already read and stops at the damage.
 */
#include "support/FolderChanges.h"

#include <gtest/gtest.h>

#include <string>

using namespace qx;

namespace {

// Builds one notification record; `next` 0 marks the last.
std::string Record(uint32_t next, uint32_t action, const String& name, size_t padTo = 0) {
  std::string r;
  auto put = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) r.push_back(static_cast<char>(v >> (8 * i)));
  };
  put(next);
  put(action);
  // The length is in bytes, two per UTF-16 unit, and the name has no terminator.
  put(static_cast<uint32_t>(name.size() * 2));
  for (char16_t c : name) {
    r.push_back(static_cast<char>(c & 0xFF));
    r.push_back(static_cast<char>(c >> 8));
  }
  if (r.size() < padTo) r.resize(padTo, '\0');
  return r;
}

}  // namespace

TEST(FolderChanges, FilterBits) {
  EXPECT_EQ(ChangeFilterBits({}), 0u);
  EXPECT_EQ(ChangeFilterBits({TChangeType::ctFileName, TChangeType::ctLastWriteTime}), 0x11u);
  // The Windows bits 0x2, 0x4, 0x8, 0x20, 0x40 and 0x100 add up to 0x16E.
  EXPECT_EQ(ChangeFilterBits({TChangeType::ctDirName, TChangeType::ctAttr, TChangeType::ctSize,
                              TChangeType::ctLastAccessTime, TChangeType::ctCreationTime,
                              TChangeType::ctSecurityAttr}),
            0x16Eu);
  TChangeTypes t{TChangeType::ctSize};
  t.Exclude(TChangeType::ctSize);
  EXPECT_TRUE(t.Empty());
}

TEST(FolderChanges, ParsesRecordsInOrder) {
  // A header takes 12 bytes, so old.txt needs 12 + 14 = 26, padded to 28, and the second record 12
  // + 22 = 34, padded to 36; this keeps the next record on a 4-byte boundary.
  const std::string buf = Record(28, 4, u"old.txt", 28) + Record(36, 5, u"sub\\nëw.txt", 36) + Record(0, 3, u"n");
  const std::vector<TFolderItemInfo> expected = {{u"old.txt", TFolderAction::faRenamedOld},
                                                 {u"sub\\nëw.txt", TFolderAction::faRenamedNew},
                                                 {u"n", TFolderAction::faModified}};
  EXPECT_EQ(ParseFolderChanges(buf.data(), buf.size()), expected);
}

TEST(FolderChanges, DamagedBuffersStopWithoutOverreading) {
  // 22 bytes long, so the cuts below to 10 and 21 bytes fall inside the header and inside the
  // name.
  const std::string good = Record(0, 1, u"a.txt");
  struct {
    const char* what;
    std::string buf;
    size_t records;
  } cases[] = {
      {"empty", "", 0},
      {"header cut", good.substr(0, 10), 0},
      {"name runs past the end", good.substr(0, good.size() - 1), 0},
      {"next offset past the end", Record(4000, 2, u"a", 16) + good, 1},
      {"unknown action", Record(0, 9, u"a"), 0},
      {"action 0", Record(0, 0, u"a"), 0},
  };
  for (const auto& c : cases) {
    // A heap copy of the exact size, so that the sanitizer sees any over-read.
    std::vector<char> exact(c.buf.begin(), c.buf.end());
    EXPECT_EQ(ParseFolderChanges(exact.data(), exact.size()).size(), c.records) << c.what;
  }
  EXPECT_TRUE(ParseFolderChanges(nullptr, 100).empty());
}
