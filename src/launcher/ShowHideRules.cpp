/*
 * Decides what a show, hide, activation or deactivation of the launcher involves, and works out
 * the positions, texts and colours that go with it. The step functions turn settings and facts of
 * the moment into a struct of flags and touch no window themselves. The show lock, the debounce
 * and the tray icon keep state between calls, so each needs one lasting object.
 */
#include "launcher/ShowHideRules.h"

#include <algorithm>

#include "support/TextCut.h"
#include "support/tools.h"

namespace qx {

// --- Show and hide ------------------------------------------------------------------

void TShowHideLock::Expire(uint64_t now, int lockMs) {
  // The comparison is strict: with a lock of 230, a show at 1000 still blocks at 1230 and is
  // forgotten at 1231. A negative lock counts as 0.
  if (state_ != Unknown && MsSince(now) > static_cast<uint64_t>(lockMs < 0 ? 0 : lockMs)) state_ = Unknown;
}

void TShowHideLock::Hide(uint64_t now) {
  time_ = now;
  state_ = Hidden;
}

bool TShowHideLock::TryShow(uint64_t now, int lockMs) {
  Expire(now, lockMs);
  // A dropped request leaves time_ alone, so a stream of repeats cannot prolong the lock. A hide
  // in between changes the state and lets the next show through at once.
  if (state_ == Shown) return false;
  time_ = now;
  state_ = Shown;
  return true;
}

bool ActivationShowsLauncher(TActivatedWindow window, bool startedWithWindows, bool& hiddenStartPending) {
  const bool request = window == TActivatedWindow::Application;
  if (startedWithWindows && hiddenStartPending) {
    // Used up by the first activation even when that is a request, so that a later switch to a
    // visible window is not swallowed.
    hiddenStartPending = false;
    if (!request) return false;
  }
  return request || window == TActivatedWindow::Visible;
}

bool TDeactivateDebounce::Accept(uint64_t now) {
  // Dropped calls do not move last_: after one handled at 1000, 1100 is ignored and 1150 passes. A
  // clock behind last_ passes too, rather than wrapping the unsigned difference.
  if (any_ && now >= last_ && now - last_ < kDeactivateDebounceMs) return false;
  any_ = true;
  last_ = now;
  return true;
}

THideSteps HideSteps(const TSettings& s) {
  THideSteps steps;
  steps.emptyLine = s.infoonfocus && !s.holdtext;
  steps.showIdleInfo = s.infoenabled;
  steps.addTrayIcon = TrayIconOnHide(s);
  return steps;
}

TShowSteps ShowSteps(const TSettings& s, const TShowFacts& f) {
  TShowSteps steps;
  const bool fresh = !f.forceKeepInput;
  steps.topmost = s.stayontop;
  steps.restoreIdleInput = s.infoenabled;
  steps.center = s.center != 0;
  steps.centerWithList = steps.center && !s.autodropdown && fresh && f.startPageWouldOpen && f.startPageWouldOpen();
  steps.listBack = s.autodropdown && !s.listbehaveslikedropdown;
  steps.hideIdleInfo = s.infoenabled;
  steps.infoOnFocus = s.infoonfocus && fresh && !s.holdtext;
  steps.clearLine = s.clearlast && !s.infoonfocus && fresh && !s.holdtext;
  steps.keepPrefix = s.calcchar;
  steps.freshInput = fresh;
  return steps;
}

TDeactivateSteps DeactivateSteps(const TSettings& s, const TDeactivateFacts& f) {
  TDeactivateSteps steps;
  // The editor is recorded only when the settings leave the line alone at the next show: held, or
  // neither cleared nor filled with information.
  if (f.editorFocused && (s.holdtext || (!s.clearlast && !s.infoonfocus)))
    steps.focusTarget = TFocusTarget::Editor;
  else if (f.browserFocused)
    steps.focusTarget = TFocusTarget::Browser;
  steps.hide = s.hide;
  // Two cases close it: a list acting as a drop-down, or a launcher that stays visible without
  // autodropdown. A shown list element prevents both.
  steps.hideCommandWindow = ((s.autodropdown && s.listbehaveslikedropdown) || (!s.hide && !s.autodropdown)) &&
                            !f.listElementVisible;
  steps.showIdleInfo = s.infoenabled;
  steps.refreshAlphaInactive = f.alphaWindow && !s.hide;
  return steps;
}

TFocusTarget FocusBackAfterShow(TFocusTarget target, const TSettings& s, const TFocusBackFacts& f) {
  if (!f.commandWindowVisible) return TFocusTarget::None;
  if (target == TFocusTarget::Editor && f.editorReady) return TFocusTarget::Editor;
  if (target == TFocusTarget::Browser && s.browserfocus && f.browserVisibleFocused) return TFocusTarget::Browser;
  return TFocusTarget::None;
}

TFormActivateSteps FormActivateSteps(const TSettings& s, bool mouseOverArrow, bool listElementVisible) {
  TFormActivateSteps steps;
  steps.clearListSelection = !mouseOverArrow;
  steps.hideCommandWindow = steps.clearListSelection && !s.autodropdown && !listElementVisible;
  return steps;
}

// --- Tray icon ------------------------------------------------------------------------

void TTrayIcon::AddIcon(const String& caption) {
  if (present_) return;
  // Takes the port's answer, so a failed add leaves the icon absent and a later call tries again.
  present_ = port_.AddTrayIcon(caption);
}

void TTrayIcon::RemoveIcon(bool useforce, const TSettings& settings) {
  if (!present_) return;
  if (!useforce && settings.alwaystrayicon) return;
  port_.DeleteTrayIcon();
  present_ = false;
}

void TTrayIcon::TaskbarCreated(const String& caption, const TSettings& settings) {
  // Must be reset first, or AddIcon would take the lost icon for present and do nothing.
  present_ = false;
  if (settings.trayicon || settings.alwaystrayicon) AddIcon(caption);
}

TTrayAction TrayActionFor(unsigned notification) {
  constexpr unsigned kLeftButtonUp = 0x0202, kRightButtonUp = 0x0205;
  if (notification == kLeftButtonUp) return TTrayAction::ShowLauncher;
  if (notification == kRightButtonUp) return TTrayAction::OpenMenu;
  return TTrayAction::None;
}

// --- Centring ---------------------------------------------------------------------------

int GetAutoCenterMonitor(int center, const TMonitorFacts& facts) {
  // A negative center names a monitor: -2 gives 2 when two are connected, but -1, the nearest,
  // when there is only one.
  if (center < 0) {
    const int n = -center;
    return facts.monitorCount >= n ? n : -1;
  }
  switch (center) {
    case 2:
      return -1;
    case 3:
      return facts.mouseMonitor ? *facts.mouseMonitor + 1 : -1;
    case 4:
      return facts.prevForegroundMonitor ? *facts.prevForegroundMonitor + 1 : -1;
    default:
      return -2;
  }
}

void ClampStartPosition(int& left, int& top, int desktopWidth, int desktopHeight) {
  if (left > desktopWidth) left = 300;
  if (top > desktopHeight) top = 300;
}

// --- Toast and state panels ---------------------------------------------------------------

TToastLayout LayoutToast(const String& msg, int skinType, const TPanelRect& titleLabel, int lineWidth,
                         const std::function<int(const String&)>& textWidth,
                         const std::function<int(int)>& scale) {
  TToastLayout t;
  if (skinType <= 1 || msg.empty()) return t;
  t.show = true;
  t.rect = titleLabel;
  if (skinType == 4) t.rect.left -= scale(6);
  const int wanted = textWidth(msg) + scale(12);
  t.rect.width = std::min(wanted, lineWidth);
  t.text = msg;
  // Compares the bare text, while the width above includes padding. Unscaled, on a line of 200, a
  // text of 195 wants 207, is capped at 200 and keeps its alignment; one of 210 also turns
  // left-aligned.
  if (textWidth(msg) > lineWidth) {
    t.alignLeft = true;
    t.text = u" " + msg;
  }
  return t;
}

int32_t ToastFontColour(const TSettings& settings) {
  if (auto c = TryHtmlToColor(settings.toastfontcolor); c && !settings.toastfontcolor.empty())
    return static_cast<int32_t>(*c);
  return kToastFontColour;
}

String StateLetters(const TSettings& settings) {
  String s;
  if (settings.holdtext) s += u'H';
  if (settings.incognito) s += u'I';
  if (settings.gamingmode == 1 || settings.gamingmode == 2) s += u'g';
  if (settings.gamingmode == 3) s += u'G';
  return s;
}

int StatePanelLeft(int skinType, int elementsRight, int lineRight, int width, const std::function<int(int)>& scale) {
  if (skinType < 4) return lineRight - width;
  return elementsRight - width - scale(8);
}

// --- Title ------------------------------------------------------------------------------------

String FitTitle(const String& prefix, const String& title, bool isPath, int maxWidth,
                const std::function<int(const String&)>& textWidth) {
  // Whole characters only: a surrogate pair or a letter with its marks goes at once.
  String body = title;
  bool shortened = false;
  while (!body.empty() && textWidth(prefix + body) > maxWidth) {
    // The erasing relies on boundaries at both the start and the end of body, so that non-empty
    // text has at least two entries.
    const std::vector<size_t> at = CharacterBoundaries(body);
    if (isPath) body.erase(0, at[1]);
    else body.erase(at[at.size() - 2]);
    shortened = true;
  }
  if (shortened) {
    const std::vector<size_t> at = CharacterBoundaries(body);
    // The dots replace up to three remaining characters instead of lengthening a text that just
    // fits: a path cut to er\file.txt becomes ...file.txt, and a title cut to "My long t" becomes
    // "My lon...".
    const size_t chars = std::min<size_t>(3, at.size() - 1);
    if (isPath) body.replace(0, at[chars], u"...");
    else body.replace(at[at.size() - 1 - chars], String::npos, u"...");
  }
  return prefix + body;
}

}  // namespace qx
