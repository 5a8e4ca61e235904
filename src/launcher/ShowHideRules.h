// The rules behind showing and hiding the launcher: the lock against repeated
// show requests, the deactivation debounce, the tray icon's presence, the
// monitor to centre on, the toast and state panels, and title shortening.
// Times are milliseconds of a monotonic clock, so a clock change cannot lock
// the launcher out.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "store/Setup.h"
#include "support/Text.h"

namespace qx {

constexpr int kShowHideLockMs = 230;
constexpr int kOutsideShowHideLockMs = 70;
constexpr uint64_t kDeactivateDebounceMs = 150;
constexpr unsigned kToastMs = 2750;
constexpr unsigned kHintMs = 2000;
constexpr unsigned kTimeTimerMs = 1000;
constexpr unsigned kAfterTimerMs = 210;
constexpr unsigned kFocusTimerMs = 2000;
constexpr unsigned kAlarmTimerMs = 1000;
constexpr unsigned kCommandTimerMs = 1000;
constexpr unsigned kIdleTimerMs = 10000;
constexpr int32_t kToastFontColour = 4246783;  // red 255, green 204, blue 64
constexpr int32_t kToastBackColour = 3814709;  // red 53, green 53, blue 58
constexpr unsigned kTrayIconId = 56993;

// --- Show and hide --------------------------------------------------------------
class TShowHideLock {
 public:
  enum State { Unknown = -1, Shown = 0, Hidden = 1 };

  // Records a hide at now.
  void Hide(uint64_t now);
  // Records a show at now unless it repeats a show within lockMs with no hide
  // between; false when the request is dropped.
  bool TryShow(uint64_t now, int lockMs);
  uint64_t MsSince(uint64_t now) const { return now >= time_ ? now - time_ : 0; }
  State Current() const { return state_; }

 private:
  void Expire(uint64_t now, int lockMs);
  uint64_t time_ = 0;
  State state_ = Unknown;  // nothing shown or hidden yet: the first show always passes
};

// The window the application's activation made the foreground window.
enum class TActivatedWindow {
  None,         // none, or not one of ours
  Visible,      // a visible window of ours: the user switched to it
  Hidden,       // a hidden window of ours: the system passed the activation on by itself
  Application,  // the hidden application window: a request to come to the front
};
// Whether an activation of the application shows the launcher. The first
// activation of a start with Windows only clears hiddenStartPending, unless it
// is a request to come to the front: a second start that finds the launcher
// hidden asks by activating the application window, and the only answer the
// user can see is the launcher.
bool ActivationShowsLauncher(TActivatedWindow window, bool startedWithWindows, bool& hiddenStartPending);

// A deactivation within 150 ms of the last handled one is ignored.
class TDeactivateDebounce {
 public:
  bool Accept(uint64_t now);

 private:
  bool any_ = false;
  uint64_t last_ = 0;
};

// What a hide does besides hiding the windows, by the settings.
struct THideSteps {
  bool emptyLine = false;     // "infoonfocus" on and "holdtext" off
  bool showIdleInfo = false;  // "infoenabled"
  bool addTrayIcon = false;   // "trayicon" or "alwaystrayicon"
};
THideSteps HideSteps(const TSettings& settings);

// The moment of a show, as far as the steps of the show depend on it.
struct TShowFacts {
  bool forceKeepInput = false;
  // Whether the start page is configured to open now; asked only when the
  // centring depends on it.
  std::function<bool()> startPageWouldOpen;
};
// What a show does besides showing the windows, in the order of the show.
struct TShowSteps {
  bool topmost = false;           // "stayontop"
  bool restoreIdleInput = false;  // "infoenabled": the saved line comes back
  bool center = false;            // "center" not 0
  bool centerWithList = false;    // ... counting the list in: the start page opens under it
  bool listBack = false;          // a list that shows rows comes back with the launcher
  bool hideIdleInfo = false;      // "infoenabled"
  bool infoOnFocus = false;       // the information text into the line, selected
  bool clearLine = false;         // "clearlast": the line starts empty ...
  String keepPrefix;              // ... unless it starts with this ("calcchar")
  bool freshInput = false;        // nothing of the input is kept: the start page may open,
                                  // and the element that had the focus gets it back

