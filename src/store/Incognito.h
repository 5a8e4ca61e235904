// Incognito rules: which features are suppressed while incognito mode is on,
// switching the mode, and clearing the private browser-data folder afterwards.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "support/Text.h"

namespace qx {

// Feature codes of the "incognitoconfig" setting.
namespace incognito {
inline constexpr char16_t kHistoryRecording[] = u"1";
inline constexpr char16_t kHistoryShown[] = u"2";
inline constexpr char16_t kListForEmptyInput[] = u"3";
inline constexpr char16_t kStoredSections[] = u"4";
inline constexpr char16_t kFileSystemSection[] = u"5";
inline constexpr char16_t kTags[] = u"6";
inline constexpr char16_t kOnlyPinnedForEmptyInput[] = u"7";
inline constexpr char16_t kInlineCompletion[] = u"8";
inline constexpr char16_t kPinnedSection[] = u"p";
inline constexpr char16_t kPrivateBrowserData[] = u"b";
inline constexpr char16_t kClipboardRecording[] = u"c";
inline constexpr char16_t kInputAssist[] = u"i";
inline constexpr char16_t kAll[] = u"all";
}  // namespace incognito

struct TIncognitoSettings {
  bool incognito = false;           // the mode is on
  String incognitoconfig = u"1";    // codes of the suppressed features
};

// The configuration names the code, or "all" (substring tests ignoring case).
bool IncognitoConfigHolds(StringView incognitoconfig, StringView code);
// True when the feature with this code is suppressed: the mode is on (or
// force is set) and incognitoconfig holds the code or "all", ignoring case.
bool IsIncognitoFor(const TIncognitoSettings& settings, StringView code, bool force = false);
// The same under the program's settings.
bool IsIncognitoFor(StringView code, bool force = false);
TIncognitoSettings CurrentIncognitoSettings();

// File-system access for the private folder; the Windows layer implements it,
// tests pass a fake. Sleep is part of it so that tests can make retries instant.
struct IIncognitoFolderPort {
  virtual ~IIncognitoFolderPort() = default;
  virtual bool FolderExists(const String& folder) = 0;
  // Deletes the folder with everything in it; failures are left to the caller
  // to notice through FolderExists.
  virtual void DeleteFolder(const String& folder) = 0;
  virtual void Sleep(int milliseconds) = 0;
};

// The private browser-data folder and its deleting thread. At most one
// deleting thread runs; the flags are read by the main thread without a lock.
class TIncognitoFolder {
 public:
  static constexpr int kAttempts = 10;
  static constexpr int kRetryPauseMs = 500;

  TIncognitoFolder(String folder, std::shared_ptr<IIncognitoFolderPort> port);
  ~TIncognitoFolder();  // stops between attempts and waits for the thread
  TIncognitoFolder(const TIncognitoFolder&) = delete;
  TIncognitoFolder& operator=(const TIncognitoFolder&) = delete;

  const String& Folder() const { return folder_; }
  bool Exists() const { return port_->FolderExists(folder_); }

  // The folder may hold browser data to delete. Set by the main thread,
  // cleared by the deleting thread once the folder is gone.
  std::atomic<bool> IncognitoDataPending{false};
  // The deleting thread runs: set by the main thread as it starts the thread,
  // cleared by the thread as it ends.
  std::atomic<bool> IncognitoClearRunning{false};

  // Starts the deleting thread unless incognito mode is on, a thread runs
  // already, neither isRestart nor IncognitoDataPending is set, or the folder
  // does not exist. Returns whether a thread was started.
  bool ClearIncognitoFolder(bool incognitoOn, bool isRestart);
  // Waits for a running deleting thread to finish.
  void WaitForClear();

 private:
  void Run(bool isRestart);

  // Both read by the deleting thread; fixed before any thread starts, and the
  // destructor joins the thread before they go.
  String folder_;
  std::shared_ptr<IIncognitoFolderPort> port_;
  std::mutex threadMutex_;  // guards thread_ (start and join); the thread never takes it
  std::thread thread_;
  std::atomic<bool> stop_{false};  // set by the destructor, read by the thread between attempts
};

// What switching the mode needs from the rest of the program.
struct IIncognitoSwitchHost {
  virtual ~IIncognitoSwitchHost() = default;
  virtual void WriteSettings() = 0;
  // Refreshes the state letters and gives the input line its own text again,
  // so that the list and completion follow the new mode.
  virtual void RefreshAfterIncognitoChange() = 0;
  virtual void ShowToast(const String& text) = 0;
  virtual bool HasBrowser() = 0;    // the command window holds a browser
  virtual void RemoveBrowser() = 0;
};

// Switches incognito mode (settings.incognito := state) and starts deleting
// the private folder when the mode ends.
void SetIncognitoMode(bool state, bool toast, TIncognitoSettings& settings,
                      TIncognitoFolder& folder, IIncognitoSwitchHost& host);

}  // namespace qx
