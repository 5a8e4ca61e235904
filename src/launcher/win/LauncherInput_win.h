// The input line of the main window as the launcher's typing, matching and
// list logic sees it: the edit control, completion, fuzzy matching, the list
// content and the command window behind one set of adapters.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "cmdwindow/win/CmdForm.h"
#include "matching/Completion.h"
#include "matching/FuzzyMatch.h"
#include "launcher/FamilyInputLine.h"
#include "launcher/InputKeys.h"
#include "matching/ListContent.h"
#include "launcher/win/CustomElements_win.h"
#include "launcher/win/FolderLister.h"
#include "launcher/win/InputAssist_win.h"
#include "launcher/win/PinnedRows_win.h"

namespace qx {

class TBrowserHost;
class TEngineWindow;
class TForm;
class TLauncherView;
class TSettingsHost;
class TWindowControl;
struct DoExecuteArgs;
struct TLauncherFlags;

class TLauncherInput final : public InputLinePort,
                             public LauncherInputPort,
                             public CmdFormHost,
                             public TFamilyInputLine {
 public:
  // The launcher's parts the line reaches besides its window. The line is
  // made first of them, so those made later are asked for when used.
  struct Parts {
    std::function<TEngineWindow&()> ui;              // the launcher as the engine drives it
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
  HWND LineHandle() const { return edit_; }
  TFuzzyMatcher& Fuzzy() { return fuzzy_; }
  // The pin actions of the list and the menus.
  TWinPinnedRows& Pins() { return pins_; }
  // Files dropped on the input line or handed over as new keywords.
  TWinDroppedFiles& Drops() { return drops_; }
  // The command window's text output, expanded input and browser.
  TWinCustomElements& Elements() { return elements_; }

  // The edit's messages, from its window procedure. True when the message
  // was consumed and must not reach the edit.
  bool EditMessage(UINT msg, WPARAM& wp, LPARAM lp);
  // The edit handled a message: unless it was a reading, the line's text
  // and selection are read again when next asked for.
  void EditMessageDone(UINT msg);
  // The edit reported a change of its text.
  void EditChanged() {
    lineText_.reset();
    lineSel_.reset();
    line_.TextChanged();
  }
  // The list refresh timer fired.
  void ListTimerFired();
  void StopListTimer();
  // The launcher hides: so does the input assist popup.
  void HideInputAssist();

  // --- InputLinePort
  String Text() override;
  int SelStart() override;
  int SelLength() override;
  void SetSel(int start, int length) override;
  void SetText(const String& text) override;
  bool LineHasFocus() override;
  void FocusLine() override;
  void RestoreTextColor() override;
  void ScrollBackIfNarrow() override;
  bool CaretNearRightEdge() override;
  bool Closing() override;
  bool IsLauncherHidden() override;
  void ShowMainAndFocusLine() override;
  void HideLauncher() override;
  void CloseMainWindow() override;
  void FitOnScreen(bool forced) override;
  void CenterLauncher(int monitor) override;
  void Toast(const String& text) override;
  void ActivatePreviousWindow() override;
  void ShowItemContextMenu() override;
  void CopyFullPathOfInput(bool shiftDown) override;
  void StartInputAssist(bool infoShown) override;
  void OpenEditWindowWithInput() override;
  void ShowEditWindow() override;
  void DismissListCustomElements(bool a, bool b) override;
  bool ListElementVisible() override;
  void RefreshIconAndTitle() override;
  void SetIconForCurrentWord(const String& text, bool withCurrentItem) override;
  void RestartListTimer(int ms) override;
  bool IsIdleInfoShown() override;
  void ExecuteLine(const String& line, bool forceRunas, bool forceBrowser) override;
  String GetPathFromItem(bool inclFileName) override;
  bool CommandWindowExists() override;
  bool StartPageShown() override;
  bool CommandWindowVisible() override;
  void HideCommandWindow() override;
  void TakeNumberedRow(int digit) override;
  bool BrowserVisibleWithFocus() override;
  void FocusBrowser() override;
  void DismissBrowser(bool safeRemove) override;
  void RemoveBrowser() override;
  void ToggleStartPage() override;
  // Shows, hides or focuses the internal browser in the command window.
  void ToggleInternalBrowser(bool focusOnly, bool safeRemove);
  bool EditorPanelVisible() override;
  bool EditorPanelHasFocusFree() override;
  void BrowserUpdateInput(const String& text) override;
  void SetMultiText(const String& text, int caret) override;
  void BuildListContent(const TListRequest& request) override;
  void DisplayList(bool doFocus, bool callerIsList) override;
  void ClearList() override;
  int ListRowCount() override;
  bool SetAutoCompletion(int typ, bool calccount, const String& word, int wordstart, bool isforward,
                         bool& isshell) override;
  bool FuzzyCoversKeywords() override;
  bool FuzzyMatch(const String& text, bool setCurrent) override;
  void ClearCurrentItem(bool alsoFuzzy) override;
  bool CompleteFromList(bool force) override;
  bool FallbackToOpenText() override;
  bool IsCalcInput(const String& text) override;

  // --- LauncherInputPort (what the matcher and completion need besides the above)
  String InputText() override { return Text(); }
  void SetNewWord(const String& text, bool selectAll, bool ignoreDrop) override;
  void SetInputText(const String& text) override { line_.SetInputText(text); }
  void SelectInput(int start, int length) override { SetSel(start, length); }
  void SetIconForCurrentWord(const String& text, const TListObject* item, bool flag) override;
  void SetLastSetText(const String& text) override { line_.State().LastSetText = text; }
  void ProcessMessages() override;
  String SearchExePath(const String& name) override;

  // --- TFamilyInputLine (what the command families do to the line; FocusInput
  // and ResetCurrentSearch are the command window's below)
  void SetNewWord(const String& text, bool selectAll) override { SetNewWord(text, selectAll, false); }
  void SelectAllInput() override { SetSel(0, -1); }
  String CopyInputSelection() override;
  void CutInputSelection() override;
  void PasteIntoInput() override;
  void CaretToInputStart() override { SetSel(0, 0); }
  void ShowTextInMemo(const String& text) override;

  // --- CmdFormHost (what the command window asks of the launcher)
  void SetInputFromList(const String& text, int selStart, int selLength) override;
  void SetInputFromEditor(const String& text, int caret) override;
  void RestoreInputColor() override { RestoreTextColor(); }
  void CloseEditWindow(bool keepList) override { elements_.CloseEditWindow(keepList); }
  void DismissACustomElement() override { elements_.DismissACustomElement(); }
  void FocusInput() override { FocusLine(); }
  void SetIconForCurrentWord() override;
  bool CheckListAuto() override;
  void ResetCurrentSearch() override { line_.ResetCurrentSearch(true); }
  void ProcessInput(TInputAction action) override { line_.ProcessInput(action); }
  RECT LauncherBounds() override;
  int ElementsPanelWidth() override;
  int SkinImageHeight() override;
  void ShareListPicture(HBITMAP picture, const TPictureDraw& draw, bool halftone) override;
  int InputLineLeft() override;
  int InputLineWidth() override;
  void DrawArrowButton(bool up) override;
  void ApplyDesign(const String& sender) override;
  void RepaintLauncher() override;
  bool KillHist(const String& rowText) override;
  void CloseWindowRow(HWND window) override;
  void KillWindowRow(HWND window) override;
  void ShowRowContextMenu(int row, POINT screen) override;
  void RunListAction(CmdKeyAction action) override;
  void PreloadBrowser() override;
  String MinusCommandHint(const String& text) override;
  bool Calculate(const String& text, String& result) override;

 private:
  std::unique_ptr<TWinInputAssist> CreateAssist();
  // The list content builder's services on this system.
  class TListServices final : public TMatcherListPort {
   public:
    TListServices(TLauncherInput& owner, TFuzzyMatcher& matcher)
        : TMatcherListPort(matcher), owner_(owner) {}
    const TItemList& ListFolderForCompletion(const String& path) override;
    const TShellItemList* RefreshFolderCache(const String& folder, const String& mask) override;
    void EnumOpenWindows(TWindowList& windows) override;

   private:
    TLauncherInput& owner_;
  };

  // The text of a window-procedure key event as the logic's modifier flags.
  static unsigned ShiftState();
  bool HandleEditMessage(UINT msg, WPARAM& wp, LPARAM lp);
  // With QX_KEY_TIMING naming a file, each keystroke's handling time up to
  // the painted list is appended to it (the key code and milliseconds).
  void KeyTimingEnd(int key);

  TForm& window_;
  Parts parts_;
  Menus menus_;
  ShellScanPort& scan_;
  HWND edit_;
  TWinFolderLister folders_;
  TFuzzyMatcher fuzzy_;
  TInlineCompletion completion_;
  TInputLine line_;
  TListServices listServices_;
  std::unique_ptr<TWinInputAssist> assist_;  // made on the first Ctrl+Space
  std::wstring timingFile_;
  double keyWorkMs_ = 0;
  // The line's text and selection as last read from the edit. Each reading
  // asks the edit by messages; they hold until the edit has handled any
  // message other than a reading, or has told of a change of its text: it
  // changes its text inside a message too (Shift+Ins pastes within its
  // key-down), and the change notice comes before that message ends.
  std::optional<String> lineText_;
  std::optional<std::pair<DWORD, DWORD>> lineSel_;
  std::pair<DWORD, DWORD> LineSel();
  TWinPinnedRows pins_{*this};
  TWinDroppedFiles drops_;
  TWinCustomElements elements_;
};

}  // namespace qx
