/*
 * Builds the launcher's main window, joins its parts and sends window messages on to them. Create
 * makes the window, with the input line built in OnCreate, and then FormCreate adds the command
 * core, the workers and the responders; Started completes the start. Messages arrive in OnMessage,
 * those of the edit control in WordEditProc. Commands from menus, hotkeys and outside requests
 * pass through RunTopLevel, which holds them back while a line is running, before DoExecute hands
 * them to the engine. The shared flag MainWindowClosing turns new work away once the close has
 * begun.
 */
#include "launcher/win/MainForm.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "support/Messages.h"
#include "cmdwindow/win/CmdForm.h"
#include "cmdwindow/win/RowIconLookup_win.h"
#include "settings/win/SetupForm.h"
#include "launcher/win/LauncherWindow_win.h"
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
#include "ui/Subclass.h"
#include "ui/Dpi.h"
#include "ui/InputBox.h"
#include "ui/WinText.h"

namespace qx {

namespace {

// A close asked for inside a nested pump waits for the main loop.
constexpr UINT kDeferredCloseMs = 20;
// While the alarm timer is on, the alarms are looked at once a second.
constexpr UINT kAlarmWatchMs = 1000;
// The edit's child-window id. OnMessage recognises the line by its handle, not by this number.
constexpr int kInputId = 100;
// How long RunTopLevel waits before it asks again whether the running line has ended.
constexpr int kTopLevelRetryMs = 50;

}  // namespace

// Most parts receive callbacks instead of references because engineUi_, view_, input_, menus_ and
// core_ are still empty here; OnCreate and FormCreate fill them. A callback looks its target up
// when it runs, so a part must not call one from its own constructor. References such as showHide_
// and flags_ are to members of this object, and only their address is needed at this point.
TMainForm::TMainForm(const OwnArguments& own)
    : own_(own),
      showHide_(*this, flags_, own_),
      hotkeyMgr_(HotKeyManager, hotkeyReg_),
      clipViewer_([this] { ClipboardChanged(); }),
      lifecycle_(*this, TMainFormLifecycle::Parts{
                            .hotkeyReg = hotkeyReg_,
                            .hotkeys = hotkeyMgr_,
                            .clipViewer = clipViewer_,
                            .showHide = showHide_,
                            .own = own_,
                            .inputLine = [this]() -> InputLineUiPort& { return *engineUi_; },
                            .list = [this]() -> ListUiPort& { return *engineUi_; },
                            .desktop = [this]() -> DesktopUiPort& { return *engineUi_; },
                            .afterCommand = [this]() -> TAfterCommandUi& { return *engineUi_; },
                            .view = [this]() -> TLauncherView& { return *view_; },
                            .notes = [this]() -> TNotesHost& { return notesHost_; },
                            .outsideRequests = [this]() -> InstanceRequestPort& { return *outsideRequests_; },
                            .saveSettings = [this] { SaveSettings(); },
                            .setDesign = [this](const String& skin, bool startup, bool allowSetTop,
                                                const String& sender) { SetDesign(skin, startup, allowSetTop, sender); },
                            .setAlarmTimerEnabled = [this](bool enabled) { SetAlarmTimerEnabled(enabled); }}),
      multiScheduler_(*this, kMultiCommandTimer),
      delays_(*this, kFirstDelayTimer, kDelayTimerCount),
      launcherState_(*this, TLauncherState::Parts{
                                .showHide = showHide_,
                                .flags = flags_,
                                .launcherState = [this]() -> LauncherStateUiPort& { return *engineUi_; },
                                .desktop = [this]() -> DesktopUiPort& { return *engineUi_; }}),
      launcherMessages_(TLauncherMessages::Parts{
          .messages = [this]() -> MessageUiPort& { return *engineUi_; },
          .view = [this]() -> TLauncherView& { return *view_; },
          .showToast = [this](const String& text) { ShowToast(text); }}),
      launcherLayout_(*this, TLauncherLayout::Parts{
                                 .showHide = showHide_,
                                 .launcherState = [this]() -> LauncherStateUiPort& { return *engineUi_; },
                                 .engine = [this]() -> TExecuteEngine& { return *core_.engine; },
                                 .setDesign = [this](const String& skin, bool startup, bool allowSetTop,
                                                     const String& sender) {
                                   SetDesign(skin, startup, allowSetTop, sender);
                                 }}),
      launcherCommandWindow_(TLauncherCommandWindow::Parts{
          .list = [this]() -> ListUiPort& { return *engineUi_; },
          .showToast = [this](const String& text) { ShowToast(text); }}),
      launcherSubsystems_(TLauncherSubsystems::Parts{
          .lifecycle = lifecycle_,
          .own = own_,
          .inputLine = [this]() -> InputLineUiPort& { return *engineUi_; },
          .messages = [this]() -> MessageUiPort& { return *engineUi_; },
          .view = [this]() -> TLauncherView& { return *view_; },
          .browser = [this] { return browserHost_.get(); },
          .indexTriggers = [this]() -> TIndexTriggers& { return indexTriggers_; },
          .showToast = [this](const String& text) { ShowToast(text); },
          .saveSettings = [this] { SaveSettings(); },
          .setAlarmTimerEnabled = [this](bool enabled) { SetAlarmTimerEnabled(enabled); }}),
      launcherDialogs_(TLauncherDialogs::Parts{
          .view = [this]() -> TLauncherView& { return *view_; },
          .input = [this]() -> TLauncherInput& { return *input_; },
          .notes = [this]() -> TNotesHost& { return notesHost_; },
          .settings = [this]() -> TSettingsHost& { return settingsHost_; },
          .addNewKeyWord = [this](const String& name, const String& command,
                                  const String& parameters) { AddNewKeyWord(name, command, parameters); },
          .popupMainMenuAtInput = [this] { menus_->PopupMainMenuAtInput(); }}),
      indexTriggers_(*this, flags_),
      settingsHost_(
          TSettingsHostLauncher{.window = [this] { return Handle(); },
                                .view = [this]() -> TLauncherView& { return *view_; },
                                .input = [this]() -> TLauncherInput& { return *input_; },
                                .inputLine = [this]() -> InputLineUiPort& { return *engineUi_; },
                                .list = [this]() -> ListUiPort& { return *engineUi_; },
                                .engine = [this]() -> TExecuteEngine& { return *core_.engine; },
                                .notes = [this]() -> TNotesHost& { return notesHost_; },
                                .browser = [this] { return browserHost_.get(); },
                                .showHide = [this]() -> TLauncherShowHide& { return showHide_; },
                                .saveSettings = [this] { SaveSettings(); },
                                .execute = [this](const DoExecuteArgs& args) { return DoExecute(args); }},
          TSettingsHostParts{lifecycle_, launcherSubsystems_, hotkeyMgr_, hotkeyMgr_, importSource_, scanPort_, indexSystem_,
                             clipViewer_}),
      notesHost_({.window = [this] { return Handle(); },
                  .showInInput = [this](const String& text) { engineUi_->SetNewWord(text, true); }}) {
  // The toast gets the address of the flag, not its value, so it can see a close that begins
  // later.
  toast_.SetClosingFlag(&flags_.MainWindowClosing);
}

TMainForm::~TMainForm() {
  // Queued jobs capture this object, so they are cancelled before its members go. There is no
  // engine if Create ended before FormCreate.
  if (core_.engine) core_.engine->Runner().Cancel();
}

bool TMainForm::Create() {
  MyInit();
  // "Open folder" in the settings recovery question ends the program before
  // anything reaches the system: no window, hotkey, hook or clipboard chain.
  if (exitRequested_) return false;
  // The design gives the window its size; this is only where it starts.
  const int w = ScaleDpi(481), h = ScaleDpi(66);
  // Centred across and a quarter of the way down the primary screen: unscaled on 1920 by 1080, x
  // is (1920 - 481) / 2 = 719 and y is 270.
  const int x = (::GetSystemMetrics(SM_CXSCREEN) - w) / 2;
  const int y = ::GetSystemMetrics(SM_CYSCREEN) / 4;
  // Without an Alt+Tab entry when asked: a tool window has none.
  const DWORD exStyle = Settings.noalttab ? WS_EX_TOOLWINDOW : 0;
  // Other programs find the window by its class and title: it gets the title
  // once the start is complete (Started), so that none finds it half built.
  if (!CreateHandle(reinterpret_cast<const wchar_t*>(kMainWindowClass), u"", WS_POPUP | WS_CLIPCHILDREN, exStyle,
                    Application().Handle(), x, y, w, h))
    return false;
  // Needs the input line and its engine side, which OnCreate has made by now.
  FormCreate();
  return true;
}

void TMainForm::OnCreate() {
  // The private-data folder first: the input line's engine side clears it.
  incognitoFolder_ =
      std::make_unique<TIncognitoFolder>(GetIncognitoFolder(), std::make_shared<TWin32IncognitoFolderPort>());
  // The controls exist as soon as the window does: other programs find the
  // window and drive its input line.
  CreateInputLine();
}

// Joins the parts in order of need. The core comes first because it also makes the browser host,
// which the show and hide code receives; the workers follow, and only then can the Join calls hand
// out plain pointers to both. RunFormCreate comes last, when the parts it drives are joined.
// Ownership stays with this form: the joined parts merely borrow.
void TMainForm::FormCreate() {
  hotkeyReg_.SetWindow(Handle());
  trayPort_ = std::make_unique<TWinTrayIcon>(Handle());
  tray_ = std::make_unique<TTrayIcon>(*trayPort_);
  CreateCore();
  CreateWorkers();
  // The pieces made so far, to those that act on them.
  lifecycle_.Join({tray_.get(), incognitoFolder_.get(), workers_.get(), clipFile_.get(), core_.engine.get()});
  launcherSubsystems_.Join(incognitoFolder_.get(), workers_.get(), clipFile_.get());
  indexTriggers_.Join(workers_.get(), static_cast<InputLineUiPort*>(engineUi_.get()));
  settingsHost_.JoinWorkers(*workers_);
  view_->Join(tray_.get(), workers_.get());
  TShowHideParts parts;
  parts.input = input_.get();
  parts.edit = wordEdit_;
  parts.view = view_.get();
  parts.tray = tray_.get();
  parts.notes = &notesHost_;
  parts.browser = browserHost_.get();
  parts.windowControl = &core_.families->WindowControl();
  parts.indexTriggers = &indexTriggers_;
  parts.clipViewer = &clipViewer_;
  parts.buildPendingKeywords = [this] { lifecycle_.ReadKeywords(); };
  showHide_.Join(parts);
  // The arguments are copied into the job, since RunTopLevel may run it long after the caller's
  // own object is gone.
  const auto run = [this](const DoExecuteArgs& args) { RunTopLevel([this, args] { DoExecute(args); }); };
  outsideRequests_ = std::make_unique<TOutsideRequests>(*engineUi_, *engineUi_, *input_, *view_, showHide_, run);
  hotkeyResponder_ = std::make_unique<THotkeyResponder>(*engineUi_, *input_, showHide_, run);
  flags_.FirstStart = firstStart_;
  const StringList args = qx::ProgramArguments();
  // Only the first program argument is kept; Started passes the same startArgs_ on again.
  if (!args.empty()) startArgs_.first = args[0];
  RunFormCreate(lifecycle_, Settings, flags_, startArgs_);
}

void TMainForm::Started() {
  RunFormStarted(lifecycle_, Settings, flags_, startArgs_);
  // Complete now: the clipboard is watched and the index cache is read.
  SetCaption(kMainWindowTitle);
}

// Gathers the options and ports the command engine needs and assembles it. The browser is created
// first, because both the options and the ports point to it; the input line must exist already,
// since its engine side supplies the user interface ports.
void TMainForm::CreateCore() {
  TCommandFamilyOptions options;
  options.dataFolder = GetAppDataFolder();
  options.exeFolder = ExeFolder;
  options.startFolder = StartupFolder;
  // Ends the folder with a backslash so that a file name can be appended: "C:\Tools" becomes
  // "C:\Tools\". An empty folder stays empty, as a lone backslash would mean the root of the
  // current drive.
  if (!options.startFolder.empty() && options.startFolder.back() != u'\\') options.startFolder += u'\\';
  options.menuDelay = &delays_;
  options.highDpiBuild = HighDpiBuild;
  options.bits32 = QX_BITS == 32;
  CreateBrowser();
  options.browser = browserHost_.get();
  ExecutePorts ports;
  ports.ui = engineUi_->Ports();
  ports.shell = &shell_;
  ports.browser = &browserHost_->LaunchPort();
  ports.calculator = &calculator_;
  ports.multiScheduler = &multiScheduler_;
  ports.delays = &delays_;
  const TLauncherWindowHosts hosts{launcherState_,         launcherMessages_,   launcherLayout_,
                                   launcherCommandWindow_, launcherSubsystems_, launcherDialogs_};
  core_ = TCommandFamilies::Assemble(hosts, *input_, options, ExecuteData{}, ports);
  core_.families->InstallProgramWide();
}

// Makes the browser host and the objects it refers to. It runs before the core is assembled, so
// the links that need the engine or its families check for them when called. The site, the page
// launcher and the permission prompt are made before the host, which takes them by reference.
void TMainForm::CreateBrowser() {
  TCmdBrowserSite::Links links;
  links.updateBadges = [this] {
    if (view_) view_->UpdateBadges();
  };
  links.sendText = [this](const String& text, int type) {
    // Text sent before the command families exist is dropped.
    if (!core_.families) return;
    TextMacroPort& macros = core_.families->Macros();
    // The type picks how the macro is sent. Type 1 differs from the default only by the line break
    // macro at its end: "abc" goes out as "abc{BR}". Unknown types are treated like the default.
    switch (type) {
      case 3: macros.SendTextMacro(text, true, true); break;
      case 2: macros.SendTextMacro(text, true, false); break;
      case 1: macros.SendTextMacro(text + u"{BR}", false, false); break;
      default: macros.SendTextMacro(text, false, false); break;
    }
  };
  links.launch = [this](const LaunchRequest& request) {
    // Without an engine the page gets the same answer as for a failed launch, so it needs no
    // separate case.
    return core_.engine ? core_.engine->Launcher().LaunchCommand(request) : kLaunchBrowserFailed;
  };
  links.inputShowsIdleInfo = [this] { return input_ && input_->Matching().IsIdleInfoShown(); };
  links.inputEdit = [this] { return wordEdit_; };
  links.openHelp = [this] { menus_->OpenHelpPage(); };
  links.openExpandedEditor = [this] { input_->Elements().ShowEditWindow(u"", true, -2, false); };
  links.setNewWord = [this](const String& text) { engineUi_->SetNewWord(text, true); };
  links.centerLauncher = [this] { input_->Window().CenterLauncher(-1); };
  links.openUrlInBrowser = [this](const String& url) {
    // The result follows the ShellExecute convention, where values above 32 mean success: 33 is
    // true, while 2, file not found, is false.
    return core_.engine && core_.engine->Launcher().OpenUrlInBrowser(url) > 32;
  };
  links.showLauncherKeepingInput = [this] { showHide_.ManageShowHide(true, true, kShowHideLockMs); };
  links.later = &delays_;
  browserSite_ = std::make_unique<TCmdBrowserSite>(*input_, input_->Window(), std::move(links));
  pageLauncher_ = std::make_unique<TPageLauncher>(TPageLauncher::Parts{
      *engineUi_, *view_, wordEdit_, [this] { return core_.engine.get(); },
      [this](const DoExecuteArgs& args) { return DoExecute(args); }});
  permissionDialog_ = std::make_unique<TWinPermissionPrompt>(Handle());
  // Page requests are answered outside the engine's own event: their prompts are modal.
  browserHost_ = std::make_unique<TBrowserHost>(Settings, KeywordList, *browserSite_, *browserSite_, delays_,
                                                *pageLauncher_, *permissionDialog_, &delays_);
}

// Makes the background workers from an environment of borrowed pointers. The helpers come first:
// the clipboard file, then the saver that writes to it, then the icon warmer. They are members of
// this form because the environment holds only their addresses.
void TMainForm::CreateWorkers() {
  TWorkerEnv env;
  env.dataFolder = GetAppDataFolder();
  env.scan = &scanPort_;
  env.indexSystem = &indexSystem_;
  env.passesExclude = &PassesScanExcludeList;
  env.hotkeys = &hotkeyMgr_;
  clipFile_ = std::make_unique<TClipHistoryFile>(GetAppDataFolder() + kClipFileName);
  clipSaver_ = std::make_unique<TClipHistorySaver>(*clipFile_, [] { return LocalNow(); });
  env.clipSaver = clipSaver_.get();
  env.importSource = &importSource_;
  iconWarmer_ = std::make_unique<TIconWarmer>(
      workerHost_, RowIconDecision(std::make_shared<TRowIconLookup>(input_->Window(), input_->Matching())));
  env.icons = iconWarmer_.get();
  env.importSkipped = [this](const String& text) { engineUi_->ShowMessage(text); };
  workers_ = std::make_unique<TWorkers>(workerHost_, env);
  // Set right after construction, before FormCreate passes the workers to the other parts.
  workers_->SafeMode = own_.safeMode;
}

// --- Timers, clipboard and the workers -------------------------------------------

void TMainForm::SetAlarmTimerEnabled(bool enabled) {
  // A request to enable the timer during the close stops it instead, so that no late caller can
  // bring it back.
  if (!enabled || flags_.MainWindowClosing) {
    StopTimer(kAlarmTimer);
    return;
  }
  StartTimer(kAlarmTimer, kAlarmWatchMs, [this] {
    // Tested again at each firing, since the close may begin between two of them; the families are
    // not touched after that.
    if (!flags_.MainWindowClosing) core_.families->AlarmTimerFired();
  });
}

void TMainForm::ClipboardChanged() {
  // In safe mode the clipboard is not recorded at all.
  if (flags_.MainWindowClosing || own_.safeMode) return;
  TWinClipboardSource clipboard;
  TClipCaptureOptions options;
  options.clipboardsniffer = Settings.clipboardsniffer;
  options.incognitoClip = IsIncognitoFor(incognito::kClipboardRecording);
  // False means that nothing was recorded, and then there is nothing to save.
  if (!RecordClipboardChange(clipboard, ClipHistory, ClipboardTracking, options, LocalNow())) return;
  // A saver that is still writing writes this entry with another run.
  if (workers_) workers_->StartClipSaver();
}

// Passes each start-up command through RunTopLevel, so that it waits for a running line like any
// other request. outsideRequests_ must exist by then, which FormCreate sees to.
void TMainForm::FireStartUpKeys() {
  qx::FireStartUpKeys(*outsideRequests_, Settings, [this](const DoExecuteArgs& args) {
    RunTopLevel([this, args] { DoExecute(args); });
  });
}

// --- The input line ------------------------------------------------------------

void TMainForm::CreateInputLine() {
  // Creates the edit control and then the objects around it, each needing the ones before: the
  // input, its engine side, the view, the mouse handling and the menus. What is made later, such
  // as the browser and the core, is reached through callbacks.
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
  // From here on the edit's messages reach WordEditProc, although input_ is made only in the next
  // step; that is why the procedure tests it.
  SetSubclass(wordEdit_, &TMainForm::WordEditProc, 0, reinterpret_cast<DWORD_PTR>(this));
  input_ = std::make_unique<TLauncherInput>(
      *this,
      TLauncherInput::Parts{
          .inputLine = [this]() -> InputLineUiPort& { return *engineUi_; },
          .list = [this]() -> ListUiPort& { return *engineUi_; },
          .messages = [this]() -> MessageUiPort& { return *engineUi_; },
          .launcherState = [this]() -> LauncherStateUiPort& { return *engineUi_; },
          .desktop = [this]() -> DesktopUiPort& { return *engineUi_; },
          .view = [this]() -> TLauncherView& { return *view_; },
          .browser = [this] { return browserHost_.get(); },
          .windowControl = [this]() -> TWindowControl& { return core_.families->WindowControl(); },
          .settings = settingsHost_,
          .flags = flags_,
          .toast = [this](const String& text) { ShowToast(text); },
          .execute = [this](const DoExecuteArgs& args) { RunTopLevel([this, args] { DoExecute(args); }); },
          .setDesign = [this](const String& skin, bool startup, bool allowSetTop, const String& sender) {
            SetDesign(skin, startup, allowSetTop, sender);
          }},
      wordEdit_, scanPort_);
  // The last argument runs when the after-command timer fires. It may use core_ because that is
  // assembled before commands can run.
  engineUi_ = std::make_unique<TEngineWindow>(*this, wordEdit_, *input_, showHide_, incognitoFolder_.get(), [this] {
    core_.families->AfterCommandTimerFired(flags_.MainWindowClosing);
  });
  view_ = std::make_unique<TLauncherView>(
      *this, TLauncherView::Parts{.input = *input_,
                                  .inputLine = *engineUi_,
                                  .messages = *engineUi_,
                                  .edit = wordEdit_,
                                  .flags = flags_,
                                  .indexTriggers = indexTriggers_,
                                  .startHidden = [this] { return StartHidden(); },
                                  .families = [this]() -> TCommandFamilies& { return *core_.families; },
                                  .browser = [this] { return browserHost_.get(); },
                                  .popupMainMenu = [this](POINT at) { menus_->PopupMainMenu(at); }});
  mouse_ = std::make_unique<TLauncherMouse>(Handle(), *input_, *view_);
  // The menus once the line, its engine side and its look exist; the command
  // core (the launcher, the window control, the clipboard grabber) and the
  // outside requests come later and are asked for when a menu runs.
  menus_ = std::make_unique<TLauncherMenus>(*this, TLauncherMenus::Parts{
      .input = *input_,
      .inputLine = *engineUi_,
      .launcherState = *engineUi_,
      .messages = *engineUi_,
      .desktop = *engineUi_,
      .view = *view_,
      .line = wordEdit_,
      .showHide = showHide_,
      .settings = settingsHost_,
      .notes = notesHost_,
      .launcher = [this]() -> TLauncher& { return core_.engine->Launcher(); },
      .windowControl = [this]() -> TWindowControl& { return core_.families->WindowControl(); },
      .clipboard = [this] { return core_.families->Substitute().clipboard; },
      .outsideRequests = [this]() -> InstanceRequestPort& { return *outsideRequests_; },
      .run = [this](const DoExecuteArgs& args) { RunTopLevel([this, args] { DoExecute(args); }); },
      .showToast = [this](const String& msg) { ShowToast(msg); },
      .addNewKeyword = [this](const String& name, const String& command, const String& parameters) {
        AddNewKeyWord(name, command, parameters);
      },
  });
  // The callbacks capture this reference by reference, which binds them to the menus object itself
  // and not to the local name. They stay valid after this function returns, as long as menus_
  // keeps the same object.
  TLauncherMenus& menus = *menus_;
  // The menus need the input and the input needs the menus. The input is therefore built without
  // them and given them here.
  input_->JoinMenus({
      .main = [&menus](POINT screen) { menus.PopupMainMenu(screen); },
      .item = [&menus] { menus.ShowInputItemMenu(); },
      .row = [&menus](int row, POINT screen) { menus.ShowListRowMenu(row, screen); },
      .shortcut = [&menus](int key, bool ctrl, bool alt, bool shift) {
        return menus.RunMainMenuShortcut(key, ctrl, alt, shift);
      },
      .help = [&menus] { menus.OpenHelpPage(); },
      .addKeyword = [&menus] { menus.AddKeywordFromLine(); },
  });
}

void TMainForm::SetDesign(const String& newskin, bool startup, bool allowsettop, const String& sender) {
  // A design asked for before the view exists is ignored.
  if (view_) view_->SetDesign(newskin, startup, allowsettop, sender);
}

void TMainForm::CommandWindowCreated() {
  // Safe mode starts without the start-up keys.
  if (!own_.safeMode) FireStartUpKeys();
}

// Sees the edit's messages before the control does. If EditMessage takes one, the control never
// gets it and EditMessageDone is not called; the rest go through the default handling first.
LRESULT CALLBACK TMainForm::WordEditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
  auto* self = reinterpret_cast<TMainForm*>(ref);
  try {
    if (self->input_ && self->input_->EditMessage(msg, wp, lp)) return 0;
  } catch (...) {
    // An exception must not leave a window procedure through the system's code. The message then
    // counts as handled, and the control does not see it.
    return 0;
  }
  const LRESULT r = DefSubclass(hwnd, msg, wp, lp);
  // Called after the default handling, because only then has the control changed its text or
  // selection. Cached values dropped earlier could be read again in their old state.
  if (self->input_) self->input_->EditMessageDone(msg);
  return r;
}

