/*
 * Reads and drives the input line's edit control by window messages, keeping the last text and
 * selection so that repeated questions need no new message. Text and Sel fill the two caches, and
 * MessageHandled and Changed empty them. The setters leave the caches alone, so they depend on the
 * control's messages being reported through MessageHandled.
 */
#include "launcher/win/LineEdit_win.h"

#include <string>

#include "launcher/win/EngineWindow_win.h"
#include "ui/Dpi.h"
#include "ui/WinText.h"

namespace qx {

// The listed messages only read the control. If EM_GETSEL counted as a change, asking for the
// selection would throw away the text that was just cached.
void TLineEdit::MessageHandled(UINT msg) {
  switch (msg) {
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case EM_GETSEL:
    case EM_GETFIRSTVISIBLELINE:
    case WM_GETFONT:
      return;
    default:
      Changed();
  }
}

String TLineEdit::Text() {
  if (text_) return *text_;
  const int n = ::GetWindowTextLengthW(edit_);
  std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
  // The count covers the terminating null, hence n + 1. A failed or empty read returns 0 and gives
  // an empty text.
  const int got = ::GetWindowTextW(edit_, buf.data(), n + 1);
  String text = FromW(buf.data(), static_cast<size_t>(got > 0 ? got : 0));
  text_ = text;
  return text;
}

std::pair<DWORD, DWORD> TLineEdit::Sel() {
  if (sel_) return *sel_;
  DWORD start = 0, end = 0;
  ::SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  sel_.emplace(start, end);
  return *sel_;
}

int TLineEdit::SelStart() { return static_cast<int>(Sel().first); }

int TLineEdit::SelLength() {
  const auto [start, end] = Sel();
  return static_cast<int>(end - start);
}

void TLineEdit::SetSel(int start, int length) {
  ::SendMessageW(edit_, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(start + length));
}

void TLineEdit::SetText(const String& text) { ::SetWindowTextW(edit_, W(text)); }

String TLineEdit::CopySelection() {
  DWORD from = 0, to = 0;
  ::SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
  const String text = Text();
  String selected;
  // An empty selection, or one that starts past the text, answers an empty string; in "hello", 1
  // to 4 answers "ell".
  if (from < to && from < text.size()) selected = text.substr(from, to - from);
  ::SendMessageW(edit_, WM_COPY, 0, 0);
  return selected;
}

void TLineEdit::CutSelection() { ::SendMessageW(edit_, WM_CUT, 0, 0); }

void TLineEdit::Paste() { ::SendMessageW(edit_, WM_PASTE, 0, 0); }

bool TLineEdit::LineHasFocus() { return ::GetFocus() == edit_; }

void TLineEdit::FocusLine() {
  if (::IsWindowVisible(edit_) && ::IsWindowEnabled(edit_)) ::SetFocus(edit_);
}

void TLineEdit::RestoreTextColor() {
  if (parts_.inputLine().InputInFailColour()) parts_.inputLine().ResetInputColour();
}

void TLineEdit::ScrollBackIfNarrow() {
  // A line that shows its first character has nothing to scroll back.
  if (::SendMessageW(edit_, EM_GETFIRSTVISIBLELINE, 0, 0) == 0) return;
  RECT client;
  ::GetClientRect(edit_, &client);
  const String text = Text();
  HDC dc = ::GetDC(edit_);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(edit_, WM_GETFONT, 0, 0)));
  SIZE size{};
  ::GetTextExtentPoint32W(dc, W(text), static_cast<int>(text.size()), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(edit_, dc);
  // The client rectangle starts at 0, so its right edge is the width. A text at least that wide
  // has reason to be scrolled.
  if (size.cx >= client.right) return;
  // Showing the first character scrolls a narrow text back into place.
  const int start = SelStart(), length = SelLength();
  ::SendMessageW(edit_, EM_SETSEL, 0, 0);
  ::SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
  // The selection went to 0 only for the scroll; the user's own is put back.
  SetSel(start, length);
}

bool TLineEdit::CaretNearRightEdge() {
  const String text = Text();
  if (text.empty()) return false;
  POINT caret{};
  if (!::GetCaretPos(&caret)) return false;
  RECT client;
  ::GetClientRect(edit_, &client);
  return caret.x >= client.right - ScaleDpi(5);
}

}  // namespace qx
