// A combo box: a drop-down list to choose from, or an edit with a list.
#pragma once

#include <functional>

#include "ui/Control.h"

namespace qx {

class TComboBox : public TControl {
 public:
  enum class TStyle { DropDownList, DropDown };  // choose only / type or choose
  explicit TComboBox(TStyle style = TStyle::DropDownList) : style_(style) {}

  int Count() const;
  String Item(int index) const;
  int Add(const String& text);
  void SetItems(const StringList& items);  // keeps no selection
  StringList Items() const;
  void Clear();
  // -1: none. Setting it in code calls no handler.
  int ItemIndex() const;
  void SetItemIndex(int index);

  // The user chose another entry, or (editable style) changed the text.
  std::function<void()> OnChange;

 protected:
  const wchar_t* ClassName() const override { return L"COMBOBOX"; }
  DWORD KindStyle() const override;
  bool OnParentNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  TStyle style_;
};

}  // namespace qx
