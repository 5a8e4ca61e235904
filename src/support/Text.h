// Core text routines: UTF-16 strings, case mapping, number text and the small
// set of string helpers every unit uses instead of ad-hoc loops.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

using String = std::u16string;
using StringView = std::u16string_view;
using StringList = std::vector<String>;
// "Not found" for every find on String and StringView.
inline constexpr size_t npos = String::npos;

// Either separator of a Windows path.
inline constexpr bool IsPathSep(char16_t c) { return c == u'\\' || c == u'/'; }

// --- UTF conversions -------------------------------------------------------
String FromUtf8(std::string_view utf8);      // invalid bytes become U+FFFD
std::string ToUtf8(StringView text);         // lone surrogates become U+FFFD
String FromAscii(std::string_view ascii);    // byte-for-byte widening

// --- Case mapping ----------------------------------------------------------
// A-Z only: the rules that must not depend on the user's locale.
inline char16_t UpperAZ(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }
inline char16_t LowerAZ(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
String UpperAZ(StringView s);
String LowerAZ(StringView s);
// Locale-aware (all letters). The Windows layer installs the platform's mapping
// at start-up; until then, and in the native build, a built-in table of the
// Latin, Greek and Cyrillic letters is used.
char16_t UpperBeyondAscii(char16_t c);
inline char16_t UpperChar(char16_t c) { return c < 0x80 ? UpperAZ(c) : UpperBeyondAscii(c); }
// UpperChar of every character value, for scans that fold a large text as
// they read it; made once for each case mapping in use.
const char16_t* UpperCharTable();
String UpperCase(StringView s);
String LowerCase(StringView s);
void LowerCaseInto(StringView s, String& out);  // LowerCase into out, which keeps its buffer
using CaseMapFn = void (*)(char16_t* text, size_t length);
void SetPlatformCaseMapping(CaseMapFn upper, CaseMapFn lower);

bool SameText(StringView a, StringView b);            // equal ignoring case
// Equal to the character, as one memory compare (the standard comparison of
// two-byte texts goes character by character).
inline bool SameChars(StringView a, StringView b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
}
inline bool StartsWith(StringView s, StringView prefix) {  // exact
  return s.size() >= prefix.size() && SameChars(s.substr(0, prefix.size()), prefix);
}
inline bool EndsWith(StringView s, StringView suffix) {  // exact
  return s.size() >= suffix.size() && SameChars(s.substr(s.size() - suffix.size()), suffix);
}
int CompareText(StringView a, StringView b);          // <0, 0, >0 ignoring case
bool StartsText(StringView prefix, StringView s);     // ignoring case
bool EndsText(StringView suffix, StringView s);       // ignoring case
size_t PosText(StringView needle, StringView hay, size_t from = 0);  // npos when absent
bool ContainsText(StringView hay, StringView needle);

// --- Trimming and pieces ---------------------------------------------------
// Trim removes every character with a code <= U+0020 at the ends.
String Trim(StringView s);
String TrimLeft(StringView s);
String TrimRight(StringView s);
bool IsBlank(StringView s);  // empty after Trim

String ReplaceAll(StringView s, StringView from, StringView to);
String ReplaceAllText(StringView s, StringView from, StringView to);  // ignoring case
StringList Split(StringView s, StringView sep);  // n separators give n + 1 pieces
String Join(const StringList& parts, StringView sep);

// --- Line breaks -----------------------------------------------------------
// CR LF, LF and CR all end a line; a final line break does not add an empty line.
StringList SplitLines(StringView text);
String JoinLines(const StringList& lines, StringView eol = u"\r\n");  // eol after every line

// --- Number text -----------------------------------------------------------
String IntToStr(int64_t v);
String IntToHex(uint64_t v, int digits);  // upper-case, zero-padded to digits
// The value of one hexadecimal digit (0-9, A-F, a-f), or -1 for any other character.
constexpr int HexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}
// Integer conversion: optional leading blanks, optional sign, decimal digits,
// or hexadecimal digits after "$" (or "0x"/"0X"). Fails on anything else or
// outside the signed 32-bit range.
std::optional<int32_t> TryStrToInt(StringView s);
int32_t StrToIntDef(StringView s, int32_t def);
std::optional<int64_t> TryStrToInt64(StringView s);

// Floats use one decimal separator (the user's, set by the Windows layer; "."
// natively). FloatToStr gives the general format with 15 significant digits.
char16_t DecimalSeparator();
void SetDecimalSeparator(char16_t sep);
String FloatToStr(double v);
std::optional<double> TryStrToFloat(StringView s);

}  // namespace qx
