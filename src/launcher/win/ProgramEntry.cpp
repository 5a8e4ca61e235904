#include "launcher/win/ProgramEntry.h"

#include <ole2.h>

#include <memory>

#include "support/Messages.h"
#include "launcher/ProgramEntry.h"
#include "cmdwindow/win/CmdForm.h"
#include "launcher/win/MainForm.h"
#include "launcher/win/SystemFolders.h"
#include "store/HandOff.h"
#include "store/win/DataFolder_win.h"
#include "support/win/DelayLoad.h"
#include "support/win/PlatformText.h"
#include "support/win/tools_win.h"
#include "ui/Application.h"
#include "ui/DetachedThread.h"
#include "ui/Handle.h"
#include "ui/WinText.h"

namespace qx {

StringList ProgramArguments() { return ProgramArgumentsOf(FromW(::GetCommandLineW())); }

namespace {

// How long the end waits for threads that run on their own (see
// WaitForDetachedThreads) before it ends the process at once.
constexpr unsigned kDetachedThreadsWaitMs = 3000;

void BringToFront(HWND owner) {
  if (!owner) return;
  if (::IsIconic(owner)) ::ShowWindow(owner, SW_SHOWNORMAL);
  ::SetForegroundWindow(owner);
  ::BringWindowToTop(owner);
}

int RunSecondInstance(const StringList& args) {
  HWND target = ::FindWindowW(W(String(kMainWindowClass)), W(String(kMainWindowTitle)));
  HWND owner = target ? ::GetWindow(target, GW_OWNER) : nullptr;
  const SecondInstancePlan plan = PlanSecondInstance(args, [](StringView sw) {
    return GetParamsAfterSwitch(sw);
  });
  if (plan.postClose) {
    ::PostMessageW(target, WM_CLOSE, 0, 0);
    return 0;
  }
  if (plan.bringToFront) BringToFront(owner);
  if (plan.message) {
    // Give the running instance a moment to take an earlier request before
    // this one replaces it.
    int waits = 40;
    WriteHandOffFile(HandOffPath(TempFolder()), plan.handOff, [&waits] {
      if (waits-- <= 0) return false;
      ::Sleep(50);
      return true;
    });
    ::PostMessageW(target, plan.message, 0, 0);
  }
  return 0;
}

}  // namespace

TRunningInstance::TRunningInstance(HINSTANCE instance, const OwnArguments& own, const TInstanceEdges& edges)
    // The shell's drag-and-drop, clipboard and folder calls need OLE on the
    // main thread before the first of them.
    : ole_(ComApartment::WithOle{}) {
  InstallWinTools();
  if (edges.roamingAppData) {
    SetAppDataLookup(edges.roamingAppData);
    ResetAppDataFolder();
  } else {
    InstallWindowsDataFolderLookup();
  }
  TApplication& app = Application();
  app.SetTitle(kApplicationTitle);
  app.Initialize(instance);
  main_ = std::make_unique<TMainForm>(own);
  if (!main_->Create() || main_->ExitRequested()) return;
  // A "-s" start with auto-hide stays hidden until the user asks for it.
  if (!main_->StartHidden()) main_->Show(SW_SHOWNORMAL);
  // The workers, the index cache and the clipboard history once the window
  // shows: none of them is needed to show it.
  main_->Started();
  cmd_ = std::make_unique<TCmdForm>();
  CmdForm = cmd_.get();
  if (cmd_->Create(main_->Handle(), main_->Input().CmdHosts())) {
    // The command window exists now: the list and the start-up commands may use it.
    main_->CommandWindowCreated();
    return;
  }
  // The list, the text view, the editor and the browser all live in it: the
  // program says so and closes the ordinary way.
  commandWindowFailed_ = true;
  ::MessageBoxW(main_->Handle(), L"The command window could not be created. Quorelix closes.",
                W(String(kApplicationTitle)), MB_OK | MB_ICONERROR);
  ::PostMessageW(main_->Handle(), WM_CLOSE, 0, 0);
}

int TRunningInstance::Run() {
  const int code = Application().Run();
  return commandWindowFailed_ ? 1 : code;
}

TRunningInstance::~TRunningInstance() {
  CmdForm = nullptr;
  cmd_.reset();
  main_.reset();
  // ole_ goes last, after every window.
}

int TRunningInstance::ExitCode() const {
  if (Running()) return 0;
  return main_ && main_->ExitRequested() ? 0 : 1;  // the user's choice is no failure
}

int QuorelixMain(HINSTANCE instance) {
  ReportDelayLoadFailures();
  InstallPlatformText();
  UniqueKernelHandle mutex(::CreateMutexW(nullptr, FALSE, W(String(kInstanceMutexName))));
  const DWORD wait = mutex ? ::WaitForSingleObject(mutex.get(), 0) : WAIT_FAILED;
  const StringList args = ProgramArguments();
  if (wait != WAIT_OBJECT_0) {
    const int code = RunSecondInstance(args);
    if (mutex && wait == WAIT_ABANDONED) ::ReleaseMutex(mutex.get());
    return code;
  }

  const OwnArguments own = ParseOwnArguments(args);
  int exitCode = 0;
  if (!own.exitNow) {
    TRunningInstance run(instance, own);
    exitCode = run.Running() ? run.Run() : run.ExitCode();
    // Every file is written by now. A thread that outlived the close's waits
    // (a scan stuck in a slow folder, a download) may still reach the window's
    // parts: rather than destroy them under it, the process ends here.
    if (!WaitForDetachedThreads(kDetachedThreadsWaitMs)) {
      ::ReleaseMutex(mutex.get());
      ::ExitProcess(static_cast<UINT>(exitCode));
    }
  }
  ::ReleaseMutex(mutex.get());
  return exitCode;
}

}  // namespace qx
