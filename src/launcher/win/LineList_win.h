// The result list and the command window that shows it, as the input line
// uses them: building the list content, displaying and clearing it, the
// numbered rows, the delayed refresh after typing, the command window's
// editor panel and its custom elements.
#pragma once

#include <functional>
#include <utility>

#include "launcher/InputKeys.h"
#include "matching/ListContent.h"

namespace qx {

class TBrowserHost;
class TForm;
class TFuzzyMatcher;
class TInlineCompletion;
class TWinCustomElements;
class TWindowControl;
struct ShellScanPort;

class TLineList final : public LineListPort {
 public:
  struct Parts {
    LineEditPort& edit;                              // the text and selection the list is built for
    TFuzzyMatcher& fuzzy;                            // ranks the rows
    TInlineCompletion& completion;                   // lists folders as completion does
    ShellScanPort& scan;                             // reads folders for their listing
    std::function<TWindowControl&()> windowControl;  // the open windows
    std::function<TBrowserHost*()> browser;          // null while there is none
    TWinCustomElements& elements;                    // the text output, expanded input and browser
    std::function<void()> refresh;                   // the refresh timer fired
  };
  // window is the launcher window, which runs the refresh timer.
  TLineList(TForm& window, Parts parts)
      : window_(window), parts_(std::move(parts)), services_(parts_, parts_.fuzzy) {}
  TLineList(const TLineList&) = delete;
  TLineList& operator=(const TLineList&) = delete;

  void StopListTimer();

  void BuildListContent(const TListRequest& request) override;
  void DisplayList(bool doFocus, bool callerIsList) override;
  void ClearList() override;
  int ListRowCount() override;
  void TakeNumberedRow(int digit) override;
  void RestartListTimer(int ms) override;
  bool CommandWindowExists() override;
  bool CommandWindowVisible() override;
  void HideCommandWindow() override;
  bool StartPageShown() override;
  bool EditorPanelVisible() override;
  bool EditorPanelHasFocusFree() override;
  void SetMultiText(const String& text, int caret) override;
  void DismissListCustomElements(bool a, bool b) override;
  bool ListElementVisible() override;

 private:
  // The list content builder's services on this system.
  class TListServices final : public TMatcherListPort {
   public:
    TListServices(const Parts& parts, TFuzzyMatcher& matcher) : TMatcherListPort(matcher), parts_(parts) {}
    const TItemList& ListFolderForCompletion(const String& path) override;
    const TShellItemList* RefreshFolderCache(const String& folder, const String& mask) override;
    void EnumOpenWindows(TWindowList& windows) override;

   private:
    const Parts& parts_;
  };

  void ListTimerFired();

  TForm& window_;
  Parts parts_;
  TListServices services_;
};

}  // namespace qx
