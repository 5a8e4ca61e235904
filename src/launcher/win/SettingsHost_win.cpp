/*
 * Carries out what the settings dialog asks of the running program. Most calls go straight to a
 * launcher part, fetched through launcher_ at the moment of use, or to a subsystem in parts_;
 * several read or write the global Settings and KeywordList. The import and index calls go to the
 * workers, which JoinWorkers must supply first. Once the dialog closes, AfterSettingsDialog cleans
 * up the keywords, applies the design, priority and hotkey, and saves.
 */
#include "launcher/win/SettingsHost_win.h"

#include "cmdwindow/BrowserHost.h"
#include "cmdwindow/win/CmdForm.h"
#include "engine/Execute.h"
#include "engine/Hotkeys.h"
#include "engine/Launch.h"
#include "engine/Report.h"
#include "engine/win/Report_win.h"
#include "launcher/win/LauncherShowHide_win.h"
#include "launcher/win/LauncherWindowHosts.h"
#include "launcher/win/LauncherInput_win.h"
#include "launcher/win/LauncherView_win.h"
#include "launcher/win/MainFormLifecycle_win.h"
#include "launcher/win/NotesHost_win.h"
#include "store/GlobalLists.h"
#include "store/SettingsFile.h"
#include "store/win/ClipboardViewer_win.h"
#include "support/Messages.h"
#include "support/TextFile.h"
#include "ui/InputBox.h"
#include "ui/Dpi.h"
#include "ui/WinText.h"

