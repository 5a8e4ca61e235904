/*
 * Runs the configuration wizard from the settings dialog, reading the controls into Settings first
 * and refilling them from it after OK.
 */
#include "settings/win/WizardButton_win.h"

#include "store/Setup.h"
#include "ui/Button.h"

namespace qx {

void WizardButtonClick(TSetupForm& form, TSetupControls& controls, SettingsDialogHost& host) {
  GrabSettings(controls, Settings, host);
  const String skin = OpenAppWizard(form.Handle(), host.WizardRun(true), Settings);
  if (skin == kWizardCancelled) return;
  host.ApplyWizardDesign(skin);
  SetSettings(Settings, controls, host);
}

// The click handler holds references, so form, controls and host must outlive the button's use.
void WireWizardButton(TSetupForm& form, TSetupControls& controls, SettingsDialogHost& host) {
  if (auto* button = form.ControlAs<TButton>(u"WizardButton"))
    button->OnClick = [&form, &controls, &host] { WizardButtonClick(form, controls, host); };
}

}  // namespace qx
