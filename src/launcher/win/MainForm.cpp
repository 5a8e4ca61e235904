#include "launcher/win/MainForm.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <optional>

#include "support/Messages.h"
#include "cmdwindow/win/CmdForm.h"
#include "cmdwindow/win/RowIconLookup_win.h"
#include "settings/win/SetupForm.h"
#include "launcher/win/MainFormHost_win.h"
#include "launcher/win/MainFormLifecycle_win.h"
#include "skin/win/DesignDraw_win.h"
#include "cmdwindow/BrowserHost.h"
#include "skin/Skin.h"
#include "skin/win/IconsDraw_win.h"
#include "launcher/win/Menus_win.h"
#include "launcher/win/ProgramEntry.h"
#include "launcher/win/SystemFolders.h"
#include "store/HandOff.h"
#include "store/Exclude.h"
#include "store/Incognito.h"
#include "store/Lookup.h"
#include "store/SettingsFile.h"
#include "store/win/Incognito_win.h"
#include "support/MyIniFiles.h"
#include "support/tools.h"
#include "support/win/tools_win.h"
#include "ui/Application.h"
#include "ui/Dpi.h"
#include "ui/InputBox.h"
#include "ui/WinText.h"

namespace qx {

TMainForm* MainForm = nullptr;

namespace {

// Timer ids of the main window reserved for the engine's steps.
constexpr UINT_PTR kMultiCommandTimer = 0x4F00;
constexpr UINT_PTR kAfterCommandTimer = 0x4E00;
constexpr UINT_PTR kAlarmTimer = 0x4E01;
// A close asked for inside a nested pump waits for the main loop.
constexpr UINT_PTR kDeferredCloseTimer = 0x4E02;
constexpr UINT kDeferredCloseMs = 20;
// The one-shot pause after a command before a stored power or logoff
// command runs, so that the command's own work can finish first.
constexpr UINT kAfterCommandMs = 210;
constexpr UINT kAlarmWatchMs = 1000;
constexpr UINT_PTR kFirstDelayTimer = 0x5000;
constexpr UINT_PTR kDelayTimerCount = 0x0F00;
constexpr int kInputId = 100;
constexpr int kTopLevelRetryMs = 50;

// The notes window and a stand-alone browser window are used on their own:
// switching to one of them does not bring the launcher up.
bool IsStandAloneWindow(HWND window) {
  wchar_t cls[32] = {};
  if (!window || !::GetClassNameW(window, cls, 32)) return false;
  return std::wcscmp(cls, L"TNotesForm") == 0 || std::wcscmp(cls, L"TBrowserForm") == 0;
}

}  // namespace

void TMainForm::TDelaySteps::RunAfter(int milliseconds, std::function<void()> step) {
  const UINT_PTR id = kFirstDelayTimer + next_;
  next_ = (next_ + 1) % kDelayTimerCount;
  const UINT ms = milliseconds > 0 ? static_cast<UINT>(milliseconds) : USER_TIMER_MINIMUM;
  host_.StartTimer(id, ms, [this, id, step = std::move(step)] {
    // Stop first: the step may schedule another one.
    host_.StopTimer(id);
    step();
  });
}

TMainForm::TMainForm(const OwnArguments& own)
    : own_(own),
      hotkeyMgr_(HotKeyManager, hotkeyReg_),
      lifecycle_(std::make_unique<TMainFormLifecycle>(*this)),
      multiScheduler_(*this, kMultiCommandTimer),
      delays_(*this),
      host_(std::make_unique<TMainFormHost>(*this)) {
  toast_.SetClosingFlag(&flags_.AppClosing);
}

TMainForm::~TMainForm() {
  if (core_.engine) core_.engine->Runner().Cancel();
  if (MainForm == this) MainForm = nullptr;
}

bool TMainForm::Create() {
  MainForm = this;
  MyInit();
  // "Open folder" in the settings recovery question ends the program before
  // anything reaches the system: no window, hotkey, hook or clipboard chain.
  if (exitRequested_) return false;
  // The design gives the window its size; this is only where it starts.
  const int w = ScaleDpi(481), h = ScaleDpi(66);
  const int x = (::GetSystemMetrics(SM_CXSCREEN) - w) / 2;
  const int y = ::GetSystemMetrics(SM_CYSCREEN) / 4;
  // Without an Alt+Tab entry when asked: a tool window has none.
  const DWORD exStyle = Settings.noalttab ? WS_EX_TOOLWINDOW : 0;
  // Other programs find the window by its class and title: it gets the title
  // once it is complete, so that none finds it half built.
  if (!CreateHandle(reinterpret_cast<const wchar_t*>(kMainWindowClass), u"", WS_POPUP | WS_CLIPCHILDREN, exStyle,
                    Application().Handle(), x, y, w, h))
    return false;
  FormCreate();
  SetCaption(kMainWindowTitle);
  return true;
}

void TMainForm::OnCreate() {
  // The controls exist as soon as the window does: other programs find the
  // window and drive its input line.
  CreateInputLine();
}

void TMainForm::FormCreate() {
  hotkeyReg_.SetWindow(Handle());
  trayPort_ = std::make_unique<TWinTrayIcon>(Handle());
  tray_ = std::make_unique<TTrayIcon>(*trayPort_);
  incognitoFolder_ =
      std::make_unique<TIncognitoFolder>(GetIncognitoFolder(), std::make_shared<TWin32IncognitoFolderPort>());
  CreateCore();
  CreateWorkers();
  flags_.FirstStart = firstStart_;
  const StringList args = qx::ProgramArguments();
  TStartArguments start;
  if (!args.empty()) start.first = args[0];
  RunFormCreate(*lifecycle_, Settings, flags_, start);
}

void TMainForm::CreateCore() {
  TCommandFamilyOptions options;
  options.dataFolder = GetAppDataFolder();
  options.exeFolder = ExeFolder;
  options.startFolder = StartupFolder;
  if (!options.startFolder.empty() && options.startFolder.back() != u'\\') options.startFolder += u'\\';
  options.menuDelay = &delays_;
  options.highDpiBuild = HighDpiBuild;
  options.bits32 = QX_BITS == 32;
  CreateBrowser();
  options.browser = browserHost_.get();
  ExecutePorts ports;
  ports.ui = this;
  ports.shell = &shell_;
  ports.browser = &browserHost_->LaunchPort();
  ports.calculator = &calculator_;
  ports.multiScheduler = &multiScheduler_;
  ports.delays = &delays_;
  core_ = TCommandFamilies::Assemble(*host_, options, ExecuteData{}, ports);
  core_.families->InstallProgramWide();
}

void TMainForm::CreateBrowser() {
  TCmdBrowserSite::Links links;
  links.updateBadges = [this] {
    if (view_) view_->UpdateBadges();
  };
  links.sendText = [this](const String& text, int type) {
    if (!core_.families) return;
    TextMacroPort& macros = core_.families->Macros();
    switch (type) {
      case 3: macros.SendTextMacro(text, true, true); break;
      case 2: macros.SendTextMacro(text, true, false); break;
      case 1: macros.SendTextMacro(text + u"{BR}", false, false); break;
      default: macros.SendTextMacro(text, false, false); break;
    }
  };
  links.launch = [this](const LaunchRequest& request) {
    return core_.engine ? core_.engine->Launcher().LaunchCommand(request) : kLaunchBrowserFailed;
  };
  links.inputShowsIdleInfo = [this] { return input_ && input_->IsIdleInfoShown(); };
  links.inputEdit = [this] { return wordEdit_; };
  links.openHelp = [this] { OpenHelpPage(*this); };
  links.openExpandedEditor = [this] { input_->Elements().ShowEditWindow(u"", true, -2, false); };
  links.setNewWord = [this](const String& text) { SetNewWord(text, true); };
  links.centerLauncher = [this] { input_->CenterLauncher(-1); };
  links.openUrlInBrowser = [this](const String& url) {
    return core_.engine && core_.engine->Launcher().OpenUrlInBrowser(url) > 32;
  };
  browserSite_ = std::make_unique<TCmdBrowserSite>(CmdHost(), std::move(links));
  pageLauncher_ = std::make_unique<TPageLauncher>(*this);
  permissionDialog_ = std::make_unique<TWinPermissionPrompt>(Handle());
  // Page requests are answered outside the engine's own event: their prompts are modal.
  browserHost_ = std::make_unique<TBrowserHost>(Settings, KeywordList, *browserSite_, *browserSite_, delays_,
                                                *pageLauncher_, *permissionDialog_, &delays_);
}

void TMainForm::CreateWorkers() {
  TWorkerEnv env;
  env.dataFolder = GetAppDataFolder();
  env.scan = &scanPort_;
  env.indexSystem = &indexSystem_;
  env.passesExclude = &PassesScanExcludeList;
  env.hotkeys = &hotkeyUpdates_;
  env.clipSaver = &clipSaver_;
  env.importSource = &importSource_;
  iconWarmer_ = std::make_unique<TIconWarmer>(workerHost_, RowIconDecision(std::make_shared<TRowIconLookup>(CmdHost())));
  env.icons = iconWarmer_.get();
  env.importSkipped = [this](const String& text) { ShowMessage(text); };
  workers_ = std::make_unique<TWorkers>(workerHost_, env);
  workers_->SafeMode = own_.safeMode;
  clipFile_ = std::make_unique<TClipHistoryFile>(GetAppDataFolder() + kClipFileName);
}

// --- Timers, clipboard and the workers -------------------------------------------

void TMainForm::StartAfterTimer() {
  afterTimerOn_ = true;
  StartTimer(kAfterCommandTimer, kAfterCommandMs, [this] {
    StopTimer(kAfterCommandTimer);
    afterTimerOn_ = false;
    core_.families->AfterCommandTimerFired(flags_.AppClosing);
  });
}

void TMainForm::SetAlarmTimerEnabled(bool enabled) {
  if (!enabled || flags_.AppClosing) {
    StopTimer(kAlarmTimer);
    return;
  }
  StartTimer(kAlarmTimer, kAlarmWatchMs, [this] {
    if (!flags_.AppClosing) core_.families->AlarmTimerFired();
  });
}

void TMainForm::ClipboardChanged() {
  if (flags_.AppClosing || own_.safeMode) return;
  TWinClipboardSource clipboard;
  TClipCaptureOptions options;
  options.clipboardsniffer = Settings.clipboardsniffer;
  options.incognitoClip = IsIncognitoFor(incognito::kClipboardRecording);
  if (!RecordClipboardChange(clipboard, ClipHistory, ClipboardTracking, options, LocalNow())) return;
  // A saver that is still writing is left alone; the entry reaches the file
  // with the next change or at exit.
  if (!workers_ || !clipFile_ || workers_->Running(TWorkerKind::ClipSaver)) return;
  // The generation goes with the copy the saver takes now: a clear after
  // this point wins over the saver's write.
  clipSaver_.generation = clipFile_->Generation();
  clipSaver_.sniffer = Settings.clipboardsniffer;
  clipSaver_.hours = Settings.clipboardhours;
  clipSaver_.clipFormat = ClipTimeFormat(FormatSettings());
  workers_->StartClipSaver();
}

void TMainForm::TClipSaver::WriteClipHistory(const std::vector<TMyClipItem>& entries, bool forc) {
  TClipSnapshot snapshot;
  snapshot.reserve(entries.size());
  for (const TMyClipItem& e : entries) snapshot.push_back({e.clipb, e.ts});
  form_.clipFile_->Write(snapshot, generation, sniffer, hours, forc, LocalNow(), clipFormat);
}

void TMainForm::WaitForClipSaver(int limitMs) {
  if (!workers_) return;
  const uint64_t end = ::GetTickCount64() + static_cast<uint64_t>(limitMs);
  while (workers_->Running(TWorkerKind::ClipSaver) && ::GetTickCount64() < end) {
    ProcessMessages();
    if (workers_->Running(TWorkerKind::ClipSaver)) ::Sleep(20);
  }
}

void TMainForm::FireStartUpKeys() {
  qx::FireStartUpKeys(*this, Settings, [this](const DoExecuteArgs& args) {
    RunTopLevel([this, args] { DoExecute(args); });
  });
}

// --- The input line ------------------------------------------------------------

void TMainForm::CreateInputLine() {
  RECT r;
  ::GetClientRect(Handle(), &r);
  const int margin = ScaleDpi(8);
  // No bevel: the design places and colours the line.
  wordEdit_ = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, margin, margin,
                                r.right - 2 * margin, r.bottom - 2 * margin, Handle(),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kInputId)),
                                Application().Instance_(), nullptr);
  if (!wordEdit_) return;
  ::SendMessageW(wordEdit_, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), TRUE);
  ::SetWindowLongPtrW(wordEdit_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  editDefProc_ = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(wordEdit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TMainForm::WordEditProc)));
  input_ = std::make_unique<TLauncherInput>(*this, wordEdit_);
  view_ = std::make_unique<TLauncherView>(*this);
  mouse_ = std::make_unique<TLauncherMouse>(Handle(), *input_, *view_);
}

