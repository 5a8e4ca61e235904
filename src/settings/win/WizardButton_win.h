// The settings dialog's "Wizard" button: the configuration wizard run over
// the dialog, its choices taken into the settings and shown in the dialog.
#pragma once

#include "settings/win/SettingsDialog_win.h"
#include "settings/win/SetupPages_win.h"

namespace qx {

// Gives the dialog's "Wizard" button its work.
void WireWizardButton(TSetupForm& form, TSetupControls& controls, SettingsDialogHost& host);

// WizardButtonClick: the dialog's values are taken first, so that the wizard
// starts from what the user sees; after OK the launcher shows the chosen skin
// and the dialog the new values.
void WizardButtonClick(TSetupForm& form, TSetupControls& controls, SettingsDialogHost& host);

}  // namespace qx
