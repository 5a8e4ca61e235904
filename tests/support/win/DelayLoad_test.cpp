/*
 * Checks the message text for a failed library or function load, and the lookup that returns a
 * function's address from its library and name. The text is compared by fragments taken from a
 * table. The lookup is tested by calling a real system function through the address and by asking
 * for names that don't exist.
 */
#include "support/win/DelayLoad.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <oleauto.h>

#include <string>
#include <vector>

namespace qx {
namespace {

// A null function with ordinal 0 means the library itself failed to load; with a nonzero ordinal
// the function is named by its number. A null library reads "(unnamed)".
struct FailureCase {
  const char* library;
  const char* function;
  unsigned ordinal;
  unsigned long error;
  std::vector<std::wstring> says;
};

TEST(DelayLoad, FailureTextNamesTheLibraryTheFunctionAndTheError) {
  const FailureCase cases[] = {
      {"wininet.dll", nullptr, 0, 126, {L"wininet.dll could not be loaded", L"error 126", L"Quorelix closes"}},
      {"comdlg32.dll", "GetOpenFileNameW", 0, 127, {L"comdlg32.dll has no function GetOpenFileNameW", L"error 127"}},
      {"ws2_32.dll", nullptr, 57, 127, {L"ws2_32.dll has no function number 57", L"error 127"}},
      {nullptr, nullptr, 0, 5, {L"(unnamed) could not be loaded", L"error 5"}},
  };
  for (const FailureCase& c : cases) {
    const std::wstring text = DelayLoadFailureText(c.library, c.function, c.ordinal, c.error);
    for (const std::wstring& part : c.says)
      EXPECT_NE(text.find(part), std::wstring::npos) << "missing \"" << testing::PrintToString(part) << "\" in "
                                                     << testing::PrintToString(text);
  }
}

TEST(DelayLoad, FunctionOnFirstUseTakesFloatingPointArgumentsAndIsNullWhenMissing) {
  using ToSystemTime = decltype(&::VariantTimeToSystemTime);
  // The pointer type comes from the system header's own declaration, so calling convention and
  // parameter types match the real function.
  const auto toSystemTime =
      reinterpret_cast<ToSystemTime>(FunctionOnFirstUse("oleaut32.dll", "VariantTimeToSystemTime"));
  ASSERT_NE(toSystemTime, nullptr);
  SYSTEMTIME st{};
  // The fraction .75 is 0.75 * 24 = 18 hours. A double passed on wrongly would change the day or
  // the hour.
  ASSERT_TRUE(toSystemTime(45351.75, &st));  // 2024-02-29 18:00
  EXPECT_EQ(st.wYear, 2024);
  EXPECT_EQ(st.wMonth, 2);
  EXPECT_EQ(st.wDay, 29);
  EXPECT_EQ(st.wHour, 18);
  // Without the program's failure report (tests never install it) a missing
  // library or function is a null address.
  EXPECT_EQ(FunctionOnFirstUse("oleaut32.dll", "NoSuchFunctionAnywhere"), nullptr);
  EXPECT_EQ(FunctionOnFirstUse("no-such-library-qx.dll", "Anything"), nullptr);
}

}  // namespace
}  // namespace qx
