/*
 * Tests where the settings live and how reading, saving and backing them up behave on a real
 * Windows file system, using a read-only attribute, an exclusive lock and a changed file time to
 * bring about the cases. The save, read and backup tests each work in the temporary folder of
 * their own Store. The data folder test instead changes global lookup state and touches the user's
 * application data folder, which its closing lines put back.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "common/TempDir.h"
#include "store/SettingsFile.h"
#include "store/win/DataFolder_win.h"
#include "support/TextFile.h"

using namespace qx;

namespace {

// wchar_t and char16_t are both 16 bits on Windows, so copying unit by unit keeps surrogate pairs
// whole.
std::wstring W(const String& s) { return std::wstring(s.begin(), s.end()); }

struct Store {
  qxtest::TempDir data;
  TKeywordList keywords;
  TShellItemList history, pinned;
  TSettings setup;
  // Must stay below the members it is built from, since members are initialized in declaration
  // order. Keywords added to the store later still reach a save through it.
  TSettingsTarget target{data.str(), data.str(), keywords, history, pinned, setup};
  String File(StringView name) const { return data.str() + String(name); }
};

// Holds a file open without sharing, as another program that locks it would.
struct Lock {
  HANDLE h;
  explicit Lock(const String& path)
      : h(CreateFileW(W(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~Lock() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

size_t FilesIn(const qxtest::TempDir& dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++n;
  return n;
}

}  // namespace

TEST(SettingsFileWin, DataFolderIsPortableOrInApplicationData) {
  const String appData = RoamingAppDataFolder();
  ASSERT_FALSE(appData.empty());
  ASSERT_TRUE(DirectoryExists(appData));
  const String ours = appData + u"\\Quorelix\\";
  // Noted before the lookup, which creates the folder, so that the cleanup removes it only if this
  // test brought it into being.
  const bool existed = DirectoryExists(ours);

  qxtest::TempDir exe;
  const String saved = ExeFolder;
  ExeFolder = exe.str();
  InstallWindowsDataFolderLookup();
  EXPECT_EQ(GetAppDataFolder(), ours);
  EXPECT_TRUE(DirectoryExists(ours));

  ASSERT_TRUE(WriteTextFile(exe.file(kSettingsFileName), u"[Setup]\r\n"));
  // The settings file beside the program now makes the installation portable; the reset drops the
  // answer found before that file existed.
  ResetAppDataFolder();
  EXPECT_EQ(GetAppDataFolder(), exe.str());

  SetAppDataLookup(nullptr);
  ResetAppDataFolder();
  ExeFolder = saved;
  if (!existed) RemoveDirectoryW(W(ours).c_str());
}

TEST(SettingsFileWin, SaveThatCannotReplaceTheFileReportsAndKeepsIt) {
  Store s;
  s.keywords.Add(std::make_unique<TExeWord>())->keywords = u"new";
  const String file = s.File(kSettingsFileName);
  ASSERT_TRUE(WriteTextFile(file, u"[W]\r\nkeywords=old\r\n"));
  // Compared as bytes, so a changed encoding or line break would show as well.
  const std::string before = ReadFileBytes(file).value_or("");

  // A read-only settings file cannot be replaced.
  ASSERT_TRUE(SetFileAttributesW(W(file).c_str(), FILE_ATTRIBUTE_READONLY));
  TSaveResult r = WriteSettingsTo(s.target, false);
  EXPECT_EQ(r.status, TSaveStatus::Failed);
  EXPECT_TRUE(r.firstFailure);
  EXPECT_NE(r.message.find(file), String::npos);
  r = WriteSettingsTo(s.target, false);
  EXPECT_EQ(r.status, TSaveStatus::Failed);
  EXPECT_FALSE(r.firstFailure);  // already reported
  SetFileAttributesW(W(file).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadFileBytes(file).value_or(""), before);
  EXPECT_EQ(FilesIn(s.data), 1u);  // no temporary file left behind

  EXPECT_TRUE(WriteSettingsTo(s.target, false).ok());
  TMemIniFile back(file);
  EXPECT_EQ(back.ReadString(u"W", u"keywords", u""), u"new");
}

TEST(SettingsFileWin, FileUnreadableAtStartIsNotOverwritten) {
  Store s;
  const String file = s.File(kSettingsFileName);
  ASSERT_TRUE(WriteTextFile(file, u"[W]\r\nkeywords=precious\r\n"));
  {
    Lock lock(file);
    const TReadSettingsResult r = ReadSettingsFrom(s.target, false, {});
    EXPECT_TRUE(r.unreadable);
    EXPECT_FALSE(r.firstStart);
  }
  // The lock is gone by now and the file could be written, so the refusal comes from the earlier
  // failed read.
  const TSaveResult w = WriteSettingsTo(s.target, false);
  EXPECT_EQ(w.status, TSaveStatus::Failed);
  TMemIniFile back(file);
  EXPECT_EQ(back.ReadString(u"W", u"keywords", u""), u"precious");
}

TEST(SettingsFileWin, BackupsAppearAndRenewByAge) {
  Store s;
  const String file = s.File(kSettingsFileName), bak = s.File(kSettingsBackupName);
  const String notes = s.File(u"notes.txt"), notesBak = s.File(kNotesBackupName);
  ASSERT_TRUE(WriteTextFile(file, u"[W]\r\nkeywords=one\r\n"));
  ASSERT_TRUE(WriteTextFile(notes, u"a\r\nb\r\nc\r\nd\r\n"));
  TBackupOptions options;
  options.notesFile = notes;
  BackupDataFiles(s.data.str(), false, options);
  EXPECT_EQ(ReadFileBytes(bak), ReadFileBytes(file));
  EXPECT_EQ(ReadFileBytes(notesBak), ReadFileBytes(notes));

  ASSERT_TRUE(WriteTextFile(file, u"[W]\r\nkeywords=two\r\n"));
  // A backup three days older than its file.
  HANDLE h = CreateFileW(W(bak).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  ULARGE_INTEGER t{{ft.dwLowDateTime, ft.dwHighDateTime}};
  // FILETIME counts units of 100 ns, 10,000,000 to the second: three days are 259,200 s or
  // 2,592,000,000,000 units, too many for 32-bit arithmetic.
  t.QuadPart -= 3ULL * 24 * 3600 * 10000000ULL;
  ft = {t.LowPart, t.HighPart};
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
  CloseHandle(h);

  // With the backup three days behind, five shutdowns leave it as it is and six renew it.
  options.shutdowns = 5;
  BackupDataFiles(s.data.str(), false, options);
  EXPECT_NE(ReadFileBytes(bak), ReadFileBytes(file));
  options.shutdowns = 6;
  BackupDataFiles(s.data.str(), false, options);
  EXPECT_EQ(ReadFileBytes(bak), ReadFileBytes(file));
}
