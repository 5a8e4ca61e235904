/*
 * Evaluates a typed expression and turns the result into display text. CalculateEx strips the
 * prefix letters, hands the rest to EvaluateExpression, maps faults and error positions to
 * messages, and prints the value as hexadecimal, binary or by the user's format. That format is
 * parsed into a FloatFormat, and FormatWith prints from it, so the user's string never reaches
 * snprintf itself. IsCalcInput runs the same calculation merely to decide whether a line is one.
 */
#include "engine/CalcFront.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "support/microcalc.h"
#include "support/tools.h"

namespace qx {

namespace {

// Must itself parse, since FormatCalcValue uses the result of this fallback without another check.
constexpr StringView kDefaultFormat = u"%.10g";
constexpr int kMaxWidth = 255;
constexpr int kMaxPrecision = 18;  // beyond this extended precision has no digits to give

// One float conversion with the text around it.
struct FloatFormat {
  String before, after;
  bool leftAlign = false;
  int width = 0;
  int precision = -1;  // -1: the conversion's default
  char16_t kind = u'g';
};

// Literal text with "%%" as a percent sign; false on any other "%".
bool AppendLiteral(StringView text, String& out) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'%') {
      out += text[i];
      continue;
    }
    // A second conversion ends up here too, so a format holds exactly one.
    if (i + 1 >= text.size() || text[i + 1] != u'%') return false;
    out += u'%';
    ++i;
  }
  return true;
}

// A run of digits at i: its value, -1 without digits, -2 beyond kMaxWidth.
int ReadDigits(StringView s, size_t& i) {
  const size_t start = i;
  int value = 0;
  while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
    value = value * 10 + (s[i] - u'0');
    // Stopping here also keeps a long run of digits from overflowing the int.
    if (value > kMaxWidth) return -2;
    ++i;
  }
  return i > start ? value : -1;
}

// "%-8.3f kg" gives left alignment, width 8, precision 3, kind "f" and the text " kg" after it.
// Anything that does not fit this shape gives no format at all.
std::optional<FloatFormat> ParseFloatFormat(StringView format) {
  size_t pos = 0;
  while (pos < format.size()) {
    // Pairs are skipped whole, so in "100%% %g" the conversion is found at the third percent sign.
    if (format[pos] == u'%' && pos + 1 < format.size() && format[pos + 1] == u'%') {
      pos += 2;
      continue;
    }
    if (format[pos] == u'%') break;
    ++pos;
  }
  if (pos >= format.size()) return std::nullopt;
  FloatFormat f;
  if (!AppendLiteral(format.substr(0, pos), f.before)) return std::nullopt;
  size_t i = pos + 1;
  if (i < format.size() && format[i] == u'-') {
    f.leftAlign = true;
    ++i;
  }
  const int width = ReadDigits(format, i);
  if (width == -2) return std::nullopt;
  f.width = std::max(width, 0);
  if (i < format.size() && format[i] == u'.') {
    ++i;
    const int precision = ReadDigits(format, i);
    if (precision == -2) return std::nullopt;
    // A point without digits means precision 0; no point at all keeps -1 and with it the default
    // of the kind.
    f.precision = std::max(precision, 0);
  }
  if (i >= format.size()) return std::nullopt;
  const char16_t kind = LowerAZ(format[i]);
  if (kind != u'g' && kind != u'f' && kind != u'e') return std::nullopt;
  f.kind = kind;
  if (!AppendLiteral(format.substr(i + 1), f.after)) return std::nullopt;
  return f;
}

std::string PrintLongDouble(const char* spec, int precision, long double v) {
  char buf[128];
  // snprintf returns the length it needs even when the buffer is too small, as for a huge value in
  // fixed notation. The second call then prints into a string with room for the terminator, which
  // is cut off afterwards.
  int n = std::snprintf(buf, sizeof buf, spec, precision, v);
  if (n < 0) return {};
  if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), spec, precision, v);
  big.resize(static_cast<size_t>(n));
  return big;
}

// Splits C's "1.5e+07" into mantissa and exponent.
void SplitExponent(const std::string& s, std::string& mantissa, int& exponent) {
  const size_t e = s.find_first_of("eE");
  if (e == std::string::npos) {
    mantissa = s;
    exponent = 0;
    return;
  }
  mantissa = s.substr(0, e);
  exponent = std::atoi(s.c_str() + e + 1);
}

