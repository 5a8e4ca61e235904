/*
 * Connects the core's text routines to Windows through setter calls. Case mapping and ANSI
 * conversion are handed over as function pointers and do their work when called, while the decimal
 * separator and the date and time formats are read once, during the install call. A later change
 * of the user's locale therefore reaches those values only through another install.
 */
#include "support/win/PlatformText.h"

#include <windows.h>

#include "support/MyIniFiles.h"
#include "support/Text.h"
#include "support/TextFile.h"
#include "ui/WinText.h"

namespace qx {

namespace {

// The system's case mapping for the user's locale works in place and never
// changes the number of units.
void Upper(char16_t* text, size_t length) {
  if (length) ::CharUpperBuffW(reinterpret_cast<LPWSTR>(text), static_cast<DWORD>(length));
}
void Lower(char16_t* text, size_t length) {
  if (length) ::CharLowerBuffW(reinterpret_cast<LPWSTR>(text), static_cast<DWORD>(length));
}

String AnsiDecode(std::string_view bytes) {
  if (bytes.empty()) return {};
  // The explicit length keeps a terminating zero out of the count, so n is exactly the result's
  // size.
  const int n = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  String out(static_cast<size_t>(n), u'\0');
  ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                        reinterpret_cast<LPWSTR>(out.data()), n);
  return out;
}

std::string AnsiEncode(StringView text) {
  if (text.empty()) return {};
  const auto* w = reinterpret_cast<LPCWSTR>(text.data());
  const int n = ::WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

String LocaleString(LCTYPE type) {
  wchar_t buf[100] = {};
  const int n = ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buf, 100);
  // The count includes the terminating zero: "AM" gives 3 and yields two units, while 1 is an
  // empty value and 0 a failure.
  return n > 1 ? FromW(buf, static_cast<size_t>(n - 1)) : String();
}

}  // namespace

void InstallPlatformText() {
  SetPlatformCaseMapping(&Upper, &Lower);
  SetPlatformAnsiCodePage(&AnsiDecode, &AnsiEncode);
  wchar_t sep[8] = {};
  // Only a separator of exactly one unit is taken; otherwise the one already set stays.
  if (::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, sep, 8) > 1 && sep[1] == L'\0')
    SetDecimalSeparator(static_cast<char16_t>(sep[0]));
  SetFormatSettings(FormatSettingsFromLocale(LocaleString(LOCALE_SSHORTDATE), LocaleString(LOCALE_STIMEFORMAT),
                                             LocaleString(LOCALE_S1159), LocaleString(LOCALE_S2359)));
}

}  // namespace qx
