/*
 * Runs a copy of the launcher as a separate process and works it from outside, as a user would. A
 * LauncherProcess prepares a folder with the program and its settings; after Start, windows are
 * found by process id, and the keyboard focus must reach a window before typed keys can. Keys and
 * clicks go through the system's input, and the key helpers then wait for the receiving thread to
 * catch up, so that a test reads a settled state. Texts and list rows are read back by messages
 * with a time limit, while pictures of the screen come from a shell script that needs Wine.
 */
#include "e2e/E2e.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace qxe2e {

namespace fs = std::filesystem;

// Taken from the test program's own path, so the launcher, skins and recorder are found whatever
// the current directory is.
fs::path BuildFolder() {
  wchar_t buf[MAX_PATH * 2];
  ::GetModuleFileNameW(nullptr, buf, MAX_PATH * 2);
  return fs::path(buf).parent_path();
}

LauncherProcess::LauncherProcess(const std::string& ini, const LaunchOptions& options) : exe_(options.exe) {
  // The process id keeps test programs that run side by side apart, and the counter does the same
  // for launchers within one program: process 4120 uses qxe2e-4120-0, then qxe2e-4120-1.
  static int n = 0;
  folder_ = fs::temp_directory_path() /
            (L"qxe2e-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(n++));
  // Process ids come round again, so a folder left by an earlier run may bear this name; its old
  // settings must not reach this launcher.
  fs::remove_all(folder_);
  fs::create_directories(folder_);
  fs::copy_file(BuildFolder() / exe_, Exe(), fs::copy_options::overwrite_existing);
  if (options.artwork) {
    // Artwork is optional: the error code swallows a missing file, whereas a failed copy of the
    // program above throws and ends the test.
    std::error_code ec;
    fs::copy(BuildFolder() / L"skins", folder_ / L"skins", fs::copy_options::recursive, ec);
    for (const wchar_t* f : {L"defaulticon.ico", L"reminder.bmp", L"browseractive.bmp", L"banner.png"})
      fs::copy_file(BuildFolder() / f, folder_ / f, fs::copy_options::overwrite_existing, ec);
  }
  // Binary mode keeps the "\r\n" of the settings as written, after a UTF-8 byte order mark. The
  // stream is a temporary, so the file is closed before Start can be called.
  std::ofstream(folder_ / L"quorelix.ini", std::ios::binary) << "\xEF\xBB\xBF" << WithoutIndexing(ini);
}

std::string WithoutIndexing(const std::string& ini) {
  // Indexing the system's folders at start would make every start and close
  // of the launcher wait for a scan of the test machine; tests that are about
  // the index say so with their own "autoindex".
  if (ini.find("autoindex=") != std::string::npos) return ini;
  const std::string header = "[Setup]\r\n";
  std::string out = ini;
  const size_t at = out.find(header);
  // Without a [Setup] section one is added at the end, after a blank line unless the text is
  // empty.
  if (at == std::string::npos) return out + (out.empty() ? "" : "\r\n") + header + "autoindex=0\r\n";
  // Right behind the header, so the line belongs to [Setup] whatever sections follow:
  // "[Setup]\r\nx=1" becomes "[Setup]\r\nautoindex=0\r\nx=1".
  out.insert(at + header.size(), "autoindex=0\r\n");
  return out;
}

// The process has to end first, because Windows does not delete the file of a running program.
// Deleting is tried up to 20 times, 100 ms apart, for files that are still held a moment longer;
// the error code keeps the destructor from throwing.
LauncherProcess::~LauncherProcess() {
  Stop();
  std::error_code ec;
  for (int i = 0; i < 20 && fs::exists(folder_, ec); ++i) {
    fs::remove_all(folder_, ec);
    if (!ec) break;
    ::Sleep(100);
  }
}

bool LauncherProcess::Start(const std::wstring& args) {
  // A start of its own: an earlier one's handles go, the process stays.
  if (pi_.hThread) ::CloseHandle(pi_.hThread);
  if (pi_.hProcess) ::CloseHandle(pi_.hProcess);
  pi_ = {};
  // The quotes keep a folder name with spaces in one piece. The string is a local, writable one
  // because CreateProcessW may change the command line it is given.
  std::wstring cmd = L"\"" + Exe().wstring() + L"\"";
  if (!args.empty()) cmd += L" " + args;
  STARTUPINFOW si{sizeof si};
  const auto began = std::chrono::steady_clock::now();
  if (::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, folder_.c_str(), &si, &pi_)) {
    startError_.clear();
    return true;
  }
  // Read before any other call can replace the thread's last error.
  const DWORD error = ::GetLastError();
  const auto took =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
  pi_ = {};
  startError_ = "CreateProcess failed with error " + std::to_string(error) + " after " + std::to_string(took) + " ms";
  return false;
}

