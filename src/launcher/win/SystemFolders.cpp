/*
 * Asks Windows for the temporary folder and the running program's path, with an empty string when
 * the call fails; ProgramFolder cuts its result from ProgramFile's.
 */
#include "launcher/win/SystemFolders.h"

#include <windows.h>

#include "ui/WinText.h"

namespace qx {

String TempFolder() {
  wchar_t buf[MAX_PATH + 2];
  const DWORD n = ::GetTempPathW(MAX_PATH + 1, buf);
  if (n == 0 || n > MAX_PATH + 1) return {};
  String p = FromW(buf, n);
  if (!p.empty() && p.back() != u'\\') p += u'\\';
  return p;
}

String ProgramFile() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    // A result equal to the buffer's size means a path cut short, so the loop retries with 520,
    // then 1040 characters.
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(buf.size() * 2);
  }
  return FromW(buf);
}

String ProgramFolder() {
  const String p = ProgramFile();
  const auto slash = p.find_last_of(u"\\/");
  return slash == String::npos ? String() : p.substr(0, slash + 1);
}

}  // namespace qx
