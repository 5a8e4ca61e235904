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
  // inputLine and launcher: the launcher as the engine drives it; run: a
  // top-level run of a line.
  TOutsideRequests(InputLineUiPort& inputLine, LauncherStateUiPort& launcher, TLauncherInput& input,
                   TLauncherView& view, TLauncherShowHide& showHide, std::function<void(const DoExecuteArgs&)> run)
      : inputLine_(inputLine),
        launcher_(launcher),
        input_(input),
        view_(view),
        showHide_(showHide),
        run_(std::move(run)) {}

  String ReadHandOff(bool* found) override;
  StringList ProgramArguments() override;
  String ParamsAfterSwitch(StringView sw) override;
  void Execute(const DoExecuteArgs& args) override { run_(args); }

  void StopFocusTimer() override;
  void StopTimeTimer() override;
  void ClearInfoTextInInput() override;
  void SetNewWord(const String& text, bool selectAll) override { inputLine_.SetNewWord(text, selectAll); }
  void SelectAllInput() override { inputLine_.SelectAllInput(); }
  void ShowIfInactive() override;

  bool PathExists(const String& path) override;
  void GetDrag(const String& path) override;

  bool PopAtCursor() override;
  void SetPopUpPosition() override;
  bool MainVisible() override;
  void ShowLauncher(int lockMs) override { launcher_.ShowLauncher(lockMs); }
  bool CheckAutoHideLogic() override;
  unsigned MsSinceShowHide() override;

 private:
  InputLineUiPort& inputLine_;
  LauncherStateUiPort& launcher_;
  TLauncherInput& input_;
  TLauncherView& view_;
  TLauncherShowHide& showHide_;
  std::function<void(const DoExecuteArgs&)> run_;
};

}  // namespace qx
