#include "launcher/win/MainFormHost_win.h"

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

HWND TMainFormHost::MainWindowHandle() { return form_.Handle(); }

HWND TMainFormHost::ApplicationWindowHandle() {
  HWND app = Application().Handle();
  return app ? app : form_.Handle();
}

bool TMainFormHost::IsProgramWindow(HWND window) { return form_.IsOwnWindow(window); }

HWND TMainFormHost::ForegroundBeforeShow() {
  HWND prev = form_.prevForeground_;
  return prev && ::IsWindow(prev) ? prev : nullptr;
}

HWND TMainFormHost::StoredForegroundBeforeShow() { return form_.prevForeground_; }

void TMainFormHost::RememberForegroundWindow() { form_.RememberForegroundWindow(); }

bool TMainFormHost::IsAppActive() { return form_.IsAppActive(); }

bool TMainFormHost::MainWindowActive() { return form_.IsAppActive() && ::GetActiveWindow() == form_.Handle(); }

bool TMainFormHost::Closing() { return form_.flags_.AppClosing; }

// The application's pump is the one guarded against running underneath itself.
void TMainFormHost::ProcessMessages() { form_.ProcessMessages(); }

void TMainFormHost::SetNewWord(const String& text, bool selectAll) { form_.SetNewWord(text, selectAll); }

void TMainFormHost::SelectAllInput() { form_.SelectAllInput(); }

void TMainFormHost::FocusInput() { form_.FocusInput(); }

void TMainFormHost::ResetCurrentSearch() { form_.ResetCurrentSearch(); }

String TMainFormHost::CopyInputSelection() {
  HWND edit = form_.WordEdit();
  if (!edit) return {};
  DWORD from = 0, to = 0;
  ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  const String text = form_.InputText();
  String selected;
  if (from < to && from < text.size()) selected = text.substr(from, to - from);
  ::SendMessageW(edit, WM_COPY, 0, 0);
  return selected;
}

void TMainFormHost::CutInputSelection() {
  if (HWND edit = form_.WordEdit()) ::SendMessageW(edit, WM_CUT, 0, 0);
}

void TMainFormHost::PasteIntoInput() {
  if (HWND edit = form_.WordEdit()) ::SendMessageW(edit, WM_PASTE, 0, 0);
}

void TMainFormHost::CaretToInputStart() {
  if (HWND edit = form_.WordEdit()) ::SendMessageW(edit, EM_SETSEL, 0, 0);
}

void TMainFormHost::ShowTextInMemo(const String& text) { form_.ShowTextInMemo(text, true); }

int TMainFormHost::ListBorderSize() {
  return qx::ListBorderSize(SkinState, TDpi{IsScaledBuild(), ScreenPixelsPerInch()});
}

void TMainFormHost::DisplayList() {
  if (form_.CommandWindowExists()) CmdForm->DisplayList(false, true);
}

void TMainFormHost::ShowToast(const String& text) { form_.ShowToast(text); }
void TMainFormHost::ShowMessage(const String& text) { form_.ShowMessage(text); }
void TMainFormHost::ShowError(const String& text) { form_.ShowError(text); }

void TMainFormHost::ShowIfInactive() { form_.ShowIfInactive(); }
void TMainFormHost::ShowLauncher() { form_.ShowLauncher(kShowHideLockMs); }
void TMainFormHost::HideDropDownList() { form_.HideDropDownList(); }

TRect TMainFormHost::LauncherBounds() {
  RECT r{};
  ::GetWindowRect(form_.Handle(), &r);
  return TRect{r.left, r.top, r.right, r.bottom};
}

int TMainFormHost::LauncherClientWidth() {
  RECT r{};
  ::GetClientRect(form_.Handle(), &r);
  return r.right - r.left;
}

