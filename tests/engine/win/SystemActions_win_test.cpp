// The Win32 side of the system, answer and power commands, as far as it can
// run without acting on the session: nothing here logs off, locks, presses
// keys or touches a drive.
#include <gtest/gtest.h>

#include "engine/win/AnswerTokens_win.h"
#include "engine/win/DeferredPower_win.h"
#include "engine/win/SystemTokens_win.h"

using namespace qx;

TEST(WinPower, ShutdownPrivilegeIsEnabledInTheProcessToken) {
  ASSERT_TRUE(EnableShutdownPrivilege());
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  LUID luid{};
  ASSERT_TRUE(LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &luid));
  // PrivilegeCheck tells whether a privilege is enabled, not merely held: a token can hold the
  // shutdown privilege while it is switched off.
  PRIVILEGE_SET set{};
  set.PrivilegeCount = 1;
  set.Control = PRIVILEGE_SET_ALL_NECESSARY;
  set.Privilege[0].Luid = luid;
  BOOL enabled = FALSE;
  // The return value says only that the check could be made; the answer itself is in enabled.
  EXPECT_TRUE(PrivilegeCheck(token, &set, &enabled));
  EXPECT_TRUE(enabled);
  CloseHandle(token);
}

TEST(WinAnswers, UserLocaleFormatsInTheClassicLetters) {
  const TDateNames l = UserDateNames();
  for (const String& name : l.LongMonthNames) EXPECT_FALSE(name.empty());
  // 2024-03-05 18:07:09: the system's "mm" must come out as minutes, its "M"
  // as the month.
  const TDateTime when = 45356.75 + (7 * 60 + 9) / 86400.0;
  // Day 45356 is 2024-03-05, the .75 is 18:00, and 7 * 60 + 9 = 429 seconds bring it to 18:07:09.
  const String time = FormatDateTimeText(l.LongTimeFormat, when, l);
  // Only the minutes can give "07" here; a month put in their place would give 3.
  EXPECT_NE(time.find(u"07"), String::npos) << ToUtf8(l.LongTimeFormat) << " -> " << ToUtf8(time);
  EXPECT_NE(time.find(u"09"), String::npos) << ToUtf8(time);
  const String date = FormatDateTimeText(l.ShortDateFormat, when, l);
  EXPECT_NE(date.find(u"2024"), String::npos) << ToUtf8(date);
  EXPECT_NE(date.find(u'3'), String::npos) << ToUtf8(l.ShortDateFormat) << " -> " << ToUtf8(date);
  // Finding "07" in the date would mean that the minutes were printed as the month.
  EXPECT_EQ(date.find(u"07"), String::npos) << ToUtf8(date);
  // Six d's stand for the long date, which spells out the month; index 2 is March.
  const String named = FormatDateTimeText(u"dddddd", when, l);
  EXPECT_NE(named.find(l.LongMonthNames[2]), String::npos) << ToUtf8(named);
}

TEST(WinAnswers, RandomStaysInRange) {
  TWinAnswerSystem system(nullptr);
  bool seen[3] = {};
  // With 300 draws from three values, the chance that a fair generator misses one is practically
  // nil.
  for (int i = 0; i < 300; ++i) {
    const uint32_t v = system.Random(3);
    ASSERT_LT(v, 3u);
    seen[v] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
  EXPECT_EQ(system.Random(1), 0u);
}

TEST(WinSystem, CdTrayCommandStrings) {
  // With a drive letter the device is named and its type given; without one, the default CD drive
  // is opened. The close frees the alias for the next call.
  EXPECT_EQ(CdTrayCommands(u"d", false),
            (std::vector<String>{u"open d: type cdaudio alias qxcdtray shareable", u"set qxcdtray door open wait",
                                 u"close qxcdtray"}));
  EXPECT_EQ(CdTrayCommands(u"", true),
            (std::vector<String>{u"open cdaudio alias qxcdtray shareable", u"set qxcdtray door closed wait",
                                 u"close qxcdtray"}));
}
