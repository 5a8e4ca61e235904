/*
 * Lets the launcher's input line drive the internal browser. Each method asks for the browser host
 * again and does nothing, or answers false, when there is none, so callers need no check of their
 * own. Toggling takes more than one call: TBrowserToggle presents the command window, the browser
 * and the line as one port, and the shared toggle rule works through it.
 */
#include "launcher/win/LineBrowser_win.h"

#include "cmdwindow/BrowserHost.h"
#include "cmdwindow/win/CmdForm.h"
#include "launcher/ItemActions.h"

namespace qx {

bool TLineBrowser::BrowserVisibleWithFocus() {
  TBrowserHost* b = parts_.browser();
  return b && b->BrowserVisible(true, true);
}

void TLineBrowser::FocusBrowser() {
  if (TBrowserHost* b = parts_.browser()) b->BrowserSetFocus();
}

void TLineBrowser::DismissBrowser(bool safeRemove) {
  if (TBrowserHost* b = parts_.browser()) b->DismissBrowser(safeRemove);
}

void TLineBrowser::RemoveBrowser() {
  if (TBrowserHost* b = parts_.browser()) b->RemoveBrowser();
}

void TLineBrowser::BrowserUpdateInput(const String& text) {
  if (TBrowserHost* b = parts_.browser()) b->BrowserUpdateInput(text);
}

void TLineBrowser::ToggleStartPage() {
  if (TBrowserHost* b = parts_.browser()) b->ToggleBrowserStartPage(true, true, true);
}

void TLineBrowser::Preload() {
  if (TBrowserHost* b = parts_.browser())
    b->OpenUrlBrowser(kPreloadUrl, {}, {}, false, false, nullptr, {}, false);
}

namespace {

// The browser toggle's view of the command window and the browser host.
class TBrowserToggle final : public BrowserTogglePort {
 public:
  TBrowserToggle(const TLineBrowser::Parts& parts, TBrowserHost& browser) : parts_(parts), browser_(browser) {}
  bool CommandWindowExists() override { return parts_.list.CommandWindowExists(); }
  // This and HideTextMemo use CmdForm without a check, so CommandWindowExists must have returned
  // true before either is called.
  bool TextMemoVisible() override { return CmdForm->TextMemoVisible(); }
  void HideTextMemo() override { CmdForm->HideTextMemo(); }
  bool BrowserVisible() override { return browser_.BrowserVisible(true, false); }
  bool PageLoaded() override { return browser_.BrowserExist(); }
  void DismissBrowser(bool safeRemove) override { browser_.DismissBrowser(safeRemove); }
  void DisplayBrowser() override { browser_.DisplayBrowser(); }
  void FocusBrowser() override { browser_.BrowserSetFocus(); }
  void FocusLine() override { parts_.edit.FocusLine(); }
  void Toast(const String& text) override { parts_.toast(text); }

 private:
  const TLineBrowser::Parts& parts_;
  TBrowserHost& browser_;
};

}  // namespace

void TLineBrowser::ToggleInternalBrowser(bool focusOnly, bool safeRemove) {
  TBrowserHost* b = parts_.browser();
  // The port below holds a reference to the host, so a null pointer has to be turned away before
  // it is built.
  if (!b) return;
  TBrowserToggle port(parts_, *b);
  // The auto-end setting is read at each toggle, so a change applies from the next one. The qx::
  // prefix picks the free function over this method.
  qx::ToggleInternalBrowser(focusOnly, safeRemove, Settings.browserautoend, port);
}

}  // namespace qx
