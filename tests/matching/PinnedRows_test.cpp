// Pinning from the line and the list, moving pinned rows, and dropped files.
#include "matching/PinnedRows.h"

#include <gtest/gtest.h>

namespace {

using namespace qx;

// The command window's list: an optional header, the pinned rows, then other rows.
struct FakeList : PinnedRowsPort {
  // Borrowed from the fixture and set in Make. Rebuild dereferences it without a check, so it must
  // be set before the first Rebuild or RefreshList.
  TShellItemList* pinned = nullptr;
  bool header = false;
  std::vector<String> extra;  // rows after the pinned section
  std::vector<String> rows;
  // An index into rows, so the header counts: with it, the first pinned entry is row 1, otherwise
  // row 0. It is -1 until something is selected, and Rebuild leaves it alone even when the rows
  // shift.
  int selected = -1;
  String input;
  std::vector<std::string> log;

  // The rows are copies of the pinned texts. A change to the pinned list therefore shows here only
  // after another Rebuild, which lets a test notice a missing refresh.
  void Rebuild() {
    rows.clear();
    if (header) rows.push_back(u"==== Pinned");
    for (const auto& r : *pinned) rows.push_back(r.text);
    rows.insert(rows.end(), extra.begin(), extra.end());
  }
  // Takes the first match, so a pinned row wins over a later row with the same text. With no match
  // the old selection stays.
  void Select(const String& text) {
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i] == text) {
        selected = static_cast<int>(i);
        return;
      }
  }

  bool CommandWindowExists() override { return true; }
  bool CommandWindowVisible() override { return true; }
  bool PinnedShown() override { return true; }
  int SelectedRow() override { return selected; }
  int ListRowCount() override { return static_cast<int>(rows.size()); }
  String RowText(int row) override { return rows[static_cast<size_t>(row)]; }
  // No row carries an object, so in these tests a row can only be told by its text.
  const TListObject* RowObject(int) override { return nullptr; }
  String InputText() override { return input; }
  void RefreshList() override { Rebuild(); log.push_back("Refresh"); }
  bool ListCanFocus() override { return true; }
  // Stores the row unchecked and logs nothing; tests see a wrong row through selected or
  // Selected().
  void FocusListAndSelect(int row) override { selected = row; }
  void Toast(const String& t) override { log.push_back("Toast " + ToUtf8(t)); }
  void ResetCurrentSearch(bool clear) override { log.push_back(clear ? "Reset clear" : "Reset"); }
};

struct PinFixture : ::testing::Test {
  TSettings settings;
  TShellItemList pinned;
  std::unique_ptr<TListObject> current;
  FakeList list;
  // Declared last and so destroyed first, while the settings, lists and current object whose
  // addresses it was given still exist.
  std::unique_ptr<TPinnedRows> pins;

  // The setting and the fake's header must agree, or row numbers and pinned positions would be off
  // by one. With the header and a, b, c the list is: 0 header, 1 to 3 pinned, 4 "other one", 5
  // "other two".
  void Make(bool bothHeaders, std::initializer_list<const char16_t*> entries) {
    settings.comboheaders = bothHeaders;
    settings.pinnedheader = true;
    for (auto* e : entries) pinned.Add(e);
    list.pinned = &pinned;
    list.header = bothHeaders;
    list.extra = {u"other one", u"other two"};
    list.Rebuild();
    // The address of current is handed over, not its value, so a test can still set the object
    // after Make.
    pins = std::make_unique<TPinnedRows>(PinnedRowsData{&settings, &pinned, &current}, list);
  }
  // Needs a valid selection: -1 would index far outside rows.
  String Selected() const { return list.rows[static_cast<size_t>(list.selected)]; }
  std::vector<String> Order() const {
    std::vector<String> out;
    for (const auto& r : pinned) out.push_back(r.text);
    return out;
  }
};

// The blanks around the name are dropped before pinning. A second pin from the line does not
// unpin; it only reports the entry, and the list keeps one copy.
TEST_F(PinFixture, PinningTheLineTwice) {
  Make(false, {});
  list.input = u"  notepad ";
  pins->PinFromInputMenu = true;
  pins->TogglePinCurrent(true);
  pins->TogglePinCurrent(true);
  EXPECT_EQ(list.log, (std::vector<std::string>{"Toast Pinned: notepad", "Toast Already pinned"}));
  EXPECT_EQ(Order(), (std::vector<String>{u"notepad"}));
}

