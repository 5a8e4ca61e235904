// The command window's keys (list, text output, editor), its mouse on the
// rows and the resizing of the list by dragging an edge.
#include <windowsx.h>

#include "cmdwindow/win/CmdFormImpl_win.h"
#include "skin/Skin.h"
#include "store/GlobalLists.h"
#include "store/Lookup.h"
#include "ui/Dpi.h"
#include "ui/Subclass.h"

namespace qx {

namespace {

constexpr int kGrip = 10;       // width of the drag grips
constexpr int kDragSlack = 30;  // a drag ends once the pointer is this far inside its edge

// Runs a message handler and stops any exception at the window procedure, since one must not
// unwind through the system's calling code. A message whose handler threw goes on to the default
// handling, so the control still gets it.
template <class Fn>
LRESULT Guarded(HWND h, UINT msg, WPARAM wp, LPARAM lp, Fn&& fn) {
  try {
    return fn();
  } catch (...) {
    return DefSubclass(h, msg, wp, lp);
  }
}

// Windows sends the SYS variants while Alt is held, and for F10, so both kinds must count or the
// Alt combinations would pass by the handlers.
bool IsKeyDown(UINT msg) { return msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN; }
bool IsChar(UINT msg) { return msg == WM_CHAR || msg == WM_SYSCHAR; }

}  // namespace

// Builds the modifier mask from the key state that belongs to the message being handled. Callers
// without a key message pass 0 for lp, which leaves the Alt test to GetKeyState alone.
unsigned TCmdForm::Impl::Modifiers(LPARAM lp) {
  unsigned m = 0;
  if (::GetKeyState(VK_SHIFT) < 0) m |= kCmdShift;
  if (::GetKeyState(VK_CONTROL) < 0) m |= kCmdCtrl;
  // A system key message carries Alt in its context bit.
  if (::GetKeyState(VK_MENU) < 0 || (lp & (1 << 29))) m |= kCmdAlt;
  return m;
}

// --- Actions -------------------------------------------------------------------------------

void TCmdForm::Impl::TakeAndAsk(CmdKeyAction action) {
  form.GetListWord(true, false, 0);
  ProcessMessages();
  hosts.rows.RunListAction(action);
}

void TCmdForm::Impl::ShowRowMenu(int row, POINT screen) {
  // The index may be -1 when nothing is selected, as the keyboard route passes the list's
  // ItemIndex unchecked.
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  // A row with four equals signs anywhere in its text gets no menu.
  if (rows[static_cast<size_t>(row)].text.find(u"====") != String::npos) return;
  hosts.rows.ShowRowContextMenu(row, screen);
}

void TCmdForm::Impl::RunAction(const CmdKeyDecision& d, int key, unsigned mods) {
  using A = CmdKeyAction;
  const int selected = list.ItemIndex();
  // Borrowed from the row, which owns the item. The pointer is good only until the rows change, so
  // it must not be used after a call that can refill the list.
  const TListObject* selectedItem =
      selected >= 0 && selected < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(selected)].item.get() : nullptr;
  switch (d.action) {
    // Nothing to do for these: whether the key is eaten comes from d.Consumed() in the callers,
    // and EditorKeyDown handles MenuShortcut before it gets here.
    case A::None:
    case A::Swallow:
    case A::MenuShortcut:
      break;
    case A::TakeNumbered:
      list.SetItemIndex(d.index);
      form.GetListWord(false, false, 0);
      break;
    case A::TakeAndList:
      form.GetListWord(true, false, 0);
      // The input is read after the row was taken, so the test sees the new text. Only a tag
      // without a current item is listed as text; everything else lists the item's folder.
      hosts.input.ProcessInput(IsTag(hosts.input.InputText()) && !CurrentItem ? TInputAction::ListForText : TInputAction::ListFolderOfItem);
      break;
    case A::CopyPathResetSearch:
      form.GetListWord(true, false, 0);
      hosts.rows.CopyFullPathOfInput(false);
      hosts.input.ResetCurrentSearch();
      break;
    case A::CopyPath:
      form.GetListWord(true, false, 0);
      hosts.rows.CopyFullPathOfInput(true);
      break;
    case A::FitForcedAndCentre:
      hosts.window.FitOnScreen(true);
      hosts.window.CenterLauncher(-1);
      break;
    case A::FitAndCentre:
      hosts.window.FitOnScreen(false);
      hosts.window.CenterLauncher(-1);
      break;
    case A::CentrePrimary:
      hosts.window.CenterLauncher(-2);
      break;
    case A::CentreNearest:
      hosts.window.CenterLauncher(-1);
      break;
    case A::FocusInput:
      hosts.input.FocusInput();
      break;
    case A::RemoveListFocus:
      form.RemoveListFocus();
      break;
    case A::CloseWindowRow:
    case A::KillWindowRow:
      // The cast gives null both for a missing selection and for a row that is not a window, so
      // either way nothing is closed.
      if (auto* w = dynamic_cast<const TMyWindowItem*>(selectedItem)) {
        const HWND window = reinterpret_cast<HWND>(w->hand);
        if (d.action == A::CloseWindowRow)
          hosts.rows.CloseWindowRow(window);
        else
          hosts.rows.KillWindowRow(window);
      }
      break;
    case A::DeleteRow:
      DeleteSelectedRow();
      break;
    case A::AddKeyword:
      TakeAndAsk(A::AddKeyword);
      break;
    case A::KeywordList:
      TakeAndAsk(A::KeywordList);
      break;
    case A::Settings:
      // Unlike the keyword actions, this one takes no row into the input; the list only gives up
      // its focus first.
      form.RemoveListFocus();
      ProcessMessages();
      hosts.rows.RunListAction(A::Settings);
      break;
    case A::Take:
      // The one take that passes the pressed key on; the others pass 0.
      form.GetListWord(false, false, key);
      break;
    case A::TakeExpand:
      form.GetListWord(true, true, 0);
      break;
    case A::TakeArrow:
      form.GetListWord(true, false, 0);
      break;
    case A::ContextMenu: {
      RECT item{};
      ::SendMessageW(list.Handle(), LB_GETITEMRECT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(&item));
      // Near the left end of the selected row, in list coordinates until ClientToScreen. At a
      // scale of 1, a row whose top is 40 gives (26, 49). With no selection the point means
      // nothing, but ShowRowMenu then refuses the index.
      POINT p{ScaleDpi(26), item.top + ScaleDpi(9)};
      ::ClientToScreen(list.Handle(), &p);
      ShowRowMenu(selected, p);
      break;
    }
    case A::Select:
      list.SetItemIndex(d.index);
      break;
    case A::CloseEditor:
      hosts.elements.CloseEditWindow(false);
      break;
    case A::EditMenu: {
      POINT p{0, 0};
      ::ClientToScreen(form.Handle(), &p);
      ShowEditMenu(p);
      break;
    }
    case A::ExecuteEditor:
      ExecuteEditor(mods);
      break;
    case A::HideText:
      form.HideTextMemo();
      hosts.elements.DismissACustomElement();
      hosts.input.FocusInput();
      break;
    // Pinning, the internal browser, the start page, the help page and input
    // assist belong to the launcher.
    case A::PinToggle:
    case A::PinUp:
    case A::PinDown:
    case A::PinFirst:
    case A::PinLast:
    case A::UnpinSelected:
    case A::StartPage:
    case A::Help:
    case A::RemoveBrowser:
    case A::ToggleBrowser:
    case A::InputAssist:
      hosts.rows.RunListAction(d.action);
      break;
  }
}

