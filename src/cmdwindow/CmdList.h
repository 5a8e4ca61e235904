// Portable logic of the command window: what the keys of the result list, the
// multi-line editor and the text output do, taking a row into the input line,
// and the small rules of edge dragging, zoom and the editor menu's entries.
#pragma once

#include <vector>

#include "store/ExeWord.h"
#include "store/GlobalLists.h"
#include "store/Setup.h"
#include "support/Text.h"

namespace qx {

// Modifier state of one key event (same bits as the input line's flags).
enum TCmdShift : unsigned { kCmdShift = 1, kCmdAlt = 2, kCmdCtrl = 4 };

// The virtual-key codes the command window looks at (the system's values).
namespace cmdvk {
constexpr int Back = 0x08, Tab = 0x09, Return = 0x0D, Escape = 0x1B, Space = 0x20, Left = 0x25,
              Up = 0x26, Right = 0x27, Down = 0x28, Delete = 0x2E, Digit0 = 0x30, Digit1 = 0x31,
              Digit9 = 0x39, E = 0x45, K = 0x4B, O = 0x4F, P = 0x50, S = 0x53, Apps = 0x5D,
              Numpad0 = 0x60, Numpad9 = 0x69, F1 = 0x70, F2 = 0x71, F3 = 0x72, F4 = 0x73,
              F5 = 0x74, F8 = 0x77, F9 = 0x78, F10 = 0x79, F11 = 0x7A;
}

// Index to select for Down/Up when the neighbouring row is a header, or -1
// when the list's own movement applies.
int RowIndexAfterDown(const std::vector<String>& rows, int index);
int RowIndexAfterUp(const std::vector<String>& rows, int index);

// The row number a digit key asks for (1..9), or 0 when the key is not a
// number key under the current settings. Keypad 0 asks for row "1".
int NumberForKey(int key, unsigned mods, const TSettings& s);
// The row whose number text is that number, or -1.
int FindNumberedRow(const std::vector<String>& numbers, int number);

enum class CmdKeyAction {
  None,            // not handled: the control's own handling applies
  Swallow,         // handled, nothing to do
  TakeNumbered,    // select `index` and take it
  TakeAndList,     // Ctrl+E
  PinToggle,
  PinUp,
  PinDown,
  PinFirst,
  PinLast,
  CopyPathResetSearch,  // F8
  CopyPath,             // Shift+F8
  FitForcedAndCentre,
  FitAndCentre,
  CentrePrimary,
  CentreNearest,
  StartPage,  // F1 with "startf1"
  Help,
  RemoveBrowser,
  ToggleBrowser,
  FocusInput,
  RemoveListFocus,
  UnpinSelected,
  CloseWindowRow,
  KillWindowRow,
  DeleteRow,  // history entry, else clipboard entry
  AddKeyword,
  KeywordList,
  Settings,
  Take,        // GetListWord(false, false, key)
  TakeExpand,  // GetListWord(true, true, 0)
  ContextMenu,
  Select,      // select `index`
  TakeArrow,   // GetListWord(true, false, 0)
  CloseEditor,
  InputAssist,
  EditMenu,
  ExecuteEditor,
  MenuShortcut,  // click the editor menu entry with this shortcut; consumed only on a match
  HideText,
};

struct CmdKeyDecision {
  CmdKeyAction action = CmdKeyAction::None;
  int index = -1;  // the row for TakeNumbered and Select
  bool Consumed() const { return action != CmdKeyAction::None; }
};

// What the list looks like when a key arrives.
struct ListKeyContext {
  const std::vector<String>* rows = nullptr;     // row texts
  const std::vector<String>* numbers = nullptr;  // row numbers as text
  int selected = -1;
  bool selectedPinned = false;
  bool selectedWindow = false;
};

CmdKeyDecision DecideListKey(int key, unsigned mods, const ListKeyContext& ctx,
                             const TSettings& s);
// editorEmpty: the editor holds no text; inputText: the input line (it
// mirrors the editor).
CmdKeyDecision DecideEditorKey(int key, unsigned mods, bool editorEmpty, StringView inputText,
                               const TSettings& s);
CmdKeyDecision DecideTextKey(int key, unsigned mods);

// Key state of the list between its key events (main thread only).
struct TCmdListState {
  bool AltDown = false;   // the key being handled came with Alt alone
  bool CtrlDown = false;  // ... with Ctrl alone
};

// What taking a row needs of the windows; the command window implements it.
struct CmdListPort {
  virtual ~CmdListPort() = default;
  virtual int SelectedIndex() = 0;
  virtual std::vector<String> Rows() = 0;
  virtual bool FolderExists(const String& path) = 0;
  virtual void RestoreInputColor() = 0;
  // Sets the input line as the program's text (change tracking told).
  virtual void SetInput(const String& text, int selStart, int selLength) = 0;
  virtual int InputLength() = 0;
  // CurrentItem := a clone of the row's item, the input's icon follows;
  // false when the row has no item.
  virtual bool TakeItem(int row) = 0;
  virtual void RemoveListFocus() = 0;
  virtual void OpenExpandedEditor() = 0;  // with the input text, caret at the end
  virtual void ProcessMessages() = 0;
  virtual bool ShiftHeld() = 0;
  virtual void Execute(bool elevated, bool forceInternalBrowser) = 0;  // runs the input line
};

// What the list builder remembered for the current list.
struct TakeRowContext {
  String inputPrefix;     // input before the completed word
  String extraExtension;  // appended to texts that are not local paths
  int rememberedCaret = -1;
};

// Takes the selected row into the input line; true when a row was taken.
bool GetListWord(CmdListPort& port, TCmdListState& state, const TakeRowContext& ctx,
                 const TSettings& s, bool isarrow, bool forceExpandEdit, int key);

// "width" after dragging the right edge to pointerX.
int DragWidth(int pointerX, int inputLeft);
// "maxvisible" after dragging the list height (rowHeight already scaled).
int MaxVisibleAfterDrag(int clientHeight, int listBorder, int rowHeight);
// Editor zoom after one step (+1 in, -1 out) within 10..500 percent.
int ZoomStep(int percent, int direction);

}  // namespace qx
