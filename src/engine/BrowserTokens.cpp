/*
 * Answers questions about the page in the command window and carries out moves on it. Each command
 * first checks that this window exists, except the start page, which needs only its setting.
 * Expand passes the page's address to the launch routine once IsWebPageAddress accepts it, and
 * Navigate holds the steps that back, forward and reload share.
 */
#include "engine/BrowserTokens.h"

namespace qx {

namespace {

using T = TInternalToken;

}  // namespace

bool IsWebPageAddress(StringView url) {
  size_t host = 0;
  if (StartsText(u"http://", url))
    host = 7;
  else if (StartsText(u"https://", url))
    host = 8;
  else
    return false;
  if (host >= url.size() || url[host] == u'/') return false;
  for (char16_t c : url)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

TTokenResult TBrowserTokens::Run(TTokenCall& call) {
  const TTokenResult done = TTokenResult::Done(TNoAfter::SetTrue);
  switch (call.token) {
    case T::BrowserUrl:
      if (port_.CommandWindowExists()) {
        const String url = port_.GetBrowserURL();
        port_.ShowAnswer(url.empty() ? String(kNoBrowserSessionAnswer) : url);
      } else {
        port_.ShowAnswer(kNoBrowserSessionAnswer);
      }
      return done;
    case T::BrowserExpand: return Expand();
    case T::BrowserWin:
      if (port_.CommandWindowExists()) port_.BrowserWin(0, 0);
      return done;
    case T::BrowserWinExe:
      if (port_.CommandWindowExists()) port_.BrowserWin(1, 0);
      return done;
    case T::BrowserWinFull:
      if (port_.CommandWindowExists()) port_.BrowserWin(1, 1);
      return done;
    case T::StartPage:
      if (settings_.startpage.empty()) {
        port_.ShowAnswer(kNoStartPageAnswer);
      } else {
        port_.ShowIfInactive();
        port_.ToggleBrowserStartPage(true, true, false);  // shows it again, never hides it
      }
      return done;
    case T::BrowserForward: Navigate(1, call.command); return done;
    case T::BrowserBack: Navigate(0, call.command); return done;
    case T::BrowserRefresh: Navigate(2, call.command); return done;
    default: return TTokenResult::NotHandled();
  }
}

TTokenResult TBrowserTokens::Expand() {
  if (!port_.CommandWindowExists()) return TTokenResult::Done(TNoAfter::SetTrue);
  // Trimmed first, because a blank at either end would make the address check fail.
  const String url = Trim(port_.GetBrowserURL());
  // The page chose this address: anything but a web page counts as no page.
  if (!IsWebPageAddress(url)) {
    port_.ShowAnswer(kNoBrowserSessionAnswer);
    return TTokenResult::Done(TNoAfter::SetTrue);
  }
  // Opened: the launcher hides as after any launch. Not opened: it stays,
  // and nothing claims success.
  if (port_.LaunchPage(url)) return TTokenResult::Done(TNoAfter::SetFalse);
  return TTokenResult::Done(TNoAfter::SetTrue);
}

void TBrowserTokens::Navigate(int direction, StringView command) {
  if (!port_.CommandWindowExists()) return;
  port_.BrowserNavigate(direction);
  // The marker is looked for in the whole command, in upper or lower case. With it the focus goes
  // to the page, without it back to the input line.
  if (UpperAZ(command).find(u"$BSETFOCUS$") != String::npos)
    port_.BrowserSetFocus();
  else
    port_.FocusInput();
}

}  // namespace qx
