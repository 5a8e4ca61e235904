#include "store/win/Workers_win.h"

#include "support/win/tools_win.h"

#include <objbase.h>
#include <shlobj.h>

#include <optional>
#include <thread>

#include "support/tools.h"
#include "support/win/MyShellCtrls.h"
#include "ui/Application.h"
#include "ui/Com.h"
#include "ui/DetachedThread.h"
#include "ui/WinText.h"

namespace qx {

bool TWinWorkerHost::StartThread(const TWorkerSpec& spec, std::function<void()> body) {
  // Detached: the thread owns body; the close waits for the workers through
  // their posted ends (TWorkers::WaitForWorkers), not by joining, and the
  // program's end for what is still running (WaitForDetachedThreads).
  return StartDetachedThread([spec, body = std::move(body)] {
    std::optional<ComApartment> com;
    if (spec.joinCom) com.emplace(COINIT_MULTITHREADED);
    if (spec.belowNormal) ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    body();
  });
}

void TWinWorkerHost::PostToMainThread(std::function<void()> fn) { Application().Post(std::move(fn)); }

double TWinWorkerHost::Now() { return LocalNow(); }


// The worker's own error mode: the process-wide one would race with the
// listings of other threads.
unsigned TWinIndexSystem::SuppressCriticalErrors() {
  DWORD previous = 0;
  ::SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous);
  return previous;
}
void TWinIndexSystem::RestoreErrorMode(unsigned previous) { ::SetThreadErrorMode(previous, nullptr); }
int TWinIndexSystem::WindowsVersionCode() { return qx::WindowsVersionCode(); }

String TWinIndexSystem::AppDataFolder() {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return FromW(path);
}

String TWinIndexSystem::ExpandPathVariables(const String& text) { return qx::ExpandPathTokens(text); }
bool TWinIndexSystem::DirectoryExists(const String& path) { return SafeDirectoryExists(path); }
void TWinIndexSystem::RefreshUwpApps(const String& folder) { qx::RefreshUwpApps(folder, false, false); }

void TWinIndexSystem::AddPlacesItem(const String& root, ScanSink& target, const TScanSettings& settings) {
  TShellOptions options;
  options.includeHidden = settings.includehidden;
  options.noIconLookup = settings.nolistprogramsiconcache;
  options.indexmode = settings.indexmode;
  qx::AddPlacesItem(root, target, options);
}

void TWinIndexSystem::Sleep(int milliseconds) { ::Sleep(static_cast<DWORD>(milliseconds)); }

}  // namespace qx
