#include "matching/FuzzyMatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>

#include "matching/FuzzyFakes.h"

using namespace qx;
using qxtest::LauncherFixture;

namespace {

std::string Utf8(const String& s) { return ToUtf8(s); }

// The score the launcher gives a name for a typed query.
int Score(StringView query, StringView candidate) {
  String scratch;
  return FuzzyScore(PrepareFuzzyQuery(query), candidate, scratch);
}
std::vector<std::string> Utf8(const StringList& list) {
  std::vector<std::string> out;
  for (const String& s : list) out.push_back(ToUtf8(s));
  return out;
}

}  // namespace

TEST(FuzzyScore, ScoresNamesAsTheLauncherRanksThem) {
  struct Case {
    const char16_t* query;
    const char16_t* candidate;
    int score;
  };
  const Case cases[] = {
      {u"np", u"notepad", 1020},            // first characters equal
      {u"note", u"notepad", 1030},          // starts with the query
      {u"pad", u"notepad", 1030},           // ends with the query
      {u"calc", u"calculator", 1030},
      {u"calc", u"calc", 1060},             // every bonus
      {u"NP", u"NotePad", 1020},            // case is ignored
      {u"  np ", u"notepad", 1020},         // the query is trimmed
      {u"notepads", u"notepad", 0},         // longer than the candidate
      {u"pn", u"notepad", 0},               // letters out of order
      {u"fire", u"mozilla firefox", 1029},  // best word, minus one for two words
      {u"word doc", u"word document", 1005},  // whole text plus both query words
      {u"fx", u"fox fire", 1049},           // 'fire' adds 10 per common leading position
      {u"bar", u"bar babar", 1049},         // a later word replaces a better running score
      {u"zed", u"fired up", 29},            // a word ending like the query adds its common tail
      {u"ab", u"ab      cd", 1058},         // six blanks become three: four words
      {u"zz", u"aa bb cc", -1},             // no match at all still pays for the words
      {u"", u"notepad", 0},
      {u"np", u"   ", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Score(c.query, c.candidate), c.score) << Utf8(c.query) << " / " << Utf8(c.candidate);
}

TEST(FuzzyScore, HelperRoutines) {
  EXPECT_EQ(SubsequenceScore(u"np", u"notepad", false), 1000);
  EXPECT_EQ(SubsequenceScore(u"Np", u"notepad", true), 0);  // exact characters
  EXPECT_EQ(SubsequenceScore(u"", u"abc", false), 1000);     // an empty query is found

  struct Prefix {
    const char16_t* a;
    const char16_t* b;
    int limit;
    int expected;
  };
  const Prefix prefixes[] = {
      {u"abc", u"abd", 20, 3}, {u"abc", u"xbc", 20, 1}, {u"", u"x", 20, 1},
      {u"ab", u"abc", 20, 2},  {u"abcdef", u"abcdef", 3, 3},
  };
  for (const Prefix& p : prefixes)
    EXPECT_EQ(CommonPrefixLength(p.a, p.b, p.limit), p.expected) << Utf8(p.a) << " / " << Utf8(p.b);


  EXPECT_EQ(QueryWordsBonus(u"word doc", u"word document"), 6);
  EXPECT_EQ(QueryWordsBonus(u"doc word", u"word document"), 6);  // order is free
  EXPECT_EQ(QueryWordsBonus(u"a a", u"a"), 3);                   // a found word is used up
  EXPECT_EQ(QueryWordsBonus(u"x  y", u"x y"), 6);                // empty words never count
}

TEST(FuzzyMatch, RanksBestFirstAndShorterNamesWinTies) {
  LauncherFixture f;
  f.AddKeyword(u"notepadxd");  // scores as 'notepad' but is longer
  f.AddKeyword(u"calculator");
  f.AddKeyword(u"Notepad,np");
  f.AddKeyword(u"calc");
  f.AddKeyword(u"notepad2", u"", true);  // disabled
  f.AddKeyword(u"zzz,notepad");          // only the default name counts
  ASSERT_FALSE(f.matcher.FuzzyMatch(u"notpad", kFuzzyForList, false, false));
  EXPECT_EQ(Utf8(f.ResultTexts()), (std::vector<std::string>{"notepad", "notepadxd"}));

  f.matcher.FuzzyMatch(u"calc", kFuzzyForList, false, false);
  EXPECT_EQ(Utf8(f.ResultTexts()), (std::vector<std::string>{"calc", "calculator"}));
  // Rows carry their own copy of the keyword.
  const auto* copy = dynamic_cast<const TExeWord*>(f.fuzzyResults->Objects(0));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, f.keywords[3]);
  EXPECT_EQ(Utf8(copy->keywords), "calc");
}

