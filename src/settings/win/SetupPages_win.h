// The settings pages built from the layout table, and the dialog's controls
// as the settings bridge reads and fills them by name.
#pragma once

#include <map>
#include <optional>

#include "settings/SettingsBridge.h"
#include "settings/win/SetupForm.h"
#include "ui/Label.h"
#include "ui/Picture.h"

namespace qx {

// The banner picture of the settings pages, drawn at build time beside the programs.
inline constexpr char16_t kBannerPictureFile[] = u"banner.png";

// The banner: a picture that opens the maker's web site when clicked.
class TBannerImage final : public TLabel {
 public:
  ~TBannerImage() override { Destroy(); }
  void SetPicture(TPicture picture) { picture_ = std::move(picture); }
  // The size it is shown at (scaled to the screen); zero for no picture.
  SIZE PictureSize() const;

 protected:
  bool OnControlMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  TPicture picture_;
};

// Creates every control of the layout table on its page of the dialog,
// keeps it under its name and places it; the order lists get their Up and
// Down buttons, the colour and font buttons their pickers.
void BuildSetupPages(TSetupForm& form);

// The system's font dialog, opened with font; sizes from minSize to maxSize
// (maxSize 0: any size). The chosen font, or nullopt when cancelled.
std::optional<TDialogFont> PickDialogFont(HWND owner, const TDialogFont& font, int minSize, int maxSize);

// The bridge's view of the dialog.
class TSetupControls final : public SettingsControlsPort {
 public:
  explicit TSetupControls(TSetupForm& form) : form_(form), values_(form.Values()) {}

  bool Checked(StringView control) override;
  void SetChecked(StringView control, bool checked) override;
  int ItemIndex(StringView control) override;
  void SetItemIndex(StringView control, int index) override;
  String Text(StringView control) override;
  void SetText(StringView control, const String& text) override;
  StringList Items(StringView control) override;
  void SetItems(StringView control, const StringList& items) override;
  bool ItemChecked(StringView control, int index) override;
  void SetItemChecked(StringView control, int index, bool checked) override;
  int Position(StringView control) override;
  void SetPosition(StringView control, int position) override;
  int32_t Color(StringView control) override;
  void SetColor(StringView control, int32_t color) override;
  TDialogFont Font(StringView control) override;
  void SetFont(StringView control, const TDialogFont& font) override;
  bool Visible(StringView control) override;
  void SetVisible(StringView control, bool visible) override;
  void SetEnabled(StringView control, bool enabled) override;
  void SetCaption(StringView control, const String& caption) override;
  void SetHint(StringView control, const String& hint) override;
  void RunChangeHandler(StringView control) override;

 private:
  TSetupForm& form_;
  TSetupValues& values_;
};

}  // namespace qx
