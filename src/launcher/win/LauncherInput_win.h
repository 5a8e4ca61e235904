// The input line of the main window: the edit's messages handed to the
// line's key logic (TInputLine), and the line as the matcher, the command
// families and the command window see it; CmdHosts() hands the command
// window the jobs it asks of the launcher. The jobs the key logic asks for
// are done by a class each, which the line owns: the edit control
// (TLineEdit), the launcher window (TLineWindow), the list and command
// window (TLineList), the internal browser (TLineBrowser), matching
// (TLineMatching) and the item actions (TLineItemActions).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>

#include "engine/Execute.h"
#include "cmdwindow/win/CmdForm.h"
#include "matching/Completion.h"
#include "matching/FuzzyMatch.h"
#include "launcher/FamilyInputLine.h"
#include "launcher/InputKeys.h"
#include "matching/ListContent.h"
#include "launcher/win/CustomElements_win.h"
#include "launcher/win/InputAssist_win.h"
#include "launcher/win/LineBrowser_win.h"
#include "launcher/win/LineEdit_win.h"
#include "launcher/win/LineItemActions_win.h"
#include "launcher/win/LineList_win.h"
#include "launcher/win/LineMatching_win.h"
#include "launcher/win/LineWindow_win.h"
#include "launcher/win/PinnedRows_win.h"

