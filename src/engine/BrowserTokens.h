// Internal commands that query or steer the page of the internal browser: its
// address, moving it to a window of its own, going back, forward or reloading,
// and the start page. Opening pages is left to the launch routine.
#pragma once

#include "engine/Interpreter.h"
#include "store/Setup.h"
#include "support/Text.h"

namespace qx {

inline constexpr char16_t kNoBrowserSessionAnswer[] = u"No browser session found";
inline constexpr char16_t kNoStartPageAnswer[] = u"No start page defined (Settings>Browser)";

// The command window, its browser and the launcher as these commands need them.
struct BrowserCommandPort {
  virtual ~BrowserCommandPort() = default;
  virtual bool CommandWindowExists() = 0;
  // The address of the page the browser shows; empty when there is no page.
  virtual String GetBrowserURL() = 0;
  // Moves the current page into a browser window: mode 0 a window the page
  // opens itself, mode 1 a window of the program (param 1: full screen).
  virtual void BrowserWin(int mode, int param) = 0;
  // 0 back, 1 forward, 2 reload; nothing without a page.
  virtual void BrowserNavigate(int direction) = 0;
  virtual void BrowserSetFocus() = 0;
  virtual void FocusInput() = 0;  // the launcher's input line takes the focus
  // Brings the launcher up when the program is not the active application.
  virtual void ShowIfInactive() = 0;
  virtual bool ToggleBrowserStartPage(bool force, bool perform, bool allowToggle) = 0;
  // A web address to the launch routine's opening of web pages: show state
  // 5, asynchronous when "dontwait" is on. False when it could not be opened.
  virtual bool LaunchPage(const String& url) = 0;
  // The text into the input line, all of it selected, the launcher kept shown.
  virtual void ShowAnswer(const String& text) = 0;
};

// Only web addresses leave the program from a page's own address: the page
// chooses it, and anything else could start a program or a protocol handler.
// An "http://" or "https://" address with a host and without blanks or
// control characters.
bool IsWebPageAddress(StringView url);

// Settings read: "startpage".
class TBrowserTokens : public InternalTokenFamily {
 public:
  TBrowserTokens(const TSettings& settings, BrowserCommandPort& port) : settings_(settings), port_(port) {}
  TTokenResult Run(TTokenCall& call) override;

 private:
  TTokenResult Expand();
  void Navigate(int direction, StringView command);

  const TSettings& settings_;
  BrowserCommandPort& port_;
};

}  // namespace qx
