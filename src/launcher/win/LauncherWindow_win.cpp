#include "launcher/win/LauncherWindow_win.h"

#include "launcher/ShowHideRules.h"
#include "cmdwindow/win/CmdForm.h"
#include "skin/Skin.h"
#include "launcher/win/MainForm.h"
#include "launcher/win/MainFormLifecycle_win.h"
#include "launcher/win/Menus_win.h"
#include "store/SettingsFile.h"
#include "store/win/DataFolder_win.h"
#include "ui/Application.h"
#include "ui/Dpi.h"
#include "ui/WinText.h"

namespace qx {

HWND TLauncherWindow::MainWindowHandle() { return form_.Handle(); }

HWND TLauncherWindow::ApplicationWindowHandle() {
  HWND app = Application().Handle();
  return app ? app : form_.Handle();
}

bool TLauncherWindow::IsProgramWindow(HWND window) { return form_.ShowHide().IsOwnWindow(window); }

// A window that no longer exists is forgotten, so that what reads the stored
// window later finds none either.
HWND TLauncherWindow::ForegroundBeforeShow() {
  HWND prev = form_.ShowHide().PrevForeground();
  if (prev && ::IsWindow(prev)) return prev;
  form_.ShowHide().ForgetPrevForeground();
  return nullptr;
}

HWND TLauncherWindow::StoredForegroundBeforeShow() { return form_.ShowHide().PrevForeground(); }

void TLauncherWindow::RememberForegroundWindow() { form_.ShowHide().RememberForegroundWindow(); }

bool TLauncherWindow::IsAppActive() { return form_.EngineUi().IsAppActive(); }

bool TLauncherWindow::MainWindowActive() { return form_.EngineUi().IsAppActive() && ::GetActiveWindow() == form_.Handle(); }

bool TLauncherWindow::Closing() { return form_.Flags().MainWindowClosing; }

// The application's pump is the one guarded against running underneath itself.
void TLauncherWindow::ProcessMessages() { form_.EngineUi().ProcessMessages(); }

int TLauncherWindow::ListBorderSize() {
  return qx::ListBorderSize(SkinState, TDpi{IsScaledBuild(), ScreenPixelsPerInch()});
}

void TLauncherWindow::DisplayList() {
  if (form_.EngineUi().CommandWindowExists()) CmdForm->DisplayList(false, true);
}

void TLauncherWindow::ShowToast(const String& text) { form_.ShowToast(text); }
void TLauncherWindow::ShowMessage(const String& text) { form_.EngineUi().ShowMessage(text); }
void TLauncherWindow::ShowError(const String& text) { form_.EngineUi().ShowMessage(text); }

void TLauncherWindow::ShowIfInactive() { form_.ShowHide().ShowIfInactive(); }
void TLauncherWindow::ShowLauncher() { form_.EngineUi().ShowLauncher(kShowHideLockMs); }
// Called by the interpreter, which the engine owns: the engine exists.
void TLauncherWindow::HideDropDownList() { form_.Engine().HideDropDownList(); }

TRect TLauncherWindow::LauncherBounds() {
  RECT r{};
  ::GetWindowRect(form_.Handle(), &r);
  return TRect{r.left, r.top, r.right, r.bottom};
}

int TLauncherWindow::LauncherClientWidth() {
  RECT r{};
  ::GetClientRect(form_.Handle(), &r);
  return r.right - r.left;
}

void TLauncherWindow::SetLauncherPosition(int left, int top) {
  ::SetWindowPos(form_.Handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TLauncherWindow::SetStatePanel() { form_.View().SetStatePanel(); }
void TLauncherWindow::UpdateBadges() { form_.View().UpdateBadges(); }

void TLauncherWindow::ApplyDesign(const String& sender, int) { form_.SetDesign(u"", false, true, sender); }

int TLauncherWindow::ScaleDpi(int value) { return qx::ScaleDpi(value); }

bool TLauncherWindow::CommandWindowExists() { return form_.EngineUi().CommandWindowExists(); }

bool TLauncherWindow::CommandWindowVisible() { return form_.EngineUi().CommandWindowExists() && CmdForm->Visible(); }

int TLauncherWindow::CommandWindowClientHeight() {
  if (!form_.EngineUi().CommandWindowExists()) return -1;
  RECT r{};
  ::GetClientRect(CmdForm->Handle(), &r);
  return r.bottom - r.top;
}

void TLauncherWindow::SaveSettings() { form_.SaveSettings(); }

void TLauncherWindow::OpenSettingsFileAfterShutdown() { lifecycle_.RequestEditIniAfterClose(); }

void TLauncherWindow::StartConfiguredHooks() {
  // A safe-mode start runs without hooks, and switching modes keeps it so.
  if (form_.Own().safeMode) return;
  qx::StartConfiguredHooks(false, Settings, lifecycle_);
}

namespace {

// Switching incognito mode as the main window carries it out; the internal
// browser's page goes before the private folder does.
class TIncognitoSwitch final : public IIncognitoSwitchHost {
 public:
  TIncognitoSwitch(TMainForm& form, const TIncognitoSettings& mode) : form_(form), mode_(mode) {}
  void WriteSettings() override {
    Settings.incognito = mode_.incognito;
    form_.SaveSettings();
  }
  void RefreshAfterIncognitoChange() override {
    form_.View().SetStatePanel();
    // The line's own text again, so that the list and completion follow the mode.
    form_.EngineUi().SetNewWord(form_.EngineUi().InputText(), false);
  }
  void ShowToast(const String& text) override { form_.ShowToast(text); }
  bool HasBrowser() override { return form_.BrowserHost() && form_.BrowserHost()->BrowserExist(); }
  void RemoveBrowser() override {
    if (TBrowserHost* b = form_.BrowserHost()) b->RemoveBrowser();
  }

 private:
  TMainForm& form_;
  const TIncognitoSettings& mode_;
};

}  // namespace

void TLauncherWindow::SetIncognitoMode(bool on, bool toast) {
  TIncognitoSettings mode = CurrentIncognitoSettings();
  if (!incognito_) return;
  TIncognitoSwitch host(form_, mode);
  qx::SetIncognitoMode(on, toast, mode, *incognito_, host);
}

void TLauncherWindow::SetPinImage(bool boundsCheck, const String& previousFile) {
  if (form_.EngineUi().CommandWindowExists()) CmdForm->SetPinImage(boundsCheck, previousFile);
  else ShowToast(kNoCommandWindowYet);
}

std::optional<String> TLauncherWindow::ChoosePinFile() {
  if (form_.EngineUi().CommandWindowExists()) return CmdForm->ChoosePinFile();
  ShowToast(kNoCommandWindowYet);
  return std::nullopt;
}

bool TLauncherWindow::StartIndexRefresh(bool force) {
  if (!workers_) return false;
  return workers_->StartIndexRefresh(force) || workers_->Running(TWorkerKind::IndexCacher);
}

void TLauncherWindow::EnableIndexProgressTimer() { form_.IndexTriggers().EnableProgressTimer(); }

void TLauncherWindow::SetAlarmTimerEnabled(bool enabled) { form_.SetAlarmTimerEnabled(enabled); }

void TLauncherWindow::ClearClipboardHistory() {
  if (!clipFile_) return;
  // A saver still writing must not bring the file back after this.
  const int count = clipFile_->Clear(ClipHistory);
  form_.EngineUi().ShowMessage(ClearedMessage(count));
}

void TLauncherWindow::OpenSettingsTask(TSettingsTask task) { form_.SettingsDialog().Open({int(task), {}, {}}); }
void TLauncherWindow::OpenSettingsItem(const TMyOpenSettingsItem& item) {
  // A skin named by the request loads without the dialog; everything else
  // needs the dialog.
  if (item.t == u"skin" && SkinRequestLoadsDirectly(item.param)) {
    form_.View().LoadSkin(Trim(item.param));
    return;
  }
  form_.SettingsDialog().Open({0, item.t, item.param});
}
void TLauncherWindow::AddNewKeyWord(const String& name, const String& command, const String& parameters) {
  form_.AddNewKeyWord(name, command, parameters);
}
void TLauncherWindow::OpenNotes(const String& text) { form_.Notes().OpenNotes(text); }
String TLauncherWindow::NotesLocation() { return form_.Notes().Notes().GetNotesLocation(); }
std::optional<int> TLauncherWindow::NotesMemoLines() { return form_.Notes().Notes().MemoLineCount(); }
void TLauncherWindow::ShowEditWindow(bool keepText) {
  form_.Input().Elements().ShowEditWindow(String(), true, -2, keepText);
}
void TLauncherWindow::PopupMainMenuAtInput() { form_.Menus().PopupMainMenuAtInput(); }

void TLauncherWindow::CloseMainWindow() { form_.EngineUi().CloseMainWindow(); }


}  // namespace qx