void TMainForm::ShowToast(const String& msg) {
  if (view_) view_->ShowToast(toast_, msg);
}

void TMainForm::OnTrayIcon(LPARAM notification) {
  // The tray notification is first reduced to one of three actions; notifications without a
  // meaning here end as None.
  switch (TrayActionFor(static_cast<unsigned>(notification))) {
    case TTrayAction::ShowLauncher:
      showHide_.ManageShowHide(true, false, kShowHideLockMs);
      break;
    case TTrayAction::OpenMenu: {
      // The menu closes when the user clicks elsewhere only while its owner is in front.
      ::SetForegroundWindow(Handle());
      // Works off the messages that coming to the front has queued before the menu opens. The
      // mouse position is read afterwards, so the menu appears where the pointer is now.
      Application().ProcessMessages();
      POINT pt{};
      ::GetCursorPos(&pt);
      menus_->PopupTrayMenu(pt);
      break;
    }
    case TTrayAction::None:
      break;
  }
}

void TMainForm::CloseFromMainLoop() {
  // The close waits for the workers, whose ends arrive as posted calls that a
  // nested pump does not handle, and then frees the lists that the handler
  // around the pump goes on using. Inside a pump it waits for the main loop.
  if (!Application().Pumping()) {
    RunFormClose(lifecycle_, Settings, flags_);
    return;
  }
  // Looks again every 20 ms. While a nested pump is still running the callback returns and leaves
  // the timer on.
  StartTimer(kDeferredCloseTimer, kDeferredCloseMs, [this] {
    if (Application().Pumping()) return;
    // Stopped before the close, which can take a while, so that a second firing cannot start it
    // again.
    StopTimer(kDeferredCloseTimer);
    RunFormClose(lifecycle_, Settings, flags_);
  });
}