TEST(FuzzyMatch, KeepsTheFirstTwentyOfEqualScores) {
  LauncherFixture f;
  // 'n', a letter, 'xp': all score 1030 with the same length.
  for (char16_t a = u'a'; a <= u'u'; ++a) f.AddKeyword(String(u"n") + a + u"xp");
  f.matcher.FuzzyMatch(u"nxp", kFuzzyForList, false, false);
  StringList texts = f.ResultTexts();
  ASSERT_EQ(texts.size(), 20u);
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(Utf8(texts.front()), "naxp");
  EXPECT_EQ(Utf8(texts.back()), "ntxp");  // the 21st, 'nuxp', was refused
}

TEST(FuzzyMatch, SettingsChooseTheScorersPerSource) {
  struct Case {
    const char16_t* query;
    int autoshort;
    int autofuzz;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {u"notep", 0, 0, {}},
      {u"notep", 1, 0, {"notepad"}},                 // keywords only
      {u"notep", 2, 0, {"notepad", "notepad.exe"}},  // indexed items from 2
      {u"notepda", 2, 0, {}},                        // no subsequence
      {u"notepda", 0, 1, {"notepad"}},               // trigrams for keywords
      {u"notepda", 0, 2, {"notepad", "notepad.exe"}},
      {u"notepda", 1, 1, {"notepad"}},
      // A subsequence hit outranks a text that only shares trigrams.
      {u"ntpd", 1, 1, {"notepad", "ntdp"}},
  };
  for (const Case& c : cases) {
    LauncherFixture f;
    f.settings.autoshort = c.autoshort;
    f.settings.autofuzz = c.autofuzz;
    f.AddKeyword(u"notepad");
    if (std::u16string_view(c.query) == u"ntpd") f.AddKeyword(u"ntdp");
    f.AddIndexed(u"notepad", false);  // a row without item is never scored
    f.AddIndexed(u"notepad.exe");
    f.matcher.FuzzyMatch(c.query, kFuzzyForList, false, false);
    EXPECT_EQ(Utf8(f.ResultTexts()), c.expected)
        << Utf8(c.query) << " autoshort=" << c.autoshort << " autofuzz=" << c.autofuzz;
  }
}

TEST(FuzzyMatch, PreparedNamesFollowListChanges) {
  LauncherFixture f;
  TExeWord* word = f.AddKeyword(u"notepad");
  f.AddIndexed(u"paint.exe");
  f.settings.autofuzz = 2;
  f.matcher.FuzzyMatch(u"notep", kFuzzyForList, false, false);
  EXPECT_EQ(Utf8(f.ResultTexts()), (std::vector<std::string>{"notepad"}));

  // An edited keyword (announced to its list) and a new index.
  word->keywords = u"wordpad";
  f.keywords.Changed();
  f.indexItems[0]->name = u"notepad.exe";
  f.Reindex();
  f.matcher.FuzzyMatch(u"notep", kFuzzyForList, false, false);
  EXPECT_EQ(Utf8(f.ResultTexts()), (std::vector<std::string>{"notepad.exe"}));

  // Renamed back while the index changes as well: both are read again.
  word->keywords = u"notepad";
  f.keywords.Changed();
  f.indexItems[0]->name = u"zzz.exe";
  f.Reindex();
  f.matcher.FuzzyMatch(u"notep", kFuzzyForList, false, false);
  EXPECT_EQ(Utf8(f.ResultTexts()), (std::vector<std::string>{"notepad"}));

  word->disabled = true;
  f.keywords.Changed();
  f.indexItems.clear();
  f.Reindex();
  f.matcher.FuzzyMatch(u"notep", kFuzzyForList, false, false);
  EXPECT_TRUE(f.ResultTexts().empty());
  word->disabled = false;
  f.keywords.Changed();
  f.matcher.FuzzyMatch(u"notep", kFuzzyForList, false, false);
  EXPECT_EQ(Utf8(f.ResultTexts()), (std::vector<std::string>{"notepad"}));
}

