#include "support/win/DelayLoad.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx {
namespace {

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

}  // namespace
}  // namespace qx