void TMainForm::SetDesign(const String& newskin, bool startup, bool allowsettop, const String& sender) {
  if (view_) view_->SetDesign(newskin, startup, allowsettop, sender);
}

void TMainForm::CommandWindowCreated() {
  if (!own_.safeMode) FireStartUpKeys();
}

LRESULT CALLBACK TMainForm::WordEditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<TMainForm*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return ::DefWindowProcW(hwnd, msg, wp, lp);
  try {
    if (self->input_ && self->input_->EditMessage(msg, wp, lp)) return 0;
  } catch (...) {
    return 0;
  }
  return ::CallWindowProcW(self->editDefProc_, hwnd, msg, wp, lp);
}

void TMainForm::SetNewWord(const String& text, bool selectAll) {
  if (input_) input_->SetNewWord(text, selectAll, false);
}

void TMainForm::ShowTextInMemo(const String& text, bool focus) {
  if (input_) input_->Elements().ShowTextInMemo(text, focus);
}

String TMainForm::InputText() { return input_ ? input_->Text() : String(); }

void TMainForm::ClearIncognitoFolder() {
  if (incognitoFolder_) incognitoFolder_->ClearIncognitoFolder(Settings.incognito, false);
}

void TMainForm::FocusInput() {
  if (wordEdit_) ::SetFocus(wordEdit_);
}

