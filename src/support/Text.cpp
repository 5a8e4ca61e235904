/*
 * Converts between UTF-8 and UTF-16, maps case, compares and searches without regard to case, cuts
 * and joins text, and reads and writes numbers. Malformed UTF becomes replacement characters and
 * malformed numbers become nullopt. Case mapping works in place on a fixed number of units, so a
 * position found by a case-blind search is valid in the original text. Two process-wide settings
 * held in atomics steer the results: the installed case mapping, with a built-in one as fallback,
 * and the decimal separator, which number output and input share.
 */
#include "support/Text.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace qx {

// --- UTF conversions -------------------------------------------------------

String FromUtf8(std::string_view s) {
  // At most one UTF-16 unit for each byte: the text is written in place and
  // cut to its length at the end.
  String out;
  out.resize(s.size());
  char16_t* o = out.data();
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const unsigned char b0 = p[i];
    if (b0 < 0x80) {
      *o++ = b0;
      ++i;
      continue;
    }
    char32_t cp = 0xFFFD;
    size_t len = 1;
    // Bytes 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could begin only overlong forms,
    // and those above 0xF4 would pass U+10FFFF.
    if (b0 >= 0xC2 && b0 <= 0xF4) {
      const size_t need = b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
      if (i + need <= n) {
        // The mask strips the length bits from the lead byte: 0x1F, 0x0F or 0x07 for 2, 3 or 4
        // bytes. E2 82 AC gives 2, then 0x82, then 0x20AC.
        char32_t v = b0 & (0xFF >> (need + 1));
        bool ok = true;
        for (size_t k = 1; k < need; ++k) {
          const unsigned char b = p[i + k];
          if ((b & 0xC0) != 0x80) { ok = false; break; }
          v = (v << 6) | (b & 0x3F);
        }
        const bool overlong = (need == 3 && v < 0x800) || (need == 4 && v < 0x10000);
        // A sequence that fails keeps len at 1, so decoding resumes at the very next byte: a text
        // cut off after E2 82 ends in two U+FFFD.
        if (ok && !overlong && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
          cp = v;
          len = need;
        }
      }
    }
    if (cp >= 0x10000) {
      // Four bytes make the two units of a surrogate pair.
      cp -= 0x10000;
      *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      *o++ = static_cast<char16_t>(cp);
    }
    i += len;
  }
  out.resize(static_cast<size_t>(o - out.data()));
  return out;
}

std::string ToUtf8(StringView s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      // A surrogate without its partner has no UTF-8 form; it is written as EF BF BD, so such text
      // does not survive a round trip.
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

String FromAscii(std::string_view s) {
  String out;
  out.reserve(s.size());
  // Going through unsigned char keeps a byte such as 0xE9 at U+00E9; a signed char would be
  // extended to 0xFFE9.
  for (char c : s) out.push_back(static_cast<unsigned char>(c));
  return out;
}

// --- Case mapping ----------------------------------------------------------


String UpperAZ(StringView s) {
  String r(s);
  for (auto& c : r) c = UpperAZ(c);
  return r;
}
String LowerAZ(StringView s) {
  String r(s);
  for (auto& c : r) c = LowerAZ(c);
  return r;
}

namespace {

// Built-in simple case mapping of the common alphabets.
char16_t BuiltinUpper(char16_t c) {
  if (c < 0x80) return UpperAZ(c);
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return char16_t(c - 0x20);
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A alternates upper/lower in pairs, with a shifted run.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 0) ? char16_t(c - 1) : c;
    // These do not follow the parity rule, which would turn U+0149 into U+0148, a different
    // letter.
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c == 0x131 ? char16_t(u'I') : c;
    return (c % 2 == 1) ? char16_t(c - 1) : c;
  }
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return char16_t(c - 0x20);
  // Subtracting 0x20 would give U+03A2, which is unassigned. Both small sigmas share one capital,
  // so lowering it again yields U+03C3.
  if (c == 0x3C2) return 0x3A3;
  if (c >= 0x430 && c <= 0x44F) return char16_t(c - 0x20);
  if (c >= 0x450 && c <= 0x45F) return char16_t(c - 0x50);
  if (c >= 0x460 && c <= 0x4FF && c != 0x482 && !(c >= 0x483 && c <= 0x489)) {
    // Capitals are odd in this run, because U+04C0 has its small letter at the far end, U+04CF.
    if (c >= 0x4C1 && c <= 0x4CE) return (c % 2 == 0) ? char16_t(c - 1) : c;
    if (c == 0x4CF) return 0x4C0;
    return (c % 2 == 1) ? char16_t(c - 1) : c;
  }
  if (c >= 0xFF41 && c <= 0xFF5A) return char16_t(c - 0x20);
  return c;
}

