// The command families assembled: each family with its Windows side, and
// one bridge that turns the families' many small ports into calls on the
// input line or the main window's host interfaces.
#include "launcher/win/CommandFamilies.h"

#include <utility>

#include "engine/AnswerTokens.h"
#include "engine/BrowserTokens.h"
#include "engine/ClipboardTokens.h"
#include "engine/Report.h"
#include "engine/SwitchTokens.h"
#include "engine/TextMacros.h"
#include "engine/TokenFamilyPorts.h"
#include "engine/WindowTokens.h"
#include "engine/win/Alarms_win.h"
#include "engine/win/AnswerTokens_win.h"
#include "engine/win/DeferredPower_win.h"
#include "engine/win/InfoVariables_win.h"
#include "engine/win/Report_win.h"
#include "engine/win/SystemTokens_win.h"
#include "engine/win/TextDesktop_win.h"
#include "engine/win/WindowControl_win.h"
#include "launcher/win/BrowserCommands_win.h"
#include "store/SettingsFile.h"
#include "support/tools.h"

namespace qx {

namespace {

// The alarm host, the time macro, the grabber and the clipboard tokens all take the time from
// here, so they cannot disagree about the clock.
TDateTime LocalClock() { return LocalNow(); }

// One object for all the small launcher ports of the families: each method
// is a straight call on the input line, a host, or a family that does the work.
class THostBridge final : public TokenLauncherPort,
                          public InterpreterUiPort,
                          public WindowTokensUiPort,
                          public LauncherWindowPort,
                          public WindowPort,
                          public SwitchPort,
                          public DashUiPort,
                          public AlarmHostPort,
                          public MaintenancePort {
 public:
  // The report port takes the main window's handle here and is not given it again, so that window
  // must exist before the bridge is built. The data folder is copied, while settings and input
  // line stay references to the caller's objects.
  THostBridge(const TLauncherWindowHosts& hosts, TFamilyInputLine& input, TSettings& settings,
              const TCommandFamilyOptions& options)
      : hosts_(hosts),
        input_(input),
        settings_(settings),
        dataFolder_(options.dataFolder),
        report_(hosts.state.MainWindowHandle()) {}

  // The window control takes the bridge in its own constructor and the bridge calls the control
  // back, so one side of the circle has to be joined late. Until this has run, ShowPinnedToast and
  // WriteReport would go through null pointers; Impl calls it in its constructor body, before
  // anything can reach the ports.
  void Join(TWindowControl* control, OpenTargetPort* opener) {
    control_ = control;
    opener_ = opener;
  }
  // Comes later than Join, because the launcher belongs to the engine and the engine is built from
  // ports that already point here. Until then LaunchFolder does nothing.
  void SetLauncher(TLauncher* launcher) { launcher_ = launcher; }

  // TokenLauncherPort
  void ShowAnswer(const String& text) override { input_.SetNewWord(text, true); }
  void ShowToast(const String& text) override { hosts_.messages.ShowToast(text); }
  void SetStatePanel() override { hosts_.messages.SetStatePanel(); }
  void WriteSettings() override { hosts_.subsystems.SaveSettings(); }
  void ClearInput() override { input_.ResetCurrentSearch(); }
  void ShowMessage(const String& text) override { hosts_.messages.ShowMessage(text); }
  void UpdateBadges() override { hosts_.messages.UpdateBadges(); }

  // InterpreterUiPort
  void HideDropDownList() override { hosts_.layout.HideDropDownList(); }
  void ShowError(const String& text) override { hosts_.messages.ShowError(text); }

  // WindowTokensUiPort
  WindowHandle GetPrevForegroundWindow() override { return FromHwnd(hosts_.state.ForegroundBeforeShow()); }
  WindowHandle StoredPrevForegroundWindow() override { return FromHwnd(hosts_.state.StoredForegroundBeforeShow()); }
  WindowHandle MainWindowHandle() override { return FromHwnd(hosts_.state.MainWindowHandle()); }
  // This one-argument form passes true for selectAll; the two-argument form for the dash commands
  // leaves that choice to the caller.
  void SetNewWord(const String& text) override { input_.SetNewWord(text, true); }
  void ShowTextInMemo(const String& text) override { input_.ShowTextInMemo(text); }

  // LauncherWindowPort
  TRect LauncherBounds() override { return hosts_.layout.LauncherBounds(); }
  int LauncherClientWidth() override { return hosts_.layout.LauncherClientWidth(); }
  int CommandWindowClientHeight() override { return hosts_.commandWindow.CommandWindowClientHeight(); }
  bool CommandWindowVisible() override { return hosts_.commandWindow.CommandWindowVisible(); }
  void SetLauncherPosition(int left, int top) override { hosts_.layout.SetLauncherPosition(left, top); }
  void ApplyDesign(const String& sender, int listHeight) override { hosts_.layout.ApplyDesign(sender, listHeight); }
  void DisplayList() override { hosts_.commandWindow.DisplayList(); }
  int ListBorderSize() override { return hosts_.commandWindow.ListBorderSize(); }
  int ScaleDpi(int value) override { return hosts_.layout.ScaleDpi(value); }
  void SaveSettingsFile() override { hosts_.subsystems.SaveSettings(); }
  void ResetCurrentSearch() override { input_.ResetCurrentSearch(); }

  // WindowPort
  void MinimizeAllWindows() override { (void)qx::MinimizeAllWindows(); }
  // The qx:: prefix is needed: inside the class the bare name finds this method first, and the
  // call would repeat itself without end.
  void UndoMinimizeAll() override { (void)qx::UndoMinimizeAll(); }
  void RememberForegroundWindow() override { hosts_.state.RememberForegroundWindow(); }

  // SwitchPort
  void ShowIfInactive() override { hosts_.layout.ShowIfInactive(); }
  // Two ports want a design pass without arguments, this one and SetDesign; both send an empty
  // sender and a list height of -1, so a change to one belongs in the other too.
  void ApplyDesign() override { hosts_.layout.ApplyDesign(String(), -1); }
  void StartConfiguredHooks() override { hosts_.subsystems.StartConfiguredHooks(); }
  void SetIncognitoMode(bool on, bool toast) override { hosts_.subsystems.SetIncognitoMode(on, toast); }
  void ShowPinnedToast() override { control_->ShowPinnedToast(); }
  bool CommandWindowExists() override { return hosts_.commandWindow.CommandWindowExists(); }
  void SetPinImage(bool boundsCheck, const String& previousFile) override {
    hosts_.commandWindow.SetPinImage(boundsCheck, previousFile);
  }
  std::optional<String> ChoosePinFile() override { return hosts_.commandWindow.ChoosePinFile(); }

  // DashUiPort
  void SelectAllInput() override { input_.SelectAllInput(); }
  void SetNewWord(const String& text, bool selectAll) override { input_.SetNewWord(text, selectAll); }
  void OpenSettingsTask(TSettingsTask task) override { hosts_.dialogs.OpenSettingsTask(task); }
  void OpenSettingsItem(const TMyOpenSettingsItem& item) override { hosts_.dialogs.OpenSettingsItem(item); }
  void AddNewKeyWord(const String& name, const String& command, const String& parameters) override {
    hosts_.dialogs.AddNewKeyWord(name, command, parameters);
  }
  void SetDesign() override { hosts_.layout.ApplyDesign(String(), -1); }
  void OpenSettingsFileAfterShutdown() override { hosts_.subsystems.OpenSettingsFileAfterShutdown(); }
  void CloseMainWindow() override { hosts_.state.CloseMainWindow(); }
  void OpenNotes(const String& text) override { hosts_.dialogs.OpenNotes(text); }
  void PopupMainMenuAtInput() override { hosts_.dialogs.PopupMainMenuAtInput(); }
  void WriteReport() override {
    (void)qx::WriteReport(report_, *opener_, settings_, dataFolder_, ReportCountsFromGlobals());
  }

  // AlarmHostPort
  TDateTime Now() override { return LocalClock(); }
  void Answer(const String& text) override { input_.SetNewWord(text, true); }
  void SetAlarmTimerEnabled(bool enabled) override { hosts_.subsystems.SetAlarmTimerEnabled(enabled); }
  bool Closing() override { return hosts_.state.Closing(); }
  void ShowLauncher() override { hosts_.layout.ShowLauncher(); }
  void Beep() override { DefaultBeep(); }
  void MessageBoxWithAppIcon(const String& caption, const String& text) override {
    qx::MessageBoxWithAppIcon(hosts_.state.MainWindowHandle(), caption, text);
  }

  // MaintenancePort
  bool StartIndexRefresh(bool force) override { return hosts_.subsystems.StartIndexRefresh(force); }
  void EnableIndexProgressTimer() override { hosts_.subsystems.EnableIndexProgressTimer(); }
  String RefreshUwpApps() override { return qx::RefreshUwpApps(dataFolder_ + u"Apps", true, false); }
  // The options are gathered afresh for each backup, so it works with the current settings,
  // shutdown count and notes rather than with values from start-up.
  void BackupDataFiles(bool force) override {
    TBackupOptions options;
    options.backup = settings_.backup;
    options.shutdowns = settings_.shutdowns;
    options.notesFile = hosts_.dialogs.NotesLocation();
    options.notesMemoLines = hosts_.dialogs.NotesMemoLines();
    qx::BackupDataFiles(dataFolder_, force, options);
  }
  String DataFolder() override { return dataFolder_; }
  // The folder goes through the program's own launch routine as a command with the wanted show
  // state. A failed launch is not reported to the caller, and before the engine is joined the
  // request is dropped.
  void LaunchFolder(const String& folder, int showState) override {
    if (!launcher_) return;
    LaunchRequest r;
    r.command = folder;
    r.showCmd = showState;
    (void)launcher_->LaunchCommand(r);
  }

 private:
  TLauncherWindowHosts hosts_;
  TFamilyInputLine& input_;
  TSettings& settings_;
  String dataFolder_;
  TWinReportPort report_;
  // These three pointers are borrowed. The first two refer to members of the same Impl and the
  // last to the engine's launcher, so none of them is deleted here.
  TWindowControl* control_ = nullptr;
  OpenTargetPort* opener_ = nullptr;
  TLauncher* launcher_ = nullptr;
};

// The launch routine as an opener, once the engine that owns it exists.
class TLateOpener final : public OpenTargetPort {
 public:
  // The dash commands and the bridge hold this object's address from construction on, so the real
  // opener can be put in behind them without telling either. Folder and page requests that come
  // before this call are ignored.
  void Attach(TLauncher& launcher) { real_ = std::make_unique<TLaunchOpener>(launcher); }
  void OpenFolder(const String& folder) override {
    if (real_) real_->OpenFolder(folder);
  }
  void OpenPage(const String& url, bool async) override {
    if (real_) real_->OpenPage(url, async);
  }