// Runs the program once more from the same folder with process handles of its own, so pi_ goes on
// meaning the first launcher. Returns the exit code, -2 when the process could not be started, or
// -1 when it had to be ended after the timeout.
int LauncherProcess::RunSecond(const std::wstring& args, DWORD timeoutMs) {
  std::wstring cmd = L"\"" + Exe().wstring() + L"\"";
  if (!args.empty()) cmd += L" " + args;
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, folder_.c_str(), &si, &pi))
    return -2;
  int code = -1;
  // Keep handling this thread's messages meanwhile: the other start may send
  // to windows of this test, as it would to a running launcher.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(qxtest::Patient(timeoutMs));
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() < end) {
    // Wakes when the process ends, when a message arrives, or after 50 ms to look at the clock.
    // Peeking below also lets messages sent by the other process be handled; without it that
    // process could wait for this thread while this thread waits for it.
    const DWORD r = ::MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 50, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) {
      ended = true;
    } else {
      MSG m;
      while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&m);
    }
  }
  // A message the other start posted just before it ended is still waiting.
  MSG m;
  while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&m);
  if (ended) {
    DWORD c = 0;
    ::GetExitCodeProcess(pi.hProcess, &c);
    code = static_cast<int>(c);
  } else {
    ::TerminateProcess(pi.hProcess, 99);
  }
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
  return code;
}

namespace {
// The search passed through EnumWindows: a null cls or title matches any window, and found stays
// null when nothing fits.
struct FindData {
  DWORD pid;
  const wchar_t* cls;
  const wchar_t* title;
  HWND found;
};
BOOL CALLBACK EnumProc(HWND hwnd, LPARAM lp) {
  auto* d = reinterpret_cast<FindData*>(lp);
  DWORD pid = 0;
  ::GetWindowThreadProcessId(hwnd, &pid);
  if (pid != d->pid) return TRUE;
  wchar_t cls[256], title[256];
  ::GetClassNameW(hwnd, cls, 256);
  ::GetWindowTextW(hwnd, title, 256);
  if ((!d->cls || std::wstring(cls) == d->cls) && (!d->title || std::wstring(title) == d->title)) {
    d->found = hwnd;
    // FALSE ends the enumeration, so the first match is kept.
    return FALSE;
  }
  return TRUE;
}
}  // namespace

// Looks at top-level windows, hidden ones included; a caller that needs the window on screen must
// check its visibility as well.
HWND FindProcessWindow(DWORD pid, const wchar_t* cls, const wchar_t* title) {
  FindData d{pid, cls, title, nullptr};
  ::EnumWindows(EnumProc, reinterpret_cast<LPARAM>(&d));
  return d.found;
}

HWND LauncherProcess::WaitForWindow(const wchar_t* cls, const wchar_t* title, DWORD timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(qxtest::Patient(timeoutMs));
  while (std::chrono::steady_clock::now() < end) {
    if (HWND h = FindProcessWindow(pi_.dwProcessId, cls, title)) return h;
    // Checked after the search, so a launcher that ended early fails the wait at once instead of
    // using up the whole timeout.
    if (!Running()) return nullptr;
    ::Sleep(50);
  }
  return nullptr;
}

bool LauncherProcess::Running() const {
  return pi_.hProcess && ::WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT;
}

// STILL_ACTIVE stands both for a process that is still running and for none started.
DWORD LauncherProcess::ExitCode() const {
  DWORD code = STILL_ACTIVE;
  if (pi_.hProcess) ::GetExitCodeProcess(pi_.hProcess, &code);
  return code;
}

// With no process there is nothing to wait for, which counts as ended.
bool LauncherProcess::WaitForExit(DWORD timeoutMs) {
  return !pi_.hProcess || ::WaitForSingleObject(pi_.hProcess, qxtest::Patient(timeoutMs)) == WAIT_OBJECT_0;
}

// Asks the main window to close, and ends the process by force when that takes too long: 5000 ms
// becomes 20 s at Patient's default factor of 4. The message is posted, not sent, so a launcher
// that hangs cannot hold up the test. Clearing pi_ makes a second call do nothing, which lets a
// test, TearDown and the destructor each call it.
void LauncherProcess::Stop() {
  if (!pi_.hProcess) return;
  if (Running()) {
    if (HWND h = FindProcessWindow(pi_.dwProcessId, L"TMainform", nullptr)) ::PostMessageW(h, WM_CLOSE, 0, 0);
    if (!WaitForExit(5000)) {
      ::TerminateProcess(pi_.hProcess, 99);
      // TerminateProcess returns before the process is gone, and its files stay in use until then.
      WaitForExit(5000);
    }
  }
  ::CloseHandle(pi_.hThread);
  ::CloseHandle(pi_.hProcess);
  pi_ = {};
}

