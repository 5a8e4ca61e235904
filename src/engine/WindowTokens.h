// The internal commands that act on the window that was in front, on the
// mouse and on the launcher's position: which window operation each one
// calls, with which arguments, and what it tells the interpreter.
#pragma once

#include "engine/EnginePorts.h"
#include "engine/Interpreter.h"
#include "engine/WindowControl.h"

namespace qx {

// The launcher as these commands need it.
struct WindowTokensUiPort {
  virtual ~WindowTokensUiPort() = default;
  // The window that was in front before the launcher showed; forgotten (0)
  // once it no longer exists.
  virtual WindowHandle GetPrevForegroundWindow() = 0;
  // The same without the check.
  virtual WindowHandle StoredPrevForegroundWindow() = 0;
  virtual WindowHandle MainWindowHandle() = 0;
  // An answer: into the input line, selected.
  virtual void SetNewWord(const String& text) = 0;
  // Into the command window's text view.
  virtual void ShowTextInMemo(const String& text) = 0;
};

struct WindowTokenPorts {
  TWindowControl* control = nullptr;
  WindowSystemPort* system = nullptr;
  LauncherWindowPort* launcher = nullptr;
  WindowPort* desktop = nullptr;  // minimise all, undo it, remember the window in front
  WindowTokensUiPort* ui = nullptr;
};

class TWindowTokens : public InternalTokenFamily {
 public:
  // Every port must be given.
  explicit TWindowTokens(const WindowTokenPorts& ports) : p_(ports) {}
  TTokenResult Run(TTokenCall& call) override;

 private:
  TTokenResult RunOnTarget(TTokenCall& call, WindowHandle target);
  TTokenResult FindWindow(TTokenCall& call, int mode);
  TTokenResult SetPos(TTokenCall& call);

  WindowTokenPorts p_;
};

}  // namespace qx