 private:
  std::unique_ptr<TLaunchOpener> real_;
};

// Gives the text macros the two values the program itself must supply. The time is formatted with
// the custom format held in the settings at the moment of the call, so a changed format counts
// from the next macro on.
class TMacroSystem final : public TWinTextMacroSystem {
 public:
  TMacroSystem(const TSettings& settings, TInfoVariables& info) : settings_(settings), info_(info) {}
  String TimeText() override { return TimeAnswerText(settings_.customtime, LocalClock()); }
  String LocalIPs() override { return info_.GetLocalIPs(false); }

 private:
  const TSettings& settings_;
  TInfoVariables& info_;
};

// Lets the text grabber work on the launcher's own input line as well as on other windows: the
// base class gets the two window handles, and the overrides answer from the hosts and the input
// line.
class TGrabSystem final : public TWinGrabSystem {
 public:
  TGrabSystem(TLauncherStateHost& state, TLauncherLayoutHost& layout, TFamilyInputLine& input)
      : TWinGrabSystem(state.ApplicationWindowHandle(), state.MainWindowHandle()),
        state_(state),
        layout_(layout),
        input_(input) {}
  bool ProgramActive() override { return state_.IsAppActive(); }
  bool MainFormActive() override { return state_.MainWindowActive(); }
  TDateTime Now() override { return LocalClock(); }
  String CopyInputSelection() override { return input_.CopyInputSelection(); }
  void CutInputSelection() override { input_.CutInputSelection(); }
  void PasteIntoInput() override { input_.PasteIntoInput(); }
  void ShowWithText(const String& text) override {
    layout_.ShowLauncher();
    input_.SetNewWord(text, true);
  }
  void CaretToInputStart() override { input_.CaretToInputStart(); }

