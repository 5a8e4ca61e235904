// The start page: whether the configured page (a web address, a local path or
// a keyword's page) shows in the internal browser, is shown again, reloaded
// or hidden, or only whether it would be.
#pragma once

#include "cmdwindow/BrowserEngine.h"
#include "support/Text.h"

namespace qx {

struct TSettings;
class TKeywordList;
struct LaunchRequest;

inline constexpr char16_t kStartPageNotUrlToast[] = u"Start page keyword is not URL related";

// The launcher and the browser host as the start page needs them.
struct StartPagePort {
  virtual ~StartPagePort() = default;
  // Text output, the expanded editor or the browser is shown in a visible command window.
  virtual bool CommandWindowShowsElement() = 0;
  virtual bool InputEmpty() = 0;
  virtual bool InputWhollySelected() = 0;
  virtual bool InputShowsIdleInfo() = 0;  // the idle information text
  virtual bool BrowserActive() = 0;
  // Visible in the visible command window and focused.
  virtual bool BrowserVisibleAndFocused() = 0;
  virtual void DismissBrowser(bool safeRemove) = 0;
  virtual void DisplayBrowser() = 0;
  virtual void FocusInput() = 0;  // when the input line can take the focus
  // An opening without parameters, input, focus, connection, keyword or
  // clicks; false when no page could be shown (the user has been told).
  virtual bool OpenUrlBrowser(const String& url) = 0;
  virtual int Launch(const LaunchRequest& request) = 0;  // the launch routine
  virtual void Toast(const String& text) = 0;
};

// Settings read: "startpage", "startautoshow", "startreload", "browserautoend",
// "separator". The state's StartPageShown and StartPageLoaded are the ones the
// browser host clears on other openings and removals.
class TStartPage {
 public:
  TStartPage(TBrowserState& state, const TSettings& settings, const TKeywordList& keywords,
             StartPagePort& port)
      : state_(state), settings_(settings), keywords_(keywords), port_(port) {}

  // force: act whatever "startautoshow", the input and the command window say;
  // perform false: only tell whether the start page would show; allowToggle:
  // a visible, focused start page is hidden. True when it is (or would be) shown.
  bool ToggleBrowserStartPage(bool force, bool perform, bool allowToggle);

 private:
  bool Load(bool perform);
  TBrowserState& state_;
  const TSettings& settings_;
  const TKeywordList& keywords_;
  StartPagePort& port_;
};

}  // namespace qx
