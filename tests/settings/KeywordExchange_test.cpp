/*
 * Exercises moving keywords between a list and exchange files, and the importer page that drives
 * it. Keywords are written to a file and read back, or downloaded to a temporary file first, and
 * end up in a TExchangeFile. TImporterPage turns them into rows with check marks, and Ok then
 * applies the checked rows according to the mode set by the Start call before it: import, export
 * or removal of dead keywords. Questions, file names and hotkey changes go through ports, which
 * the fakes here answer and record. The dead keyword tests also replace the global file system
 * access, so no real path is touched there.
 */
#include "settings/KeywordExchange.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <set>

#include "common/TempDir.h"
#include "support/SystemPorts.h"
#include "support/TextFile.h"

using namespace qx;

namespace {

// The list owns the new record, and the returned pointer is valid only as long as the record stays
// in the list.
TExeWord* AddWord(TKeywordList& list, const char16_t* names, const char16_t* command = u"x.exe") {
  auto w = std::make_unique<TExeWord>();
  w->keywords = names;
  w->command = command;
  return list.Add(std::move(w));
}

// Puts order, count and content into one string, such as "a=a1|b=b1", so a single comparison
// covers the whole list.
String Names(const TKeywordList& list) {
  StringList n;
  for (const auto& w : list) n.push_back(w->keywords + u"=" + w->command);
  return Join(n, u"|");
}

// Plays the user and the hotkey registration: answers are taken from a prepared queue, and each
// call leaves a trace that a test can compare.
struct FakeImporter : ImporterPort {
  String exportName;
  std::deque<TImportAnswer> answers;
  StringList questions;
  StringList log;  // hotkey and removal calls in order
  String AskExportFileName() override { return exportName; }
  TImportAnswer AskReplace(const String& q) override {
    questions.push_back(q);
    // A question beyond the prepared answers fails the test but still returns No, because front on
    // an empty deque is undefined behaviour.
    EXPECT_FALSE(answers.empty()) << "unexpected question";
    if (answers.empty()) return TImportAnswer::No;
    const TImportAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  // The first character tells the calls apart: "+" for a hotkey added, "-" for one removed, "x"
  // for a keyword about to go. One shared log makes their order testable.
  void AddHotkey(TExeWord& w) override { log.push_back(u"+" + w.keywords); }
  void RemoveHotkey(TExeWord& w) override { log.push_back(u"-" + w.keywords); }
  void KeywordRemoving(const TExeWord& w) override { log.push_back(u"x" + w.keywords); }
};

// Each option is switched off once on its own, so a flag wired to the wrong field is noticed. The
// options stand in the order tags, hotkeys, icons, while the expected flags start with the key.
TEST(KeywordFileTest, ExportWritesFlatSectionsInOrderAndHonoursTheOptions) {
  qxtest::TempDir dir;
  TKeywordList list;
  TExeWord* a = AddWord(list, u"zeta");
  a->key = 0x5A;
  a->keymod = 2;
  a->group = u"tools";
  a->iconpath = u"C:\\z.ico";
  a->iconidx = 2;
  a->permissionlevel = 3;
  TExeWord* b = AddWord(list, u"alpha,al", u"alpha.exe");
  b->runas = true;
  b->comment = u"first, second";

  struct Case {
    TExportOptions options;
    bool hasKey, hasTags, hasIcon;
  };
  const Case cases[] = {
      {{true, true, true}, true, true, true},
      {{true, false, true}, false, true, true},
      {{false, true, true}, true, false, true},
      {{true, true, false}, true, true, false},
  };
  for (const Case& c : cases) {
    const String file = dir.file(u"out.qkw");
    ASSERT_TRUE(ExportKeywordFile(file, u"My set", {a, b}, c.options));
    const String text = ReadTextFile(file).value_or(u"");
    // Keyword "zeta" has level 3, yet no option brings the level into the file.
    EXPECT_EQ(text.find(u"plevel"), String::npos);
    EXPECT_EQ(text.find(u"[W0]"), String::npos);
    // The line break in front ties the match to the start of a line, so a longer name that ends in
    // "key=" would not count.
    EXPECT_EQ(text.find(u"\r\nkey=") != String::npos, c.hasKey);
    EXPECT_EQ(text.find(u"keymod=") != String::npos, c.hasKey);
    EXPECT_EQ(text.find(u"tags=") != String::npos, c.hasTags);
    EXPECT_EQ(text.find(u"iconpath=") != String::npos, c.hasIcon);

    TExchangeFile in;
    ReadKeywordFile(file, in);
    EXPECT_EQ(in.description, u"My set");
    ASSERT_EQ(in.words.Count(), 2);
    EXPECT_EQ(in.words[0]->keywords, u"zeta");
    // What was left out of the file reads back as the default: -1 for the key, an empty group and
    // icon index 0.
    EXPECT_EQ(in.words[0]->key, c.hasKey ? 0x5A : -1);
    EXPECT_EQ(in.words[0]->group, c.hasTags ? u"tools" : u"");
    EXPECT_EQ(in.words[0]->iconidx, c.hasIcon ? 2 : 0);
    EXPECT_EQ(in.words[0]->permissionlevel, -1);
    EXPECT_EQ(in.words[1]->keywords, u"alpha,al");
    EXPECT_TRUE(in.words[1]->runas);
    // The comma in the comment must survive the round trip and not split the value.
    EXPECT_EQ(in.words[1]->comment, u"first, second");
  }
  // The exported keywords themselves are untouched.
  EXPECT_EQ(a->permissionlevel, 3);
}

TEST(KeywordFileTest, ReadingKeepsFileOrderAcceptsOldKeysAndDropsLevels) {
  TExchangeFile in;
  ReadKeywordFile(qxtest::TestData(u"qkw/sample.qkw"), in);
  EXPECT_EQ(in.description, u"Shared tools");
  ASSERT_EQ(in.words.Count(), 3);
  EXPECT_EQ(in.words[0]->keywords, u"editor, ed");
  EXPECT_EQ(in.words[0]->permissionlevel, -1);
  EXPECT_EQ(in.words[1]->keywords, u"site");
  EXPECT_EQ(in.words[1]->group, u"web");
  EXPECT_EQ(in.words[2]->group, u"new tools");

  // The same object is read into again. Both a file of another kind and a missing one must drop
  // the three keywords from the read before, or the count would stay at 3.
  ReadKeywordFile(qxtest::TestData(u"qkw/notakeywordfile.qkw"), in);
  EXPECT_EQ(in.words.Count(), 0);
  ReadKeywordFile(qxtest::TestData(u"qkw/missing.qkw"), in);
  EXPECT_EQ(in.words.Count(), 0);
}

// Replaces the network. An empty body makes the download fail, and the address is recorded before
// that, so failed attempts can be seen too.
struct FakeSource : ImportSourcePort {
  String body;  // written to the file when set
  StringList fetched;
  bool IsInternetConnected() override { return true; }
  String EnrichLazyUrl(const String& url) override {
    return url.find(u":/") == String::npos ? u"https://" + url : url;
  }
  bool DownloadToFile(const String& url, const String& file) override {
    fetched.push_back(url);
    if (body.empty()) return false;
    return WriteFileBytes(file, ToUtf8(body));
  }
};

TEST(KeywordFileTest, UrlImportFetchesOnlyHttpsAndNeverLeavesTheTemporaryFile) {
  qxtest::TempDir dir;
  const String tmp = dir.file(kUrlImportFileName);
  FakeSource net;
  TExchangeFile in;

  EXPECT_EQ(ReadKeywordUrl(u"  ", dir.str(), net, in), TUrlImportStatus::NoUrl);
  EXPECT_EQ(ReadKeywordUrl(u"http://example.com/k.qkw", dir.str(), net, in), TUrlImportStatus::NotAllowed);
  // Both refusals above must come before any download is tried.
  EXPECT_TRUE(net.fetched.empty());

  // The fake writes nothing when it fails, so the old file can only disappear if ReadKeywordUrl
  // deletes it. Left in place, it could be taken for the new download.
  ASSERT_TRUE(WriteFileBytes(tmp, "stale"));
  EXPECT_EQ(ReadKeywordUrl(u"example.com/k.qkw", dir.str(), net, in), TUrlImportStatus::DownloadFailed);
  EXPECT_EQ(net.fetched, StringList{u"https://example.com/k.qkw"});
  EXPECT_FALSE(FileExists(tmp));

  // The text asks for level 4, but an imported keyword must come out with -1.
  net.body = u"[main]\r\ndescription=net\r\n[W]\r\nkeywords=web\r\ncommand=w.exe\r\nplevel=4\r\n";
  EXPECT_EQ(ReadKeywordUrl(u"https://example.com/k.qkw", dir.str(), net, in), TUrlImportStatus::Ok);
  EXPECT_EQ(in.description, u"net");
  ASSERT_EQ(in.words.Count(), 1);
  EXPECT_EQ(in.words[0]->permissionlevel, -1);
  EXPECT_FALSE(FileExists(tmp));
}

TEST(ImportRowsTest, MarksExistingAndBrowserKeywords) {
  TKeywordList existing;
  AddWord(existing, u"b");
  // An existing name counts even when its keyword is disabled and has no command.
  AddWord(existing, u"gone", u"")->disabled = true;
  struct Case {
    const char16_t* names;
    const char16_t* command;
    const char16_t* text;
  };
  // The star marks a name already in the list and the "@" a browser command, with the star first
  // when both apply. For "a, b" the second name alone is enough for the star. Names and the
  // browser markers are matched in any case.
  const Case cases[] = {
      {u"a, b", u"x.exe", u"* a, b"},
      {u"a", u"x.exe", u"a"},
      {u"GONE", u"x.exe", u"* GONE"},  // disabled keywords count
      {u"c", u"https://x/$bclick$#a$bclick$", u"@ c"},
      {u"b", u"$BCONNECT$", u"* @ b"},
  };
  for (const Case& c : cases) {
    TExeWord w;
    w.keywords = c.names;
    w.command = c.command;
    EXPECT_EQ(ImportRowText(w, existing), String(c.text)) << ToUtf8(c.names);
  }
}

// When the imported names equal the existing ones, the short wording is used. Otherwise the
// question quotes both, because a match on one name of several would be hard to recognise.
TEST(ImportRowsTest, ConflictQuestionNamesBothKeywords) {
  const String same = ImportConflictQuestion(u"b", u"b");
  EXPECT_TRUE(StartsWith(same, u"A keyword named \"b\" already exists. Replace it?\r\n\r\n\"Yes\" Will replace"));
  const String other = ImportConflictQuestion(u"a, b", u"b");
  EXPECT_TRUE(StartsWith(other, u"The keyword \"a, b\" that you're importing already exists as \"b\". Replace it?"));
  EXPECT_TRUE(EndsWith(other, u"\r\n\"Ignore\" will add the imported keyword with the same name (as a duplicate)."));
}

// An import page over these existing keywords and the file's keywords.
struct ImportFixture {
  TKeywordList list;
  TImporterPage page;
  FakeImporter port;

