/*
 * Carries out what the command families ask of the main window, mostly by forwarding each request
 * to the part that owns the job, such as the view, the engine, the notes or the settings dialog.
 * Parts held as functions are looked up again at each call, so one made later is found without
 * rewiring. Calls into the command window go through the global CmdForm, and only after the list
 * port has confirmed that it exists. The incognito folder, the workers and the clipboard file come
 * in through Join; while one of them is null, the method that needs it returns early.
 */
#include "launcher/win/LauncherWindow_win.h"

#include "launcher/ShowHideRules.h"
#include "cmdwindow/BrowserHost.h"
#include "cmdwindow/win/CmdForm.h"
#include "skin/Skin.h"
#include "launcher/MainFormLifecycle.h"
#include "launcher/ProgramEntry.h"
#include "launcher/win/EngineWindow_win.h"
#include "launcher/win/IndexTriggers_win.h"
#include "launcher/win/LauncherInput_win.h"
#include "launcher/win/LauncherShowHide_win.h"
#include "launcher/win/LauncherView_win.h"
#include "launcher/win/MainFormLifecycle_win.h"
#include "launcher/win/NotesHost_win.h"
#include "launcher/win/SettingsHost_win.h"
#include "store/ClipHistory.h"
#include "store/Incognito.h"
#include "store/Workers.h"
#include "store/SettingsFile.h"
#include "store/win/DataFolder_win.h"
#include "ui/Application.h"
#include "ui/Dpi.h"
#include "ui/Form.h"
#include "ui/WinText.h"

