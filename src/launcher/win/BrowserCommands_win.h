// The browser commands' view of the program: the launcher's side through the
// main window's host and the input line, the page's side through the internal browser host.
#pragma once

#include "engine/BrowserTokens.h"
#include "engine/Launch.h"
#include "launcher/win/CommandFamilies.h"

namespace qx {

class TBrowserHost;

class TBrowserCommands final : public BrowserCommandPort {
 public:
  TBrowserCommands(TLauncherWindowHost& host, TFamilyInputLine& input, TBrowserHost& browser)
      : host_(host), input_(input), browser_(browser) {}
  // The launch routine, once the engine that owns it exists.
  void SetLauncher(TLauncher* launcher) { launcher_ = launcher; }

  // The launcher's side.
  bool CommandWindowExists() override { return host_.CommandWindowExists(); }
  void FocusInput() override { input_.FocusInput(); }
  void ShowIfInactive() override { host_.ShowIfInactive(); }
  void ShowAnswer(const String& text) override { input_.SetNewWord(text, true); }
  bool LaunchPage(const String& url) override;

  // The page's side.
  String GetBrowserURL() override;
  void BrowserWin(int mode, int param) override;
  void BrowserNavigate(int direction) override;
  void BrowserSetFocus() override;
  bool ToggleBrowserStartPage(bool force, bool perform, bool allowToggle) override;

 private:
  TLauncherWindowHost& host_;
  TFamilyInputLine& input_;
  TBrowserHost& browser_;
  TLauncher* launcher_ = nullptr;
};

}  // namespace qx
