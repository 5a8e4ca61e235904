/*
 * Table-driven checks of three steps: turning typed text into a process query, finding that query
 * in a list of image paths, and judging whether a window can be brought to the front. All inputs
 * are literal strings and flags, so no row depends on what is running.
 */
#include "support/ProcessMatch.h"

#include <gtest/gtest.h>

using namespace qx;

// Only the part after the last separator decides about the suffix, so app.v2 stays as it is. A
// separator of either kind switches to whole-path comparison.
TEST(ProcessMatch, QueryAddsExeAndChoosesComparison) {
  struct {
    const char16_t* in;
    const char16_t* exe;
    bool fullPath;
  } cases[] = {
      {u"notepad", u"notepad.exe", false},
      {u"notepad.exe", u"notepad.exe", false},
      {u"app.v2", u"app.v2", false},
      {u"C:\\Windows\\notepad", u"C:\\Windows\\notepad.exe", true},
      {u"C:\\tools.d\\run", u"C:\\tools.d\\run.exe", true},  // a dot in a folder is no extension
      {u"c:/bin/x.com", u"c:/bin/x.com", true},
  };
  for (const auto& c : cases) {
    const TProcessQuery q = ProcessQueryFor(c.in);
    EXPECT_EQ(q.exe, c.exe) << ToUtf8(c.in);
    EXPECT_EQ(q.fullPath, c.fullPath) << ToUtf8(c.in);
  }
}

TEST(ProcessMatch, FirstMatchByNameOrWholePath) {
  // Two entries end in notepad.exe, at 1 and 2; the bare name must give 1, the earlier.
  const StringList images = {u"C:\\Windows\\System32\\svchost.exe", u"C:\\Windows\\NOTEPAD.EXE",
                             u"D:\\Portable\\notepad.exe", u"C:\\Program Files\\Ärger\\ärger.exe"};
  struct {
    const char16_t* exe;
    bool fullPath;
    std::optional<size_t> index;
  } cases[] = {
      {u"notepad.exe", false, 1},
      {u"d:\\portable\\NOTEPAD.exe", true, 2},
      {u"C:\\Windows\\notepad.exe", true, 1},
      {u"Windows\\notepad.exe", true, std::nullopt},  // a whole path, not a tail
      {u"notepad.ex", false, std::nullopt},
      {u"ärger.exe", false, 3},
      {u"ÄRGER.exe", false, std::nullopt},  // only A to Z fold
      {u"", false, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(FindProcessIndex(images, c.exe, c.fullPath), c.index) << ToUtf8(c.exe);
}

// Minimised windows follow different rules: a tool window then qualifies, while one owned by the
// desktop no longer does.
TEST(ProcessMatch, WindowWorthActivating) {
  struct {
    TWindowTraits w;
    bool expected;
  } cases[] = {
      {{.visible = true}, true},
      {{.visible = true, .hasOwner = true, .ownerIsDesktop = true}, true},
      {{.visible = true, .hasOwner = true}, false},
      {{.visible = true, .toolWindow = true}, false},
      {{}, false},  // hidden: the process counts as running but nothing comes to the front
      {{.minimised = true, .toolWindow = true}, true},
      {{.minimised = true, .hasOwner = true, .ownerIsDesktop = true}, false},
  };
  // Rows carry no name, so a failure prints the row index.
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(IsActivationCandidate(cases[i].w), cases[i].expected) << i;
}