TEST_F(PinFixture, FuzzyKeywordSuggestionPinsItsName) {
  Make(false, {});
  auto fuzzy = std::make_unique<TMyFuzzyItem>();
  auto word = std::make_unique<TExeWord>();
  word->keywords = u"Editor,ed";
  // Ownership passes from word to fuzzy and then to current, so both local pointers are empty
  // afterwards.
  fuzzy->obj = std::move(word);
  current = std::move(fuzzy);
  list.input = u"edt";
  pins->PinFromInputMenu = true;
  pins->TogglePinCurrent(true);
  // Neither the typed "edt" nor the whole keyword text is pinned, but the first name of
  // "Editor,ed" in lower case.
  EXPECT_EQ(Order(), (std::vector<String>{u"editor"}));
}

TEST_F(PinFixture, ListPinAndUnpinSelectTheRightRow) {
  Make(true, {u"a", u"b", u"c"});
  pins->PinFromInputMenu = true;  // the list's command clears it
  list.Select(u"other one");
  pins->TogglePinCurrent(false);
  EXPECT_FALSE(pins->PinFromInputMenu);
  EXPECT_EQ(Selected(), u"other one");  // the new last pinned row, row 4 under the header
  EXPECT_EQ(list.selected, 4);

  // The text now stands in rows 4 and 5, pinned and ordinary. Select finds row 4 first, so this
  // call unpins, and the selection goes to row 3, "c".
  list.Select(u"other one");  // now a pinned row: unpinned, the row above is selected
  pins->TogglePinCurrent(false);
  EXPECT_EQ(Order(), (std::vector<String>{u"a", u"b", u"c"}));
  EXPECT_EQ(Selected(), u"c");

  // Removing "a" from row 1 moves "b" up into that row, so the selected row number stays 1.
  list.Select(u"a");  // still a pinned row at the same place
  pins->TogglePinCurrent(false);
  EXPECT_EQ(Selected(), u"b");

  list.log.clear();
  list.selected = 0;  // the header row is never pinned
  pins->TogglePinCurrent(false);
  EXPECT_TRUE(list.log.empty());
}

TEST_F(PinFixture, UnpinningTheLastEntryClearsTheLine) {
  Make(false, {u"only"});
  list.Select(u"only");
  pins->TogglePinCurrent(false);
  EXPECT_TRUE(pinned.IsEmpty());
  // The two other rows are still listed, yet the search is reset once no pinned entry is left.
  EXPECT_EQ(list.log.back(), "Reset clear");
}

TEST_F(PinFixture, MovingRows) {
  Make(true, {u"a", u"b", u"c"});
  list.Select(u"b");
  pins->MoveSelectedPinned(true, 1);  // to the top: list row 1 under the header
  EXPECT_EQ(Order(), (std::vector<String>{u"b", u"a", u"c"}));
  EXPECT_EQ(list.selected, 1);

  pins->MoveSelectedPinned(false, 0);  // one step down
  EXPECT_EQ(Order(), (std::vector<String>{u"a", u"b", u"c"}));
  EXPECT_EQ(Selected(), u"b");

  // "b" goes from row 2 to row 3, the last pinned row, and stays above "other one" in row 4.
  pins->MoveSelectedPinned(false, 2);
  EXPECT_EQ(Order(), (std::vector<String>{u"a", u"c", u"b"}));
  EXPECT_EQ(Selected(), u"b");

  list.Select(u"other two");  // not pinned: down does nothing
  list.log.clear();
  pins->MoveSelectedPinned(false, 0);
  EXPECT_TRUE(list.log.empty());
}

TEST_F(PinFixture, MovingToTheLastListRowStillRefreshes) {
  Make(false, {u"a", u"b"});
  // Without the extra rows, the last pinned row is also the last row of the whole list. Make has
  // already built the rows, so they are built again.
  list.extra.clear();
  list.Rebuild();
  list.Select(u"a");
  pins->MoveSelectedPinned(false, 2);
  EXPECT_EQ(list.rows, (std::vector<String>{u"b", u"a"}));  // the list shows the new order
  EXPECT_EQ(Selected(), u"a");
}

// --- dropped files ------------------------------------------------------------------

TEST(DroppedFiles, DefaultKeywordFromPath) {
  // Blanks are removed and letters lowered. In the cases below, a backslash, a slash or a colon is
  // enough to give the placeholder instead.
  EXPECT_EQ(DefaultKeywordFromPath(u"My Tool"), u"mytool");
  EXPECT_EQ(DefaultKeywordFromPath(u"c:\\x"), u"new...");
  EXPECT_EQ(DefaultKeywordFromPath(u"a/b"), u"new...");
  EXPECT_EQ(DefaultKeywordFromPath(u"a:b"), u"new...");
}