// A file that is missing or cannot be opened gives an empty string, so tests can call this
// repeatedly while they wait for a file to be written.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

SettingsText& SettingsText::Section(std::string_view name) {
  // A blank line goes before a section that follows another one, but not at the start and not
  // after Text, which sets inSection_ back.
  if (inSection_) text_ += "\r\n";
  text_.append("[").append(name).append("]\r\n");
  inSection_ = true;
  return *this;
}

SettingsText& SettingsText::Set(std::string_view key, std::string_view value) {
  text_.append(key).append("=").append(value).append("\r\n");
  return *this;
}

SettingsText& SettingsText::Set(std::string_view key, int value) { return Set(key, std::to_string(value)); }

SettingsText& SettingsText::Line(std::string_view line) {
  text_.append(line).append("\r\n");
  return *this;
}

// Begins a new [W] section at each call, so several keywords give several sections of the same
// name. Keyword("zqurl", "$BROWSERURL$") writes "[W]", "keywords=zqurl" and
// "command=$BROWSERURL$"; the param line is left out when param is empty.
SettingsText& SettingsText::Keyword(std::string_view keywords, std::string_view command, std::string_view param) {
  Section("W").Set("keywords", keywords).Set("command", command);
  return param.empty() ? *this : Set("param", param);
}

// Appended exactly as given: the caller supplies the line ends, and lines without a header fall
// into the section written last.
SettingsText& SettingsText::Text(std::string_view text) {
  text_.append(text);
  inSection_ = false;
  return *this;
}

std::wstring Lower(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(::towlower(c));
  return s;
}

bool PutOnClipboard(const std::wstring& text) {
  for (int i = 0; i < 20 && !::OpenClipboard(nullptr); ++i) ::Sleep(50);
  ::EmptyClipboard();
  bool ok = false;
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* p = ::GlobalLock(mem)) {
      std::memcpy(p, text.c_str(), bytes);
      ::GlobalUnlock(mem);
      ok = ::SetClipboardData(CF_UNICODETEXT, mem) != nullptr;
    }
    // Once SetClipboardData succeeds the system owns the memory, so it is freed here only when
    // that did not happen.
    if (!ok) ::GlobalFree(mem);
  }
  ::CloseClipboard();
  return ok;
}

bool EmptyTheClipboard() {
  bool open = false;
  // Another program may hold the clipboard for a moment: 20 tries 50 ms apart allow it about a
  // second.
  for (int i = 0; i < 20 && !(open = ::OpenClipboard(nullptr)); ++i) ::Sleep(50);
  if (!open) return false;
  const bool ok = ::EmptyClipboard();
  ::CloseClipboard();
  return ok;
}

