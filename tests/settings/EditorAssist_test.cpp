/*
 * Exercises the help given while a command line is edited: suggestion menus, the text a chosen
 * suggestion replaces, coloured spans, plain pasting and shortcut keys. The fixture fills a small
 * keyword list, and Ctx combines it with the token catalogue, the field being edited and the
 * separator. From a line and a caret column, GetTokenAtCaret finds the typed word,
 * BuildSuggestions lists what fits, and ApplySuggestion returns the text to insert with the range
 * it replaces. Columns count the characters before the caret, so 0 is the start of the line.
 */
#include "settings/EditorAssist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

using namespace qx;

namespace {

// Builds one keyword entry and hands its ownership to the list. The names argument may hold
// several names parted by commas, as in "Notes,n"; the group is what the "@" search treats as a
// tag.
void AddWord(TKeywordList& list, const char16_t* names, const char16_t* comment, const char16_t* group,
             bool disabled = false) {
  auto w = std::make_unique<TExeWord>();
  w->keywords = names;
  w->comment = comment;
  w->group = group;
  w->disabled = disabled;
  list.Add(std::move(w));
}

// Gives each test a fresh set of two enabled keywords and one disabled one. The disabled entry is
// there to be missed: its name and comment must not turn up in a menu, and the expected menu sizes
// count only the other two.
class EditorAssistTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddWord(keywords, u"Notes,n", u"Write things down in the notes window of the launcher", u"office");
    AddWord(keywords, u"google", u"Search the web", u"web");
    AddWord(keywords, u"old", u"Look in the vault", u"web", true);
  }
  TAssistContext Ctx(TCommandField field, StringView sep = u"||") {
    return MakeAssistContext(field, sep, catalogue, keywords);
  }
  // Built with the default separator, so its first line stays "|| - Command separator" even when
  // Ctx is given another separator.
  StringList catalogue = AutoWordsCatalogue();
  TKeywordList keywords;
};

// Counts the lines that do not start with a token character, since keyword lines start with a
// plain name. The "|" entry covers the default separator line; a catalogue built with ";;" would
// have its first line counted as a keyword.
size_t KeywordItems(const StringList& menu) {
  // Keyword items come first; catalogue lines begin with a token character.
  return static_cast<size_t>(std::count_if(menu.begin(), menu.end(), [](const String& s) {
    return !s.empty() && s[0] != u'$' && s[0] != u'%' && s[0] != u'|' && s[0] != u'{';
  }));
}

TEST(AutoWordsCatalogueTest, HoldsEveryTokenOnceAndNamesTheSeparatorInFront) {
  const StringList lines = AutoWordsCatalogue();
  ASSERT_EQ(lines.size(), 187u);
  std::set<String> tokens;
  for (const auto& l : lines) {
    const size_t sep = l.find(u" - ");
    ASSERT_NE(sep, String::npos) << ToUtf8(l);
    // The first blank must be the one that opens " - ". A token containing a blank would be cut
    // short by code that takes everything up to the first one.
    EXPECT_EQ(l.find(u' '), sep) << ToUtf8(l);  // the token ends at the first blank
    tokens.insert(l.substr(0, sep));
  }
  // A set drops duplicates, so reaching the same number as the line count proves that no token
  // occurs twice.
  EXPECT_EQ(tokens.size(), 187u);
  EXPECT_EQ(lines[0], u"|| - Command separator");
  EXPECT_EQ(lines.back(), u"%PUBLIC% - Public user directory");
  EXPECT_EQ(AutoWordsCatalogue(u";;")[0], u";; - Command separator");
  // An empty separator falls back to "||", so the first line still names a usable token.
  EXPECT_EQ(AutoWordsCatalogue(u"")[0], u"|| - Command separator");
}

