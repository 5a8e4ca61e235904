// The launcher as a page in the internal browser reaches it through the page
// protocol: its input line, title, after-command step and the launch routine.
#pragma once

#include <windows.h>

#include <functional>

#include "cmdwindow/PageProtocol.h"

namespace qx {

class TExecuteEngine;
class TLauncherView;
struct DoExecuteArgs;
struct InputLineUiPort;

class TPageLauncher final : public PageLauncherPort {
 public:
  // What a page reaches of the launcher.
  struct Parts {
    InputLineUiPort& inputLine;
    TLauncherView& view;
    HWND line;
    std::function<TExecuteEngine*()> engine;  // made after the browser
    std::function<bool(const DoExecuteArgs&)> execute;
  };
  explicit TPageLauncher(Parts parts) : parts_(std::move(parts)) {}
  void SetInputFromPage(const String& text) override;
  void FocusInput() override;
  void SelectAllInput() override;
  void CaretToEnd() override;
  void SetCaret(int position) override;
  String TitleText() override;
  void SetTitleText(const String& text) override;
  void DisplayTitle(bool hasHint) override;
  void Aftercommand() override;
  bool OpenUrlInBrowser(const String& url) override;
  void AddToHistory(const String& text) override;
  void DoExecute(const String& text, bool addHistory) override;
  uint32_t ListTextColor() override;
  uint32_t TextBackColor() override;

 private:
  Parts parts_;
};

}  // namespace qx
