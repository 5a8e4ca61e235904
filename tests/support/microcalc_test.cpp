/*
 * Runs the expression evaluator on short formulas and checks four results: value, fault, error
 * position and the rewritten text. The calls go through Eval, which gathers these in an Outcome.
 * Success means no fault and position 0. A syntax error also has no fault but a nonzero position,
 * while an arithmetic fault names its kind and sets the position to CalcErrFault; the value is 0
 * in both cases.
 */
#include "support/microcalc.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

using namespace qx;

namespace {

// What one evaluation leaves behind. The text belongs to it because the evaluator edits its
// argument in place.
struct Outcome {
  TCalcFault fault;
  long double value;
  int errPos;
  String expr;
};

Outcome Eval(const String& text, long double x = 0) {
  // The -999 marks are results no test expects, so an output the evaluator forgot to set fails the
  // comparison with 0.
  Outcome o{TCalcFault::None, -999, -999, text};
  o.fault = EvaluateExpression(o.expr, o.value, o.errPos, x);
  return o;
}

}  // namespace

TEST(Microcalc, Values) {
  struct Case { const char16_t* text; long double x; long double value; };
  const long double pi = 3.1415926535897932385L;
  // Powers group from the left, so 2^3^2 is 8^2 = 64 and not 2^9. A function takes just the
  // operand next to it, so SQR3^2 is 9^2 = 81. The factorial drops the fraction: fak4.9 is 4! =
  // 24.
  const Case cases[] = {
      {u"1 + 2 * 3", 0, 7},         {u"(1+2)*3", 0, 9},          {u"2^10", 0, 1024},
      {u"-2+5", 0, 3},              {u",5*2", 0, 1},             {u"+4", 0, 4},
      {u"sqrt(16)+abs(-3)", 0, 7},  {u"2*pi", 0, 2 * pi},        {u"x*2", 21, 42},
      {u"fak5", 0, 120},            {u"fak0", 0, 1},             {u"FAK(-3)", 0, 1},
      {u"fak4.9", 0, 24},           {u"1e3", 0, 1000},           {u"1E-3", 0, 0.001L},
      {u"2 3", 0, 23},              {u"2^3^2", 0, 64},           {u"SQR3^2", 0, 81},
      {u"SQRT16", 0, 4},            {u"SIN(-1)", 0, -0.8414709848078965067L},
      {u"cos0", 0, 1},              {u"arctan1*4", 0, pi},       {u"ln(e)", 0, 1},
      {u"log1000", 0, 3},           {u"exp2", 0, 7.3890560989306502272L},
      {u"2*.5", 0, 1},              {u"10-4-3", 0, 3},           {u"12/4/3", 0, 1},
      {u"1.5e+2", 0, 150},          {u"3.", 0, 3},               {u"2^-1", 0, 0.5L},
      {u"1e-5000", 0, 0},           // underflow reads as 0, as without a trap
      {u"exp(-20000)", 0, 0},
  };
  for (const auto& c : cases) {
    const Outcome o = Eval(c.text, c.x);
    ASSERT_EQ(o.fault, TCalcFault::None) << ToUtf8(c.text);
    ASSERT_EQ(o.errPos, 0) << ToUtf8(c.text);
    // The tolerance is relative above 1 and absolute below: 1024 may be off by about 1e-9, a
    // result of 0 by 1e-12.
    EXPECT_NEAR(double(o.value), double(c.value), 1e-12 * std::max(1.0, std::fabs(double(c.value))))
        << ToUtf8(c.text);
  }
  // Extended precision throughout: 1/3 keeps more digits than a double.
  const Outcome third = Eval(u"1/3");
  EXPECT_EQ(third.value, 1.0L / 3.0L);
  EXPECT_EQ(Eval(u"0.1").value, 0.1L);
}

TEST(Microcalc, CleaningIsWrittenBack) {
  struct Case { const char16_t* text; const char16_t* cleaned; };
  // Only the rewritten text is compared, so a row need not be a formula that evaluates.
  const Case cases[] = {
      {u" 1 + 2 ", u"1+2"},     {u",5*2", u"0.5*2"},     {u"2*.5", u"2*0.5"},
      {u"+4", u"4"},            {u"+.5", u"0.5"},        {u"sqrt(16)", u"SQRT(16)"},
      {u"1,5", u"1.5"},         {u"a(.5)", u"A(0.5)"},   {u"\u00e4x", u"\u00e4X"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.text).expr, c.cleaned) << ToUtf8(c.text);
}

TEST(Microcalc, ErrorPositions) {
  struct Case { const char16_t* text; int errPos; };
  // Positions count from 1, and a formula that ends too early is reported one past its end: "2+"
  // gives 3. The text ")1(" has as many opening as closing signs, so it passes the balance check
  // and fails at its first character.
  const Case cases[] = {
      {u"", CalcErrEmpty},   {u"   ", CalcErrEmpty},  {u"+", CalcErrEmpty},
      {u"(1+2", CalcErrParentheses},  {u"1+2)", CalcErrParentheses},
      {u"2+", 3},            {u"2#3", 2},             {u"2X", 2},
      {u"PI2", 3},           {u"--2", 2},             {u"SIN-1", 4},
      {u")1(", 1},           {u"(1+2(", CalcErrParentheses},  {u"(1+2)(3)", 6},
      {u"2\t+1", 2},         // only the blank is dropped
      {u"2\r3", 2},          // a CR inside is a character, not the end
      {u"1E", 3},            {u"1E+", 4},              {u"2EX", 3},
      {u"1e5000", 7},        // out of range does not convert
      {u"abc", 1},           {u"2*(3+)", 6},           {u"Q", 1},
  };
  for (const auto& c : cases) {
    const Outcome o = Eval(c.text);
    EXPECT_EQ(o.errPos, c.errPos) << ToUtf8(c.text);
    EXPECT_EQ(o.fault, TCalcFault::None) << ToUtf8(c.text);
    EXPECT_EQ(o.value, 0) << ToUtf8(c.text);
  }
  // Unbalanced input is not rewritten.
  EXPECT_EQ(Eval(u"(1 + 2").expr, u"(1 + 2");
}

