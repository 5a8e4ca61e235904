// The input line as the command families drive it: answers, the selection
// and the focus.
#pragma once

#include "support/Text.h"

namespace qx {

// The input line as the command families drive it. The launcher's input line
// implements it, so that an answer goes from a family's port to the line in
// one call.
struct TFamilyInputLine {
  virtual ~TFamilyInputLine() = default;
  // The text into the input line; selectAll selects all of it, otherwise the
  // caret goes to the end. The launcher stays shown.
  virtual void SetNewWord(const String& text, bool selectAll) = 0;
  virtual void SelectAllInput() = 0;
  // Resets the current search and clears the text.
  virtual void ResetCurrentSearch() = 0;
  // The selection to the clipboard; returns the selected text.
  virtual String CopyInputSelection() = 0;
  virtual void CutInputSelection() = 0;
  virtual void PasteIntoInput() = 0;
  // Caret to the start of the line, nothing selected.
  virtual void CaretToInputStart() = 0;
  // The input line takes the keyboard focus.
  virtual void FocusInput() = 0;
  // Into the command window's text view (the user is told while there is none).
  virtual void ShowTextInMemo(const String& text) = 0;
};

}  // namespace qx
