/*
 * Passes requests about the launcher on to the main form and the parts it owns, such as the
 * show/hide rules, the engine window, the view and the settings and notes hosts. Answers are read
 * from those parts at the time of the call. Parts that may be absent are checked first: CmdForm is
 * used only after CommandWindowExists, and the workers, the clip file and the incognito folder
 * only when their pointers are set. An incognito switch goes through a small adapter that hands
 * the single steps back to the form.
 */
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

// Falls back to the form's handle while the application has none, so a caller needing an owner
// window still gets one.
HWND TMainFormHost::ApplicationWindowHandle() {
  HWND app = Application().Handle();
  return app ? app : form_.Handle();
}

bool TMainFormHost::IsProgramWindow(HWND window) { return form_.ShowHide().IsOwnWindow(window); }

HWND TMainFormHost::ForegroundBeforeShow() {
  HWND prev = form_.ShowHide().PrevForeground();
  // The remembered window may have been destroyed since, so a dead handle becomes null here;
  // StoredForegroundBeforeShow returns the same handle unchecked.
  return prev && ::IsWindow(prev) ? prev : nullptr;
}

HWND TMainFormHost::StoredForegroundBeforeShow() { return form_.ShowHide().PrevForeground(); }

void TMainFormHost::RememberForegroundWindow() { form_.ShowHide().RememberForegroundWindow(); }

bool TMainFormHost::IsAppActive() { return form_.EngineUi().IsAppActive(); }

// GetActiveWindow knows only the calling thread's windows, so this gives a true answer only on the
// thread that created the form.
bool TMainFormHost::MainWindowActive() { return form_.EngineUi().IsAppActive() && ::GetActiveWindow() == form_.Handle(); }

bool TMainFormHost::Closing() { return form_.Flags().AppClosing; }

// The application's pump is the one guarded against running underneath itself.
void TMainFormHost::ProcessMessages() { form_.EngineUi().ProcessMessages(); }

int TMainFormHost::ListBorderSize() {
  return qx::ListBorderSize(SkinState, TDpi{IsScaledBuild(), ScreenPixelsPerInch()});
}

void TMainFormHost::DisplayList() {
  if (form_.EngineUi().CommandWindowExists()) CmdForm->DisplayList(false, true);
}

void TMainFormHost::ShowToast(const String& text) { form_.ShowToast(text); }
void TMainFormHost::ShowMessage(const String& text) { form_.EngineUi().ShowMessage(text); }
// Takes the same path as ShowMessage; nothing marks the text as an error.
void TMainFormHost::ShowError(const String& text) { form_.EngineUi().ShowMessage(text); }

void TMainFormHost::ShowIfInactive() { form_.ShowHide().ShowIfInactive(); }
void TMainFormHost::ShowLauncher() { form_.EngineUi().ShowLauncher(kShowHideLockMs); }
// Called by the interpreter, which the engine owns: the engine exists.
void TMainFormHost::HideDropDownList() { form_.Engine().HideDropDownList(); }

// Screen coordinates, with right and bottom just outside the window: a 600 by 80 window at 100,200
// gives 100,200,700,280.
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

