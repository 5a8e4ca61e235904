// An edit box, single-line or multi-line (a memo), with a call on every change.
#pragma once

#include <functional>

#include "ui/Control.h"

namespace qx {

class TEdit : public TControl {
 public:
  explicit TEdit(bool multiLine = false) : multiLine_(multiLine) {}
  ~TEdit() override { Destroy(); }

  bool MultiLine() const { return multiLine_; }
  void SetReadOnly(bool readOnly);
  // 0: no limit beyond the system's.
  void SetMaxLength(int chars);
  void SetSel(int start, int length);
  void SelectAll() { SetSel(0, -1); }

  // The caret's place on the screen (the edit's bottom-left corner when it
  // has no caret).
  POINT CaretScreenPos() const;

  // After the text changed, by the user or by SetText.
  std::function<void()> OnChange;
  // Keys and characters before the edit sees them: answer true to swallow them.
  std::function<bool(WPARAM key)> OnKeyDown;
  std::function<bool(wchar_t ch)> OnKeyPress;
  std::function<void(WPARAM key)> OnKeyUp;
  // A right click or the menu key (pt on the screen; -1, -1 from the keyboard).
  // Answer true to show no menu of the system's.
  std::function<bool(POINT pt)> OnContextMenu;

 protected:
  const wchar_t* ClassName() const override { return L"EDIT"; }
  DWORD KindStyle() const override;
  DWORD KindExStyle() const override { return WS_EX_CLIENTEDGE; }
  void AfterCreate() override;
  bool OnParentNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
  bool OnControlMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  bool multiLine_;
};

}  // namespace qx