TEST(Microcalc, ArithmeticFaults) {
  struct Case { const char16_t* text; TCalcFault fault; };
  // A power faults like the logarithm of its base: 0^2 like ln0, (-8)^2 like ln(-1). In the sum
  // 1e4932+1e4932 each operand still fits a long double, but the result does not.
  const Case cases[] = {
      {u"1/0", TCalcFault::ZeroDivide},         {u"0/0", TCalcFault::InvalidOperation},
      {u"1/(2-2)", TCalcFault::ZeroDivide},     {u"0^2", TCalcFault::ZeroDivide},
      {u"(-8)^2", TCalcFault::InvalidOperation}, {u"ln0", TCalcFault::ZeroDivide},
      {u"ln(-1)", TCalcFault::InvalidOperation}, {u"log0", TCalcFault::ZeroDivide},
      {u"sqrt(-1)", TCalcFault::InvalidOperation}, {u"exp(20000)", TCalcFault::Overflow},
      {u"10^5000", TCalcFault::Overflow},        {u"1e4000*1e4000", TCalcFault::Overflow},
      {u"1e4932+1e4932", TCalcFault::Overflow},  {u"-1e4932-1e4932", TCalcFault::Overflow},
      {u"sqr(1e3000)", TCalcFault::Overflow},    {u"1/1e-4000*1e1000", TCalcFault::Overflow},
      {u"fak1755", TCalcFault::Overflow},        {u"0.1^1e4932", TCalcFault::Overflow},
      // A fault met before a later syntax error wins, as it happens first.
      {u"1/0+", TCalcFault::ZeroDivide},
  };
  for (const auto& c : cases) {
    const Outcome o = Eval(c.text);
    EXPECT_EQ(o.fault, c.fault) << ToUtf8(c.text);
    EXPECT_EQ(o.errPos, CalcErrFault) << ToUtf8(c.text);
    EXPECT_EQ(o.value, 0) << ToUtf8(c.text);
  }
  // X is judged when the formula reads it: NaN is an invalid operation, infinity an overflow.
  EXPECT_EQ(Eval(u"x", NAN).fault, TCalcFault::InvalidOperation);
  EXPECT_EQ(Eval(u"x", INFINITY).fault, TCalcFault::Overflow);
  EXPECT_EQ(Eval(u"2", NAN).fault, TCalcFault::None);  // X unused
}

TEST(Microcalc, HugeFactorialEndsAtOverflow) {
  // Without a trap, a plain loop to 10^15 would never end; the largest finite
  // factorial still comes out.
  EXPECT_EQ(Eval(u"fak1e15").fault, TCalcFault::Overflow);
  // The last factorial that fits; 1755 is among the overflows above.
  const Outcome big = Eval(u"fak1754");
  EXPECT_EQ(big.errPos, 0);
  EXPECT_GT(big.value, 1e4930L);
}

TEST(Microcalc, NestingIsBounded) {
  // Each "(" is one level and the number inside another.
  String deep(CalcMaxNesting - 1, u'(');
  // With the number as the innermost level, this makes exactly CalcMaxNesting levels, the deepest
  // that still evaluates.
  deep += u"1";
  deep += String(CalcMaxNesting - 1, u')');
  Outcome o = Eval(deep);
  EXPECT_EQ(o.errPos, 0);
  EXPECT_EQ(o.value, 1);

  // A hundred thousand levels would overflow the stack; they fail instead
  // at the first level too deep.
  String tooDeep(100000, u'(');
  tooDeep += u"1";
  tooDeep += String(100000, u')');
  o = Eval(tooDeep);
  // The first CalcMaxNesting signs use up the levels, so the next one is reported.
  EXPECT_EQ(o.errPos, CalcMaxNesting + 1);
  String functions;
  for (int i = 0; i < 50000; ++i) functions += u"abs";
  // Each name is three characters long, so the first one too deep starts right after
  // CalcMaxNesting * 3 characters.
  EXPECT_EQ(Eval(functions + u"1").errPos, CalcMaxNesting * 3 + 1);
}

TEST(Microcalc, DecimalPointIgnoresLocale) {
  // Numbers read with "." whatever the C locale's separator is.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied, because the next setlocale call may overwrite the string that the pointer refers to.
  const std::string saved = old ? old : "C";
  // The second name is the Windows form. If both are refused the locale is unchanged, so skipping
  // needs no restore.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "German_Germany.1252"))
    GTEST_SKIP() << "no locale with a decimal comma";
  const Outcome o = Eval(u"1.25*2");
  // The locale belongs to the whole process, so it goes back before anything else runs.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(o.errPos, 0);
  EXPECT_EQ(o.value, 2.5L);
}
