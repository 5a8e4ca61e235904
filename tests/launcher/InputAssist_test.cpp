// Input assist: mode cycling, the suggestions of each mode and what choosing one does.
#include "launcher/InputAssist.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace qx;

// Paths exist when the test has put exactly the same string in folders or files; case and
// separators are not evened out. The log keeps the order of calls, so a test can tell filling the
// line from running it.
struct FakeAssistPort : InputAssistPort {
  std::set<String> folders, files;
  bool shift = false;
  String lineText, editorText;
  std::vector<std::string> log;

  bool FolderExists(const String& p) override { return folders.count(p) > 0; }
  bool FileExists(const String& p) override { return files.count(p) > 0; }
  bool ShiftDown() override { return shift; }
  void SetLineText(const String& t) override { lineText = t; log.push_back("line " + ToUtf8(t)); }
  void SetEditorText(const String& t) override { editorText = t; log.push_back("editor " + ToUtf8(t)); }
  void ExecuteLine(const String& l, bool elevated, bool addToHistory) override {
    // The suffixes mark the unusual flags: a bare "exec calc" means not elevated and kept in the
    // history.
    log.push_back("exec " + ToUtf8(l) + (elevated ? " elevated" : "") + (addToHistory ? "" : " nohistory"));
  }
  void SubmitEditor() override { log.push_back("submit"); }
};

struct AssistFixture : ::testing::Test {
  TKeywordList keywords;
  TShellItemList history;
  FakeAssistPort port;
  TAssistSettings settings;
  // Built from the three members above, which must therefore stay declared before it.
  TInputAssist assist{keywords, history, port};
  TAssistView view;

  void SetUp() override {
    Add(u"g", u"https://google.com/search?q=$P$", u"web search");
    Add(u"wiki", u"https://wikipedia.org/wiki/$P$", u"web");
    Add(u"calc", u"calc.exe", u"tools");
    Add(u"clean", u"cleanmgr.exe", u"tools", u"clear the cache");
    Add(u"go", u"go.exe", u"tools fast");
    Add(u"explore", u"explorer.exe $P$", u"folder filesystem");
    Add(u"docsearch", u"search.exe $P$", u"folder:docs");
    Add(u"edit", u"notepad.exe $P$", u"file:txt");
    Add(u"yt", u"https://youtube.com/results?q=$P$", u"");
    Add(u"short", u"https://tinyurl.com/create?u=$P$", u"url");
    // Shares the tag "web" with wiki and g, so it would turn up in their results if the disabled
    // flag were ignored.
    Add(u"gone", u"gone.exe $P$", u"web")->disabled = true;
    keywords.Changed();
    // Newest first.
    history.Add(u"wiki cats");
    history.Add(u"https://example.com");
    history.Add(u"C:\\data");
    history.Add(u"g dogs");
    // The shell item passed along is what sets this entry apart: it is listed under
    // history:indexed and not among the keywords.
    history.Add(u"report.pdf", std::make_unique<TMyShellItem>());
    history.Add(u"calc");
  }
  TExeWord* Add(const char16_t* name, const char16_t* cmd, const char16_t* group,
                const char16_t* comment = u"") {
    auto w = std::make_unique<TExeWord>();
    w->keywords = name;
    w->command = cmd;
    w->group = group;
    w->comment = comment;
    // The list takes ownership; the returned pointer lets the caller change the word afterwards,
    // as SetUp does for "gone".
    return keywords.Add(std::move(w));
  }
  static TAssistInput Line(const String& text) {
    return TAssistInput{AssistTarget::InputLine, text, static_cast<int>(text.size()), 0, false};
  }
  // With update false the text picks the mode afresh; with true the popup moves on from the
  // current AssistMode. A failed ASSERT leaves just this helper, so the calling test runs on with
  // the old view.
  void Build(const TAssistInput& in, bool update) {
    ASSERT_TRUE(assist.BuildInputAssistPopup(in, update, settings, view));
  }
};

TEST_F(AssistFixture, EmptyLineCyclesThroughTheHistoryModes) {
  struct Step {
    int mode;
    const char16_t* context;
    StringList items;
  };
  // Each mode picks one kind of entry from the same history, and after mode 6 the cycle starts
  // again at 0. Typed parameters are dropped ("wiki cats" gives wiki), and calc is missing from
  // mode 6 because its command has no $P$.
  const std::vector<Step> steps = {
      {0, u"> history:keywords", {u"wiki", u"g", u"calc"}},
      {3, u"> history:url", {u"https://example.com"}},
      {4, u"> history:path", {u"C:\\data"}},
      {5, u"> history:indexed", {u"report.pdf"}},
      {6, u"> history:keywords(param)", {u"wiki", u"g"}},
      {0, u"> history:keywords", {u"wiki", u"g", u"calc"}},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    Build(Line(u""), i > 0);
    SCOPED_TRACE(i);
    EXPECT_EQ(assist.AssistMode, steps[i].mode);
    EXPECT_EQ(view.context, steps[i].context);
    EXPECT_EQ(view.items, steps[i].items);
    EXPECT_EQ(view.extra, u"");
  }
}

