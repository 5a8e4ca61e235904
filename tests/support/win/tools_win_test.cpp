/*
 * Runs the tools against the real Windows system: child processes, shortcuts, registry, files,
 * sound volume and clipboard. The fixture puts a real system object behind the global
 * ToolsSystem() for the length of each test and then puts the former one back. Files are made in
 * temporary folders, and the registry test removes its own key. The paste test needs two threads,
 * one that pastes and one that keeps the target window's messages moving; it is skipped where the
 * window cannot get the focus.
 */
#include "support/win/tools_win.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "common/TempDir.h"
#include "common/WinTest.h"
#include "support/TextFile.h"
#include "support/tools.h"
#include "ui/WinText.h"

using namespace qx;

namespace {

// Every test here runs against the real system implementation.
class WinTools : public ::testing::Test {
 protected:
  void SetUp() override {
    // Remember the current system before replacing it. The installed pointer leads to a member of
    // this fixture, so TearDown must put the old one back before the fixture is gone.
    prev_ = &ToolsSystem();
    SetToolsSystem(&system_);
  }
  void TearDown() override { SetToolsSystem(prev_); }

  static String SystemDir() {
    wchar_t buf[MAX_PATH];
    const UINT n = GetSystemDirectoryW(buf, MAX_PATH);
    return FromW(buf, n);
  }

  TWinToolsSystem system_;
  TToolsSystem* prev_ = nullptr;
};

}  // namespace

TEST_F(WinTools, RunAndCaptureCollectsAllOutput) {
  TWinToolsSystem tools;
  const String cmd = SystemDir() + u"\\cmd.exe";
  const CapturedOutput out = tools.RunAndCapture(cmd, u"/c echo hello quorelix", u"");
  EXPECT_EQ(out.status, CapturedOutput::Status::Finished);
  EXPECT_EQ(Trim(out.text), u"hello quorelix");

  // Far more than one read's worth, in order and complete.
  const CapturedOutput many =
      tools.RunAndCapture(cmd, u"/c for /L %i in (1,1,400) do @echo line%i", SystemDir());
  // The single percent sign in the loop is the form for a command given after /c; a batch file
  // would need two. Exactly 400 entries also shows that the line break after line400 adds no empty
  // entry.
  const StringList lines = SplitLines(many.text);
  ASSERT_EQ(lines.size(), 400u);
  EXPECT_EQ(lines.front(), u"line1");
  EXPECT_EQ(lines.back(), u"line400");

  EXPECT_EQ(tools.RunAndCapture(SystemDir() + u"\\no-such-program.exe", u"x", u"").status,
            CapturedOutput::Status::NotStarted);
  // No search for a bare name.
  EXPECT_EQ(tools.RunAndCapture(u"", u"x", u"").status, CapturedOutput::Status::NotStarted);
}

TEST_F(WinTools, ShortcutCreateThenResolve) {
  qxtest::TempDir dir;
  const String target = dir.file(u"target.txt");
  ASSERT_TRUE(WriteFileBytes(target, "x"));
  // The blank in the name and the upper-case extension are deliberate input: the link must still
  // be recognised as a shortcut.
  const String link = dir.file(u"Target Link.LNK");
  ASSERT_TRUE(TWinToolsSystem().CreateShortcut(target, link, u"a description", u"--flag"));
  ASSERT_TRUE(SafeFileExists(link));
  EXPECT_TRUE(SameText(ResolveShortcut(link), target)) << ToUtf8(ResolveShortcut(link));
  EXPECT_EQ(ResolveShortcut(target), target);  // not a shortcut
  EXPECT_EQ(ResolveShortcut(dir.file(u"missing.lnk")), u"");
}