  // The exchange file is destroyed when Start returns, so the rows must not depend on keywords it
  // still owns.
  void Start(std::initializer_list<std::pair<const char16_t*, const char16_t*>> incoming) {
    TExchangeFile file;
    file.description = u"About this set";
    for (auto [n, c] : incoming) AddWord(file.words, n, c);
    page.StartImport(file, list);
  }
};

TEST(ImportApplyTest, AnswersDecideEachConflict) {
  struct Case {
    const char* name;
    std::vector<TImportAnswer> answers;
    const char16_t* result;
    size_t questions;
  };
  using A = TImportAnswer;
  // Each result starts from a=a1 and b=b1. For "no then yes", the question about a keeps a1, the
  // one about b gives b2, and n meets no conflict and is appended without a question. The "to all"
  // answers hold for the rest of the import, so one question is enough there.
  const Case cases[] = {
      // replace in place; the new keyword goes to the end
      {"yes to all", {A::YesToAll}, u"a=a2|b=b2|n=n.exe", 1},
      {"no to all", {A::NoToAll}, u"a=a1|b=b1|n=n.exe", 1},
      // "No" is forgotten, so the next conflict asks again
      {"no then yes", {A::No, A::Yes}, u"a=a1|b=b2|n=n.exe", 2},
      {"ignore adds duplicates", {A::Ignore, A::Ignore}, u"a=a1|b=b1|a=a2|b=b2|n=n.exe", 2},
      {"yes asks again", {A::Yes, A::No}, u"a=a2|b=b1|n=n.exe", 2},
  };
  for (const Case& c : cases) {
    ImportFixture f;
    AddWord(f.list, u"a", u"a1");
    AddWord(f.list, u"b", u"b1");
    f.Start({{u"a", u"a2"}, {u"b", u"b2"}, {u"n", u"n.exe"}});
    // Rows that match an existing keyword start unchecked. Without this, a and b would be skipped
    // and no question asked.
    for (auto& r : f.page.Rows()) r.checked = true;
    f.port.answers.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(f.page.Ok(f.list, f.port), TImporterOutcome::RedrawKeywords) << c.name;
    EXPECT_EQ(Names(f.list), String(c.result)) << c.name;
    EXPECT_EQ(f.port.questions.size(), c.questions) << c.name;
    // Ok also empties the page, so a second call cannot import the same rows again.
    EXPECT_TRUE(f.page.Rows().empty());
  }
}

TEST(ImportApplyTest, ReplacedKeywordKeepsItsPlaceAndGetsTheImportedHotkey) {
  ImportFixture f;
  AddWord(f.list, u"first");
  TExeWord* old = AddWord(f.list, u"b", u"old.exe");
  old->permissionlevel = 2;
  AddWord(f.list, u"last");
  TExchangeFile file;
  // The first name is new and only the second one meets the existing "b", so the match must look
  // at every imported name.
  TExeWord* in = AddWord(file.words, u"a, b", u"new.exe");
  // 0x41 is the letter A and modifier 2 is CTRL, which gives the "CTRL+A" looked for in the detail
  // text.
  in->key = 0x41;
  in->keymod = 2;
  f.page.StartImport(file, f.list);
  ASSERT_EQ(f.page.Rows().size(), 1u);
  EXPECT_EQ(f.page.Rows()[0].text, u"* a, b");
  EXPECT_FALSE(f.page.Rows()[0].checked);  // existing keywords start unchecked
  EXPECT_NE(f.page.Rows()[0].detail.find(u"CTRL+A"), String::npos);

  f.page.SelectAll();
  f.port.answers = {TImportAnswer::Yes};
  f.page.Ok(f.list, f.port);
  ASSERT_EQ(f.port.questions.size(), 1u);
  EXPECT_TRUE(StartsWith(f.port.questions[0], u"The keyword \"a, b\" that you're importing already exists as \"b\""));
  ASSERT_EQ(f.list.Count(), 3);
  // Replacing overwrites the fields of the existing record, so pointers held elsewhere stay valid
  // and the position is kept.
  EXPECT_EQ(f.list[1], old);  // same record, same place
  EXPECT_EQ(old->command, u"new.exe");
  EXPECT_EQ(old->key, 0x41);
  // The old level 2 must not pass to the new command, which would otherwise run with rights given
  // to another one.
  EXPECT_EQ(old->permissionlevel, -1);
  // The old hotkey goes while the record still has the name "b", and the new one comes after the
  // fields are replaced. The names in the log prove this order.
  EXPECT_EQ(f.port.log, (StringList{u"-b", u"+a, b"}));
  EXPECT_EQ(f.list.FindByName(u"a", false), old);  // the name index follows the change
}

TEST(ImportApplyTest, UncheckedAndHiddenRowsAreNotImported) {
  ImportFixture f;
  AddWord(f.list, u"old");
  f.Start({{u"old", u"o2"}, {u"new1", u"n1"}, {u"new2", u"n2"}});
  EXPECT_EQ(f.page.Layout().caption, u"Import");
  EXPECT_EQ(f.page.Layout().context, u"About this set");
  EXPECT_EQ(f.page.Layout().legend, kImportLegend);
  f.page.HideExisting();
  ASSERT_EQ(f.page.Rows().size(), 2u);
  // New keywords start checked, so inverting clears both remaining rows, and the next line then
  // checks new2 alone.
  f.page.InvertSelection();
  f.page.Rows()[1].checked = true;
  f.page.Ok(f.list, f.port);
  EXPECT_EQ(Names(f.list), u"old=x.exe|new2=n2");
  EXPECT_TRUE(f.port.questions.empty());
  // The port is called for new2 although it has no key, so AddHotkey must cope with a keyword
  // without hotkey.
  EXPECT_EQ(f.port.log, StringList{u"+new2"});
}

TEST(ImportApplyTest, CancelFreesTheCandidatesAndClosesWhenOpenedForTheImportOnly) {
  ImportFixture f;
  f.Start({{u"n", u"n.exe"}});
  // The argument tells whether the dialog was opened for the import only. If so it closes,
  // otherwise the keyword list is shown again.
  EXPECT_EQ(f.page.Cancel(true), TImporterOutcome::CloseDialog);
  EXPECT_TRUE(f.page.Rows().empty());
  EXPECT_EQ(f.list.Count(), 0);
  f.Start({{u"n", u"n.exe"}});
  EXPECT_EQ(f.page.Cancel(false), TImporterOutcome::ShowKeywords);
}

// An option is enabled only if some listed keyword has something to leave out. Here b has a
// hotkey, but no keyword has a tag or an icon.
TEST(ExportPageTest, ListsKeywordsAndEnablesOnlyUsefulOptions) {
  TKeywordList list;
  TExeWord* a = AddWord(list, u"a");
  a->comment = u"note";
  TExeWord* b = AddWord(list, u"b");
  b->key = 0x42;
  TImporterPage page;

  page.StartExport(list);
  EXPECT_EQ(page.Layout().caption, u"Export");
  EXPECT_EQ(page.Layout().panelHeight, 85);
  EXPECT_TRUE(page.Layout().hotkeysOptionEnabled);
  EXPECT_FALSE(page.Layout().tagsOptionEnabled);
  EXPECT_FALSE(page.Layout().iconsOptionEnabled);
  ASSERT_EQ(page.Rows().size(), 2u);
  EXPECT_TRUE(page.Rows()[0].checked && page.Rows()[1].checked);
  EXPECT_EQ(page.Rows()[0].second, u"note");

  page.StartExportSelected(list, {b});
  ASSERT_EQ(page.Rows().size(), 1u);
  EXPECT_EQ(page.Rows()[0].word, b);
  // The rows follow the order of the given selection and not that of the list.
  page.StartExportSelected(list, {b, a});  // a view sorted differently
  ASSERT_EQ(page.Rows().size(), 2u);
  EXPECT_EQ(page.Rows()[0].word, b);
  EXPECT_FALSE(page.Layout().iconsOptionEnabled);

  // An empty selection lists every keyword but checks none, unlike StartExport, which checks them
  // all.
  page.StartExportSelected(list, {});
  ASSERT_EQ(page.Rows().size(), 2u);
  EXPECT_FALSE(page.Rows()[0].checked || page.Rows()[1].checked);
}

TEST(ExportPageTest, OkWritesTheCheckedRowsWithTheDescription) {
  qxtest::TempDir dir;
  TKeywordList list;
  AddWord(list, u"a")->key = 0x41;
  AddWord(list, u"b");
  TImporterPage page;
  FakeImporter port;

  page.StartExport(list);
  // The empty file name stands for a cancelled dialog. The page stays in export mode, so the user
  // can try again with the same rows.
  EXPECT_EQ(page.Ok(list, port), TImporterOutcome::Nothing);  // save dialog cancelled
  EXPECT_EQ(page.Mode(), TImporterMode::Export);

  port.exportName = dir.file(u"set.qkw");
  page.Rows()[1].checked = false;
  page.SetDescription(u"Only a");
  // These flags say what to leave out, the reverse of TExportOptions. The second one is for
  // hotkeys, which is why the key reads back as -1.
  page.SetDontExport(false, true, false);
  EXPECT_EQ(page.Ok(list, port), TImporterOutcome::ShowKeywords);
  TExchangeFile in;
  ReadKeywordFile(port.exportName, in);
  EXPECT_EQ(in.description, u"Only a");
  ASSERT_EQ(in.words.Count(), 1);
  EXPECT_EQ(in.words[0]->key, -1);

  page.StartExport(list);
  // The folder does not exist, so the file cannot be created and the failure must reach the
  // caller.
  port.exportName = dir.file(u"no-such-folder/set.qkw");
  EXPECT_EQ(page.Ok(list, port), TImporterOutcome::ExportFailed);
}

// File tests answer from a fixed set of paths.
class FakeFiles : public TToolsSystem {
 public:
  std::set<String> files, folders;
  std::optional<String> ExpandEnvironment(const String& text) override {
    return ReplaceAll(text, u"%APPS%", u"C:\\Apps");
  }
  // Paths are compared exactly, so a test has to spell them as they stand in the sets.
  bool FileExistsQuiet(const String& p) override { return files.count(p) > 0; }
  bool DirectoryExistsQuiet(const String& p) override { return folders.count(p) > 0; }
};

class DeadScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs.files = {u"C:\\Apps\\tool.exe", u"C:\\Program Files\\App\\app.exe"};
    fs.folders = {u"D:\\Data"};
    SetToolsSystem(&fs);
  }
  // The global pointer refers to a member of this fixture, so it must be reset before the fixture
  // is destroyed.
  void TearDown() override { SetToolsSystem(nullptr); }
  FakeFiles fs;
};