namespace qx {

void TSettingsHost::Open(TSettingsOpening opening) { OpenSettingsDialog(std::move(opening), *this); }

HWND TSettingsHost::OwnerWindow() { return launcher_.window(); }

void TSettingsHost::LeaveTopmost() { launcher_.view().ApplyTopmost(false); }

String TSettingsHost::VersionText() { return GetVersionText(); }

bool TSettingsHost::ScaledBuild() { return IsScaledBuild(); }

// Runs the closing steps in order: unnamed new keywords are dropped first, so the design, the icon
// and the save that follow work on the cleaned list.
void TSettingsHost::AfterSettingsDialog(bool centerChanged) {
  // Keywords added and never named go again, with a hotkey the editor gave them.
  for (int i = KeywordList.Count() - 1; i >= 0; --i) {
    // Counting down keeps the indexes valid: deleting entry 4 moves entry 5 into its place, and
    // that one has already been checked.
    if (!KeywordList[i]->IsDefault()) continue;
    // The hotkey goes first, while the list entry still leads to the keyword it belongs to.
    parts_.hotkeys.Remove(KeywordList[i]);
    KeywordList.Delete(i);
  }
  launcher_.view().SetDesign(u"", false, true, u"");
  launcher_.input().SetIconForCurrentWord();
  // A priority of 2 leaves the process priority untouched.
  if (Settings.priority != 2) parts_.lifecycle.SetMainPriority(Settings.priority);
  if (Settings.hotkey != 0) {
    // Released before registering, so the previous combination does not stay active beside the new
    // one.
    parts_.lifecycle.UnregisterMainHotkey();
    parts_.lifecycle.RegisterMainHotkey(Settings.hotkeyadd, Settings.hotkey);
  }
  launcher_.saveSettings();
  if (centerChanged && Settings.center != 0) launcher_.showHide().CenterLauncher();
  for (int i = 0; i < KeywordList.Count(); ++i) {
    // Keywords with an empty name that are not in the default state survive the cleanup above.
    // They are kept and only reported, with one warning however many there are.
    if (!KeywordList[i]->keywords.empty()) continue;
    ::MessageBoxW(launcher_.window(),
                  L"A keyword with no name was detected, this can cause problems with auto-completion. Please give "
                  L"the keyword a name.",
                  L"Warning", MB_OK);
    break;
  }
}

HotkeyPort& TSettingsHost::KeywordHotkeys() { return parts_.keywordHotkeys; }

String TSettingsHost::LauncherInputText() { return launcher_.inputLine().InputText(); }

// The opener and the pages object live for this call only. Two of the links build their address
// here and pass the wait setting themselves; the others leave both to the pages object.
void TSettingsHost::OpenLink(TSetupLink link) {
  TLaunchOpener opener(launcher_.engine().Launcher());
  TMakerPages pages(opener, Settings);
  switch (link) {
    case TSetupLink::CheckVersion: pages.CheckVersion(); break;
    case TSetupLink::WebSite: pages.WebSite(); break;
    case TSetupLink::Documentation: pages.OpenHelp(u""); break;
    case TSetupLink::SettingsHelp: pages.OpenSettingsHelp(u""); break;
    case TSetupLink::ParamHelp: pages.OpenHelp(u"#param"); break;
    case TSetupLink::BrowserCommandsHelp: pages.OpenHelp(u"#internalbrowser"); break;
    case TSetupLink::BrowserBuilding: opener.OpenPage(MakerPageUrl(u"/internalbrowser"), Settings.dontwait); break;
    case TSetupLink::MoreSkins: pages.MoreSkins(); break;
    case TSetupLink::SkinEditor: opener.OpenPage(MakerPageUrl(u"/editor"), Settings.dontwait); break;
  }
}

// GetSystemMetrics returns 0 when it fails, so the count is held at 1 or more.
int TSettingsHost::MonitorCount() { return std::max(1, ::GetSystemMetrics(SM_CMONITORS)); }

std::optional<TNotesGeometry> TSettingsHost::NotesWindowGeometry() {
  // Without a notes window there is no geometry to report, which the empty result tells apart from
  // a window at position 0.
  NotesWindowPort* window = launcher_.notes().Notes().Window();
  if (!window) return std::nullopt;
  return window->Geometry();
}

TNotes& TSettingsHost::Notes() { return launcher_.notes().Notes(); }

// The dialog's close dismisses a start page the command window holds.
void TSettingsHost::ResetStartPage(bool) {
  if (TBrowserHost* b = launcher_.browser()) b->DismissStartPage();
}

// --- While the dialog is open ---------------------------------------------------

namespace {
// A modal box disables its owner, so the open dialog must be the owner for the box to block it.
// The launcher's window stands in while the dialog has no window.
HWND DialogOwner(HWND fallback) { return SetupForm && SetupForm->HandleAllocated() ? SetupForm->Handle() : fallback; }
}  // namespace

// The old combination is given up before the new one is tried, so after a false result it is no
// longer registered either.
bool TSettingsHost::RegisterMainHotkey(int modifiers, int key) {
  parts_.lifecycle.UnregisterMainHotkey();
  return parts_.lifecycle.RegisterMainHotkey(modifiers, key);
}

void TSettingsHost::StopKeyboardHooks() { parts_.lifecycle.StopAllHooks(); }

void TSettingsHost::StartKeyboardHook(int mode, int twiceTimeMs) { parts_.lifecycle.StartHook(mode, twiceTimeMs); }

void TSettingsHost::SetStartWithWindows(bool on) {
  TRegistryRunKey key;
  RegStartUp(on, ModuleFilePath(), key);
}

void TSettingsHost::SetSendToShortcut(bool on) { SetProgramShortcut(on, String(kApplicationTitle)); }

void TSettingsHost::SetClipboardSniffer(bool on) {
  // Leaving is attempted only while the viewer is in the chain, so switching off twice is
  // harmless.
  if (on) parts_.clipViewer.Join(launcher_.window());
  else if (parts_.clipViewer.InChain()) parts_.clipViewer.Leave();
}

void TSettingsHost::ClearClipboardHistory() { parts_.subsystems.ClearClipboardHistory(); }

void TSettingsHost::RemoveCommandWindowBrowser() {
  if (TBrowserHost* browser = launcher_.browser()) browser->RemoveBrowser();
}

bool TSettingsHost::DeleteBrowserData() {
  const String folder = GetAppDataFolder() + u"EBWebView";
  DeleteFolderSilent(folder);
  // Judged by what is left on disk rather than by the delete call: a file still in use keeps the
  // folder and gives false, while a folder that never existed gives true.
  return !DirectoryExists(folder);
}

ImportSourcePort& TSettingsHost::ImportNet() { return parts_.importSource; }

String TSettingsHost::RunConfiguredImport() {
  // Needs JoinWorkers to have run; the index calls further down test for that, this one does not.
  return workers_->ImportKeywordsFromSource();
}

// --- The keyword editor panel ---------------------------------------------------

void TSettingsHost::RunKeywordTest(const TExeWord& word, bool elevated) {
  DoExecuteArgs args;
  // Passed by address, so the word must live until execute returns.
  args.forcedexeword = &word;
  args.forcerunas = elevated;
  // Keeps test runs out of the command history.
  args.forcenohist = true;
  launcher_.execute(args);
}

bool TSettingsHost::AddOrUpdateKeywordHotkey(int key, int modifiers, TExeWord& word) {
  return parts_.hotkeys.AddOrUpdate(key, modifiers, &word);
}

void TSettingsHost::RemoveKeywordHotkey(TExeWord& word) { parts_.hotkeys.Remove(&word); }

UniqueIcon TSettingsHost::KeywordIcon(const String& name) { return launcher_.view().IconForText(name); }

String TSettingsHost::IndexedItemPath(const String& name) {
  // Searches the index cache by name; no match gives an empty path.
  const std::unique_ptr<TMyShellItem> item = FindIndexedAppItem(name, IndexList.get(), Settings.resolveindexed);
  return item ? item->path : String();
}

std::optional<DropPort::TShortcut> TSettingsHost::ReadShortcut(const String& path) {
  // Uses the same reader as dropped files, so an unreadable shortcut also shows its message to the
  // user.
  return launcher_.input().Drops().ReadShortcut(path);
}

void TSettingsHost::WriteSettingsNow() { launcher_.saveSettings(); }

void TSettingsHost::ResetSettingsToDefaults() {
  const TSaveResult saved = WriteSettings(true);
  // A failed write is reported only when it is marked as the first failure, and the read below
  // goes ahead either way.
  if (!saved.ok() && saved.firstFailure) Inform(saved.message);
  // The callbacks answer Ignore to a recovery question and swallow messages, so the reset does not
  // stop to ask anything.
  ReadSettings(true, TSettingsReadUi{[](const String&, const String&) { return TRecoveryChoice::Ignore; },
                                     [](const String&) {}});
}

void TSettingsHost::ApplyDesign() { launcher_.view().SetDesign(u"", false, true, u""); }

bool TSettingsHost::CommandWindowExists() { return launcher_.list().CommandWindowExists(); }

std::optional<String> TSettingsHost::ChoosePinFile() {
  if (!launcher_.list().CommandWindowExists()) return std::nullopt;
  return CmdForm->ChoosePinFile();
}

void TSettingsHost::ShowPinImage(const String& previousFile) {
  if (launcher_.list().CommandWindowExists()) CmdForm->SetPinImage(true, previousFile);
}

bool TSettingsHost::Confirm(const String& question) { return SetupConfirm(DialogOwner(launcher_.window()), question); }

void TSettingsHost::Inform(const String& text) { SetupInform(DialogOwner(launcher_.window()), text); }

std::optional<String> TSettingsHost::AskText(const String& caption, const String& prompt, const String& value) {
  return InputBox(DialogOwner(launcher_.window()), caption, prompt, value);
}

std::optional<String> TSettingsHost::PickFile(const String& filter) {
  return SetupPickFile(DialogOwner(launcher_.window()), filter);
}

void TSettingsHost::StartIndexRefresh(bool force) {
  // Before the workers are joined, a refresh request does nothing and the query below answers
  // false.
  if (workers_) workers_->StartIndexRefresh(force);
}

bool TSettingsHost::IndexWorkerRunning() {
  return workers_ && workers_->Running(TWorkerKind::IndexCacher);
}

// The settings are copied here, on the main thread; the job runs on the test
// scan's thread.
TTestScanJob TSettingsHost::TestScanJob(const TScanRow& row) {
  // Only these three values are taken over; other fields keep the defaults of TScanSettings.
  TScanSettings settings;
  settings.indexmode = Settings.indexmode;
  settings.includehidden = Settings.includehidden;
  settings.nolistprogramsiconcache = Settings.nolistprogramsiconcache;
  const TIndexPorts ports{parts_.scan, parts_.indexSystem, &PassesScanExcludeList};
  // Row and settings are captured by value, so later edits in the dialog do not reach a running
  // scan; stop is how the caller ends it early.
  return [row, settings, ports](const std::atomic<bool>& stop) { return RunTestScan(row, settings, ports, stop); };
}

}  // namespace qx
