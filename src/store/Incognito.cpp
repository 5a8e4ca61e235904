// Incognito rules and the clearing of the private browser-data folder.
#include "store/Incognito.h"

namespace qx {

bool IncognitoConfigHolds(StringView incognitoconfig, StringView code) {
  return ContainsText(incognitoconfig, code) || ContainsText(incognitoconfig, incognito::kAll);
}

// With force set only the test of the mode is skipped, not that of the configuration: with the
// mode off and incognitoconfig "1b", code "b" gives false without force and true with it.
bool IsIncognitoFor(const TIncognitoSettings& settings, StringView code, bool force) {
  if (!force && !settings.incognito) return false;
  return IncognitoConfigHolds(settings.incognitoconfig, code);
}

TIncognitoFolder::TIncognitoFolder(String folder, std::shared_ptr<IIncognitoFolderPort> port)
    : folder_(std::move(folder)), port_(std::move(port)) {}

// stop_ is set before the join, so a retrying thread gives up after its current pause or deletion
// instead of using up its attempts.
TIncognitoFolder::~TIncognitoFolder() {
  stop_ = true;
  WaitForClear();
}

bool TIncognitoFolder::ClearIncognitoFolder(bool incognitoOn, bool isRestart) {
  if (incognitoOn || IncognitoClearRunning) return false;
  if (!isRestart && !IncognitoDataPending) return false;
  if (!port_->FolderExists(folder_)) return false;
  std::lock_guard<std::mutex> lock(threadMutex_);
  // The previous thread has ended (the flag is clear); collect it.
  if (thread_.joinable()) thread_.join();
  // Set here rather than in the thread, so that a second call right after this
  // one cannot start another thread.
  IncognitoClearRunning = true;
  thread_ = std::thread(&TIncognitoFolder::Run, this, isRestart);
  return true;
}

void TIncognitoFolder::WaitForClear() {
  std::lock_guard<std::mutex> lock(threadMutex_);
  if (thread_.joinable()) thread_.join();
}

// Without isRestart each attempt follows a pause, 10 times 500 ms or 5 s if all fail; at a restart
// the first attempt comes at once. When all fail, IncognitoDataPending is left alone, so a later
// call can try again.
void TIncognitoFolder::Run(bool isRestart) {
  for (int attempt = 0; attempt < kAttempts && !stop_; ++attempt) {
    if (attempt > 0 || !isRestart) {
      port_->Sleep(kRetryPauseMs);
      if (stop_) break;
    }
    if (port_->FolderExists(folder_)) port_->DeleteFolder(folder_);
    if (!port_->FolderExists(folder_)) {
      IncognitoDataPending = false;
      break;
    }
  }
  // Cleared last, so that a caller who finds no thread running also finds IncognitoDataPending
  // settled.
  IncognitoClearRunning = false;
}

void SetIncognitoMode(bool state, bool toast, TIncognitoSettings& settings,
                      TIncognitoFolder& folder, IIncognitoSwitchHost& host) {
  settings.incognito = state;
  host.WriteSettings();
  host.RefreshAfterIncognitoChange();
  if (toast) host.ShowToast(String(u"Incognito mode: ") + (state ? u"enabled" : u"disabled"));
  // settings.incognito already holds the new state, so force is needed to read the configuration
  // when the mode ends.
  const bool privateBrowserData =
      IsIncognitoFor(settings, incognito::kPrivateBrowserData, true);
  if (privateBrowserData) folder.IncognitoDataPending = state ? true : folder.Exists();
  if (!state && folder.Exists()) {
    // Must be set before ClearIncognitoFolder, which without isRestart starts nothing otherwise.
    folder.IncognitoDataPending = true;
    if (privateBrowserData && host.HasBrowser()) host.RemoveBrowser();
    folder.ClearIncognitoFolder(false, false);
  }
}

}  // namespace qx