TEST_F(DeadScanTest, OnlyMissingLocalTargetsAreInvalid) {
  struct Case {
    const char16_t* command;
    bool dead;
  };
  // Only a target with a full local path can be called dead. A bare program name, a web address, a
  // settings address or a lone placeholder is left alone. With unquoted blanks the program has to
  // be told from its arguments: "C:\Program Files\App\app.exe /s $P$" is alive because the part up
  // to app.exe exists.
  const Case cases[] = {
      {u"C:\\Apps\\tool.exe", false},
      {u"%APPS%\\tool.exe", false},
      {u"C:\\Apps\\gone.exe", true},
      {u"\"C:\\Apps\\gone.exe\"", true},
      {u"D:\\Data", false},
      {u"\"C:\\Program Files\\App\\app.exe\" -x", false},  // quoted program with arguments
      {u"C:\\Program Files\\App\\app.exe /s $P$", false},   // unquoted program with arguments
      {u"C:\\Program Files\\App\\other.exe /s", true},
      {u"C:\\Apps\\gone.exe||C:\\Apps\\tool.exe", false},   // several commands are not checked
      {u"ms-settings:display", false},
      {u"notepad.exe", false},
      {u"https://example.com", false},
      {u"$P$", false},
  };
  for (const Case& c : cases) {
    TExeWord w;
    w.command = c.command;
    // The second argument is the separator between commands. It makes the line with gone.exe and
    // tool.exe count as several commands, which are not judged.
    EXPECT_EQ(IsDeadKeyword(w, u"||"), c.dead) << ToUtf8(c.command);
  }
}

