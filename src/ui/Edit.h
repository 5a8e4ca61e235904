// An edit box, single-line or multi-line (a memo), with a call on every change.
#pragma once

#include <functional>

#include "ui/Control.h"

namespace qx {

class TEdit : public TControl {
 public:
  explicit TEdit(bool multiLine = false) : multiLine_(multiLine) {}

  bool MultiLine() const { return multiLine_; }
  bool ReadOnly() const;
  void SetReadOnly(bool readOnly);
  // 0: no limit beyond the system's.
  void SetMaxLength(int chars);
  int MaxLength() const;
  int SelStart() const;
  int SelLength() const;
  void SetSel(int start, int length);
  void SelectAll() { SetSel(0, -1); }

  // After the text changed, by the user or by SetText.
  std::function<void()> OnChange;

 protected:
  const wchar_t* ClassName() const override { return L"EDIT"; }
  DWORD KindStyle() const override;
  DWORD KindExStyle() const override { return WS_EX_CLIENTEDGE; }
  void AfterCreate() override;
  bool OnParentNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  bool multiLine_;
};

}  // namespace qx