void TMainForm::ResetInputColour() {
  inputFailed_ = false;
  if (wordEdit_) ::InvalidateRect(wordEdit_, nullptr, TRUE);
}

void TMainForm::PaintFailColour() {
  inputFailed_ = true;
  if (wordEdit_) ::InvalidateRect(wordEdit_, nullptr, TRUE);
}

void TMainForm::SelectAllInput() {
  if (wordEdit_) ::SendMessageW(wordEdit_, EM_SETSEL, 0, -1);
}

void TMainForm::DropSelection() {
  if (!wordEdit_) return;
  const int n = ::GetWindowTextLengthW(wordEdit_);
  ::SendMessageW(wordEdit_, EM_SETSEL, static_cast<WPARAM>(n), n);
}

void TMainForm::ResetCurrentSearch() {
  if (input_) input_->Line().ResetCurrentSearch(true);
}

void TMainForm::SetInputText(const String& text) {
  if (!input_) return;
  input_->Line().SetInputText(text);
  DropSelection();
  FocusInput();
}

void TMainForm::StopListTimer() {
  if (input_) input_->StopListTimer();
}

void TMainForm::ShowList(const String&) {
  if (input_) input_->Line().ProcessInput(3);
}

void TMainForm::RefreshListAfterCommand() {
  if (input_) input_->Line().ProcessInput(4, kSenderAfterCommand);
}

