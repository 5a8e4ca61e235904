// The report's and the small system commands' Windows side under Wine: a
// test Run key, a link in a temporary folder, the topmost band, the version
// resource, the real memory and address figures, and the alarm box.
#include "engine/win/Report_win.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <shobjidl.h>

#include <atomic>
#include <thread>

#include "common/TempDir.h"
#include "common/WinTest.h"
#include "engine/win/Alarms_win.h"
#include "engine/win/AnswerTokens_win.h"
#include "engine/win/InfoVariables_win.h"
#include "support/TextFile.h"
#include "support/tools.h"
#include "ui/Com.h"
#include "ui/WinText.h"

using namespace qx;

namespace {

// A key of the tests' own, so the user's real Run key is not touched.
constexpr wchar_t kTestKey[] = L"Software\\QuorelixTests\\h18Run";

// Cleans up in the destructor, so the keys go even when an ASSERT leaves the test early. The
// parent is deleted second because RegDeleteKeyW refuses a key that still has subkeys.
struct RunKeyCleanup {
  ~RunKeyCleanup() {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey);
    ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\QuorelixTests");
  }
};

// Returns nullopt when the key or the value is missing, or when the value is not a plain string,
// since RRF_RT_REG_SZ lets no other type through.
std::optional<String> ReadValue(const String& name) {
  wchar_t buf[1024] = {};
  // The size is counted in bytes, not characters: 2048 for the 1024 wide characters.
  DWORD bytes = sizeof(buf);
  if (::RegGetValueW(HKEY_CURRENT_USER, kTestKey, W(name), RRF_RT_REG_SZ, nullptr, buf, &bytes) != ERROR_SUCCESS)
    return std::nullopt;
  return FromW(buf);
}

TEST(RunKey, AddRemoveAndRemoveWhenAbsent) {
  RunKeyCleanup cleanup;
  TRegistryRunKey key{FromW(kTestKey)};
  RegStartUp(true, u"C:\\Program Files\\Quorelix\\quorelix64.exe", key);  // the key does not exist yet
  // The path is stored in quotes because it contains a space; the -s switch stands outside them.
  EXPECT_EQ(ReadValue(kRunValueName), std::optional<String>(u"\"C:\\Program Files\\Quorelix\\quorelix64.exe\" -s"));
  RegStartUp(false, u"", key);
  EXPECT_EQ(ReadValue(kRunValueName), std::nullopt);
  RegStartUp(false, u"", key);  // nothing left to delete: no harm
  // The delete itself reports the missing value as false; RegStartUp above simply goes on.
  EXPECT_FALSE(key.DeleteRunValue(kRunValueName));
}

TEST(SendToLink, CreatedWithTargetAndFolderThenDeleted) {
  qxtest::TempDir dir;
  // Cuts the last character, the closing separator, from the folder's text.
  const String folder = dir.str().substr(0, dir.str().size() - 1);
  const String target = ModuleFilePath();
  ASSERT_TRUE(SetShortcutIn(folder, true, kSendToName, target, ExtractFileDir(target)));
  const String link = dir.file(u"Quorelix.lnk");
  ASSERT_TRUE(FileExists(link));

  {
    // Declared before the COM pointers so that it is destroyed after them: they must be released
    // while COM is still initialized.
    const ComApartment com(COINIT_APARTMENTTHREADED);
    ComPtr<IShellLinkW> shellLink;
    ASSERT_TRUE(SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                             shellLink.put_void())));
    ComPtr<IPersistFile> file;
    ASSERT_TRUE(SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, file.put_void())));
    ASSERT_TRUE(SUCCEEDED(file->Load(W(link), STGM_READ)));
    wchar_t buf[MAX_PATH] = {};
    shellLink->GetWorkingDirectory(buf, MAX_PATH);
    EXPECT_TRUE(SameText(FromW(buf), ExtractFileDir(target)));
    // SLGP_RAWPATH returns the path as it is stored in the link, without expanding environment
    // variables.
    shellLink->GetPath(buf, MAX_PATH, nullptr, SLGP_RAWPATH);
    EXPECT_TRUE(SameText(FromW(buf), target));
  }

  EXPECT_TRUE(SetShortcutIn(folder, false, kSendToName, target, u""));
  EXPECT_FALSE(FileExists(link));
  EXPECT_FALSE(SetShortcutIn(folder, false, kSendToName, target, u""));  // already gone
}

TEST(VersionResource, ReadFromAModuleAndFailureCode) {
  TWinVersionSource system(ModuleFilePath(::GetModuleHandleW(L"kernel32.dll")));
  uint32_t error = 0;
  const auto v = system.ReadFileVersion(error);
  ASSERT_TRUE(v.has_value());
  EXPECT_GT((*v)[0], 0);

  qxtest::TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.file(u"plain.bin"), "no resource here"));
  TWinVersionSource plain(dir.file(u"plain.bin"));
  EXPECT_FALSE(plain.ReadFileVersion(error).has_value());
  // A file without a version resource must give a system error code as well as an empty result.
  EXPECT_NE(error, 0u);
}

