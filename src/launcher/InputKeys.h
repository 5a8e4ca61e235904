// What the keys of the input line do, how key-down, character and key-up hand
// work to one another, and the dispatcher through which keys, menus and timers
// ask for completion and list actions. The window forwards its edit events here.
#pragma once

#include <memory>

#include "matching/Completion.h"
#include "matching/ListContent.h"
#include "store/ExeWord.h"
#include "store/GlobalLists.h"
#include "store/Setup.h"
#include "support/Text.h"

namespace qx {

// Modifier state of one key event.
enum TShiftFlag : unsigned {
  kShiftDown = 1,
  kAltDown = 2,
  kCtrlDown = 4,
  kMouseButtonDown = 8,
};

// The virtual-key codes the input line looks at (same values as the system's).
namespace vk {
constexpr int Back = 0x08, Tab = 0x09, Return = 0x0D, Shift = 0x10, Control = 0x11, Menu = 0x12,
              Escape = 0x1B, Space = 0x20, Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28,
              Delete = 0x2E, Digit0 = 0x30, A = 0x41, E = 0x45, P = 0x50, R = 0x52, LWin = 0x5B,
              RWin = 0x5C, Apps = 0x5D, Numpad0 = 0x60, F1 = 0x70, F2 = 0x71, F3 = 0x72,
              F4 = 0x73, F5 = 0x74, F8 = 0x77, F10 = 0x79, F11 = 0x7A;
}

// State of the input line between its key events (main thread only).
struct TInputLineState {
  bool KeyHandled = false;         // key-down consumed the key; character and key-up leave it
  bool InfoTextInInput = false;    // the line shows a text put there to be read, selected
  bool UserTyping = false;         // the latest change came from the keyboard
  String ProgramSetText;           // the text the program last put into the line
  String CompletionSuggestion;     // the line, trimmed, after the last completion step
  String LastSetText;              // the line after the last completion or typing step
  bool ListRefreshWanted = false;  // refresh the list at the end of this key-up
  bool HotkeyKeyUpPending = false; // the main hotkey arrived while the line had focus
};

// Marker set as the program's text when another thread or process pastes into
// the line, so the next change counts as external.
inline constexpr char16_t kExternalPasteMarker[] = u"-yzzx-";

// ProcessInput senders with a meaning of their own.
inline constexpr char16_t kSenderAfterCommand[] = u"aftercommand";
inline constexpr char16_t kSenderRefreshPinned[] = u"refreshpinned";

// What the input line's logic needs from the rest of the launcher, one port
// per job. The main window's input line implements them with a class per job;
// tests pass a fake.

// The edit control the line is typed into.
struct LineEditPort {
  virtual ~LineEditPort() = default;
  virtual String Text() = 0;
  virtual int SelStart() = 0;   // the caret when nothing is selected
  virtual int SelLength() = 0;
  virtual void SetSel(int start, int length) = 0;
  // Replaces the edit's text (no other bookkeeping).
  virtual void SetText(const String& text) = 0;
  virtual bool LineHasFocus() = 0;
  virtual void FocusLine() = 0;  // only when the line can take the focus
  // Back to the "textcolor" font colour when the line shows another one.
  virtual void RestoreTextColor() = 0;
  // The text scrolled although it is narrower than the edit: scroll it back.
  virtual void ScrollBackIfNarrow() = 0;
  // The caret is at the end and within a few pixels of the edit's right edge.
  virtual bool CaretNearRightEdge() = 0;
};

// The launcher window the line sits in.
struct LineWindowPort {
  virtual ~LineWindowPort() = default;
  virtual bool Closing() = 0;
  virtual bool IsLauncherHidden() = 0;
  virtual void ShowMainAndFocusLine() = 0;
  virtual void HideLauncher() = 0;  // the "Hide" menu command
  virtual void CloseMainWindow() = 0;
  virtual void FitOnScreen(bool forced) = 0;
  virtual void CenterLauncher(int monitor) = 0;  // -1 nearest monitor, -2 whole screen
  virtual void Toast(const String& text) = 0;
  virtual void ActivatePreviousWindow() = 0;  // when it still exists
};

// The result list and the command window that shows it, with its editor
// panel and its custom elements.
struct LineListPort {
  virtual ~LineListPort() = default;
  virtual void BuildListContent(const TListRequest& request) = 0;
  virtual void DisplayList(bool doFocus, bool callerIsList) = 0;
  virtual void ClearList() = 0;
  virtual int ListRowCount() = 0;
  // Selects and takes the row whose shown number is digit; nothing when none.
  virtual void TakeNumberedRow(int digit) = 0;
  virtual void RestartListTimer(int ms) = 0;
  virtual bool CommandWindowExists() = 0;
  virtual bool CommandWindowVisible() = 0;
  virtual void HideCommandWindow() = 0;
  virtual bool StartPageShown() = 0;  // the internal browser shows the start page
  virtual bool EditorPanelVisible() = 0;
  virtual bool EditorPanelHasFocusFree() = 0;  // visible and no window covers it
  virtual void SetMultiText(const String& text, int caret) = 0;
  virtual void DismissListCustomElements(bool a, bool b) = 0;
  virtual bool ListElementVisible() = 0;
};

// The internal browser in the command window.
struct LineBrowserPort {
  virtual ~LineBrowserPort() = default;
  virtual bool BrowserVisibleWithFocus() = 0;
  virtual void FocusBrowser() = 0;
  virtual void DismissBrowser(bool safeRemove) = 0;
  virtual void RemoveBrowser() = 0;
  virtual void ToggleStartPage() = 0;
  virtual void BrowserUpdateInput(const String& text) = 0;
};

// Matching and completion, and the icon and title the match shows.
struct LineMatchingPort {
  virtual ~LineMatchingPort() = default;
  virtual bool SetAutoCompletion(int typ, bool calccount, const String& word, int wordstart,
                                 bool isforward, bool& isshell) = 0;
  virtual bool FuzzyCoversKeywords() = 0;  // fuzzy matching covers keywords
  virtual bool FuzzyMatch(const String& text, bool setCurrent) = 0;
  virtual void ClearCurrentItem(bool alsoFuzzy) = 0;
  virtual bool CompleteFromList(bool force) = 0;
  virtual bool FallbackToOpenText() = 0;
  virtual bool IsCalcInput(const String& text) = 0;
  virtual void RefreshIconAndTitle() = 0;
  // The icon and title for text, with the current item or without any.
  virtual void SetIconForCurrentWord(const String& text, bool withCurrentItem) = 0;
  virtual bool IsIdleInfoShown() = 0;
};

// What the line does with its item: menus, copying, input assist, the edit
// window and running the line.
struct LineItemActionsPort {
  virtual ~LineItemActionsPort() = default;
  virtual void ShowItemContextMenu() = 0;  // of the current item
  virtual void CopyFullPathOfInput(bool shiftDown) = 0;
  // Delayed, back on the main thread; infoShown: the line showed the idle
  // information when the key came, so the popup takes the line as empty.
  virtual void StartInputAssist(bool infoShown) = 0;
  virtual void OpenEditWindowWithInput() = 0;
  virtual void ShowEditWindow() = 0;
  virtual void ExecuteLine(const String& line, bool forceRunas, bool forceBrowser) = 0;
  // The file or folder behind the line (see the item actions).
  virtual String GetPathFromItem(bool inclFileName) = 0;
};

// The ports the input line works through, one per job.
struct TInputLinePorts {
  LineEditPort& edit;
  LineWindowPort& window;
  LineListPort& list;
  LineBrowserPort& browser;
  LineMatchingPort& matching;
  LineItemActionsPort& actions;
};

// Where the input line finds the program's data; tests give their own.
struct InputLineData {
  const TSettings* settings = &Settings;
  TCompletionState* completion = &CompletionState;
  std::unique_ptr<TListObject>* currentItem = &CurrentItem;
  const TKeywordList* keywords = &KeywordList;
};

// --- Pure line edits ----------------------------------------------------------------
struct TLineSel {
  int start = 0;
  int length = 0;
  bool operator==(const TLineSel&) const = default;
};
// Ctrl+Backspace: the line without its last word; empty when the line is to be cleared.
String DeleteLastWord(StringView line);
// Ctrl+Left and Ctrl+Shift+Left, Ctrl+Right and Ctrl+Shift+Right.
TLineSel WordLeft(StringView line, TLineSel sel, bool shift);
TLineSel WordRight(StringView line, TLineSel sel, bool shift);
// Ctrl+Tab's plain step to the next path segment and its backward step.
TLineSel NextPathSegment(StringView line, int caret);
TLineSel PreviousPathSegment(StringView line, int caret);
// Numeric keypad digits launch rows unless they are plainly typed text.
bool KeypadLaunchAllowed(const TSettings& settings, StringView line, TLineSel sel);

class TInputLine {
 public:
  TInputLine(const InputLineData& data, const TInputLinePorts& ports);
  TInputLine(const TInputLine&) = delete;
  TInputLine& operator=(const TInputLine&) = delete;

