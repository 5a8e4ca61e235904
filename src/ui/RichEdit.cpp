/*
 * Drives the system's rich edit window by messages. Text, selection and scrolling live in the
 * control, so without a window the getters answer empty or zero and the setters drop what they are
 * given. The control's library must be loaded before the window is created, which LoadedClass sees
 * to when the class name is asked for. Events come back through OnParentNotify and
 * OnControlMessage, which hand them to the callbacks. Undo suspension goes through the text object
 * model, fetched on first need and released with the window.
 */
#include "ui/RichEdit.h"

#include <richole.h>
#include <tom.h>
#include <windowsx.h>

#include <algorithm>
#include <string>

#include "ui/Com.h"
#include "ui/Handle.h"
#include "ui/WinText.h"

namespace qx {

namespace {

// {8CC497C0-A1DF-11CE-8098-00AA0047BE5D}
constexpr GUID kIidTextDocument = {0x8CC497C0, 0xA1DF, 0x11CE, {0x80, 0x98, 0x00, 0xAA, 0x00, 0x47, 0xBE, 0x5D}};

const wchar_t* LoadedClass() {
  // Version 4.1 (RICHEDIT50W) where present, else 2.0/3.0. Kept loaded for the
  // process's life: windows of the class may exist until the end.
  static const wchar_t* cls = [] () -> const wchar_t* {
    // Tried once, newest first. If both loads fail, the null is kept too, and later calls do not
    // try again.
    if (::LoadLibraryW(L"msftedit.dll")) return MSFTEDIT_CLASS;
    if (::LoadLibraryW(L"riched20.dll")) return RICHEDIT_CLASSW;
    return nullptr;
  }();
  return cls;
}

String ClipboardText(HWND owner) {
  String text;
  // The clipboard may be held by another program. Opening then fails and the caller gets empty
  // text, the same as for a clipboard without text.
  if (!::IsClipboardFormatAvailable(CF_UNICODETEXT) || !::OpenClipboard(owner)) return text;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const wchar_t*>(::GlobalLock(data))) {
      // Copied before the unlock, since the memory belongs to the clipboard.
      text = FromW(p);
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

}  // namespace

bool TRichEdit::LoadLibraryOnce() { return LoadedClass() != nullptr; }

const wchar_t* TRichEdit::ClassName() const {
  const wchar_t* cls = LoadedClass();
  return cls ? cls : L"RichEdit20W";  // creation fails cleanly without the library
}

void TRichEdit::AfterCreate() {
  // Without ENM_CHANGE in the mask the control sends no EN_CHANGE, and OnChange would stay silent.
  Send(EM_SETEVENTMASK, 0, ENM_CHANGE);
  // Lifts the control's default limit of about 32,000 characters on typed and pasted text.
  Send(EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
}

TRichEdit::TRichEdit(bool singleLine) : singleLine_(singleLine) {}

// Done here and not left to the base destructor: by then the overrides and members of this class
// would be gone, and the window's last messages could not reach them.
TRichEdit::~TRichEdit() { Destroy(); }

ITextDocument* TRichEdit::Document() {
  if (document_ || !HandleAllocated()) return document_.get();
  ComPtr<IRichEditOle> ole;
  if (!Send(EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(ole.put())) || !ole) return nullptr;
  // On failure the pointer stays empty, so the next call asks again.
  if (FAILED(ole->QueryInterface(kIidTextDocument, document_.put_void()))) document_.reset();
  return document_.get();
}

String TRichEdit::Text() const {
  if (!HandleAllocated()) return {};
  // The length must count breaks as Text fetches them: "a", a break and "b" are 3 characters in
  // the control but 4 with "\r\n". The buffer then has 5 units, one for the terminator, and cb is
  // 10 bytes.
  GETTEXTLENGTHEX len{GTL_USECRLF | GTL_NUMCHARS | GTL_PRECISE, 1200};
  const LRESULT n = Send(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&len));
  if (n <= 0) return {};
  std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
  GETTEXTEX get{};
  get.cb = static_cast<DWORD>(buf.size() * sizeof(wchar_t));
  get.flags = GT_USECRLF;
  get.codepage = 1200;  // UTF-16
  const LRESULT got = Send(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get), reinterpret_cast<LPARAM>(buf.data()));
  // Uses the count really copied, not the length asked for before.
  return FromW(buf.data(), static_cast<size_t>(got > 0 ? got : 0));
}

void TRichEdit::SetText(const String& text) {
  if (!HandleAllocated()) return;
  SETTEXTEX set{ST_DEFAULT, 1200};
  Send(EM_SETTEXTEX, reinterpret_cast<WPARAM>(&set), reinterpret_cast<LPARAM>(W(text)));
}

int TRichEdit::TextLength() const {
  if (!HandleAllocated()) return 0;
  GETTEXTLENGTHEX len{GTL_NUMCHARS | GTL_PRECISE, 1200};
  return static_cast<int>(Send(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&len)));
}

