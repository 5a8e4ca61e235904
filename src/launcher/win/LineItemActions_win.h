// What the input line does with its item: the item's context menu, copying
// its full path, input assist, the edit window, running the line and the
// file or folder behind it.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "engine/Execute.h"
#include "launcher/InputKeys.h"

namespace qx {

class TWinCustomElements;
class TWinInputAssist;
struct DoExecuteArgs;

class TLineItemActions final : public LineItemActionsPort {
 public:
  struct Parts {
    LineEditPort& edit;                                     // the line's text
    std::function<void(const String&, bool)> setNewWord;    // puts a copied path into the line
    std::function<DesktopUiPort&()> desktop;  // the desktop: message loop, windows, clipboard
    std::function<void(const String&)> toast;               // a short message over the title line
    std::function<void(const DoExecuteArgs&)> execute;      // runs a line
    TWinCustomElements& elements;                           // the edit window
    std::function<std::unique_ptr<TWinInputAssist>()> makeAssist;  // input assist for the line
    std::function<void()> itemMenu;                         // the current item's context menu
  };
  explicit TLineItemActions(Parts parts);
  ~TLineItemActions() override;
  TLineItemActions(const TLineItemActions&) = delete;
  TLineItemActions& operator=(const TLineItemActions&) = delete;

  // Ctrl+Space in the command window's editor.
  void StartEditorAssist();
  // The launcher hides: so does the input assist popup.
  void HideInputAssist();

  void ShowItemContextMenu() override;
  void CopyFullPathOfInput(bool shiftDown) override;
  void StartInputAssist(bool infoShown) override;
  void OpenEditWindowWithInput() override;
  void ShowEditWindow() override;
  void ExecuteLine(const String& line, bool forceRunas, bool forceBrowser) override;
  String GetPathFromItem(bool inclFileName) override;

 private:
  TWinInputAssist& Assist();

  Parts parts_;
  std::unique_ptr<TWinInputAssist> assist_;  // made on the first Ctrl+Space
};

}  // namespace qx