  TInputLineState& State() { return st_; }

  // The edit's key events; a consumed key or character is set to 0.
  void KeyDown(int& key, unsigned shift);
  void KeyPress(char16_t& ch);
  void KeyUp(int key, unsigned shift);
  void TextChanged();  // the edit's change event

  // The edit's window procedure reports where a change comes from ("externaltext").
  void NoteForeignPaste();                 // paste or replace-selection from another thread
  void NoteKeyMessage();                   // key-down or key-up message
  void NoteCharMessage(bool fromKeyboard); // character with a scan code or extended flag

  // The dispatcher; sender "aftercommand", "refreshpinned" or other.
  void ProcessInput(TInputAction action, StringView sender = {});
  void RefreshListSoon();

  // Routines every part of the launcher uses to change the line.
  void SetInputText(const String& text);
  void SetNewWord(const String& s, bool selectAll, bool ignoreDrop);
  void ResetCurrentSearch(bool clearText);

 private:
  void EnterRule(bool infoTextWasSet, unsigned shift);
  bool EscRule();  // true when consumed
  void TabKey(unsigned shift);
  void PathSegmentForward();
  void PathSegmentBackward();
  void RefreshAfterBuild(StringView sender);
  void ListFolderOfItem();
  bool CurrentIsFuzzy() const;
  // The typing step: completion of word (or, with noCompletion, only the
  // fuzzy match of before); true when it changed the line, which was before.
  bool CompleteTyped(const String& before, const String& word, int wordStart, bool noCompletion);
  void ChangedWithoutCompletion(const String& line);
  void ChangedByDeletion(const String& line);
  void ChangedWithoutKey(const String& before);
  const TSettings& S() const { return *data_.settings; }
  TCompletionState& C() { return *data_.completion; }

  InputLineData data_;
  TInputLinePorts ports_;
  TInputLineState st_;
  bool refreshedThisKeyUp_ = false;
  bool inKeyUp_ = false;
  // A key handed the edit a change of the text; its key-up takes it.
  bool keyEditPending_ = false;
  // SetInputText is putting the program's text in.
  int programEdits_ = 0;
  // The line as the last change left it.
  String shownText_;
};

}  // namespace qx