int TRichEdit::SelStart() const {
  CHARRANGE r{};
  if (HandleAllocated()) Send(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
  return r.cpMin;
}

int TRichEdit::SelLength() const {
  CHARRANGE r{};
  if (HandleAllocated()) Send(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
  return r.cpMax - r.cpMin;
}

void TRichEdit::SetSel(int start, int length) {
  // The end is exclusive: start 2, length 3 gives 2 to 5. An end of -1 means the end of the text,
  // so start 0 with length -1 selects everything.
  CHARRANGE r{start, length < 0 ? -1 : start + length};
  if (HandleAllocated()) Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
}

void TRichEdit::ReplaceSel(const String& text, bool canUndo) {
  if (HandleAllocated()) Send(EM_REPLACESEL, canUndo, reinterpret_cast<LPARAM>(W(text)));
}

void TRichEdit::SetBackColor(std::optional<COLORREF> color) {
  // A nonzero wParam tells the control to use the system colour and ignore lParam.
  if (HandleAllocated()) ::SendMessageW(Handle(), EM_SETBKGNDCOLOR, color ? 0 : 1, static_cast<LPARAM>(color.value_or(0)));
}

void TRichEdit::SetRangeColor(int start, int length, COLORREF color) {
  if (!HandleAllocated() || start < 0 || length < 1) return;
  // The colour can only be set through the selection here, so selection and scroll position are
  // saved first. The scroll position is put back last because setting the selection may scroll the
  // control.
  CHARRANGE keep{};
  Send(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&keep));
  POINT scroll{};
  Send(EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll));
  CHARRANGE span{start, start + length};
  Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&span));
  CHARFORMAT2W f{};
  f.cbSize = sizeof f;
  f.dwMask = CFM_COLOR;
  f.crTextColor = color;
  Send(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&f));
  Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&keep));
  Send(EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&scroll));
}

void TRichEdit::PastePlain() {
  if (!HandleAllocated()) return;
  const String text = ClipboardText(Handle());
  if (text.empty()) return;
  if (OnPaste)
    OnPaste(text);
  else
    ReplaceSel(text, true);
}

bool TRichEdit::SuspendUndo() {
  ITextDocument* doc = Document();
  if (!doc) return false;
  // Only the outermost call reaches the control. A refusal leaves the count alone, so a caller
  // that got false must not call ResumeUndo.
  if (undoSuspended_ == 0 && FAILED(doc->Undo(tomSuspend, nullptr))) return false;
  ++undoSuspended_;
  return true;
}

void TRichEdit::ResumeUndo() {
  // After two suspensions the first call brings the count from 2 to 1 and returns, the second
  // reaches 0 and resumes. A call at 0 does nothing.
  if (undoSuspended_ == 0 || --undoSuspended_ > 0) return;
  if (ITextDocument* doc = Document()) doc->Undo(tomResume, nullptr);
}

POINT TRichEdit::CaretScreenPos() const {
  POINT pt{};
  if (!HandleAllocated()) return pt;
  POINTL at{};
  CHARRANGE r{};
  Send(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
  // The rich edit form of this message writes the point through wParam and takes the character
  // index in lParam.
  Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), r.cpMax);
  RECT client{};
  ::GetClientRect(Handle(), &client);
  pt = {at.x, at.y};
  // A caret scrolled out of sight: the control's bottom-left corner.
  if (!::PtInRect(&client, pt)) pt = {client.left, client.bottom};
  ::ClientToScreen(Handle(), &pt);
  return pt;
}

POINT TRichEdit::ScrollPos() const {
  POINT pos{};
  if (HandleAllocated()) Send(EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&pos));
  return pos;
}

void TRichEdit::SetScrollPos(POINT pos) {
  if (HandleAllocated()) Send(EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&pos));
}

void TRichEdit::SetRedraw(bool on) {
  if (!HandleAllocated()) return;
  Send(WM_SETREDRAW, on);
  // Changes made while painting was off were not drawn, so the whole control, frame included, is
  // invalidated.
  if (on) ::RedrawWindow(Handle(), nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

bool TRichEdit::OnParentNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  if (msg == WM_COMMAND && HIWORD(wp) == EN_CHANGE) {
    if (OnChange) OnChange();
  } else if (msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lp)->code == EN_SELCHANGE) {
    if (OnSelectionChange) OnSelectionChange();
  } else {
    return false;
  }
  result = 0;
  return true;
}

bool TRichEdit::OnControlMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  result = 0;
  switch (msg) {
    case WM_KEYDOWN: {
      // The callback comes before the paste keys, so a handler answering true can also hold back
      // Ctrl+V.
      if (OnKeyDown && OnKeyDown(wp)) return true;
      const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0;
      if (plainPaste_ && ((ctrl && wp == 'V') || (shift && wp == VK_INSERT))) {
        PastePlain();
        return true;
      }
      return false;
    }
    case WM_CHAR:
      return OnKeyPress && OnKeyPress(static_cast<wchar_t>(wp));
    case WM_CONTEXTMENU:
      return OnContextMenu && OnContextMenu(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    case WM_KEYUP:
      if (OnKeyUp) OnKeyUp(wp);
      return false;
    case WM_PASTE:
      if (!plainPaste_) return false;
      PastePlain();
      return true;
    case WM_NCDESTROY:
      // The document belongs to the window that is going. Clearing the count with it lets a later
      // window start with undo running.
      document_.reset();
      undoSuspended_ = 0;
      return false;
  }
  return false;
}

}  // namespace qx