TEST(PriorityClass, Values) {
  // The levels run from 0, high, to 4, idle, with 2 as normal.
  EXPECT_EQ(PriorityClassValue(PriorityClassFor(0)), static_cast<DWORD>(HIGH_PRIORITY_CLASS));
  EXPECT_EQ(PriorityClassValue(PriorityClassFor(1)), static_cast<DWORD>(ABOVE_NORMAL_PRIORITY_CLASS));
  EXPECT_EQ(PriorityClassValue(PriorityClassFor(3)), static_cast<DWORD>(BELOW_NORMAL_PRIORITY_CLASS));
  EXPECT_EQ(PriorityClassValue(PriorityClassFor(4)), static_cast<DWORD>(IDLE_PRIORITY_CLASS));
  EXPECT_EQ(PriorityClassValue(PriorityClassFor(2)), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
  TWinProcessPriority process;
  SetMainPriority(1, process);
  EXPECT_EQ(::GetPriorityClass(::GetCurrentProcess()), static_cast<DWORD>(ABOVE_NORMAL_PRIORITY_CLASS));
  // Level 3 alone maps to below normal, as checked above, but SetMainPriority leaves the process
  // at normal for it.
  SetMainPriority(3, process);
  EXPECT_EQ(::GetPriorityClass(::GetCurrentProcess()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
}

TEST(ReportFacts, MachineFigures) {
  const TReportSystemFacts f = ReadReportSystemFacts();
  // EndsText takes the ending first and the text second, while StartsWith below takes the text
  // first.
  EXPECT_TRUE(EndsText(u".exe", f.programPath));
  EXPECT_GT(f.programSize, 0);
  // Holds only when the tests are built as a 64-bit program.
  EXPECT_FALSE(f.bits32);
  EXPECT_TRUE(StartsWith(f.osVersion, u"Windows"));
  EXPECT_GE(f.monitorCount, 1);
  EXPECT_GT(f.primaryWidth, 0);
}

TEST(InfoSystem, MemoryAndAddresses) {
  TWinInfoSystem sys;
  const TMemoryStatus m = sys.MemoryStatus();
  EXPECT_GT(m.totalPhys, 0u);
  EXPECT_LE(m.availPhys, m.totalPhys);
  EXPECT_LE(m.loadPercent, 100u);
  for (const String& a : sys.LocalAddresses()) EXPECT_FALSE(NotIPv4(a)) << ToUtf8(a);

  // The one reader of the user's names, the one the program installs.
  const TDateNames n = UserDateNames();
  // The month names count from 0, so index 11 is December.
  EXPECT_FALSE(n.LongMonthNames[11].empty());
  EXPECT_EQ(n.ShortTimeFormat.find(u'M'), String::npos);  // the system's month letter is translated
}

TEST(AlarmBox, ShowsCaptionAndTextAndCloses) {
  std::atomic<bool> found{false};
  // The message box blocks the thread that shows it, so a second thread has to find it, read its
  // text and close it. It looks for the caption for up to 10 seconds, and if no such box appears,
  // found stays false.
  std::thread closer([&found] {
    HWND box = nullptr;
    if (!qxtest::WaitFor([&] { return (box = ::FindWindowW(nullptr, L"Timer h18")) != nullptr; }, 10000)) return;
    wchar_t text[128] = {};
    ::GetDlgItemTextW(box, 0xFFFF, text, 128);  // the static text of a message box
    // Stored before the box is told to close, so the result is settled by the time the main thread
    // goes on.
    found = FromW(text) == u"tea is ready";
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    if (!found) ::PostMessageW(box, WM_CLOSE, 0, 0);
  });
  MessageBoxWithAppIcon(nullptr, u"Timer h18", u"tea is ready");
  // The closer uses found by reference, so it has to end before the result is read and the test
  // returns.
  closer.join();
  EXPECT_TRUE(found);
}

TEST(MciPlayer, OpenCommandIsQuoted) {
  // A quote inside the name would end the quoted path early, so it is left out: a"b.wav becomes
  // ab.wav.
  EXPECT_EQ(MciOpenCommand(u"C:\\My Sounds\\a\"b.wav"), u"open \"C:\\My Sounds\\ab.wav\" type mpegvideo alias qxsound");
  TMciPlayer player;
  player.Play(u"C:\\none.wav");  // no device and no file: swallowed
  // The play command is still the last one issued, although the open before it had no file to work
  // with.
  EXPECT_EQ(player.LastCommand(), u"play qxsound");
}

}  // namespace