namespace qx {

// --- Windows and activation ---------------------------------------------------

HWND TLauncherState::MainWindowHandle() { return window_.Handle(); }

HWND TLauncherState::ApplicationWindowHandle() {
  HWND app = Application().Handle();
  return app ? app : window_.Handle();
}

bool TLauncherState::IsProgramWindow(HWND window) { return parts_.showHide.IsOwnWindow(window); }

// A window that no longer exists is forgotten, so that what reads the stored
// window later finds none either.
HWND TLauncherState::ForegroundBeforeShow() {
  HWND prev = parts_.showHide.PrevForeground();
  if (prev && ::IsWindow(prev)) return prev;
  parts_.showHide.ForgetPrevForeground();
  return nullptr;
}

// The handle may belong to a window that has since closed. Unlike ForegroundBeforeShow, this
// leaves the stored value as it is.
HWND TLauncherState::StoredForegroundBeforeShow() { return parts_.showHide.PrevForeground(); }

void TLauncherState::RememberForegroundWindow() { parts_.showHide.RememberForegroundWindow(); }

bool TLauncherState::IsAppActive() { return parts_.launcherState().IsAppActive(); }

// GetActiveWindow only knows the calling thread's own windows, so this has to run on the main
// window's thread; asked from another thread, it would not report the launcher as active.
bool TLauncherState::MainWindowActive() { return parts_.launcherState().IsAppActive() && ::GetActiveWindow() == window_.Handle(); }

bool TLauncherState::Closing() { return parts_.flags.MainWindowClosing; }

// The application's pump is the one guarded against running underneath itself.
void TLauncherState::ProcessMessages() { parts_.desktop().ProcessMessages(); }

void TLauncherState::CloseMainWindow() { parts_.launcherState().CloseMainWindow(); }

// --- Messages -------------------------------------------------------------------

void TLauncherMessages::ShowToast(const String& text) { parts_.showToast(text); }
void TLauncherMessages::ShowMessage(const String& text) { parts_.messages().ShowMessage(text); }
// Errors take the same route as ordinary messages, so only the text tells the user that something
// failed.
void TLauncherMessages::ShowError(const String& text) { parts_.messages().ShowMessage(text); }
void TLauncherMessages::SetStatePanel() { parts_.view().SetStatePanel(); }
void TLauncherMessages::UpdateBadges() { parts_.view().UpdateBadges(); }

// --- Visibility and layout --------------------------------------------------------

void TLauncherLayout::ShowIfInactive() { parts_.showHide.ShowIfInactive(); }
void TLauncherLayout::ShowLauncher() { parts_.launcherState().ShowLauncher(kShowHideLockMs); }
// Called by the interpreter, which the engine owns: the engine exists.
void TLauncherLayout::HideDropDownList() { parts_.engine().HideDropDownList(); }

TRect TLauncherLayout::LauncherBounds() {
  // Zeroed first, so that a failed call gives an empty rectangle at 0,0 and not leftover stack
  // contents.
  RECT r{};
  ::GetWindowRect(window_.Handle(), &r);
  // Screen coordinates, with right and bottom as edges, not sizes: a window of 600 by 40 placed at
  // 100,50 gives 100, 50, 700, 90.
  return TRect{r.left, r.top, r.right, r.bottom};
}

int TLauncherLayout::LauncherClientWidth() {
  RECT r{};
  ::GetClientRect(window_.Handle(), &r);
  // A client rectangle starts at 0,0, so this equals r.right. It leaves out any window frame and
  // can be smaller than the width of LauncherBounds.
  return r.right - r.left;
}

// The flags make Windows ignore the two zero sizes and the null insert-after handle, so the window
// moves without being resized, restacked or activated. Without SWP_NOSIZE it would shrink to
// nothing.
void TLauncherLayout::SetLauncherPosition(int left, int top) {
  ::SetWindowPos(window_.Handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TLauncherLayout::ApplyDesign(const String& sender, int) { parts_.setDesign(u"", false, true, sender); }

// The qx:: prefix is needed: the bare name would find this method first and call itself without
// end.
int TLauncherLayout::ScaleDpi(int value) { return qx::ScaleDpi(value); }

// --- The command window -------------------------------------------------------------

bool TLauncherCommandWindow::CommandWindowExists() { return parts_.list().CommandWindowExists(); }

bool TLauncherCommandWindow::CommandWindowVisible() {
  // The existence test must stay on the left, because && then skips CmdForm when there is no
  // command window to ask.
  return parts_.list().CommandWindowExists() && CmdForm->Visible();
}

int TLauncherCommandWindow::CommandWindowClientHeight() {
  // A real client height is zero or more, so -1 cannot be mistaken for a window that has no height
  // left.
  if (!parts_.list().CommandWindowExists()) return -1;
  RECT r{};
  ::GetClientRect(CmdForm->Handle(), &r);
  return r.bottom - r.top;
}

void TLauncherCommandWindow::DisplayList() {
  if (parts_.list().CommandWindowExists()) CmdForm->DisplayList(false, true);
}

int TLauncherCommandWindow::ListBorderSize() {
  // Worked out from the skin and the screen's DPI alone, so it also answers before the command
  // window is made.
  return qx::ListBorderSize(SkinState, TDpi{IsScaledBuild(), ScreenPixelsPerInch()});
}

void TLauncherCommandWindow::SetPinImage(bool boundsCheck, const String& previousFile) {
  if (parts_.list().CommandWindowExists()) CmdForm->SetPinImage(boundsCheck, previousFile);
  else parts_.showToast(kNoCommandWindowYet);
}

std::optional<String> TLauncherCommandWindow::ChoosePinFile() {
  // An empty result from here means the dialog was cancelled, which needs no message. The missing
  // window also ends in nullopt, but only after its own toast, so a caller need not tell the user
  // again.
  if (parts_.list().CommandWindowExists()) return CmdForm->ChoosePinFile();
  parts_.showToast(kNoCommandWindowYet);
  return std::nullopt;
}

// --- The settings file and the window's subsystems -----------------------------------

void TLauncherSubsystems::SaveSettings() { parts_.saveSettings(); }

void TLauncherSubsystems::OpenSettingsFileAfterShutdown() { parts_.lifecycle.RequestEditIniAfterClose(); }

void TLauncherSubsystems::StartConfiguredHooks() {
  // A safe-mode start runs without hooks, and switching modes keeps it so.
  if (parts_.own.safeMode) return;
  qx::StartConfiguredHooks(false, Settings, parts_.lifecycle);
}

namespace {

// Switching incognito mode as the main window carries it out; the internal
// browser's page goes before the private folder does.
class TIncognitoSwitch final : public IIncognitoSwitchHost {
 public:
  TIncognitoSwitch(const TLauncherSubsystems::Parts& parts, const TIncognitoSettings& mode)
      : parts_(parts), mode_(mode) {}
  void WriteSettings() override {
    // saveSettings takes no argument, so the new mode has to be in Settings before the call; in
    // the other order the file would be written with the old one.
    Settings.incognito = mode_.incognito;
    parts_.saveSettings();
  }
  void RefreshAfterIncognitoChange() override {
    parts_.view().SetStatePanel();
    // The line's own text again, so that the list and completion follow the mode.
    parts_.inputLine().SetNewWord(parts_.inputLine().InputText(), false);
  }
  void ShowToast(const String& text) override { parts_.showToast(text); }
  bool HasBrowser() override {
    // The host pointer is null until the core is made, and a host may be there without a browser,
    // so both are checked.
    TBrowserHost* b = parts_.browser();
    return b && b->BrowserExist();
  }
  void RemoveBrowser() override {
    if (TBrowserHost* b = parts_.browser()) b->RemoveBrowser();
  }

 private:
  const TLauncherSubsystems::Parts& parts_;
  // A reference, not a copy: changes made to the caller's object after construction are seen here,
  // and that object must outlive this one.
  const TIncognitoSettings& mode_;
};

}  // namespace

void TLauncherSubsystems::SetIncognitoMode(bool on, bool toast) {
  TIncognitoSettings mode = CurrentIncognitoSettings();
  // Without the private folder the switch is not attempted: no setting is written and no toast
  // appears.
  if (!incognito_) return;
  // Declared after mode because it keeps a reference to it; locals are destroyed in reverse order,
  // so mode outlives the host.
  TIncognitoSwitch host(parts_, mode);
  qx::SetIncognitoMode(on, toast, mode, *incognito_, host);
}

bool TLauncherSubsystems::StartIndexRefresh(bool force) {
  if (!workers_) return false;
  // The start is tried first, and Running is asked only if that returns false. With a refresh
  // already going, a declined start still gives true; swapping the two would skip a forced start
  // whenever the cacher runs.
  return workers_->StartIndexRefresh(force) || workers_->Running(TWorkerKind::IndexCacher);
}

void TLauncherSubsystems::EnableIndexProgressTimer() { parts_.indexTriggers().EnableProgressTimer(); }

void TLauncherSubsystems::SetAlarmTimerEnabled(bool enabled) { parts_.setAlarmTimerEnabled(enabled); }

void TLauncherSubsystems::ClearClipboardHistory() {
  // With no history file joined, nothing is cleared and no message is shown.
  if (!clipFile_) return;
  // A saver still writing must not bring the file back after this.
  const int count = clipFile_->Clear(ClipHistory);
  parts_.messages().ShowMessage(ClearedMessage(count));
}

// --- Dialogs and other windows ---------------------------------------------------------

void TLauncherDialogs::OpenSettingsTask(TSettingsTask task) { parts_.settings().Open({int(task), {}, {}}); }
void TLauncherDialogs::OpenSettingsItem(const TMyOpenSettingsItem& item) {
  // A skin named by the request loads without the dialog; everything else
  // needs the dialog.
  if (item.t == u"skin" && SkinRequestLoadsDirectly(item.param)) {
    // The loader gets the name without surrounding blanks, and the return below keeps the dialog
    // from opening as well.
    parts_.view().LoadSkin(Trim(item.param));
    return;
  }
  // An item request passes 0 where OpenSettingsTask puts its task number, and fills the two fields
  // that the task request leaves empty.
  parts_.settings().Open({0, item.t, item.param});
}
void TLauncherDialogs::AddNewKeyWord(const String& name, const String& command, const String& parameters) {
  parts_.addNewKeyWord(name, command, parameters);
}
void TLauncherDialogs::OpenNotes(const String& text) { parts_.notes().OpenNotes(text); }
String TLauncherDialogs::NotesLocation() { return parts_.notes().Notes().GetNotesLocation(); }
std::optional<int> TLauncherDialogs::NotesMemoLines() { return parts_.notes().Notes().MemoLineCount(); }
void TLauncherDialogs::ShowEditWindow(bool keepText) {
  parts_.input().Elements().ShowEditWindow(String(), true, -2, keepText);
}
void TLauncherDialogs::PopupMainMenuAtInput() { parts_.popupMainMenuAtInput(); }

}  // namespace qx
