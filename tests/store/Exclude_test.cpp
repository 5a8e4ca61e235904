/*
 * Checks which texts the exclude list holds back, and what incognito mode suppresses and cleans
 * up. An exclude list is split into pieces, and a piece found in a text blocks it depending on the
 * type, the caller and the source; the program-wide rules are replaced as a whole, so a reader
 * keeps the set it took. The incognito tests drive TIncognitoFolder and SetIncognitoMode() through
 * a fake folder port and a recording host. Clearing can go on after the call returns, so results
 * are read after WaitForClear().
 */
#include "store/Exclude.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "store/Incognito.h"
#include "store/Setup.h"

using namespace qx;

TEST(Exclude, SplitAtSemicolonsWithQuotes) {
  struct Case {
    const char16_t* list;
    StringList pieces;
  };
  // Quotes protect a semicolon, and a doubled quote inside them stands for one quote character. A
  // trailing semicolon yields a last empty piece, while an empty list yields no pieces at all.
  const Case cases[] = {
      {u"temp;Private Stuff", {u"temp", u"Private Stuff"}},
      {u" a ;b", {u" a ", u"b"}},                  // blanks belong to the pieces
      {u"\"x;y\";z", {u"x;y", u"z"}},
      {u"\"say \"\"hi\"\"\"", {u"say \"hi\""}},
      {u"a;;b;", {u"a", u"", u"b", u""}},
      {u"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitExcludeList(c.list), c.pieces) << ToUtf8(c.list);
}

TEST(Exclude, MatrixByTypeCallerAndSource) {
  // Type x forList x source, for a text holding the second word in other case.
  struct Case {
    int type;
    bool forList;
    const char16_t* source;
    bool filesystemOn;
    bool passes;
  };
  // The type decides whether the list, completion or both are filtered, and forList tells which of
  // them is asking. The source matters only for "filesystem", which is exempt until its flag is
  // set; another source such as "scan" is treated like the empty one.
  const Case cases[] = {
      {kExcludeInList, true, u"", false, false},
      {kExcludeInList, false, u"", false, true},             // completion still offers it
      {kExcludeCompleteOnly, true, u"", false, true},
      {kExcludeCompleteOnly, false, u"", false, false},
      {kExcludeListAndComplete, true, u"", false, false},
      {kExcludeListAndComplete, false, u"", false, false},
      {kExcludeInList, true, u"filesystem", false, true},    // file system only when asked
      {kExcludeInList, true, u"filesystem", true, false},
      {kExcludeListAndComplete, false, u"filesystem", false, true},
      {kExcludeListAndComplete, false, u"filesystem", true, false},
      {kExcludeInList, true, u"scan", false, false},
  };
  for (const Case& c : cases) {
    const TExcludeList ex({u"banking;Secret", c.type, c.filesystemOn});
    EXPECT_EQ(ex.PassesExcludeList(u"c:\\docs\\my SECRET plans.txt", c.forList, c.source), c.passes)
        << "type " << c.type << " forList " << c.forList << " source " << ToUtf8(c.source)
        << " fs " << c.filesystemOn;
    // A text without any piece always passes.
    EXPECT_TRUE(ex.PassesExcludeList(u"notepad", c.forList, c.source));
  }
}

TEST(Exclude, PiecesMatchIgnoringCaseAndEmptyPiecesNeverMatch) {
  struct Case {
    const char16_t* list;
    const char16_t* text;
    bool passes;
  };
  // Without the quotes "a;b" would be the pieces "a" and "b", and the text "a" would be blocked.
  // An empty piece is contained in every text, so it has to be ignored or a stray semicolon would
  // block everything.
  const Case cases[] = {
      {u"\"a;b\";zz", u"xa;bx", false},     // quoted piece with ";"
      {u"\"a;b\";zz", u"a", true},
      {u"\"a;b\";zz", u"ZZtop", false},
      {u";;", u"anything", true},            // only empty pieces
      {u"x;", u"plain", true},               // the trailing empty piece matches nothing
      {u" word", u"a WORD", false},          // the blank is part of the piece
      {u" word", u"words", true},
      {u"\u00e4rger", u"\u00c4RGER", false},  // locale-aware, not A-Z only
      {u"", u"anything", true},
  };
  for (const Case& c : cases) {
    const TExcludeList ex({c.list, kExcludeInList, false});
    EXPECT_EQ(ex.PassesExcludeList(c.text, true), c.passes) << ToUtf8(c.list) << " / " << ToUtf8(c.text);
  }
}

TEST(Exclude, ScanTestAppliesOnlyToTypeOne) {
  for (int type : {kExcludeInList, kExcludeListAndComplete, kExcludeCompleteOnly}) {
    const TExcludeList ex({u"private;Secret", type, false});
    // Only kExcludeListAndComplete keeps a folder out of the scan. With the other two types the
    // text is still wanted in one place, the list or completion, so it has to be scanned.
    EXPECT_EQ(ex.PassesScanExcludeList(u"D:\\Private\\Photos"), type != kExcludeListAndComplete)
        << "type " << type;
    EXPECT_TRUE(ex.PassesScanExcludeList(u"D:\\Public"));
  }
}

TEST(Exclude, ProgramWideRulesFollowTheLastSettings) {
  SetExcludeItems({u"secret", kExcludeListAndComplete, false});
  // Keeps the current rules alive past the next SetExcludeItems(), which must put a new object in
  // place and not alter this one.
  auto held = GetExcludeItems();
  EXPECT_FALSE(PassesExcludeList(u"my secret", true));
  EXPECT_FALSE(PassesScanExcludeList(u"c:\\secret"));
  // Besides showing the change, the empty list leaves the process-wide rules blocking nothing for
  // tests that run later.
  SetExcludeItems({u"", kExcludeListAndComplete, false});
  EXPECT_TRUE(PassesExcludeList(u"my secret", true));
  // A reader that took the old rules (a scan in progress) keeps them intact.
  EXPECT_FALSE(held->PassesExcludeList(u"my secret", true));
}

// Rebuilding from the settings happens on every list build: it replaces the
// rules only when one of the three settings changed.
TEST(Exclude, RebuildFollowsTheProgramSettings) {
  // Settings is shared by the whole process, so it is saved here and put back at the end. The
  // checks in between use EXPECT, which does not leave the function, so a failed one cannot skip
  // the restoring.
  const TSettings saved = Settings;
  Settings.excludelist = u"secret";
  Settings.excludetype = kExcludeListAndComplete;
  Settings.excludefilesystem = false;
  RebuildExcludeItems();
  const auto built = GetExcludeItems();
  EXPECT_FALSE(PassesScanExcludeList(u"c:\\secret"));
  RebuildExcludeItems();
  // Compares the objects, not their content: with unchanged settings the rebuild must keep the
  // very same rules.
  EXPECT_EQ(GetExcludeItems(), built);
  Settings.excludetype = kExcludeInList;
  RebuildExcludeItems();
  // The type alone changed, from one that stops the scan to one that filters only the list, so the
  // same folder now passes.
  EXPECT_TRUE(PassesScanExcludeList(u"c:\\secret"));
  EXPECT_FALSE(PassesExcludeList(u"my secret", true));
  Settings.excludefilesystem = true;
  RebuildExcludeItems();
  EXPECT_FALSE(PassesExcludeList(u"my secret", true, kExcludeSourceFileSystem));
  Settings = saved;
  // Restoring the settings does not touch the rules built from them; this brings the two back in
  // step.
  RebuildExcludeItems();
}

TEST(Incognito, CodeTable) {
  const char16_t* codes[] = {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8",
                             u"p", u"b", u"c", u"i"};
  struct Case {
    bool on;
    const char16_t* config;
    bool force;
    std::set<String> applies;  // codes that apply; the rest do not
  };
  // The configuration is read as a set of one-character codes, so "12" means 1 and 2, not twelve.
  // Case does not matter, and the word "all" covers every code. An empty configuration suppresses
  // nothing even with the mode on.
  const Case cases[] = {
      {true, u"1", false, {u"1"}},
      {true, u"12", false, {u"1", u"2"}},
      {true, u"all", false, {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"p", u"b", u"c", u"i"}},
      {true, u"ALL", false, {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"p", u"b", u"c", u"i"}},
      {true, u"Pb", false, {u"p", u"b"}},
      {true, u"", false, {}},
      {false, u"all", false, {}},  // mode off: nothing is suppressed
      {false, u"1b", false, {}},
      {false, u"1b", true, {u"1", u"b"}},  // forced: the configuration alone counts
  };
  for (const Case& c : cases) {
    const TIncognitoSettings settings{c.on, c.config};
    // Each code is tested against each case, so a code that applies without being listed fails
    // just as a missing one does.
    for (const char16_t* code : codes)
      EXPECT_EQ(IsIncognitoFor(settings, code, c.force), c.applies.count(code) > 0)
          << "config " << ToUtf8(c.config) << " on " << c.on << " force " << c.force << " code "
          << ToUtf8(code);
  }
}

namespace {

// A private folder in memory: deleting fails while the folder is "locked".
class FakeFolderPort : public IIncognitoFolderPort {
 public:
  // These fields have no lock although the clearing may run on another thread, so tests set them
  // before the clear starts and read them after WaitForClear().
  bool exists = true;
  int lockedAttempts = 0;  // deletions that fail before one succeeds
  int deletions = 0;
  std::vector<int> sleeps;

  bool FolderExists(const String&) override { return exists; }
  // A failed deletion gives no sign of its own; the caller finds out by asking FolderExists()
  // again.
  void DeleteFolder(const String&) override {
    ++deletions;
    if (lockedAttempts > 0) {
      --lockedAttempts;
      return;
    }
    exists = false;
  }
  void Sleep(int ms) override { sleeps.push_back(ms); }
};

class RecordingHost : public IIncognitoSwitchHost {
 public:
  bool browser = true;
  int writes = 0;
  int refreshes = 0;
  int browserRemovals = 0;
  StringList toasts;

  void WriteSettings() override { ++writes; }
  void RefreshAfterIncognitoChange() override { ++refreshes; }
  void ShowToast(const String& text) override { toasts.push_back(text); }
  bool HasBrowser() override { return browser; }
  void RemoveBrowser() override {
    ++browserRemovals;
    // The browser counts as gone from here on, so code that asks HasBrowser() first will not
    // remove it twice.
    browser = false;
  }
};

}  // namespace

TEST(Incognito, ClearFolderRetriesAndClearsPending) {
  struct Case {
    const char* name;
    bool isRestart;
    int locked;
    int deletions;
    std::vector<int> sleeps;
    bool pendingAfter;
  };
  // There is a pause of 500 before each attempt, except before the first one at a restart. Locked
  // twice at a restart thus gives three deletions and two pauses. After ten failed attempts the
  // clearing gives up and the data stays pending for a later try.
  const Case cases[] = {
      {"restart, free", true, 0, 1, {}, false},
      {"after a line, free", false, 0, 1, {500}, false},
      {"restart, locked twice", true, 2, 3, {500, 500}, false},
      {"locked for good", false, 100, 10, std::vector<int>(10, 500), true},
  };
  for (const Case& c : cases) {
    auto port = std::make_shared<FakeFolderPort>();
    port->lockedAttempts = c.locked;
    TIncognitoFolder folder(u"c:\\data\\incognito", port);
    // A clear that is not a restart is refused unless data is pending.
    folder.IncognitoDataPending = true;
    // The result says that clearing was started, not that it worked: it is true for the folder
    // that stays locked as well.
    ASSERT_TRUE(folder.ClearIncognitoFolder(false, c.isRestart)) << c.name;
    folder.WaitForClear();
    EXPECT_EQ(port->deletions, c.deletions) << c.name;
    EXPECT_EQ(port->sleeps, c.sleeps) << c.name;
    EXPECT_EQ(folder.IncognitoDataPending.load(), c.pendingAfter) << c.name;
    EXPECT_FALSE(folder.IncognitoClearRunning.load()) << c.name;
  }
}

TEST(Incognito, ClearFolderStartsOnlyWhenAllowed) {
  auto port = std::make_shared<FakeFolderPort>();
  TIncognitoFolder folder(u"f", port);

  EXPECT_FALSE(folder.ClearIncognitoFolder(false, false));  // nothing pending
  folder.IncognitoDataPending = true;
  EXPECT_FALSE(folder.ClearIncognitoFolder(true, true));    // mode still on
  // Set by hand to stand for a clear in progress; it must be reset below, or the check for a
  // missing folder would be refused for the wrong reason.
  folder.IncognitoClearRunning = true;
  EXPECT_FALSE(folder.ClearIncognitoFolder(false, true));   // a thread runs already
  folder.IncognitoClearRunning = false;
  port->exists = false;
  EXPECT_FALSE(folder.ClearIncognitoFolder(false, true));   // nothing to delete
  // None of the four refusals may have reached the folder.
  EXPECT_EQ(port->deletions, 0);

  // At start the folder is cleared even when nothing was marked pending.
  port->exists = true;
  folder.IncognitoDataPending = false;
  EXPECT_TRUE(folder.ClearIncognitoFolder(false, true));
  folder.WaitForClear();
  EXPECT_FALSE(port->exists);
}

TEST(Incognito, SwitchingTheMode) {
  struct Case {
    const char* name;
    bool from;
    bool state;
    const char16_t* config;
    bool folderExists;
    bool toast;
    bool pendingAfter;
    int browserRemovals;
    int deletions;
  };
  // Switching on marks data as pending only if the configuration names private data, here "b", and
  // not for "1" alone. Switching off clears a folder that exists. The browser is removed only when
  // "b" is configured and there is a folder to clear, as the last case shows.
  const Case cases[] = {
      {"on, private data", false, true, u"1b", false, true, true, 0, 0},
      {"on, no private data", false, true, u"1", false, false, false, 0, 0},
      {"off, folder left", true, false, u"1b", true, true, false, 1, 1},
      {"off, folder left, not b", true, false, u"1", true, false, false, 0, 1},
      {"off, no folder", true, false, u"b", false, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    auto port = std::make_shared<FakeFolderPort>();
    port->exists = c.folderExists;
    TIncognitoFolder folder(u"f", port);
    RecordingHost host;
    // Passed on to be changed in place, so the new mode is read back from this object.
    TIncognitoSettings settings{c.from, c.config};
    SetIncognitoMode(c.state, c.toast, settings, folder, host);
    folder.WaitForClear();
    EXPECT_EQ(settings.incognito, c.state) << c.name;
    // One save and one refresh per switch, whether or not a message is shown.
    EXPECT_EQ(host.writes, 1) << c.name;
    EXPECT_EQ(host.refreshes, 1) << c.name;
    if (c.toast)
      EXPECT_EQ(host.toasts, StringList{c.state ? u"Incognito mode: enabled" : u"Incognito mode: disabled"})
          << c.name;
    else
      EXPECT_TRUE(host.toasts.empty()) << c.name;
    EXPECT_EQ(folder.IncognitoDataPending.load(), c.pendingAfter) << c.name;
    EXPECT_EQ(host.browserRemovals, c.browserRemovals) << c.name;
    EXPECT_EQ(port->deletions, c.deletions) << c.name;
  }
}