// Not a strict inverse of BuiltinUpper: U+0131 is raised to "I", which is lowered to "i", and
// U+0130 is lowered to "i", which is raised to "I".
char16_t BuiltinLower(char16_t c) {
  if (c < 0x80) return LowerAZ(c);
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return char16_t(c + 0x20);
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x17F) {
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? char16_t(c + 1) : c;
    if (c == 0x130) return u'i';
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return (c % 2 == 0) ? char16_t(c + 1) : c;
  }
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return char16_t(c + 0x20);
  if (c >= 0x410 && c <= 0x42F) return char16_t(c + 0x20);
  if (c >= 0x400 && c <= 0x40F) return char16_t(c + 0x50);
  if (c >= 0x460 && c <= 0x4FF && c != 0x482 && !(c >= 0x483 && c <= 0x489)) {
    if (c >= 0x4C1 && c <= 0x4CE) return (c % 2 == 1) ? char16_t(c + 1) : c;
    if (c == 0x4C0) return 0x4CF;
    return (c % 2 == 0) ? char16_t(c + 1) : c;
  }
  if (c >= 0xFF21 && c <= 0xFF3A) return char16_t(c + 0x20);
  return c;
}

// Null selects the built-in mapping. An installed function changes a buffer of the given length in
// place.
std::atomic<CaseMapFn> g_upper{nullptr};
std::atomic<CaseMapFn> g_lower{nullptr};

}  // namespace

void SetPlatformCaseMapping(CaseMapFn upper, CaseMapFn lower) {
  g_upper = upper;
  g_lower = lower;
}

// Builds one table of 65536 entries for each mapping function and keeps it. The lock covers the
// building, so a second caller waits and then finds the table. Growing the list moves the owning
// pointers but not the arrays, so addresses already returned hold.
const char16_t* UpperCharTable() {
  struct Made {
    CaseMapFn upper;
    std::unique_ptr<char16_t[]> table;
  };
  static std::mutex lock;
  static std::vector<Made> made;  // kept for the run: a table handed out stays valid
  const CaseMapFn upper = g_upper.load();
  const std::lock_guard<std::mutex> hold(lock);
  for (const Made& m : made)
    if (m.upper == upper) return m.table.get();
  auto table = std::make_unique<char16_t[]>(0x10000);
  for (uint32_t c = 0; c < 0x10000; ++c) table[c] = static_cast<char16_t>(c);
  // ASCII comes from UpperAZ even when a platform mapping is installed.
  for (uint32_t c = 0; c < 0x80; ++c) table[c] = UpperAZ(static_cast<char16_t>(c));
  if (upper) {
    // One call for each run without surrogates (the mapping takes each of
    // those characters alone), one call each for the surrogates, as
    // UpperBeyondAscii maps them.
    upper(table.get() + 0x80, 0xD800 - 0x80);
    for (uint32_t c = 0xD800; c < 0xE000; ++c) upper(table.get() + c, 1);
    upper(table.get() + 0xE000, 0x10000 - 0xE000);
  } else {
    for (uint32_t c = 0x80; c < 0x10000; ++c) table[c] = BuiltinUpper(static_cast<char16_t>(c));
  }
  made.push_back(Made{upper, std::move(table)});
  return made.back().table.get();
}

char16_t UpperBeyondAscii(char16_t c) {
  if (auto fn = g_upper.load()) {
    fn(&c, 1);
    return c;
  }
  return BuiltinUpper(c);
}

String UpperCase(StringView s) {
  String r(s);
  if (auto fn = g_upper.load()) {
    fn(r.data(), r.size());
  } else {
    for (auto& c : r) c = BuiltinUpper(c);
  }
  return r;
}

String LowerCase(StringView s) {
  String r;
  LowerCaseInto(s, r);
  return r;
}

void LowerCaseInto(StringView s, String& out) {
  out.assign(s);
  if (auto fn = g_lower.load()) {
    fn(out.data(), out.size());
  } else {
    for (auto& c : out) c = BuiltinLower(c);
  }
}