bool TMainForm::CompleteFromList() { return input_ && input_->Fuzzy().CompleteFromList(true); }

void TMainForm::ClearInfoTextInInput() {
  if (input_) input_->Line().State().InfoTextInInput = false;
}

void TMainForm::SetHotkeyKeyUpPending() {
  if (input_) input_->Line().State().HotkeyKeyUpPending = true;
}

void TMainForm::DismissListElements() {
  if (input_) input_->DismissListCustomElements(true, false);
}

void TMainForm::AsyncLaunchFailed(const String& command) {
  // What a synchronous failure shows: the fail colour.
  PaintFailColour();
  DropSelection();
}

// --- Showing, hiding and the system -------------------------------------------

unsigned TMainForm::MsSinceShowHide() {
  const uint64_t ms = showHide_.MsSince(::GetTickCount64());
  return ms > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<unsigned>(ms);
}

bool TMainForm::IsAppActive() {
  DWORD pid = 0;
  HWND front = ::GetForegroundWindow();
  if (!front) return false;
  ::GetWindowThreadProcessId(front, &pid);
  return pid == ::GetCurrentProcessId();
}

bool TMainForm::IsOwnWindow(HWND window) const {
  if (!window) return false;
  return window == Handle() || window == Application().Handle() ||
         (CmdForm && CmdForm->HandleAllocated() && window == CmdForm->Handle()) ||
         (SetupForm && SetupForm->Handle() && window == SetupForm->Handle());
}

void TMainForm::RememberForegroundWindow() {
  HWND front = ::GetForegroundWindow();
  if (front && !IsOwnWindow(front)) prevForeground_ = front;
}