TEST_F(EditorAssistTest, TokenAtCaretStartsAtTheLastDelimiter) {
  const TAssistContext ctx = Ctx(TCommandField::Command);
  struct Case {
    const char16_t* line;
    int column;
    bool found;
    const char16_t* word;
    int selStart, selLength;
  };
  // In "run $PA" with the caret at 7, the last delimiter is at index 4, so the range starts there
  // and is 7 - 4 = 3 long. In "a||goo" the last bar is at index 2; the word keeps that bar for
  // matching, but the range starts at 3 so that the separator survives the replacement.
  const Case cases[] = {
      {u"run $PA", 7, true, u"$PA", 4, 3},
      {u"x %TE", 5, true, u"%TE", 2, 3},
      {u"a||goo", 6, true, u"|goo", 3, 3},    // after the separator only the typed name is replaced
      {u"a||", 3, true, u"|", 3, 0},
      {u"x @no", 5, true, u"@no", 2, 3},      // "@" words count even without a match
      {u"x @zzz", 6, true, u"@zzz", 2, 4},
      {u"run $PA", 4, false, u"", 0, 0},      // caret directly before the delimiter
      {u"$ABCDEFGHIJK", 12, false, u"", 0, 0}, // longer than 10 characters
      {u"notepad", 7, false, u"", 0, 0},      // no suggestion for the word
      {u"$QQQ", 4, false, u"", 0, 0},
      {u"", 0, false, u"", 0, 0},
  };
  for (const Case& c : cases) {
    const TCaretToken t = GetTokenAtCaret(c.line, c.column, ctx);
    EXPECT_EQ(t.found, c.found) << ToUtf8(c.line);
    // Without a word only the found flag is compared; the other columns of such rows are
    // placeholders.
    if (!c.found) continue;
    EXPECT_EQ(t.word, String(c.word)) << ToUtf8(c.line);
    EXPECT_EQ(t.selStart, c.selStart) << ToUtf8(c.line);
    EXPECT_EQ(t.selLength, c.selLength) << ToUtf8(c.line);
  }
}

TEST_F(EditorAssistTest, TypedTokenPrefixListsMatchingLinesAndIsReplaced) {
  const TAssistContext ctx = Ctx(TCommandField::Command);
  const StringList menu = BuildSuggestions(u"x $PA", 5, ctx);
  ASSERT_FALSE(menu.empty());
  for (const auto& m : menu) EXPECT_TRUE(StartsText(u"$PA", m)) << ToUtf8(m);
  EXPECT_NE(std::find(menu.begin(), menu.end(), u"$PASTE$ - Paste text into the window in front"), menu.end());

  // Only the part before " - " is inserted, so the description shown in the menu never reaches the
  // command. The range covers "$PA", from index 2 up to the caret at 5.
  const TSuggestionEdit e = ApplySuggestion(u"x $PA", 5, ctx, u"$PASTE$ - Paste text into the window in front");
  EXPECT_EQ(e.text, u"$PASTE$");
  EXPECT_EQ(e.selStart, 2);
  EXPECT_EQ(e.selLength, 3);
}

TEST_F(EditorAssistTest, ThreeLettersAlsoFindLinesContainingThem) {
  // Comparing the whole list also proves that no other catalogue line matches these letters.
  const StringList menu = BuildSuggestions(u"$ASY", 4, Ctx(TCommandField::Command));
  EXPECT_EQ(menu, StringList{u"$ASYNC$ - Run the commands one after another without waiting"});
  const StringList inside = BuildSuggestions(u"$WINFO", 6, Ctx(TCommandField::Command));
  EXPECT_NE(std::find_if(inside.begin(), inside.end(), [](const String& s) { return StartsWith(s, u"$WINFO$"); }),
            inside.end());
}

