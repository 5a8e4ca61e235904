/*
 * Evaluates an expression by recursive descent, computing while it reads and building no tree.
 * EvaluateExpression cleans the text, compares the parenthesis counts and hands the result to a
 * Parser, which walks it once from left to right. Precedence lies in the call chain: sums call
 * products, products call powers, powers call signed factors, and a factor in parentheses starts
 * again at the top. Syntax errors and arithmetic faults leave any depth as two exception types,
 * which EvaluateExpression turns into ErrPos and the returned fault.
 */
#include "support/microcalc.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

namespace qx {

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Works in two passes, since the zero before a "." depends on the neighbour that remains once
// blanks are gone. "+ ,5*(1,5)" becomes "+.5*(1.5)", then "+0.5*(1.5)", and ends as "0.5*(1.5)".
// The counts say nothing about order: ")1(" passes them and fails in the parser at position 1.
String CleanExpression(StringView expr, int& opening, int& closing) {
  String s;
  s.reserve(expr.size() + 2);
  opening = closing = 0;
  for (char16_t c : expr) {
    if (c == u' ') continue;
    if (c == u'(') ++opening;
    if (c == u')') ++closing;
    if (c == u',') c = u'.';
    s += UpperAZ(c);
  }
  String out;
  out.reserve(s.size() + 4);
  for (size_t i = 0; i < s.size(); ++i) {
    if (i > 0 && s[i] == u'.' && !IsDigit(s[i - 1])) out += u'0';
    out += s[i];
  }
  if (!out.empty() && out[0] == u'.') out.insert(out.begin(), u'0');
  // One sign goes, no more: "++5" leaves "+5", which fails at position 1 because a factor accepts
  // no plus.
  if (!out.empty() && out[0] == u'+') out.erase(0, 1);
  return out;
}

// Unwinds the parse to EvaluateExpression; never leaves this unit.
struct ParseError {
  int position;
};
struct ArithmeticFault {
  TCalcFault kind;
};

// Floating-point operations yield NaN or infinity without stopping, so results that can leave the
// range pass through here to become a fault at once.
long double Checked(long double v) {
  if (std::isnan(v)) throw ArithmeticFault{TCalcFault::InvalidOperation};
  if (std::isinf(v)) throw ArithmeticFault{TCalcFault::Overflow};
  return v;
}

long double CheckedLn(long double v) {
  if (v == 0) throw ArithmeticFault{TCalcFault::ZeroDivide};
  if (v < 0) throw ArithmeticFault{TCalcFault::InvalidOperation};
  return std::log(v);
}

// The fraction is cut off, so FAK(3.9) is 6. Below 2, negative numbers included, the loop does not
// run and the result is 1.
long double Factorial(long double x) {
  const long double n = std::trunc(x);
  long double product = 1;
  // Beyond about 1754 the product leaves the extended range, so the loop
  // ends there at the latest.
  for (long double i = 2; i <= n; i += 1) product = Checked(product * i);
  return product;
}

// Converts a number's text (ASCII digits, ".", "E", sign) with "." as the
// decimal separator whatever the C locale says.
bool ConvertNumber(const std::string& text, long double& value) {
  std::string local = text;
  const char* point = std::localeconv()->decimal_point;
  // strtold expects the locale's own separator; under a comma locale it would stop at the "." of
  // "1.5" and the end check below would refuse the number.
  if (point && std::string(point) != ".") {
    const size_t dot = local.find('.');
    if (dot != std::string::npos) local.replace(dot, 1, point);
  }
  errno = 0;
  char* end = nullptr;
  value = std::strtold(local.c_str(), &end);
  if (end != local.c_str() + local.size()) return false;
  // Too small a number becomes 0 or a denormal, as on a unit that does
  // not trap underflow; too large a one does not convert.
  return !std::isinf(value) && !std::isnan(value);
}

class Parser {
 public:
  Parser(const String& text, long double x) : text_(text), x_(x) {}

  // Returns the value, or throws ParseError / ArithmeticFault.
  long double Run(int& endPosition) {
    // pos_ counts from 1 and starts at 0, so this first step puts it on the first character.
    Next();
    const long double v = Expression();
    // Text left over is an error at its first character: "2)3(" has equal counts, but the sum ends
    // at the ")" and position 2 is reported.
    endPosition = AtEnd() ? 0 : pos_;
    return v;
  }

 private:
  bool AtEnd() const { return static_cast<size_t>(pos_) > text_.size(); }
  char16_t Current() const { return AtEnd() ? u'\r' : text_[pos_ - 1]; }
  bool Is(char16_t c) const { return !AtEnd() && text_[pos_ - 1] == c; }
  void Next() { ++pos_; }
  [[noreturn]] void Fail() const { throw ParseError{pos_}; }

  long double Expression() {
    long double v = Term();
    while (Is(u'+') || Is(u'-')) {
      const bool add = Is(u'+');
      Next();
      const long double t = Term();
      v = Checked(add ? v + t : v - t);
    }
    return v;
  }

  long double Term() {
    long double v = Power();
    while (Is(u'*') || Is(u'/')) {
      const bool multiply = Is(u'*');
      Next();
      const long double p = Power();
      if (multiply) {
        v = Checked(v * p);
      } else {
        // Tested before dividing, because the quotient would be infinite and Checked would report
        // Overflow instead of ZeroDivide.
        if (p == 0) throw ArithmeticFault{v == 0 ? TCalcFault::InvalidOperation : TCalcFault::ZeroDivide};
        v = Checked(v / p);
      }
    }
    return v;
  }