struct FakeDrop : DropPort {
  // Empty stands for a shortcut that cannot be read. The path is ignored, so one value answers for
  // every file.
  std::optional<TShortcut> link;
  String editorKeywords = u"new...";
  TExeWord filled;
  bool filledKeywords = false;
  std::vector<std::string> log;

  std::optional<TShortcut> ReadShortcut(const String&) override { return link; }
  void ImportKeywordFile(const String& p) override { log.push_back("Import " + ToUtf8(p)); }
  void RestoreStartFolder() override { log.push_back("StartFolder"); }
  String EditorKeywordsField() override { return editorKeywords; }
  void FillEditorFields(const TExeWord& w, bool withKeywords) override {
    // The word comes by reference, so it is cloned for the checks made after GetDrag has returned.
    filled.Clone(w);
    filledKeywords = withKeywords;
    log.push_back("Fill " + ToUtf8(w.command));
  }
  void AddKeywordToDialog(const TExeWord& w) override { log.push_back("Add " + ToUtf8(w.command)); }
};

TEST(DroppedFiles, ShortcutBecomesKeyword) {
  FakeDrop drop;
  drop.link = DropPort::TShortcut{u"c:\\apps\\tool.exe", u"c:\\apps", u"--fast"};
  const std::unique_ptr<TExeWord> word = KeywordFromDroppedFile(u"c:\\links\\My Tool.lnk", drop);
  ASSERT_TRUE(word);
  // Keyword and comment come from the shortcut's own file name without its extension, not from the
  // target tool.exe.
  EXPECT_EQ(word->keywords, u"mytool");
  EXPECT_EQ(word->comment, u"My Tool");
  EXPECT_EQ(word->command, u"c:\\apps\\tool.exe");
  EXPECT_EQ(word->path, u"c:\\apps");
  EXPECT_EQ(word->parameters, u"--fast");

  FakeDrop broken;  // an unreadable shortcut gives no keyword, in the editor neither
  EXPECT_FALSE(KeywordFromDroppedFile(u"c:\\links\\x.lnk", broken));
  EXPECT_TRUE(GetDrag(u"c:\\links\\x.lnk", TEditorDrop::KeywordList, broken));
  EXPECT_TRUE(GetDrag(u"c:\\links\\x.lnk", TEditorDrop::Fields, broken));
  EXPECT_TRUE(broken.log.empty());
}

TEST(DroppedFiles, KeywordFilesImportOnlyInTheDialogsList) {
  FakeDrop reader;
  const std::unique_ptr<TExeWord> onLine = KeywordFromDroppedFile(u"c:\\x\\Set.QKW", reader);
  ASSERT_TRUE(onLine);
  EXPECT_EQ(onLine->command, u"c:\\x\\Set.QKW");
  EXPECT_EQ(onLine->keywords, u"set");

  FakeDrop onList;
  // The import is the one case here where GetDrag returns false; the upper-case extension is
  // recognised too.
  EXPECT_FALSE(GetDrag(u"c:\\x\\Set.QKW", TEditorDrop::KeywordList, onList));
  EXPECT_EQ(onList.log, (std::vector<std::string>{"Import c:\\x\\Set.QKW", "StartFolder"}));

  FakeDrop onFields;
  EXPECT_TRUE(GetDrag(u"c:\\x\\Set.QKW", TEditorDrop::Fields, onFields));
  EXPECT_EQ(onFields.log, (std::vector<std::string>{"Fill c:\\x\\Set.QKW"}));

  FakeDrop file;
  EXPECT_TRUE(GetDrag(u"c:\\x\\a b.txt", TEditorDrop::KeywordList, file));
  EXPECT_EQ(file.log, (std::vector<std::string>{"Add c:\\x\\a b.txt"}));
}

// The command is replaced in both drops, but the keywords are filled only while the field still
// holds "new...". A name such as "mine" survives.
TEST(DroppedFiles, EditorFieldsKeepANamedKeyword) {
  FakeDrop drop;
  drop.editorKeywords = u"mine";
  GetDrag(u"c:\\x\\tool.exe", TEditorDrop::Fields, drop);
  EXPECT_EQ(drop.filled.command, u"c:\\x\\tool.exe");
  EXPECT_FALSE(drop.filledKeywords);
  drop.editorKeywords = u"new...";
  GetDrag(u"c:\\x\\tool.exe", TEditorDrop::Fields, drop);
  EXPECT_TRUE(drop.filledKeywords);
}

}  // namespace