TEST_F(EditorAssistTest, ParameterFieldsOfferOnlyAcceptedTokensAndEveryVariable) {
  // The two fields must filter alike. Browser, window and shutdown tokens are left out there,
  // while all 19 lines starting with "%" remain.
  for (TCommandField f : {TCommandField::Parameters, TCommandField::StartIn}) {
    const StringList menu = BuildSuggestions(u"", 0, Ctx(f));
    size_t variables = 0;
    for (const auto& m : menu) {
      EXPECT_FALSE(StartsWith(m, u"$BROWSER") || StartsWith(m, u"$W") || StartsWith(m, u"$SHUTDOWN"))
          << ToUtf8(m);
      if (StartsWith(m, u"%")) ++variables;
    }
    EXPECT_EQ(variables, 19u);
    EXPECT_NE(std::find_if(menu.begin(), menu.end(), [](const String& s) { return StartsWith(s, u"$CLR$"); }),
              menu.end());
    // The separator offers no keywords outside the command field.
    EXPECT_EQ(KeywordItems(BuildSuggestions(u"a||", 3, Ctx(f))), 0u);
  }
}

TEST_F(EditorAssistTest, AfterTheSeparatorEnabledKeywordsComeBeforeTheCatalogue) {
  const StringList menu = BuildSuggestions(u"calc||", 6, Ctx(TCommandField::Command));
  // Two enabled keywords are followed by the full catalogue, so the disabled "old" is missing from
  // the count.
  ASSERT_EQ(menu.size(), 2u + 187u);
  // The first name is shown in lower case, without its alias "n". The line comes out at 50
  // characters: 8 for "notes - " and the first 42 of the comment.
  EXPECT_EQ(menu[0], u"notes - Write things down in the notes window of t");
  EXPECT_EQ(menu[1], u"google - Search the web");
  EXPECT_EQ(menu[2], u"|| - Command separator");

  const TSuggestionEdit e = ApplySuggestion(u"calc||go", 8, Ctx(TCommandField::Command), menu[1]);
  EXPECT_EQ(e.text, u"google");
  EXPECT_EQ(e.selStart, 6);  // the separator stays
  EXPECT_EQ(e.selLength, 2);
}

TEST_F(EditorAssistTest, AtSignListsKeywordsOnlyByNameCommentAndTag) {
  const TAssistContext ctx = Ctx(TCommandField::Command);
  struct Case {
    const char16_t* line;
    StringList expected;
  };
  // How many letters are needed depends on what is searched. "se" finds nothing although the
  // comment begins with "Search", while "sea" does; "we" is enough because it matches the tag
  // "web". A bare "@" lists all enabled keywords, without the catalogue.
  const Case cases[] = {
      {u"@", {u"notes - Write things down in the notes window of t", u"google - Search the web"}},
      {u"@goo", {u"google - Search the web"}},
      {u"@sea", {u"google - Search the web"}},  // three letters of a comment
      {u"@se", {}},                             // two are not enough for comments
      {u"@we", {u"google - Search the web"}},   // two letters of a tag
      {u"@vault", {}},                           // disabled keywords never show
  };
  for (const Case& c : cases) {
    // Puts the caret at the end, so the whole line is the typed word.
    const int col = static_cast<int>(StringView(c.line).size());
    EXPECT_EQ(BuildSuggestions(c.line, col, ctx), c.expected) << ToUtf8(c.line);
  }
  const TSuggestionEdit e = ApplySuggestion(u"x @goo", 6, ctx, u"google - Search the web");
  EXPECT_EQ(e.selStart, 2);  // "@" goes with the typed text
  EXPECT_EQ(e.selLength, 4);
}

TEST_F(EditorAssistTest, CustomSeparatorDelimitsWords) {
  const TAssistContext ctx = Ctx(TCommandField::Command, u";;");
  // Only the first character of the separator serves as the delimiter. In "a;;go" the last one is
  // at index 2, so the replaced range starts at 3.
  EXPECT_EQ(ctx.sepChar, u';');
  const TCaretToken t = GetTokenAtCaret(u"a;;go", 5, ctx);
  ASSERT_TRUE(t.found);
  EXPECT_EQ(t.selStart, 3);
  EXPECT_EQ(Ctx(TCommandField::Command, u"").sepChar, u'|');
}