// The idle information in the line counts as an empty line: the popup offers
// the history's keywords, not matches for the information text.
TEST_F(AssistFixture, IdleInformationCountsAsAnEmptyLine) {
  TAssistInput in = Line(u"wiki web 12:00");
  in.infoShown = true;
  Build(in, false);
  EXPECT_EQ(view.context, u"> history:keywords");
  EXPECT_EQ(view.items, (StringList{u"wiki", u"g", u"calc"}));
  // The same text without the flag must leave the history mode, which shows that the flag made the
  // difference and not the wording.
  in.infoShown = false;
  Build(in, false);
  EXPECT_NE(view.context, u"> history:keywords");
}

TEST_F(AssistFixture, MatchSearchByNamesTagsAndComments) {
  struct Case {
    const char16_t* text;
    StringList items;
  };
  const std::vector<Case> cases = {
      {u"ca", {u"calc"}},                        // comment "cache" needs three letters
      {u"cac", {u"clean"}},                      // comment contains the word
      {u"too", {u"calc", u"clean", u"go"}},      // tags contain the word
      {u"web", {u"wiki", u"g"}},                 // tag equals; sorted by the history
      {u"sea", {u"g", u"docsearch"}},            // tag contains, name contains
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    // A fresh build for each case, so the mode reached by the one before has no effect.
    Build(Line(c.text), false);
    EXPECT_EQ(assist.AssistMode, 1);
    EXPECT_EQ(view.context, u"> match:" + String(c.text));
    EXPECT_EQ(view.items, c.items);
  }
}

// For "g" the order is mode 2, then 1. For "wiki" mode 1 would offer nothing but wiki itself, so
// that step is passed over and the popup lands in mode 0 with a note in extra.
TEST_F(AssistFixture, KeywordWithTagsListsSameTagThenFallsBackToHistory) {
  Build(Line(u"g"), false);
  EXPECT_EQ(assist.AssistMode, 2);
  EXPECT_EQ(view.context, u"> same tag as:g");
  EXPECT_EQ(view.items, (StringList{u"wiki"}));  // the disabled "gone" is left out

  // The next mode matches names; the keyword itself goes first.
  Build(Line(u"g"), true);
  EXPECT_EQ(assist.AssistMode, 1);
  EXPECT_EQ(view.items, (StringList{u"g", u"go"}));

  // Only the keyword itself matches "wiki": the history keywords follow it.
  Build(Line(u"wiki"), false);
  EXPECT_EQ(view.items, (StringList{u"g"}));
  Build(Line(u"wiki"), true);
  EXPECT_EQ(assist.AssistMode, 0);
  EXPECT_EQ(view.extra, u"Only self match, switched mode");
  EXPECT_EQ(view.items, (StringList{u"wiki", u"g", u"calc"}));
}

// The last part of a path becomes a tag in lower case: Docs gives folder:docs, notes.TXT gives
// file:txt. Both kinds also carry filesystem, which is why explore is offered for the file
// although its other tag is folder.
TEST_F(AssistFixture, TypeTagsOfFoldersAndFiles) {
  port.folders.insert(u"C:\\Users\\Me\\Docs");
  port.files.insert(u"C:\\x\\notes.TXT");
  Build(Line(u"C:\\Users\\Me\\Docs"), false);
  EXPECT_EQ(assist.AssistMode, 7);
  EXPECT_EQ(view.context, u"> type:folder,filesystem,folder:docs");
  EXPECT_EQ(view.items, (StringList{u"explore", u"docsearch"}));

  Build(Line(u"C:\\x\\notes.TXT"), false);
  EXPECT_EQ(view.context, u"> type:filesystem,file:txt");
  EXPECT_EQ(view.items, (StringList{u"explore", u"edit"}));

  // The next mode skips the type search.
  Build(Line(u"C:\\x\\notes.TXT"), true);
  EXPECT_EQ(assist.AssistMode, 0);
}

TEST_F(AssistFixture, NothingFoundAndIncognito) {
  // Without history entries there are no keywords to fall back on.
  history.Clear();
  // An empty result still counts as a built popup: Build asserts true here, and the context keeps
  // naming the search that failed.
  Build(Line(u"zzz"), false);
  EXPECT_TRUE(view.items.empty());
  EXPECT_EQ(view.extra, u"No results found.");
  EXPECT_EQ(view.context, u"> match:zzz");

  settings.incognito = true;
  // Called directly because Build would assert true. The text "calc" has a match, so the refusal
  // comes from incognito.
  EXPECT_FALSE(assist.BuildInputAssistPopup(Line(u"calc"), false, settings, view));
}