void TMainForm::ManageShowHide(bool show, bool forceKeepInput, int lockMs) {
  if (flags_.AppClosing || !Handle()) return;
  const uint64_t now = ::GetTickCount64();
  if (!show) {
    showHide_.Hide(now);
    if (input_) input_->HideInputAssist();
    if (Settings.infoonfocus && !Settings.holdtext && input_) input_->SetNewWord(u"", false, true);
    view_->HideAlphaWindow();
    Hide();
    HideCommandWindow();
    if (Settings.infoenabled) view_->DisplayIdleInfo(true);
    if (TrayIconOnHide(Settings) && tray_) tray_->AddIcon(kApplicationTitle);
    notesHost_.KeepOnTop();
    return;
  }
  if (!showHide_.TryShow(now, lockMs)) return;
  startHidden_ = false;
  RememberForegroundWindow();
  if (tray_) tray_->RemoveIcon(false, Settings);
  if (Settings.stayontop) {
    view_->ApplyTopmost(true);
    notesHost_.KeepOnTop();
  }
  if (Settings.infoenabled) view_->RestoreInputAfterIdleInfo(forceKeepInput);
  if (Settings.center != 0) {
    // The list counts in when the start page is about to open under the launcher.
    const bool withList = !Settings.autodropdown && !forceKeepInput && browserHost_ &&
                          browserHost_->ToggleBrowserStartPage(false, false, false);
    CenterLauncher(withList);
  }
  if (SkinState.transparentControls) ::InvalidateRect(wordEdit_, nullptr, TRUE);
  if (view_->HasAlphaWindow()) {
    view_->ShowAlphaWindow();
    Show(SW_SHOW);
    view_->RefreshAlphaSkin();
    ProcessMessages();
  } else {
    ProcessMessages();
    Show(SW_SHOW);
    if (view_->DisplayType() == kDisplayAlpha) view_->RefreshAlphaSkin();
  }
  // A list that was showing rows comes back with the launcher.
  if (Settings.autodropdown && !Settings.listbehaveslikedropdown && CommandWindowExists() &&
      ListContent.Count() > 0)
    CmdForm->DisplayList(false, true);
  ::BringWindowToTop(Handle());
  ::SetForegroundWindow(Handle());
  if (Settings.infoenabled) view_->DisplayIdleInfo(false);
  if (Settings.infoonfocus && !forceKeepInput && !Settings.holdtext) view_->ShowInfoOnFocus();
  if (Settings.clearlast && !Settings.infoonfocus && !forceKeepInput && !Settings.holdtext &&
      !StartsWith(InputText(), Settings.calcchar))
    ResetCurrentSearch();
  FocusInput();
  // The start page, when it applies to this show ("startautoshow").
  if (!forceKeepInput && browserHost_ && browserHost_->ToggleBrowserStartPage(false, false, false))
    browserHost_->ToggleBrowserStartPage(false, true, false);
  // The element that had the focus when the program lost it gets it back.
  if (!forceKeepInput && focusTargetAfterShow_ != 0 && CommandWindowExists() && CmdForm->Visible()) {
    if (focusTargetAfterShow_ == 1 && CmdForm->EditorPanelVisible() && CustomElementHasFocus(CmdForm->EditorHandle()))
      ::SetFocus(CmdForm->EditorHandle());
    else if (focusTargetAfterShow_ == 2 && Settings.browserfocus && browserHost_ &&
             browserHost_->BrowserVisible(true, false))
      browserHost_->BrowserSetFocus();
  }
  if (!forceKeepInput) focusTargetAfterShow_ = 0;
  BringOwnFormsToFront(Handle(), SetupForm ? SetupForm->Handle() : nullptr, flags_.AppClosing, Settings.stayontop);
  if (!view_->IconVisible()) view_->SetSkinIcon();
}

void TMainForm::ShowLauncher(int lockMs) { ManageShowHide(true, false, lockMs); }

void TMainForm::HideLauncher(int lockMs) { ManageShowHide(false, false, lockMs); }

void TMainForm::ShowIfInactive() {
  if (!IsAppActive()) ManageShowHide(true, true, kShowHideLockMs);
}

bool TMainForm::CheckAutoHideLogic() {
  TAutoHideState state;
  state.mainVisible = Visible();
  state.mainIsForeground = ::GetForegroundWindow() == Handle();
  // The dialog open behind the launcher keeps it: the hotkey brings the launcher up.
  if (SetupForm && SetupForm->Handle()) {
    state.settingsDialogVisible = ::IsWindowVisible(SetupForm->Handle()) != FALSE;
    state.settingsDialogIsForeground = ::GetForegroundWindow() == SetupForm->Handle();
  }
  if (!AutoHideOnHotkey(Settings, state)) return false;
  HideLauncher(kShowHideLockMs);
  return true;
}

