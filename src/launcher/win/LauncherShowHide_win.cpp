#include "launcher/win/LauncherShowHide_win.h"

#include <cwchar>
#include <optional>

#include "cmdwindow/BrowserHost.h"
#include "cmdwindow/win/CmdForm.h"
#include "engine/Hotkeys.h"
#include "engine/WindowControl.h"
#include "skin/Icons.h"
#include "matching/ListContent.h"
#include "skin/Skin.h"
#include "skin/win/DesignDraw_win.h"
#include "skin/win/IconsDraw_win.h"
#include "launcher/win/IndexTriggers_win.h"
#include "launcher/win/LauncherInput_win.h"
#include "launcher/win/LauncherView_win.h"
#include "launcher/win/NotesHost_win.h"
#include "launcher/win/TrayIcon_win.h"
#include "settings/win/SetupForm.h"
#include "store/SettingsFile.h"
#include "store/win/ClipboardViewer_win.h"
#include "support/Messages.h"
#include "support/tools.h"
#include "ui/Application.h"

namespace qx {

namespace {

// The notes window and a stand-alone browser window are used on their own:
// switching to one of them does not bring the launcher up.
bool IsStandAloneWindow(HWND window) {
  wchar_t cls[32] = {};
  if (!window || !::GetClassNameW(window, cls, 32)) return false;
  return std::wcscmp(cls, L"TNotesForm") == 0 || std::wcscmp(cls, L"TBrowserForm") == 0;
}

bool CommandWindowExists() { return CmdForm && CmdForm->HandleAllocated(); }

void HideCommandWindow() {
  if (CommandWindowExists()) CmdForm->Hide();
}

}  // namespace

unsigned TLauncherShowHide::MsSinceShowHide() const {
  const uint64_t ms = lock_.MsSince(::GetTickCount64());
  return ms > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned>(ms);
}

bool TLauncherShowHide::IsAppActive() {
  DWORD pid = 0;
  HWND front = ::GetForegroundWindow();
  if (!front) return false;
  ::GetWindowThreadProcessId(front, &pid);
  return pid == ::GetCurrentProcessId();
}

bool TLauncherShowHide::IsOwnWindow(HWND window) const {
  if (!window) return false;
  return window == window_.Handle() || window == Application().Handle() ||
         (CmdForm && CmdForm->HandleAllocated() && window == CmdForm->Handle()) ||
         (SetupForm && SetupForm->Handle() && window == SetupForm->Handle());
}

void TLauncherShowHide::RememberForegroundWindow() {
  HWND front = ::GetForegroundWindow();
  if (front && !IsOwnWindow(front)) prevForeground_ = front;
}

void TLauncherShowHide::ManageShowHide(bool show, bool forceKeepInput, int lockMs) {
  if (flags_.MainWindowClosing || !window_.Handle() || !Joined()) return;
  // The first show comes from the start's activation, before the start built
  // the keywords; showing handles the waiting messages, keys among them. The
  // visible window is painted first, then the keywords are built, and only
  // then is any message handled.
  if (show && parts_.buildPendingKeywords && KeywordsPending()) {
    if (::IsWindowVisible(window_.Handle()))
      ::RedrawWindow(window_.Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    parts_.buildPendingKeywords();
  }
  const uint64_t now = ::GetTickCount64();
  if (!show) {
    const THideSteps steps = HideSteps(Settings);
    lock_.Hide(now);
    parts_.input->Actions().HideInputAssist();
    if (steps.emptyLine) parts_.input->SetNewWord(u"", false, true);
    parts_.view->HideAlphaWindow();
    window_.Hide();
    HideCommandWindow();
    if (steps.showIdleInfo) parts_.view->DisplayIdleInfo(true);
    if (steps.addTrayIcon && parts_.tray) parts_.tray->AddIcon(kApplicationTitle);
    parts_.notes->KeepOnTop();
    return;
  }
  if (!lock_.TryShow(now, lockMs)) return;
  TShowFacts facts;
  facts.forceKeepInput = forceKeepInput;
  facts.startPageWouldOpen = [this] {
    return parts_.browser && parts_.browser->ToggleBrowserStartPage(false, false, false);
  };
  const TShowSteps steps = ShowSteps(Settings, facts);
  startHidden_ = false;
  RememberForegroundWindow();
  if (parts_.tray) parts_.tray->RemoveIcon(false, Settings);
  if (steps.topmost) {
    parts_.view->ApplyTopmost(true);
    parts_.notes->KeepOnTop();
  }
  if (steps.restoreIdleInput) parts_.view->RestoreInputAfterIdleInfo(forceKeepInput);
  if (steps.center) CenterLauncher(steps.centerWithList);
  if (SkinState.transparentControls) ::InvalidateRect(parts_.edit, nullptr, TRUE);
  if (parts_.view->HasAlphaWindow()) {
    parts_.view->ShowAlphaWindow();
    window_.Show(SW_SHOW);
    parts_.view->RefreshAlphaSkin();
    Application().ProcessMessages();
  } else {
    Application().ProcessMessages();
    window_.Show(SW_SHOW);
    if (parts_.view->DisplayType() == kDisplayAlpha) parts_.view->RefreshAlphaSkin();
  }
  // A list that was showing rows comes back with the launcher.
  if (steps.listBack && CommandWindowExists() && ListContent.Count() > 0) CmdForm->DisplayList(false, true);
  ::BringWindowToTop(window_.Handle());
  ::SetForegroundWindow(window_.Handle());
  if (steps.hideIdleInfo) parts_.view->DisplayIdleInfo(false);
  if (steps.infoOnFocus) parts_.view->ShowInfoOnFocus();
  if (steps.ClearsLine(parts_.input->Edit().Text())) parts_.input->Line().ResetCurrentSearch(true);
  if (parts_.edit) ::SetFocus(parts_.edit);
  // The start page, when it applies to this show ("startautoshow").
  if (steps.freshInput && parts_.browser && parts_.browser->ToggleBrowserStartPage(false, false, false))
    parts_.browser->ToggleBrowserStartPage(false, true, false);
  // With "startautoshow" the command window hides its list when it is made;
  // each show brings the list back.
  if (steps.freshInput && Settings.startautoshow && CommandWindowExists()) CmdForm->ShowEntryList();
  // The element that had the focus when the program lost it gets it back.
  if (steps.freshInput) {
    TFocusBackFacts back;
    back.commandWindowVisible = CommandWindowExists() && CmdForm->Visible();
    back.editorReady = back.commandWindowVisible && CmdForm->EditorPanelVisible() &&
                       CustomElementHasFocus(CmdForm->EditorHandle());
    back.browserVisibleFocused = parts_.browser && parts_.browser->BrowserVisible(true, false);
    switch (FocusBackAfterShow(focusTargetAfterShow_, Settings, back)) {
      case TFocusTarget::Editor: ::SetFocus(CmdForm->EditorHandle()); break;
      case TFocusTarget::Browser: parts_.browser->BrowserSetFocus(); break;
      case TFocusTarget::None: break;
    }
    focusTargetAfterShow_ = TFocusTarget::None;
  }
  BringOwnFormsToFront(window_.Handle(), SetupForm ? SetupForm->Handle() : nullptr, flags_.MainWindowClosing, Settings.stayontop);
  if (!parts_.view->IconVisible()) parts_.view->SetSkinIcon();
}

void TLauncherShowHide::ShowIfInactive() {
  if (!IsAppActive()) ManageShowHide(true, true, kShowHideLockMs);
}

bool TLauncherShowHide::CheckAutoHideLogic() {
  TAutoHideState state;
  state.mainVisible = window_.Visible();
  state.mainIsForeground = ::GetForegroundWindow() == window_.Handle();
  // The dialog open behind the launcher keeps it: the hotkey brings the launcher up.
  if (SetupForm && SetupForm->Handle()) {
    state.settingsDialogVisible = ::IsWindowVisible(SetupForm->Handle()) != FALSE;
    state.settingsDialogIsForeground = ::GetForegroundWindow() == SetupForm->Handle();
  }
  if (!AutoHideOnHotkey(Settings, state)) return false;
  ManageShowHide(false, false, kShowHideLockMs);
  return true;
}

void TLauncherShowHide::SetPopUpPosition() {
  POINT pt;
  if (!::GetCursorPos(&pt)) return;
  RECT wr;
  ::GetWindowRect(window_.Handle(), &wr);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (!::GetMonitorInfoW(::MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), &mi)) return;
  const TRectI area{mi.rcWork.left, mi.rcWork.top, mi.rcWork.right, mi.rcWork.bottom};
  const TPointI p = PopUpPosition({pt.x, pt.y}, wr.right - wr.left, wr.bottom - wr.top, area);
  ::SetWindowPos(window_.Handle(), nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

struct MonitorSearch {
  HMONITOR wanted = nullptr;
  int index = -1;
  int seen = 0;
};

BOOL CALLBACK NextMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  auto* s = reinterpret_cast<MonitorSearch*>(data);
  if (monitor == s->wanted) s->index = s->seen;
  ++s->seen;
  return TRUE;
}

std::optional<int> MonitorIndex(HMONITOR monitor) {
  if (!monitor) return std::nullopt;
  MonitorSearch s;
  s.wanted = monitor;
  ::EnumDisplayMonitors(nullptr, nullptr, &NextMonitor, reinterpret_cast<LPARAM>(&s));
  if (s.index < 0) return std::nullopt;
  return s.index;
}

}  // namespace

void TLauncherShowHide::CenterLauncher(bool withList) {
  if (!parts_.windowControl) return;
  TMonitorFacts facts;
  facts.monitorCount = ::GetSystemMetrics(SM_CMONITORS);
  POINT pt;
  if (::GetCursorPos(&pt)) facts.mouseMonitor = MonitorIndex(::MonitorFromPoint(pt, MONITOR_DEFAULTTONULL));
  if (prevForeground_ && ::IsWindow(prevForeground_) && !IsOwnWindow(prevForeground_))
    facts.prevForegroundMonitor = MonitorIndex(::MonitorFromWindow(prevForeground_, MONITOR_DEFAULTTONULL));
  parts_.windowControl->CenterLauncher(GetAutoCenterMonitor(Settings.center, facts), withList);
}

void TLauncherShowHide::AppActivate() {
  if (!Joined() || flags_.MainWindowClosing || !flags_.StartupDone) return;
  if (IsAppActive() && IsStandAloneWindow(::GetForegroundWindow())) return;
  // The user activates a visible window of ours, and another start asks us to
  // the front by activating the hidden application window; the system may
  // also hand the activation to a hidden window by itself when another
  // program ends, and that must not bring the launcher up.
  HWND front = ::GetForegroundWindow();
  TActivatedWindow window = TActivatedWindow::None;
  if (front && IsAppActive())
    window = front == ::GetWindow(window_.Handle(), GW_OWNER) ? TActivatedWindow::Application
             : ::IsWindowVisible(front)              ? TActivatedWindow::Visible
                                                     : TActivatedWindow::Hidden;
  if (!ActivationShowsLauncher(window, own_.startedWithWindows, flags_.HiddenStartPending)) return;
  parts_.view->SetBlend(true);
  ManageShowHide(true, false, kShowHideLockMs);
  // A viewer chain this window fell out of is joined again.
  if (Settings.clipboardsniffer && !own_.safeMode && !parts_.clipViewer->InChain())
    parts_.clipViewer->Join(window_.Handle());
  // Only an activation that showed the launcher refreshes the index ("autoindex" 2 and 3).
  parts_.indexTriggers->Activated();
}

void TLauncherShowHide::FormActivate() {
  if (!Joined()) return;
  TWinCustomElements& elements = parts_.input->Elements();
  elements.SetInputColors(NormalInputColors(Settings, elements.InputColors().text));
  parts_.view->SetBlend(true);
  if (CommandWindowExists()) {
    const TFormActivateSteps steps =
        FormActivateSteps(Settings, parts_.view->IsMouseOverArrow(), elements.AnyVisible());
    if (steps.clearListSelection) CmdForm->ClearListSelection();
    if (steps.hideCommandWindow) HideCommandWindow();
  }
  if (IsOneWindowSkin(Settings)) ::InvalidateRect(window_.Handle(), nullptr, TRUE);
}

void TLauncherShowHide::AppDeactivate() {
  if (!Joined() || flags_.MainWindowClosing || !flags_.StartupDone || (SetupForm && SetupForm->Visible())) return;
  focusTargetAfterShow_ = TFocusTarget::None;
  if (!deactivations_.Accept(::GetTickCount64())) return;
  parts_.view->SetBlend(false);
  TDeactivateFacts facts;
  facts.editorFocused = CommandWindowExists() && CmdForm->EditorHasFocus();
  facts.browserFocused = parts_.browser && parts_.browser->BrowserActive() && parts_.browser->BrowserVisible(true, true);
  facts.listElementVisible = CommandWindowExists() && CmdForm->AnyCustomElementVisible();
  facts.alphaWindow = parts_.view->HasAlphaWindow();
  const TDeactivateSteps steps = DeactivateSteps(Settings, facts);
  // The command window's editor or the browser keeps its claim on the focus for the next show.
  focusTargetAfterShow_ = steps.focusTarget;
  if (steps.hide) ManageShowHide(false, false, kShowHideLockMs);
  if (steps.hideCommandWindow) HideCommandWindow();
  if (steps.showIdleInfo) parts_.view->DisplayIdleInfo(true);
  parts_.view->FreeTitleHint();
  if (steps.refreshAlphaInactive) {
    parts_.view->RefreshAlphaSkin(false);
    Application().ProcessMessages();
  }
}


}  // namespace qx
