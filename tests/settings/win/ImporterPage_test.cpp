#include "settings/win/ImporterPage_win.h"

#include <gtest/gtest.h>

#include <deque>

#include "common/TempDir.h"
#include "common/WinTest.h"
#include "settings/win/SetupPages_win.h"
#include "store/GlobalLists.h"
#include "store/Setup.h"
#include "support/MyIniFiles.h"
#include "support/TextFile.h"

using namespace qx;

namespace {

struct Host : SetupFormHost, SettingsBridgeHost, ImporterHost, HotkeyPort, ImportSourcePort {
  StringList log;
  String importResult = u"Imported: 0";
  void OpenLink(TSetupLink) override {}
  int MonitorCount() override { return 1; }
  std::optional<TNotesGeometry> NotesWindowGeometry() override { return std::nullopt; }
  void ResetStartPage(bool) override {}
  HotkeyPort& KeywordHotkeys() override { return *this; }
  ImportSourcePort& ImportNet() override { return *this; }
  String RunConfiguredImport() override {
    log.push_back(u"import from " + Settings.importurl);
    return importResult;
  }
  void RemoveHotkey(TExeWord& w) override { log.push_back(u"-" + w.keywords); }
  void AddHotkey(TExeWord& w) override { log.push_back(u"+" + w.keywords); }
  bool IsInternetConnected() override { return true; }
  String EnrichLazyUrl(const String& url) override { return url; }
  bool DownloadToFile(const String& url, const String&) override {
    log.push_back(u"download " + url);
    return false;
  }
};

struct Dialogs : ImporterDialogs {
  String openFile, saveFile;
  std::optional<String> url;
  std::deque<TImportAnswer> answers;
  StringList told, questions;
  StringList events;  // the cursor changes and the messages, in order
  String OpenKeywordFile(HWND, const String&) override { return openFile; }
  String SaveKeywordFile(HWND, const String&) override { return saveFile; }
  std::optional<String> AskUrl(HWND) override { return url; }
  TImportAnswer AskReplace(HWND, const String& q) override {
    questions.push_back(q);
    if (answers.empty()) return TImportAnswer::No;
    const TImportAnswer a = answers.front();
    answers.pop_front();
    return a;
  }
  void Tell(HWND, const String& text) override {
    told.push_back(text);
    events.push_back(text);
  }
  void SetBusy(bool busy) override { events.push_back(busy ? u"busy" : u"arrow"); }
};

// Answers the scan with an empty Start menu.
struct NoStartMenu : StartMenuPort {
  String UserStartMenu() override { return {}; }
  String CommonStartMenu() override { return {}; }
  std::vector<TStartMenuEntry> ListFolder(const String&) override { return {}; }
  bool ReadShortcut(const String&, bool, TShortcutInfo&) override { return false; }
  void RefreshPackagedApps(const String&, bool) override {}
  void PumpMessages() override {}
  void SetBusy(bool) override {}
  bool FileExists(const String&) override { return false; }
  bool EnsureFolder(const String&) override { return true; }
  bool CopyFileReplacing(const String&, const String&) override { return false; }
};

TExeWord* AddWord(const char16_t* names, const String& command) {
  auto w = std::make_unique<TExeWord>();
  w->keywords = names;
  w->command = command;
  return KeywordList.Add(std::move(w));
}

class ImporterPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = Settings;
    KeywordList.Clear();
    ASSERT_TRUE(form.CreateDialogWindow(nullptr, 0));
    view.Build();
    view.OnKeywordsChanged = [this] { host.log.push_back(u"redraw"); };
  }
  void TearDown() override {
    KeywordList.Clear();
    Settings = saved;
  }
  TCheckListBox& List() { return *form.ControlAs<TCheckListBox>(u"ImExCheckListBox"); }
  void Press(const char16_t* name) { form.ControlAs<TButton>(name)->Click(); }
  bool TabsHidden() {
    for (int i = 0; i < 3; ++i)
      if (form.Pages().TabIndexOfPage(i) >= 0) return false;
    return true;
  }

  TSettings saved;
  Host host;
  Dialogs dialogs;
  NoStartMenu startMenu;
  TSetupForm form{host};
  TImporterView view{form, host, KeywordList, dialogs, startMenu};
  qxtest::TempDir dir;
};