bool TMainForm::PopAtCursor() { return Settings.popatcursor; }

void TMainForm::SetPopUpPosition() {
  POINT pt;
  if (!::GetCursorPos(&pt)) return;
  RECT wr;
  ::GetWindowRect(Handle(), &wr);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (!::GetMonitorInfoW(::MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), &mi)) return;
  const TRectI area{mi.rcWork.left, mi.rcWork.top, mi.rcWork.right, mi.rcWork.bottom};
  const TPointI p = PopUpPosition({pt.x, pt.y}, wr.right - wr.left, wr.bottom - wr.top, area);
  ::SetWindowPos(Handle(), nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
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

void TMainForm::CenterLauncher(bool withList) {
  TMonitorFacts facts;
  facts.monitorCount = ::GetSystemMetrics(SM_CMONITORS);
  POINT pt;
  if (::GetCursorPos(&pt)) facts.mouseMonitor = MonitorIndex(::MonitorFromPoint(pt, MONITOR_DEFAULTTONULL));
  if (prevForeground_ && ::IsWindow(prevForeground_) && !IsOwnWindow(prevForeground_))
    facts.prevForegroundMonitor = MonitorIndex(::MonitorFromWindow(prevForeground_, MONITOR_DEFAULTTONULL));
  Families().WindowControl().CenterLauncher(GetAutoCenterMonitor(Settings.center, facts), withList);
}

void TMainForm::StopFocusTimer() {
  if (view_) view_->StopFocusTimer();
}

void TMainForm::StopTimeTimer() {
  if (view_) view_->StopTimeTimer();
}

void TMainForm::ShowToast(const String& msg) {
  if (view_) view_->ShowToast(toast_, msg);
}

void TMainForm::OnTrayIcon(LPARAM notification) {
  switch (TrayActionFor(static_cast<unsigned>(notification))) {
    case TTrayAction::ShowLauncher:
      ManageShowHide(true, false, kShowHideLockMs);
      break;
    case TTrayAction::OpenMenu: {
      // The menu closes when the user clicks elsewhere only while its owner is in front.
      ::SetForegroundWindow(Handle());
      ProcessMessages();
      POINT pt{};
      ::GetCursorPos(&pt);
      PopupTrayMenu(*this, pt);
      break;
    }
    case TTrayAction::None:
      break;
  }
}

void TMainForm::AppActivate() {
  if (flags_.AppClosing || !flags_.StartupDone) return;
  if (IsAppActive() && IsStandAloneWindow(::GetForegroundWindow())) return;
  indexTriggers_.Activated();
  // The user activates a visible window of ours, and another start asks us to
  // the front by activating the hidden application window; the system may
  // also hand the activation to a hidden window by itself when another
  // program ends, and that must not bring the launcher up.
  HWND front = ::GetForegroundWindow();
  TActivatedWindow window = TActivatedWindow::None;
  if (front && IsAppActive())
    window = front == ::GetWindow(Handle(), GW_OWNER) ? TActivatedWindow::Application
             : ::IsWindowVisible(front)              ? TActivatedWindow::Visible
                                                     : TActivatedWindow::Hidden;
  if (!ActivationShowsLauncher(window, own_.startedWithWindows, flags_.HiddenStartPending)) return;
  view_->SetBlend(true);
  ManageShowHide(true, false, kShowHideLockMs);
  // A viewer chain this window fell out of is joined again.
  if (Settings.clipboardsniffer && !own_.safeMode && !clipViewer_.InChain()) clipViewer_.Join(Handle());
}

void TMainForm::CloseFromMainLoop() {
  // The close waits for the workers, whose ends arrive as posted calls that a
  // nested pump does not handle, and then frees the lists that the handler
  // around the pump goes on using. Inside a pump it waits for the main loop.
  if (!Application().Pumping()) {
    RunFormClose(*lifecycle_, Settings, flags_);
    return;
  }
  StartTimer(kDeferredCloseTimer, kDeferredCloseMs, [this] {
    if (Application().Pumping()) return;
    StopTimer(kDeferredCloseTimer);
    RunFormClose(*lifecycle_, Settings, flags_);
  });
}

void TMainForm::FormActivate() {
  if (input_) {
    TWinCustomElements& elements = input_->Elements();
    elements.SetInputColors(NormalInputColors(Settings, elements.InputColors().text));
  }
  view_->SetBlend(true);
  // A click on the arrow is about to open the list: its selection stays.
  if (CommandWindowExists() && !view_->IsMouseOverArrow()) {
    CmdForm->ClearListSelection();
    if (!Settings.autodropdown && !input_->Elements().AnyVisible()) HideCommandWindow();
  }
  if (IsOneWindowSkin(Settings)) ::InvalidateRect(Handle(), nullptr, TRUE);
}

void TMainForm::AppDeactivate() {
  if (flags_.AppClosing || !flags_.StartupDone || (SetupForm && SetupForm->Visible())) return;
  focusTargetAfterShow_ = 0;
  if (!deactivations_.Accept(::GetTickCount64())) return;
  view_->SetBlend(false);
  // The command window's editor keeps its claim on the focus for the next show.
  if (CommandWindowExists() && CmdForm->EditorHasFocus() &&
      (Settings.holdtext || (!Settings.clearlast && !Settings.infoonfocus)))
    focusTargetAfterShow_ = 1;
  else if (browserHost_ && browserHost_->BrowserActive() && browserHost_->BrowserVisible(true, true))
    focusTargetAfterShow_ = 2;
  if (Settings.hide) ManageShowHide(false, false, kShowHideLockMs);
  const bool elementShown = CommandWindowExists() && CmdForm->AnyCustomElementVisible();
  if (((Settings.autodropdown && Settings.listbehaveslikedropdown) || (!Settings.hide && !Settings.autodropdown)) &&
      !elementShown)
    HideCommandWindow();
  if (Settings.infoenabled) view_->DisplayIdleInfo(true);
  view_->FreeTitleHint();
  if (view_->HasAlphaWindow() && !Settings.hide) {
    view_->RefreshAlphaSkin(false);
    ProcessMessages();
  }
}

void TMainForm::RunHotkeyKeyword(const DoExecuteArgs& args) {
  RunTopLevel([this, args] { DoExecute(args); });
}

bool TMainForm::ShiftDown() { return ::GetKeyState(VK_SHIFT) < 0; }
bool TMainForm::AltDown() { return ::GetKeyState(VK_MENU) < 0; }

void TMainForm::SetDefaultCursor() { ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW)); }

