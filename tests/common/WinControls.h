// What a test reads back from a standard control, straight from its window:
// the texts, widths, colours and states that the control shows. The program
// itself never reads these back, so they live here and not in src/ui.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <richedit.h>

#include <string>

namespace qxtest {

inline std::u16string FromWide(const wchar_t* s, size_t n) {
  return std::u16string(reinterpret_cast<const char16_t*>(s), n);
}

inline std::u16string WindowText(HWND h) {
  const int n = ::GetWindowTextLengthW(h);
  std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
  const int got = ::GetWindowTextW(h, buf.data(), n + 1);
  return FromWide(buf.data(), static_cast<size_t>(got > 0 ? got : 0));
}

// --- List view ---

inline std::u16string ListSubItem(HWND list, int row, int column) {
  // The list copies at most the buffer's size: grow it until the text fits.
  std::wstring buf(256, L'\0');
  for (;;) {
    LVITEMW it{};
    it.iSubItem = column;
    it.pszText = buf.data();
    it.cchTextMax = static_cast<int>(buf.size());
    const LRESULT n = ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&it));
    if (n < static_cast<LRESULT>(buf.size()) - 1) return FromWide(buf.data(), static_cast<size_t>(n > 0 ? n : 0));
    buf.assign(buf.size() * 2, L'\0');
  }
}

inline std::u16string ListColumnCaption(HWND list, int column) {
  wchar_t buf[256] = {};
  LVCOLUMNW c{};
  c.mask = LVCF_TEXT;
  c.pszText = buf;
  c.cchTextMax = 256;
  if (!::SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&c))) return {};
  return FromWide(buf, wcslen(buf));
}

inline int ListColumnWidth(HWND list, int column) {
  return static_cast<int>(::SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0));
}

inline bool ListMultiSelect(HWND list) { return (::GetWindowLongW(list, GWL_STYLE) & LVS_SINGLESEL) == 0; }

inline bool ListRowSelected(HWND list, int row) {
  return ::SendMessageW(list, LVM_GETITEMSTATE, static_cast<WPARAM>(row), LVIS_SELECTED) != 0;
}

inline int ListTopIndex(HWND list) { return static_cast<int>(::SendMessageW(list, LVM_GETTOPINDEX, 0, 0)); }

// --- Edit and rich edit ---

inline int SelStart(HWND edit) {
  DWORD start = 0, end = 0;
  ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(start);
}

inline int SelLength(HWND edit) {
  DWORD start = 0, end = 0;
  ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(end - start);
}

// The text colour of the character at pos; the selection is kept.
inline COLORREF RichColorAt(HWND edit, int pos) {
  CHARRANGE keep{};
  ::SendMessageW(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&keep));
  CHARRANGE one{pos, pos + 1};
  ::SendMessageW(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&one));
  CHARFORMAT2W f{};
  f.cbSize = sizeof f;
  ::SendMessageW(edit, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&f));
  ::SendMessageW(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&keep));
  return (f.dwEffects & CFE_AUTOCOLOR) ? ::GetSysColor(COLOR_WINDOWTEXT) : f.crTextColor;
}

inline std::u16string RichSelText(HWND edit) {
  const int n = SelLength(edit);
  if (n <= 0) return {};
  std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
  const LRESULT got = ::SendMessageW(edit, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buf.data()));
  return FromWide(buf.data(), static_cast<size_t>(got > 0 ? got : 0));
}

inline bool CanUndo(HWND edit) { return ::SendMessageW(edit, EM_CANUNDO, 0, 0) != 0; }
// What Ctrl+Z does.
inline void Undo(HWND edit) { ::SendMessageW(edit, EM_UNDO, 0, 0); }

}  // namespace qxtest