// The data handle stays the clipboard's, so the text is copied out before closing and nothing is
// freed. An empty result can also mean that the clipboard could not be opened or holds no text.
std::wstring ClipboardText() {
  std::wstring text;
  if (!::OpenClipboard(nullptr)) return text;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const wchar_t*>(::GlobalLock(data))) {
      text = p;
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

HWND WaitForMain(LauncherProcess& p, DWORD timeoutMs) { return p.WaitForWindow(L"TMainform", L"Quorelix", timeoutMs); }

HWND StartAndWait(LauncherProcess& p, const std::wstring& args, DWORD timeoutMs) {
  return p.Start(args) ? WaitForMain(p, timeoutMs) : nullptr;
}

// Gives both windows or neither, so a test needs to check edit alone.
TypingTarget StartAndFindLine(LauncherProcess& p, const std::wstring& args) {
  TypingTarget t;
  t.main = StartAndWait(p, args);
  if (!t.main) return {};
  t.edit = ::FindWindowExW(t.main, nullptr, L"Edit", nullptr);
  return t.edit ? t : TypingTarget{};
}

TypingTarget StartForTyping(LauncherProcess& p) {
  const TypingTarget t = StartAndFindLine(p);
  // Start-up is over once the list for the empty line shows.
  if (!t.edit || !WaitUntil([&] { return CommandWindowVisible(p.ProcessId()); }) || !WaitIdle(t.main) ||
      !FocusWindow(t.edit))
    return {};
  return t;
}

LauncherProcess& LauncherTest::Make(const std::string& ini, const LaunchOptions& options) {
  // The new launcher is built before the assignment below destroys the old one, so the old process
  // is stopped here first. References to the old launcher end with this call.
  if (p_) p_->Stop();
  p_ = std::make_unique<LauncherProcess>(ini, options);
  main_ = edit_ = nullptr;
  return *p_;
}

void LauncherTest::StartTyping() {
  ASSERT_NE(p_, nullptr) << "no launcher made";
  const TypingTarget t = StartForTyping(*p_);
  main_ = t.main;
  edit_ = t.edit;
  // The picture is taken before the assertion below, because a failed ASSERT leaves the function.
  if (!edit_) {
    // Names of parameterised tests contain slashes, which would turn the picture's name into a
    // path: "Group/Suite-Name/0" becomes "Group-Suite-Name-0".
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name() + "-start-failed";
    for (char& c : name)
      if (c == '/') c = '-';
    SaveScreenshot(name);
  }
  ASSERT_NE(edit_, nullptr) << "the launcher did not start ready for typing" << (p_->StartError().empty() ? "" : ": ")
                            << p_->StartError();
}

void LauncherTest::TearDown() {
  if (p_) p_->Stop();
  p_.reset();
}

std::string Utf8(const std::wstring& w) {
  // WideCharToMultiByte treats a length of 0 as an error. For other texts the first call gives the
  // size and the second fills the string; with an explicit length no terminating null is counted.
  if (w.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

HWND WaitForSettingsDialog(LauncherProcess& p, DWORD timeoutMs) {
  return p.WaitForWindow(L"TSetupForm", L"Quorelix - Setup", timeoutMs);
}

HWND OpenSettingsDialog(LauncherProcess& p, HWND line, const std::wstring& command, Typing typing) {
  // TypeText adds at the caret and suits an empty line; Typing::Over replaces what the line holds.
  const bool typed = typing == Typing::Over ? TypeOver(line, command) : TypeText(line, command);
  if (!typed || !PressKey(VK_RETURN)) return nullptr;
  return WaitForSettingsDialog(p);
}

fs::path RecorderExe() { return BuildFolder() / L"recorder.exe"; }

std::string RecorderCommand() { return Utf8(RecorderExe().wstring()); }

fs::path RecorderReport(const LauncherProcess& p) { return p.Folder() / L"recorder-out.txt"; }

// A process gets a copy of its parent's environment when it starts, so this object has to live
// across Start and no longer. Removing the variable afterwards does not reach a launcher already
// running.
RecorderOutput::RecorderOutput(const LauncherProcess& p) : file_(RecorderReport(p)) {
  ::SetEnvironmentVariableW(L"QX_RECORDER_OUT", file_.c_str());
}

RecorderOutput::~RecorderOutput() { ::SetEnvironmentVariableW(L"QX_RECORDER_OUT", nullptr); }

// --- Keys ------------------------------------------------------------------------------

namespace {

// Keys a keyboard reports with the extended flag; the flag is part of lParam.
bool IsExtendedKey(WORD vk) {
  switch (vk) {
    case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
    case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME:
    case VK_INSERT: case VK_DELETE: case VK_DIVIDE: case VK_NUMLOCK:
    case VK_RCONTROL: case VK_RMENU: case VK_LWIN: case VK_RWIN: case VK_APPS: case VK_SNAPSHOT:
      return true;
    default:
      return false;
  }
}

INPUT KeyInput(WORD vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (IsExtendedKey(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
  return in;
}

INPUT UnicodeInput(wchar_t ch, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  // For a Unicode packet the character travels in the scan code field and wVk stays 0.
  in.ki.wScan = ch;
  in.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
  return in;
}

// The modifiers pressed around a key, released in the opposite order.
std::vector<INPUT> Chord(WORD vk, unsigned modifiers) {
  // Chord(VK_SPACE, kCtrl) gives four inputs: Ctrl down, Space down, Space up, Ctrl up. Releasing
  // the modifiers keeps them from acting on the next key.
  static constexpr std::pair<unsigned, WORD> kMods[] = {{kCtrl, VK_CONTROL}, {kAlt, VK_MENU}, {kShift, VK_SHIFT}};
  std::vector<INPUT> in;
  for (const auto& [bit, mod] : kMods)
    if (modifiers & bit) in.push_back(KeyInput(mod, false));
  in.push_back(KeyInput(vk, false));
  in.push_back(KeyInput(vk, true));
  for (auto it = std::rbegin(kMods); it != std::rend(kMods); ++it)
    if (modifiers & it->first) in.push_back(KeyInput(it->second, true));
  return in;
}

bool Send(std::vector<INPUT> in) {
  // One call for the whole chord keeps other input from falling between its keys. A count below
  // the number passed means that some inputs were not taken.
  return ::SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT)) == in.size();
}

HWND FocusOf(DWORD thread) {
  GUITHREADINFO gi{sizeof gi};
  return ::GetGUIThreadInfo(thread, &gi) ? gi.hwndFocus : nullptr;
}

}  // namespace

bool WaitIdle(HWND window, DWORD timeoutMs) {
  // A sent message is handled before the posted and input messages already
  // waiting in the thread's queue, so one answer alone does not prove the
  // keys were read. Between two answers the thread gets its turn at what is
  // queued; a key makes up to three messages (down, character, up), so four
  // answers with a pause between them cover one key.
  for (int i = 0; i < 4; ++i) {
    DWORD_PTR result = 0;
    // The timeout holds for one answer, so the four rounds together may take up to four times as
    // long.
    if (!::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, qxtest::Patient(timeoutMs), &result))
      return false;
    ::Sleep(5);
  }
  return true;
}

// Succeeds only when target's top-level window is in the foreground and its thread has the focus
// on target, since injected keys go to whatever has the focus. Each stage waits up to timeoutMs on
// its own.
bool FocusWindow(HWND target, DWORD timeoutMs) {
  HWND root = ::GetAncestor(target, GA_ROOT);
  // A window shown again after a dialog closed may still be on its way on a
  // busy machine.
  if (!root || !WaitUntil([&] { return ::IsWindowVisible(root) != FALSE; }, timeoutMs)) return false;
  const DWORD thread = ::GetWindowThreadProcessId(target, nullptr);
  auto ready = [&] { return ::GetForegroundWindow() == root && FocusOf(thread) == target; };
  if (ready()) return true;
  if (::GetForegroundWindow() != root) {
    // Asked again now and then: a window closed just before may hand the
    // activation to another one after the first request.
    auto asked = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    const bool front = WaitUntil(
        [&] {
          if (::GetForegroundWindow() == root) return true;
          // asked starts one second in the past, so the first check makes a request at once and
          // later ones follow at least 500 ms apart.
          if (std::chrono::steady_clock::now() - asked >= std::chrono::milliseconds(500)) {
            ::SetForegroundWindow(root);
            asked = std::chrono::steady_clock::now();
          }
          return false;
        },
        timeoutMs);
    if (!front) return false;
    // A window may set its own focus when it is activated; that should be over before the focus is
    // compared and moved below.
    WaitIdle(root, timeoutMs);
  }
  if (FocusOf(thread) != target) {
    // The focus belongs to the other thread's input state: join it for the call.
    const DWORD self = ::GetCurrentThreadId();
    if (::AttachThreadInput(self, thread, TRUE)) {
      ::SetFocus(target);
      ::AttachThreadInput(self, thread, FALSE);
    }
  }
  // The result of the calls above is not trusted: the state itself decides.
  return WaitUntil(ready, timeoutMs);
}

bool TypeText(HWND target, const std::wstring& text) {
  if (!FocusWindow(target)) return false;
  for (const wchar_t ch : text) {
    // The low byte is the key, the high byte its modifiers with Shift as bit 0, and -1 means the
    // layout has no key for the character. On a US layout "$" gives 0x0134: key 4 with Shift, sent
    // as a chord.
    const SHORT scan = ::VkKeyScanW(ch);
    // Shift is the only modifier sent for a character: one that needs Control
    // or AltGr on this layout comes as a Unicode packet instead.
    const bool byKey = scan != -1 && (HIBYTE(scan) & ~1) == 0;
    const bool sent = byKey ? Send(Chord(LOBYTE(scan), (HIBYTE(scan) & 1) ? unsigned{kShift} : 0u))
                            : Send({UnicodeInput(ch, false), UnicodeInput(ch, true)});
    if (!sent || !WaitIdle(target)) return false;
  }
  return true;
}

namespace {

// Sends keys and waits for the thread of the window that has the keyboard focus.
bool SendAndWait(std::vector<INPUT> keys) {
  if (!Send(std::move(keys))) return false;
  GUITHREADINFO gi{sizeof gi};
  // Thread 0 means the foreground thread, asked after sending because the keys may have moved the
  // focus. If a key closes the window found here, WaitIdle can fail although the key worked, so
  // callers that close a window with a key may ignore the result.
  if (!::GetGUIThreadInfo(0, &gi)) return false;
  HWND window = gi.hwndFocus ? gi.hwndFocus : gi.hwndActive;
  return !window || WaitIdle(window);
}

}  // namespace

bool PressKey(WORD vk, unsigned modifiers) { return SendAndWait(Chord(vk, modifiers)); }

bool PressChord(std::initializer_list<WORD> keys) {
  std::vector<INPUT> in;
  for (const WORD vk : keys) in.push_back(KeyInput(vk, false));
  for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) in.push_back(KeyInput(*it, true));
  return SendAndWait(std::move(in));
}

bool TypeOver(HWND edit, const std::wstring& text) {
  // End and then Shift+Home select the line, and the first character typed replaces the selection.
  // With an empty text nothing is typed, so the old text stays, selected.
  return FocusWindow(edit) && PressKey(VK_END) && PressKey(VK_HOME, kShift) && TypeText(edit, text);
}

std::wstring WindowText(HWND window) {
  DWORD_PTR length = 0;
  // GetWindowTextW does not fetch the text of a control in another process, so the messages are
  // sent directly, with a limit in case the launcher hangs. A failure gives an empty string, as an
  // empty control does.
  if (!::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return {};
  std::wstring text(length + 1, L'\0');
  DWORD_PTR got = 0;
  if (!::SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                             5000, &got))
    return {};
  // The text may have become shorter between the two messages; this also cuts off the room for the
  // terminating null.
  text.resize(std::min<size_t>(got, length));
  return text;
}

// --- Command window ------------------------------------------------------------------

HWND CommandWindow(DWORD pid) { return FindProcessWindow(pid, L"TCmdForm", nullptr); }

bool CommandWindowVisible(DWORD pid) {
  HWND cmd = CommandWindow(pid);
  return cmd && ::IsWindowVisible(cmd);
}

HWND ResultList(DWORD pid) {
  HWND cmd = CommandWindow(pid);
  if (!cmd) return nullptr;
  // The list may sit inside a panel of the window: search every level.
  HWND found = nullptr;
  ::EnumChildWindows(
      cmd,
      [](HWND child, LPARAM lp) -> BOOL {
        wchar_t cls[32] = {};
        ::GetClassNameW(child, cls, 32);
        if (lstrcmpiW(cls, L"ListBox") != 0) return TRUE;
        *reinterpret_cast<HWND*>(lp) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

std::string RowsText(const std::vector<std::wstring>& rows) {
  std::string out;
  for (const auto& r : rows) out += Utf8(r) + " | ";
  return out;
}

std::vector<std::wstring> ListRows(DWORD pid) {
  std::vector<std::wstring> rows;
  HWND list = ResultList(pid);
  DWORD_PTR count = 0;
  // No list, no answer and an error all give no rows, the same as an empty list.
  if (!list || !::SendMessageTimeoutW(list, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count) ||
      static_cast<LRESULT>(count) == LB_ERR)
    return rows;
  for (WPARAM i = 0; i < count; ++i) {
    DWORD_PTR length = 0;
    ::SendMessageTimeoutW(list, LB_GETTEXTLEN, i, 0, SMTO_ABORTIFHUNG, 5000, &length);
    // LB_ERR is -1 and would be a huge length when unsigned. The row is still added, as an empty
    // text, so that positions in the result match the indexes SelectedRow returns.
    if (static_cast<LRESULT>(length) == LB_ERR) length = 0;
    std::wstring text(length + 1, L'\0');
    DWORD_PTR got = 0;
    ::SendMessageTimeoutW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000, &got);
    if (static_cast<LRESULT>(got) == LB_ERR) got = 0;
    text.resize(std::min<size_t>(got, length));
    rows.push_back(std::move(text));
  }
  return rows;
}

int SelectedRow(DWORD pid) {
  HWND list = ResultList(pid);
  DWORD_PTR sel = 0;
  if (!list || !::SendMessageTimeoutW(list, LB_GETCURSEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &sel)) return -1;
  return static_cast<LRESULT>(sel) == LB_ERR ? -1 : static_cast<int>(sel);
}

// --- Screenshots -----------------------------------------------------------------------

namespace {

// One argument of a Windows command line, quoted so that the usual unquoting
// gives it back unchanged.
std::wstring QuoteArg(const std::wstring& arg) {
  std::wstring out = L"\"";
  size_t slashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // Backslashes count double only in front of a quote, which gets one more.
    out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, L'\\');
  return out + L"\"";
}

// The Unix name of a path under Wine; empty outside Wine.
std::wstring UnixPath(const fs::path& path) {
  using UnixNameFn = char*(__cdecl*)(const wchar_t*);
  static const auto fn = reinterpret_cast<UnixNameFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  // Wine's kernel32 exports this function and Windows' own does not, so a null pointer means the
  // program is not running under Wine.
  if (!fn) return {};
  char* name = fn(path.c_str());
  if (!name) return {};
  std::wstring out;
  // A length of -1 includes the terminating null in the count, which is why the last character is
  // dropped after converting.
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, name, -1, nullptr, 0);
  if (n > 0) {
    out.resize(static_cast<size_t>(n));
    ::MultiByteToWideChar(CP_UTF8, 0, name, -1, out.data(), n);
    out.resize(static_cast<size_t>(n - 1));
  }
  ::HeapFree(::GetProcessHeap(), 0, name);
  return out;
}

void Note(const std::string& text) { std::printf("[   NOTE   ] %s\n", text.c_str()); }

}  // namespace

fs::path ScreenshotFolder() { return BuildFolder().parent_path() / L"screenshots"; }

namespace {

// Runs script under /bin/sh with file's Unix path as $1 and waits until it
// leaves that file, or "$1.missing" (no ImageMagick) or "$1.failed".
bool RunScreenScript(const std::wstring& script, const fs::path& file, std::string& why) {
  std::error_code ec;
  const fs::path missing = fs::path(file.wstring() + L".missing");
  const fs::path failed = fs::path(file.wstring() + L".failed");
  // A file left by an earlier run would end the wait at once and pass for this run's result.
  for (const auto& f : {file, missing, failed}) fs::remove(f, ec);
  const std::wstring unixFile = UnixPath(file);
  if (unixFile.empty()) {
    why = "not running under Wine";
    return false;
  }
  // Wine starts a Unix program given by its Unix path, but hands back no
  // process to wait for: the script leaves a file behind to say how it ended,
  // and the picture appears under its name only once it is complete.
  std::wstring cmd = L"/bin/sh -c " + QuoteArg(script) + L" sh " + QuoteArg(unixFile);
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
    why = "the shell did not start";
    return false;
  }
  if (pi.hThread) ::CloseHandle(pi.hThread);
  if (pi.hProcess) ::CloseHandle(pi.hProcess);
  const bool ended = WaitUntil([&] { return fs::exists(file) || fs::exists(missing) || fs::exists(failed); }, 20000);
  const bool ok = fs::exists(file);
  if (!ok) {
    if (fs::exists(missing)) why = "ImageMagick's import is not installed";
    else why = ended ? "import failed" : "import did not finish in time";
  }
  // The two marker files go; the picture itself is left to the caller.
  for (const auto& f : {missing, failed}) fs::remove(f, ec);
  return ok;
}

}  // namespace

