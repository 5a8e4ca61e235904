// The function keys that a focused page would otherwise swallow: what they do
// in the command window's browser and in stand-alone browser windows.
#pragma once

#include "cmdwindow/BrowserEngine.h"
#include "engine/EnginePorts.h"
#include "support/HookModes.h"
#include "support/Text.h"

namespace qx {

struct TSettings;

// Virtual-key codes the handlers look at (Esc is the hook's kVkEscape).
inline constexpr int kVkF1 = 0x70;
inline constexpr int kVkF2 = 0x71;
inline constexpr int kVkF4 = 0x73;
inline constexpr int kVkF6 = 0x75;
inline constexpr int kVkF8 = 0x77;
inline constexpr int kVkF9 = 0x78;
inline constexpr int kVkF10 = 0x79;
inline constexpr int kVkF11 = 0x7A;

// Actions that free the browser run this long after its key event, so that
// the control is never freed inside its own event.
inline constexpr int kBrowserKeyDeferMs = 300;

// --- The command window's browser ---------------------------------------------
enum class InternalKeyAction {
  None,             // not ours: the page gets the key
  StartPageOrHelp,  // F1
  FocusInputAndRemoveBrowser,
  ToggleBrowser,
  ExpandedEditor,
  LaunchUrl,
  UrlToInput,
  OpenInNewWindow,         // the page opens itself in a new window, then the browser goes
  StandaloneWindow,        // a stand-alone window on the URL, then the browser goes
  StandaloneFullScreen,
  CenterLauncher,
};

struct InternalKeyDecision {
  InternalKeyAction action = InternalKeyAction::None;
  bool deferred = false;
};

InternalKeyDecision DecideInternalBrowserKey(BrowserKeyKind kind, int virtualKey, bool shift,
                                             bool expandf4);

// What the internal browser's keys act on.
struct BrowserKeyPort {
  virtual ~BrowserKeyPort() = default;
  virtual bool ShiftDown() = 0;  // the keyboard's state at the time of the event
  virtual void ToggleBrowserStartPage() = 0;  // forced, performed, allowed to hide
  virtual void OpenHelp() = 0;
  virtual void FocusInput() = 0;  // when the input line can take the focus
  virtual void RemoveBrowser() = 0;
  // A visible browser is dismissed (safe removal) and the input line focused.
  virtual void ToggleBrowser() = 0;
  virtual void OpenExpandedEditor() = 0;  // empty, focused, caret at the end
  virtual String BrowserUrl() = 0;        // the page's current location
  virtual void LaunchUrl(const String& url) = 0;  // through the launch routine
  virtual void SetNewWord(const String& text) = 0;  // into the input line, selected
  virtual bool BrowserWin(int mode, int param, const String& url) = 0;
  virtual void CenterLauncher() = 0;
};

// Carries out one action of the table above.
void RunInternalKeyAction(BrowserKeyPort& port, const TSettings& settings,
                          InternalKeyAction action);

// TAcceleratorKeyHandler: holds no state of its own.
class TAcceleratorKeyHandler {
 public:
  // later runs the deferred actions on the main thread after kBrowserKeyDeferMs.
  // Settings read: "startf1", "expandf4".
  TAcceleratorKeyHandler(BrowserKeyPort& port, SchedulerPort& later, const TSettings& settings)
      : port_(port), later_(later), settings_(settings) {}
  // True when the key was taken (and must not reach the page).
  bool Invoke(BrowserKeyKind kind, int virtualKey);

 private:
  BrowserKeyPort& port_;
  SchedulerPort& later_;
  const TSettings& settings_;
};

// --- Stand-alone browser windows -----------------------------------------------
enum class ExternalKeyAction {
  None,
  Close,
  BackToInternal,          // F6; closes the window without Shift
  LaunchUrlAndClose,
  UrlToInput,
  LeaveFullScreen,         // sizeable border, normal state
  EnterFullScreen,         // no border, maximized
};

struct ExternalKeyDecision {
  ExternalKeyAction action = ExternalKeyAction::None;
  bool closeAfter = false;  // only for BackToInternal
  bool needsWindow = false; // taken only when the window is found
};

ExternalKeyDecision DecideExternalBrowserKey(BrowserKeyKind kind, int virtualKey, bool shift,
                                             bool maximized);

// One stand-alone window, as found from the controller that sent the key.
struct BrowserFormPort {
  virtual ~BrowserFormPort() = default;
  virtual String Url() = 0;
  virtual bool Maximized() = 0;
  virtual void CloseAsync() = 0;  // the close is queued; closing frees the window
  virtual void SetFullScreen(bool fullScreen) = 0;
};

// What the stand-alone windows' keys act on besides the window itself.
struct ExternalKeyPort {
  virtual ~ExternalKeyPort() = default;
  virtual bool ShiftDown() = 0;
  // The URL in the internal browser, also as its input: no focus, no
  // connection, no keyword.
  virtual void OpenInInternalBrowser(const String& url) = 0;
  virtual void ShowLauncherKeepingInput() = 0;
  virtual void LaunchUrl(const String& url) = 0;
  virtual void SetNewWord(const String& text) = 0;  // into the input line, selected
};

class TAcceleratorKeyHandlerExternal {
 public:
  explicit TAcceleratorKeyHandlerExternal(ExternalKeyPort& port) : port_(port) {}
  // form is the window that owns the sending controller; nullptr when none is found.
  bool Invoke(BrowserKeyKind kind, int virtualKey, BrowserFormPort* form);

 private:
  ExternalKeyPort& port_;
};

}  // namespace qx