TEST_F(WinTools, AppPathsFromARegistryKey) {
  // The process id in the name keeps test programs that run at the same time off each other's key.
  const String name = u"qxtest-" + IntToStr(GetCurrentProcessId()) + u".exe";
  const String key = u"software\\microsoft\\windows\\currentversion\\app paths\\" + name;
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, W(key), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  const std::wstring value = L"C:\\Tools\\My Program\\prog.exe";
  // The null name writes the key's default value. The size is in bytes and counts the terminator:
  // 28 characters and one null make 29 * 2 = 58.
  RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 DWORD((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(k);

  const String found = GetAppPathUnder(HKEY_CURRENT_USER, name);
  const String missing = GetAppPathUnder(HKEY_CURRENT_USER, u"qxtest-none.exe");
  const String machine = GetAppPath(name);  // the local machine's hive has no such key
  // All lookups are done and held in locals, so the key can go before the first check.
  RegDeleteKeyW(HKEY_CURRENT_USER, W(key));

  EXPECT_EQ(found, FromW(value));
  EXPECT_EQ(missing, u"");
  EXPECT_EQ(machine, u"");
}

TEST_F(WinTools, FilesEnvironmentAndFolders) {
  qxtest::TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.file(u"a.txt"), "123"));
  EXPECT_TRUE(SafeFileExists(dir.file(u"a.txt")));
  // A folder exists but is not a file, so the file check has to refuse it.
  EXPECT_FALSE(SafeFileExists(dir.str()));
  EXPECT_TRUE(SafeDirectoryExists(dir.str()));
  EXPECT_FALSE(SafeFileExists(u"Q:\\no\\such\\file"));
  EXPECT_EQ(FileSize64(dir.file(u"*.txt")), 3);  // first match of a search
  EXPECT_EQ(FileSize64(dir.file(u"*.none")), -1);
  EXPECT_TRUE(IsDirectoryPath(dir.str()));
  EXPECT_FALSE(IsDirectoryPath(dir.file(u"a.txt")));

  const String root = ExpandEnvVars(u"%SystemRoot%\\x");
  EXPECT_EQ(root.find(u'%'), String::npos);
  EXPECT_TRUE(EndsText(u"\\x", root));
  // An unknown variable stays in the text as written, percent signs included.
  EXPECT_EQ(ExpandEnvVars(u"%QX_SURELY_UNSET%"), u"%QX_SURELY_UNSET%");
  // A colon at index 1 means that exactly one drive letter was put in front.
  EXPECT_EQ(AddHomeDrive(u"\\x").find(u':'), 1u);
  EXPECT_TRUE(SameText(ToolsSystem().SpecialFolderPath(CSIDL_SYSTEM), SystemDir()));
  EXPECT_EQ(ToolsSystem().SpecialFolderPath(0x7FFF), u"");
}

TEST_F(WinTools, SystemFiguresAndRandomness) {
  uint8_t a[32] = {}, b[32] = {};
  ASSERT_TRUE(ToolsSystem().RandomBytes(a, sizeof a));
  ASSERT_TRUE(ToolsSystem().RandomBytes(b, sizeof b));
  // Two equal blocks of 32 random bytes are practically impossible, so equality would mean that
  // the buffers were not filled.
  EXPECT_NE(memcmp(a, b, sizeof a), 0);
  const auto pw = GeneratePassword(16, 15);
  ASSERT_TRUE(pw);
  EXPECT_EQ(pw->size(), 16u);

  const double volume = GetMasterVolume();  // 0 without an audio device
  EXPECT_GE(volume, 0.0);
  EXPECT_LE(volume, 1.0);

  EXPECT_EQ(HotKeyToText(kHotKeyCtrl, VK_F5), u"CTRL+F5");
  EXPECT_FALSE(KeyToText(VK_OEM_1, 0).empty());  // named by the keyboard layout
}

TEST_F(WinTools, DeleteFolderSilentTakesReadOnlyFiles) {
  qxtest::TempDir dir;
  const String tree = dir.str() + u"tree";
  ASSERT_TRUE(ForceDirectories(tree + u"\\sub"));
  ASSERT_TRUE(WriteFileBytes(tree + u"\\sub\\ro.txt", "x"));
  // Windows refuses to delete a file with this attribute, so the folder can only go if the
  // attribute is dealt with first.
  SetFileAttributesW(W(tree + u"\\sub\\ro.txt"), FILE_ATTRIBUTE_READONLY);
  DeleteFolderSilent(tree);
  EXPECT_FALSE(PathExists(tree));
}