bool NearColour(COLORREF a, COLORREF b, int tolerance) {
  // Compared channel by channel, with the tolerance included: against RGB(148, 0, 211) and 40,
  // RGB(120, 30, 180) differs by 28, 30 and 31 and is near.
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// On any failure the image comes back with width 0, which callers must check before reading
// pixels.
ScreenImage CaptureScreen() {
  ScreenImage img;
  const fs::path file =
      fs::temp_directory_path() / (L"qxscreen-" + std::to_wstring(::GetCurrentProcessId()) + L".bmp");
  // The prefix "bmp3:" names the format, since the ending ".part" does not, and TrueColor avoids a
  // palette image, which the 24-bit check below would refuse.
  const std::wstring script =
      L"command -v import >/dev/null 2>&1 || { : > \"$1.missing\"; exit 0; }; "
      L"import -window root -type TrueColor \"bmp3:$1.part\" && mv -f \"$1.part\" \"$1\" || : > \"$1.failed\"";
  std::string why;
  if (!RunScreenScript(script, file, why)) {
    Note("no screen capture: " + why);
    return img;
  }
  const std::string data = ReadAll(file);
  std::error_code ec;
  fs::remove(file, ec);
  // A 24-bit uncompressed BMP, rows bottom-up unless its height is negative,
  // each padded to four bytes.
  if (data.size() < 54 || data[0] != 'B' || data[1] != 'M') return img;
  // BMP numbers are little-endian, so the highest byte is taken first and shifted up: 36 00 00 00
  // in hex gives 54.
  auto u32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(data[at + i]);
    return v;
  };
  const uint32_t offset = u32(10);
  const int w = static_cast<int32_t>(u32(18));
  const int h = static_cast<int32_t>(u32(22));
  const int bits = static_cast<uint8_t>(data[28]) | static_cast<uint8_t>(data[29]) << 8;
  if (w <= 0 || h == 0 || bits != 24) return img;
  const int rows = h < 0 ? -h : h;
  // Rounds the row up to a multiple of four: 5 pixels take 15 bytes, and (15 + 3) & ~3 is 16.
  const size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  // Refuses a file that is cut short, so the loops below stay within data.
  if (data.size() < offset + stride * rows) return img;
  img.width = w;
  img.height = rows;
  img.pixels.resize(static_cast<size_t>(w) * rows);
  for (int y = 0; y < rows; ++y) {
    // The image is kept top row first. With a positive height the file holds the bottom row first,
    // so of 600 rows y = 0 is read from file row 599.
    const size_t row = offset + stride * static_cast<size_t>(h < 0 ? y : rows - 1 - y);
    for (int x = 0; x < w; ++x) {
      const size_t p = row + static_cast<size_t>(x) * 3;
      // The file stores blue, green, red.
      img.pixels[static_cast<size_t>(y) * w + x] =
          RGB(static_cast<uint8_t>(data[p + 2]), static_cast<uint8_t>(data[p + 1]), static_cast<uint8_t>(data[p]));
    }
  }
  return img;
}