void TMainForm::ProcessMessages() { Application().ProcessMessages(); }

bool TMainForm::CommandWindowExists() { return CmdForm && CmdForm->HandleAllocated(); }

void TMainForm::HideCommandWindow() {
  if (CommandWindowExists()) CmdForm->Hide();
}

void TMainForm::CloseMainWindow() {
  if (Handle()) ::PostMessageW(Handle(), WM_CLOSE, 0, 0);
}

void TMainForm::HideDropDownList() {
  if (core_.engine) core_.engine->HideDropDownList();
}

void TMainForm::ShowError(const String& text) { ShowMessage(text); }

void TMainForm::ShowMessage(const String& text) {
  ::MessageBoxW(Handle(), W(text), W(String(kApplicationTitle)), MB_OK | (Settings.stayontop ? MB_TOPMOST : 0));
}

void TMainForm::ShowResultBox(const String& caption, const String& prompt, const String& value) {
  // An input box, so that the result can be selected and copied; what the
  // user does with it there is no answer to anything.
  (void)InputBox(Handle(), caption, prompt, value);
}

bool TMainForm::SetClipboardText(const String& text) { return WriteClipboardText(Handle(), text); }

WindowHandle TMainForm::PrevForegroundWindow() { return reinterpret_cast<WindowHandle>(prevForeground_); }

bool TMainForm::WindowExists(WindowHandle window) {
  return window && ::IsWindow(reinterpret_cast<HWND>(window));
}

void TMainForm::ForceForeground(WindowHandle window) {
  if (window) ForceForegroundWindow(reinterpret_cast<HWND>(window));
}

// --- Executing -------------------------------------------------------------------

bool TMainForm::DoExecute(const DoExecuteArgs& args) {
  try {
    return core_.engine && core_.engine->DoExecute(args);
  } catch (...) {
    // Nothing may unwind through the window procedure.
    return false;
  }
}

void TMainForm::RunTopLevel(std::function<void()> job) {
  if (flags_.AppClosing || !core_.engine) return;
  // A request handled while a line is running (from its message pump) waits
  // until that line is done.
  if (core_.engine->Executing()) {
    // Asked again a little later, not at once: a line that waits with the
    // windows answering (a captured program) would otherwise see the request
    // come straight back and never get to its own end.
    delays_.RunAfter(kTopLevelRetryMs, [this, job = std::move(job)]() mutable { RunTopLevel(std::move(job)); });
    return;
  }
  core_.engine->Runner().RunWhenIdle(std::move(job));
}

