// Start-menu and packaged-app import: scan order, acceptance rules, marks and completion.
#include "settings/StartMenuImport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using namespace qx;

const String kUser = u"C:\\U\\Start Menu";
const String kCommon = u"C:\\P\\Start Menu";
const String kData = u"C:\\D\\";

// In-memory port that answers from its own containers and logs just the calls that change
// something or repair a link. Plain reads, FileExists and PumpMessages stay out of the log, so a
// test can compare the whole log without listing queries.
struct FakeShell : StartMenuPort {
  std::map<String, std::vector<TStartMenuEntry>> tree;
  std::map<String, TShortcutInfo> links;
  std::set<String> files;
  bool copyFails = false;
  std::vector<std::string> log;
  int pumps = 0;

  String UserStartMenu() override { return kUser; }
  String CommonStartMenu() override { return kCommon; }
  // operator[] adds an empty listing for an unknown folder, so a scan that enters one finds
  // nothing instead of failing.
  std::vector<TStartMenuEntry> ListFolder(const String& f) override { return tree[f]; }
  bool ReadShortcut(const String& p, bool repair, TShortcutInfo& out) override {
    if (repair) log.push_back("repair " + ToUtf8(p));
    auto it = links.find(p);
    if (it == links.end()) return false;
    out = it->second;
    return true;
  }
  void RefreshPackagedApps(const String& f, bool removeAll) override {
    log.push_back((removeAll ? "remove " : "refresh ") + ToUtf8(f));
  }
  void PumpMessages() override { ++pumps; }
  void SetBusy(bool b) override { log.push_back(b ? "busy" : "idle"); }
  bool FileExists(const String& p) override { return files.count(p) > 0; }
  bool EnsureFolder(const String& p) override { log.push_back("mkdir " + ToUtf8(p)); return true; }
  bool CopyFileReplacing(const String& a, const String& b) override {
    // The attempt is logged before the result is returned, so a failing copy leaves an entry too.
    // The target is not added to files, hence a later FileExists on it still says no.
    log.push_back("copy " + ToUtf8(a) + " -> " + ToUtf8(b));
    return !copyFails;
  }

  void Dir(const String& folder, std::initializer_list<TStartMenuEntry> entries) { tree[folder] = entries; }
  void Link(const String& path, const String& target, const String& args = u"") {
    links[path] = TShortcutInfo{target, u"C:\\work", args};
  }
};

struct StartMenuFixture : ::testing::Test {
  FakeShell shell;
  TKeywordList existing;
  TStartMenuImport import{shell, kData};

  // The tree mixes usable programs with near misses: desktop.ini, the link to notes.txt, the
  // uninstaller, README.exe and index.dat yield no row. Other.LNK yields none either although it
  // points to an .exe; its extension is the one written in upper case.
  void SetUp() override {
    const String progs = kUser + u"\\Programs", tool = progs + u"\\Tool", cprogs = kCommon + u"\\Programs";
    shell.Dir(kUser, {{u".", true}, {u"..", true}, {u"Programs", true}, {u"direct.exe", false}, {u"desktop.ini", false}});
    shell.Dir(progs, {{u"Tool", true}, {u"Notes.lnk", false}, {u"Backup.lnk", false}, {u"Editor.lnk", false},
                      {u"Other.LNK", false}});
    shell.Dir(tool, {{u"Tool.lnk", false}, {u"Uninstall Tool.lnk", false}, {u"ReadMe.lnk", false}});
    shell.Dir(kCommon, {{u"Programs", true}});
    shell.Dir(cprogs, {{u"Editor Copy.lnk", false}, {u"Editor New.lnk", false}});
    shell.Dir(kData + u"Apps", {{u"Calculator.lnk", false}, {u"index.dat", false}, {u"Ghost.lnk", false}});
    shell.Link(tool + u"\\Tool.lnk", u"C:\\Tool\\tool.exe");
    shell.Link(tool + u"\\Uninstall Tool.lnk", u"C:\\Tool\\unins000.exe");
    shell.Link(tool + u"\\ReadMe.lnk", u"C:\\Tool\\README.exe");
    shell.Link(progs + u"\\Notes.lnk", u"C:\\Docs\\notes.txt");
    shell.Link(progs + u"\\Backup.lnk", u"C:\\bin\\backup.bat");
    shell.Link(progs + u"\\Editor.lnk", u"C:\\bin\\edit.exe", u"-n");
    shell.Link(progs + u"\\Other.LNK", u"C:\\bin\\other.exe");
    shell.Link(cprogs + u"\\Editor Copy.lnk", u"C:\\bin\\edit.exe", u"-n");
    shell.Link(cprogs + u"\\Editor New.lnk", u"C:\\bin\\edit.exe");
    // A packaged app's shortcut reads back with an empty target, so the row's command becomes the
    // path of the shortcut itself.
    shell.Link(kData + u"Apps\\Calculator.lnk", u"");
    shell.Link(kData + u"Apps\\Ghost.lnk", u"C:\\gone\\ghost.txt");  // a file target outside the rules

    // These three keywords earn the stars in the scan result. The command of calcapp points into
    // UWPImports while the scanned shortcut lies in Apps, yet Calculator must still count as
    // present.
    Existing(u"tool", u"C:\\Tool\\tool.exe");
    Existing(u"dir", kUser + u"\\direct.exe");
    Existing(u"calcapp", kData + u"UWPImports\\Calculator.lnk");
  }
  void Existing(const char16_t* name, const String& cmd) {
    auto w = std::make_unique<TExeWord>();
    w->keywords = name;
    w->command = cmd;
    existing.Add(std::move(w));
  }
};