// Applied to the number alone, before the text around it is added, so points in that text stay as
// they are.
String Localise(const std::string& ascii) {
  String r = FromAscii(ascii);
  for (char16_t& c : r)
    if (c == u'.') c = DecimalSeparator();
  return r;
}

String FormatWith(const FloatFormat& f, long double v) {
  String body;
  if (!std::isfinite(v)) {
    body = std::isnan(v) ? u"NAN" : (v < 0 ? u"-INF" : u"INF");
  } else if (f.kind == u'f') {
    const int prec = f.precision < 0 ? 2 : std::min(f.precision, kMaxPrecision);
    body = Localise(PrintLongDouble("%.*Lf", prec, v));
  } else if (f.kind == u'e') {
    // Significant digits in all, and an exponent with its sign and at least three digits.
    const int prec = f.precision < 0 ? 15 : std::clamp(f.precision, 1, kMaxPrecision);
    std::string mantissa;
    int exponent = 0;
    // C counts the digits after the point, this format all of them, hence one less: 1500 with
    // "%.3e" prints as "1.50e+03" and, with a point as separator, ends as "1.50E+003".
    SplitExponent(PrintLongDouble("%.*Le", prec - 1, v), mantissa, exponent);
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    while (digits.size() < 3) digits.insert(digits.begin(), '0');
    body = Localise(mantissa + "E" + (exponent < 0 ? "-" : "+") + digits);
  } else {
    // General: fixed or scientific, whichever the precision allows, without
    // trailing zeros; the exponent carries a sign only when negative.
    const int prec = f.precision < 0 ? 15 : std::clamp(f.precision, 1, kMaxPrecision);
    std::string mantissa;
    int exponent = 0;
    const std::string s = PrintLongDouble("%.*Lg", prec, v);
    if (s.find_first_of("eE") == std::string::npos) {
      body = Localise(s);
    } else {
      // Reading the exponent as an int drops its plus sign and leading zeros: "1.5e+07" becomes
      // "1.5E7".
      SplitExponent(s, mantissa, exponent);
      body = Localise(mantissa + "E" + std::to_string(exponent));
    }
  }
  // The width covers the number only, not the text around it, and a longer number is never cut.
  if (static_cast<int>(body.size()) < f.width) {
    const String pad(static_cast<size_t>(f.width) - body.size(), u' ');
    body = f.leftAlign ? body + pad : pad + body;
  }
  return f.before + body + f.after;
}

String FaultText(TCalcFault fault) {
  switch (fault) {
    case TCalcFault::ZeroDivide: return u"Error, division by zero";
    case TCalcFault::Overflow: return u"Error, overflow";
    default: return u"Error, invalid operation";
  }
}

// Must come before a cast to an integer, which is undefined for a value out of range. The
// truncated value is tested, so 2147483647.9 still fits a bound of 2147483647.
bool TruncatesInto(long double v, long double low, long double high) {
  return std::isfinite(v) && std::trunc(v) >= low && std::trunc(v) <= high;
}

TCalcOutcome Failure(TCalcError error, String text) { return {false, std::move(text), error}; }

}  // namespace

String FormatCalcValue(long double value, StringView format) {
  auto f = ParseFloatFormat(format);
  if (!f) f = ParseFloatFormat(kDefaultFormat);
  return FormatWith(*f, value);
}

String IntToBin(int64_t n) {
  String r;
  // Takes the lowest bit first and puts each further one in front: 6 builds up as "0", "10",
  // "110".
  for (; n > 0; n >>= 1) r.insert(r.begin(), (n & 1) ? u'1' : u'0');
  return r;
}

