// The command window's text output, expanded input and internal browser as
// the launcher shows and dismisses them: the rules of launcher/Icons on the
// real windows.
#pragma once

#include <functional>

#include "cmdwindow/win/CmdForm.h"
#include "skin/Icons.h"

namespace qx {

class TBrowserHost;
class TLauncherView;
class TLauncherInput;
struct InputLineUiPort;

class TWinCustomElements final : public CustomElementsHost, public CmdElementsHost {
 public:
  // The parts of the launcher it reaches, made after it: asked for when used.
  struct Parts {
    std::function<TBrowserHost*()> browser;  // null while there is none
    std::function<TLauncherView&()> view;
    std::function<InputLineUiPort&()> inputLine;  // the input line's fail colour
  };
  TWinCustomElements(Parts parts, TLauncherInput& input) : parts_(std::move(parts)), input_(input) {}

  // The operations the launcher, the command window and the tokens call.
  bool ShowTextInMemo(const String& text, bool focus);
  bool ShowEditWindow(const String& text, bool focus, int caretPos, bool keepText);
  void OpenEditWindowWithInput() override;
  void CloseEditWindow(bool keepList) override;
  bool DismissListCustomElements(bool dismissAll, bool dismissEdit);
  void DismissACustomElement() override;
  bool AnyVisible() { return AnyCustomElementVisible(*this); }

  // --- CustomElementsPort
  bool CmdWindowExists() override;
  bool MemoVisible() override;
  void HideMemo() override;
  bool EditVisible() override;
  void HideEdit() override;
  bool BrowserExists() override;
  bool BrowserVisible() override;
  void DismissBrowser() override;
  void HideCmdWindow() override;
  void ClearListSelection() override;
  void UpdateBadges() override;
  // --- CustomElementsHost
  int CmdWindowWidth() override;
  void SetMemoText(const String& text) override;
  void ShowMemo() override;
  bool FocusMemo() override;
  void ApplyEditStyle(const TEditWindowStyle& style) override;
  void SetMultiText(const String& text, int caretPos) override;
  void ShowEdit() override;
  void FocusEdit() override;
  int EditCaret() override;
  void LayoutForCustomElement() override;
  String InputText() override;
  int InputCaret() override;
  void SetInputCaret(int pos) override;
  void ClearInput() override;
  void FocusInput() override;
  bool InputShowsInfoText() override;
  TInputColors InputColors() override;
  void SetInputColors(const TInputColors& colors) override;
  void RefreshList() override;
  void ClearPendingRefresh() override;

 private:
  int NarrowWidth() const;

  Parts parts_;
  TLauncherInput& input_;
};

}  // namespace qx