bool TCmdForm::Impl::ListKeyDown(int key, unsigned mods) {
  // Each flag stands for that modifier alone: Ctrl+Shift sets neither. They last until the next
  // key-up in ListMessage clears them.
  keys.AltDown = mods == kCmdAlt;
  keys.CtrlDown = mods == kCmdCtrl;
  const std::vector<String> texts = RowTexts();
  const std::vector<String> numbers = RowNumbers();
  ListKeyContext ctx;
  // The context holds pointers to these local copies, so both vectors must live until
  // DecideListKey has returned.
  ctx.rows = &texts;
  ctx.numbers = &numbers;
  ctx.selected = list.ItemIndex();
  ctx.selectedPinned = IsPinnedRowSelected();
  ctx.selectedWindow = ctx.selected >= 0 && ctx.selected < static_cast<int>(rows.size()) &&
                       dynamic_cast<const TMyWindowItem*>(rows[static_cast<size_t>(ctx.selected)].item.get());
  const CmdKeyDecision d = DecideListKey(key, mods, ctx, Settings);
  // With "launchusingalt" the Alt of Alt+digit is the launch key itself, not
  // a request for the internal browser.
  if (d.action == CmdKeyAction::TakeNumbered) keys.AltDown = false;
  RunAction(d, key, mods);
  return d.Consumed();
}