// The matcher skips candidates it can tell from their letters will not beat
// the table; over a list where whole-text matches, word-start and word-end
// bonuses and misses all occur, the kept scores must still be the twenty best.
TEST(FuzzyMatch, KeepsTheBestScoresOfALargeMixedList) {
  LauncherFixture f;
  std::mt19937 rng(3);
  // Common letters hold short queries often; rare ones (and blanks) leave
  // room for names that only earn word bonuses.
  const String letters = u"aaaabbbcccdddeeefghiklmnoprstuvwxyz\u00e4\u00e9";
  const auto word = [&](size_t minLength, size_t maxLength) {
    String w;
    const size_t n = minLength + rng() % (maxLength - minLength + 1);
    for (size_t i = 0; i < n; ++i) w += letters[rng() % letters.size()];
    return w;
  };
  const auto name = [&] {
    String n = word(1, 8);
    for (size_t words = rng() % 5; words > 0; --words) n += String(1 + rng() % 3, u' ') + word(1, 8);
    if (rng() % 4 == 0) n = UpperCase(n);
    return n;
  };
  for (int i = 0; i < 300; ++i) f.AddKeyword(name() + u",alias", u"", i % 17 == 0);
  for (int i = 0; i < 2000; ++i) f.AddIndexed(name() + (i % 3 ? u".exe" : u""), i % 50 != 0);

  int checked = 0;
  for (int i = 0; i < 80; ++i) {
    String query = word(3, 6);
    if (i % 4 == 0) query += u" " + word(1, 3);
    if (!f.matcher.IsSearchText(query, 3, false)) continue;
    ++checked;
    std::vector<int> all;
    for (const auto& w : f.keywords)
      if (!w->disabled) all.push_back(Score(query, w->DefaultKeyword()));
    for (size_t k = 0; k < f.index->Count(); ++k)
      if (f.index->HasItem(k)) all.push_back(Score(query, f.index->Name(k)));
    std::erase_if(all, [](int score) { return score <= 0; });
    std::sort(all.rbegin(), all.rend());
    all.resize(std::min<size_t>(all.size(), kFuzzySlots));

    f.matcher.FuzzyMatch(query, kFuzzyForList, false, false);
    std::vector<int> kept;
    int64_t previous = INT64_MAX;
    for (const String& text : f.ResultTexts()) {
      const int score = Score(query, text);
      kept.push_back(score);
      const int64_t final = int64_t{score} * 1000 - static_cast<int64_t>(text.size()) + 500;
      EXPECT_LE(final, previous) << Utf8(query) << ": out of order at " << Utf8(text);
      previous = final;
    }
    std::sort(kept.rbegin(), kept.rend());
    EXPECT_EQ(kept, all) << Utf8(query);
  }
  EXPECT_GT(checked, 60);
}

