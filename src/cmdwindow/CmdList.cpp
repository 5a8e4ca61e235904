// Portable logic of the command window's list, editor and text output.
#include "cmdwindow/CmdList.h"

#include <algorithm>
#include <cmath>

#include "support/tools.h"

namespace qx {

namespace {

constexpr unsigned kModMask = kCmdShift | kCmdAlt | kCmdCtrl;

// Exact match on the three modifier bits: Ctrl+Shift is not Only(mods, kCmdCtrl). Other bits in
// mods are ignored.
bool Only(unsigned mods, unsigned want) { return (mods & kModMask) == want; }

}  // namespace

// Steps over one header: with item, header, item and index 0, the next row is a header, so the
// result is 2. Both steps are capped at the last row, so a header at the very end is itself
// returned.
int RowIndexAfterDown(const std::vector<String>& rows, int index) {
  const int last = static_cast<int>(rows.size()) - 1;
  if (last < 0 || index < 0) return -1;
  const int next = std::min(index + 1, last);
  if (!IsHeaderRow(rows[next])) return -1;
  return std::min(index + 2, last);
}

// Mirrors the downward step, but must not end on a header in row 0. With header, item and index 1,
// the target 0 is turned back into 1, so the selection stays on the first item.
int RowIndexAfterUp(const std::vector<String>& rows, int index) {
  if (rows.empty() || index < 0) return -1;
  const int prev = index < 2 ? 0 : index - 1;
  // The size check protects against an index that lies beyond the current rows.
  if (prev >= static_cast<int>(rows.size()) || !IsHeaderRow(rows[prev])) return -1;
  int target = index < 3 ? 0 : index - 2;
  if (target == 0 && IsHeaderRow(rows[0])) target = rows.size() > 1 ? 1 : 0;
  return target;
}

// Digits of the main row need Alt alone, whereas keypad digits count with whatever modifiers are
// held.
int NumberForKey(int key, unsigned mods, const TSettings& s) {
  if (key >= cmdvk::Digit1 && key <= cmdvk::Digit9 && Only(mods, kCmdAlt) && s.launchusingalt)
    return key - cmdvk::Digit0;
  if (key >= cmdvk::Numpad0 && key <= cmdvk::Numpad9 && s.launchfromkeypad)
    return std::max(1, key - cmdvk::Numpad0);
  return 0;
}

// Compares texts, so a row whose number text is empty can't match.
int FindNumberedRow(const std::vector<String>& numbers, int number) {
  const String wanted = IntToStr(number);
  for (size_t i = 0; i < numbers.size(); ++i)
    if (numbers[i] == wanted) return static_cast<int>(i);
  return -1;
}

// Only chooses an action; the caller carries it out. A case that breaks out of the switch ends in
// None, which leaves the key to the list control, so a combination that must not reach the control
// has to return Swallow.
CmdKeyDecision DecideListKey(int key, unsigned mods, const ListKeyContext& ctx,
                             const TSettings& s) {
  using A = CmdKeyAction;
  static const std::vector<String> kNone;
  const std::vector<String>& rows = ctx.rows ? *ctx.rows : kNone;
  const bool ctrl = Only(mods, kCmdCtrl), shift = Only(mods, kCmdShift), none = Only(mods, 0);
  const bool shiftCtrl = Only(mods, kCmdShift | kCmdCtrl);
  const bool hasSel = ctx.selected >= 0 && ctx.selected < static_cast<int>(rows.size());

  if (const int n = NumberForKey(key, mods, s)) {
    const int row = ctx.numbers ? FindNumberedRow(*ctx.numbers, n) : -1;
    // A number without a row is still the user's number key: swallow it.
    return row >= 0 ? CmdKeyDecision{A::TakeNumbered, row} : CmdKeyDecision{A::Swallow};
  }
  switch (key) {
    case cmdvk::E: if (ctrl) return {A::TakeAndList}; break;
    case cmdvk::P: if (ctrl) return {A::PinToggle}; break;
    case cmdvk::Up:
      // The exact modifier tests come first; other combinations, Shift alone included, move the
      // selection past a header or, on -1, leave the step to the control.
      if (ctrl) return {A::PinUp};
      if (shiftCtrl) return {A::PinFirst};
      if (const int i = RowIndexAfterUp(rows, ctx.selected); i >= 0) return {A::Select, i};
      break;
    case cmdvk::Down:
      if (ctrl) return {A::PinDown};
      if (shiftCtrl) return {A::PinLast};
      if (const int i = RowIndexAfterDown(rows, ctx.selected); i >= 0) return {A::Select, i};
      break;
    case cmdvk::F8:
      if (none) return {A::CopyPathResetSearch};
      if (shift) return {A::CopyPath};
      break;
    case cmdvk::F11:
      if (shiftCtrl) return {A::FitForcedAndCentre};
      if (ctrl) return {A::FitAndCentre};
      if (shift) return {A::CentrePrimary};
      if (none) return {A::CentreNearest};
      break;
    case cmdvk::F1: return {s.startf1 ? A::StartPage : A::Help};
    case cmdvk::F2: return {shift ? A::RemoveBrowser : A::ToggleBrowser};
    case cmdvk::F3: return {A::FocusInput};
    case cmdvk::Back:
    case cmdvk::Escape: return {A::RemoveListFocus};
    case cmdvk::Delete:
      // Pinned is tested before window, so a row that is both is treated as pinned and its window
      // is not closed. With pinneddelete off the key is swallowed. Shift is tested as a single bit
      // here, so Ctrl+Shift+Delete also kills.
      if (!hasSel) break;
      if (ctx.selectedPinned) return {s.pinneddelete ? A::UnpinSelected : A::Swallow};
      if (ctx.selectedWindow) return {(mods & kCmdShift) ? A::KillWindowRow : A::CloseWindowRow};
      return {A::DeleteRow};
    case cmdvk::K:
      if (Only(mods, kCmdCtrl | kCmdAlt)) return {A::AddKeyword};
      if (ctrl) return {A::KeywordList};
      break;
    case cmdvk::O: if (ctrl) return {A::KeywordList}; break;
    case cmdvk::S: if (ctrl) return {A::Settings}; break;
    case cmdvk::F5:
    case cmdvk::Return: return {A::Take};
    case cmdvk::F10: return {A::TakeExpand};
    case cmdvk::F4:
      // Alt+F4 keeps its own meaning even with "expandf4" on.
      if (Only(mods, kCmdAlt)) return {A::RemoveListFocus};
      if (s.expandf4) return {A::TakeExpand};
      break;
    case cmdvk::F9:
    case cmdvk::Apps:
      // hasSel must stay in front: it keeps the index into rows within range.
      if (hasSel && !IsHeaderRow(rows[ctx.selected])) return {A::ContextMenu};
      break;
    case cmdvk::Left:
    case cmdvk::Right:
      if (!s.simplearrownav) return {A::TakeArrow};
      break;
    default: break;
  }
  return {};
}

// The fallback differs from the list's: a case that breaks out ends in MenuShortcut and gives the
// editor menu a chance, while an explicit empty decision leaves the key to the editor itself.
CmdKeyDecision DecideEditorKey(int key, unsigned mods, bool editorEmpty, StringView inputText,
                               const TSettings& s) {
  using A = CmdKeyAction;
  const bool ctrl = Only(mods, kCmdCtrl), shift = Only(mods, kCmdShift), none = Only(mods, 0);
  const bool shiftCtrl = Only(mods, kCmdShift | kCmdCtrl);
  switch (key) {
    case cmdvk::Back: if (editorEmpty) return {A::CloseEditor}; break;
    case cmdvk::F11:
      if (shiftCtrl) return {A::FitForcedAndCentre};
      if (ctrl) return {A::FitAndCentre};
      if (shift) return {A::CentrePrimary};
      if (none) return {A::CentreNearest};
      break;
    case cmdvk::F2: return {shift ? A::RemoveBrowser : A::ToggleBrowser};
    case cmdvk::F3: return {A::FocusInput};
    case cmdvk::F10:
    case cmdvk::Escape: return {A::CloseEditor};
    case cmdvk::F4: if (s.expandf4) return {A::CloseEditor}; break;
    // Ctrl+O belongs to the keyword list here; the open dialog stays in the menu.
    case cmdvk::K:
    case cmdvk::O: if (ctrl) return {A::KeywordList}; break;
    case cmdvk::S: if (ctrl) return {A::Settings}; break;
    case cmdvk::Space: if (ctrl) return {A::InputAssist}; break;
    case cmdvk::Apps: return {A::EditMenu};
    case cmdvk::Return:
      if (none) return {};  // a line break
      // Exactly one modifier runs the text. Ctrl+Shift+Return, an empty editor or input starting
      // with "->" leaves the key to the editor. substr(0, 2) is fine on shorter input, as it just
      // returns what is there.
      if ((Only(mods, kCmdCtrl) || Only(mods, kCmdAlt) || Only(mods, kCmdShift)) && !editorEmpty &&
          inputText.substr(0, 2) != u"->")
        return {A::ExecuteEditor};
      return {};
    default: break;
  }
  return {A::MenuShortcut};
}

// F11 and Esc act whatever the modifiers, but F2 removes the browser only with Shift alone;
// Ctrl+Shift+F2 toggles it.
CmdKeyDecision DecideTextKey(int key, unsigned mods) {
  using A = CmdKeyAction;
  switch (key) {
    case cmdvk::F11: return {A::CentreNearest};
    case cmdvk::F2: return {Only(mods, kCmdShift) ? A::RemoveBrowser : A::ToggleBrowser};
    case cmdvk::F3: return {A::FocusInput};
    case cmdvk::Escape: return {A::HideText};
    default: return {};
  }
}

// Copies the selected row into the input line, gives the focus back, then either opens the editor
// or launches. Arrow keys and Ctrl+Enter never launch; the others do so only with itemquicklaunch.
bool GetListWord(CmdListPort& port, TCmdListState& state, const TakeRowContext& ctx,
                 const TSettings& s, bool isarrow, bool forceExpandEdit, int key) {
  const bool ctrlEnter = key == cmdvk::Return && state.CtrlDown;
  const int index = port.SelectedIndex();
  // One copy of the rows serves the whole call, so rows[index] below still means the row that was
  // taken, whatever the port calls change.
  const std::vector<String> rows = port.Rows();
  bool taken = false;
  if (index >= 0 && index < static_cast<int>(rows.size())) {
    taken = true;
    port.RestoreInputColor();
    String text = rows[index];
    // An existing folder gets a closing backslash, so C:\Data becomes C:\Data\. The empty test
    // must come first because back() needs a character.
    if (!text.empty() && text.back() != u'\\' && port.FolderExists(text)) text += u'\\';
    String input = ctx.inputPrefix + text;
    if (!IsLocalPathLike(text)) input += ctx.extraExtension;
    const int len = static_cast<int>(input.size());
    int selStart = 0, selLength = len;
    // An arrow key puts the caret at the end with nothing selected, ready for more typing.
    if (isarrow) {
      selStart = len;
      selLength = 0;
    } else if (ctx.rememberedCaret >= 0) {
      // Selects the part after the remembered caret. With prefix "run ", row "notepad", no
      // extension and caret 3, the start is 7 and the length min(7, 11 - 7) = 4, which selects
      // "epad". Both limits keep the selection inside the input.
      selStart = std::min(len, ctx.rememberedCaret + static_cast<int>(ctx.inputPrefix.size()));
      selLength = std::min(static_cast<int>(text.size()), len - selStart);
    }
    port.SetInput(input, selStart, selLength);
    // When the row has an item, the whole line is selected instead, except after an arrow key.
    if (port.TakeItem(index) && !isarrow) port.SetInput(input, 0, len);
  }
  port.RemoveListFocus();
  if (taken && (ctrlEnter || isarrow)) {
    // An arrow key opens the editor only for text with line breaks or when forced; otherwise the
    // row just stays in the input line. CtrlDown is cleared either way, so it can't turn a later
    // Return into Ctrl+Enter.
    if (rows[index].find_first_of(u"\r\n") != String::npos || forceExpandEdit || ctrlEnter)
      port.OpenExpandedEditor();
    state.CtrlDown = false;
  } else if (taken && !isarrow && s.itemquicklaunch && !ctrlEnter) {
    // Pending messages are handled first, and Shift and AltDown are read only after that. AltDown
    // is then used up, so it counts for one launch.
    port.ProcessMessages();
    port.Execute(port.ShiftHeld(), state.AltDown);
    state.AltDown = false;
  }
  return taken;
}

// A pointer at 120 with the input at 100 gives 30, not 20.
int DragWidth(int pointerX, int inputLeft) { return std::max(30, pointerX - inputLeft); }

// Rounds to the nearest whole row: (205 - 2 * 2) / 20 = 10.05 gives 10 rows. A row height of zero
// or less returns 0 before the division.
int MaxVisibleAfterDrag(int clientHeight, int listBorder, int rowHeight) {
  if (rowHeight <= 0) return 0;
  return static_cast<int>(
      std::lround(static_cast<double>(clientHeight - 2 * listBorder) / rowHeight));
}

// The clamp also catches uneven values: 495 plus one step gives 500, and 10 minus one step stays
// 10.
int ZoomStep(int percent, int direction) {
  return std::clamp(percent + 10 * direction, 10, 500);
}

}  // namespace qx
