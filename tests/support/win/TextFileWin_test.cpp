// Replacing a file that another program is reading at that moment, as virus
// scanners, backups and editors do: the write waits for the reader to let go
// instead of failing, and never leaves the old file half replaced.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <thread>

#include "common/TempDir.h"
#include "support/TextFile.h"
#include "ui/WinText.h"

using namespace qx;

namespace {

// A reader's handle as most programs open a file: others may read and write
// it, but not delete or rename over it.
HANDLE OpenAsReader(const String& path) {
  return ::CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(TextFileWin, AtomicWriteWaitsForAReaderThatLetsGoSoon) {
  qxtest::TempDir dir;
  const String path = dir.file(u"quorelix.ini");
  ASSERT_TRUE(WriteFileAtomic(path, "old"));
  HANDLE reader = OpenAsReader(path);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  std::thread letGo([reader] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::CloseHandle(reader);
  });
  const bool written = WriteFileAtomic(path, "new");
  letGo.join();
  EXPECT_TRUE(written);
  EXPECT_EQ(ReadFileBytes(path).value_or("<missing>"), written ? "new" : "old");
}

TEST(TextFileWin, AtomicWriteGivesUpOnAReaderThatStaysAndKeepsTheOldFile) {
  qxtest::TempDir dir;
  const String path = dir.file(u"quorelix.ini");
  ASSERT_TRUE(WriteFileAtomic(path, "old"));
  HANDLE reader = OpenAsReader(path);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteFileAtomic(path, "new"));
  ::CloseHandle(reader);
  EXPECT_EQ(ReadFileBytes(path).value_or("<missing>"), "old");
  // No temporary file is left beside it.
  WIN32_FIND_DATAW fd{};
  HANDLE find = ::FindFirstFileW(W(dir.file(u"*.tmp")), &fd);
  EXPECT_EQ(find, INVALID_HANDLE_VALUE);
  if (find != INVALID_HANDLE_VALUE) ::FindClose(find);
}

}  // namespace