 private:
  TLauncherStateHost& state_;
  TLauncherLayoutHost& layout_;
  TFamilyInputLine& input_;
};

// The base class is given the main window once, but the target window is asked for at each use,
// because the window that was in front before the launcher differs from one showing to the next.
class TClipboardTokenSystem final : public TWinClipboardTokenSystem {
 public:
  explicit TClipboardTokenSystem(const TLauncherWindowHosts& hosts)
      : TWinClipboardTokenSystem(hosts.state.MainWindowHandle()), hosts_(hosts) {}
  HWND TargetWindow() override { return hosts_.state.ForegroundBeforeShow(); }
  bool ProgramActive() override { return hosts_.state.IsAppActive(); }
  TDateTime Now() override { return LocalClock(); }
  void OpenNotes(const String& text) override { hosts_.dialogs.OpenNotes(text); }
  void ClearClipboardHistory() override { hosts_.subsystems.ClearClipboardHistory(); }
  void ShowEditWindow(bool keepText) override { hosts_.dialogs.ShowEditWindow(keepText); }
  void ShowIfInactive() override { hosts_.layout.ShowIfInactive(); }

 private:
  TLauncherWindowHosts hosts_;
};

// Takes over just the plain values. The settings, the opener and the menu delay are handed to the
// dash commands as separate constructor arguments.
DashOptions DashOptionsFrom(const TCommandFamilyOptions& o) {
  DashOptions d;
  d.dataFolder = o.dataFolder;
  d.exeFolder = o.exeFolder;
  d.highDpiBuild = o.highDpiBuild;
  d.bits32 = o.bits32;
  return d;
}

}  // namespace

// Members are declared in construction order: every family comes after the
// ports it holds references to.
struct TCommandFamilies::Impl {
  // The hosts are copied: the struct the caller gives may be a temporary,
  // the objects it refers to are not.
  Impl(const TLauncherWindowHosts& h, TFamilyInputLine& input, const TCommandFamilyOptions& o)
      : hosts(h),
        settings(*o.settings),
        bridge(hosts, input, settings, o),
        winSystem([&state = hosts.state](WindowHandle w) { return state.IsProgramWindow(ToHwnd(w)); }),
        control(winSystem, &bridge, settings),
        windowTokens(WindowTokenPorts{&control, &winSystem, &bridge, &bridge, &bridge}),
        ownSystemActions(o.systemActions ? nullptr
                                         : std::make_unique<TWinSystemActions>(
                                               hosts.state.ApplicationWindowHandle(),
                                               hosts.state.MainWindowHandle(),
                                               [&state = hosts.state] { state.ProcessMessages(); })),
        systemTokens(o.systemActions ? *o.systemActions : *ownSystemActions, bridge, bridge),
        switchTokens(settings, bridge, bridge),
        info(infoSystem),
        answerSystem([this] { return info.GetLocalIPs(false); }),
        answerTokens(settings, answerSystem, bridge),
        browserCommands(hosts.commandWindow, hosts.layout, input, *o.browser),
        browserTokens(settings, browserCommands),
        clip(hosts.state.MainWindowHandle()),
        macroSystem(settings, info),
        grabSystem(hosts.state, hosts.layout, input),
        macros(macroSystem, o.clipHistory),
        grabber(grabSystem, clip, TGrabData{&ClipboardTracking, &KeywordList, &settings, &substitute}),
        clipboardSystem(hosts),
        clipboardTokens(clipboardSystem, clip, macros, grabber, macroSystem, o.clipHistory),
        sounds(settings, player, o.exeFolder, o.startFolder),
        timing(settings, bridge, sounds),
        dash(settings, bridge, opener, o.menuDelay, DashOptionsFrom(o)),
        ownPower(o.power ? nullptr
                         : std::make_unique<TWinPowerActions>(hosts.state.ApplicationWindowHandle(),
                                                              hosts.state.MainWindowHandle())),
        power(o.power ? *o.power : *ownPower) {
    // Both addresses belong to members that are constructed after the bridge, so they are joined
    // here, when all members exist.
    bridge.Join(&control, &opener);
    // The grabber and the interpreter hold the address of this struct, not a copy, so what is
    // filled in here and later in Connect reaches them. The grabber already received that address
    // while these fields were still unset, so its constructor must not use them.
    substitute.clipboard = &grabber;
    substitute.windows = &bridge;
    substitute.sound = &sounds;
    // Points at the live setting, so substitution follows a change made while the program runs.
    // The settings object must therefore outlive the families.
    substitute.ceFileFolders = &settings.cefilefolders;
  }