// Once the results are full of names that start with the query, a later
// one-word name enters only when it scores higher: here by also ending like
// the query.
TEST(FuzzyMatch, FullResultsTakeOnlyBetterOneWordNames) {
  LauncherFixture f;
  for (int i = 0; i < kFuzzySlots; ++i) f.AddIndexed(u"abcx" + String(static_cast<size_t>(i) + 1, u'q'));
  f.AddIndexed(u"xaxbxc");  // holds the query, ends like it: 1010
  f.AddIndexed(u"abxxc");   // starts and ends like it: 1030, no better than the full table
  f.AddIndexed(u"abcxc");   // starts with it and ends like it: 1040
  f.AddIndexed(u"abc");     // the query itself: 1060
  EXPECT_EQ(Score(u"abc", u"abxxc"), 1030);
  EXPECT_EQ(Score(u"abc", u"abcxc"), 1040);
  f.matcher.FuzzyMatch(u"abc", kFuzzyForList, false, false);
  const StringList texts = f.ResultTexts();
  ASSERT_EQ(texts.size(), static_cast<size_t>(kFuzzySlots));
  EXPECT_EQ(texts[0], u"abc");
  EXPECT_EQ(texts[1], u"abcxc");
  EXPECT_EQ(std::count(texts.begin(), texts.end(), u"abxxc"), 0);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), u"xaxbxc"), 0);
}

// Names of several words none of which starts or ends like the query enter a
// full table only above its lowest score, and still do when they only just
// beat it.
TEST(FuzzyMatch, FullResultsTakeOnlyBetterNames) {
  struct Case {
    const char16_t* query;
    const char16_t* filler;  // kFuzzySlots names of this score, a last word of 1.. w
    int fillerScore;
    const char16_t* better;
    int betterScore;
  };
  const Case cases[] = {
      // held by a word that ends with the query's last character: 1010 less words div 2
      {u"abc", u"xaxbxc y z ", 1008, u"xaxbxc y", 1009},
      // a query of two words, held by the whole: 1000, 3 per query word found, less words div 2
      {u"ab c", u"xab c y z ", 1004, u"xab c y", 1005},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.query));
    LauncherFixture f;
    for (int i = 0; i < kFuzzySlots; ++i) {
      const String filler = String(c.filler) + String(static_cast<size_t>(i) + 1, u'w');
      ASSERT_EQ(Score(c.query, filler), c.fillerScore);
      f.AddIndexed(filler);
    }
    f.AddIndexed(c.better);
    ASSERT_EQ(Score(c.query, c.better), c.betterScore);
    f.matcher.FuzzyMatch(c.query, kFuzzyForList, false, false);
    const StringList texts = f.ResultTexts();
    ASSERT_EQ(texts.size(), static_cast<size_t>(kFuzzySlots));
    EXPECT_EQ(texts[0], c.better);
  }
}

// A matcher that ranked earlier queries over the same index ranks each query
// as a fresh one does: typing on, going back, and after the index changed.
TEST(FuzzyMatch, EarlierQueriesChangeNoRanking) {
  LauncherFixture f;
  std::mt19937 rng(7);
  const char16_t* pieces[] = {u"note", u"pad", u"Tool", u"x", u"d", u"bo", u"ok", u" ", u"e"};
  for (int i = 0; i < 400; ++i) {
    String name;
    for (size_t n = 1 + rng() % 4; n > 0; --n) name += pieces[rng() % std::size(pieces)];
    f.indexItems.push_back(qxtest::ShellItemAt(name, u"c:\\apps\\" + name));
  }
  f.Reindex();
  const auto ranked = [&](TFuzzyMatcher& matcher, const String& query) {
    matcher.FuzzyMatch(query, kFuzzyForList, false, false);
    return f.ResultTexts();
  };
  const char16_t* queries[] = {u"not", u"note", u"notez", u"not", u"pad", u"pad d", u"boo", u"bok", u"book"};
  for (const bool changeIndex : {false, true}) {
    if (changeIndex) {
      f.indexItems.push_back(qxtest::ShellItemAt(u"notebook", u"c:\\apps\\notebook"));
      f.Reindex();
    }
    for (const char16_t* query : queries) {
      SCOPED_TRACE(ToUtf8(query));
      const StringList seen = ranked(f.matcher, query);
      TFuzzyMatcher fresh{f.MakeFuzzyData(), f.line};
      EXPECT_EQ(seen, ranked(fresh, query));
      EXPECT_FALSE(seen.empty());
    }
  }
  EXPECT_EQ(ranked(f.matcher, u"notebook").front(), u"notebook");
}