// Orders by the value of the upper-cased units, not by a locale's collation. Letters therefore
// sort before "_" (0x5F): "aB" comes before "a_", since 0x42 is smaller.
int CompareText(StringView a, StringView b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] == b[i]) continue;
    const char16_t x = UpperChar(a[i]);
    const char16_t y = UpperChar(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Texts of different length cannot be equal under a unit-by-unit mapping, so the size test spares
// the scan.
bool SameText(StringView a, StringView b) { return a.size() == b.size() && CompareText(a, b) == 0; }

bool StartsText(StringView prefix, StringView s) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}
bool EndsText(StringView suffix, StringView s) {
  return s.size() >= suffix.size() && SameText(s.substr(s.size() - suffix.size()), suffix);
}

// Maps the needle once and the text as it is read, without copying the text. An empty needle is
// found at from itself, as long as that is not past the end.
size_t PosText(StringView needle, StringView hay, size_t from) {
  if (needle.empty()) return from <= hay.size() ? from : String::npos;
  if (hay.size() < needle.size()) return String::npos;
  const String n = UpperCase(needle);
  for (size_t i = from; i + n.size() <= hay.size(); ++i) {
    size_t k = 0;
    while (k < n.size() && UpperChar(hay[i + k]) == n[k]) ++k;
    if (k == n.size()) return i;
  }
  return String::npos;
}

bool ContainsText(StringView hay, StringView needle) { return PosText(needle, hay) != String::npos; }

// --- Trimming and pieces ---------------------------------------------------

String Trim(StringView s) {
  // Everything up to U+0020 counts as blank, tabs, line ends and NUL included; a no-break space
  // (U+00A0) stays.
  size_t b = 0, e = s.size();
  while (b < e && s[b] <= u' ') ++b;
  while (e > b && s[e - 1] <= u' ') --e;
  return String(s.substr(b, e - b));
}
String TrimLeft(StringView s) {
  size_t b = 0;
  while (b < s.size() && s[b] <= u' ') ++b;
  return String(s.substr(b));
}
String TrimRight(StringView s) {
  size_t e = s.size();
  while (e > 0 && s[e - 1] <= u' ') --e;
  return String(s.substr(0, e));
}
bool IsBlank(StringView s) {
  for (char16_t c : s)
    if (c > u' ') return false;
  return true;
}

String ReplaceAll(StringView s, StringView from, StringView to) {
  // An empty pattern would match at i again and again without moving on.
  if (from.empty()) return String(s);
  String out;
  out.reserve(s.size());
  size_t i = 0;
  for (;;) {
    const size_t p = s.find(from, i);
    if (p == StringView::npos) break;
    out.append(s.substr(i, p - i));
    out.append(to);
    // The search resumes behind the match and does not look into the replacement: "aaa" with "aa"
    // replaced by "b" gives "ba".
    i = p + from.size();
  }
  out.append(s.substr(i));
  return out;
}

String ReplaceAllText(StringView s, StringView from, StringView to) {
  if (from.empty()) return String(s);
  String out;
  size_t i = 0;
  for (;;) {
    const size_t p = PosText(from, s, i);
    if (p == String::npos) break;
    out.append(s.substr(i, p - i));
    out.append(to);
    // The match in s has as many units as from, whatever its case, so this skips exactly the
    // matched part.
    i = p + from.size();
  }
  out.append(s.substr(i));
  return out;
}

// There is one part more than there are separators, empty ones included: "a,,b," gives "a", "",
// "b" and "", and an empty text gives one empty part.
StringList Split(StringView s, StringView sep) {
  StringList parts;
  if (sep.empty()) {
    parts.emplace_back(s);
    return parts;
  }
  size_t i = 0;
  for (;;) {
    const size_t p = s.find(sep, i);
    if (p == StringView::npos) break;
    parts.emplace_back(s.substr(i, p - i));
    i = p + sep.size();
  }
  parts.emplace_back(s.substr(i));
  return parts;
}

String Join(const StringList& parts, StringView sep) {
  String out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out.append(sep);
    out.append(parts[i]);
  }
  return out;
}

StringList SplitLines(StringView text) {
  StringList lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      lines.emplace_back(text.substr(start, i - start));
      if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      start = i + 1;
    }
  }
  // A line end closes a line and does not open another, so "a\n" is one line, "a\n\n" is two and
  // an empty text has none.
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

String JoinLines(const StringList& lines, StringView eol) {
  String out;
  for (const auto& l : lines) {
    out.append(l);
    out.append(eol);
  }
  return out;
}

// --- Number text -----------------------------------------------------------

String IntToStr(int64_t v) { return FromAscii(std::to_string(v)); }

