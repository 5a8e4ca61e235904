#include "support/win/PlatformText.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "support/MyIniFiles.h"
#include "support/Text.h"
#include "support/TextFile.h"

using namespace qx;

TEST(PlatformText, SystemCaseMappingAndCodePage) {
  InstallPlatformText();
  const char16_t sep = DecimalSeparator();
  EXPECT_EQ(UpperCase(u"stra\u00dfe \u00e4\u0444\u03b1"), u"STRA\u00dfE \u00c4\u0424\u0391");
  EXPECT_EQ(LowerCase(u"\u00c4\u0152"), u"\u00e4\u0153");
  EXPECT_TRUE(SameText(u"\u00c4rger", u"\u00e4RGER"));
  // Text without byte-order mark round-trips through the ANSI code page.
  EXPECT_EQ(AnsiToString(StringToAnsi(u"abc")), u"abc");
  EXPECT_TRUE(sep == u'.' || sep == u',');
  SetPlatformCaseMapping(nullptr, nullptr);
  SetPlatformAnsiCodePage(nullptr, nullptr);
  SetDecimalSeparator(u'.');
}

// The table a large scan folds with is made from whole runs of characters
// at once; it must map every character as the system maps it alone.
TEST(PlatformText, FoldTableMapsEachCharacterAsItsOwnCall) {
  InstallPlatformText();
  const char16_t* table = UpperCharTable();
  for (uint32_t c = 0; c < 0x10000; ++c) ASSERT_EQ(table[c], UpperChar(static_cast<char16_t>(c))) << c;
  EXPECT_EQ(table[u'\u00e4'], u'\u00c4');
  SetPlatformCaseMapping(nullptr, nullptr);
  SetPlatformAnsiCodePage(nullptr, nullptr);
  SetDecimalSeparator(u'.');
}

// Dates and times in settings-like files are written as the user's locale
// writes them (when its pictures are numeric), as the system itself formats them.
TEST(PlatformText, TypedIniValuesTakeTheUsersFormats) {
  const TFormatSettings saved = FormatSettings();
  InstallPlatformText();
  SYSTEMTIME st{};
  st.wYear = 2023;
  st.wMonth = 3;
  st.wDay = 15;
  st.wHour = 18;
  st.wMinute = 7;
  st.wSecond = 9;
  wchar_t date[100] = {}, time[100] = {};
  ASSERT_GT(::GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, date, 100, nullptr), 0);
  ASSERT_GT(::GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &st, nullptr, time, 100), 0);
  const TDateTime value = 45000 + (18 * 3600 + 7 * 60 + 9) / 86400.0;
  EXPECT_EQ(DateToStr(value), reinterpret_cast<const char16_t*>(date));
  EXPECT_EQ(TimeToStr(value), reinterpret_cast<const char16_t*>(time));
  EXPECT_EQ(TryStrToDateTime(DateTimeToStr(value)), value);
  SetFormatSettings(saved);
  SetPlatformCaseMapping(nullptr, nullptr);
  SetPlatformAnsiCodePage(nullptr, nullptr);
  SetDecimalSeparator(u'.');
}