// The typed yt has no tags of its own, but its command is a web address, so the second popup
// offers keywords tagged url. Choosing one fills $P$ with "cats" and runs short on the finished
// address without first setting the line.
TEST_F(AssistFixture, UrlKeywordOffersUrlTaggedKeywordsAndSendsTheAddress) {
  Build(Line(u"yt cats"), false);
  EXPECT_EQ(assist.AssistMode, 6);  // a parameter is typed: parameter keywords only
  EXPECT_EQ(view.items, (StringList{u"wiki", u"g"}));
  Build(Line(u"yt cats"), true);
  EXPECT_EQ(assist.AssistMode, 7);
  EXPECT_EQ(view.context, u"> type:url(keyword)");
  EXPECT_EQ(view.items, (StringList{u"short"}));

  // Shift held while choosing is what adds "elevated" to the logged call.
  port.shift = true;
  assist.SpaceSelect(u"short", Line(u"yt cats"), u"", settings);
  EXPECT_EQ(port.log, (std::vector<std::string>{"exec short https://youtube.com/results?q=cats elevated nohistory"}));
}

TEST_F(AssistFixture, ChoosingFollowsTheEventSetting) {
  struct Case {
    int enter;
    const char16_t* chosen;
    std::vector<std::string> log;
  };
  // 0 just fills the line, 1 also runs keywords tagged fast, 2 runs those that take no parameter,
  // 3 runs even wiki with its parameter still empty, and 4 does nothing. The blank after "wiki "
  // leaves room for the parameter.
  const std::vector<Case> cases = {
      {0, u"calc", {"line calc"}},
      {0, u"go", {"line go"}},  // 0 never runs, even a fast keyword
      {1, u"calc", {"line calc"}},
      {1, u"go", {"line go", "exec go"}},
      {2, u"calc", {"line calc", "exec calc"}},
      {2, u"wiki", {"line wiki "}},
      {3, u"wiki", {"line wiki ", "exec wiki "}},
      {4, u"calc", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.enter);
    port.log.clear();
    settings.inputassistenter = c.enter;
    // No popup is built in this test, so the mode and target that a build would leave behind are
    // set by hand.
    assist.AssistMode = 0;
    assist.AssistControl = AssistTarget::InputLine;
    assist.SpaceSelect(c.chosen, Line(u""), u"", settings);
    EXPECT_EQ(port.log, c.log);
  }
  // Left and Right follow their own setting.
  port.log.clear();
  // The loop left inputassistenter at 4, which does nothing, so the run expected here can come
  // from the arrow setting alone.
  settings.inputassistarrow = 2;
  assist.SoftSelect(u"calc", Line(u""), u"", settings);
  EXPECT_EQ(port.log, (std::vector<std::string>{"line calc", "exec calc"}));
}

TEST_F(AssistFixture, ChoosingKeepsTheTypedParameter) {
  struct Case {
    int mode;
    const char16_t* line;
    const char16_t* chosen;
    const char16_t* result;
  };
  // What counts as the parameter depends on the line: after a known keyword it is the rest
  // ("cats"), otherwise the whole text, be it "hello world" or a path. An empty line gives "g "
  // with its blank, ready for typing.
  const std::vector<Case> cases = {
      {1, u"wiki cats", u"g", u"g cats"},              // the line's keyword is replaced
      {0, u"hello world", u"g", u"g hello world"},     // plain text stays as parameter
      {7, u"C:\\docs", u"explore", u"explore C:\\docs"},
      {0, u"", u"g", u"g "},
  };
  // With 0 the choice fills the line and runs nothing.
  settings.inputassistenter = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.line));
    assist.AssistMode = c.mode;
    assist.AssistControl = AssistTarget::InputLine;
    assist.InputAssistSelect(false, c.chosen, Line(c.line), u"", settings);
    EXPECT_EQ(port.lineText, c.result);
  }
}

// Setting 3 runs the line when the input line is the target; for the editor the same setting fills
// its text and then submits, with no exec call. The order in the log matters, since submitting
// first would send the old text.
TEST_F(AssistFixture, EditorGetsTheTextAndItsSubmitButton) {
  settings.inputassistenter = 3;
  assist.AssistMode = 0;
  assist.AssistControl = AssistTarget::Editor;
  assist.InputAssistSelect(false, u"wiki", TAssistInput{AssistTarget::Editor, u"", 0, 0, false}, u"", settings);
  EXPECT_EQ(port.log, (std::vector<std::string>{"editor wiki ", "submit"}));
}

// Matching ignores case, so "A" takes the place of "a" and keeps its spelling. Both copies of "c"
// survive side by side, and x and y, which the reference lacks, follow in their old order.
TEST(SortByReferenceOrder, ReferenceFirstOthersKeepTheirOrder) {
  StringList list = {u"c", u"x", u"A", u"y", u"b", u"c"};
  SortByReferenceOrder(list, {u"a", u"b", u"c"});
  EXPECT_EQ(list, (StringList{u"A", u"b", u"c", u"c", u"x", u"y"}));
}

}  // namespace