void TMainFormHost::SetLauncherPosition(int left, int top) {
  ::SetWindowPos(form_.Handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TMainFormHost::SetStatePanel() { form_.View().SetStatePanel(); }
void TMainFormHost::UpdateBadges() { form_.View().UpdateBadges(); }

void TMainFormHost::ApplyDesign(const String& sender, int) { form_.SetDesign(u"", false, true, sender); }

int TMainFormHost::ScaleDpi(int value) { return qx::ScaleDpi(value); }

bool TMainFormHost::CommandWindowExists() { return form_.CommandWindowExists(); }

bool TMainFormHost::CommandWindowVisible() { return form_.CommandWindowExists() && CmdForm->Visible(); }

int TMainFormHost::CommandWindowClientHeight() {
  if (!form_.CommandWindowExists()) return -1;
  RECT r{};
  ::GetClientRect(CmdForm->Handle(), &r);
  return r.bottom - r.top;
}

void TMainFormHost::SaveSettings() { form_.SaveSettings(); }

void TMainFormHost::OpenSettingsFileAfterShutdown() { form_.editIniAfterClose_ = true; }

void TMainFormHost::StartConfiguredHooks() {
  // A safe-mode start runs without hooks, and switching modes keeps it so.
  if (form_.Own().safeMode) return;
  qx::StartConfiguredHooks(false, Settings, *form_.lifecycle_);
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
    form_.SetNewWord(form_.InputText(), false);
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

void TMainFormHost::SetIncognitoMode(bool on, bool toast) {
  TIncognitoSettings mode = CurrentIncognitoSettings();
  TIncognitoSwitch host(form_, mode);
  qx::SetIncognitoMode(on, toast, mode, *form_.incognitoFolder_, host);
}

void TMainFormHost::SetPinImage(bool boundsCheck, const String& previousFile) {
  if (form_.CommandWindowExists()) CmdForm->SetPinImage(boundsCheck, previousFile);
}

std::optional<String> TMainFormHost::ChoosePinFile() {
  if (!form_.CommandWindowExists()) return std::nullopt;
  return CmdForm->ChoosePinFile();
}

bool TMainFormHost::StartIndexRefresh(bool force) {
  if (!form_.workers_) return false;
  return form_.workers_->StartIndexRefresh(force) || form_.workers_->Running(TWorkerKind::IndexCacher);
}

void TMainFormHost::EnableIndexProgressTimer() { form_.IndexTriggers().EnableProgressTimer(); }

void TMainFormHost::SetAlarmTimerEnabled(bool enabled) { form_.SetAlarmTimerEnabled(enabled); }

void TMainFormHost::ClearClipboardHistory() {
  if (!form_.clipFile_) return;
  // A saver still writing must not bring the file back after this.
  const int count = form_.clipFile_->Clear(ClipHistory);
  form_.ShowMessage(ClearedMessage(count));
}

void TMainFormHost::OpenSettingsTask(TSettingsTask task) { form_.SettingsDialog().Open({int(task), {}, {}}); }
void TMainFormHost::OpenSettingsItem(const TMyOpenSettingsItem& item) {
  // A skin named by the request loads without the dialog; everything else
  // needs the dialog.
  if (item.t == u"skin" && SkinRequestLoadsDirectly(item.param)) {
    form_.View().LoadSkin(Trim(item.param));
    return;
  }
  form_.SettingsDialog().Open({0, item.t, item.param});
}
void TMainFormHost::AddNewKeyWord(const String& name, const String& command, const String& parameters) {
  form_.AddNewKeyWord(name, command, parameters);
}
void TMainFormHost::OpenNotes(const String& text) { form_.Notes().OpenNotes(text); }
String TMainFormHost::NotesLocation() { return form_.Notes().Notes().GetNotesLocation(); }
std::optional<int> TMainFormHost::NotesMemoLines() { return form_.Notes().Notes().MemoLineCount(); }
void TMainFormHost::ShowEditWindow(bool keepText) {
  form_.Input().Elements().ShowEditWindow(String(), true, -2, keepText);
}
void TMainFormHost::PopupMainMenuAtInput() { qx::PopupMainMenuAtInput(form_); }

void TMainFormHost::CloseMainWindow() { form_.CloseMainWindow(); }

void TMainFormHost::NotAvailable(const String& what) { form_.ShowToast(what + u" is not available."); }

}  // namespace qx