bool TCmdForm::Impl::TextKeyDown(int key, unsigned mods) {
  const CmdKeyDecision d = DecideTextKey(key, mods);
  RunAction(d, key, mods);
  return d.Consumed();
}

bool TCmdForm::Impl::EditorKeyDown(int key, unsigned mods) {
  const String text = EditorText();
  const CmdKeyDecision d = DecideEditorKey(key, mods, text.empty(), hosts.input.InputText(), Settings);
  if (d.action == CmdKeyAction::MenuShortcut) return EditMenuShortcut(key, mods);
  // Handled here because RunAction's KeywordList case would first take the selected list row,
  // which has no part in a key pressed in the editor.
  if (d.action == CmdKeyAction::KeywordList) {
    ProcessMessages();
    hosts.rows.RunListAction(d.action);
    return true;
  }
  RunAction(d, key, mods);
  return d.Consumed();
}

// --- Subclassed controls ----------------------------------------------------------------------

LRESULT CALLBACK TCmdForm::Impl::ListProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref) {
  // WM_NCDESTROY is the last message a window gets, so the subclass is removed here, while the
  // message itself still goes through the handler. The ref value is the Impl, which must outlive
  // the control.
  if (msg == WM_NCDESTROY) RemoveSubclass(h, &Impl::ListProc, id);
  return Guarded(h, msg, wp, lp, [&] { return reinterpret_cast<Impl*>(ref)->ListMessage(h, msg, wp, lp); });
}

LRESULT CALLBACK TCmdForm::Impl::MemoProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref) {
  if (msg == WM_NCDESTROY) RemoveSubclass(h, &Impl::MemoProc, id);
  return Guarded(h, msg, wp, lp, [&] { return reinterpret_cast<Impl*>(ref)->MemoMessage(h, msg, wp, lp); });
}

LRESULT CALLBACK TCmdForm::Impl::EditorProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref) {
  if (msg == WM_NCDESTROY) RemoveSubclass(h, &Impl::EditorProc, id);
  return Guarded(h, msg, wp, lp, [&] { return reinterpret_cast<Impl*>(ref)->EditorMessage(h, msg, wp, lp); });
}

