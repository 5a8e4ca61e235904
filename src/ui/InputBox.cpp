/*
 * Builds a dialog template in memory, runs it as a modal dialog and returns the edited text.
 * InputBox writes the header and lets AddItem append the controls, then passes a TInputBoxData
 * from its stack as the init parameter. InputBoxProc keeps that pointer in DWLP_USER, fills the
 * controls from it and writes the text back on OK. The pointer stays good because the dialog call
 * returns only after the dialog has ended.
 */
#include "ui/InputBox.h"

#include <vector>

#include "ui/WinText.h"

namespace qx {

namespace {

constexpr WORD kPromptId = 100, kEditId = 101;

struct TInputBoxData {
  const String* prompt;
  String value;
};

// Appends one in-memory dialog item; the template is a sequence of WORDs.
void AddItem(std::vector<WORD>& t, DWORD style, short x, short y, short cx, short cy, WORD id, WORD cls,
             const wchar_t* text) {
  while (t.size() % 2) t.push_back(0);  // items start on a DWORD boundary
  DLGITEMTEMPLATE item{};
  item.style = style | WS_CHILD | WS_VISIBLE;
  item.x = x;
  item.y = y;
  item.cx = cx;
  item.cy = cy;
  item.id = id;
  const WORD* raw = reinterpret_cast<const WORD*>(&item);
  t.insert(t.end(), raw, raw + sizeof item / sizeof(WORD));
  // 0xFFFF says that a predefined class number follows instead of a class name.
  t.push_back(0xFFFF);
  t.push_back(cls);
  for (const wchar_t* p = text; *p; ++p) t.push_back(static_cast<WORD>(*p));
  t.push_back(0);
  t.push_back(0);  // no creation data
}

INT_PTR CALLBACK InputBoxProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
  // Null until WM_INITDIALOG has stored the pointer, hence the check at OK.
  auto* data = reinterpret_cast<TInputBoxData*>(::GetWindowLongPtrW(dialog, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      ::SetWindowLongPtrW(dialog, DWLP_USER, lp);
      data = reinterpret_cast<TInputBoxData*>(lp);
      ::SetDlgItemTextW(dialog, kPromptId, W(*data->prompt));
      ::SetDlgItemTextW(dialog, kEditId, W(data->value));
      ::SendDlgItemMessageW(dialog, kEditId, EM_SETSEL, 0, -1);
      ::SetFocus(::GetDlgItem(dialog, kEditId));
      // FALSE keeps the focus set above; TRUE would let the dialog manager choose.
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK && data) {
        HWND edit = ::GetDlgItem(dialog, kEditId);
        const int n = ::GetWindowTextLengthW(edit);
        // One more for the terminator: a text of 5 characters needs 6, and got is then 5.
        std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
        const int got = ::GetWindowTextW(edit, buf.data(), n + 1);
        data->value = FromW(buf.data(), static_cast<size_t>(got > 0 ? got : 0));
        ::EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        ::EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

std::optional<String> InputBox(HWND owner, const String& caption, const String& prompt, const String& value) {
  // AddItem pads by counting WORDs from the start of t, so the whole header must be in before the
  // first item.
  std::vector<WORD> t;
  DLGTEMPLATE head{};
  head.style = DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
  // Must equal the number of AddItem calls below.
  head.cdit = 4;
  head.cx = 220;
  head.cy = 118;
  const WORD* raw = reinterpret_cast<const WORD*>(&head);
  t.insert(t.end(), raw, raw + sizeof head / sizeof(WORD));
  t.push_back(0);  // no menu
  t.push_back(0);  // the standard dialog class
  for (const char16_t c : caption) t.push_back(c);
  t.push_back(0);
  // DS_SETFONT makes the size and name part of the header; without that flag they must not be
  // here.
  t.push_back(8);  // font size, then name
  for (const wchar_t* p = L"MS Shell Dlg"; *p; ++p) t.push_back(static_cast<WORD>(*p));
  t.push_back(0);
  AddItem(t, SS_LEFT, 7, 7, 206, 64, kPromptId, 0x0082, L"");
  AddItem(t, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 76, 206, 14, kEditId, 0x0081, L"");
  AddItem(t, BS_DEFPUSHBUTTON | WS_TABSTOP, 106, 97, 50, 14, IDOK, 0x0080, L"OK");
  AddItem(t, BS_PUSHBUTTON | WS_TABSTOP, 163, 97, 50, 14, IDCANCEL, 0x0080, L"Cancel");
  TInputBoxData data{&prompt, value};
  const INT_PTR r = ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), reinterpret_cast<DLGTEMPLATE*>(t.data()),
                                              owner, &InputBoxProc, reinterpret_cast<LPARAM>(&data));
  // A dialog that could not be created ends here too, just like Cancel.
  if (r != IDOK) return std::nullopt;
  return data.value;
}

}  // namespace qx
