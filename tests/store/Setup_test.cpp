/*
 * Checks how the [Setup] section of an ini file becomes a TSettings value and how it is written
 * back. ReadFrom passes in-memory ini text to ReadSetup, and WrittenLines splits what WriteSetup
 * produces into lines to compare. Some tests walk the SetupKeys table and visit each key's member
 * pointer, so they follow the table as it changes. Others run tables of small ini snippets, each
 * with the value expected from it.
 */
#include "store/Setup.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <type_traits>

#include "common/TempDir.h"
#include "support/MyIniFiles.h"
#include "support/TextFile.h"

using namespace qx;

namespace {

// The section header is added here, so callers pass bare key=value lines joined by \n. An empty
// argument leaves a section without keys, which is how the tests obtain the defaults.
TSettings ReadFrom(StringView setupLines) {
  TMemIniFile ini(u"");
  ini.SetText(u"[Setup]\n" + String(setupLines));
  TSettings s;
  ReadSetup(ini, s);
  return s;
}

StringList WrittenLines(const TSettings& s, const TSetupWriteExtras& extras = {}) {
  auto ini = TMemIniFile::CreateFast(u"");
  WriteSetup(*ini, s, extras);
  StringList lines;
  lines = SplitLines(ini->Text());
  return lines;
}

// Compares whole lines, so "center=1" is not satisfied by "autocenter=1" or "center=10".
bool Has(const StringList& lines, StringView line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

TEST(Setup, TableNamesEveryVariableOnce) {
  std::set<String> names;
  size_t constants = 0;
  for (const auto& key : SetupKeys()) {
    EXPECT_TRUE(names.insert(key.name).second) << ToUtf8(key.name);
    // A key holding monostate has no variable in TSettings, so its written value must come from
    // the constant text.
    if (std::holds_alternative<std::monostate>(key.member)) {
      ++constants;
      EXPECT_NE(key.constant, nullptr) << ToUtf8(key.name);
    }
  }
  // Fixed totals: adding or removing a table key means changing this number, and the next one too
  // if the key is a constant.
  EXPECT_EQ(names.size(), 225u);
  EXPECT_EQ(constants, 2u);  // "uselist" and "version"
}

// The expected file section is taken straight from the catalogue of keys, so
// it checks the write order and every default, derived ones included.
TEST(Setup, EmptySectionGivesEveryDefault) {
  const TSettings s = ReadFrom(u"");
  const auto want = ReadTextFile(qxtest::TestData(u"settings/default-setup.ini"));
  ASSERT_TRUE(want);
  EXPECT_EQ(WrittenLines(s), SplitLines(*want));
  EXPECT_TRUE(s.expandf4);
  EXPECT_EQ(s.skinname, u"skins\\scale_dark.skn");
}

// Every variable gets a value unlike its default, survives a write and a read,
// and every key of the table is read back into its own variable.
TEST(Setup, EveryKeyRoundTrips) {
  TSettings s;
  int n = 0;
  for (const auto& key : SetupKeys()) {
    ++n;
    std::visit(
        [&](auto member) {
          using M = decltype(member);
          // Adding n gives each number a value of its own, so two keys bound to each other's
          // variable show up; a flipped bool cannot show that. The quoted words in the text are
          // needed by comboorder and autoorder, to which the reader would otherwise append them
          // and break the equality. The doubles are exact in binary and stay inside the calendar
          // range that alarm and timer accept.
          if constexpr (std::is_same_v<M, bool TSettings::*>) s.*member = !(s.*member);
          else if constexpr (std::is_same_v<M, int32_t TSettings::*>) s.*member += 1000 + n;
          else if constexpr (std::is_same_v<M, String TSettings::*>) s.*member = String(key.name) + u" \"Indexed items\" \u00e4";
          else if constexpr (std::is_same_v<M, double TSettings::*>) s.*member = 45000.25 + n;
        },
        key.member);
  }
  qxtest::TempDir dir;
  auto out = TMemIniFile::CreateFast(dir.file(u"s.ini"));
  WriteSetup(*out, s);
  // The values must reach the disk here, because the second TMemIniFile loads them from that path
  // and shares nothing with the first.
  ASSERT_TRUE(out->UpdateFile());
  TMemIniFile in(dir.file(u"s.ini"));
  TSettings back;
  ReadSetup(in, back);
  for (const auto& key : SetupKeys()) {
    std::visit(
        [&](auto member) {
          // Constants have no variable to compare, and the member access would not compile for
          // monostate.
          if constexpr (!std::is_same_v<decltype(member), std::monostate>) {
            EXPECT_EQ(back.*member, s.*member) << ToUtf8(key.name);
          }
        },
        key.member);
  }
}

TEST(Setup, DerivedDefaultsAndLegacyKeys) {
  // One getter type serves all cases, so bool settings are cast to int and compared as 0 or 1.
  struct Case {
    const char16_t* lines;
    std::function<int(const TSettings&)> get;
    int want;
  };
  // Older keys feed newer ones by different rules. keysnare=1 turns hookwin into 9 even though 3
  // is stored, and hookwinz=1 beats it with 10, while keysnare=0 leaves the 3. defaultenter counts
  // only when unknownlaunchtype is absent or -1, so a stored 2 stays. width has a lower bound that
  // depends on skintype: 10 becomes 130 for skintype 4 but 30 for skintype 1.
  const Case cases[] = {
      {u"keysnare=1\nhookwin=3", [](auto& s) { return s.hookwin; }, 9},
      {u"keysnare=1\nhookwinz=1\nhookwin=3", [](auto& s) { return s.hookwin; }, 10},
      {u"hookwinz=1", [](auto& s) { return s.hookwin; }, 10},
      {u"keysnare=0\nhookwin=3", [](auto& s) { return s.hookwin; }, 3},
      {u"autocenter=1\ncenter=3", [](auto& s) { return s.center; }, 1},
      {u"autocenter=0\ncenter=3", [](auto& s) { return s.center; }, 3},
      {u"autodropdown=0\nskintype=2", [](auto& s) { return int(s.expandf4); }, 0},
      {u"autodropdown=0\nskintype=3", [](auto& s) { return int(s.expandf4); }, 1},
      {u"autodropdown=0\nexpandf4=1", [](auto& s) { return int(s.expandf4); }, 1},
      {u"expandf4=0", [](auto& s) { return int(s.expandf4); }, 0},
      {u"defaultenter=0", [](auto& s) { return s.unknownlaunchtype; }, 0},
      {u"unknownlaunchtype=-1\ndefaultenter=1", [](auto& s) { return s.unknownlaunchtype; }, 1},
      {u"unknownlaunchtype=2\ndefaultenter=0", [](auto& s) { return s.unknownlaunchtype; }, 2},
      {u"windowcolor=5", [](auto& s) { return s.inputwindowcolor; }, 5},
      {u"windowcolor=5", [](auto& s) { return s.infobgcolor; }, 5},
      {u"windowcolor=5\ninfobgcolor=7", [](auto& s) { return s.infobgcolor; }, 7},
      {u"width=10\nskintype=4", [](auto& s) { return s.width; }, 130},
      {u"width=10\nskintype=1", [](auto& s) { return s.width; }, 30},
      {u"width=500", [](auto& s) { return s.width; }, 500},
      {u"width=x\nskintype=0", [](auto& s) { return s.width; }, 140},
      {u"noindexrefresh=1", [](auto& s) { return s.autoindex; }, 1},
      {u"autoindex=-1", [](auto& s) { return s.autoindex; }, 3},
      {u"autoindex=0\nnoindexrefresh=1", [](auto& s) { return s.autoindex; }, 0},
      {u"dropprograms=0", [](auto& s) { return int(s.scanwindowsitems); }, 0},
      {u"dropprograms=0\nscanwindowsitems=1", [](auto& s) { return int(s.scanwindowsitems); }, 1},
      {u"hotkey=0x41", [](auto& s) { return s.hotkey; }, 65},
      {u"HOTKEYADD=$3", [](auto& s) { return s.hotkeyadd; }, 3},
      {u"maxhistory=lots", [](auto& s) { return s.maxhistory; }, 100},
  };
  for (const auto& c : cases) EXPECT_EQ(c.get(ReadFrom(c.lines)), c.want) << ToUtf8(c.lines);
}

TEST(Setup, OldSourceOrdersNameTheIndexedItems) {
  struct Case { const char16_t *stored, *read; };
  // In the last case the case-sensitive test misses "programs", so the item is appended; the
  // replacement then also turns "programs" into it, and it appears twice.
  const Case cases[] = {
      {u"History,Keywords", u"History,Keywords,\"Indexed items\""},
      {u"Programs,History,Keywords", u"\"Indexed items\",History,Keywords"},
      {u"Keywords,\"Indexed items\"", u"Keywords,\"Indexed items\""},
      // The presence test is case-sensitive but the replacement is not.
      {u"programs,History", u"\"Indexed items\",History,\"Indexed items\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadFrom(u"comboorder=" + String(c.stored)).comboorder, c.read) << ToUtf8(c.stored);
    EXPECT_EQ(ReadFrom(u"autoorder=" + String(c.stored)).autoorder, c.read) << ToUtf8(c.stored);
  }
}

TEST(Setup, WriterTakesSpecialValues) {
  // The stored version and uselist values differ from the constants on purpose, to show that the
  // writer ignores what was read for them.
  TSettings s = ReadFrom(u"autocenter=1\ncenter=3\nkeysnare=1\ndefaultenter=0\nversion=123\nuselist=0");
  StringList lines = WrittenLines(s, {.posx = -20, .posy = 33, .scandirs = u"\"c:\\x\",\"exe\",\"1\"|"});
  EXPECT_TRUE(Has(lines, u"center=1"));
  EXPECT_TRUE(Has(lines, u"hookwin=9"));
  EXPECT_TRUE(Has(lines, u"unknownlaunchtype=0"));
  EXPECT_TRUE(Has(lines, u"posx=-20"));
  EXPECT_TRUE(Has(lines, u"posy=33"));
  EXPECT_TRUE(Has(lines, u"scandirs=\"c:\\x\",\"exe\",\"1\"|"));
  EXPECT_TRUE(Has(lines, u"version=20404"));
  EXPECT_TRUE(Has(lines, u"uselist=1"));
  for (const auto& line : lines)
    for (const char16_t* legacy : {u"autocenter=", u"keysnare=", u"hookwinz=", u"defaultenter=", u"alarm=",
                                 u"alarmmsg=", u"timer=", u"timermsg="})
      EXPECT_FALSE(StartsWith(line, legacy)) << ToUtf8(line);

  // Alarm and timer keys appear only while set, each with its message, in table order.
  s.alarm = 45000.5;
  s.alarmmsg = u"tea";
  // The timer itself stays unset, so this text must not be written.
  s.timermsg = u"not written";
  lines = WrittenLines(s);
  const auto at = std::find(lines.begin(), lines.end(), u"alarm=45000.5");
  // Ends the test here if the line is missing, since the neighbours of end() must not be
  // dereferenced.
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*std::prev(at), u"alarmsound=");
  EXPECT_EQ(*std::next(at), u"alarmmsg=tea");
  // With priority directly after alarmmsg, no timer line can have slipped in between.
  EXPECT_EQ(*std::next(at, 2), u"priority=2");
}

// Alarm and timer are date-times: a number outside the calendar is no alarm.
TEST(Setup, DateTimeSettingsOutsideTheCalendarAreNotSet) {
  const struct {
    const char16_t* text;
    double expected;
  } cases[] = {
      {u"45000.5", 45000.5},
      {u"-693593", -693593},        // 0001-01-01
      {u"2958465.5", 2958465.5},    // 9999-12-31 noon
      {u"2958466", 0},              // 10000-01-01
      {u"-693594", 0},
      {u"1e19", 0},
      {u"-1e19", 0},
      {u"1e308", 0},
  };
  // Both keys get the same text in one read. Exact comparison works because the accepted values
  // have exact binary forms.
  for (const auto& c : cases) {
    const TSettings s = ReadFrom(u"alarm=" + String(c.text) + u"\ntimer=" + c.text);
    EXPECT_EQ(s.alarm, c.expected) << ToUtf8(c.text);
    EXPECT_EQ(s.timer, c.expected) << ToUtf8(c.text);
  }
}
