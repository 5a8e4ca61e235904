#include "launcher/win/MainFormLifecycle_win.h"

#include "settings/win/SetupForm.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdlib>

#include "matching/Completion.h"
#include "support/Messages.h"
#include "cmdwindow/win/CmdForm.h"
#include "engine/Execute.h"
#include "engine/Hotkeys.h"
#include "engine/InstanceRequests.h"
#include "engine/win/Hotkeys_win.h"
#include "launcher/ProgramEntry.h"
#include "launcher/win/EngineWindow_win.h"
#include "launcher/win/LauncherShowHide_win.h"
#include "launcher/win/LauncherView_win.h"
#include "launcher/win/NotesHost_win.h"
#include "launcher/win/TrayIcon_win.h"
#include "store/GlobalLists.h"
#include "store/Incognito.h"
#include "store/Index.h"
#include "store/Lookup.h"
#include "store/SettingsFile.h"
#include "store/Workers.h"
#include "store/win/ClipboardViewer_win.h"
#include "support/MyIniFiles.h"
#include "support/MyShellCtrlsCore.h"
#include "support/SystemPorts.h"
#include "support/win/HookManager.h"
#include "support/win/tools_win.h"
#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/WinText.h"

namespace qx {

void TMainFormLifecycle::StopAllHooks() { StopKeyboardHooks(); }

void TMainFormLifecycle::StartHook(int mode, int twiceTimeMs) {
  StartKeyboardHook(mode, static_cast<uint32_t>(twiceTimeMs < 0 ? 0 : twiceTimeMs));
}

void TMainFormLifecycle::SeedRandom() { std::srand(static_cast<unsigned>(::GetTickCount64())); }

void TMainFormLifecycle::SetInputText(const String& text) { parts_.inputLine().SetInputText(text); }

void TMainFormLifecycle::RememberForegroundWindow() { parts_.showHide.RememberForegroundWindow(); }

void TMainFormLifecycle::ParseScanDirsAndTags() {
  // The scan folders were parsed with the settings; the tags follow the keywords.
  RebuildTagList();
}

void TMainFormLifecycle::ReadKeywords() {
  const bool pending = KeywordsPending();
  ReadPendingKeywords();
  // The hotkeys registered from the file before the keywords were built find
  // their keywords now.
  parts_.hotkeys.BindPending(KeywordList);
  if (pending) RebuildTagList();
}

void TMainFormLifecycle::SetMainPriority(int priority) {
  static constexpr DWORD kClasses[] = {HIGH_PRIORITY_CLASS, ABOVE_NORMAL_PRIORITY_CLASS, NORMAL_PRIORITY_CLASS,
                                       BELOW_NORMAL_PRIORITY_CLASS};
  if (priority >= 0 && priority <= 3) ::SetPriorityClass(::GetCurrentProcess(), kClasses[priority]);
}

void TMainFormLifecycle::ParseSourceOrders() { qx::ParseSourceOrders(); }

void TMainFormLifecycle::SetPopUpPosition() { parts_.showHide.SetPopUpPosition(); }

void TMainFormLifecycle::SetWindowPosition(int left, int top) {
  ::SetWindowPos(window_.Handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TMainFormLifecycle::SetHintHidePause(int ms) { parts_.view().SetHintHidePause(ms); }

void TMainFormLifecycle::SetDoubleBuffering(int drawmode) { parts_.view().SetDoubleBuffering(drawmode); }

void TMainFormLifecycle::SetDesign(const String& skinText) { parts_.setDesign(skinText, true, true, u""); }

void TMainFormLifecycle::LoadDefaultIcon() { parts_.view().LoadDefaultIcon(); }

void TMainFormLifecycle::FreeTitleHint() { parts_.view().FreeTitleHint(); }

void TMainFormLifecycle::FreeAlphaWindow() { parts_.view().FreeAlphaWindow(); }

void TMainFormLifecycle::AddTrayIcon() {
  if (joined_.tray) joined_.tray->AddIcon(kApplicationTitle);
}

void TMainFormLifecycle::PrepareInputLine() {
  // The input line got its brush and window procedure with the window.
  // Private browser data left by an earlier run goes now, unless the mode
  // is still on.
  if (TIncognitoFolder* folder = joined_.incognito) {
    folder->IncognitoDataPending = IsIncognitoFor(incognito::kPrivateBrowserData);
    folder->ClearIncognitoFolder(Settings.incognito, true);
  }
}

bool TMainFormLifecycle::RegisterMainHotkey(int modifiers, int key) {
  return parts_.hotkeyReg.RegisterHotkey(kMainHotkeyId, modifiers, key);
}

void TMainFormLifecycle::ShowWarning(const String& text, const String& caption) {
  ::MessageBoxW(nullptr, W(text), W(caption), MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}

void TMainFormLifecycle::RegisterAllHotkeys() {
  // Keywords not built yet have their hotkeys taken now, from the file: a
  // hotkey pressed before they are built waits in the queue for them.
  if (KeywordsPending()) {
    if (const auto pending = PendingKeywordHotkeys()) {
      parts_.hotkeys.RegisterPending(*pending);
      return;
    }
    ReadKeywords();
  }
  parts_.hotkeys.RegisterAllHotkeys(KeywordList);
}

void TMainFormLifecycle::SetArrowCursor() { parts_.desktop().SetDefaultCursor(); }

void TMainFormLifecycle::SuppressFirstShow() { parts_.showHide.SuppressFirstShow(); }

void TMainFormLifecycle::ManageShowHide(bool show, bool forceKeepInput, int lockMs) {
  parts_.showHide.ManageShowHide(show, forceKeepInput, lockMs);
}

void TMainFormLifecycle::CenterLauncher() { parts_.showHide.CenterLauncher(); }

void TMainFormLifecycle::GetWindowPosition(int& left, int& top) {
  RECT r{};
  ::GetWindowRect(window_.Handle(), &r);
  left = r.left;
  top = r.top;
}

void TMainFormLifecycle::GetDesktopSize(int& width, int& height) {
  width = ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
  height = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
}

bool TMainFormLifecycle::IndexHasSources() { return Settings.scanwindowsitems || ScanItemList != nullptr; }

void TMainFormLifecycle::LoadScanCache() {
  qx::LoadScanCache(GetAppDataFolder() + kScanCacheFileName, IndexList, parts_.own.safeMode);
}

void TMainFormLifecycle::StartIconCacher() {
  if (joined_.workers) joined_.workers->StartIconCacher();
}

void TMainFormLifecycle::StartIndexRefresh(bool force) {
  if (joined_.workers) joined_.workers->StartIndexRefresh(force);
}

void TMainFormLifecycle::StartInternetImport() {
  if (joined_.workers) joined_.workers->StartInternetImport();
}

void TMainFormLifecycle::JoinClipboardChain() {
  if (!parts_.own.safeMode) parts_.clipViewer.Join(window_.Handle());
}

void TMainFormLifecycle::ClearClipHistory() { ClipHistory.Clear(); }

void TMainFormLifecycle::ReadClipBoard() {
  if (!joined_.clipFile) return;
  joined_.clipFile->Read(ClipHistory, Settings.clipboardsniffer, Settings.clipboardhours, LocalNow(),
                        ClipTimeFormat(FormatSettings()));
  // From now on the saver may write the file: it holds what was read.
  if (joined_.workers) joined_.workers->ClipHistoryLoaded = true;
}

bool TMainFormLifecycle::AlarmPending() { return Settings.alarm != 0 || Settings.timer != 0; }

void TMainFormLifecycle::EnableAlarmTimer() { parts_.setAlarmTimerEnabled(true); }

void TMainFormLifecycle::OfferSendToWord() { GetSendToWord(parts_.outsideRequests(), true); }

void TMainFormLifecycle::CancelUwpRefresh() {
  // The first step of an accepted close: from here on the workers and the
  // scanners stop between entries.
  ShutdownStopRequested = true;
  UwpRefreshCancel = true;
}

void TMainFormLifecycle::StopTimers() {
  if (joined_.engine) joined_.engine->Runner().Cancel();
  window_.StopAllTimers();
  parts_.afterCommand().TimersStopped();
}

bool TMainFormLifecycle::WaitForWorkers() {
  if (!joined_.workers) return true;
  return joined_.workers->WaitForWorkers([this] { parts_.desktop().ProcessMessages(); },
                                        [](int ms) { ::Sleep(static_cast<DWORD>(ms)); },
                                        [] { return static_cast<int64_t>(::GetTickCount64()); });
}

bool TMainFormLifecycle::CommandWindowExists() { return parts_.list().CommandWindowExists(); }

void TMainFormLifecycle::ClearList() { ListContent.Clear(); }

void TMainFormLifecycle::CloseCommandWindow() { CmdForm->DestroyHandle(); }

void TMainFormLifecycle::WriteSettings() {
  // The close saves the notes only after this write: the notes window's
  // place is taken now, or a move since its last save would be lost.
  parts_.notes().Notes().NotesWriteSizePos();
  parts_.saveSettings();
}

void TMainFormLifecycle::BackupDataFiles() {
  TBackupOptions options;
  options.backup = Settings.backup;
  options.shutdowns = Settings.shutdowns;
  options.notesFile = parts_.notes().Notes().GetNotesLocation();
  options.notesMemoLines = parts_.notes().Notes().MemoLineCount();
  qx::BackupDataFiles(GetAppDataFolder(), false, options);
}

void TMainFormLifecycle::SaveNotes() {
  TNotes& notes = parts_.notes().Notes();
  if (notes.SaveNotes()) return;
  // The program is ending: a later trigger will not come.
  ::MessageBoxW(nullptr, W(u"The notes could not be saved to " + notes.GetNotesLocation() + u"."),
                W(String(kApplicationTitle)), MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}

void TMainFormLifecycle::FreeStoredLists() { qx::FreeStoredLists(); }

void TMainFormLifecycle::SaveScanCache() {
  qx::SaveScanCache(GetAppDataFolder() + kScanCacheFileName, IndexList.get(), parts_.own.safeMode);
}

void TMainFormLifecycle::CleanUpHotkeys() { parts_.hotkeys.CleanUp(); }

void TMainFormLifecycle::FreeRemainingLists() {
  // The clipboard history is among these lists but is written to its file
  // only later in the close: keep what it held for that.
  clipAtClose_ = SnapshotClipHistory(ClipHistory);
  qx::FreeRemainingLists();
}

void TMainFormLifecycle::RemoveTrayIcon() {
  if (joined_.tray) joined_.tray->RemoveIcon(true, Settings);
}

void TMainFormLifecycle::UnregisterMainHotkey() { parts_.hotkeyReg.UnregisterHotkey(kMainHotkeyId); }

bool TMainFormLifecycle::EditIniRequested() { return editIniAfterClose_; }

void TMainFormLifecycle::OpenIniFile() {
  const String file = GetAppDataFolder() + kSettingsFileName;
  ::ShellExecuteW(nullptr, L"open", W(file), nullptr, nullptr, SW_SHOWNORMAL);
}

void TMainFormLifecycle::WriteClipBoard() {
  parts_.clipViewer.Leave();
  if (!joined_.clipFile) return;
  // A saver still writing an older copy finishes first, so that it cannot
  // overwrite the final one.
  WaitForClipSaver(5000);
  const TClipSnapshot entries = clipAtClose_ ? std::move(*clipAtClose_) : SnapshotClipHistory(ClipHistory);
  clipAtClose_.reset();
  // The final copy: a saver that outlived the wait above writes nothing after it.
  joined_.clipFile->Write(entries, joined_.clipFile->Supersede(), Settings.clipboardsniffer,
                         Settings.clipboardhours, false, LocalNow(), ClipTimeFormat(FormatSettings()));
}

void TMainFormLifecycle::WaitForClipSaver(int limitMs) {
  if (!joined_.workers) return;
  const uint64_t end = ::GetTickCount64() + static_cast<uint64_t>(limitMs);
  while (joined_.workers->Running(TWorkerKind::ClipSaver) && ::GetTickCount64() < end) {
    Application().ProcessMessages();
    if (joined_.workers->Running(TWorkerKind::ClipSaver)) ::Sleep(20);
  }
}

void TMainFormLifecycle::FreeClipHistory() {
  // The saver holds a pointer into the window: it must be done before the
  // window goes, also when start-up never read the history.
  parts_.clipViewer.Leave();
  WaitForClipSaver(5000);
  ClipHistory.Clear();
}

void TMainFormLifecycle::Terminate() {
  window_.DestroyHandle();
  Application().Terminate(0);
}

bool TMainFormLifecycle::SettingsDialogExists() { return SetupForm != nullptr; }

}  // namespace qx