// Export: the page replaces the tabs; an unchecked row and a checked
// "Don't export hotkeys" box shape the file; OK brings the tabs back.
TEST_F(ImporterPageTest, ExportWritesTheCheckedRowsWithTheChosenOptions) {
  TExeWord* a = AddWord(u"alpha", u"alpha.exe");
  a->key = 'A';
  a->keymod = 2;
  AddWord(u"beta", u"beta.exe");
  view.StartExport();
  EXPECT_EQ(form.Pages().ActivePageIndex(), 3);
  EXPECT_TRUE(TabsHidden());
  EXPECT_EQ(List().Count(), 2);
  EXPECT_TRUE(form.ControlAs<TCheckBox>(u"DontExportHotkeysCheckbox")->Enabled());
  EXPECT_FALSE(form.ControlAs<TCheckBox>(u"DontExportTagsCheckbox")->Enabled());

  List().SetChecked(1, false);
  form.ControlAs<TCheckBox>(u"DontExportHotkeysCheckbox")->SetChecked(true);
  form.ControlAs<TEdit>(u"ImportDescriptionEdit")->SetText(u"my set");
  dialogs.saveFile = dir.file(u"out.qkw");
  Press(u"ImExOKButton");

  const TMemIniFile file(dialogs.saveFile);
  EXPECT_EQ(file.ReadString(u"main", u"description", u""), u"my set");
  StringList sections;
  file.ReadSections(sections);
  EXPECT_EQ(sections, (StringList{u"main", u"W"}));
  EXPECT_EQ(file.ReadString(u"W", u"keywords", u""), u"alpha");
  EXPECT_FALSE(file.ValueExists(u"W", u"key"));
  EXPECT_FALSE(TabsHidden());
  EXPECT_EQ(form.Pages().ActivePageIndex(), 0);
}

// Import: existing names are marked and unchecked; checked by hand and
// answered "Yes to all", both conflicts replace their keyword in place with
// its hotkey registered again; a new keyword is appended.
TEST_F(ImporterPageTest, ImportMarksExistingKeywordsAndAppliesTheAnswers) {
  AddWord(u"a", u"old-a.exe");
  AddWord(u"c", u"old-c.exe");
  const String file = dir.file(u"in.qkw");
  ASSERT_TRUE(WriteTextFile(file,
                            u"[main]\r\ndescription=shared\r\n[W]\r\nkeywords=a\r\ncommand=new-a.exe\r\nkey=66\r\n"
                            u"keymod=2\r\n[W]\r\nkeywords=b, c\r\ncommand=new-c.exe\r\n[W]\r\nkeywords=n\r\n"
                            u"command=n.exe\r\n",
                            TextEncoding::Utf8Bom));
  dialogs.openFile = file;
  ASSERT_TRUE(view.StartImportFromFile());
  ASSERT_EQ(List().Count(), 3);
  EXPECT_EQ(List().Item(0), u"* a");
  EXPECT_EQ(List().Item(1), u"* b, c");
  EXPECT_EQ(List().Item(2), u"n");
  EXPECT_EQ((std::vector<bool>{List().Checked(0), List().Checked(1), List().Checked(2)}),
            (std::vector<bool>{false, false, true}));
  // What an imported keyword runs and changes is there to see before OK.
  EXPECT_EQ(view.Page().Rows()[0].detail, u"new-a.exe  [hotkey CTRL+B]");

  Press(u"ImportSelectAllButton");
  dialogs.answers = {TImportAnswer::YesToAll};
  Press(u"ImExOKButton");
  EXPECT_EQ(dialogs.questions.size(), 1u);
  ASSERT_EQ(KeywordList.Count(), 3);
  EXPECT_EQ(KeywordList[0]->command, u"new-a.exe");
  EXPECT_EQ(KeywordList[1]->keywords, u"b, c");
  EXPECT_EQ(KeywordList[2]->keywords, u"n");
  EXPECT_EQ(host.log, (StringList{u"-a", u"+a", u"-c", u"+b, c", u"+n", u"redraw"}));
  EXPECT_FALSE(TabsHidden());
}

// "Hide Existing" keeps only new keywords; Cancel of a page opened from
// outside the dialog ends the dialog, with the tabs back for the next time.
TEST_F(ImporterPageTest, HideExistingAndCancelFromOutside) {
  AddWord(u"a", u"a.exe");
  const String file = dir.file(u"in.qkw");
  ASSERT_TRUE(WriteTextFile(file, u"[W]\r\nkeywords=a\r\ncommand=x\r\n[W]\r\nkeywords=z\r\ncommand=z\r\n",
                            TextEncoding::Utf8Bom));
  view.SetExternalCaller(true);
  view.ImportKeywords(file);
  Press(u"ImportHideButton");
  ASSERT_EQ(List().Count(), 1);
  EXPECT_EQ(List().Item(0), u"z");
  Press(u"ImExCancelButton");
  EXPECT_EQ(KeywordList.Count(), 1);
  EXPECT_FALSE(TabsHidden());
  EXPECT_TRUE(host.log.empty());
}

