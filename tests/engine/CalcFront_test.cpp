/*
 * Checks the calculator from typed text to formatted answer. CalculateEx strips the prefixes and
 * an optional value for x, evaluates the rest and formats the number by the settings; IsCalcInput
 * decides whether free text counts as a calculation at all. TCalculatorFront offers both with
 * settings it holds by pointer. The decimal separator is global to the process, so a test that
 * changes it must put it back.
 */
#include "engine/CalcFront.h"

#include <gtest/gtest.h>

using namespace qx;

namespace {

// For a failing case, result holds the error message, since the outcome uses the same text field
// for both. x is the value the caller passes in, 0 unless a case sets it.
struct CalcCase {
  const char16_t* text;
  bool ok;
  const char16_t* result;
  long double x = 0;
};

void CheckCases(std::initializer_list<CalcCase> cases, const TSettings& settings) {
  for (const CalcCase& c : cases) {
    const TCalcOutcome r = CalculateEx(c.text, c.x, settings);
    EXPECT_EQ(r.ok, c.ok) << ToUtf8(c.text);
    EXPECT_EQ(ToUtf8(r.text), ToUtf8(c.result)) << ToUtf8(c.text);
  }
}

// Restores the process-wide decimal separator after a test changes it.
struct SeparatorGuard {
  // Read when the guard is created, so the guard must come before the call that changes the
  // separator.
  char16_t saved = DecimalSeparator();
  ~SeparatorGuard() { SetDecimalSeparator(saved); }
};

}  // namespace

// c rounds to four decimals, h gives hexadecimal and b binary. h cuts the fraction, 255.9 to FF,
// and shows -1 as 64 bits. In "ch2.99996" the rounding comes first, giving 3 where cutting alone
// would give 2. The default keeps ten significant digits, so the eleven of 12345678901 need an
// exponent.
TEST(Calculate, PrefixesAndFormats) {
  const TSettings s;
  CheckCases(
      {
          {u"1/3", true, u"0.3333333333"},
          {u"  2*(3+4) ", true, u"14"},
          {u"c1/3", true, u"0.3333"},
          {u"C2/3", true, u"0.6667"},
          {u"c2.71828", true, u"2.7183"},
          {u"c-2.71828", true, u"-2.7183"},
          {u"h255", true, u"FF"},
          {u"H255.9", true, u"FF"},
          {u"h-1", true, u"FFFFFFFFFFFFFFFF"},
          {u"h0", true, u"0"},
          {u"b10", true, u"1010"},
          {u"b0", true, u""},
          {u"b-5", true, u""},
          {u"ch2.99996", true, u"3"},
          // Large and small values switch to the exponent form.
          {u"1e20", true, u"1E20"},
          {u"1/100000", true, u"1E-5"},
          {u"1/10000", true, u"0.0001"},
          {u"1234567890", true, u"1234567890"},
          {u"12345678901", true, u"1.23456789E10"},
      },
      s);
}

// The value follows "=" or ":" and ends at the blank; prefixes such as h come before it. In "x=abc
// x*2" no value reads, so parsing starts at x and stops at the "=", position 2.
TEST(Calculate, ValueForX) {
  const TSettings s;
  CheckCases(
      {
          {u"x=5 x*2", true, u"10"},
          {u"x:5 x*2", true, u"10"},
          {u"X=1.5 x+x", true, u"3"},
          {u"hx=255 x", true, u"FF"},
          // Without a value that reads, the text is an expression that starts
          // with the variable, and the caller's X counts.
          {u"x*2", true, u"42", 21},
          {u"x5 x*2", false, u"Error at position 2"},
          {u"x=abc x*2", false, u"Error at position 2"},
      },
      s);
}

// The c of "cos" must not be taken as a prefix. In "ccos(0)/3" only the first c is one, so 1/3 is
// rounded to 0.3333.
TEST(Calculate, LeadingNamesAreNotPrefixes) {
  const TSettings s;
  CheckCases(
      {
          {u"cos(0)", true, u"1"},
          {u"COS0+1", true, u"2"},
          {u"ccos(0)/3", true, u"0.3333"},
      },
      s);
}

// Positions count from 1, and for "2+" the error lies just past the end, at 3. The h limit is the
// signed 64-bit range, which 9223372036854775808 exceeds by one. b stops at 2147483647; 4294967306
// is 2^32 + 10 and would read as 1010 if its upper bits were dropped.
TEST(Calculate, Errors) {
  const TSettings s;
  CheckCases(
      {
          {u"", false, u"Error, no input"},
          {u"   ", false, u"Error, no input"},
          {u"c", false, u"Error, no input"},
          {u"hb", false, u"Error, no input"},
          {u"2+", false, u"Error at position 3"},
          {u"2#3", false, u"Error at position 2"},
          {u"(1+2", false, u"Error, unbalanced parentheses"},
          {u"1/0", false, u"Error, division by zero"},
          {u"(0-4)^0.5", false, u"Error, invalid operation"},
          {u"h1e30", false, u"Error, value out of range"},
          {u"h9223372036854775808", false, u"Error, value out of range"},
          {u"b4294967306", false, u"Error, value out of range"},
          {u"b2147483647", true, u"1111111111111111111111111111111"},
      },
      s);
}

