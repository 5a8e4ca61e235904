#include "cmdwindow/StartPage.h"

#include "engine/Launch.h"
#include "engine/Substitute.h"
#include "store/KeywordList.h"
#include "store/Lookup.h"
#include "store/Setup.h"
#include "support/tools.h"

namespace qx {

bool TStartPage::ToggleBrowserStartPage(bool force, bool perform, bool allowToggle) {
  if (!force && (!settings_.startautoshow || port_.CommandWindowShowsElement())) return false;
  if (!force && !port_.InputEmpty() && !port_.InputWhollySelected() && !port_.InputShowsIdleInfo())
    return false;

  if (state_.StartPageShown && port_.BrowserActive()) {
    if (force && allowToggle && port_.BrowserVisibleAndFocused()) {
      if (perform) {
        port_.DismissBrowser(settings_.browserautoend);
        state_.StartPageShown = false;
        port_.FocusInput();
      }
      return false;
    }
    if (!settings_.startreload) {
      if (perform) {
        port_.DisplayBrowser();
        state_.StartPageShown = true;
        port_.FocusInput();
      }
      return true;
    }
    return Load(perform);
  }
  if (perform) state_.StartPageShown = false;
  return Load(perform);
}

bool TStartPage::Load(bool perform) {
  const String& page = settings_.startpage;
  if (page.empty()) return false;
  const bool reload = !state_.StartPageLoaded || settings_.startreload;

  if (IsWebAddress(page) || IsLocalPathLike(page)) {
    if (!perform) return true;
    // A page that did not open is no start page shown: the next request
    // tries again and tells the user again.
    if (reload && !port_.OpenUrlBrowser(page)) return false;
    if (!reload) port_.DisplayBrowser();
    // Set after the opening: every opening clears both flags.
    state_.StartPageShown = state_.StartPageLoaded = true;
    port_.FocusInput();
    return true;
  }

  const TExeWord* word = FindKeywordByName(keywords_, page, /*enabledOnly=*/true);
  if (!word) return false;
  if (perform) port_.FocusInput();
  if (reload) {
    const String command =
        Trim(SubstituteParameters(ExpandPathVariables(word->command, false), u"", false));
    const bool urlLike =
        IsWebAddress(command) || LooksLikeDomain(command) || ContainsText(command, u"$B");
    const bool several =
        !settings_.separator.empty() && command.find(settings_.separator) != String::npos;
    // Asking must give the same answer as doing, or the launcher would
    // expect a page that then never comes.
    if (!urlLike || several) {
      if (perform) port_.Toast(kStartPageNotUrlToast);
      return false;
    }
    if (!perform) return true;
    LaunchRequest request;
    request.command = command;
    request.parameters =
        SubstituteParameters(ExpandPathVariables(word->parameters, false), u"", false);
    request.directory = ExpandPathVariables(word->path, false);
    request.showCmd = kShowNormal;
    request.exeWord = word;
    if (port_.Launch(request) <= 32) return false;  // nothing opened; the launch told the user
  } else {
    if (!perform) return true;
    port_.DisplayBrowser();
  }
  state_.StartPageShown = state_.StartPageLoaded = true;
  return true;
}

}  // namespace qx
