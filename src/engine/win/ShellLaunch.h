// The system's shell behind the launch routine: ShellExecuteEx with the verbs
// "open" and "runas", the shell-execute worker thread, captured program output
// and the default browser's command from the registry.
#pragma once

#include <windows.h>

#include <functional>

#include "engine/Launch.h"
#include "support/win/MyShellCtrls.h"

namespace qx {

// The shell options of the program's current settings.
TShellOptions ShellOptionsFromSettings();

// One blocking shell call, from any thread; the launch result code.
int ShellExecuteWin(const ShellCall& call);

// A worker for one shell call (with its retry) that ends by itself. Its result
// goes back to the main thread through the application's posted calls.
class TShellExeThread {
 public:
  static void Start(const TShellExeJob& job, std::function<void(int)> done);
};

class TWinShell : public ShellPort {
 public:
  int ShellExec(const ShellCall& call) override;
  void StartShellExeThread(const TShellExeJob& job, std::function<void(int)> done) override;
  CapturedOutput RunAndCapture(const String& program, const String& parameters,
                                      const String& folder) override;
  String DefaultBrowserCommand() override;
  // Opens a shell item by its shell identity when it has one, else by its
  // file-system path.
  int ExecuteShellItem(const TMyShellItem& item, bool runas) override;
  bool ActivateRunningProgram(const String& path) override;
  void StartDownload(const String& url, std::function<void(std::optional<String>)> done) override;
};

}  // namespace qx
