// The configuration wizard "TWizardForm": a skin page and an options page, run
// modally for one answer. OK assigns the settings the choices stand for (in
// memory); writing the settings file is the caller's.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "settings/AppWizard.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/Form.h"
#include "ui/GroupBox.h"
#include "ui/Handle.h"
#include "ui/Label.h"
#include "ui/RadioButton.h"

namespace qx {

class TWizardPreview;
class TWizardExample;

struct TWizardRun {
  bool isSettings = false;   // opened from the settings dialog: Cancel is offered
  bool scaledBuild = false;  // no skin page
  String programFolder;      // where the skins lie, with a trailing backslash
  String dataFolder;         // decides whether the portable box is offered
};

class TWizardForm final : public TForm {
 public:
  enum class TModalResult { None, Ok, Cancel };

  explicit TWizardForm(TWizardRun run);
  ~TWizardForm() override;

  // Creates the window (hidden) centred on owner, prepared as opening asks.
  bool CreateDialogWindow(HWND owner, const TSettings& settings);
  // Shows the wizard and runs its messages until it is answered or closed.
  TModalResult ShowModal(HWND owner);
  TModalResult ModalResult() const { return modalResult_; }
  // The choices the controls hold.
  TWizardChoices Choices() const;

  void SkinOkButtonClick();
  void OptionsOkButtonClick() { modalResult_ = TModalResult::Ok; }
  void OptionsCancelButtonClick() { modalResult_ = TModalResult::Cancel; }

  bool SkinPageShown() const { return skinPage_.front()->Visible(); }
  TRadioButton& RadioSkin(int i) { return *radioSkin_[static_cast<size_t>(i)]; }
  TCheckBox& PortableBox() { return portableBox_; }
  TButton& SkinCancelButton() { return skinCancelButton_; }
  TButton& OptionsCancelButton() { return optionsCancelButton_; }
  TLabel& HotkeyLabel() { return hotkeyLabel_; }
  TComboBox& ListShowCombo() { return listShowCombo_; }
  TRadioButton& RadioRow1() { return radioRow1_; }

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void CreateControls();
  void ShowPage(bool skinPage);
  void UpdatePreview();

  TWizardRun run_;
  TModalResult modalResult_ = TModalResult::None;
  UniqueGdiObject font_;
  UniqueGdiObject boldFont_;

  // The skin page.
  TGroupBox skinGroupBox_;
  std::unique_ptr<TWizardPreview> image1_;
  std::vector<std::unique_ptr<TRadioButton>> radioSkin_;
  TButton skinOkButton_, skinCancelButton_;
  // The options page.
  TGroupBox optionsGroupBox_;
  TLabel usageLabel_, searchLabel_, rowLabel_, miscLabel_, listShowLabel_;
  TRadioButton radioUser1_, radioUser2_, radioUser3_;
  TRadioButton radioSearch4_, radioSearch2_, radioSearch3_, radioSearch1_;
  std::vector<std::unique_ptr<TWizardExample>> examples_;
  TRadioButton radioRow1_, radioRow2_;
  TComboBox listShowCombo_;
  TCheckBox betterPerfBox_;
  TLabel hotkeyLabel_;
  TCheckBox portableBox_;
  TButton optionsOkButton_, optionsCancelButton_;
  HWND portableHint_ = nullptr;

  std::vector<TControl*> skinPage_;
  std::vector<TControl*> optionsPage_;
};

// What the wizard needs of the running program: where it runs, and (from the
// settings dialog) the design applied after OK.
struct AppWizardHost {
  virtual ~AppWizardHost() = default;
  virtual TWizardRun WizardRun(bool isSettings) = 0;
  // After OK from the settings dialog: the launcher takes skin as its design,
  // with an empty result list and the command window hidden.
  virtual void ApplyWizardDesign(const String& skin) = 0;
};

// Runs the wizard once, owned by owner; after OK assigns the settings of the
// choices to settings and answers the skin file as stored in "skinname",
// otherwise kWizardCancelled and nothing changes.
String OpenAppWizard(HWND owner, const TWizardRun& run, TSettings& settings);

}  // namespace qx
