#include "launcher/win/BrowserCommands_win.h"

#include "cmdwindow/BrowserHost.h"

namespace qx {

bool TBrowserCommands::LaunchPage(const String& url) {
  // The opening meant for addresses a page chose: web pages only, through
  // the browser program as a quoted argument.
  return launcher_ && LaunchSucceeded(launcher_->OpenUrlInBrowser(url));
}

String TBrowserCommands::GetBrowserURL() {
  // The host answers its own "no session" text without a page; here no page is empty.
  return browser_.BrowserExist() ? browser_.GetBrowserURL() : String();
}

void TBrowserCommands::BrowserWin(int mode, int param) {
  browser_.BrowserWin(mode, param, String());
}

void TBrowserCommands::BrowserNavigate(int direction) {
  browser_.BrowserNavigate(direction);
}

void TBrowserCommands::BrowserSetFocus() {
  browser_.BrowserSetFocus();
}

bool TBrowserCommands::ToggleBrowserStartPage(bool force, bool perform, bool allowToggle) {
  return browser_.ToggleBrowserStartPage(force, perform, allowToggle);
}

}  // namespace qx