TEST_F(WinTools, RefreshWithoutAnExportKeepsTheFolder) {
  // No start-apps list here: the export yields no file, and nothing may be lost.
  qxtest::TempDir dir;
  const String apps = dir.str() + u"Apps";
  ASSERT_TRUE(ForceDirectories(apps));
  // Two entries in the index but only one link on disk: the expected count of 2 therefore follows
  // the index, not the links.
  ASSERT_TRUE(WriteTextFile(apps + u"\\index.dat", u"Calc=Calc_1!App\r\nPhotos=Photos_1!App\r\n"));
  ASSERT_TRUE(WriteFileBytes(apps + u"\\Calc.lnk", "x"));
  const String count = RefreshUwpApps(apps, false, false);
  // This can only be decided after the refresh, as the exported file is the sign that the system
  // has a start-apps list. There the folder's contents may rightly differ, so the checks below are
  // left out.
  if (SafeFileExists(apps + u"\\uwp.csv")) GTEST_SKIP() << "this system exports its start apps";
  EXPECT_EQ(count, u"2");
  EXPECT_TRUE(SafeFileExists(apps + u"\\Calc.lnk"));
  EXPECT_EQ(ReadTextFile(apps + u"\\index.dat"), u"Calc=Calc_1!App\r\nPhotos=Photos_1!App\r\n");
}

// --- Pasting into a window of our own ---------------------------------------------

TEST_F(WinTools, FileTimeAsDaysSince1899) {
  // Builds the file time from calendar parts. SystemTimeToFileTime applies no time zone, so the
  // expected numbers hold on any machine.
  const auto days = [](WORD year, WORD month, WORD day, WORD hour) {
    SYSTEMTIME st{};
    st.wYear = year;
    st.wMonth = month;
    st.wDay = day;
    st.wHour = hour;
    FILETIME ft{};
    EXPECT_TRUE(::SystemTimeToFileTime(&st, &ft));
    return DateTimeFromFileTime(ft);
  };
  // 1 January 2024 is day 45292; 31 days of January, 29 of February and 4 of March bring it to
  // 45356, and 18 of 24 hours add 0.75.
  EXPECT_DOUBLE_EQ(days(2024, 3, 5, 18), 45356.75);
  EXPECT_DOUBLE_EQ(days(1899, 12, 30, 0), 0.0);
  // Only the sign is checked here, not how the half day before the epoch is counted.
  EXPECT_LT(days(1899, 12, 29, 12), 0.0);  // before the epoch: negative
}

namespace {

// A visible frame with an edit control as paste target. Both use window classes of the system, so
// nothing has to be registered. If the frame fails, edit stays null as well, so checking edit
// covers both.
struct PasteWindow {
  HWND frame = nullptr, edit = nullptr;
  PasteWindow() {
    frame = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"qx paste test", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                            10, 10, 300, 120, nullptr, nullptr, nullptr, nullptr);
    if (frame)
      edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 5, 5, 250, 24,
                             frame, nullptr, nullptr, nullptr);
  }
  ~PasteWindow() {
    // Destroying the frame destroys its child, the edit control, too.
    if (frame) DestroyWindow(frame);
  }
  String Text() const {
    wchar_t buf[256] = {};
    GetWindowTextW(edit, buf, 256);
    return FromW(buf);
  }
};

// Handles this thread's messages for about the given time. The signed difference keeps the loop
// right when the tick count wraps: started at 0xFFFFFFF0 with 20 ms, end becomes 4, and end minus
// start is still 20.
void Pump(int ms) {
  const DWORD end = GetTickCount() + DWORD(ms);
  MSG msg;
  while (int(end - GetTickCount()) > 0) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(5);
  }
}