// The engine's DoExecute is the execute path's exception wall.
bool TMainForm::DoExecute(const DoExecuteArgs& args) { return core_.engine && core_.engine->DoExecute(args); }

// Runs a job once no line is being executed. During the close, or before the engine exists, the
// job is dropped without notice. Callers must therefore not count on it having run when this
// returns, nor on it running at all.
void TMainForm::RunTopLevel(std::function<void()> job) {
  if (flags_.MainWindowClosing || !core_.engine) return;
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

void TMainForm::AddNewKeyWord(const String& name, const String& command, const String& parameters) {
  // Adds nothing to the keyword list itself: the prepared keyword goes to the settings host.
  settingsHost_.Open({0, {}, {}, MakeNewKeyword(name, command, parameters)});
}

// Offers each message to the clipboard viewer and then to the mouse handling; whichever takes it
// supplies the result through chainResult. Only what both leave is sorted by the switch. The
// members tested for null here are made during or after the window's creation, and messages can
// arrive before that.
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
      // The request is answered with 0 even when it is ignored, during the close or before the
      // responder exists.
      if (!flags_.MainWindowClosing && outsideRequests_) HandleInstanceMessage(*outsideRequests_, msg);
      return 0;
    case WM_COMMAND:
      // For a control's notice, lp holds its window and the high word of wp the code. Other
      // controls and notices go to the base form.
      if (reinterpret_cast<HWND>(lp) == wordEdit_ && HIWORD(wp) == EN_CHANGE && input_) {
        input_->EditChanged();
        return 0;
      }
      return TForm::OnMessage(msg, wp, lp);
    case WM_CTLCOLOREDIT:
      // The returned brush paints the line's background, and the text colour depends on whether
      // the input is marked as failed.
      if (reinterpret_cast<HWND>(lp) == wordEdit_ && view_ && engineUi_)
        return reinterpret_cast<LRESULT>(view_->InputColours(reinterpret_cast<HDC>(wp), engineUi_->InputInFailColour()));
      return TForm::OnMessage(msg, wp, lp);
    case WM_ERASEBKGND:
      // Claims the background as erased, so that Windows does not fill it before Paint draws and
      // cause a flicker.
      return 1;
    case WM_ACTIVATE:
      // Runs on activation by click or otherwise, and moves the keyboard focus from the launcher
      // to its line so that typing can start at once.
      if (LOWORD(wp) != WA_INACTIVE) {
        showHide_.FormActivate();
        if (wordEdit_) ::SetFocus(wordEdit_);
      }
      return TForm::OnMessage(msg, wp, lp);
    case WM_MOVE:
      // The result window stays under the launcher, the alpha window with it.
      if (CmdForm && CmdForm->HandleAllocated() && CmdForm->Visible()) CmdForm->SetListPos();
      if (view_) view_->FollowMainWindow();
      return TForm::OnMessage(msg, wp, lp);
    case WM_ACTIVATEAPP:
      // wp is nonzero when this program becomes the active one and zero when another takes over.
      // This concerns the whole program, while WM_ACTIVATE above concerns this window.
      if (wp) showHide_.AppActivate();
      else showHide_.AppDeactivate();
      return TForm::OnMessage(msg, wp, lp);
    case WM_HOTKEY:
      // wp carries the hotkey's id, which the lookup passed along turns into its key.
      if (!flags_.MainWindowClosing && hotkeyResponder_)
        HandleHotkeyMessage(static_cast<int>(wp), Settings, *hotkeyResponder_,
                            [this](int id) { return hotkeyMgr_.FindKeyByAtom(id); });
      return 0;
    case WM_MYICON:
      if (!flags_.MainWindowClosing) OnTrayIcon(lp);
      return 0;
    case WM_QUERYENDSESSION: {
      // The base form answers first, because the decision to save depends on whether the session
      // may end.
      const LRESULT result = TForm::OnMessage(msg, wp, lp);
      if (SaveOnQueryEndSession(flags_, result != 0)) SaveSettings();
      return result;
    }
    case WM_PAINT: {
      // Without a view the base form must handle the message: an update region that is never
      // validated makes Windows send WM_PAINT again and again.
      if (view_) view_->Paint();
      else TForm::OnMessage(msg, wp, lp);
      // Posted instead of called, so that the work runs after this painting is finished and not
      // inside it.
      if (flags_.SendToPending)
        Application().Post([this] { RunFirstPaint(lifecycle_, flags_); });
      return 0;
    }
    case WM_CLOSE:
      // Returns 0 without the default handling, which would destroy the window at once, even
      // inside a nested pump.
      CloseFromMainLoop();
      return 0;
    default:
      // The number of this message is registered at run time, so it cannot be a case label.
      // Explorer sends it when the taskbar is made anew, and icons added before that are gone.
      if (msg == TaskbarCreatedMessage() && tray_) tray_->TaskbarCreated(kApplicationTitle, Settings);
      return TForm::OnMessage(msg, wp, lp);
  }
}

}  // namespace qx