String IntToHex(uint64_t v, int digits) {
  static const char16_t* hex = u"0123456789ABCDEF";
  String r;
  // The body runs once even for 0, giving "0". digits is a minimum, not a limit: 10 with 4 digits
  // gives "000A", while 0x1A3 with 2 stays "1A3".
  do {
    r.insert(r.begin(), hex[v & 15]);
    v >>= 4;
  } while (v);
  while (static_cast<int>(r.size()) < digits) r.insert(r.begin(), u'0');
  return r;
}

std::optional<int64_t> TryStrToInt64(StringView s) {
  size_t i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
    neg = s[i] == u'-';
    ++i;
  }
  int base = 10;
  if (i < s.size() && s[i] == u'$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return std::nullopt;
  uint64_t v = 0;
  // The negative range reaches one further, to 2^63.
  const uint64_t limit = neg ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                             : uint64_t(std::numeric_limits<int64_t>::max());
  for (; i < s.size(); ++i) {
    const char16_t c = s[i];
    const int d = HexDigitValue(c);
    if (d < 0 || d >= base) return std::nullopt;
    // Tests v * base + d against limit without computing it. For 9223372036854775808 the last step
    // has v = 922337203685477580 and d = 8: the positive bound is ...579, so it is refused, while
    // with "-" it is ...580 and passes.
    if (v > (limit - d) / base) return std::nullopt;
    v = v * base + d;
  }
  // 2^63 has no positive int64_t to negate, so it is returned as the minimum directly.
  if (neg) return v == limit ? std::numeric_limits<int64_t>::min() : -int64_t(v);
  return int64_t(v);
}

// Hexadecimal text is held to the signed range too: "$FFFFFFFF" is 4294967295 and gives nullopt,
// not -1.
std::optional<int32_t> TryStrToInt(StringView s) {
  const auto v = TryStrToInt64(s);
  if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return int32_t(*v);
}

int32_t StrToIntDef(StringView s, int32_t def) { return TryStrToInt(s).value_or(def); }

namespace {
std::atomic<char16_t> g_decimal{u'.'};
}

char16_t DecimalSeparator() { return g_decimal.load(); }
void SetDecimalSeparator(char16_t sep) { g_decimal = sep; }

String FloatToStr(double v) {
  if (std::isnan(v)) return u"NAN";
  if (std::isinf(v)) return v > 0 ? u"INF" : u"-INF";
  char buf[64];
  // General format: fixed notation up to 15 digits before the point,
  // otherwise scientific with a signed exponent of at least two digits.
  std::snprintf(buf, sizeof buf, "%.15G", v);
  std::string s(buf);
  std::string mant = s, exp;
  if (const auto e = s.find('E'); e != std::string::npos) {
    mant = s.substr(0, e);
    exp = s.substr(e + 1);
  }
  // Zeros may go only behind a point; otherwise "100" would shrink to "1".
  if (mant.find('.') != std::string::npos) {
    while (!mant.empty() && mant.back() == '0') mant.pop_back();
    if (!mant.empty() && mant.back() == '.') mant.pop_back();
  }
  String r = FromAscii(mant);
  for (auto& c : r)
    if (c == u'.') c = DecimalSeparator();
  if (!exp.empty()) {
    // Exponent as the user sees it: "1E20", "1E-5".
    const bool negExp = exp[0] == '-';
    // Drops the sign and leading zeros but keeps the last digit: "+20" becomes "20" and "-05"
    // becomes "5", its minus being added separately.
    size_t k = (exp[0] == '-' || exp[0] == '+') ? 1 : 0;
    while (k + 1 < exp.size() && exp[k] == '0') ++k;
    r += u'E';
    if (negExp) r += u'-';
    r += FromAscii(exp.substr(k));
  }
  return r;
}

// The character filter keeps out forms that strtod itself would accept, such as hexadecimal, "INF"
// and "NAN", so those two outputs of FloatToStr do not read back. With "," as separator a "." is
// refused.
std::optional<double> TryStrToFloat(StringView s) {
  const String t = Trim(s);
  if (t.empty()) return std::nullopt;
  std::string a;
  const char16_t sep = DecimalSeparator();
  bool seenSep = false;
  for (char16_t c : t) {
    if (c == sep) {
      if (seenSep) return std::nullopt;
      seenSep = true;
      a.push_back('.');
    } else if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'e' || c == u'E') {
      a.push_back(static_cast<char>(c));
    } else {
      return std::nullopt;
    }
  }
  char* end = nullptr;
  const double v = std::strtod(a.c_str(), &end);
  // strtod must use up the whole text, which rejects "1E" and "1-2"; a value too large for a
  // double, such as "1E999", comes back infinite and is refused as well.
  if (end == a.c_str() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace qx