// --- Requests from outside ------------------------------------------------------

String TMainForm::ReadHandOff(bool* found) {
  bool present = false;
  const String text = ReadHandOffFile(HandOffPath(TempFolder()), &present);
  if (found) *found = present;
  return text;
}

StringList TMainForm::ProgramArguments() { return qx::ProgramArguments(); }

String TMainForm::ParamsAfterSwitch(StringView sw) { return GetParamsAfterSwitch(sw); }

void TMainForm::Execute(const DoExecuteArgs& args) {
  RunTopLevel([this, args] { DoExecute(args); });
}

bool TMainForm::PathExists(const String& path) { return qx::PathExists(path); }

void TMainForm::AddNewKeyWord(const String& name, const String& command, const String& parameters) {
  settingsHost_.Open({0, {}, {}, MakeNewKeyword(name, command, parameters)});
}

bool TMainForm::KeywordEditorHasSelection() { return SetupForm && SetupForm->KeywordEditorHasSelection(); }

void TMainForm::GetDrag(const String& path) {
  // A file handed over by a second start is read as a dropped one.
  if (input_) input_->Drops().Receive(path, kDropOnLauncher);
}

LRESULT TMainForm::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT chainResult = 0;
  if (clipViewer_.HandleMessage(msg, wp, lp, chainResult)) return chainResult;
  if (mouse_ && mouse_->Handle(msg, wp, lp, chainResult)) return chainResult;
  switch (msg) {
    case WM_MYSENDTO:
    case WM_MYOPEN:
    case WM_MYCOMMAND:
    case WM_MYHIDE:
    case WM_MYHOTOPEN:
    case WM_MYINPUT:
    case WM_MYINPUTSEL:
      if (!flags_.AppClosing) HandleInstanceMessage(*this, msg);
      return 0;
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lp) == wordEdit_ && HIWORD(wp) == EN_CHANGE && input_) {
        input_->EditChanged();
        return 0;
      }
      return TForm::OnMessage(msg, wp, lp);
    case WM_CTLCOLOREDIT:
      if (reinterpret_cast<HWND>(lp) == wordEdit_ && view_)
        return reinterpret_cast<LRESULT>(view_->InputColours(reinterpret_cast<HDC>(wp), inputFailed_));
      return TForm::OnMessage(msg, wp, lp);
    case WM_ERASEBKGND:
      return 1;
    case WM_ACTIVATE:
      if (LOWORD(wp) != WA_INACTIVE) {
        FormActivate();
        FocusInput();
      }
      return TForm::OnMessage(msg, wp, lp);
    case WM_MOVE:
      // The result window stays under the launcher, the alpha window with it.
      if (CommandWindowExists() && CmdForm->Visible()) CmdForm->SetListPos();
      if (view_) view_->FollowMainWindow();
      return TForm::OnMessage(msg, wp, lp);
    case WM_ACTIVATEAPP:
      if (wp) AppActivate();
      else AppDeactivate();
      return TForm::OnMessage(msg, wp, lp);
    case WM_HOTKEY:
      if (!flags_.AppClosing)
        HandleHotkeyMessage(static_cast<int>(wp), Settings, *this,
                            [this](int id) { return hotkeyMgr_.FindKeyByAtom(id); });
      return 0;
    case WM_MYICON:
      if (!flags_.AppClosing) OnTrayIcon(lp);
      return 0;
    case WM_QUERYENDSESSION: {
      const LRESULT result = TForm::OnMessage(msg, wp, lp);
      if (SaveOnQueryEndSession(flags_, result != 0)) SaveSettings();
      return result;
    }
    case WM_PAINT: {
      if (view_) view_->Paint();
      else TForm::OnMessage(msg, wp, lp);
      if (flags_.SendToPending)
        Application().Post([this] { RunFirstPaint(*lifecycle_, flags_); });
      return 0;
    }
    case WM_CLOSE:
      CloseFromMainLoop();
      return 0;
    default:
      if (msg == TaskbarCreatedMessage() && tray_) tray_->TaskbarCreated(kApplicationTitle, Settings);
      return TForm::OnMessage(msg, wp, lp);
  }
}

}  // namespace qx
