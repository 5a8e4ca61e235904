// The requests of a second start, the keyboard hook and other programs, as the
// running launcher answers them: the hand-off file, the own arguments, the
// line to run or to put into the input line, and the launcher to show.
#pragma once

#include <functional>

#include "engine/InstanceRequests.h"

namespace qx {

class TLauncherInput;
class TLauncherShowHide;
class TLauncherView;

class TOutsideRequests final : public InstanceRequestPort {
 public:
  // window: the launcher as the engine drives it; run: a top-level run of a line.
  TOutsideRequests(ExecuteUiPort& window, TLauncherInput& input, TLauncherView& view, TLauncherShowHide& showHide,
                   std::function<void(const DoExecuteArgs&)> run)
      : window_(window), input_(input), view_(view), showHide_(showHide), run_(std::move(run)) {}

  String ReadHandOff(bool* found) override;
  StringList ProgramArguments() override;
  String ParamsAfterSwitch(StringView sw) override;
  void Execute(const DoExecuteArgs& args) override { run_(args); }

  void StopFocusTimer() override;
  void StopTimeTimer() override;
  void ClearInfoTextInInput() override;
  void SetNewWord(const String& text, bool selectAll) override { window_.SetNewWord(text, selectAll); }
  void SelectAllInput() override { window_.SelectAllInput(); }
  void ShowIfInactive() override;

  bool PathExists(const String& path) override;
  void GetDrag(const String& path) override;

  bool PopAtCursor() override;
  void SetPopUpPosition() override;
  bool MainVisible() override;
  void ShowLauncher(int lockMs) override { window_.ShowLauncher(lockMs); }
  bool CheckAutoHideLogic() override;
  unsigned MsSinceShowHide() override;

 private:
  ExecuteUiPort& window_;
  TLauncherInput& input_;
  TLauncherView& view_;
  TLauncherShowHide& showHide_;
  std::function<void(const DoExecuteArgs&)> run_;
};

}  // namespace qx
