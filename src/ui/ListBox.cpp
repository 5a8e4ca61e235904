/*
 * Wraps the system list box: the control itself holds the texts, the selection and each entry's
 * number, and the methods reach them by LB_ messages. Without a window, reads answer empty values
 * and changes are dropped, so the list can be filled only after creation. User selections come
 * back through OnParentNotify and end in OnClick.
 */
#include "ui/ListBox.h"

#include <string>

#include "ui/WinText.h"

namespace qx {

int TListBox::Count() const { return HandleAllocated() ? static_cast<int>(Send(LB_GETCOUNT)) : 0; }

String TListBox::Item(int index) const {
  // Count is 0 without a window, so this test covers that case too.
  if (index < 0 || index >= Count()) return {};
  const LRESULT n = Send(LB_GETTEXTLEN, static_cast<WPARAM>(index));
  if (n <= 0) return {};
  // LB_GETTEXTLEN leaves out the terminator, but LB_GETTEXT writes it.
  std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
  const LRESULT got = Send(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buf.data()));
  return FromW(buf.data(), static_cast<size_t>(got > 0 ? got : 0));
}

StringList TListBox::Items() const {
  StringList out;
  for (int i = 0, n = Count(); i < n; ++i) out.push_back(Item(i));
  return out;
}

int TListBox::Add(const String& text) { return Insert(-1, text); }

int TListBox::Insert(int index, const String& text) {
  if (!HandleAllocated()) return -1;
  const LRESULT at = Send(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(W(text)));
  // LB_ERR and LB_ERRSPACE are both negative and come out as -1.
  return at < 0 ? -1 : static_cast<int>(at);
}

void TListBox::Delete(int index) {
  if (HandleAllocated()) Send(LB_DELETESTRING, static_cast<WPARAM>(index));
}

void TListBox::SetItems(const StringList& items) {
  Clear();
  for (const String& s : items) Add(s);
}

void TListBox::Clear() {
  if (HandleAllocated()) Send(LB_RESETCONTENT);
}

int TListBox::ItemIndex() const { return HandleAllocated() ? static_cast<int>(Send(LB_GETCURSEL)) : -1; }

void TListBox::SetItemIndex(int index) {
  if (HandleAllocated()) Send(LB_SETCURSEL, static_cast<WPARAM>(index));
}

LPARAM TListBox::ItemData(int index) const {
  const LRESULT d = HandleAllocated() ? Send(LB_GETITEMDATA, static_cast<WPARAM>(index)) : 0;
  // LB_ERR is -1, so a stored -1 also reads as 0.
  return d == LB_ERR ? 0 : d;
}

void TListBox::SetItemData(int index, LPARAM data) {
  if (HandleAllocated()) Send(LB_SETITEMDATA, static_cast<WPARAM>(index), data);
}

bool TListBox::OnParentNotify(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
  if (msg != WM_COMMAND || HIWORD(wp) != LBN_SELCHANGE) return false;
  if (OnClick) OnClick();
  result = 0;
  return true;
}

}  // namespace qx