LRESULT TCmdForm::Impl::ListMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (IsKeyDown(msg)) {
    // Returning 0 for a key-down does not hold back the character already translated from it, so
    // the result is kept for the WM_CHAR that follows. Each key-down sets it afresh: a handled
    // arrow key, which yields no character, cannot swallow the letter typed next.
    swallowChar = ListKeyDown(static_cast<int>(wp), Modifiers(lp));
    if (swallowChar) return 0;
  } else if (IsChar(msg)) {
    // Escape, Tab and Backspace characters are dropped even if their key-down was not handled, so
    // the list box never receives them as typed text.
    const bool swallow = swallowChar || wp == VK_ESCAPE || wp == VK_TAB || wp == VK_BACK;
    swallowChar = false;
    if (swallow) return 0;
  } else if (msg == WM_KEYUP || msg == WM_SYSKEYUP) {
    // Tab takes the row on release, and does so before the next line clears the Alt and Ctrl flags
    // left by the key-down.
    if (wp == VK_TAB) form.GetListWord(false, false, 0);
    keys.AltDown = keys.CtrlDown = false;
    if (wp == VK_TAB) return 0;
  } else if (msg == WM_LBUTTONDBLCLK) {
    // The list box handles the double click first, so that its selection is up to date when the
    // row is taken.
    const LRESULT r = DefSubclass(h, msg, wp, lp);
    const unsigned mods = Modifiers(0);
    keys.AltDown = mods == kCmdAlt;
    keys.CtrlDown = mods == kCmdCtrl;
    form.GetListWord(false, false, 0);
    return r;
  } else if (msg == WM_RBUTTONUP) {
    const LRESULT hit = ::SendMessageW(h, LB_ITEMFROMPOINT, 0, lp);
    // A non-zero high word means the point is outside the list, and the low word is then merely
    // the nearest row, which must not get a menu.
    if (HIWORD(hit) == 0) {
      const int row = LOWORD(hit);
      // A list box does not select on a right click by itself; selecting first makes the menu and
      // the highlighted row agree.
      list.SetItemIndex(row);
      POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      ::ClientToScreen(h, &p);
      ShowRowMenu(row, p);
    }
    return 0;
  } else if (msg == WM_CONTEXTMENU) {
    return 0;  // the row menu opens from the button and key handlers
  }
  return DefSubclass(h, msg, wp, lp);
}

LRESULT TCmdForm::Impl::MemoMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (IsKeyDown(msg)) {
    swallowChar = TextKeyDown(static_cast<int>(wp), Modifiers(lp));
    if (swallowChar) return 0;
  } else if (IsChar(msg) && swallowChar) {
    swallowChar = false;
    return 0;
  }
  return DefSubclass(h, msg, wp, lp);
}

LRESULT TCmdForm::Impl::EditorMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (IsKeyDown(msg)) {
    swallowChar = EditorKeyDown(static_cast<int>(wp), Modifiers(lp));
    if (swallowChar) return 0;
  } else if (IsChar(msg) && swallowChar) {
    swallowChar = false;
    return 0;
  } else if (msg == WM_CONTEXTMENU) {
    // This message carries screen coordinates, unlike the mouse messages. They are read as signed
    // because a monitor left of or above the primary one has negative positions.
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    if (p.x == -1 && p.y == -1) {  // from the keyboard
      p = POINT{0, 0};
      ::ClientToScreen(form.Handle(), &p);
    }
    ShowEditMenu(p);
    return 0;
  }
  return DefSubclass(h, msg, wp, lp);
}

// --- Dragging an edge ---------------------------------------------------------------------------

namespace {

// Skin types 2 and 3 rule out dragging, both for the hover cursor and for the press.
bool DragAllowed() { return Settings.skintype != 2 && Settings.skintype != 3; }

// Null stands for "no zone", which DragMove and SetZoneCursor rely on. The cursors are shared
// system ones and must not be destroyed.
HCURSOR ZoneCursor(TDragZone zone) {
  switch (zone) {
    case TDragZone::Corner: return ::LoadCursorW(nullptr, IDC_SIZENWSE);
    case TDragZone::Right: return ::LoadCursorW(nullptr, IDC_SIZEWE);
    case TDragZone::Bottom: return ::LoadCursorW(nullptr, IDC_SIZENS);
    default: return nullptr;
  }
}

}  // namespace

bool TCmdForm::Impl::SetZoneCursor() {
  if (!zoneCursor) return false;
  ::SetCursor(zoneCursor);
  return true;
}