namespace qx {

class TBrowserHost;
class TForm;
class TLauncherView;
class TSettingsHost;
class TWindowControl;
struct DoExecuteArgs;
struct TLauncherFlags;

class TLauncherInput final : public LauncherInputPort,
                             public CmdInputLineHost,
                             public CmdRowActionsHost,
                             public TFamilyInputLine {
 public:
  // The launcher's parts the line reaches besides its window. The line is
  // made first of them, so those made later are asked for when used.
  struct Parts {
    std::function<InputLineUiPort&()> inputLine;  // the input line as the engine drives it
    std::function<ListUiPort&()> list;  // the list and the command window
    std::function<MessageUiPort&()> messages;  // message boxes over the launcher
    std::function<LauncherStateUiPort&()> launcherState;  // the launcher shown, hidden or closed
    std::function<DesktopUiPort&()> desktop;  // the desktop: message loop, windows, clipboard
    std::function<TLauncherView&()> view;            // the launcher's look: icon, title, skin
    std::function<TBrowserHost*()> browser;          // null while there is none
    std::function<TWindowControl&()> windowControl;  // fits, centres and lists the open windows
    TSettingsHost& settings;                         // the settings and keyword dialogs
    const TLauncherFlags& flags;                     // the launcher's state flags (closing)
    std::function<void(const String&)> toast;        // a short message over the title line
    // Runs a line once no execution or multi-command line is under way.
    std::function<void(const DoExecuteArgs&)> execute;
    // Applies a skin (empty: the current one) to the launcher.
    std::function<void(const String& skin, bool startup, bool allowSetTop, const String& sender)> setDesign;
  };
  // window is the launcher window the line sits in; scan lists folders for
  // completion.
  TLauncherInput(TForm& window, Parts parts, HWND edit, ShellScanPort& scan);
  TLauncherInput(const TLauncherInput&) = delete;
  TLauncherInput& operator=(const TLauncherInput&) = delete;

  // The menus the line and the list open, and the main menu's entries their
  // keys reach, which the window that owns the menus joins once both exist.
  struct Menus {
    std::function<void(POINT screen)> main;
    std::function<void()> item;
    std::function<void(int row, POINT screen)> row;
    std::function<bool(int key, bool ctrl, bool alt, bool shift)> shortcut;  // true when it ran one
    std::function<void()> help;
    std::function<void()> addKeyword;
  };
  void JoinMenus(Menus menus) { menus_ = std::move(menus); }

  TInputLine& Line() { return line_; }
  HWND LineHandle() const { return edit_.Handle(); }
  TFuzzyMatcher& Fuzzy() { return matching_.Fuzzy(); }
  // The line's jobs.
  TLineEdit& Edit() { return edit_; }
  TLineWindow& Window() { return lineWindow_; }
  TLineList& List() { return list_; }
  TLineBrowser& Browser() { return browser_; }
  TLineMatching& Matching() { return matching_; }
  TLineItemActions& Actions() { return actions_; }
  // The pin actions of the list and the menus.
  TWinPinnedRows& Pins() { return pins_; }
  // Files dropped on the input line or handed over as new keywords.
  TWinDroppedFiles& Drops() { return drops_; }
  // The command window's text output, expanded input and browser.
  TWinCustomElements& Elements() { return elements_; }
  // What the command window asks of the launcher: the line and the row
  // actions are this class's, the custom elements TWinCustomElements's, the
  // launcher window TLineWindow's and the rows' title texts TLineMatching's.
  TCmdFormHosts CmdHosts() {
    return {.input = *this, .elements = elements_, .window = lineWindow_, .rows = *this, .titles = matching_};
  }

  // The edit's messages, from its window procedure. True when the message
  // was consumed and must not reach the edit.
  bool EditMessage(UINT msg, WPARAM& wp, LPARAM lp);
  // The edit handled a message: unless it was a reading, the line's text
  // and selection are read again when next asked for.
  void EditMessageDone(UINT msg) { edit_.MessageHandled(msg); }
  // The edit reported a change of its text.
  void EditChanged() {
    edit_.Changed();
    line_.TextChanged();
  }

  // --- LauncherInputPort (what the matcher and completion need of the line)
  String InputText() override { return edit_.Text(); }
  bool IsIdleInfoShown() override { return matching_.IsIdleInfoShown(); }
  bool CommandWindowVisible() override { return list_.CommandWindowVisible(); }
  bool IsCalcInput(const String& text) override { return matching_.IsCalcInput(text); }
  void SetNewWord(const String& text, bool selectAll, bool ignoreDrop) override;
  void SetInputText(const String& text) override { line_.SetInputText(text); }
  void SelectInput(int start, int length) override { edit_.SetSel(start, length); }
  void SetIconForCurrentWord(const String& text, const TListObject* item, bool flag) override;
  void SetLastSetText(const String& text) override { line_.State().LastSetText = text; }
  void ProcessMessages() override;
  String SearchExePath(const String& name) override;

  // --- TFamilyInputLine (what the command families do to the line; FocusInput
  // and ResetCurrentSearch are the command window's below)
  void SetNewWord(const String& text, bool selectAll) override { SetNewWord(text, selectAll, false); }
  void SelectAllInput() override { edit_.SetSel(0, -1); }
  String CopyInputSelection() override { return edit_.CopySelection(); }
  void CutInputSelection() override { edit_.CutSelection(); }
  void PasteIntoInput() override { edit_.Paste(); }
  void CaretToInputStart() override { edit_.SetSel(0, 0); }
  void ShowTextInMemo(const String& text) override;

  // --- CmdInputLineHost (the command window's input line; InputText is above)
  void SetInputFromList(const String& text, int selStart, int selLength) override;
  void SetInputFromEditor(const String& text, int caret) override;
  void RestoreInputColor() override { edit_.RestoreTextColor(); }
  void FocusInput() override { edit_.FocusLine(); }
  void SetIconForCurrentWord() override;
  bool CheckListAuto() override;
  void ResetCurrentSearch() override { line_.ResetCurrentSearch(true); }
  void ProcessInput(TInputAction action) override { line_.ProcessInput(action); }
  void ExecuteLine(const String& line, bool elevated, bool forceBrowser) override {
    actions_.ExecuteLine(line, elevated, forceBrowser);
  }

  // --- CmdRowActionsHost (the row actions that belong to the launcher)
  bool KillHist(const String& rowText) override;
  void CloseWindowRow(HWND window) override;
  void KillWindowRow(HWND window) override;
  void CopyFullPathOfInput(bool shiftDown) override { actions_.CopyFullPathOfInput(shiftDown); }
  void ShowRowContextMenu(int row, POINT screen) override;
  void RunListAction(CmdKeyAction action) override;
  void PreloadBrowser() override { browser_.Preload(); }

 private:
  // The text of a window-procedure key event as the logic's modifier flags.
  static unsigned ShiftState();
  bool HandleEditMessage(UINT msg, WPARAM& wp, LPARAM lp);
  // With QX_KEY_TIMING naming a file, each keystroke's handling time up to
  // the painted list is appended to it (the key code and milliseconds).
  void KeyTimingEnd(int key);

  TForm& window_;
  Parts parts_;
  Menus menus_;
  std::wstring timingFile_;
  double keyWorkMs_ = 0;
  TWinDroppedFiles drops_;
  TWinCustomElements elements_;
  // The jobs, each made before the ones that use it.
  TLineEdit edit_;
  TLineMatching matching_;
  TLineList list_;
  TLineWindow lineWindow_;
  TLineBrowser browser_;
  TLineItemActions actions_;
  TInputLine line_;
  TWinPinnedRows pins_{*this};
};

}  // namespace qx
