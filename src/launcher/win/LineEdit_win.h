// The input line's edit control: its text, selection, focus, colour,
// scrolling and caret, read by messages and held until the edit changes.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <utility>

#include "engine/Execute.h"
#include "launcher/InputKeys.h"

namespace qx {


class TLineEdit final : public LineEditPort {
 public:
  struct Parts {
    std::function<InputLineUiPort&()> inputLine;  // the input line as the engine drives it
  };
  TLineEdit(HWND edit, Parts parts) : edit_(edit), parts_(std::move(parts)) {}
  TLineEdit(const TLineEdit&) = delete;
  TLineEdit& operator=(const TLineEdit&) = delete;

  HWND Handle() const { return edit_; }
  // The edit handled a message: unless it was a reading, the text and
  // selection are read again when next asked for.
  void MessageHandled(UINT msg);
  // The edit reported a change of its text.
  void Changed() {
    text_.reset();
    sel_.reset();
  }
  // The clipboard commands of the line; the copy answers the selected text.
  String CopySelection();
  void CutSelection();
  void Paste();

  String Text() override;
  int SelStart() override;
  int SelLength() override;
  void SetSel(int start, int length) override;
  void SetText(const String& text) override;
  bool LineHasFocus() override;
  void FocusLine() override;
  void RestoreTextColor() override;
  void ScrollBackIfNarrow() override;
  bool CaretNearRightEdge() override;

 private:
  std::pair<DWORD, DWORD> Sel();

  HWND edit_;
  Parts parts_;
  // The text and selection as last read from the edit. Each reading asks the
  // edit by messages; they hold until the edit has handled any message other
  // than a reading, or has told of a change of its text: it changes its text
  // inside a message too (Shift+Ins pastes within its key-down), and the
  // change notice comes before that message ends.
  std::optional<String> text_;
  std::optional<std::pair<DWORD, DWORD>> sel_;
};

}  // namespace qx