// Failing to take a picture prints a note and returns false; it does not fail the test, so tests
// also run where no picture can be taken.
bool SaveScreenshot(const std::string& name) {
  std::error_code ec;
  fs::create_directories(ScreenshotFolder(), ec);
  const fs::path file = ScreenshotFolder() / fs::path(name + ".png");
  // The unfinished file keeps the ending ".png" because import chooses the format by it.
  const std::wstring script =
      L"command -v import >/dev/null 2>&1 || { : > \"$1.missing\"; exit 0; }; "
      L"import -window root \"$1.part.png\" && mv -f \"$1.part.png\" \"$1\" || : > \"$1.failed\"";
  std::string why;
  if (RunScreenScript(script, file, why)) return true;
  Note("no screenshot " + name + ": " + why);
  return false;
}

HWND VisibleChild(HWND parent, const wchar_t* cls, const std::wstring& text) {
  struct Find {
    const wchar_t* cls;
    const std::wstring* text;
    HWND found = nullptr;
  } f{cls, &text};
  ::EnumChildWindows(
      parent,
      [](HWND w, LPARAM lp) -> BOOL {
        auto* f = reinterpret_cast<Find*>(lp);
        wchar_t c[64] = {};
        ::GetClassNameW(w, c, 64);
        // Class and visibility come first because WindowText sends messages to the launcher and
        // may wait for seconds. An empty text matches any control of the class.
        if (_wcsicmp(c, f->cls) != 0 || !::IsWindowVisible(w)) return TRUE;
        if (!f->text->empty() && WindowText(w) != *f->text) return TRUE;
        f->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&f));
  return f.found;
}

