/*
 * Exercises keyword lookup by name, the data derived from the keyword list, and the text lists for
 * history and pinned results. Lookups go through an index that the list builds on demand, and the
 * folded fields are a second derived copy; several tests change the list between reads to prove
 * that both follow. Code that edits a record through its pointer has to call Changed() before the
 * next read, while Add, Insert, Assign, Move, Delete and Clear need no such call. History and
 * pinned results use plain item lists that the tests pass in and compare by row text.
 */
#include "store/Lookup.h"

#include <gtest/gtest.h>

using namespace qx;

namespace {

// The list takes ownership. Tests use the returned pointer as the identity of the record: it stays
// valid through later appends, inserts and moves, and ends when the record is deleted or the list
// is cleared.
TExeWord* AddWord(TKeywordList& list, const char16_t* keywords, bool disabled = false,
                  const char16_t* command = u"") {
  auto w = std::make_unique<TExeWord>();
  w->keywords = keywords;
  w->disabled = disabled;
  w->command = command;
  return list.Add(std::move(w));
}

// Reads the row text and not the attached object, so rows without an object are compared as well.
StringList Texts(const TShellItemList& list) {
  StringList out;
  for (const auto& row : list) out.push_back(row.text);
  return out;
}

}  // namespace

TEST(Lookup, FindsKeywordsByAnyName) {
  TKeywordList list;
  TExeWord* notepad = AddWord(list, u"Notepad,edit");
  TExeWord* spaced = AddWord(list, u"mail, post");
  // This record and the next share a name apart from letter case, so only list order and the
  // enabledOnly flag decide which one is found.
  TExeWord* off = AddWord(list, u"hidden", true);
  TExeWord* on = AddWord(list, u"HIDDEN");
  TExeWord* umlaut = AddWord(list, u"\u00c4rger");
  AddWord(list, u"a,,b");

  struct Case {
    const char16_t* name;
    bool enabledOnly;
    TExeWord* expected;
  };
  // Names are split at commas and compared without regard to letter case, but blanks are kept:
  // "mail, post" holds the names "mail" and " post". That is why "post" and "mail " both miss.
  const Case cases[] = {
      {u"NOTEPAD", false, notepad},  // capitalised first name typed in capitals
      {u"edit", false, notepad},
      {u"Edit", true, notepad},
      {u"post", false, nullptr},     // the blank after the comma belongs to the name
      {u" post", false, spaced},
      {u"mail ", false, nullptr},
      {u"hidden", false, off},       // first in list order
      {u"hidden", true, on},         // disabled ones skipped
      {u"\u00e4RGER", false, umlaut},
      {u"", false, nullptr},         // an empty piece never matches
      {u"a,,b", false, nullptr},     // not a whole-field match here
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindKeywordByName(list, c.name, c.enabledOnly), c.expected)
        << ToUtf8(c.name) << " enabledOnly=" << c.enabledOnly;
}

TEST(Lookup, KeywordExistsExAndMultiNameCheck) {
  TKeywordList list;
  TExeWord* full = AddWord(list, u"Calc,rechner");
  TExeWord* second = AddWord(list, u"todo");
  TExeWord* disabled = AddWord(list, u"Off,x", true);
  // Shares its first two names with the disabled record above. Skipping disabled records, "off"
  // therefore lands here, but "Off,x" finds nothing, because the whole field here is "off,x,y".
  TExeWord* namedLikeField = AddWord(list, u"off,x,y");

  struct Case {
    const char16_t* s;
    bool allowfullmatch;
    bool disableCheck;
    TExeWord* expected;
  };
  // A whole-field match is exact, while single names ignore letter case. "calc,rechner" fails both
  // ways: its case differs from the field, and a single name cannot contain a comma.
  const Case cases[] = {
      {u"Calc,rechner", true, false, full},      // whole field, exact
      {u"calc,rechner", true, false, nullptr},   // whole field in other letter case
      {u"Calc,rechner", false, false, nullptr},
      {u"RECHNER", false, false, full},
      {u"Off,x", true, false, disabled},
      {u"Off,x", true, true, nullptr},           // the only exact field is disabled
      {u"off", false, true, namedLikeField},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeywordExistsEx(list, c.s, c.allowfullmatch, c.disableCheck), c.expected)
        << ToUtf8(c.s);
    EXPECT_EQ(KeywordExists(list, c.s, c.allowfullmatch, c.disableCheck), c.expected != nullptr);
  }

  // Imported names: blanks removed, then each piece in order.
  EXPECT_EQ(MultiKeywordeExistCheck(list, u"unknown, todo"), second);
  EXPECT_EQ(MultiKeywordeExistCheck(list, u"calc, todo"), full);
  EXPECT_EQ(MultiKeywordeExistCheck(list, u"none,,other"), nullptr);
}

