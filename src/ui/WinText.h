// Converting between the core's UTF-16 strings and the Win32 wide-character API.
#pragma once

#include <string>

#include "support/Text.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 wide characters are UTF-16 code units");

namespace qx {

inline const wchar_t* W(const String& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
inline String FromW(const wchar_t* s) {
  return s ? String(reinterpret_cast<const char16_t*>(s)) : String();
}
inline String FromW(const wchar_t* s, size_t n) { return String(reinterpret_cast<const char16_t*>(s), n); }
inline String FromW(const std::wstring& s) { return FromW(s.data(), s.size()); }

}  // namespace qx
