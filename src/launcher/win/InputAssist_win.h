// The input assist popup in the running program: the suggestion logic over the
// real input line or the command window's editor, shown in a TAutocompletePopup.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "launcher/InputAssist.h"
#include "support/win/AutocompletePopup.h"

namespace qx {

struct DoExecuteArgs;
class TLauncherInput;

// What the popup needs of the launcher besides the controls' own text.
struct AssistHostPort {
  virtual ~AssistHostPort() = default;
  virtual HWND LineHandle() = 0;
  // The line shows the idle information rather than typed text.
  virtual bool IdleInfoShown() = 0;
  // Focuses the line and puts text into it as the program's own text, caret
  // at the end, nothing selected.
  virtual void SetNewWord(const String& text) = 0;
  virtual void Execute(const String& line, bool elevated, bool addToHistory) = 0;
  // The command window's editor; null while it does not exist.
  virtual HWND EditorHandle() = 0;
  virtual String EditorText() = 0;
  // Focuses the editor and sets its text with the caret at the end.
  virtual void SetEditorText(const String& text) = 0;
  virtual void SubmitEditor() = 0;
};

class TWinInputAssist final : private InputAssistPort {
 public:
  TWinInputAssist(std::unique_ptr<AssistHostPort> host, const TKeywordList& keywords,
                  const TShellItemList& history);
  ~TWinInputAssist() override;
  TWinInputAssist(const TWinInputAssist&) = delete;
  TWinInputAssist& operator=(const TWinInputAssist&) = delete;

  // Ctrl+Space in the line or the editor: the popup opens after a short wait
  // on a pool thread, so that the key's own messages are through first.
  // infoShown: the line showed the idle information when the key came; its
  // text then counts as empty while this popup lasts.
  void Start(AssistTarget target, bool infoShown = false);
  // Opens a fresh popup (isUpdate false) or moves the open one to the next
  // mode. True when a popup was shown or updated.
  bool BuildInputAssistPopup(AssistTarget target, bool isUpdate);
  // The opening after the wait: remembers whether the line showed the idle
  // information, then builds a fresh popup.
  bool OpenPopup(AssistTarget target, bool infoShown);
  void HideAssistPopup();

  TAutocompletePopup* Popup() { return popup_.get(); }
  const TInputAssist& Logic() const { return logic_; }

 private:
  // --- InputAssistPort
  bool FolderExists(const String& path) override;
  bool FileExists(const String& path) override;
  bool ShiftDown() override;
  void SetLineText(const String& text) override;
  void SetEditorText(const String& text) override;
  void ExecuteLine(const String& line, bool elevated, bool addToHistory) override;
  void SubmitEditor() override;

  HWND ControlOf(AssistTarget target);
  TAssistInput ReadControl(AssistTarget target);
  void ShowAssistPopup(HWND control, const TAssistView& view, int y);
  // The popup's events.
  void SpaceSelect();
  void SoftSelect();
  void SpaceUpdate();
  String SelectedSuggestion() const;

  std::unique_ptr<AssistHostPort> host_;
  bool openedOnInfo_ = false;  // the open popup was asked for over the idle information
  TInputAssist logic_;
  std::unique_ptr<TAutocompletePopup> popup_;
  // A popup replaced while one of its events runs lives until the event is over.
  std::vector<std::unique_ptr<TAutocompletePopup>> retired_;
  int eventDepth_ = 0;
  // Calls posted from the pool thread check it: the adapter may be gone by then.
  // The pool thread only carries a weak copy; it is locked and reset on the main thread.
  std::shared_ptr<TWinInputAssist*> alive_;
};

// The adapter over the launcher's input line and the command window's editor.
// Runs a line at top level, as Enter in the input line does.
using TRunLine = std::function<void(const DoExecuteArgs&)>;
std::unique_ptr<TWinInputAssist> CreateLauncherInputAssist(TLauncherInput& input, TRunLine run);

}  // namespace qx
