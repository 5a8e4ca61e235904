#include "store/HandOff.h"

#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "support/TextFile.h"

using namespace qx;

TEST(HandOff, WrittenWholeReadOnceAndDeleted) {
  qxtest::TempDir dir;
  const String path = HandOffPath(dir.str());
  EXPECT_TRUE(EndsWith(path, u"import.tmp"));
  ASSERT_TRUE(WriteHandOffFile(path, u"kw h\u00e9llo \"world\"", nullptr));
  EXPECT_EQ(*ReadFileBytes(path), "\xEF\xBB\xBFkw h\xC3\xA9llo \"world\"\r\n");
  bool found = false;
  EXPECT_EQ(ReadHandOffFile(path, &found), u"kw h\u00e9llo \"world\"");
  EXPECT_TRUE(found);
  EXPECT_FALSE(FileExists(path));
  // No file: nothing, and the caller can tell.
  EXPECT_EQ(ReadHandOffFile(path, &found), u"");
  EXPECT_FALSE(found);
  // An empty line is still a request.
  ASSERT_TRUE(WriteHandOffFile(path, u"", nullptr));
  EXPECT_EQ(ReadHandOffFile(path, &found), u"");
  EXPECT_TRUE(found);
}

TEST(HandOff, WaitsForAnUnreadRequestBeforeReplacingIt) {
  qxtest::TempDir dir;
  const String path = HandOffPath(dir.str());
  ASSERT_TRUE(WriteHandOffFile(path, u"first", nullptr));
  // The reader takes the first request during the second wait.
  int waits = 0;
  String readMeanwhile;
  ASSERT_TRUE(WriteHandOffFile(path, u"second", [&] {
    if (++waits == 2) readMeanwhile = ReadHandOffFile(path);
    return waits < 10;
  }));
  EXPECT_EQ(waits, 2);
  EXPECT_EQ(readMeanwhile, u"first");
  EXPECT_EQ(ReadHandOffFile(path), u"second");
  // A reader that never comes: the wait is bounded and the new request replaces the old.
  ASSERT_TRUE(WriteHandOffFile(path, u"third", nullptr));
  waits = 0;
  ASSERT_TRUE(WriteHandOffFile(path, u"fourth", [&] { return ++waits < 3; }));
  EXPECT_EQ(waits, 3);
  EXPECT_EQ(ReadHandOffFile(path), u"fourth");
}
