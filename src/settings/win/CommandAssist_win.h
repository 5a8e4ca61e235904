// Writing help in the keyword editor's command, parameters and start-in
// fields: Enter is dropped, pasting inserts plain text on one line, Ctrl+Space
// or a right click opens the suggestions for the word at the caret, and the
// tokens and command separators are coloured while the user types.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "settings/EditorAssist.h"
#include "store/KeywordList.h"
#include "store/Setup.h"
#include "ui/RichEdit.h"

namespace qx {

class TCommandAssist {
 public:
  // owner: the dialog window the pop-up belongs to; settings: "separator",
  // "syntaxhighlight" and "darkmode" (the pop-up's palette), read each time
  // they are needed; keywords: the list whose enabled keywords are offered
  // after the separator or "@". All three outlive the assist.
  TCommandAssist(HWND owner, const TSettings& settings, const TKeywordList& keywords);
  // Detaches from every field it attached to (clears the handlers it set); the
  // fields must still exist then.
  ~TCommandAssist();
  TCommandAssist(const TCommandAssist&) = delete;
  TCommandAssist& operator=(const TCommandAssist&) = delete;

  // Takes over the field's OnKeyDown, OnKeyPress, OnChange, paste and context
  // menu. Attaching a field again changes its kind.
  void Attach(TRichEdit& edit, TCommandField field);
  // Colours every attached field (the dialog runs it when it is shown).
  void HighlightAll();
  // Runs after a chosen suggestion was inserted (the panel's auto apply).
  std::function<void()> OnInserted;
  // What the pop-up lists for the field's caret now, in menu order; and
  // choosing one of those captions, as a click on it would. The pop-up itself
  // uses both. A field that is not attached has no suggestions.
  StringList Suggestions(TRichEdit& edit) const;
  void Choose(TRichEdit& edit, const String& caption);

 private:
  struct TAttached {
    TRichEdit* edit = nullptr;
    TCommandField field = TCommandField::Command;
    bool plainPaste = false;  // the field's own setting, given back on detaching
  };
  const TAttached* Find(const TRichEdit& edit) const;
  bool KeyDown(TRichEdit& edit, WPARAM key);
  bool KeyPress(TRichEdit& edit, wchar_t ch);
  void ShowPopup(TRichEdit& edit, POINT pt);
  void Highlight(TRichEdit& edit);

  HWND owner_;
  const TSettings& settings_;
  const TKeywordList& keywords_;
  StringList catalogue_;  // made once, with the separator of the moment
  std::vector<TAttached> fields_;
  TCtrlSpaceGate gate_;  // one keyboard: shared by the fields
  bool highlighting_ = false;
};

}  // namespace qx
