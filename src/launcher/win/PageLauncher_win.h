// The launcher as a page in the internal browser reaches it through the page
// protocol: its input line, title, after-command step and the launch routine.
#pragma once

#include "cmdwindow/PageProtocol.h"

namespace qx {

class TMainForm;

class TPageLauncher final : public PageLauncherPort {
 public:
  explicit TPageLauncher(TMainForm& form) : form_(form) {}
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
  TMainForm& form_;
};

}  // namespace qx
