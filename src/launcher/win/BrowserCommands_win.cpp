#include "launcher/win/BrowserCommands_win.h"

namespace qx {

namespace {

constexpr char16_t kNoInternalBrowser[] = u"The internal browser is not available.";

}  // namespace

bool TBrowserCommands::LaunchPage(const String& url) {
  // The opening meant for addresses a page chose: web pages only, through
  // the browser program as a quoted argument.
  return launcher_ && LaunchSucceeded(launcher_->OpenUrlInBrowser(url));
}

bool TBrowserCommands::ToggleBrowserStartPage(bool /*force*/, bool perform, bool /*allowToggle*/) {
  if (perform) host_.ShowToast(kNoInternalBrowser);
  return false;
}

}  // namespace qx