TEST_F(StartMenuFixture, ScanOffersUsableProgramsInOrderWithMarks) {
  const auto rows = import.ImportfromwindowsstartmenuStart(existing);
  struct Expected {
    const char16_t* text;
    const char16_t* second;
    String command;
    String parameters;
  };
  const std::vector<Expected> expected = {
      {u"* Calculator", kPackagedAppColumn, kData + u"Apps\\Calculator.lnk", u""},  // deep, ":" sorts first
      {u"* Tool", u"Programs\\Tool", u"C:\\Tool\\tool.exe", u""},
      {u"*direct", u"", kUser + u"\\direct.exe", u""},
      {u"Backup", u"Programs", u"C:\\bin\\backup.bat", u""},
      {u"Editor Copy", u"Programs", u"C:\\bin\\edit.exe", u"-n"},  // "Editor" has the same target and arguments
      {u"Editor New", u"Programs", u"C:\\bin\\edit.exe", u""},
  };
  // The loop indexes expected by the size of rows, so a mismatch has to end the test before an
  // element past the end is read.
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].text, expected[i].text);
    EXPECT_EQ(rows[i].second, expected[i].second);
    ASSERT_TRUE(rows[i].copy);
    EXPECT_EQ(rows[i].copy->command, expected[i].command);
    EXPECT_EQ(rows[i].copy->parameters, expected[i].parameters);
  }
  // Until the import the keywords field holds the file the candidate came from.
  EXPECT_EQ(rows[1].copy->keywords, kUser + u"\\Programs\\Tool\\Tool.lnk");
  EXPECT_EQ(rows[1].copy->path, u"C:\\work");
  // No "repair" entry may appear: the scan reads shortcuts with repair off and leaves that to the
  // import. The refresh has to fall between busy and idle.
  EXPECT_EQ(shell.log, (std::vector<std::string>{"busy", "refresh C:\\D\\Apps", "idle"}));
}

TEST_F(StartMenuFixture, UnknownRootIsNotScanned) {
  struct NoRoots : FakeShell {
    String UserStartMenu() override { return u""; }
    String CommonStartMenu() override { return u""; }
  } shell2;
  shell2.tree = shell.tree;
  shell2.links = shell.links;
  // If an empty root were listed like a folder, evil.exe would turn up as a second row.
  shell2.Dir(u"", {{u"evil.exe", false}});
  TStartMenuImport imp(shell2, kData);
  const auto rows = imp.ImportfromwindowsstartmenuStart(existing);
  ASSERT_EQ(rows.size(), 1u);  // only the packaged app remains
  EXPECT_EQ(rows[0].text, u"* Calculator");
}

