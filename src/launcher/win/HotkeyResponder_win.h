// The main window as a system hotkey drives it: the launcher shown, hidden or
// placed at the mouse, and a keyword's hotkey run as a top-level line.
#pragma once

#include <functional>

#include "engine/Hotkeys.h"

namespace qx {

class TLauncherInput;
class TLauncherShowHide;

class THotkeyResponder final : public HotkeyUiPort {
 public:
  // inputLine: the input line as the engine drives it; run: a top-level run of a line.
  THotkeyResponder(InputLineUiPort& inputLine, TLauncherInput& input, TLauncherShowHide& showHide,
                   std::function<void(const DoExecuteArgs&)> run)
      : inputLine_(inputLine), input_(input), showHide_(showHide), run_(std::move(run)) {}

  unsigned MsSinceShowHide() override;
  bool CheckAutoHideLogic() override;
  void SetPopUpPosition() override;
  void ManageShowHide(bool show, bool forceKeepInput, int lockMs) override;
  void RememberForegroundWindow() override;
  void SetHotkeyKeyUpPending() override;
  void WaitKeysReleased(int key, int keymod) override;
  void SetNewWord(const String& text, bool selectAll) override { inputLine_.SetNewWord(text, selectAll); }
  void DismissListElements() override;
  void RunHotkeyKeyword(const DoExecuteArgs& args) override { run_(args); }

 private:
  InputLineUiPort& inputLine_;
  TLauncherInput& input_;
  TLauncherShowHide& showHide_;
  std::function<void(const DoExecuteArgs&)> run_;
};

}  // namespace qx