  // C++ initialises members in the order of these declarations, whatever the order of the
  // initialiser list. The hosts and settings come first because nearly everything below is built
  // from them.
  TLauncherWindowHosts hosts;
  TSettings& settings;
  SubstitutePorts substitute;  // launcher joined once the engine exists
  THostBridge bridge;

  TWinWindowSystem winSystem;
  TWindowControl control;
  TWindowTokens windowTokens;

  // Stays empty when the caller supplies its own system actions. It must stand before
  // systemTokens, whose initialiser dereferences it in the other case.
  std::unique_ptr<TWinSystemActions> ownSystemActions;
  TSystemTokens systemTokens;
  TSwitchTokens switchTokens;

  TWinInfoSystem infoSystem;
  // Shared by the information line, the answer tokens and the macros. It needs infoSystem before
  // it, and macroSystem after it keeps a reference to it.
  TInfoVariables info;
  TWinAnswerSystem answerSystem;
  TAnswerTokens answerTokens;
  TBrowserCommands browserCommands;  // launch routine joined once the engine exists
  TBrowserTokens browserTokens;

  TWinClipboardText clip;
  TMacroSystem macroSystem;
  TGrabSystem grabSystem;
  TTextMacros macros;
  TTextGrabber grabber;
  TClipboardTokenSystem clipboardSystem;
  TClipboardTokens clipboardTokens;