TEST(Lookup, IndexFollowsListChanges) {
  TKeywordList list;
  TExeWord* a = AddWord(list, u"alpha");
  // This first lookup makes the list build its index, so the edit below meets an index that still
  // holds "alpha".
  EXPECT_EQ(FindKeywordByName(list, u"alpha", true), a);

  // In-place edits announced to the list.
  a->keywords = u"beta";
  // The list cannot see a write made through a record pointer. Without this call the next lookup
  // would work from the old names.
  list.Changed();
  EXPECT_EQ(FindKeywordByName(list, u"alpha", true), nullptr);
  EXPECT_EQ(FindKeywordByName(list, u"beta", true), a);

  TExeWord imported;
  imported.keywords = u"gamma";
  imported.disabled = true;
  // Copies the contents into the existing record, so the pointer stays the same. Assign tells the
  // list itself, and no Changed() is needed.
  list.Assign(*a, imported);
  EXPECT_EQ(FindKeywordByName(list, u"gamma", false), a);
  EXPECT_EQ(FindKeywordByName(list, u"gamma", true), nullptr);

  // Structural changes: an earlier record takes precedence, a deleted one is gone.
  TExeWord* first = list.Insert(0, std::make_unique<TExeWord>());
  // Now two records are called "gamma", and the one at position 0 wins. The move below swaps them,
  // and the answer changes with the order.
  list.Assign(*first, imported);
  EXPECT_EQ(FindKeywordByName(list, u"gamma", false), first);
  list.Move(0, 1);
  EXPECT_EQ(FindKeywordByName(list, u"gamma", false), a);
  // The pointer is dangling after this line and must not be used again.
  list.Delete(list.IndexOf(a));
  EXPECT_EQ(FindKeywordByName(list, u"gamma", false), first);
  list.Clear();
  EXPECT_EQ(FindKeywordByName(list, u"gamma", false), nullptr);
}

#ifndef NDEBUG
// Needs a build without NDEBUG, where a lookup checks the index against the records. EXPECT_DEATH
// runs the lookup in a child process and expects "Changed" in its error output.
TEST(LookupDeathTest, ForgottenChangedIsCaught) {
  TKeywordList list;
  TExeWord* a = AddWord(list, u"alpha");
  // Has to come before the edit: an index first built afterwards would already hold "beta", and
  // there would be nothing stale to catch.
  EXPECT_EQ(FindKeywordByName(list, u"alpha", true), a);
  a->keywords = u"beta";
  EXPECT_DEATH(FindKeywordByName(list, u"beta", true), "Changed");
}
#endif

TEST(Lookup, NewKeywordRecord) {
  // An empty name makes the record report IsDefault(), although its command and parameters are
  // filled in.
  auto unnamed = MakeNewKeyword(u"", u"notepad.exe", u"$P$");
  EXPECT_TRUE(unnamed->IsDefault());
  EXPECT_EQ(unnamed->command, u"notepad.exe");
  EXPECT_EQ(unnamed->parameters, u"$P$");
  EXPECT_EQ(MakeNewKeyword(u"ed", u"", u"")->keywords, u"ed");
}

TEST(Lookup, TagListIsDistinctSortedAndSkipsDisabled) {
  TKeywordList list;
  // Blanks and tabs separate tags, and quotes hold a tag with a blank together.
  AddWord(list, u"a")->group = u"Work  games\t\"two words\"";
  AddWord(list, u"b")->group = u"WORK Alpha work";
  AddWord(list, u"c", true)->group = u"hiddenTag";
  AddWord(list, u"d")->group = u"";
  // The old entry shows that a rebuild replaces the contents instead of adding to them.
  StringList tags{u"stale"};
  RebuildTagList(list, tags);
  // Of "Work", "WORK" and "work" the spelling met first is kept. Sorting ignores letter case too;
  // by character code "Work" would come before "games".
  EXPECT_EQ(tags, (StringList{u"Alpha", u"games", u"two words", u"Work"}));

  // The text is trimmed and compared without regard to letter case.
  EXPECT_TRUE(IsTag(tags, u"  work "));
  EXPECT_TRUE(IsTag(tags, u"TWO WORDS"));
  EXPECT_FALSE(IsTag(tags, u"hiddentag"));
  EXPECT_FALSE(IsTag(tags, u""));
  EXPECT_FALSE(IsTag(StringList{}, u"work"));
}

