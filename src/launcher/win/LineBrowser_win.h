// The internal browser in the command window as the input line uses it:
// whether it has the focus, focusing, dismissing, removing and toggling it,
// its start page, the line's text handed to its page and its preloading.
#pragma once

#include <functional>
#include <utility>

#include "launcher/InputKeys.h"

namespace qx {

class TBrowserHost;

class TLineBrowser final : public LineBrowserPort {
 public:
  struct Parts {
    std::function<TBrowserHost*()> browser;    // null while there is none
    std::function<void(const String&)> toast;  // a short message over the title line
    LineEditPort& edit;                        // takes the focus back from the browser
    LineListPort& list;                        // whether the command window exists
  };
  explicit TLineBrowser(Parts parts) : parts_(std::move(parts)) {}
  TLineBrowser(const TLineBrowser&) = delete;
  TLineBrowser& operator=(const TLineBrowser&) = delete;

  // Shows, hides or focuses the internal browser in the command window.
  void ToggleInternalBrowser(bool focusOnly, bool safeRemove);
  // Loads the browser's page ahead of its first showing.
  void Preload();

  bool BrowserVisibleWithFocus() override;
  void FocusBrowser() override;
  void DismissBrowser(bool safeRemove) override;
  void RemoveBrowser() override;
  void ToggleStartPage() override;
  void BrowserUpdateInput(const String& text) override;

 private:
  Parts parts_;
};

}  // namespace qx
