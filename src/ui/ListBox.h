// A single-selection list of texts.
#pragma once

#include <functional>

#include "ui/Control.h"

namespace qx {

class TListBox : public TControl {
 public:
  int Count() const;
  String Item(int index) const;
  StringList Items() const;
  int Add(const String& text);
  int Insert(int index, const String& text);  // -1 appends
  void Delete(int index);
  void SetItems(const StringList& items);
  void Clear();
  // -1: none. Setting it in code calls no handler.
  int ItemIndex() const;
  void SetItemIndex(int index);

  // The user clicked an entry or moved the selection with the keys.
  std::function<void()> OnClick;

 protected:
  const wchar_t* ClassName() const override { return L"LISTBOX"; }
  DWORD KindStyle() const override { return WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT; }
  DWORD KindExStyle() const override { return WS_EX_CLIENTEDGE; }
  bool OnParentNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
  // Each entry's number, kept with its text (the check list's state).
  LPARAM ItemData(int index) const;
  void SetItemData(int index, LPARAM data);
};

}  // namespace qx
