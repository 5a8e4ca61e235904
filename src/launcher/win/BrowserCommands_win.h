// The browser commands' view of the program: the launcher's side through the
// command window's and the layout's hosts and the input line, the page's side through the internal browser host.
#pragma once

#include "engine/BrowserTokens.h"
#include "engine/Launch.h"
#include "launcher/FamilyInputLine.h"
#include "launcher/win/LauncherWindowHosts.h"

namespace qx {

class TBrowserHost;

class TBrowserCommands final : public BrowserCommandPort {
 public:
  TBrowserCommands(TCommandWindowHost& commandWindow, TLauncherLayoutHost& layout, TFamilyInputLine& input,
                   TBrowserHost& browser)
      : commandWindow_(commandWindow), layout_(layout), input_(input), browser_(browser) {}
  // The launch routine, once the engine that owns it exists.
  void SetLauncher(TLauncher* launcher) { launcher_ = launcher; }

  // The launcher's side.
  bool CommandWindowExists() override { return commandWindow_.CommandWindowExists(); }
  void FocusInput() override { input_.FocusInput(); }
  void ShowIfInactive() override { layout_.ShowIfInactive(); }
  void ShowAnswer(const String& text) override { input_.SetNewWord(text, true); }
  bool LaunchPage(const String& url) override;

  // The page's side.
  String GetBrowserURL() override;
  void BrowserWin(int mode, int param) override;
  void BrowserNavigate(int direction) override;
  void BrowserSetFocus() override;
  bool ToggleBrowserStartPage(bool force, bool perform, bool allowToggle) override;

 private:
  TCommandWindowHost& commandWindow_;
  TLauncherLayoutHost& layout_;
  TFamilyInputLine& input_;
  TBrowserHost& browser_;
  TLauncher* launcher_ = nullptr;
};

}  // namespace qx
