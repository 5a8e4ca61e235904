// The skin-save dialog: which groups of the visual settings a saved skin holds.
#pragma once

#include <windows.h>

#include <optional>

#include "settings/VisualSkin.h"
#include "ui/Button.h"
#include "ui/CheckListBox.h"
#include "ui/Form.h"
#include "ui/Handle.h"
#include "ui/Label.h"

namespace qx {

inline constexpr wchar_t kVisualSaveFormClass[] = L"TVisualSaveForm";

class TVisualSaveForm final : public TForm {
 public:
  TVisualSaveForm() = default;
  ~TVisualSaveForm() override;

  // Creates the window, hidden, centred on owner, every group checked.
  bool CreateDialogWindow(HWND owner);
  // Shows it modally; the checked groups on OK, nullopt otherwise.
  std::optional<TVisualSaveGroups> Execute(HWND owner);

  TCheckListBox& Groups() { return checkListBox1_; }
  TButton& OkButton() { return button1_; }
  TButton& CancelButton() { return button2_; }

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  enum class TResult { None, Ok, Cancel };
  TLabel label1_;
  TCheckListBox checkListBox1_;
  TLabel label2_;
  TButton button1_;
  TButton button2_;
  UniqueGdiObject font_;
  TResult result_ = TResult::None;
};

}  // namespace qx