// The point is in the form's client coordinates, whichever window was pressed. That window gets
// the capture, so moves keep arriving when the pointer leaves it.
void TCmdForm::Impl::DragDown(POINT p, HWND from) {
  if (!DragAllowed()) return;
  RECT rc{};
  ::GetClientRect(form.Handle(), &rc);
  const TDragZone zone = DragZoneAt(p.x, p.y, rc.right, rc.bottom, ScaleDpi(kGrip));
  if (zone == TDragZone::None) return;
  drag = zone;
  zoneCursor = ZoneCursor(zone);
  ::SetCapture(from);
}

void TCmdForm::Impl::DragMove(POINT p) {
  RECT rc{};
  ::GetClientRect(form.Handle(), &rc);
  // With no drag running this only tracks the hover and keeps zoneCursor current for
  // SetZoneCursor.
  if (drag == TDragZone::None) {
    const TDragZone zone =
        DragAllowed() ? DragZoneAt(p.x, p.y, rc.right, rc.bottom, ScaleDpi(kGrip)) : TDragZone::None;
    zoneCursor = ZoneCursor(zone);
    ::SetCursor(zoneCursor ? zoneCursor : ::LoadCursorW(nullptr, IDC_ARROW));
    return;
  }
  // A locked window keeps its width: a corner drag then changes the height only, and a drag of the
  // right edge changes nothing.
  const bool sideways = (drag == TDragZone::Right || drag == TDragZone::Corner) && !Settings.lockwindow;
  if (sideways) {
    // The width must be stored before ApplyDesign and DisplayList run, in that order. A right-edge
    // drag hands DisplayList 0 as height, a corner drag the pointer's y.
    Settings.width = DragWidth(p.x, hosts.window.InputLineLeft());
    if (Settings.skintype == 4) Settings.customwidth = Settings.width;
    hosts.window.ApplyDesign(u"resize");
    form.DisplayList(false, true, drag == TDragZone::Corner ? p.y : 0, u"resize");
  } else if (drag != TDragZone::Right) {
    form.DisplayList(false, true, p.y, u"resize");
  }
  // Where the window could not follow (the narrowest width, a locked
  // window), the pointer ends up inside: the drag is over.
  ::GetClientRect(form.Handle(), &rc);
  // The client area is read again because the calls above may have resized it. At a scale of 1, a
  // right edge stuck at 600 with the pointer at 560 is 40 inside, beyond the slack of 30, and ends
  // the drag.
  if (DragLeftItsEdge(drag, p.x, p.y, rc.right, rc.bottom, ScaleDpi(kDragSlack))) DragUp();
}

void TCmdForm::Impl::DragUp() {
  // The drag state is cleared before the capture is released, since ReleaseCapture sends a message
  // at once; a nested call finds no drag and returns early.
  const bool wasDragging = drag != TDragZone::None;
  drag = TDragZone::None;
  zoneCursor = nullptr;
  if (!wasDragging) return;
  ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
  const HWND captured = ::GetCapture();
  // Capture held by another window is left alone.
  if (captured == form.Handle() || captured == bg.Handle()) ::ReleaseCapture();
  // Turns the freely dragged height into a whole number of rows, which needs a fixed row height.
  // The flag is reset before DisplayList lays the list out again from maxvisible.
  if (userResized && Settings.listrowheight > 0) {
    userResized = false;
    RECT rc{};
    ::GetClientRect(form.Handle(), &rc);
    // A count, which hides the member vector of the same name within this block.
    const int rows = MaxVisibleAfterDrag(rc.bottom, ListBorderSize(SkinState, CmdFormDpi()),
                                         ScaleDpi(Settings.listrowheight));
    // A list dragged shut keeps one row, so that its edge can still be grabbed.
    Settings.maxvisible = rows < 1 ? 1 : rows;
    layoutDirty = true;
    form.DisplayList(false, true);
  }
}

}  // namespace qx
