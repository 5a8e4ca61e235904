// Conversion between the program's UTF-16 paths and std::filesystem paths for
// the tools units. Natively a backslash is a separator too, as in TextFile.
#pragma once

#include <filesystem>
#include <string>

#include "support/Text.h"

namespace qx {

inline std::filesystem::path ToFsPath(const String& p) {
#ifdef _WIN32
  return std::filesystem::path(std::wstring(p.begin(), p.end()));
#else
  String q = p;
  for (auto& c : q)
    if (c == u'\\') c = u'/';
  return std::filesystem::path(ToUtf8(q));
#endif
}

inline String FromFsPath(const std::filesystem::path& p) {
#ifdef _WIN32
  const std::wstring w = p.wstring();
  return String(w.begin(), w.end());
#else
  return FromUtf8(p.string());
#endif
}

}  // namespace qx