TEST_F(DeadScanTest, RemoveDropsTheMarkedKeywordsAndTheirHotkeys) {
  TKeywordList list;
  AddWord(list, u"ok", u"C:\\Apps\\tool.exe");
  AddWord(list, u"dead1", u"C:\\gone1.exe");
  AddWord(list, u"dead2", u"C:\\gone2.exe");
  TImporterPage page;
  FakeImporter port;

  ASSERT_TRUE(page.StartInvalidScan(list, u"||"));
  EXPECT_EQ(page.Layout().caption, u"Invalid keywords.");
  EXPECT_EQ(page.Layout().okCaption, u"Remove");
  ASSERT_EQ(page.Rows().size(), 2u);
  EXPECT_FALSE(page.Rows()[0].checked);  // the user marks what goes
  page.Rows()[1].checked = true;
  EXPECT_EQ(page.Ok(list, port), TImporterOutcome::RedrawKeywords);
  EXPECT_EQ(Names(list), u"ok=C:\\Apps\\tool.exe|dead1=C:\\gone1.exe");
  // The hotkey is released before the removal is announced, and dead1, left unchecked, causes no
  // call at all.
  EXPECT_EQ(port.log, (StringList{u"-dead2", u"xdead2"}));

  // Index 1 is dead1. Without it the scan finds nothing, returns false and leaves the page without
  // a mode.
  list.Delete(1);
  EXPECT_FALSE(page.StartInvalidScan(list, u"||"));
  EXPECT_EQ(page.Mode(), TImporterMode::None);
}

// With 0 as the last argument row 0 keeps the base colour. With 1 it gets another shade while row
// 1 keeps the base, which makes the stripes.
TEST(ImporterRowColorTest, StripesOnlyOnADialogPalette) {
  const uint32_t light = 0xF0F0F0;
  EXPECT_EQ(ImporterRowColor(0, light, 0), light);
  EXPECT_NE(ImporterRowColor(0, light, 1), light);
  EXPECT_EQ(ImporterRowColor(1, light, 1), light);
}

}  // namespace