// The format resembles printf but differs in places: "%f" gives two decimals, "%e" fourteen with a
// three-digit exponent, and the exponent of "%g" has no padding. A rejected format still leaves
// the result ok and only changes how it looks.
TEST(Calculate, OutputFormatSetting) {
  struct FormatCase {
    const char16_t* format;
    const char16_t* expected;  // for 1234.5
  };
  const FormatCase cases[] = {
      {u"%.10g", u"1234.5"},
      {u"%.3g", u"1.23E3"},
      {u"%g", u"1234.5"},
      {u"%.2f", u"1234.50"},
      {u"%f", u"1234.50"},
      {u"%.0f", u"1234"},
      {u"%e", u"1.23450000000000E+003"},
      {u"%.3E", u"1.23E+003"},
      {u"%10.1f", u"    1234.5"},
      {u"%-8.0f|", u"1234    |"},
      {u"= %.1f %%", u"= 1234.5 %"},
      // Anything that is not one float conversion falls back to the default.
      {u"%s", u"1234.5"},
      {u"%n%n%n", u"1234.5"},
      {u"%.2f %.2f", u"1234.5"},
      {u"%*g", u"1234.5"},
      {u"%999999g", u"1234.5"},
      {u"%d", u"1234.5"},
      {u"100%", u"1234.5"},
      {u"", u"1234.5"},
  };
  for (const auto& c : cases) {
    TSettings s;
    s.calcformat = c.format;
    const TCalcOutcome r = CalculateEx(u"1234.5", 0, s);
    EXPECT_TRUE(r.ok) << ToUtf8(c.format);
    EXPECT_EQ(ToUtf8(r.text), ToUtf8(c.expected)) << ToUtf8(c.format);
  }
}

// Covers both directions: the comma is accepted in the input and used in the output.
TEST(Calculate, UsesTheUserDecimalSeparator) {
  SeparatorGuard guard;
  SetDecimalSeparator(u',');
  const TSettings s;
  CheckCases(
      {
          {u"1/4", true, u"0,25"},
          // The X value reads with the user's separator; the core takes both.
          {u"x=2,5 x*2", true, u"5"},
          {u"c1,23456", true, u"1,2346"},
      },
      s);
}

// There are no leading zeros, so 0 has no digits at all, and negative numbers give an empty text
// too. The largest 64-bit value has 63 digits.
TEST(IntToBin, Digits) {
  EXPECT_EQ(ToUtf8(IntToBin(10)), "1010");
  EXPECT_EQ(ToUtf8(IntToBin(1)), "1");
  EXPECT_EQ(ToUtf8(IntToBin(0)), "");
  EXPECT_EQ(ToUtf8(IntToBin(-3)), "");
  EXPECT_EQ(IntToBin(INT64_MAX).size(), 63u);
}

// Text counts if it parses completely, even when it has no value: "1/0" is true, but "3+" and
// "(3+4" are not. Plain words must stay false so that they can be treated as something other than
// a sum.
TEST(IsCalcInput, DecidesFreeText) {
  TSettings s;
  const struct {
    const char16_t* text;
    bool expected;
  } cases[] = {
      {u"abc", false}, {u"3+4", true},     {u"3+", false},   {u"", false},
      {u"   ", false}, {u"x*2", true},     {u"(3+4", false}, {u"notepad 2", false},
      {u"1/0", true},  {u"sqrt16", true},  {u"h255", true},  {u"word2word", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsCalcInput(c.text, s), c.expected) << ToUtf8(c.text);

  // The setting overrides the text: with autocalc off even a proper sum is refused.
  s.autocalc = false;
  EXPECT_FALSE(IsCalcInput(u"3+4", s));
}

TEST(CalculatorFront, AnswersTheExecuteEngine) {
  TSettings s;
  s.calcformat = u"%.2f";
  TCalculatorFront front(&s);
  const CalculatorPort::Result r = front.Calculate(u"1/6");
  EXPECT_EQ(ToUtf8(r.text), "0.17");
  EXPECT_TRUE(r.valid);
  // X is 0 for a typed line.
  EXPECT_EQ(ToUtf8(front.Calculate(u"x+1").text), "1.00");
  const CalculatorPort::Result bad = front.Calculate(u"2+");
  EXPECT_FALSE(bad.valid);
  EXPECT_EQ(ToUtf8(bad.text), "Error at position 3");
  EXPECT_TRUE(front.IsCalcInput(u"2*3"));
  // Changed after the front was built; it has to read the settings at each call for this to take
  // effect.
  s.autocalc = false;
  EXPECT_FALSE(front.IsCalcInput(u"2*3"));
}
