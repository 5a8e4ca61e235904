#include "launcher/win/MainFormLifecycle_win.h"

#include "settings/win/SetupForm.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdlib>

#include "matching/Completion.h"
#include "support/Messages.h"
#include "cmdwindow/win/CmdForm.h"
#include "launcher/win/MainForm.h"
#include "store/GlobalLists.h"
#include "store/Index.h"
#include "store/Lookup.h"
#include "store/SettingsFile.h"
#include "support/MyIniFiles.h"
#include "support/MyShellCtrlsCore.h"
#include "support/SystemPorts.h"
#include "support/win/HookManager.h"
#include "support/win/tools_win.h"
#include "ui/Application.h"
#include "ui/WinText.h"

namespace qx {

void TMainFormLifecycle::StopAllHooks() { StopKeyboardHooks(); }

void TMainFormLifecycle::StartHook(int mode, int twiceTimeMs) {
  StartKeyboardHook(mode, static_cast<uint32_t>(twiceTimeMs < 0 ? 0 : twiceTimeMs));
}

void TMainFormLifecycle::SeedRandom() { std::srand(static_cast<unsigned>(::GetTickCount64())); }

void TMainFormLifecycle::SetInputText(const String& text) { form_.EngineUi().SetInputText(text); }

void TMainFormLifecycle::RememberForegroundWindow() { form_.ShowHide().RememberForegroundWindow(); }

void TMainFormLifecycle::ParseScanDirsAndTags() {
  // The scan folders were parsed with the settings; the tags follow the keywords.
  RebuildTagList();
}

void TMainFormLifecycle::ReadKeywords() {
  const bool pending = KeywordsPending();
  ReadPendingKeywords();
  // The hotkeys registered from the file before the keywords were built find
  // their keywords now.
  hotkeys_.BindPending(KeywordList);
  if (pending) RebuildTagList();
}

void TMainFormLifecycle::SetMainPriority(int priority) {
  static constexpr DWORD kClasses[] = {HIGH_PRIORITY_CLASS, ABOVE_NORMAL_PRIORITY_CLASS, NORMAL_PRIORITY_CLASS,
                                       BELOW_NORMAL_PRIORITY_CLASS};
  if (priority >= 0 && priority <= 3) ::SetPriorityClass(::GetCurrentProcess(), kClasses[priority]);
}

void TMainFormLifecycle::ParseSourceOrders() { qx::ParseSourceOrders(); }

void TMainFormLifecycle::SetPopUpPosition() { form_.ShowHide().SetPopUpPosition(); }

void TMainFormLifecycle::SetWindowPosition(int left, int top) {
  ::SetWindowPos(form_.Handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TMainFormLifecycle::SetHintHidePause(int ms) { form_.View().SetHintHidePause(ms); }

void TMainFormLifecycle::SetDoubleBuffering(int drawmode) { form_.View().SetDoubleBuffering(drawmode); }

void TMainFormLifecycle::SetDesign(const String& skinText) { form_.SetDesign(skinText, true, true, u""); }

void TMainFormLifecycle::LoadDefaultIcon() { form_.View().LoadDefaultIcon(); }

void TMainFormLifecycle::FreeTitleHint() { form_.View().FreeTitleHint(); }

void TMainFormLifecycle::FreeAlphaWindow() { form_.View().FreeAlphaWindow(); }

void TMainFormLifecycle::AddTrayIcon() {
  if (parts_.tray) parts_.tray->AddIcon(kApplicationTitle);
}

void TMainFormLifecycle::PrepareInputLine() {
  // The input line got its brush and window procedure with the window.
  // Private browser data left by an earlier run goes now, unless the mode
  // is still on.
  if (TIncognitoFolder* folder = parts_.incognito) {
    folder->IncognitoDataPending = IsIncognitoFor(incognito::kPrivateBrowserData);
    folder->ClearIncognitoFolder(Settings.incognito, true);
  }
}

bool TMainFormLifecycle::RegisterMainHotkey(int modifiers, int key) {
  return hotkeyReg_.RegisterHotkey(kMainHotkeyId, modifiers, key);
}

void TMainFormLifecycle::ShowWarning(const String& text, const String& caption) {
  ::MessageBoxW(nullptr, W(text), W(caption), MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}

void TMainFormLifecycle::RegisterAllHotkeys() {
  // Keywords not built yet have their hotkeys taken now, from the file: a
  // hotkey pressed before they are built waits in the queue for them.
  if (KeywordsPending()) {
    if (const auto pending = PendingKeywordHotkeys()) {
      hotkeys_.RegisterPending(*pending);
      return;
    }
    ReadKeywords();
  }
  hotkeys_.RegisterAllHotkeys(KeywordList);
}

void TMainFormLifecycle::SetArrowCursor() { form_.EngineUi().SetDefaultCursor(); }

void TMainFormLifecycle::SuppressFirstShow() { form_.ShowHide().SuppressFirstShow(); }

void TMainFormLifecycle::ManageShowHide(bool show, bool forceKeepInput, int lockMs) {
  form_.ShowHide().ManageShowHide(show, forceKeepInput, lockMs);
}

void TMainFormLifecycle::CenterLauncher() { form_.ShowHide().CenterLauncher(); }

void TMainFormLifecycle::GetWindowPosition(int& left, int& top) {
  RECT r{};
  ::GetWindowRect(form_.Handle(), &r);
  left = r.left;
  top = r.top;
}

void TMainFormLifecycle::GetDesktopSize(int& width, int& height) {
  width = ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
  height = ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
}

bool TMainFormLifecycle::IndexHasSources() { return Settings.scanwindowsitems || ScanItemList != nullptr; }

void TMainFormLifecycle::LoadScanCache() {
  qx::LoadScanCache(GetAppDataFolder() + kScanCacheFileName, IndexList, form_.Own().safeMode);
}

void TMainFormLifecycle::StartIconCacher() {
  if (parts_.workers) parts_.workers->StartIconCacher();
}

void TMainFormLifecycle::StartIndexRefresh(bool force) {
  if (parts_.workers) parts_.workers->StartIndexRefresh(force);
}

void TMainFormLifecycle::StartInternetImport() {
  if (parts_.workers) parts_.workers->StartInternetImport();
}

void TMainFormLifecycle::JoinClipboardChain() {
  if (!form_.Own().safeMode) clipViewer_.Join(form_.Handle());
}

void TMainFormLifecycle::ClearClipHistory() { ClipHistory.Clear(); }

void TMainFormLifecycle::ReadClipBoard() {
  if (!parts_.clipFile) return;
  parts_.clipFile->Read(ClipHistory, Settings.clipboardsniffer, Settings.clipboardhours, LocalNow(),
                        ClipTimeFormat(FormatSettings()));
  // From now on the saver may write the file: it holds what was read.
  if (parts_.workers) parts_.workers->ClipHistoryLoaded = true;
}

bool TMainFormLifecycle::AlarmPending() { return Settings.alarm != 0 || Settings.timer != 0; }

void TMainFormLifecycle::EnableAlarmTimer() { form_.SetAlarmTimerEnabled(true); }

void TMainFormLifecycle::OfferSendToWord() { GetSendToWord(form_.OutsideRequests(), true); }

void TMainFormLifecycle::CancelUwpRefresh() {
  // The first step of an accepted close: from here on the workers and the
  // scanners stop between entries.
  ShutdownStopRequested = true;
  UwpRefreshCancel = true;
}

void TMainFormLifecycle::StopTimers() {
  if (parts_.engine) parts_.engine->Runner().Cancel();
  form_.StopAllTimers();
  form_.EngineUi().TimersStopped();
}

bool TMainFormLifecycle::WaitForWorkers() {
  if (!parts_.workers) return true;
  return parts_.workers->WaitForWorkers([this] { form_.EngineUi().ProcessMessages(); },
                                        [](int ms) { ::Sleep(static_cast<DWORD>(ms)); },
                                        [] { return static_cast<int64_t>(::GetTickCount64()); });
}

bool TMainFormLifecycle::CommandWindowExists() { return form_.EngineUi().CommandWindowExists(); }

void TMainFormLifecycle::ClearList() { ListContent.Clear(); }

void TMainFormLifecycle::CloseCommandWindow() { CmdForm->DestroyHandle(); }

void TMainFormLifecycle::WriteSettings() {
  // The close saves the notes only after this write: the notes window's
  // place is taken now, or a move since its last save would be lost.
  form_.Notes().Notes().NotesWriteSizePos();
  form_.SaveSettings();
}

void TMainFormLifecycle::BackupDataFiles() {
  TBackupOptions options;
  options.backup = Settings.backup;
  options.shutdowns = Settings.shutdowns;
  options.notesFile = form_.Notes().Notes().GetNotesLocation();
  options.notesMemoLines = form_.Notes().Notes().MemoLineCount();
  qx::BackupDataFiles(GetAppDataFolder(), false, options);
}

void TMainFormLifecycle::SaveNotes() {
  TNotes& notes = form_.Notes().Notes();
  if (notes.SaveNotes()) return;
  // The program is ending: a later trigger will not come.
  ::MessageBoxW(nullptr, W(u"The notes could not be saved to " + notes.GetNotesLocation() + u"."),
                W(String(kApplicationTitle)), MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}

void TMainFormLifecycle::FreeStoredLists() { qx::FreeStoredLists(); }

void TMainFormLifecycle::SaveScanCache() {
  qx::SaveScanCache(GetAppDataFolder() + kScanCacheFileName, IndexList.get(), form_.Own().safeMode);
}

void TMainFormLifecycle::CleanUpHotkeys() { hotkeys_.CleanUp(); }

void TMainFormLifecycle::FreeRemainingLists() {
  // The clipboard history is among these lists but is written to its file
  // only later in the close: keep what it held for that.
  clipAtClose_ = SnapshotClipHistory(ClipHistory);
  qx::FreeRemainingLists();
}

void TMainFormLifecycle::RemoveTrayIcon() {
  if (parts_.tray) parts_.tray->RemoveIcon(true, Settings);
}

void TMainFormLifecycle::UnregisterMainHotkey() { hotkeyReg_.UnregisterHotkey(kMainHotkeyId); }

bool TMainFormLifecycle::EditIniRequested() { return editIniAfterClose_; }

void TMainFormLifecycle::OpenIniFile() {
  const String file = GetAppDataFolder() + kSettingsFileName;
  ::ShellExecuteW(nullptr, L"open", W(file), nullptr, nullptr, SW_SHOWNORMAL);
}

void TMainFormLifecycle::WriteClipBoard() {
  clipViewer_.Leave();
  if (!parts_.clipFile) return;
  // A saver still writing an older copy finishes first, so that it cannot
  // overwrite the final one.
  WaitForClipSaver(5000);
  const TClipSnapshot entries = clipAtClose_ ? std::move(*clipAtClose_) : SnapshotClipHistory(ClipHistory);
  clipAtClose_.reset();
  // The final copy: a saver that outlived the wait above writes nothing after it.
  parts_.clipFile->Write(entries, parts_.clipFile->Supersede(), Settings.clipboardsniffer,
                         Settings.clipboardhours, false, LocalNow(), ClipTimeFormat(FormatSettings()));
}

void TMainFormLifecycle::WaitForClipSaver(int limitMs) {
  if (!parts_.workers) return;
  const uint64_t end = ::GetTickCount64() + static_cast<uint64_t>(limitMs);
  while (parts_.workers->Running(TWorkerKind::ClipSaver) && ::GetTickCount64() < end) {
    Application().ProcessMessages();
    if (parts_.workers->Running(TWorkerKind::ClipSaver)) ::Sleep(20);
  }
}

void TMainFormLifecycle::FreeClipHistory() {
  // The saver holds a pointer into the window: it must be done before the
  // window goes, also when start-up never read the history.
  clipViewer_.Leave();
  WaitForClipSaver(5000);
  ClipHistory.Clear();
}

void TMainFormLifecycle::Terminate() {
  form_.DestroyHandle();
  Application().Terminate(0);
}

bool TMainFormLifecycle::SettingsDialogExists() { return SetupForm != nullptr; }

}  // namespace qx