TEST_F(EditorAssistTest, LongWordOffersTheWholeCatalogue) {
  // The word has 12 characters, over the limit of 10, so it does not count as a typed token and
  // the menu is left unfiltered.
  const StringList menu = BuildSuggestions(u"$ABCDEFGHIJK", 12, Ctx(TCommandField::Command));
  EXPECT_EQ(menu.size(), 187u);
  const TSuggestionEdit e = ApplySuggestion(u"ab", 1, Ctx(TCommandField::Command), u"$P$ - Parameter value");
  EXPECT_EQ(e.selStart, 1);  // no word: insert at the caret
  EXPECT_EQ(e.selLength, 0);
}

TEST(HighlightSpansTest, ColoursTokensAndSeparators) {
  using K = TSpanKind;
  struct Case {
    const char16_t* text;
    const char16_t* sep;
    std::vector<THighlightSpan> spans;
  };
  // Each span is start, length and kind. In "a|b||c|||d" the single bar at 1 is plain text, and of
  // the three bars at 6 the first two form a separator while the third is left over. In "$A$$B$"
  // the second "$" closes the first token, so the next one opens a new token at 3. An empty
  // separator yields no spans.
  const Case cases[] = {
      {u"run $P$||x", u"||", {{4, 3, K::Token}, {7, 2, K::Separator}}},
      {u"a $open rest", u"||", {{2, 10, K::Token}}},  // unclosed runs to the end
      {u"a|b||c|||d", u"||", {{3, 2, K::Separator}, {6, 2, K::Separator}}},
      {u"a;;b||c", u";;", {{1, 2, K::Separator}}},
      {u"a||b", u"", {}},
      {u"$A$$B$", u"||", {{0, 3, K::Token}, {3, 3, K::Token}}},
      {u"$", u"||", {{0, 1, K::Token}}},
  };
  for (const Case& c : cases) EXPECT_EQ(HighlightSpans(c.text, c.sep), c.spans) << ToUtf8(c.text);
}

TEST(PlainPasteTest, AllLineBreaksGo) {
  // CR and LF are dropped one by one, so a pair or a lone one disappears alike, and no blank takes
  // its place.
  EXPECT_EQ(PlainPasteText(u"a\r\nb\nc\rd"), u"abcd");
}

// Ctrl+Space takes two events: the key-down arms the gate, and the blank that follows as a key
// press uses it up. The order of the calls matters, since each step starts from the gate state the
// previous one left.
TEST(CommandKeysTest, CtrlSpaceOpensThePopupAndOtherKeysAct) {
  TCtrlSpaceGate gate;
  const TKeyState ctrl{false, true, false};
  EXPECT_EQ(CommandEditKeyDown(gate, kVkSpace, ctrl), TCommandKeyAction::Swallow);
  EXPECT_TRUE(gate.KeyPress(u' '));
  EXPECT_FALSE(gate.KeyPress(u' '));  // one pop-up per Ctrl+Space

  EXPECT_EQ(CommandEditKeyDown(gate, kVkSpace, ctrl), TCommandKeyAction::Swallow);
  EXPECT_EQ(CommandEditKeyDown(gate, 'A', {}), TCommandKeyAction::None);
  EXPECT_FALSE(gate.KeyPress(u' '));  // another key disarmed it

  // An extra modifier beside Ctrl makes it a different shortcut, which neither opens the pop-up
  // nor leaves the gate armed.
  EXPECT_EQ(CommandEditKeyDown(gate, kVkSpace, {true, true, false}), TCommandKeyAction::None);
  EXPECT_FALSE(gate.Armed());
  // Return is swallowed so that no line break enters the command.
  EXPECT_EQ(CommandEditKeyDown(gate, kVkReturn, {}), TCommandKeyAction::Swallow);
  EXPECT_EQ(CommandEditKeyDown(gate, kVkV, ctrl), TCommandKeyAction::Paste);
  EXPECT_EQ(CommandEditKeyDown(gate, kVkInsert, {true, false, false}), TCommandKeyAction::Paste);
  EXPECT_EQ(CommandEditKeyDown(gate, kVkV, {}), TCommandKeyAction::None);
}

}  // namespace