// Moves only: SWP_NOSIZE makes the two zero sizes ignored, and the other flags keep the stacking
// order and leave the focus where it is.
void TMainFormHost::SetLauncherPosition(int left, int top) {
  ::SetWindowPos(form_.Handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TMainFormHost::SetStatePanel() { form_.View().SetStatePanel(); }
void TMainFormHost::UpdateBadges() { form_.View().UpdateBadges(); }

// The number is ignored, so only the sender tells SetDesign one caller from another.
void TMainFormHost::ApplyDesign(const String& sender, int) { form_.SetDesign(u"", false, true, sender); }

// The qx:: is essential: without it the method would call itself without end.
int TMainFormHost::ScaleDpi(int value) { return qx::ScaleDpi(value); }

bool TMainFormHost::CommandWindowExists() { return form_.EngineUi().CommandWindowExists(); }

bool TMainFormHost::CommandWindowVisible() { return form_.EngineUi().CommandWindowExists() && CmdForm->Visible(); }

int TMainFormHost::CommandWindowClientHeight() {
  // -1 means there is no command window, which a height of 0 would not tell.
  if (!form_.EngineUi().CommandWindowExists()) return -1;
  RECT r{};
  ::GetClientRect(CmdForm->Handle(), &r);
  return r.bottom - r.top;
}

void TMainFormHost::SaveSettings() { form_.SaveSettings(); }

void TMainFormHost::OpenSettingsFileAfterShutdown() { lifecycle_.RequestEditIniAfterClose(); }

// Safe mode is read from the start arguments, not from Settings, so changed settings do not lift
// it.
void TMainFormHost::StartConfiguredHooks() {
  // A safe-mode start runs without hooks, and switching modes keeps it so.
  if (form_.Own().safeMode) return;
  qx::StartConfiguredHooks(false, Settings, lifecycle_);
}

namespace {

// Switching incognito mode as the main window carries it out; the internal
// browser's page goes before the private folder does.
class TIncognitoSwitch final : public IIncognitoSwitchHost {
 public:
  // Keeps a reference to the mode, which must therefore outlive this object.
  TIncognitoSwitch(TMainForm& form, const TIncognitoSettings& mode) : form_(form), mode_(mode) {}
  void WriteSettings() override {
    // Settings must take the new value before the save, or the old mode would be written.
    Settings.incognito = mode_.incognito;
    form_.SaveSettings();
  }
  void RefreshAfterIncognitoChange() override {
    form_.View().SetStatePanel();
    // The line's own text again, so that the list and completion follow the mode.
    form_.EngineUi().SetNewWord(form_.EngineUi().InputText(), false);
  }
  void ShowToast(const String& text) override { form_.ShowToast(text); }
  // False both without a browser host and with a host that has no browser yet.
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
  if (!incognito_) return;
  // Declared after the mode it refers to, so it is destroyed first.
  TIncognitoSwitch host(form_, mode);
  qx::SetIncognitoMode(on, toast, mode, *incognito_, host);
}

void TMainFormHost::SetPinImage(bool boundsCheck, const String& previousFile) {
  if (form_.EngineUi().CommandWindowExists()) CmdForm->SetPinImage(boundsCheck, previousFile);
  else ShowToast(kNoCommandWindowYet);
}

std::optional<String> TMainFormHost::ChoosePinFile() {
  if (form_.EngineUi().CommandWindowExists()) return CmdForm->ChoosePinFile();
  // The toast tells the user why no file dialog came up; the caller just gets no file.
  ShowToast(kNoCommandWindowYet);
  return std::nullopt;
}

bool TMainFormHost::StartIndexRefresh(bool force) {
  if (!workers_) return false;
  // True also when this call started nothing but the index worker is already running: a refused
  // start during a running refresh still gives true.
  return workers_->StartIndexRefresh(force) || workers_->Running(TWorkerKind::IndexCacher);
}

void TMainFormHost::EnableIndexProgressTimer() { form_.IndexTriggers().EnableProgressTimer(); }

void TMainFormHost::SetAlarmTimerEnabled(bool enabled) { form_.SetAlarmTimerEnabled(enabled); }

void TMainFormHost::ClearClipboardHistory() {
  if (!clipFile_) return;
  // A saver still writing must not bring the file back after this.
  const int count = clipFile_->Clear(ClipHistory);
  // The count comes from Clear, so the message can appear only after the clearing; without a clip
  // file there is no message at all.
  form_.EngineUi().ShowMessage(ClearedMessage(count));
}

void TMainFormHost::OpenSettingsTask(TSettingsTask task) { form_.SettingsDialog().Open({int(task), {}, {}}); }
void TMainFormHost::OpenSettingsItem(const TMyOpenSettingsItem& item) {
  // A skin named by the request loads without the dialog; everything else
  // needs the dialog.
  if (item.t == u"skin" && SkinRequestLoadsDirectly(item.param)) {
    form_.View().LoadSkin(Trim(item.param));
    return;
  }
  // Task 0 with the item's names filled in, where OpenSettingsTask sends a task number and leaves
  // both names empty.
  form_.SettingsDialog().Open({0, item.t, item.param});
}
void TMainFormHost::AddNewKeyWord(const String& name, const String& command, const String& parameters) {
  form_.AddNewKeyWord(name, command, parameters);
}
void TMainFormHost::OpenNotes(const String& text) { form_.Notes().OpenNotes(text); }
String TMainFormHost::NotesLocation() { return form_.Notes().Notes().GetNotesLocation(); }
// An empty optional from the notes is passed on as it is, so callers must allow for no line count.
std::optional<int> TMainFormHost::NotesMemoLines() { return form_.Notes().Notes().MemoLineCount(); }
void TMainFormHost::ShowEditWindow(bool keepText) {
  form_.Input().Elements().ShowEditWindow(String(), true, -2, keepText);
}
void TMainFormHost::PopupMainMenuAtInput() { qx::PopupMainMenuAtInput(form_); }

void TMainFormHost::CloseMainWindow() { form_.EngineUi().CloseMainWindow(); }


}  // namespace qx
