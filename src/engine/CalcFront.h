// The calculator front end: reads the output prefixes ("c" round, "h" hex,
// "b" binary, "x" a value for X) in front of an expression, evaluates it with
// the calculator core and formats the result or the error text.
#pragma once

#include "engine/Execute.h"
#include "store/Setup.h"
#include "support/Text.h"

namespace qx {

// Why a calculation has no result. Faults are still calculations (the text
// was a well-formed expression), so IsCalcInput accepts them.
enum class TCalcError {
  None,
  NoInput,        // "Error, no input"
  Position,       // "Error at position n"
  Parentheses,    // unequal numbers of "(" and ")"
  Fault,          // division by zero, a logarithm out of range, overflow
  OutOfRange,     // "h" or "b" of a value that does not fit the integer
};

struct TCalcOutcome {
  bool ok = true;
  String text;  // the formatted result or the error text
  TCalcError error = TCalcError::None;
};

TCalcOutcome CalculateEx(StringView text, long double x, const TSettings& settings);

// Free text counts as a calculation: "autocalc" on, a digit, and the text
// evaluates with X = 2 (or fails only by an arithmetic fault).
bool IsCalcInput(StringView text, const TSettings& settings = Settings);

// Binary digits without leading zeros; empty for 0 and negative numbers.
String IntToBin(int64_t n);

// A value written by a one-conversion float format in the style of the
// settings ("%.10g", "%8.2f", "%e", literal text around it, "%%"), with the
// user's decimal separator. A format that is not exactly that (a second
// conversion, "%s", "%n", "*", a width beyond 255) falls back to "%.10g":
// the format comes from the settings file and must never reach printf.
String FormatCalcValue(long double value, StringView format);

// The front end as the execute engine asks for it; X is 0 there.
class TCalculatorFront : public CalculatorPort {
 public:
  explicit TCalculatorFront(const TSettings* settings = &Settings) : settings_(settings) {}
  bool IsCalcInput(const String& line) override;
  Result Calculate(const String& expression) override;

 private:
  const TSettings* settings_;
};

}  // namespace qx
