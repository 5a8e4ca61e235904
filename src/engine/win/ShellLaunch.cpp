#include "engine/win/ShellLaunch.h"

#include <objbase.h>
#include <shellapi.h>

#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "store/Setup.h"
#include "support/TextFile.h"
#include "support/win/InternetStream.h"
#include "support/win/MyShellCtrls.h"
#include "support/win/checkproc.h"
#include "support/tools.h"
#include "ui/Application.h"
#include "ui/Com.h"
#include "ui/DetachedThread.h"
#include "ui/Handle.h"
#include "ui/WinText.h"

namespace qx {

TShellOptions ShellOptionsFromSettings() {
  TShellOptions o;
  o.includeHidden = Settings.includehidden;
  o.noIconLookup = Settings.nolistprogramsiconcache;
  o.openmode = Settings.openmode;
  o.appWindow = Application().Handle();
  o.indexmode = Settings.indexmode;
  return o;
}

namespace {

// With the environment variable QX_SHELL_TRACE naming a file, every shell call
// is appended to it as one line; the end-to-end tests read the verbs from it,
// since Wine cannot show them otherwise.
void TraceShellCall(const ShellCall& call, int result) {
  static std::mutex traceMutex;  // the shell-execute threads and the main thread append
  wchar_t buf[MAX_PATH * 2];
  const DWORD n = ::GetEnvironmentVariableW(L"QX_SHELL_TRACE", buf, MAX_PATH * 2);
  if (n == 0 || n >= MAX_PATH * 2) return;
  const String line = u"verb=" + call.verb + u"|file=" + call.file + u"|params=" + call.parameters +
                      u"|dir=" + call.directory + u"|show=" + IntToStr(call.showCmd) + u"|result=" +
                      IntToStr(result) + u"\r\n";
  std::lock_guard<std::mutex> lock(traceMutex);
  const String path = FromW(buf, n);
  std::string bytes = ReadFileBytes(path).value_or(std::string());
  bytes += ToUtf8(line);
  WriteFileBytes(path, bytes);
}

// Shell-style error codes for failures that do not carry one.
int ShellErrorFrom(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND: return SE_ERR_PNF;
    case ERROR_ACCESS_DENIED:
    case ERROR_CANCELLED: return SE_ERR_ACCESSDENIED;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return SE_ERR_OOM;
    case ERROR_NO_ASSOCIATION: return SE_ERR_NOASSOC;
    case ERROR_BAD_FORMAT: return ERROR_BAD_FORMAT;
    default: return 0;
  }
}

const wchar_t* OrNull(const String& s) { return s.empty() ? nullptr : W(s); }

// The shell finds a file by a name of fewer than MAX_PATH characters and
// opens an address of at most 2083 (the Internet functions' limit). A longer
// name is nothing it can open, and some shells fault on it rather than say
// so: such a launch fails here, as a missing file, before the shell is asked.
constexpr size_t kMaxShellAddress = 2083;
bool ShellCanTake(const String& file) {
  const bool address = file.find(u"://") != String::npos || StartsText(u"mailto:", file);
  return address ? file.size() <= kMaxShellAddress : file.size() < MAX_PATH;
}

}  // namespace

int ShellExecuteWin(const ShellCall& call) {
  HWND owner = call.foregroundOwner ? ::GetForegroundWindow() : nullptr;
  if (!owner) owner = ::GetDesktopWindow();
  SHELLEXECUTEINFOW sei{};
  sei.cbSize = sizeof sei;
  // No error boxes: a failure is shown by the fail colour.
  sei.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  sei.hwnd = owner;
  sei.lpVerb = OrNull(call.verb);
  sei.lpFile = W(call.file);
  sei.lpParameters = OrNull(call.parameters);
  sei.lpDirectory = OrNull(call.directory);
  sei.nShow = call.showCmd;
  int result = 0;
  if (!call.file.empty() && !ShellCanTake(call.file)) {
    result = SE_ERR_FNF;
  } else if (!call.file.empty() && ::ShellExecuteExW(&sei)) {
    const auto code = reinterpret_cast<INT_PTR>(sei.hInstApp);
    // Our own codes above 32 mean something else; any success is 42 then.
    result = code > 32 && code != kLaunchHandled && code != kLaunchOnThread && code < kLaunchInBrowser
                 ? static_cast<int>(code)
                 : 42;
  } else if (!call.file.empty()) {
    const auto code = reinterpret_cast<INT_PTR>(sei.hInstApp);
    result = code > 0 && code <= 32 ? static_cast<int>(code) : ShellErrorFrom(::GetLastError());
  }
  TraceShellCall(call, result);
  return result;
}