// The Start-menu page has texts of its own and neither "Hide Existing" nor
// the trust note of a keyword file; a file import shows them again.
TEST_F(ImporterPageTest, StartMenuPageShowsItsOwnTexts) {
  auto visible = [this](const char16_t* name) { return form.Control(name)->Visible(); };
  view.StartStartMenuImport();
  view.StartMenuScan();
  EXPECT_EQ(form.Control(u"ImExLabel")->Text(), u"Import from Start-Menu");
  EXPECT_EQ(form.Control(u"ImportContextLabel")->Text(), u"Select the items to make into keywords.");
  EXPECT_EQ(form.Control(u"ImportLegendLabel")->Text(), u"* = are already found as a keyword");
  EXPECT_TRUE(visible(u"ImportLegendLabel"));
  for (const char16_t* hidden : {u"ImportHideButton", u"ImportSeperatorPanel", u"ImportNote1Label",
                                 u"ImportDescriptionLabel", u"ImportDescriptionEdit"})
    EXPECT_FALSE(visible(hidden)) << ToUtf8(hidden);
  Press(u"ImExCancelButton");

  const String file = dir.file(u"in.qkw");
  ASSERT_TRUE(WriteTextFile(file, u"[W]\r\nkeywords=z\r\ncommand=z\r\n", TextEncoding::Utf8Bom));
  view.ImportKeywords(file);
  for (const char16_t* shown : {u"ImportHideButton", u"ImportSeperatorPanel", u"ImportNote1Label"})
    EXPECT_TRUE(visible(shown)) << ToUtf8(shown);
  EXPECT_EQ(form.Control(u"ImportLegendLabel")->Text(), u"* = Existing keyword, @ = Browser-integrated");
}

// The invalid-keyword scan lists keywords whose program is gone; "Remove"
// takes the marked ones and their hotkeys. Without any it only says so.
TEST_F(ImporterPageTest, InvalidKeywordsAreListedAndRemoved) {
  view.FindDead();
  EXPECT_EQ(dialogs.told, StringList{u"No invalid keywords found."});
  // The scan runs under the busy cursor, which is gone before anything is said.
  EXPECT_EQ(dialogs.events, (StringList{u"busy", u"arrow", u"No invalid keywords found."}));
  EXPECT_EQ(form.Pages().ActivePageIndex(), 0);

  AddWord(u"gone", dir.file(u"missing.exe"));
  AddWord(u"here", dir.str());
  view.FindDead();
  ASSERT_EQ(List().Count(), 1);
  EXPECT_EQ(form.ControlAs<TButton>(u"ImExOKButton")->Text(), u"Remove");
  // Nothing goes without the user's mark: a drive may only be absent for now.
  EXPECT_FALSE(List().Checked(0));
  List().SetChecked(0, true);
  Press(u"ImExOKButton");
  ASSERT_EQ(KeywordList.Count(), 1);
  EXPECT_EQ(KeywordList[0]->keywords, u"here");
  EXPECT_EQ(host.log, (StringList{u"-gone", u"redraw"}));
}

// Keyword files come only from https addresses; a cancelled prompt reports
// that the dialog has nothing to show.
TEST_F(ImporterPageTest, UrlImportNeedsHttpsAndACancelledPromptEndsIt) {
  view.ImportKeywordsWithUrl(u"http://example.com/k.qkw");
  EXPECT_EQ(dialogs.told, StringList{String(kUrlNotAllowedText)});
  view.ImportKeywordsWithUrl(u"https://example.com/k.qkw");
  EXPECT_EQ(dialogs.told.back(), String(kUrlDownloadFailedText));
  EXPECT_EQ(form.Pages().ActivePageIndex(), 0);
  dialogs.url.reset();
  EXPECT_FALSE(view.StartImportFromUrl());
}

// "Test" beside the import address runs the configured import with the
// address in the box and tells its result.
TEST_F(ImporterPageTest, TestButtonRunsTheImportFromTheBox) {
  auto* edit = form.ControlAs<TEdit>(u"ImportEdit");
  ASSERT_NE(edit, nullptr);
  edit->SetText(u"https://example.com/words.qkw");
  host.importResult = u"Imported keywords: 2";
  form.ControlAs<TButton>(u"Button19")->Click();
  EXPECT_EQ(Settings.importurl, u"https://example.com/words.qkw");
  EXPECT_EQ(dialogs.told, StringList{u"Imported keywords: 2"});
  EXPECT_EQ(host.log, (StringList{u"import from https://example.com/words.qkw", u"redraw"}));
}

}  // namespace