// Runs a paste on its own thread, as when another program's window is the
// target, while this thread serves the edit control.
void PasteFromWorker(const String& text) {
  // Set by the worker after PasteText returns and read here between pumps, hence atomic.
  std::atomic<bool> done{false};
  std::thread worker([&] {
    PasteText(text, false);
    done = true;
  });
  while (!done) Pump(20);
  // Joined only once the worker is done. Waiting here from the start would stop the message loop,
  // and the edit control could not take the paste.
  worker.join();
}

// Reads the clipboard's text. A clipboard that cannot be opened gives "<closed>", so that a failed
// check can be told from an empty text. The handle belongs to the clipboard: it is unlocked but
// not freed.
String ClipboardText() {
  String text;
  if (!OpenClipboardRetry(nullptr)) return u"<closed>";
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
      text = FromW(p);
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return text;
}

// Adds one format to the clipboard, which the caller must have opened and emptied. After a
// successful SetClipboardData the memory belongs to the system, so it is not freed here. For
// strings, size has to include the terminator.
void SetClipboard(UINT format, const void* data, size_t size) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, size);
  memcpy(GlobalLock(g), data, size);
  GlobalUnlock(g);
  SetClipboardData(format, g);
}

}  // namespace

TEST_F(WinTools, PasteTextTypesAndRestoresTheClipboard) {
  PasteWindow win;
  ASSERT_TRUE(win.edit);
  ForceForegroundWindow(win.frame);
  SetFocus(win.edit);
  qxtest::PumpUntil([&] { return GetForegroundWindow() == win.frame && GetFocus() == win.edit; }, 2000);
  // Windows may refuse to hand over the foreground, and a paste would then go to some other
  // window.
  if (GetForegroundWindow() != win.frame || GetFocus() != win.edit)
    GTEST_SKIP() << "the test window cannot take the keyboard focus on this display";

  const UINT custom = RegisterClipboardFormatW(L"Quorelix test format");
  const char blob[] = "not text at all";
  // A window is given as owner on purpose: after opening with null, EmptyClipboard leaves the
  // clipboard without an owner and SetClipboardData fails.
  ASSERT_TRUE(OpenClipboardRetry(win.frame));
  EmptyClipboard();
  const wchar_t before[] = L"held before";
  SetClipboard(CF_UNICODETEXT, before, sizeof before);
  SetClipboard(custom, blob, sizeof blob);
  CloseClipboard();

  // A generous after-paste delay: the edit control must read the clipboard
  // before it is restored, however busy the machine is.
  PasteFromWorker(u"{bpause 5}{apause 1000}abc");
  qxtest::PumpUntil([&] { return win.Text() == u"abc"; });
  // The parts in braces are instructions and must not reach the edit control.
  EXPECT_EQ(win.Text(), u"abc");
  EXPECT_EQ(ClipboardText(), u"held before");
  EXPECT_TRUE(IsClipboardFormatAvailable(custom));

  // A clipboard without any text keeps what it held, too.
  ASSERT_TRUE(OpenClipboardRetry(win.frame));
  EmptyClipboard();
  SetClipboard(custom, blob, sizeof blob);
  CloseClipboard();
  PasteFromWorker(u"{apause 1000}def");
  // The edit still holds "abc" with the caret behind it, so the second paste is appended.
  qxtest::PumpUntil([&] { return win.Text() == u"abcdef"; });
  EXPECT_EQ(win.Text(), u"abcdef");
  EXPECT_TRUE(IsClipboardFormatAvailable(custom));
  // The pasted text must be gone again. Windows derives this format from the other text formats,
  // so its absence rules those out as well.
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  ASSERT_TRUE(OpenClipboardRetry(win.frame));
  HANDLE h = GetClipboardData(custom);
  ASSERT_TRUE(h);
  // The blob was stored with its terminator, so it can be compared as a string.
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(h)), blob);
  GlobalUnlock(h);
  EmptyClipboard();
  CloseClipboard();
}