  // Groups from the left, so 2^3^2 is 64. The sign belongs to the operand: -2^2 takes the
  // logarithm of -2 and is an InvalidOperation, while 2^-1 works.
  long double Power() {
    long double v = SignedFactor();
    while (Is(u'^')) {
      Next();
      const long double y = SignedFactor();
      v = Checked(std::exp(Checked(y * CheckedLn(v))));
    }
    return v;
  }

  long double SignedFactor() {
    if (Is(u'-')) {
      Next();
      return -Factor();
    }
    return Factor();
  }

  long double Factor() {
    // Parentheses and chained functions both recurse through here, so this bounds the stack. A
    // number inside 199 parentheses is depth 200 and still passes; one more pair fails.
    if (++depth_ > CalcMaxNesting) Fail();
    const long double v = FactorBody();
    --depth_;
    return v;
  }

  long double FactorBody() {
    if (AtEnd()) Fail();
    const char16_t c = Current();
    if (IsDigit(c)) return Number();
    if (c == u'(') {
      Next();
      const long double v = Expression();
      if (!Is(u')')) Fail();
      Next();
      return v;
    }
    enum Name { Abs, Sqrt, Sqr, Sin, Cos, Arctan, Ln, Log, Exp, Fak, Pi, E, X };
    static constexpr struct {
      const char16_t* text;
      Name name;
    } kNames[] = {{u"ABS", Abs}, {u"SQRT", Sqrt}, {u"SQR", Sqr},     {u"SIN", Sin}, {u"COS", Cos},
                  {u"ARCTAN", Arctan}, {u"LN", Ln}, {u"LOG", Log}, {u"EXP", Exp}, {u"FAK", Fak},
                  {u"PI", Pi},   {u"E", E},         {u"X", X}};
    // The first matching prefix wins, so SQRT must stand before SQR and EXP before E; otherwise
    // "SQRT4" would be read as SQR followed by a stray "T". A new name that begins with an
    // existing one has to go ahead of it.
    for (const auto& entry : kNames) {
      const StringView name(entry.text);
      if (StringView(text_).substr(pos_ - 1, name.size()) != name) continue;
      pos_ += static_cast<int>(name.size()) - 1;
      Next();
      switch (entry.name) {
        case Pi: return 3.1415926535897932385L;
        case E: return std::exp(1.0L);
        case X: return Checked(x_);
        default: break;
      }
      // The argument is one factor without a sign: "SIN2^2" is the square of SIN2, and "ABS-1"
      // fails where "ABS(-1)" works.
      const long double a = Factor();
      switch (entry.name) {
        case Abs: return std::fabs(a);
        case Sqrt:
          if (a < 0) throw ArithmeticFault{TCalcFault::InvalidOperation};
          return std::sqrt(a);
        case Sqr: return Checked(a * a);
        case Sin: return std::sin(a);
        case Cos: return std::cos(a);
        case Arctan: return std::atan(a);
        case Ln: return CheckedLn(a);
        case Log: return CheckedLn(a) / std::log(10.0L);
        case Exp: return Checked(std::exp(a));
        case Fak: return Factorial(a);
        default: break;
      }
    }
    Fail();
  }

  // Digits, optionally "." and digits, optionally "E", the character after
  // it (sign or digit) and digits. A stretch that is no valid number fails
  // at its first wrong character, or just after it.
  long double Number() {
    const size_t n = text_.size();
    size_t i = pos_ - 1;
    const size_t start = i;
    size_t bad = String::npos;  // first character that breaks the form
    while (i < n && IsDigit(text_[i])) ++i;
    if (i < n && text_[i] == u'.') {
      ++i;
      while (i < n && IsDigit(text_[i])) ++i;
    }
    // An "E" directly after digits is always an exponent, not the constant: "2E3" is 2000, and
    // "2E" fails at position 3.
    if (i < n && text_[i] == u'E') {
      ++i;
      const size_t sign = i;
      if (i < n) ++i;
      if (sign < n && !IsDigit(text_[sign]) && text_[sign] != u'+' && text_[sign] != u'-') bad = sign;
      const size_t digits = i;
      while (i < n && IsDigit(text_[i])) ++i;
      if (bad == String::npos && (sign >= n || (!IsDigit(text_[sign]) && i == digits))) bad = i;
    }
    pos_ = static_cast<int>(i) + 1;  // the character after the stretch
    if (bad != String::npos) throw ParseError{static_cast<int>(bad) + 1};
    std::string ascii;
    for (size_t k = start; k < i; ++k) ascii += static_cast<char>(text_[k]);
    long double v;
    if (!ConvertNumber(ascii, v)) Fail();
    return v;
  }

  // A reference, so the text must outlive the parser and stay unchanged while it runs.
  const String& text_;
  long double x_;
  int pos_ = 0;
  int depth_ = 0;
};

}  // namespace

TCalcFault EvaluateExpression(String& Expr, long double& Value, int& ErrPos, long double X) {
  int opening, closing;
  String cleaned = CleanExpression(Expr, opening, closing);
  Value = 0;
  if (cleaned.empty()) {
    ErrPos = CalcErrEmpty;
    return TCalcFault::None;
  }
  if (opening != closing) {
    ErrPos = CalcErrParentheses;
    return TCalcFault::None;
  }
  // Replaced before parsing because error positions refer to the cleaned text, which the parser
  // reads from Expr itself.
  Expr = std::move(cleaned);
  try {
    Parser parser(Expr, X);
    const long double v = parser.Run(ErrPos);
    // A partial parse also returns a number, that of the readable front part; it is dropped so
    // that Value stays 0.
    if (ErrPos == 0) Value = v;
  } catch (const ParseError& e) {
    ErrPos = e.position;
  } catch (const ArithmeticFault& f) {
    ErrPos = CalcErrFault;
    return f.kind;
  }
  return TCalcFault::None;
}

}  // namespace qx
