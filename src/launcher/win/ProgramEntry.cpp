#include "launcher/win/ProgramEntry.h"

#include <ole2.h>

#include <memory>

#include "support/Messages.h"
#include "launcher/ProgramEntry.h"
#include "cmdwindow/win/CmdForm.h"
#include "launcher/win/MainForm.h"
#include "launcher/win/SystemFolders.h"
#include "store/HandOff.h"
#include "support/win/PlatformText.h"
#include "support/win/tools_win.h"
#include "ui/Application.h"
#include "ui/Handle.h"
#include "ui/WinText.h"

namespace qx {

StringList ProgramArguments() { return ProgramArgumentsOf(FromW(::GetCommandLineW())); }

namespace {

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

int QuorelixMain(HINSTANCE instance) {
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
    // The shell's drag-and-drop, clipboard and folder calls need OLE on the
    // main thread before the first of them.
    const HRESULT ole = ::OleInitialize(nullptr);
    InstallWinTools();
    TApplication& app = Application();
    app.SetTitle(kApplicationTitle);
    app.Initialize(instance);
    auto main = std::make_unique<TMainForm>(own);
    if (main->Create() && !main->ExitRequested()) {
      // A "-s" start with auto-hide stays hidden until the user asks for it.
      if (!main->StartHidden()) main->Show(SW_SHOWNORMAL);
      auto cmd = std::make_unique<TCmdForm>();
      CmdForm = cmd.get();
      const bool cmdWindow = cmd->Create(main->Handle(), main->CmdHost());
      if (cmdWindow) {
        // The command window exists now: the list and the start-up commands may use it.
        main->CommandWindowCreated();
      } else {
        // The list, the text view, the editor and the browser all live in it:
        // the program says so and closes the ordinary way.
        ::MessageBoxW(main->Handle(), L"The command window could not be created. Quorelix closes.",
                      W(String(kApplicationTitle)), MB_OK | MB_ICONERROR);
        ::PostMessageW(main->Handle(), WM_CLOSE, 0, 0);
      }
      exitCode = app.Run();
      if (!cmdWindow) exitCode = 1;
      CmdForm = nullptr;
    } else {
      exitCode = main->ExitRequested() ? 0 : 1;  // the user's choice is no failure
    }
    main.reset();
    if (SUCCEEDED(ole)) ::OleUninitialize();
  }
  ::ReleaseMutex(mutex.get());
  return exitCode;
}

}  // namespace qx
