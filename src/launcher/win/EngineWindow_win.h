// The launcher window as the command engine drives it: the input line, the
// fail colour, the launcher's show and hide, the command window, message
// boxes, the clipboard and the pause after a command.
#pragma once

#include <windows.h>

#include <functional>

#include "engine/Execute.h"
#include "ui/Form.h"

namespace qx {

class TIncognitoFolder;
class TLauncherInput;
class TLauncherShowHide;

// What a command that needs the command window hears in the moments of
// start-up before it exists (a message box's own loop can run one).
inline constexpr char16_t kNoCommandWindowYet[] = u"The command window is not ready yet.";

// Writes the settings file; a failed save is told once, over owner.
void SaveSettingsOrTell(HWND owner);

class TEngineWindow final : public ExecuteUiPort {
 public:
  // afterCommand runs when the pause after a command is over.
  TEngineWindow(TForm& window, HWND edit, TLauncherInput& input, TLauncherShowHide& showHide,
                TIncognitoFolder* incognito, std::function<void()> afterCommand);
  TEngineWindow(const TEngineWindow&) = delete;
  TEngineWindow& operator=(const TEngineWindow&) = delete;

  // The timers of the window were stopped at shutdown.
  void TimersStopped() { afterTimerOn_ = false; }

  // LaunchUiPort
  void SetNewWord(const String& text, bool selectAll) override;
  void ShowTextInMemo(const String& text, bool focus) override;
  String InputText() override;
  void FocusInput() override;
  bool IsAppActive() override;
  void ShowLauncher(int lockMs) override;
  void AsyncLaunchFailed(const String& command) override;

  // ExecuteUiPort
  void StopListTimer() override;
  void ResetInputColour() override;
  void SelectAllInput() override;
  void PaintFailColour() override;
  bool InputInFailColour() override { return inputFailed_; }
  void DropSelection() override;
  void ResetCurrentSearch() override;
  void SetInputText(const String& text) override;
  void ShowList(const String& text) override;
  void RefreshListAfterCommand() override;
  bool CompleteFromList() override;
  bool ShiftDown() override;
  bool AltDown() override;
  bool KeywordEditorHasSelection() override;
  void SetDefaultCursor() override;
  void ProcessMessages() override;
  bool CommandWindowExists() override;
  void HideCommandWindow() override;
  void HideLauncher(int lockMs) override;
  void SaveSettingsFile() override;
  void CloseMainWindow() override;
  void ShowMessage(const String& text) override;
  void ShowResultBox(const String& caption, const String& prompt, const String& value) override;
  void ClearIncognitoFolder() override;
  bool SetClipboardText(const String& text) override;
  WindowHandle PrevForegroundWindow() override;
  bool WindowExists(WindowHandle window) override;
  void ForceForeground(WindowHandle window) override;
  bool AfterTimerRunning() override { return afterTimerOn_; }
  void StartAfterTimer() override;

 private:
  TForm& window_;
  HWND edit_;
  TLauncherInput& input_;
  TLauncherShowHide& showHide_;
  TIncognitoFolder* incognito_;
  std::function<void()> afterCommand_;
  bool inputFailed_ = false;
  bool afterTimerOn_ = false;
};

}  // namespace qx
