// Global hotkeys: the keyword hotkey manager with its id allocation, what the
// hotkey message does for the launcher's own hotkey and for a keyword's, and
// the commands run once at start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Execute.h"
#include "engine/InstanceRequests.h"
#include "store/GlobalLists.h"
#include "store/SettingsFile.h"
#include "store/Setup.h"
#include "store/Workers.h"
#include "support/Text.h"

namespace qx {

constexpr int kMainHotkeyId = 1;
constexpr int kFirstKeywordHotkeyId = 2;
constexpr int kLastKeywordHotkeyId = 500;
// A main hotkey message this soon after the last show or hide is a repeat.
constexpr unsigned kHotkeyRepeatMs = 230;
constexpr int kShowLockMs = 230;

// The system's table of hotkeys for the main window.
struct HotkeyRegistrarPort {
  virtual ~HotkeyRegistrarPort() = default;
  // modifiers: 1 Alt, 2 Control, 4 Shift, 8 Windows. False when refused.
  virtual bool RegisterHotkey(int id, int modifiers, int key) = 0;
  virtual void UnregisterHotkey(int id) = 0;
};

// The keyword hotkeys. Entries point at keywords they do not own: whoever
// deletes a keyword removes its entry first.
class THotkeyManager final : public HotkeyPort {
 public:
  THotkeyManager(TmyHotKeyManager& data, HotkeyRegistrarPort& registrar) : data_(data), reg_(registrar) {}

  // Adds an entry for e (with a fresh id) or changes the key of its entry
  // (same id). Key -1 keeps the entry unregistered and answers false;
  // otherwise the answer is whether the system took the registration.
  bool AddOrUpdate(int k, int ka, TExeWord* e);
  // False for a disabled keyword or one without key.
  bool AddExeword(TExeWord* e);
  void Remove(const TExeWord* e);
  // A keyword import changes the keywords' hotkeys.
  void AddHotkey(TExeWord& word) override { AddExeword(&word); }
  void RemoveHotkey(TExeWord& word) override { Remove(&word); }
  int Exist(const TExeWord* e) const;
  // The lowest id from 2 to 500 no entry uses; -1 when all are taken.
  int FindFreeAtom() const;
  TExeWord* FindKeyByAtom(int a) const;
  void RegisterAllHotkeys(const TKeywordList& keywords);
  // Registers the hotkeys of keywords not built yet, in list order as
  // RegisterAllHotkeys would; their entries find no keyword until BindPending
  // gives each the keyword at its place in the built list.
  void RegisterPending(const std::vector<TKeywordHotkey>& hotkeys);
  void BindPending(const TKeywordList& keywords);
  // Withdraws every registration and drops every entry.
  void CleanUp();

 private:
  TmyHotKeyManager& data_;
  HotkeyRegistrarPort& reg_;
};

// --- The hotkey message ---------------------------------------------------------

// What a keyword's hotkey asks for before the keyword runs.
struct TKeywordHotkeyPlan {
  bool forceSilent = false;      // "$HOLDTEXT$": leave the input line alone
  bool keyUpPending = false;     // the input line ignores the coming key release
  bool waitKeysReleased = false; // keys the keyword sends must not mix with held ones
  bool showInLauncher = false;   // a list or info keyword shows its name first
  bool listKeyword = false;
};
TKeywordHotkeyPlan PlanKeywordHotkey(const TExeWord& word);

// The main window as the hotkey message drives it.
struct HotkeyUiPort {
  virtual ~HotkeyUiPort() = default;
  virtual unsigned MsSinceShowHide() = 0;
  virtual bool CheckAutoHideLogic() = 0;  // hid the launcher: true
  virtual void SetPopUpPosition() = 0;
  virtual void ManageShowHide(bool show, bool forceKeepInput, int lockMs) = 0;
  virtual void RememberForegroundWindow() = 0;
  virtual void SetHotkeyKeyUpPending() = 0;
  virtual void WaitKeysReleased(int key, int keymod) = 0;
  virtual void SetNewWord(const String& text, bool selectAll) = 0;
  virtual void DismissListElements() = 0;
  virtual void RunHotkeyKeyword(const DoExecuteArgs& args) = 0;  // a top-level run
};

// Handles the system hotkey message for id. keyword finds the keyword of an id.
void HandleHotkeyMessage(int id, const TSettings& settings, HotkeyUiPort& ui,
                         const std::function<TExeWord*(int)>& keyword);

// --- The hide-on-hotkey rule ------------------------------------------------------
struct TAutoHideState {
  bool mainVisible = false;
  bool mainIsForeground = false;
  bool settingsDialogVisible = false;
  bool settingsDialogIsForeground = false;
};
// Whether the main hotkey hides the launcher (rather than showing it).
bool AutoHideOnHotkey(const TSettings& settings, const TAutoHideState& state);

// --- Start-up commands --------------------------------------------------------------
// The instance's own "-r", "-i" or "-I" text, then every start-up entry, each
// through run as a top-level line without history, sound, and on a worker.
void FireStartUpKeys(InstanceRequestPort& port, const TSettings& settings,
                     const std::function<void(const DoExecuteArgs&)>& run);

// --- The launcher at the mouse ------------------------------------------------------
struct TRectI {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};
struct TPointI {
  int x = 0, y = 0;
};
// The launcher's top-left corner 8 pixels right of and below the cursor, kept
// inside the work area; on a work area smaller than the window the left and
// top edges win.
TPointI PopUpPosition(TPointI cursor, int width, int height, const TRectI& workArea);

}  // namespace qx