// The prefixes are read in the fixed order "c", "h", "b" and "x=", each at most once, so "ch"
// works but in "hc" the "c" stays in the expression. A given "x=" replaces the caller's x.
TCalcOutcome CalculateEx(StringView input, long double x, const TSettings& settings) {
  TCalcOutcome out;
  bool round4 = false, hex = false, bin = false;
  String text = Trim(input);

  // A prefix letter that starts a name the core knows ("cos", the variable
  // "x") belongs to the expression, not to the prefixes.
  auto takeLetter = [&text](char16_t letter) {
    if (text.empty() || LowerAZ(text[0]) != letter) return false;
    text.erase(0, 1);
    return true;
  };
  if (!StartsText(u"cos", text)) round4 = takeLetter(u'c');
  hex = takeLetter(u'h');
  bin = takeLetter(u'b');
  // "x=5 x*2": the character after the "x" is skipped, the value runs to the
  // first blank. Only a value that reads makes a prefix; otherwise the text is
  // an expression that begins with the variable.
  if (text.size() > 2 && LowerAZ(text[0]) == u'x') {
    const size_t blank = text.find(u' ');
    // In "x=5 x*2" the blank is at 3, the value is "5", and "x*2" remains, which gives 10. With
    // the blank at 2 there is no value between, and the text is left alone.
    if (blank != String::npos && blank > 2) {
      if (const auto v = TryStrToFloat(StringView(text).substr(2, blank - 2))) {
        x = static_cast<long double>(*v);
        text.erase(0, blank + 1);
      }
    }
  }

  if (Trim(text).empty()) return Failure(TCalcError::NoInput, u"Error, no input");

  long double value = 0;
  int errpos = 0;
  const TCalcFault fault = EvaluateExpression(text, value, errpos, x);
  // A fault is reported ahead of any error position, and the two named position codes ahead of the
  // general one, so that each keeps its own message.
  if (fault != TCalcFault::None) return Failure(TCalcError::Fault, FaultText(fault));
  if (errpos == CalcErrEmpty) return Failure(TCalcError::NoInput, u"Error, no input");
  if (errpos == CalcErrParentheses) return Failure(TCalcError::Parentheses, u"Error, unbalanced parentheses");
  if (errpos > 0) return Failure(TCalcError::Position, u"Error at position " + IntToStr(errpos));
  // Catches an infinite or undefined result that came back without a fault.
  if (!std::isfinite(value)) return Failure(TCalcError::Fault, FaultText(TCalcFault::Overflow));

  // Rounding comes before the whole-number outputs and can change them: "ch2.99999" gives 3,
  // "h2.99999" gives 2.
  if (round4) {
    // Ties go to even in the default rounding mode.
    const long double scaled = std::nearbyint(value * 10000.0L);
    // Scaling can overflow for a huge value, which then stays unrounded.
    if (std::isfinite(scaled)) value = scaled / 10000.0L;
  }
  if (hex) {
    if (!TruncatesInto(value, -9223372036854775808.0L, 9223372036854775807.0L))
      return Failure(TCalcError::OutOfRange, u"Error, value out of range");
    // The unsigned cast keeps the bit pattern, so -1 prints as sixteen F digits.
    out.text = IntToHex(static_cast<uint64_t>(static_cast<int64_t>(std::trunc(value))), 1);
    return out;
  }
  if (bin) {
    if (!TruncatesInto(value, -2147483648.0L, 2147483647.0L))
      return Failure(TCalcError::OutOfRange, u"Error, value out of range");
    out.text = IntToBin(static_cast<int32_t>(std::trunc(value)));
    return out;
  }
  out.text = FormatCalcValue(value, settings.calcformat);
  return out;
}

bool IsCalcInput(StringView text, const TSettings& settings) {
  if (!settings.autocalc || Trim(text).empty() || !HasDigit(text)) return false;
  // The variable gets 2 for this trial. A fault such as "1/0" still counts as a calculation, so
  // its message can be shown; a line that fails to parse does not.
  const TCalcOutcome r = CalculateEx(text, 2.0L, settings);
  return r.ok || r.error == TCalcError::Fault;
}

// The qualified name reaches the free function; without it the lookup would stop at this member.
bool TCalculatorFront::IsCalcInput(const String& line) { return qx::IsCalcInput(line, *settings_); }

// The variable is 0 here unless the expression brings its own "x=" value.
CalculatorPort::Result TCalculatorFront::Calculate(const String& expression) {
  const TCalcOutcome r = CalculateEx(expression, 0.0L, *settings_);
  return Result{r.text, r.ok};
}

}  // namespace qx