  // The player serves the sounds and the sounds serve the timing commands, so these three are
  // built in this order and destroyed in the reverse one.
  TMciPlayer player;
  TEventSounds sounds;
  TTimingCommands timing;

  // Built before the dash commands that refer to it, yet it opens nothing until Connect attaches
  // the launcher.
  TLateOpener opener;
  TDashCommands dash;

  // Must precede the reference below, which is bound to this object when no power port was given.
  // With a port from the caller it stays null and no real power actions are created.
  std::unique_ptr<TWinPowerActions> ownPower;
  PowerPort& power;
  std::unique_ptr<TDeferredPower> deferred;  // once joined to the interpreter

  TWinVersionSource versionSource;
  TWinProcessPriority priority;
  // Tells the destructor whether this object made the program-wide installs, so families that were
  // built but never installed do not clear ports that others have set.
  bool installed = false;
};

// Leaves the object half joined: everything that depends on the launcher or on the interpreter is
// still missing until Connect. That is why the constructor is private and Assemble is the way in.
TCommandFamilies::TCommandFamilies(const TLauncherWindowHosts& hosts, TFamilyInputLine& input,
                                   const TCommandFamilyOptions& options)
    : impl_(std::make_unique<Impl>(hosts, input, options)) {}

// The program-wide pointers lead into Impl, so they are cleared in the body, which runs before
// impl_ is destroyed. Otherwise a later substitution or version query could reach freed memory.
TCommandFamilies::~TCommandFamilies() {
  if (impl_->installed) {
    InstallSubstitutePorts(nullptr);
    SetVersionSource(nullptr);
  }
}

TCommandCore TCommandFamilies::Assemble(const TLauncherWindowHosts& hosts, TFamilyInputLine& input,
                                        const TCommandFamilyOptions& options, const ExecuteData& data,
                                        ExecutePorts base) {
  TCommandCore core;
  // The constructor is private, which std::make_unique cannot get past, so the object is created
  // with new inside this member function.
  core.families.reset(new TCommandFamilies(hosts, input, options));
  TCommandFamilies& f = *core.families;
  core.interpreter = std::make_unique<TInternalCommands>(f.Interpreter());
  // base is this function's own copy, so filling it leaves the caller's struct unchanged. All of
  // this must happen before the engine is built from it.
  base.internal = core.interpreter.get();
  base.dash = &f.impl_->dash;
  base.sound = &f.impl_->sounds;
  base.macros = &f.impl_->macros;
  // The same clipboard object also serves the interpreter as its clipboard port, so both routes
  // share its state.
  base.paste = &f.impl_->clipboardTokens;
  core.engine = std::make_unique<TExecuteEngine>(data, base);
  f.Connect(*core.engine, *core.interpreter);
  // Returning moves the three owners, not the objects. The addresses exchanged above point into
  // heap objects and stay valid wherever the caller keeps the core.
  return core;
}

// Closes the gaps that construction had to leave, and must run before any command does. The joins
// are not undone when the engine goes, so no command or timer may drive the families after that.
void TCommandFamilies::Connect(TExecuteEngine& engine, TInternalCommands& interpreter) {
  Impl& m = *impl_;
  m.opener.Attach(engine.Launcher());
  m.bridge.SetLauncher(&engine.Launcher());
  m.browserCommands.SetLauncher(&engine.Launcher());
  // Substitution gets the engine itself, whereas the opener, the bridge and the browser commands
  // get the launcher inside it.
  m.substitute.launcher = &engine;
  // Built last because it needs the finished interpreter, where the stored power command is kept.
  // It acts through m.power, so a port supplied by the caller is used here too.
  m.deferred = std::make_unique<TDeferredPower>(interpreter, m.power);
}

// The result holds borrowed pointers into Impl, valid as long as the families live. It can be
// asked for before Connect, as Assemble does, because the addresses no longer change.
InterpreterPorts TCommandFamilies::Interpreter() const {
  Impl& m = *impl_;
  InterpreterPorts p;
  p.ui = &m.bridge;
  p.window = &m.windowTokens;
  p.system = &m.systemTokens;
  p.switches = &m.switchTokens;
  p.clipboard = &m.clipboardTokens;
  p.browser = &m.browserTokens;
  p.answers = &m.answerTokens;
  p.timing = &m.timing;
  p.substitute = &m.substitute;
  return p;
}

// Refers to the live struct, not a snapshot; its launcher field is filled only once Connect has
// run.
const SubstitutePorts& TCommandFamilies::Substitute() const { return impl_->substitute; }

void TCommandFamilies::InstallProgramWide() {
  Impl& m = *impl_;
  SetLocaleDateNames(UserDateNames());
  SetVersionSource(&m.versionSource);
  InstallSubstitutePorts(&m.substitute);
  // With the setting at 2 the process priority is left as it is; any other value, such as 1 or 3,
  // is passed on to be set.
  if (m.settings.priority != 2) SetMainPriority(m.settings.priority, m.priority);
  m.installed = true;
}

// Answers false without doing anything if the timer fires before the deferred power command has
// been joined.
bool TCommandFamilies::AfterCommandTimerFired(bool appClosing) {
  return impl_->deferred && impl_->deferred->AfterTimerFired(appClosing);
}

void TCommandFamilies::AlarmTimerFired() { impl_->timing.AlarmTimerTimer(); }

// Both settings are read at each call, so an edited syntax or time format shows the next time the
// line is drawn up.
String TCommandFamilies::InfoLineText() {
  return impl_->info.ExpandInfoVariables(impl_->settings.infosyntax, impl_->settings.infocustomtime);
}

TWindowControl& TCommandFamilies::WindowControl() { return impl_->control; }
TextMacroPort& TCommandFamilies::Macros() { return impl_->macros; }

}  // namespace qx