void TShellExeThread::Start(const TShellExeJob& job, std::function<void(int)> done) {
  // Detached: the thread owns its copy of the job and only carries done, which
  // it never calls; done runs on the main thread through the posted call. A
  // thread that cannot start is a launch that failed.
  auto carried = std::make_shared<std::function<void(int)>>(std::move(done));
  const bool started = StartDetachedThread([job, carried] {
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    int result;
    {
      const ComApartment com(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
      ::Sleep(5);
      if (job.wait > 0) ::Sleep(static_cast<DWORD>(job.wait));
      result = RunShellExeJob(job, &ShellExecuteWin);
    }
    Application().Post([carried, result] {
      if (*carried) (*carried)(result);
    });
  });
  if (!started) Application().Post([carried] {
      if (*carried) (*carried)(0);
    });
}

int TWinShell::ShellExec(const ShellCall& call) { return ShellExecuteWin(call); }

void TWinShell::StartShellExeThread(const TShellExeJob& job, std::function<void(int)> done) {
  TShellExeThread::Start(job, std::move(done));
}

CapturedOutput TWinShell::RunAndCapture(const String& program, const String& parameters,
                                        const String& folder) {
  return ToolsSystem().RunAndCapture(program, parameters, folder);
}

String TWinShell::DefaultBrowserCommand() {
  HKEY raw = nullptr;
  if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, L"HTTP\\shell\\open\\command", 0, KEY_READ, &raw) != ERROR_SUCCESS)
    return {};
  UniqueRegKey key(raw);
  DWORD type = 0, size = 0;
  if (::RegQueryValueExW(key.get(), nullptr, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0)
    return {};
  std::wstring buf(size / sizeof(wchar_t) + 1, L'\0');
  if (::RegQueryValueExW(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size) !=
      ERROR_SUCCESS)
    return {};
  return FromW(buf.c_str());
}

int TWinShell::ExecuteShellItem(const TMyShellItem& item, bool runas) {
  if (!item.ps.empty()) return qx::ExecuteShellItem(item.ShellRef(), runas, ShellOptionsFromSettings());
  if (item.path.empty()) return 0;
  ShellCall call;
  call.verb = EndsText(u".lnk", item.path) ? String() : String(runas ? u"runas" : u"open");
  call.file = item.path;
  call.directory = ExtractFileDir(item.path);
  call.showCmd = kShowNormal;
  return ShellExecuteWin(call);
}

bool TWinShell::ActivateRunningProgram(const String& path) { return CheckProcessRunning(path, true); }

// The download runs on a thread of its own; its text comes back through the
// application's posted calls.
void TWinShell::StartDownload(const String& url, std::function<void(std::optional<String>)> done) {
  // As with the shell-execute thread: url is a copy, done is only carried; a
  // thread that cannot start is a failed download.
  auto carried = std::make_shared<std::function<void(std::optional<String>)>>(std::move(done));
  const bool started = StartDetachedThread([url, carried] {
    std::optional<String> text;
    try {
      text = TryDownloadText(url);
    } catch (...) {
      // Nothing may unwind out of a thread; no text is a failed download.
    }
    Application().Post([carried, text = std::move(text)] {
      if (*carried) (*carried)(text);
    });
  });
  if (!started) Application().Post([carried] {
      if (*carried) (*carried)(std::nullopt);
    });
}

}  // namespace qx