TEST(Lookup, KeywordUsesParameters) {
  struct Case {
    const char16_t* command;
    const char16_t* parameters;
    const char16_t* path;
    bool uses;
  };
  // Letter case does not matter, so "$p1$" counts. "$P" needs its closing "$", whereas "$PS" in
  // the command counts without one.
  const Case cases[] = {
      {u"notepad.exe $P$", u"", u"", true},
      {u"x", u"$p1$", u"", true},
      {u"x", u"", u"c:\\$U$", true},
      {u"x", u"$U1$", u"", true},
      {u"open $PS", u"", u"", true},
      {u"open $pp2$", u"", u"", true},
      {u"x", u"$ps", u"", false},  // "$ps" and "$pp" count in the command only
      {u"notepad.exe", u"", u"", false},
      {u"$P", u"", u"", false},
  };
  for (const Case& c : cases) {
    TExeWord w;
    w.command = c.command;
    w.parameters = c.parameters;
    w.path = c.path;
    EXPECT_EQ(KeywordUsesParameters(w), c.uses) << ToUtf8(c.command) << "|" << ToUtf8(c.parameters);
  }
}

TEST(Lookup, GetExtraExt) {
  TKeywordList list;
  AddWord(list, u"g", false, u"http://x/?q=$P$");
  AddWord(list, u"calc", false, u"calc.exe");
  AddWord(list, u"off", true, u"x $P$");

  struct Case {
    bool notrailingspace;
    bool smartparam;
    const char16_t* s;
    const char16_t* expected;
  };
  // notrailingspace wins over smartparam and gives no blank. With both off even "calc" gets one.
  // With smartparam alone the blank appears only if the text is an enabled keyword that uses
  // parameters and has nothing but blanks after it: "g" qualifies through the "$P$" in its
  // command, "g term" does not.
  const Case cases[] = {
      {false, false, u"calc", u" "},
      {true, false, u"g", u""},
      {true, true, u"g", u""},
      {false, true, u"g", u" "},
      {false, true, u"G  ", u" "},       // nothing but blanks after the word
      {false, true, u"g term", u""},
      {false, true, u"calc", u""},
      {false, true, u"off", u""},        // disabled keywords do not count
      {false, true, u"unknown", u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetExtraExt(list, c.s, {c.notrailingspace, c.smartparam}), c.expected)
        << ToUtf8(c.s) << " nts=" << c.notrailingspace << " smart=" << c.smartparam;
}

TEST(Lookup, HistoryKeepsNewestFirstWithoutDuplicates) {
  TShellItemList history;
  const TIncognitoSettings normal;
  for (const char16_t* s : {u"one", u"notepad", u"two"}) AddToHistory(history, s, nullptr, false, normal);
  ASSERT_EQ(Texts(history), (StringList{u"two", u"notepad", u"one"}));

  auto item = std::make_unique<TMyShellItem>();
  item->path = u"c:\\n.exe";
  // The text is trimmed and matches "notepad" in spite of the letter case. The old row goes, and
  // the new one takes the top with its own spelling and object, so the count stays at three.
  AddToHistory(history, u"  NotePad \t", std::move(item), false, normal);
  EXPECT_EQ(Texts(history), (StringList{u"NotePad", u"two", u"one"}));
  ASSERT_NE(history.Objects(0), nullptr);
  EXPECT_EQ(history.Objects(0)->path, u"c:\\n.exe");

  // Nothing changes for notices, noadd, blank text or while recording is suppressed.
  TIncognitoSettings incognito;
  // With incognitoconfig left at its default this stops recording. If it did not, adding "one"
  // below would move that row from last to first.
  incognito.incognito = true;
  AddToHistory(history, u"->Copied", nullptr, false, normal);
  AddToHistory(history, u"  ->Copied", nullptr, false, normal);
  AddToHistory(history, u"two", nullptr, true, normal);
  AddToHistory(history, u"one", nullptr, false, incognito);
  AddToHistory(history, u"   ", nullptr, false, normal);
  EXPECT_EQ(Texts(history), (StringList{u"NotePad", u"two", u"one"}));

  // Other codes than "1" do not stop recording.
  incognito.incognitoconfig = u"23";
  AddToHistory(history, u"one", nullptr, false, incognito);
  EXPECT_EQ(Texts(history), (StringList{u"one", u"NotePad", u"two"}));
}

TEST(Lookup, PinnedResults) {
  TShellItemList pinned;
  TMyShellItem shell;
  shell.path = u"c:\\a.exe";
  TMySimpleItem simple;

  // The steps run in order on one list, so each "after" is also the starting point of the next
  // step.
  struct Step {
    const char16_t* s;
    const TListObject* ob;
    bool allowRemove;
    int result;
    StringList after;
  };
  // Text is trimmed and matched without regard to letter case. For a text that is already pinned,
  // allowRemove decides: "CALC" without it is only reported, "apps" with it is taken out.
  const Step steps[] = {
      {u" Apps ", &shell, false, kPinAdded, {u"Apps"}},
      {u"calc", nullptr, false, kPinAdded, {u"Apps", u"calc"}},
      {u"CALC", nullptr, false, kPinAlreadyPinned, {u"Apps", u"calc"}},
      {u"apps", nullptr, true, kPinRemoved, {u"calc"}},
      {u"x", &simple, false, kPinRefused, {u"calc"}},    // only shell items may be attached
      {u"->note", nullptr, false, kPinRefused, {u"calc"}},
      {u"  ", nullptr, false, kPinRefused, {u"calc"}},
  };
  for (const Step& st : steps) {
    EXPECT_EQ(AddToPinned(pinned, st.s, st.ob, st.allowRemove), st.result) << ToUtf8(st.s);
    EXPECT_EQ(Texts(pinned), st.after) << ToUtf8(st.s);
  }

  // The pinned entry owns a copy, not the caller's item.
  AddToPinned(pinned, u"a", &shell, false);
  shell.path = u"changed";
  EXPECT_EQ(pinned.Objects(pinned.IndexOf(u"a"))->path, u"c:\\a.exe");
}

TEST(Lookup, MovePinned) {
  struct Case {
    const char16_t* s;
    bool up;
    int posi;
    int result;
    StringList after;
  };
  // A posi of 1 means top and 2 means bottom, both regardless of "up"; 0 and 3 move one step in
  // the direction of "up". Going to the top or bottom reports a move even if the row is already
  // there, while a step past either end reports kPinNotMoved. The row keeps its stored spelling:
  // "A" moves "a".
  const Case cases[] = {
      {u"c", false, 1, kPinMovedTop, {u"c", u"a", u"b"}},
      {u"A", false, 1, kPinMovedTop, {u"a", u"b", u"c"}},   // already first
      {u"a", true, 2, kPinMovedBottom, {u"b", u"c", u"a"}},
      {u"c", false, 2, kPinMovedBottom, {u"a", u"b", u"c"}},
      {u"b", true, 3, kPinMovedStep, {u"b", u"a", u"c"}},
      {u"b", false, 3, kPinMovedStep, {u"a", u"c", u"b"}},
      {u"a", true, 3, kPinNotMoved, {u"a", u"b", u"c"}},    // first cannot go up
      {u"c", false, 0, kPinNotMoved, {u"a", u"b", u"c"}},   // last cannot go down
      {u" b ", false, 0, kPinMovedStep, {u"a", u"c", u"b"}},
      {u"zzz", true, 1, kPinNotMoved, {u"a", u"b", u"c"}},
      {u"->a", true, 1, kPinNotMoved, {u"a", u"b", u"c"}},
  };
  for (const Case& c : cases) {
    TShellItemList pinned;
    // A fresh list for each case, so the cases do not depend on their order.
    for (const char16_t* s : {u"a", u"b", u"c"}) pinned.Add(s);
    EXPECT_EQ(MovePinned(pinned, c.s, c.up, c.posi), c.result) << ToUtf8(c.s) << " posi " << c.posi;
    EXPECT_EQ(Texts(pinned), c.after) << ToUtf8(c.s) << " posi " << c.posi;
  }
}

// Importers look a name up before every record they append: the index follows
// appends and copies that keep the names instead of being built again.
TEST(Lookup, AppendingKeepsTheIndexCurrent) {
  TKeywordList list;
  TExeWord* off = AddWord(list, u"hidden", true);
  TExeWord* calc = AddWord(list, u"Calc,rechner");
  // Builds the index before the counter is read, so that any later rise comes from a rebuild.
  ASSERT_EQ(FindKeywordByName(list, u"calc", true), calc);
  const uint64_t builds = list.IndexBuilds();

  TExeWord* on = AddWord(list, u"HIDDEN,other");
  // "rechner" already belongs to the earlier "Calc" record, so only "new" leads to this one.
  TExeWord* dup = AddWord(list, u"rechner,new");
  TExeWord* field = AddWord(list, u"a,,b");
  // Looks up after every append, as an importer does. A list that rebuilt its index each time
  // would raise the counter by 500.
  for (int i = 0; i < 500; ++i) {
    AddWord(list, (u"imported" + IntToStr(i)).c_str());
    ASSERT_NE(MultiKeywordeExistCheck(list, u"imported" + IntToStr(i)), nullptr);
  }
  TExeWord same;
  same.keywords = u"Calc,rechner";
  same.command = u"calc.exe";
  // Only the command differs here. Since names and disabled state are equal, the index stays valid
  // and the counter must not move.
  list.Assign(*calc, same);  // names and state kept
  EXPECT_EQ(list.IndexBuilds(), builds);

  struct Case {
    const char16_t* name;
    bool enabledOnly;
    TExeWord* expected;
  };
  const Case cases[] = {
      {u"hidden", false, off},   // the earlier record keeps the name
      {u"hidden", true, on},     // the first enabled one is the appended one
      {u"other", true, on},
      {u"rechner", false, calc},
      {u"new", false, dup},
      {u"imported499", true, list[list.Count() - 1]},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindKeywordByName(list, c.name, c.enabledOnly), c.expected) << ToUtf8(c.name);
  EXPECT_EQ(KeywordExistsEx(list, u"a,,b", true, false), field);
  EXPECT_EQ(list.IndexBuilds(), builds);

  // Changes that move records or rename one are built again, once.
  list.Insert(0, std::make_unique<TExeWord>(same));
  // The inserted copy carries the same names at position 0 and takes them over from the older
  // record.
  EXPECT_EQ(FindKeywordByName(list, u"calc", false), list[0]);
  TExeWord renamed;
  renamed.keywords = u"renamed";
  list.Assign(*dup, renamed);
  EXPECT_EQ(FindKeywordByName(list, u"new", false), nullptr);
  EXPECT_EQ(FindKeywordByName(list, u"renamed", false), dup);
  // One rebuild follows the insert and one the rename. The second lookup after the rename reuses
  // the index, hence 2 and not 3.
  EXPECT_EQ(list.IndexBuilds(), builds + 2);
}

// The folded fields a keystroke reads instead of the records follow every
// kind of change: appends, inserts, edits announced with Changed(), deletes.
TEST(Lookup, FoldedFieldsFollowTheList) {
  TKeywordList list;
  // Compares each record with its folded copy: the whole field in capitals with its commas kept,
  // so "Calc,rechner" becomes "CALC,RECHNER", plus the disabled flag. The label names the step
  // that failed.
  const auto expectCurrent = [&](const char* after) {
    const TKeywordList::FoldedFields& folded = list.Folded();
    // Has to be an ASSERT: it leaves the lambda on a wrong size, before the loop could index past
    // the end.
    ASSERT_EQ(folded.disabled.size(), static_cast<size_t>(list.Count())) << after;
    for (int i = 0; i < list.Count(); ++i) {
      String want = list[i]->keywords;
      for (char16_t& c : want) c = UpperChar(c);
      EXPECT_EQ(folded.Field(static_cast<size_t>(i)), want) << after << ": record " << i;
      EXPECT_EQ(folded.disabled[static_cast<size_t>(i)] != 0, list[i]->disabled) << after << ": record " << i;
    }
  };
  AddWord(list, u"Calc,rechner");
  expectCurrent("first append");
  // The fields have been read once by now, so these appends must extend or refresh a copy that
  // already exists.
  AddWord(list, u"\u00fcbersicht,,x", true);
  AddWord(list, u"");
  expectCurrent("appends after a read");
  list.Insert(0, std::make_unique<TExeWord>());
  list[0]->keywords = u"Front";
  list.Changed();
  expectCurrent("insert and edit");
  list[2]->disabled = false;
  list[1]->keywords = u"renamed";
  // One call covers the edits to both records above.
  list.Changed();
  expectCurrent("edits");
  // Removing and moving shift the positions of other records, and the fields must follow without
  // Changed().
  list.Delete(1);
  list.Move(0, 2);
  expectCurrent("delete and move");
  list.Clear();
  // With no records left the loop does not run, and the size check alone proves that the fields
  // were emptied.
  expectCurrent("clear");
}