// Once the results are full, a one-word name is read only when it starts like
// the query: a query with the same characters that starts otherwise reads the
// names the one before passed over.
TEST(FuzzyMatch, ANewFirstCharacterReadsTheNamesPassedOver) {
  LauncherFixture f;
  for (int i = 0; i < kFuzzySlots; ++i) f.AddIndexed(u"tonee " + String(static_cast<size_t>(i) + 1, u'y'));
  for (int i = 0; i < 64; ++i) f.AddIndexed(String(static_cast<size_t>(i) + 1, u'q'));  // the names are read 64 at a time
  f.AddIndexed(u"tone");
  ASSERT_EQ(Score(u"tone", u"tonee y"), 1039);
  ASSERT_EQ(Score(u"tone", u"tone"), 1060);
  f.matcher.FuzzyMatch(u"note", kFuzzyForList, false, false);
  f.matcher.FuzzyMatch(u"tone", kFuzzyForList, false, false);
  const StringList texts = f.ResultTexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], u"tone");
}

// Names that hold no subsequence of the query still enter on word bonuses,
// also when each of their words earns the most it can.
TEST(FuzzyMatch, WordBonusesAloneReachTheTable) {
  LauncherFixture f;
  for (int i = 0; i < kFuzzySlots; ++i) f.AddKeyword(u"abx y");  // 'abx' starts like 'abc': 30 - 1
  f.AddKeyword(u"zbc zbc");  // both words end like the query: 2 x 30 - 1
  f.AddKeyword(u"abx abx");
  f.matcher.FuzzyMatch(u"abc", kFuzzyForList, false, false);
  const StringList texts = f.ResultTexts();
  ASSERT_EQ(texts.size(), static_cast<size_t>(kFuzzySlots));
  EXPECT_EQ(Score(u"abc", u"abx abx"), 59);
  EXPECT_EQ(std::set<String>(texts.begin(), texts.begin() + 2), (std::set<String>{u"zbc zbc", u"abx abx"}));
}

TEST(FuzzyMatch, OnlyFreeTextIsMatched) {
  LauncherFixture f;
  f.AddKeyword(u"notepad");
  f.fuzzyResults = std::make_unique<TItemList>();
  f.fuzzyResults->Add(u"stale");
  EXPECT_FALSE(f.matcher.FuzzyMatch(u"no||tep", kFuzzyForInput, true, false));
  EXPECT_TRUE(f.ResultTexts().empty());
  EXPECT_FALSE(f.matcher.FuzzyMatch(u"np", kFuzzyForInput, true, false));  // under three characters
  EXPECT_EQ(f.currentItem, nullptr);
}

// The idle information in the line is no typed text: neither the matcher nor
// the typing step of completion offers a suggestion for it, while the same
// text typed gets one.
TEST(FuzzyMatch, IdleInformationIsNeverMatchedAsTypedText) {
  LauncherFixture f;
  f.AddKeyword(u"thunderbird");
  f.AddKeyword(u"tabledit");
  f.line.text = u"tbd";
  bool isshell = false;
  for (const bool idle : {true, false}) {
    SCOPED_TRACE(idle ? "idle information" : "typed");
    f.line.idleInfoShown = idle;
    f.currentItem.reset();
    EXPECT_EQ(f.matcher.FuzzyMatch(u"tbd", kFuzzyForInput, true, false), !idle);
    EXPECT_EQ(f.ResultTexts().empty(), idle);
    EXPECT_EQ(f.currentItem == nullptr, idle);

    f.currentItem.reset();
    EXPECT_FALSE(f.completion.SetAutoCompletion(kCompleteTyping, false, u"tbd", 3, true, isshell));
    EXPECT_EQ(f.line.text, u"tbd");
    const auto* item = dynamic_cast<const TMyFuzzyItem*>(f.currentItem.get());
    EXPECT_EQ(item == nullptr, idle);
    if (item) EXPECT_EQ(Utf8(item->name), "thunderbird");
  }
}

