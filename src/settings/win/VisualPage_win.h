// The "Visual / skin" page's work: the design previewed on the launcher while
// the dialog is open, the display type rules, loading a skin from a file, a
// package or an address, saving the current look as a skin, and the list
// appearance wizard.
#pragma once

#include <windows.h>

#include <optional>

#include "settings/SettingsBridge.h"
#include "settings/VisualSkin.h"
#include "settings/win/SetupForm.h"
#include "ui/MessageDlgCaptions.h"

namespace qx {

// What the page asks of the running program.
struct VisualPageHost {
  virtual ~VisualPageHost() = default;
  virtual bool ScaledBuild() = 0;
  // The launcher (and its companions) leave the topmost band.
  virtual void LeaveTopmost() = 0;
  // The design applied again from the settings, without a new skin.
  virtual void PreviewDesign() = 0;
  // The window transparency of the active or the inactive state.
  virtual void SetBlend(bool active) = 0;
  // A skin file applied as new: the command window hidden, the design read
  // from it, the launcher brought forward and repainted.
  virtual void ApplyNewSkin(const String& file) = 0;
  // The list text colour in use.
  virtual uint32_t ListTextColor() = 0;
  // The launcher's result list emptied.
  virtual void ClearList() = 0;
  // Downloads an address into a file; false when nothing arrived.
  virtual bool DownloadFile(const String& url, const String& file) = 0;
};

// The page's own dialogs, each answering nullopt (or the cancel button) when
// the user cancels.
struct VisualDialogs {
  virtual ~VisualDialogs() = default;
  virtual std::optional<int32_t> PickColor(HWND owner, int32_t color) = 0;
  virtual std::optional<TDialogFont> PickFont(HWND owner, const TDialogFont& font, int minSize, int maxSize) = 0;
  virtual std::optional<String> OpenSkinFile(HWND owner, const String& folder) = 0;
  virtual std::optional<String> SaveSkinFile(HWND owner, const String& folder) = 0;
  // The skin-save dialog: which groups to save.
  virtual std::optional<TVisualSaveGroups> ChooseSaveGroups(HWND owner) = 0;
  virtual void ShowMessage(HWND owner, const String& text) = 0;
  // The index of the pressed button.
  virtual int Ask(HWND owner, const String& caption, const String& text, TMsgDlgType type, const StringList& buttons,
                  int defaultButton, int cancelButton) = 0;
  virtual std::optional<String> Prompt(HWND owner, const String& caption, const String& prompt,
                                       const String& value) = 0;
};

// The system's dialogs and the skin-save dialog.
VisualDialogs& SystemVisualDialogs();

class TVisualPage {
 public:
  TVisualPage(TSetupForm& form, SettingsControlsPort& controls, SettingsBridgeHost& bridge, VisualPageHost& host,
              VisualDialogs& dialogs = SystemVisualDialogs());
  TVisualPage(const TVisualPage&) = delete;
  TVisualPage& operator=(const TVisualPage&) = delete;

  // Sets the handlers of the page's controls.
  void Wire();

  // "Browse": param names the skin to load (a file, a name in the open
  // dialog's folder, a package or an address); empty asks with the open dialog.
  void LoadSkin(const String& param);
  // "Save visual settings as skin".
  void SaveSkin();
  // "Run list appearance wizard".
  void ListWizard();

  // The display type box's handlers (focus, then a choice).
  void SkinTypeEnter();
  void SkinTypeSelect();

 private:
  void Preview();
  // The dialog filled again from the settings.
  void Refill();
  void SkinNameChanged();
  void UpdateSkinNameHint();
  HWND Owner() const { return form_.Handle(); }

  TSetupForm& form_;
  SettingsControlsPort& controls_;
  SettingsBridgeHost& bridge_;
  VisualPageHost& host_;
  VisualDialogs& dialogs_;
  int rememberedType_ = -1;
  bool refilling_ = false;
};

}  // namespace qx