void ClickMiddle(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void ClickMark(HWND control) {
  RECT r{};
  ::GetWindowRect(control, &r);
  ClickAt(r.left + 7, (r.top + r.bottom) / 2);
}

void ClickAt(int x, int y) {
  // Move, press and release go out one by one with a pause after each, so the window under the
  // pointer can react to the move before the button goes down.
  for (DWORD flags : {DWORD(0), DWORD(MOUSEEVENTF_LEFTDOWN), DWORD(MOUSEEVENTF_LEFTUP)}) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    // Absolute positions run from 0 to 65535 across the primary screen: at a width of 1920, x =
    // 1919 gives 65535.
    in.mi.dx = static_cast<LONG>(x * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1));
    in.mi.dy = static_cast<LONG>(y * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1));
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
    ::SendInput(1, &in, sizeof in);
    ::Sleep(60);
  }
}

bool AnswerFileDialog(LauncherProcess& p, const std::wstring& file) {
  HWND dlg = p.WaitForWindow(L"#32770", nullptr, 10000);
  if (!dlg || !WaitIdle(dlg)) return false;
  HWND box = nullptr;
  // The dialog can be there before its file name box is ready, so typing waits until an edit
  // control has the focus.
  const bool ready = WaitUntil(
      [&] {
        box = FocusOf(::GetWindowThreadProcessId(dlg, nullptr));
        wchar_t cls[32] = {};
        return box && ::GetClassNameW(box, cls, 32) && _wcsicmp(cls, L"Edit") == 0;
      },
      5000);
  if (!ready) return false;
  ::SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  if (!TypeText(box, file)) return false;
  PressKey(VK_RETURN);  // the dialog is gone before it could answer
  // A dialog that stays open, for instance because it did not accept the name, gives false.
  return WaitUntil([&] { return !::IsWindow(dlg) || !::IsWindowVisible(dlg); }, 5000);
}

}  // namespace qxe2e
