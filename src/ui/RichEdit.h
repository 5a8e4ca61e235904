// The system's rich edit control (multi-line): text, selection, coloured
// ranges, pasting as plain text, undo that can be suspended, and the caret's
// line and column.
#pragma once

#include <windows.h>
#include <richedit.h>

#include <functional>
#include <optional>

#include "ui/Com.h"
#include "ui/Control.h"

struct ITextDocument;  // the control's text object model (tom.h)

namespace qx {

class TRichEdit : public TControl {
 public:
  // singleLine: one line without scroll bars, sized like an edit box.
  // Both in the .cpp, where the text object model is a complete type.
  explicit TRichEdit(bool singleLine = false);
  ~TRichEdit() override;

  // Loads the control's library once per process; false when it is missing.
  static bool LoadLibraryOnce();

  // Line breaks are "\r\n" both ways.
  String Text() const;
  void SetText(const String& text);
  int TextLength() const;  // in characters, a line break counting as one

  int SelStart() const;
  int SelLength() const;
  void SetSel(int start, int length);  // length -1: to the end
  // Replaces the selection as typing would; undoable when canUndo.
  void ReplaceSel(const String& text, bool canUndo = true);

  // The background (nullopt: the system's window colour); a rich edit asks
  // its parent for no colours.
  void SetBackColor(std::optional<COLORREF> color);

  // Colours length characters from start; the selection and the scroll
  // position stay as they were.
  void SetRangeColor(int start, int length, COLORREF color);

  // When on, Ctrl+V, Shift+Insert and the paste command take the clipboard's
  // plain text, never its formatting: OnPaste gets it when set, else it
  // replaces the selection.
  bool PlainPaste() const { return plainPaste_; }
  void SetPlainPaste(bool plain) { plainPaste_ = plain; }
  void PastePlain();
  std::function<void(const String& text)> OnPaste;

  // While suspended, changes (colouring above all) leave the undo history as
  // it was. Nested calls count. False when the control offers no suspension.
  bool SuspendUndo();
  void ResumeUndo();

  // The caret's character on the screen (its top-left corner), where a menu
  // opened from the keyboard goes.
  POINT CaretScreenPos() const;

  // The scroll position in pixels, to put back after work that moves it.
  POINT ScrollPos() const;
  void SetScrollPos(POINT pos);
  // Off: the control stops painting (many changes in a row do not flicker);
  // on: it paints again, all of it.
  void SetRedraw(bool on);

  // The text changed (with ENM_CHANGE in the mask).
  std::function<void()> OnChange;
  // The selection or the caret moved (with ENM_SELCHANGE in the mask).
  std::function<void()> OnSelectionChange;
  // A key pressed (virtual-key code) and a character typed, before the
  // control sees them; true swallows them.
  std::function<bool(WPARAM key)> OnKeyDown;
  std::function<bool(wchar_t ch)> OnKeyPress;
  // A right click or the menu key (pt on the screen; -1, -1 from the keyboard).
  // Answer true to show no menu of the system's.
  std::function<bool(POINT pt)> OnContextMenu;
  // A key released (virtual-key code), after the control saw it.
  std::function<void(WPARAM key)> OnKeyUp;

 protected:
  const wchar_t* ClassName() const override;
  DWORD KindStyle() const override {
    if (singleLine_) return WS_TABSTOP | ES_AUTOHSCROLL | ES_NOHIDESEL;
    return WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | ES_NOHIDESEL;
  }
  DWORD KindExStyle() const override { return WS_EX_CLIENTEDGE; }
  void AfterCreate() override;
  bool OnParentNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
  bool OnControlMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;

 private:
  ::ITextDocument* Document();

  bool singleLine_ = false;
  bool plainPaste_ = false;
  int undoSuspended_ = 0;
  ComPtr<::ITextDocument> document_;  // held from first use until the window goes
};

}  // namespace qx