TEST(FuzzyMatch, InputPurposeMakesTheBestRowTheCurrentItem) {
  LauncherFixture f;
  f.AddKeyword(u"notepad");
  f.AddIndexed(u"notes.txt");

  EXPECT_FALSE(f.matcher.FuzzyMatch(u"note", kFuzzyForList, true, false));
  EXPECT_FALSE(f.matcher.FuzzyMatch(u"note", kFuzzyForInput, false, false));
  EXPECT_EQ(f.currentItem, nullptr);

  ASSERT_TRUE(f.matcher.FuzzyMatch(u"note", kFuzzyForInput, true, false));
  const auto* item = dynamic_cast<const TMyFuzzyItem*>(f.currentItem.get());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(Utf8(item->name), "notepad");
  const auto* word = dynamic_cast<const TExeWord*>(item->obj.get());
  ASSERT_NE(word, nullptr);
  EXPECT_NE(word, f.fuzzyResults->Objects(0));  // its own copy

  // The exclude list passes over the best row to the next one that passes.
  f.ApplyExclude(u"pad", kExcludeCompleteOnly);
  ASSERT_TRUE(f.matcher.FuzzyMatch(u"note", kFuzzyForInput, true, false));
  item = dynamic_cast<const TMyFuzzyItem*>(f.currentItem.get());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(Utf8(item->name), "notes.txt");
  EXPECT_NE(dynamic_cast<const TMyShellItem*>(item->obj.get()), nullptr);

  // None passes: still true, and the current item stays as it was.
  f.ApplyExclude(u"note", kExcludeCompleteOnly);
  EXPECT_TRUE(f.matcher.FuzzyMatch(u"note", kFuzzyForInput, true, false));
  item = dynamic_cast<const TMyFuzzyItem*>(f.currentItem.get());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(Utf8(item->name), "notes.txt");

  // Suggestions only in the list.
  f.ApplyExclude(u"", kExcludeInList);
  f.currentItem.reset();
  f.settings.autoshortlistonly = true;
  EXPECT_TRUE(f.matcher.FuzzyMatch(u"note", kFuzzyForInput, true, false));
  EXPECT_EQ(f.currentItem, nullptr);
  EXPECT_EQ(f.ResultTexts().size(), 2u);
}

TEST(FuzzyMatch, RanksListRowsByTheirTexts) {
  LauncherFixture f;
  f.listContent.Add(u"notepad");  // no object: becomes a plain item
  auto shell = std::make_unique<TMyShellItem>();
  shell->name = u"Notes.txt";
  f.listContent.Add(u"shown text", std::move(shell));
  auto window = std::make_unique<TMyWindowItem>();
  window->name = u"Notepad - file";
  window->hand = 42;
  f.listContent.Add(u"Notepad - file", std::move(window));
  auto clip = std::make_unique<TMyClipItem>();
  clip->clipb = u"note to self";
  f.listContent.Add(u"note to self", std::move(clip));
  auto word = std::make_unique<TExeWord>();
  word->keywords = u"note";
  f.listContent.Add(u"note", std::move(word));  // other objects never score
  // A matching text longer than a million characters keeps its place too.
  auto huge = std::make_unique<TMyClipItem>();
  huge->clipb = u"note" + String(1100000, u'x');
  f.listContent.Add(u"huge", std::move(huge));

  // Free text is not required here.
  f.matcher.FuzzyMatch(u"note", kFuzzyForList, false, true);
  const StringList texts = f.ResultTexts();
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(Utf8(StringList(texts.begin(), texts.begin() + 4)),
            (std::vector<std::string>{"note to self", "notepad", "Notes.txt", "Notepad - file"}));
  EXPECT_EQ(texts[4].size(), 1100004u);
  const TItemList& r = *f.fuzzyResults;
  EXPECT_NE(dynamic_cast<const TMyClipItem*>(r.Objects(0)), nullptr);
  const auto* plain = dynamic_cast<const TMySimpleItem*>(r.Objects(1));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(Utf8(plain->name), "notepad");
  EXPECT_NE(dynamic_cast<const TMyShellItem*>(r.Objects(2)), nullptr);
  const auto* win = dynamic_cast<const TMyWindowItem*>(r.Objects(3));
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->hand, 42u);
}

