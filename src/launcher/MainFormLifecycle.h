// The order in which the main window brings the program's state up before the
// message loop and takes it down at exit. The steps act through one port, so
// the order and its conditions hold whatever the window looks like.
#pragma once

#include "store/Setup.h"
#include "support/Text.h"

namespace qx {

// Flags of start-up and shutdown (main thread only).
struct TLauncherFlags {
  bool FirstStart = false;         // no settings file existed when the settings were read
  bool StartupDone = false;        // the activation handlers and the end-session save act only after it
  bool HiddenStartPending = true;  // a "-s" start the user has not activated yet
  bool SendToPending = false;      // the first argument is offered as a new keyword at the first paint
  // The main window accepted a close (RunFormClose); its timers and handlers do nothing
  // from then on. The workers' side of the same close is ShutdownStopRequested.
  bool MainWindowClosing = false;
  bool ClipHistoryLoaded = false;  // the clipboard history file was read; it may be written
};

// What the start-up sequence knows of this start.
struct TStartArguments {
  String first;  // the first program argument, empty when none
  bool HasFirst() const { return !first.empty(); }
  bool SafeMode() const;  // "-safemode", any case
  bool Wizard() const;    // "-wizard", any case
  bool Hidden() const { return first == u"-s"; }
};

// The keyboard hooks as start-up asks for them.
struct HookStartPort {
  virtual ~HookStartPort() = default;
  virtual void StopAllHooks() = 0;
  virtual void StartHook(int mode, int twiceTimeMs) = 0;
};
// Starts the hooks the settings ask for ("hookwin", "gamingmode",
// "presstwicetime"); stops them all first unless keep.
void StartConfiguredHooks(bool keep, const TSettings& settings, HookStartPort& hooks);

// The main window, its helpers and the subsystems as start-up and shutdown use them.
struct LifecyclePort : HookStartPort {
  // --- Start-up ---
  virtual void SeedRandom() = 0;
  virtual void SetInputText(const String& text) = 0;
  virtual void RememberForegroundWindow() = 0;
  virtual void SetHintHidePause(int ms) = 0;
  virtual void ParseScanDirsAndTags() = 0;
  // Builds the keywords of the settings file into the keyword list, once,
  // with their tags and the keyword hotkeys registered before them; nothing
  // when they are there already.
  virtual void ReadKeywords() = 0;
  // Runs the first-run wizard; answers the skin it chose (empty for none).
  virtual String OpenAppWizard() = 0;
  virtual void SetDoubleBuffering(int drawmode) = 0;
  virtual void SetMainPriority(int priority) = 0;
  virtual void ParseSourceOrders() = 0;
  virtual void SetPopUpPosition() = 0;
  virtual void SetWindowPosition(int left, int top) = 0;
  virtual void AddTrayIcon() = 0;
  virtual void PrepareInputLine() = 0;  // brush, window procedure, incognito state, incognito folder
  virtual void SetDesign(const String& skinText) = 0;
  virtual bool RegisterMainHotkey(int modifiers, int key) = 0;
  virtual void ShowWarning(const String& text, const String& caption) = 0;
  // The keywords' own hotkeys; for keywords not built yet, from the file.
  virtual void RegisterAllHotkeys() = 0;
  virtual void SetArrowCursor() = 0;
  virtual void SuppressFirstShow() = 0;
  virtual void ManageShowHide(bool show, bool forceKeepInput, int lockMs) = 0;
  virtual void LoadDefaultIcon() = 0;  // "defaulticon.ico", when present, then the skin's icon
  virtual void CenterLauncher() = 0;
  virtual void GetWindowPosition(int& left, int& top) = 0;
  virtual void GetDesktopSize(int& width, int& height) = 0;
  virtual void StartIconCacher() = 0;
  virtual bool IndexHasSources() = 0;
  virtual void LoadScanCache() = 0;
  virtual void StartIndexRefresh(bool force) = 0;
  virtual void StartInternetImport() = 0;
  virtual void JoinClipboardChain() = 0;
  virtual void ClearClipHistory() = 0;
  virtual void ReadClipBoard() = 0;
  virtual bool AlarmPending() = 0;
  virtual void EnableAlarmTimer() = 0;
  virtual void OfferSendToWord() = 0;

  // --- Shutdown ---
  virtual bool SettingsDialogExists() = 0;
  virtual void CancelUwpRefresh() = 0;
  virtual void StopTimers() = 0;
  // Pumps messages while the index, icon and import workers run, at most
  // 60000 ms; true when they all ended.
  virtual bool WaitForWorkers() = 0;
  virtual bool CommandWindowExists() = 0;
  virtual void ClearList() = 0;
  virtual void CloseCommandWindow() = 0;
  virtual void WriteSettings() = 0;
  virtual void BackupDataFiles() = 0;
  virtual void SaveNotes() = 0;
  virtual void FreeStoredLists() = 0;
  virtual void SaveScanCache() = 0;
  virtual void CleanUpHotkeys() = 0;
  virtual void FreeRemainingLists() = 0;
  virtual void RemoveTrayIcon() = 0;  // even when always shown
  virtual void UnregisterMainHotkey() = 0;
  virtual void FreeTitleHint() = 0;
  virtual bool EditIniRequested() = 0;
  virtual void OpenIniFile() = 0;
  virtual void FreeAlphaWindow() = 0;
  virtual void WriteClipBoard() = 0;
  virtual void FreeClipHistory() = 0;
  virtual void Terminate() = 0;
};

inline constexpr char16_t kSafeModeNotice[] = u" Started in safemode";
inline constexpr char16_t kHotkeyFailedText[] = u"Unable to assign hotkey.";
inline constexpr char16_t kHotkeyFailedCaption[] = u"Warning";
constexpr int kHintHidePauseMs = 6666;

// The create handler's steps, in order: what the window needs to show; ends
// with StartupDone set. The keywords are built only when a step before the
// show waits for the user (the wizard, a warning): the window shows without them.
void RunFormCreate(LifecyclePort& port, TSettings& settings, TLauncherFlags& flags, const TStartArguments& args);
// The rest of the start, once the window shows (or would, on a hidden start),
// before any message is handled: the keywords with their tags and hotkeys
// first, then the workers, the index cache, the clipboard history and the
// alarms. The window's first look needs none of them.
void RunFormStarted(LifecyclePort& port, TSettings& settings, TLauncherFlags& flags, const TStartArguments& args);
// The first paint: offers the first argument as a new keyword once.
void RunFirstPaint(LifecyclePort& port, TLauncherFlags& flags);
// The close handler's steps; false when the close is refused (already
// closing, or the settings dialog is open). When a worker outlives the wait
// the lists it may still reach are left in place rather than freed. The
// clipboard history is written only when start-up read it (not in safe mode),
// so that a run that did not load it cannot overwrite it.
bool RunFormClose(LifecyclePort& port, TSettings& settings, TLauncherFlags& flags);
// Whether the query to end the session writes the settings file.
bool SaveOnQueryEndSession(const TLauncherFlags& flags, bool sessionMayEnd);

}  // namespace qx
