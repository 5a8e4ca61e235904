/*
 * Puts callbacks around the system edit control. Keys, characters and context menu requests reach
 * OnControlMessage before the edit acts on them and can be swallowed there; changes of the text
 * are reported afterwards, through the parent and OnParentNotify.
 */
#include "ui/Edit.h"

#include <windowsx.h>

namespace qx {

DWORD TEdit::KindStyle() const {
  // ES_WANTRETURN lets Enter start a new line in a memo inside a dialog, where it would otherwise
  // press the default button.
  if (multiLine_) return WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
  return WS_TABSTOP | ES_AUTOHSCROLL;
}

void TEdit::AfterCreate() {
  // Memos hold more than the system's default of 30000 characters.
  if (multiLine_) Send(EM_SETLIMITTEXT, 0);
}

void TEdit::SetReadOnly(bool readOnly) {
  if (HandleAllocated()) Send(EM_SETREADONLY, readOnly);
}

void TEdit::SetMaxLength(int chars) {
  if (HandleAllocated()) Send(EM_SETLIMITTEXT, static_cast<WPARAM>(chars > 0 ? chars : 0));
}

void TEdit::SetSel(int start, int length) {
  // SetSel(3, 2) selects from 3 up to 5; a negative length sends -1 as the end, which selects
  // through to the end of the text.
  if (HandleAllocated()) Send(EM_SETSEL, static_cast<WPARAM>(start), length < 0 ? -1 : start + length);
}

bool TEdit::OnParentNotify(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
  if (msg != WM_COMMAND || HIWORD(wp) != EN_CHANGE) return false;
  if (OnChange) OnChange();
  result = 0;
  return true;
}

POINT TEdit::CaretScreenPos() const {
  POINT pt{};
  if (!HandleAllocated()) return pt;
  // GetCaretPos reports the thread's one caret, whichever window shows it, so the position is used
  // only while this edit has the focus.
  if (::GetFocus() != Handle() || !::GetCaretPos(&pt)) {
    RECT r{};
    ::GetClientRect(Handle(), &r);
    pt = {r.left, r.bottom};
  }
  ::ClientToScreen(Handle(), &pt);
  return pt;
}

bool TEdit::OnControlMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  bool swallow = false;
  switch (msg) {
    case WM_KEYDOWN: swallow = OnKeyDown && OnKeyDown(wp); break;
    case WM_CHAR: swallow = OnKeyPress && OnKeyPress(static_cast<wchar_t>(wp)); break;
    case WM_KEYUP:
      // A key release is only reported and always reaches the edit.
      if (OnKeyUp) OnKeyUp(wp);
      break;
    case WM_CONTEXTMENU:
      // The signed macros keep negative coordinates, from a screen left of the main one or the
      // keyboard's -1, -1.
      swallow = OnContextMenu && OnContextMenu(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      break;
  }
  if (swallow) result = 0;
  return swallow;
}

}  // namespace qx
