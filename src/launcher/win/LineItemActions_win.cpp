/*
 * Carries out the input line's actions on its item by gathering the global keyword list, the
 * current item and the line's text, and passing them to the free functions that do the work. Two
 * small adapters give those functions the shell's paths and the launcher's line, clipboard and
 * toast. The input assist is made on first use and then kept.
 */
#include "launcher/win/LineItemActions_win.h"

#include "engine/Execute.h"
#include "engine/win/ShellLaunch.h"
#include "launcher/ItemActions.h"
#include "launcher/win/CustomElements_win.h"
#include "launcher/win/EngineWindow_win.h"
#include "launcher/win/InputAssist_win.h"
#include "store/GlobalLists.h"
#include "support/win/MyShellCtrls.h"

namespace qx {

namespace {

// The shell's own path of an item outside the file system.
struct TShellPaths final : ShellPathPort {
  String GetShellItemPath(const TMyShellItem& item) override {
    return qx::GetShellItemPath(item.ShellRef(), ShellOptionsFromSettings());
  }
};

class TCopyPath final : public CopyPathPort {
 public:
  explicit TCopyPath(const TLineItemActions::Parts& parts) : parts_(parts) {}
  void SetNewWord(const String& text, bool selectAll) override { parts_.setNewWord(text, selectAll); }
  bool SetClipboardText(const String& text) override { return parts_.desktop().SetClipboardText(text); }
  void Toast(const String& text) override { parts_.toast(text); }

 private:
  // Only a reference is held, so the adapter must not outlive the TLineItemActions whose parts it
  // uses; CopyFullPathOfInput keeps it on the stack for one call.
  const TLineItemActions::Parts& parts_;
};

}  // namespace

TLineItemActions::TLineItemActions(Parts parts) : parts_(std::move(parts)) {}

// Defined here because the header only declares TWinInputAssist, and unique_ptr needs the complete
// type to delete it.
TLineItemActions::~TLineItemActions() = default;

TWinInputAssist& TLineItemActions::Assist() {
  if (!assist_) assist_ = parts_.makeAssist();
  return *assist_;
}

void TLineItemActions::ShowItemContextMenu() { parts_.itemMenu(); }

void TLineItemActions::CopyFullPathOfInput(bool shiftDown) {
  TShellPaths shell;
  const String path = FullPathOfInput(KeywordList, CurrentItem.get(), parts_.edit.Text(), shell);
  TCopyPath port(parts_);
  qx::CopyFullPathOfInput(path, shiftDown, port);
}

void TLineItemActions::StartInputAssist(bool infoShown) { Assist().Start(AssistTarget::InputLine, infoShown); }

void TLineItemActions::StartEditorAssist() { Assist().Start(AssistTarget::Editor); }

void TLineItemActions::HideInputAssist() {
  // Asks assist_ directly instead of calling Assist(), which would create the assist just to hide
  // it.
  if (assist_) assist_->HideAssistPopup();
}

void TLineItemActions::OpenEditWindowWithInput() { parts_.elements.OpenEditWindowWithInput(); }

void TLineItemActions::ShowEditWindow() { OpenEditWindowWithInput(); }

void TLineItemActions::ExecuteLine(const String& line, bool forceRunas, bool forceBrowser) {
  // Fields not set here keep the defaults of DoExecuteArgs.
  DoExecuteArgs args;
  args.mycmdline = line;
  args.forcerunas = forceRunas;
  args.forcebrowser = forceBrowser;
  args.iskeydown = true;
  parts_.execute(args);
}

String TLineItemActions::GetPathFromItem(bool inclFileName) {
  TShellPaths shell;
  return qx::GetPathFromItem(KeywordList, CurrentItem.get(), parts_.edit.Text(), inclFileName, shell);
}

}  // namespace qx
