/*
 * Passes each call on to the system combo box, which holds the entries and the selection; the
 * object itself remembers just its style. Before the window exists, queries answer 0, -1 or empty
 * and changes are dropped, so the list is filled after Create. The user's choices come back
 * through the parent to OnParentNotify, which calls OnChange.
 */
#include "ui/ComboBox.h"

#include <commctrl.h>

#include <string>

#include "ui/WinText.h"

namespace qx {

DWORD TComboBox::KindStyle() const {
  return WS_TABSTOP | WS_VSCROLL | (style_ == TStyle::DropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN | CBS_AUTOHSCROLL);
}

int TComboBox::Count() const { return HandleAllocated() ? static_cast<int>(Send(CB_GETCOUNT)) : 0; }

String TComboBox::Item(int index) const {
  if (index < 0 || index >= Count()) return {};
  const LRESULT n = Send(CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
  // Covers both an error, which is negative, and an entry with empty text.
  if (n <= 0) return {};
  // The length leaves out the terminating NUL that CB_GETLBTEXT also writes, hence one more
  // character.
  std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
  const LRESULT got = Send(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buf.data()));
  return FromW(buf.data(), static_cast<size_t>(got > 0 ? got : 0));
}

int TComboBox::Add(const String& text) {
  return HandleAllocated() ? static_cast<int>(Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(W(text)))) : -1;
}

void TComboBox::SetItems(const StringList& items) {
  Clear();
  for (const String& s : items) Add(s);
}

StringList TComboBox::Items() const {
  StringList out;
  for (int i = 0, n = Count(); i < n; ++i) out.push_back(Item(i));
  return out;
}

void TComboBox::Clear() {
  if (HandleAllocated()) Send(CB_RESETCONTENT);
}

int TComboBox::ItemIndex() const { return HandleAllocated() ? static_cast<int>(Send(CB_GETCURSEL)) : -1; }

void TComboBox::SetItemIndex(int index) {
  // An index of -1 clears the selection.
  if (HandleAllocated()) Send(CB_SETCURSEL, static_cast<WPARAM>(index));
}

bool TComboBox::OnParentNotify(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
  if (msg != WM_COMMAND) return false;
  const WORD code = HIWORD(wp);
  // Text edits count only in the editable style; other codes are left unhandled for the parent.
  if (code != CBN_SELCHANGE && !(code == CBN_EDITCHANGE && style_ == TStyle::DropDown)) return false;
  if (OnChange) OnChange();
  result = 0;
  return true;
}

}  // namespace qx
