#include "settings/win/KeywordPage_win.h"

#include "settings/win/ImporterPage_win.h"

#include <gtest/gtest.h>

#include "common/WinControls.h"
#include "common/WinTest.h"

#include "settings/SettingsBridge.h"
#include "ui/Button.h"

using namespace qx;

namespace {

struct Host : SetupFormHost {
  void OpenLink(TSetupLink) override {}
};

// Records what the list asks of the hotkeys, by keyword name.
struct FakeHotkeys : HotkeyPort {
  StringList added, removed;
  void AddHotkey(TExeWord& w) override { added.push_back(w.keywords); }
  void RemoveHotkey(TExeWord& w) override { removed.push_back(w.keywords); }
};

struct FakeEditor : KeywordEditorPort {
  std::vector<TExeWord*> shown, edited;
  int disabledStates = 0;
  void ShowKeyword(TExeWord* w) override { shown.push_back(w); }
  void EditKeyword(TExeWord* w) override { edited.push_back(w); }
  void ShowDisabledState() override { ++disabledStates; }
};

struct Kw {
  const char16_t* names;
  const char16_t* comment = u"";
  const char16_t* tags = u"";
  int perm = -1;
  int key = -1;
  int keymod = -1;
};

class KeywordListPage : public ::testing::Test {
 protected:
  void SetUp() override {
    KeywordClipboard.reset();
    ASSERT_TRUE(form.CreateDialogWindow(nullptr, 0));
    view = form.ControlAs<TListView>(u"KeyWordListView");
    filter = form.ControlAs<TEdit>(u"FilterEdit");
    ASSERT_NE(view, nullptr);
    ASSERT_NE(filter, nullptr);
  }
  void TearDown() override { KeywordClipboard.reset(); }

  void Open(std::initializer_list<Kw> words) {
    for (const Kw& k : words) {
      auto w = std::make_unique<TExeWord>();
      w->keywords = k.names;
      w->comment = k.comment;
      w->group = k.tags;
      w->permissionlevel = k.perm;
      w->key = k.key;
      w->keymod = k.keymod;
      list.Add(std::move(w));
    }
    page = std::make_unique<TKeywordPage>(form, list, hotkeys, editor, settings);
    page->Open();
  }
  // The first column of every row the view shows, in view order.
  StringList Rows() const {
    StringList rows;
    for (int i = 0; i < view->Count(); ++i) rows.push_back(qxtest::ListSubItem(view->Handle(), i, 0));
    return rows;
  }
  StringList Stored() const {
    StringList names;
    for (const auto& w : list) names.push_back(w->keywords);
    return names;
  }
  String CountText() const { return form.Control(u"FilterLabel")->Text(); }
  // A key pressed in the real list view, as the user presses it.
  void PressInList(WORD vk) {
    ::SendMessageW(view->Handle(), WM_KEYDOWN, vk, 0);
    ::SendMessageW(view->Handle(), WM_KEYUP, vk, 0);
  }
  // Text typed into the filter edit: the edit filters on the key's release.
  void TypeFilter(const String& text) {
    filter->SetText(text);
    ::SendMessageW(filter->Handle(), WM_KEYUP, 'A', 0);
  }
  void ClickNew() {
    ::SendMessageW(form.Control(u"NewKeywordButton")->Handle(), BM_CLICK, 0, 0);
  }
  void SelectRows(std::initializer_list<int> rows) {
    view->ClearSelection();
    for (int r : rows) view->SetSelected(r, true);
    view->SetFocusedIndex(*rows.begin());
  }

