#include "launcher/win/MainFormLifecycle_win.h"

#include <cstdlib>

#include "launcher/Completion.h"
#include "launcher/Messages.h"
#include "launcher/win/CmdForm.h"
#include "launcher/win/MainForm.h"
#include "store/GlobalLists.h"
#include "store/Index.h"
#include "store/Lookup.h"
#include "store/SettingsFile.h"
#include "support/SystemPorts.h"
#include "support/win/HookManager.h"
#include "ui/Application.h"
#include "ui/WinText.h"

namespace qx {

void TMainFormLifecycle::StopAllHooks() { StopKeyboardHooks(); }

void TMainFormLifecycle::StartHook(int mode, int twiceTimeMs) {
  StartKeyboardHook(mode, static_cast<uint32_t>(twiceTimeMs < 0 ? 0 : twiceTimeMs));
}

void TMainFormLifecycle::SeedRandom() { std::srand(static_cast<unsigned>(::GetTickCount64())); }

void TMainFormLifecycle::SetInputText(const String& text) { form_.SetInputText(text); }

void TMainFormLifecycle::RememberForegroundWindow() { form_.RememberForegroundWindow(); }

void TMainFormLifecycle::ParseScanDirsAndTags() {
  // The scan folders were parsed with the settings; the tags follow the keywords.
  RebuildTagList();
}

void TMainFormLifecycle::SetMainPriority(int priority) {
  static constexpr DWORD kClasses[] = {HIGH_PRIORITY_CLASS, ABOVE_NORMAL_PRIORITY_CLASS, NORMAL_PRIORITY_CLASS,
                                       BELOW_NORMAL_PRIORITY_CLASS};
  if (priority >= 0 && priority <= 3) ::SetPriorityClass(::GetCurrentProcess(), kClasses[priority]);
}

void TMainFormLifecycle::ParseSourceOrders() { qx::ParseSourceOrders(); }

void TMainFormLifecycle::SetPopUpPosition() { form_.SetPopUpPosition(); }

void TMainFormLifecycle::SetWindowPosition(int left, int top) {
  ::SetWindowPos(form_.Handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TMainFormLifecycle::AddTrayIcon() {
  if (form_.tray_) form_.tray_->AddIcon(kApplicationTitle);
}

void TMainFormLifecycle::PrepareInputLine() {
  // The input line got its brush and window procedure with the window.
}

bool TMainFormLifecycle::RegisterMainHotkey(int modifiers, int key) {
  return form_.hotkeyReg_.RegisterHotkey(kMainHotkeyId, modifiers, key);
}

void TMainFormLifecycle::ShowWarning(const String& text, const String& caption) {
  ::MessageBoxW(nullptr, W(text), W(caption), MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}

void TMainFormLifecycle::RegisterAllHotkeys() { form_.hotkeyMgr_.RegisterAllHotkeys(KeywordList); }

void TMainFormLifecycle::SetArrowCursor() { form_.SetDefaultCursor(); }

void TMainFormLifecycle::SuppressFirstShow() { form_.startHidden_ = true; }

void TMainFormLifecycle::ManageShowHide(bool show, bool forceKeepInput, int lockMs) {
  form_.ManageShowHide(show, forceKeepInput, lockMs);
}

void TMainFormLifecycle::CenterLauncher() { form_.CenterLauncher(); }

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

void TMainFormLifecycle::ClearClipHistory() { ClipHistory.Clear(); }

void TMainFormLifecycle::OfferSendToWord() { GetSendToWord(form_, true); }

void TMainFormLifecycle::CancelUwpRefresh() { UwpRefreshCancel = true; }

void TMainFormLifecycle::StopTimers() {
  form_.engine_->Runner().Cancel();
  form_.StopAllTimers();
}

bool TMainFormLifecycle::CommandWindowExists() { return form_.CommandWindowExists(); }

void TMainFormLifecycle::ClearList() { ListContent.Clear(); }

void TMainFormLifecycle::CloseCommandWindow() { CmdForm->DestroyHandle(); }

void TMainFormLifecycle::WriteSettings() { form_.SaveSettings(); }

void TMainFormLifecycle::BackupDataFiles() {
  TBackupOptions options;
  options.backup = Settings.backup;
  options.shutdowns = Settings.shutdowns;
  qx::BackupDataFiles(GetAppDataFolder(), false, options);
}

void TMainFormLifecycle::FreeStoredLists() { qx::FreeStoredLists(); }

void TMainFormLifecycle::SaveScanCache() {
  qx::SaveScanCache(GetAppDataFolder() + kScanCacheFileName, IndexList.get(), form_.Own().safeMode);
}

void TMainFormLifecycle::CleanUpHotkeys() { form_.hotkeyMgr_.CleanUp(); }

void TMainFormLifecycle::FreeRemainingLists() { qx::FreeRemainingLists(); }

void TMainFormLifecycle::RemoveTrayIcon() {
  if (form_.tray_) form_.tray_->RemoveIcon(true, Settings);
}

void TMainFormLifecycle::UnregisterMainHotkey() { form_.hotkeyReg_.UnregisterHotkey(kMainHotkeyId); }

void TMainFormLifecycle::FreeClipHistory() { ClipHistory.Clear(); }

void TMainFormLifecycle::Terminate() {
  form_.DestroyHandle();
  Application().Terminate(0);
}

}  // namespace qx
