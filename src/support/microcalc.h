// The calculator core: evaluates a typed arithmetic expression (numbers,
// + - * / ^, parentheses, a few functions and constants, the variable X) in
// extended precision.
#pragma once

#include "support/Text.h"

namespace qx {

// ErrPos values below 1 other than success.
enum : int {
  CalcErrEmpty = -1,        // nothing left after cleaning
  CalcErrParentheses = -2,  // unequal numbers of "(" and ")"
  CalcErrFault = -3,        // an arithmetic fault, see the result
};

// Arithmetic faults, reported where a floating-point unit would trap.
enum class TCalcFault {
  None,
  ZeroDivide,        // x / 0 with x <> 0, the logarithm of 0 (also 0 ^ y)
  InvalidOperation,  // 0 / 0, the root or logarithm of a negative number (also (-8) ^ y)
  Overflow,          // a result beyond the extended range, a huge factorial
};

// Cleans Expr (blanks dropped, "," read as ".", a-z upper-cased, a "0" put
// before a "." that follows no digit, one leading "+" dropped) and evaluates
// it. ErrPos: 0 on success (Value is the result); CalcErrEmpty or
// CalcErrParentheses; CalcErrFault when the result is not TCalcFault::None;
// else the 1-based position in the cleaned text where evaluation failed.
// Value is 0 on any failure. Expr becomes the cleaned text when it is not
// empty and its parentheses balance. Nesting deeper than CalcMaxNesting
// fails at the position where it goes too deep.
TCalcFault EvaluateExpression(String& Expr, long double& Value, int& ErrPos, long double X);

constexpr int CalcMaxNesting = 200;

}  // namespace qx