// Names are lowercased and lose their blanks and commas. A colon, slash or backslash replaces the
// whole name by "new...", so "C:thing" does not become "cthing".
TEST(KeywordNameFromFileName, Names) {
  const std::vector<std::pair<String, String>> cases = {
      {u"Visual Studio Code", u"visualstudiocode"},
      {u"C:thing", u"new..."},
      {u"a/b", u"new..."},
      {u"a\\b", u"new..."},
      {u"Foo, Bar", u"foobar"},  // a comma would make two keyword names
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(KeywordNameFromFileName(in), out) << ToUtf8(in);
}

TEST_F(StartMenuFixture, ImportCompletesCandidatesAndKeepsPackagedAppsWorking) {
  auto rows = import.ImportfromwindowsstartmenuStart(existing);
  // The scan has logged as well; clearing leaves only what the import does, so the repair found
  // below must come from Ok.
  shell.log.clear();
  // The packaged shortcut must exist, or the command would keep its Apps path and the UWPImports
  // check below would fail.
  shell.files.insert(kData + u"Apps\\Calculator.lnk");
  TImporterPage page;
  page.StartStartMenuImport(std::move(rows));
  // Each row's tick is set outright, so the outcome does not depend on what the page ticks by
  // default. The star is part of the text and has to be matched with it.
  for (auto& r : page.Rows()) r.checked = r.text == u"* Calculator" || r.text == u"Backup" || r.text == u"*direct";

  struct Dialog : ImporterPort {
    std::vector<String> asked;
    String AskExportFileName() override { return u""; }
    TImportAnswer AskReplace(const String& q) override {
      asked.push_back(q);
      return TImportAnswer::No;
    }
    void AddHotkey(TExeWord&) override {}
    void RemoveHotkey(TExeWord&) override {}
  } dialog;
  TStartMenuImporterPort port(dialog, import);
  TKeywordList list;
  // The list owns its words, so it gets clones. They give the import existing names to collide
  // with, while the fixture's own list stays as it was.
  for (const auto& w : existing) {
    auto c = std::make_unique<TExeWord>();
    c->Clone(*w);
    list.Add(std::move(c));
  }
  EXPECT_EQ(page.Ok(list, port), TImporterOutcome::RedrawKeywords);

  // "direct" names no existing keyword although "dir" launches it: no question.
  EXPECT_TRUE(dialog.asked.empty());
  // The star is gone from name and comment, and the command points to the copy under UWPImports. A
  // new keyword is added even though calcapp already launches that copy.
  const TExeWord* calc = list.FindByName(u"calculator", false);
  ASSERT_TRUE(calc);
  EXPECT_EQ(calc->command, kData + u"UWPImports\\Calculator.lnk");
  EXPECT_EQ(calc->comment, u"Calculator");
  const TExeWord* backup = list.FindByName(u"backup", false);
  ASSERT_TRUE(backup);
  EXPECT_EQ(backup->command, u"C:\\bin\\backup.bat");
  EXPECT_EQ(backup->path, u"C:\\work");
  const TExeWord* direct = list.FindByName(u"direct", false);
  ASSERT_TRUE(direct);
  EXPECT_EQ(direct->command, kUser + u"\\direct.exe");
  EXPECT_NE(std::find(shell.log.begin(), shell.log.end(), "repair " + ToUtf8(kData) + "Apps\\Calculator.lnk"),
            shell.log.end());
}

TEST_F(StartMenuFixture, PackagedAppCopyOnlyRepointsWhenTheCopyExists) {
  TExeWord w;
  w.command = kData + u"Apps\\Calculator.lnk";
  import.CopyUwpLinkToImports(w);  // the shortcut is gone
  EXPECT_EQ(w.command, kData + u"Apps\\Calculator.lnk");

  // With the shortcut present the first obstacle is gone, so the failing copy alone must keep the
  // command unchanged.
  shell.files.insert(w.command);
  shell.copyFails = true;
  import.CopyUwpLinkToImports(w);
  EXPECT_EQ(w.command, kData + u"Apps\\Calculator.lnk");

  TExeWord other;
  other.command = u"C:\\bin\\x.exe";
  shell.log.clear();
  import.CopyUwpLinkToImports(other);
  EXPECT_TRUE(shell.log.empty());
}

// With true the packaged shortcuts are left alone; with false RefreshPackagedApps is called with
// removeAll set, which the fake logs as "remove". No scan has to come first.
TEST_F(StartMenuFixture, CleanupRemovesPackagedAppsUnlessIndexed) {
  import.Cleanup(true);
  EXPECT_TRUE(shell.log.empty());
  import.Cleanup(false);
  EXPECT_EQ(shell.log, (std::vector<std::string>{"remove C:\\D\\Apps"}));
}

}  // namespace