TEST(IsSearchText, RulesInOrder) {
  struct Case {
    const char16_t* text;
    int minLength;
    bool checkFirstWord;
    bool expected;
  };
  const Case cases[] = {
      {u"hello world", 3, false, true},
      {u"https://example.org", 0, false, false},
      {u"www.example.org", 0, false, false},
      {u"example.com", 0, false, false},
      {u"c:\\windows", 0, false, false},
      {u"\\\\server\\share", 0, false, false},
      {u"ab", 3, false, false},
      {u"ab", 2, false, true},
      {u"-exit", 0, false, false},
      {u"#1+2", 0, false, false},
      {u"\"quoted", 0, false, false},
      {u"mailto:a@b.c", 0, false, false},
      {u"a||b", 0, false, false},
      {u"notepad", 0, false, true},  // a keyword alone passes without checkFirstWord
      {u"notepad", 0, true, false},
      {u"notepad readme", 0, false, false},
      {u"paint it", 0, false, false},    // a program on the search path
      {u"ghost town", 0, false, true},   // found on the path, but the file is gone
      {u"media", 0, false, false},       // a tag
      {u"winword", 0, false, false},     // registered program
      {u"winword2", 0, false, true},
  };
  LauncherFixture f;
  f.AddKeyword(u"Notepad");
  f.tags = {u"Media"};
  f.line.programs[u"paint"] = u"c:\\bin\\paint.exe";
  f.line.programs[u"ghost"] = u"c:\\bin\\ghost.exe";
  f.system.files.insert(u"c:\\bin\\paint.exe");
  f.system.appPaths[u"winword.exe"] = u"%homedrive%\\office\\winword.exe";
  f.system.files.insert(u"c:\\office\\winword.exe");
  for (const Case& c : cases)
    EXPECT_EQ(f.matcher.IsSearchText(c.text, c.minLength, c.checkFirstWord), c.expected) << Utf8(c.text);

  f.line.idleInfoShown = true;
  EXPECT_FALSE(f.matcher.IsSearchText(u"hello world", 0, false));
  f.line.idleInfoShown = false;
  f.settings.calcchar.clear();  // an empty prefix starts every text
  EXPECT_FALSE(f.matcher.IsSearchText(u"hello world", 0, false));
  f.settings.calcchar = u"=";
  EXPECT_TRUE(f.matcher.IsSearchText(u"#hashtag", 0, false));
  f.settings.separator = u"&&";
  EXPECT_TRUE(f.matcher.IsSearchText(u"a||b", 0, false));
}

