// Calculations typed into the launcher: any text evaluates or fails with a
// position inside the cleaned text, and the result format taken from the
// settings file is either used or replaced, never handed to printf raw.
#include <cmath>

#include "FuzzSupport.h"
#include "engine/CalcFront.h"
#include "store/Setup.h"
#include "support/microcalc.h"

using namespace qx;
using namespace qxfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String text = TextOf(data, size);

  String expr = text;
  long double value = 1;
  int errPos = 99;
  const TCalcFault fault = EvaluateExpression(expr, value, errPos, 2.0L);
  if (errPos == 0) {
    Check(fault == TCalcFault::None, "a success reports no fault");
    Check(!std::isnan(value), "a success is a number");
  } else {
    Check(value == 0, "a failure leaves the value 0");
    Check(errPos < 0 || static_cast<size_t>(errPos) <= expr.size() + 1, "a failure points into the text");
  }

  TSettings settings;
  const TCalcOutcome outcome = CalculateEx(text, 2.0L, settings);
  // A result may be empty (binary digits of 0); a failure always says why.
  if (!outcome.ok) Check(!outcome.text.empty(), "a failed calculation shows its error");
  (void)IsCalcInput(text, settings);

  // The input as the user's result format, on a few values.
  for (long double v : {0.0L, -1.5L, 123456789.125L, 1e300L, -1e-300L}) {
    const String shown = FormatCalcValue(v, text.substr(0, 300));
    Check(shown.size() < 4096, "a formatted result stays short");
  }
  return 0;
}