  Host host;
  TSetupForm form{host};
  TKeywordList list;
  FakeHotkeys hotkeys;
  FakeEditor editor;
  TSettings settings;
  std::unique_ptr<TKeywordPage> page;
  TListView* view = nullptr;
  TEdit* filter = nullptr;
};

// The hint under the command fields names the separator of the settings.
TEST_F(KeywordListPage, CommandHelpNamesTheSeparator) {
  settings.separator = u"&&&";
  Open({{u"a"}});
  EXPECT_EQ(form.Control(u"CommandHelpLabel")->Text(), u"Hint: Separate more commands using &&&");
}

TEST_F(KeywordListPage, RowsShowTheColumnsAndTheCount) {
  Open({{u"mail,m", u"the post", u"work office", 2, 'M', 2}, {u"notes"}});
  ASSERT_EQ(view->ColumnCount(), 8);
  const char16_t* captions[] = {u"Keywords", u"Comment", u"Command", u"Parameters",
                                u"Start in", u"Hotkey", u"Tags", u"More"};
  for (int c = 0; c < 8; ++c) EXPECT_EQ(qxtest::ListColumnCaption(view->Handle(), c), captions[c]);
  EXPECT_EQ(Rows(), (StringList{u"mail,m", u"notes"}));
  EXPECT_EQ(qxtest::ListSubItem(view->Handle(), 0, 1), u"the post");
  EXPECT_EQ(qxtest::ListSubItem(view->Handle(), 0, 5), u"CTRL+M");
  EXPECT_EQ(qxtest::ListSubItem(view->Handle(), 0, 6), u"work office");
  EXPECT_EQ(qxtest::ListSubItem(view->Handle(), 0, 7), u"perm2");
  EXPECT_EQ(qxtest::ListSubItem(view->Handle(), 1, 5), u"");
  EXPECT_EQ(CountText(), u"2 items. Hint: Right-click/ctrl+space for filters.");
  EXPECT_TRUE(qxtest::ListMultiSelect(view->Handle()));
  // The columns share the list's width.
  RECT r{};
  ::GetClientRect(view->Handle(), &r);
  int sum = 0;
  for (int c = 0; c < 8; ++c) sum += qxtest::ListColumnWidth(view->Handle(), c);
  EXPECT_NEAR(sum, r.right, 2);
}

// Del deletes every selected keyword and its hotkey, selects the row that took
// the focused row's place, and the count follows; the last delete empties the editor.
TEST_F(KeywordListPage, DeleteRemovesKeywordsAndHotkeys) {
  Open({{u"a"}, {u"b"}, {u"c"}, {u"d"}});
  SelectRows({1, 2});
  PressInList(VK_DELETE);
  EXPECT_EQ(Stored(), (StringList{u"a", u"d"}));
  EXPECT_EQ(Rows(), (StringList{u"a", u"d"}));
  EXPECT_EQ(hotkeys.removed, (StringList{u"b", u"c"}));
  EXPECT_EQ(view->ItemIndex(), 1);
  PressInList(VK_DELETE);
  EXPECT_EQ(CountText(), u"1 item. Hint: Right-click/ctrl+space for filters.");
  view->SetItemIndex(0);
  PressInList(VK_DELETE);
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(CountText(), u"0 items. Hint: Right-click/ctrl+space for filters.");
  ASSERT_FALSE(editor.shown.empty());
  EXPECT_EQ(editor.shown.back(), nullptr);
  // Nothing selected: nothing happens.
  PressInList(VK_DELETE);
  EXPECT_EQ(hotkeys.removed.size(), 4u);
}

TEST_F(KeywordListPage, SortOrdersOfTheWholeListAndOfAFilteredView) {
  Open({{u"zeta", u"same", u"t"}, {u"empty", u"", u"t"}, {u"alpha", u"same"}, {u"?help", u"a", u"t"}});
  page->Editor().ColumnClick(1);  // "Comment": empty last, ties by name; the stored order changes
  EXPECT_EQ(Stored(), (StringList{u"?help", u"alpha", u"zeta", u"empty"}));
  EXPECT_EQ(Rows(), Stored());
  EXPECT_EQ(view->ItemIndex(), 0);
  page->Run(TKeywordCommand::SortAll);
  EXPECT_EQ(Stored(), (StringList{u"alpha", u"empty", u"zeta", u"?help"}));

  // A filtered view sorts its rows only; the same column again reverses them.
  TypeFilter(u"tag:t");
  EXPECT_EQ(Rows(), (StringList{u"empty", u"zeta", u"?help"}));
  page->Editor().ColumnClick(0);
  EXPECT_EQ(Rows(), (StringList{u"?help", u"empty", u"zeta"}));
  page->Editor().ColumnClick(0);
  EXPECT_EQ(Rows(), (StringList{u"zeta", u"empty", u"?help"}));
  EXPECT_EQ(Stored(), (StringList{u"alpha", u"empty", u"zeta", u"?help"}));
}

// F5 and F6 move the selected keyword in the stored list; in a filtered view
// past the neighbouring row, which may lie several keywords away.
TEST_F(KeywordListPage, MoveUpAndDownInBothViews) {
  Open({{u"a", u"", u"x"}, {u"b"}, {u"c", u"", u"x"}, {u"d", u"", u"x"}});
  view->SetItemIndex(1);
  PressInList(VK_F5);
  EXPECT_EQ(Stored(), (StringList{u"b", u"a", u"c", u"d"}));
  EXPECT_EQ(view->ItemIndex(), 0);
  PressInList(VK_F5);  // already first
  EXPECT_EQ(Stored(), (StringList{u"b", u"a", u"c", u"d"}));
  view->SetItemIndex(3);
  PressInList(VK_F6);  // already last
  EXPECT_EQ(Stored(), (StringList{u"b", u"a", u"c", u"d"}));

  TypeFilter(u"tag:x");
  ASSERT_EQ(Rows(), (StringList{u"a", u"c", u"d"}));
  view->SetItemIndex(1);
  PressInList(VK_F5);  // "c" goes to where "a" is
  EXPECT_EQ(Stored(), (StringList{u"b", u"c", u"a", u"d"}));
  EXPECT_EQ(Rows(), (StringList{u"c", u"a", u"d"}));
  EXPECT_EQ(view->ItemIndex(), 0);
  EXPECT_EQ(filter->Text(), u"tag:x");
  PressInList(VK_F6);
  EXPECT_EQ(Stored(), (StringList{u"b", u"a", u"c", u"d"}));
  EXPECT_EQ(view->ItemIndex(), 1);
}

// A cut keyword comes back whole, under its own name, and with its hotkey;
// Paste is then off. A copy comes back as "copy_" clones, as often as wanted.
TEST_F(KeywordListPage, CutAndPasteKeepTheKeywordCopyPastesClones) {
  Open({{u"a"}, {u"b", u"bee", u"t1 t2", 3, 'B', 6}, {u"c"}});
  TExeWord& b = *list[1];
  b.command = u"cmd.exe";
  b.parameters = u"/c dir";
  b.path = u"C:\\";
  b.open = 2;
  b.runas = true;
  b.iconpath = u"x.ico";
  TExeWord original;
  original.Clone(b);

  EXPECT_FALSE(page->PasteEnabled());
  view->SetItemIndex(1);
  page->Run(TKeywordCommand::Cut);
  EXPECT_EQ(Stored(), (StringList{u"a", u"c"}));
  EXPECT_EQ(hotkeys.removed, StringList{u"b"});
  EXPECT_TRUE(page->PasteEnabled());
  view->SetItemIndex(0);
  page->Run(TKeywordCommand::Paste);
  EXPECT_EQ(Stored(), (StringList{u"b", u"a", u"c"}));
  const TExeWord& pasted = *list[0];
  for (auto field : {&TExeWord::keywords, &TExeWord::comment, &TExeWord::group, &TExeWord::command,
                     &TExeWord::parameters, &TExeWord::path, &TExeWord::iconpath})
    EXPECT_EQ(pasted.*field, original.*field);
  EXPECT_EQ(pasted.permissionlevel, 3);
  EXPECT_EQ(pasted.key, 'B');
  EXPECT_EQ(pasted.keymod, 6);
  EXPECT_EQ(pasted.open, 2);
  EXPECT_TRUE(pasted.runas);
  EXPECT_EQ(hotkeys.added, StringList{u"b"});
  EXPECT_FALSE(page->PasteEnabled());
  EXPECT_EQ(qxtest::ListSubItem(view->Handle(), view->ItemIndex(), 0), u"b");
  // The pasted keyword goes to the editor's name field.
  ASSERT_EQ(editor.edited.size(), 1u);
  EXPECT_EQ(editor.edited[0], list[0]);
  page->Run(TKeywordCommand::Paste);  // the cut is used up
  EXPECT_EQ(list.Count(), 3);

  SelectRows({1, 2});
  page->Run(TKeywordCommand::Copy);
  view->SetItemIndex(0);
  page->Run(TKeywordCommand::Paste);
  page->Run(TKeywordCommand::Paste);
  EXPECT_EQ(Stored(), (StringList{u"copy_a", u"copy_c", u"copy_a", u"copy_c", u"b", u"a", u"c"}));
  EXPECT_TRUE(page->PasteEnabled());
}

// Ctrl+D puts a "copy_" clone after the focused keyword; Add puts "new..."
// there and hands it to the editor to be named.
TEST_F(KeywordListPage, DuplicateAndAddInsertAfterTheFocusedRow) {
  Open({{u"a"}, {u"b", u"", u"", -1, 'K', 2}, {u"c"}});
  view->SetItemIndex(1);
  page->Run(TKeywordCommand::Duplicate);
  EXPECT_EQ(Stored(), (StringList{u"a", u"b", u"copy_b", u"c"}));
  EXPECT_EQ(list[2]->key, 'K');
  EXPECT_EQ(hotkeys.added, StringList{u"copy_b"});
  EXPECT_EQ(qxtest::ListSubItem(view->Handle(), view->ItemIndex(), 0), u"copy_b");

  view->SetItemIndex(0);
  PressInList(VK_INSERT);
  EXPECT_EQ(Stored(), (StringList{u"a", u"new...", u"b", u"copy_b", u"c"}));
  ASSERT_EQ(editor.edited.size(), 1u);
  EXPECT_EQ(editor.edited[0], list[1]);
  EXPECT_EQ(view->ItemIndex(), 1);
  // In a filtered view the new row joins the subset under the focused row.
  TypeFilter(u"copy_");
  view->SetItemIndex(0);
  ClickNew();
  EXPECT_EQ(Rows(), (StringList{u"copy_b", u"new..."}));
  EXPECT_EQ(filter->Text(), u"copy_");
}

TEST_F(KeywordListPage, EnableAndDisableFollowTheHotkeys) {
  Open({{u"a", u"", u"", -1, 'A', 2}, {u"b", u"", u"", -1, 'B', 2}});
  SelectRows({0, 1});
  page->Run(TKeywordCommand::EnableDisable);
  EXPECT_TRUE(list[0]->disabled);
  EXPECT_TRUE(list[1]->disabled);
  EXPECT_EQ(hotkeys.removed, (StringList{u"a", u"b"}));
  view->SetItemIndex(1);
  page->Run(TKeywordCommand::EnableDisable);
  EXPECT_TRUE(list[0]->disabled);
  EXPECT_FALSE(list[1]->disabled);
  EXPECT_EQ(hotkeys.added, StringList{u"b"});
  // The list finds enabled keywords by name again.
  EXPECT_EQ(list.FindByName(u"b", true), list[1]);
  EXPECT_EQ(list.FindByName(u"a", true), nullptr);
}

// The filter language on the real edit: the rows shown, the edit's colour
// and the Clear button; emptying the edit shows every keyword again.
TEST_F(KeywordListPage, FilterShowsTheMatchingRows) {
  Open({{u"mail", u"", u"work"}, {u"news", u"", u"home"}, {u"wiki", u"", u"workshop", 2},
        {u"bank", u"", u"", 4}, {u"mall", u"", u"", 2}});
  auto* clear = form.ControlAs<TButton>(u"ClearFilterButton");
  EXPECT_FALSE(clear->Enabled());
  const struct {
    const char16_t* text;
    StringList rows;
  } cases[] = {
      {u"tag:work", {u"mail", u"wiki"}},
      {u"tag:\"work\"", {u"mail"}},
      {u"tag:\"\"", {u"bank", u"mall"}},
      {u"tag:", {u"mail", u"news", u"wiki"}},
      {u"perm:2", {u"wiki", u"mall"}},
      {u"perm:-1", {u"mail", u"news"}},
      {u"perm:", {u"wiki", u"bank", u"mall"}},
      {u"ma", {u"mail", u"mall"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    TypeFilter(c.text);
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(CountText(), ListCountText(int(c.rows.size())));
    EXPECT_TRUE(clear->Enabled());
    EXPECT_TRUE(page->Editor().FilterActive());
  }
  TypeFilter(u"");
  EXPECT_EQ(Rows().size(), 5u);
  EXPECT_FALSE(clear->Enabled());
  TypeFilter(u"perm:4");
  ::SendMessageW(clear->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(Rows().size(), 5u);
  EXPECT_EQ(filter->Text(), u"");
  EXPECT_FALSE(page->Editor().FilterActive());
}

// Deleting in a filtered view keeps the subset; under the default filter the
// edit is empty, and the view must still drop the deleted rows.
TEST_F(KeywordListPage, DeleteInAFilteredViewKeepsTheFilter) {
  settings.defaultfilter = u"tag:t";
  Open({{u"a", u"", u"t"}, {u"b"}, {u"c", u"", u"t"}});
  EXPECT_EQ(Rows(), (StringList{u"a", u"c"}));
  EXPECT_EQ(filter->Text(), u"");
  view->SetItemIndex(0);
  PressInList(VK_DELETE);
  EXPECT_EQ(Stored(), (StringList{u"b", u"c"}));
  EXPECT_EQ(Rows(), StringList{u"c"});
  EXPECT_EQ(view->Data(0), reinterpret_cast<LPARAM>(list[1]));

  settings.defaultfilter.clear();
  page->Editor().RedrawWordList();
  TypeFilter(u"b");
  view->SetItemIndex(0);
  PressInList(VK_DELETE);
  EXPECT_EQ(Rows(), StringList{});
  EXPECT_EQ(filter->Text(), u"b");
  EXPECT_TRUE(page->Editor().FilterActive());
}

TEST_F(KeywordListPage, CurrentWordSelectsTheNamedKeyword) {
  Open({{u"alpha"}, {u"beta,b"}, {u"gamma"}});
  page->Editor().GetCurrentWord(u"-k B", nullptr, false);
  EXPECT_EQ(view->ItemIndex(), 1);
  page->Editor().GetCurrentWord(u"gamma some words", nullptr, false);
  EXPECT_EQ(view->ItemIndex(), 2);
  page->Editor().GetCurrentWord(u"unknown", nullptr, false);
  EXPECT_EQ(view->ItemIndex(), 2);
}

// The list's export entry hands the selected keywords to the importer page,
// which then replaces the tabs.
TEST_F(KeywordListPage, ExportOfTheSelectionStartsTheImporterPage) {
  struct NoImports : ImporterHost, ImportSourcePort {
    FakeHotkeys* hotkeys;
    HotkeyPort& KeywordHotkeys() override { return *hotkeys; }
    ImportSourcePort& ImportNet() override { return *this; }
    String RunConfiguredImport() override { return {}; }
    bool IsInternetConnected() override { return false; }
    String EnrichLazyUrl(const String& url) override { return url; }
    bool DownloadToFile(const String&, const String&) override { return false; }
  } importHost;
  importHost.hotkeys = &hotkeys;
  Open({{u"a"}, {u"b"}, {u"c"}});
  TImporterView importer(form, importHost, list);
  importer.Build();
  page->SetImporter(&importer);
  SelectRows({1, 2});
  page->Run(TKeywordCommand::ExportSelected);
  EXPECT_EQ(form.Pages().ActivePageIndex(), 3);
  ASSERT_EQ(importer.Page().Rows().size(), 2u);
  EXPECT_EQ(importer.Page().Rows()[0].text, u"b");
  EXPECT_EQ(importer.Page().Rows()[1].text, u"c");
}

}  // namespace
