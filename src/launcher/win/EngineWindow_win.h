// The launcher window as the command engine drives it, one class per job:
// the input line, the result list and command window, the launcher's show,
// hide and close, message boxes, the desktop around it and the pause after a
// command. TEngineWindow makes them together.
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

// The input line: its text, selection, focus and fail colour.
class TInputLineUi : public InputLineUiPort {
 public:
  struct Parts {
    HWND edit;              // the line's control
    TLauncherInput& input;  // its text and search
  };
  explicit TInputLineUi(Parts parts) : parts_(parts) {}

  void SetNewWord(const String& text, bool selectAll) override;
  String InputText() override;
  void FocusInput() override;
  void AsyncLaunchFailed(const String& command) override;
  void ResetInputColour() override;
  void SelectAllInput() override;
  void PaintFailColour() override;
  bool InputInFailColour() override { return inputFailed_; }
  void DropSelection() override;
  void ResetCurrentSearch() override;
  void SetInputText(const String& text) override;

 private:
  Parts parts_;
  bool inputFailed_ = false;
};

// The result list and the command window it shows in.
class TListUi : public ListUiPort {
 public:
  struct Parts {
    TLauncherInput& input;    // the list timer, the list and the text view
    MessageUiPort& messages;  // when the command window is not made yet
  };
  explicit TListUi(Parts parts) : parts_(parts) {}

  void ShowTextInMemo(const String& text, bool focus) override;
  void StopListTimer() override;
  void ShowList(const String& text) override;
  void RefreshListAfterCommand() override;
  bool CompleteFromList() override;
  bool CommandWindowExists() override;
  void HideCommandWindow() override;

 private:
  Parts parts_;
};

// The launcher's show, hide and close, and the settings file it writes.
class TLauncherStateUi : public LauncherStateUiPort {
 public:
  struct Parts {
    TLauncherShowHide& showHide;
  };
  // window: closed, and the owner of the settings file's failure message.
  TLauncherStateUi(TForm& window, Parts parts) : window_(window), parts_(parts) {}

  bool IsAppActive() override;
  void ShowLauncher(int lockMs) override;
  void HideLauncher(int lockMs) override;
  void SaveSettingsFile() override;
  void CloseMainWindow() override;

 private:
  TForm& window_;
  Parts parts_;
};

// Messages and result boxes over the launcher.
class TMessageUi : public MessageUiPort {
 public:
  // window: the boxes' owner.
  explicit TMessageUi(TForm& window) : window_(window) {}

  void ShowMessage(const String& text) override;
  void ShowResultBox(const String& caption, const String& prompt, const String& value) override;

 private:
  TForm& window_;
};

// The desktop around the launcher: modifier keys, the cursor, the message
// loop, the keyword editor's selection, the clipboard and the windows in front.
class TDesktopUi : public DesktopUiPort {
 public:
  struct Parts {
    TLauncherShowHide& showHide;  // the window in front before the launcher
  };
  // window: the clipboard's owner.
  TDesktopUi(TForm& window, Parts parts) : window_(window), parts_(parts) {}

  bool ShiftDown() override;
  bool AltDown() override;
  bool KeywordEditorHasSelection() override;
  void SetDefaultCursor() override;
  void ProcessMessages() override;
  bool SetClipboardText(const String& text) override;
  WindowHandle PrevForegroundWindow() override;
  bool WindowExists(WindowHandle window) override;
  void ForceForeground(WindowHandle window) override;

 private:
  TForm& window_;
  Parts parts_;
};

// After a command: the incognito folder cleared, and the pause before a
// stored power or logoff command runs.
class TAfterCommandUi : public AfterCommandUiPort {
 public:
  struct Parts {
    TIncognitoFolder* incognito;       // null when there is none
    std::function<void()> afterPause;  // runs when the pause is over
  };
  // window: the pause's timer.
  TAfterCommandUi(TForm& window, Parts parts) : window_(window), parts_(std::move(parts)) {}
  TAfterCommandUi(const TAfterCommandUi&) = delete;
  TAfterCommandUi& operator=(const TAfterCommandUi&) = delete;

  // The timers of the window were stopped at shutdown.
  void TimersStopped() { afterTimerOn_ = false; }

  void ClearIncognitoFolder() override;
  bool AfterTimerRunning() override { return afterTimerOn_; }
  void StartAfterTimer() override;

 private:
  TForm& window_;
  Parts parts_;
  bool afterTimerOn_ = false;
};

// The six made together. It adds nothing of its own: each user takes the
// job ports it uses; the input line and the launcher window still take it
// whole.
class TEngineWindow final : public TMessageUi,
                            public TInputLineUi,
                            public TListUi,
                            public TLauncherStateUi,
                            public TDesktopUi,
                            public TAfterCommandUi {
 public:
  // afterCommand runs when the pause after a command is over.
  TEngineWindow(TForm& window, HWND edit, TLauncherInput& input, TLauncherShowHide& showHide,
                TIncognitoFolder* incognito, std::function<void()> afterCommand)
      : TMessageUi(window),
        TInputLineUi({.edit = edit, .input = input}),
        TListUi({.input = input, .messages = *this}),
        TLauncherStateUi(window, {.showHide = showHide}),
        TDesktopUi(window, {.showHide = showHide}),
        TAfterCommandUi(window, {.incognito = incognito, .afterPause = std::move(afterCommand)}) {}

  // The whole, as the engine takes it.
  ExecuteUi Ports() { return {this, this, this, this, this, this}; }
};

}  // namespace qx