TEST(CompleteFromList, TakesTheFirstRowWhenAllowed) {
  struct Case {
    const char16_t* input;
    bool hasCurrent;
    bool force;
    bool windowVisible;
    bool autodropdown;
    bool expected;
  };
  const Case cases[] = {
      {u"hello", false, false, true, true, true},
      {u"hello", false, false, false, true, true},    // the list opens on its own
      {u"hello", false, true, false, false, false},   // no list to take from
      {u"2+3", false, false, true, true, false},      // a calculation
      {u"2+3", false, true, true, true, true},
      {u"c:\\x", false, false, true, true, false},    // not free text
      {u"c:\\x", false, true, true, true, true},
      {u"hello", true, false, true, true, false},     // the line stands for an item already
      {u"hello", true, true, true, true, true},
  };
  for (const Case& c : cases) {
    LauncherFixture f;
    f.line.text = c.input;
    f.line.commandWindowVisible = c.windowVisible;
    f.line.calculations.insert(u"2+3");
    f.settings.autodropdown = c.autodropdown;
    if (c.hasCurrent) f.currentItem = std::make_unique<TMySimpleItem>();
    f.listContent.Add(u"===== History =====");
    auto shell = std::make_unique<TMyShellItem>();
    shell->path = u"c:\\docs\\hello world.txt";
    f.listContent.Add(u"hello world", std::move(shell));
    EXPECT_EQ(f.matcher.CompleteFromList(c.force), c.expected) << Utf8(c.input) << " force=" << c.force;
    if (!c.expected) continue;
    EXPECT_EQ(Utf8(f.line.text), "hello world");
    EXPECT_EQ(Utf8(f.line.lastSetText), "hello world");
    EXPECT_EQ(f.line.log, (std::vector<std::string>{"SetNewWord hello world selected nodrop",
                                                     "Icon hello world item", "ProcessMessages"}));
    const auto* item = dynamic_cast<const TMyShellItem*>(f.currentItem.get());
    ASSERT_NE(item, nullptr);
    EXPECT_NE(item, f.listContent.Objects(1));
    EXPECT_EQ(Utf8(item->path), "c:\\docs\\hello world.txt");
  }
}

TEST(CompleteFromList, KeywordRowsAndHeaderOnlyLists) {
  LauncherFixture f;
  f.line.text = u"hello";
  f.listContent.Add(u"===== Keywords =====");
  EXPECT_FALSE(f.matcher.CompleteFromList(true));

  auto word = std::make_unique<TExeWord>();
  word->keywords = u"hello";
  f.listContent.Add(u"hello", std::move(word));
  ASSERT_TRUE(f.matcher.CompleteFromList(false));
  EXPECT_EQ(f.currentItem, nullptr);  // keyword rows give no item
  EXPECT_EQ(f.line.log[1], "Icon hello none");
}

TEST(FallbackToOpenText, PutsTheSearchKeywordInFront) {
  struct Case {
    const char16_t* input;
    const char16_t* command;  // of the "google" keyword; nullptr: none
    bool hasCurrent;
    const char* expected;     // the new line, or nullptr for no fall-back
  };
  const Case cases[] = {
      {u"cheap flights", u"https://www.google.com/search?q=$W$", false, "google cheap flights"},
      {u"?what", u"https://g/?q=$W$", false, nullptr},   // "launchignorelist"
      {u"%temp", u"https://g/?q=$W$", false, nullptr},
      {u"cheap flights", u"https://g/?q=$W$", true, nullptr},
      {u"cheap flights", nullptr, false, nullptr},
      {u"cheap flights", u"https://g/?q=$CE$", false, nullptr},  // grabs text instead
      {u"2+3", u"https://g/?q=$W$", false, nullptr},
      {u"c:\\temp", u"https://g/?q=$W$", false, nullptr},
  };
  for (const Case& c : cases) {
    LauncherFixture f;
    f.line.text = c.input;
    f.line.calculations.insert(u"2+3");
    if (c.command) f.AddKeyword(u"Google,g", c.command);
    if (c.hasCurrent) f.currentItem = std::make_unique<TMySimpleItem>();
    const bool done = f.matcher.FallbackToOpenText();
    EXPECT_EQ(done, c.expected != nullptr) << Utf8(c.input);
    if (!done || !c.expected) continue;
    EXPECT_EQ(Utf8(f.line.text), c.expected);
    EXPECT_EQ(Utf8(f.line.lastSetText), c.expected);
    EXPECT_EQ(f.line.log.front(), std::string("SetNewWord ") + c.expected + " selected");
    EXPECT_EQ(f.line.log.back(), "ProcessMessages");
  }
}