  // Whether the line, as it reads when its turn comes, is cleared.
  bool ClearsLine(const String& line) const { return clearLine && !StartsWith(line, keepPrefix); }
};
TShowSteps ShowSteps(const TSettings& settings, const TShowFacts& facts);

// The element that had the focus when the program lost the activation
// (FocusTargetAfterShow): none, the command window's editor, the internal browser.
enum class TFocusTarget { None = 0, Editor = 1, Browser = 2 };

// The moment of a deactivation.
struct TDeactivateFacts {
  bool editorFocused = false;       // the command window is active, its editor focused
  bool browserFocused = false;      // the command window is active, the internal browser focused
  bool listElementVisible = false;  // a custom element of the list is shown
  bool alphaWindow = false;
};
struct TDeactivateSteps {
  TFocusTarget focusTarget = TFocusTarget::None;
  bool hide = false;               // auto-hide
  bool hideCommandWindow = false;
  bool showIdleInfo = false;
  bool refreshAlphaInactive = false;
};
TDeactivateSteps DeactivateSteps(const TSettings& settings, const TDeactivateFacts& facts);

// Where the focus goes back at a show that keeps nothing of the input:
// the target recorded at the deactivation, when it can still take it.
struct TFocusBackFacts {
  bool commandWindowVisible = false;
  bool editorReady = false;           // its panel visible, uncovered, able to take the focus
  bool browserVisibleFocused = false;
};
TFocusTarget FocusBackAfterShow(TFocusTarget target, const TSettings& settings, const TFocusBackFacts& facts);

// The main window became active: the list's selection is cleared unless a
// click on the drop-down arrow is about to open the list; the command window
// also goes without "autodropdown" while no list element is shown.
struct TFormActivateSteps {
  bool clearListSelection = false;
  bool hideCommandWindow = false;
};
TFormActivateSteps FormActivateSteps(const TSettings& settings, bool mouseOverArrow, bool listElementVisible);

// --- Tray icon --------------------------------------------------------------------
struct TrayIconPort {
  virtual ~TrayIconPort() = default;
  virtual bool AddTrayIcon(const String& tip) = 0;
  virtual void DeleteTrayIcon() = 0;
};

// Whether the icon is present, and adding and removing it by the settings.
class TTrayIcon {
 public:
  explicit TTrayIcon(TrayIconPort& port) : port_(port) {}
  // Adds the icon unless it is present.
  void AddIcon(const String& caption);
  // Removes a present icon when useforce or the icon is not always shown.
  void RemoveIcon(bool useforce, const TSettings& settings);
  // The taskbar was re-created: every icon is gone; add it back when wanted.
  void TaskbarCreated(const String& caption, const TSettings& settings);
  bool Present() const { return present_; }

 private:
  TrayIconPort& port_;
  bool present_ = false;
};

// What a tray-icon notification (the mouse message in the callback's second
// parameter) asks for.
enum class TTrayAction { None, ShowLauncher, OpenMenu };
TTrayAction TrayActionFor(unsigned notification);

// Whether a hide adds the tray icon.
inline bool TrayIconOnHide(const TSettings& s) { return s.trayicon || s.alwaystrayicon; }

// --- Centring ------------------------------------------------------------------------
// What GetAutoCenterMonitor needs to know of the screen: monitor numbers are
// zero-based here; the answer is -2 whole screen, -1 nearest, n >= 1 monitor n.
struct TMonitorFacts {
  int monitorCount = 1;
  std::optional<int> mouseMonitor;          // none: position unknown or off every monitor
  std::optional<int> prevForegroundMonitor; // none: no window, own window, or on no monitor
};
int GetAutoCenterMonitor(int center, const TMonitorFacts& facts);

// A start position beyond the desktop's size moves to 300.
void ClampStartPosition(int& left, int& top, int desktopWidth, int desktopHeight);

// --- Toast and state panels -------------------------------------------------------------
struct TPanelRect {
  int left = 0, top = 0, width = 0, height = 0;
};
struct TToastLayout {
  bool show = false;
  String text;
  bool alignLeft = false;
  TPanelRect rect;
};
// The toast over the title label; textWidth measures the text in the label's font.
TToastLayout LayoutToast(const String& msg, int skinType, const TPanelRect& titleLabel, int lineWidth,
                         const std::function<int(const String&)>& textWidth,
                         const std::function<int(int)>& scale);
// "toastfontcolor" when it holds a colour, else the toast's own.
int32_t ToastFontColour(const TSettings& settings);

// The state letters: H hold text, I incognito, g gaming 1 or 2, G gaming 3.
String StateLetters(const TSettings& settings);
// Left edge of the state panel: against the elements panel's right edge for
// skin type 4, else against the line's right edge.
int StatePanelLeft(int skinType, int elementsRight, int lineRight, int width, const std::function<int(int)>& scale);

// --- Title ---------------------------------------------------------------------------------
// prefix + title fitted into maxWidth: a path loses characters after the
// prefix and gets "..." there, other text loses its end and ends in "...".
String FitTitle(const String& prefix, const String& title, bool isPath, int maxWidth,
                const std::function<int(const String&)>& textWidth);

}  // namespace qx
