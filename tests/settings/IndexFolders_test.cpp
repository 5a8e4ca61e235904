/*
 * Covers the settings page for indexed folders and the trial scan started from it. Rows of path,
 * extensions and level are edited through a dialog port and written back to a shared list, which
 * is null when there are no rows. TTestScanState controls starting, stopping and closing, while
 * RunTestScan walks a fake folder tree and reports the paths found. The scan tests replace the
 * shell and the system with fakes, so no real folder is read.
 */
#include "settings/IndexFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "common/IndexStores.h"
#include "support/MyShellCtrlsFakes.h"

using namespace qx;
using qxtest::FakeShellTree;
using qxtest::ScanFlagsGuard;

namespace {

TEST(IndexFoldersTest, StoreScanPathsDropsCommasAndKeepsNoEmptyList) {
  // No rows give a null pointer, not an empty list, and ScanRowsOf answers null with a false
  // result; callers have to test for both.
  EXPECT_EQ(StoreScanPaths({}), nullptr);
  const auto list = StoreScanPaths({{u"C:\\a,b", u"lnk,;exe", u"1,0"}, {u"$D$\\tools", u"", u"0"}});
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  // Commas are removed, not replaced, in all three fields: "C:\a,b" becomes "C:\ab", and the level
  // "1,0" turns into "10".
  EXPECT_EQ((*list)[0].path, u"C:\\ab");
  EXPECT_EQ((*list)[0].extensions, u"lnk;exe");
  EXPECT_EQ((*list)[0].level, u"10");
  EXPECT_EQ((*list)[0].subdirs, u"");
  EXPECT_EQ((*list)[1].path, u"$D$\\tools");

  EXPECT_FALSE(ScanRowsOf(nullptr));
  EXPECT_EQ(ScanRowsOf(list.get()),
            (std::vector<TScanRow>{{u"C:\\ab", u"lnk;exe", u"10"}, {u"$D$\\tools", u"", u"0"}}));
}

// Answers the dialog with scripted edits; nullopt stands for Cancel.
struct ScriptedDialog : IndexItemDialogPort {
  // Each opening of the dialog takes one answer from the front. A test must queue enough of them,
  // because front() on an empty deque is undefined.
  std::deque<std::optional<TScanRow>> answers;
  std::vector<TScanRow> shown;
  bool EditScanRow(TScanRow& row) override {
    // Recorded before the edit, so a test can check what the page offered to the user, even when
    // the dialog is then cancelled.
    shown.push_back(row);
    auto a = answers.front();
    answers.pop_front();
    // Returning before the assignment leaves the caller's row as it was, as a cancelled dialog
    // should.
    if (!a) return false;
    row = *a;
    return true;
  }
};

TEST(IndexFoldersTest, PageAddsEditsAndDeletesRows) {
  std::unique_ptr<TScanItemList> list;
  // The page works on the caller's own pointer, so the test can watch the list being created,
  // rebuilt and set to null from outside.
  TScanFolderPage page(list);
  page.ScanPopulateListView();
  EXPECT_TRUE(page.Rows().empty());

  ScriptedDialog dlg;
  dlg.answers = {std::nullopt, TScanRow{u"C:\\x", u"lnk", u"2"}, TScanRow{u"C:\\y", u"", u"0"}};
  page.AddClick(dlg);  // cancelled
  EXPECT_EQ(list, nullptr);
  page.AddClick(dlg);
  page.AddClick(dlg);
  EXPECT_EQ(dlg.shown.front(), NewScanRow());
  EXPECT_EQ(NewScanRow(), (TScanRow{u"New path", u"lnk", u"0"}));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);

  // Double click edits the row under the last press.
  dlg.answers = {TScanRow{u"C:\\y2", u"exe", u"1"}};
  // The double click carries no row number of its own; it uses the one remembered from the last
  // press, here the second row.
  page.ListMouseDown(1);
  page.ListDoubleClick(dlg);
  EXPECT_EQ(dlg.shown.back(), (TScanRow{u"C:\\y", u"", u"0"}));
  EXPECT_EQ((*list)[1].path, u"C:\\y2");

  // On an empty area: no dialog, but the list is rebuilt from the rows.
  const size_t shownBefore = dlg.shown.size();
  // Emptied behind the page's back, so that a size of 2 afterwards can only come from the rows the
  // page still holds.
  list->clear();
  page.ListMouseDown(-1);
  page.ListDoubleClick(dlg);
  EXPECT_EQ(dlg.shown.size(), shownBefore);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->size(), 2u);

  // An index of -1 means no row is selected, and nothing is deleted.
  page.DeleteClick(-1);
  EXPECT_EQ(list->size(), 2u);
  page.DeleteClick(0);
  EXPECT_EQ((*list)[0].path, u"C:\\y2");
  page.DeleteClick(0);
  EXPECT_EQ(list, nullptr);  // no rows: no list at all
}

TEST(IndexFoldersTest, PopulateShowsAnExistingList) {
  auto list = StoreScanPaths({{u"C:\\a", u"lnk", u"0"}});
  TScanFolderPage page(list);
  page.ScanPopulateListView();
  EXPECT_EQ(page.Rows(), (std::vector<TScanRow>{{u"C:\\a", u"lnk", u"0"}}));
}

TEST(IndexFoldersTest, Texts) {
  std::vector<std::unique_ptr<TMyShellItem>> none;
  // Null items are enough here, because the counter text needs only the number of entries.
  none.push_back(nullptr);
  none.push_back(nullptr);
  const auto index = qxtest::IndexStoreOf(none);
  EXPECT_EQ(IndexCounterText(true, index.get()), u"Indexed items: indexing..");
  EXPECT_EQ(IndexCounterText(false, index.get()), u"Indexed items: 2");
  EXPECT_EQ(IndexCounterText(false, nullptr), u"Indexed items: None");

  EXPECT_EQ(TestScanResultText(3, 17), u"Items found: 3 (scanned 17)");
  EXPECT_EQ(TestScanProgressText(5, false), String(u"Scanning... items scanned: 5"));
  // No text is given before the first item is counted, nor when the second argument is true,
  // whatever the count.
  EXPECT_FALSE(TestScanProgressText(0, false));
  EXPECT_FALSE(TestScanProgressText(5, true));

  std::vector<std::unique_ptr<TMyShellItem>> items;
  for (const char16_t* p : {u"C:\\a.lnk", u"C:\\b.exe"}) items.push_back(qxtest::ShellItemAt(u"x", p));
  const auto paths = qxtest::IndexStoreOf(items);
  const TIndexViewerText v = IndexViewerText(paths.get());
  // Line breaks stand between the paths only, with none after the last, while the line count is
  // still 2.
  EXPECT_EQ(v.text, u"C:\\a.lnk\r\nC:\\b.exe");
  EXPECT_EQ(v.lines, 2);
  EXPECT_EQ(IndexViewerItemsText(v.lines), u"Items found: 2");
  EXPECT_EQ(IndexViewerText(nullptr).lines, 0);
}

TEST(IndexFoldersTest, PageOptions) {
  TSettings s;
  ApplyIndexNowBoxes(s, {false, false, false, false});
  EXPECT_FALSE(s.indexuwp);
  EXPECT_FALSE(s.scanwindowsitems);
  EXPECT_FALSE(s.cacheindex);
  // This setting is the reverse of its box: clearing the box turns the "no cache" flag on.
  EXPECT_TRUE(s.nolistprogramsiconcache);
}

// A refused close doubles as a stop request, so the window can close once Finished has been
// called. A stop asked for while nothing runs must not linger, and Start clears the request left
// from the previous run.
TEST(TestScanStateTest, CloseIsRefusedWhileRunningAndStopsTheScan) {
  TTestScanState st;
  st.RequestStop();  // nothing runs: nothing to stop
  EXPECT_FALSE(st.StopRequested());
  EXPECT_TRUE(st.CloseQuery());

  ASSERT_TRUE(st.Start());
  EXPECT_FALSE(st.Start());
  EXPECT_FALSE(st.CloseQuery());
  EXPECT_TRUE(st.StopRequested());
  EXPECT_FALSE(st.CloseQuery());  // still running: still refused
  st.Finished();
  EXPECT_TRUE(st.CloseQuery());
  ASSERT_TRUE(st.Start());
  EXPECT_FALSE(st.StopRequested());
}

// Stands in for the system during the scans: each folder exists, "$D$" expands to "C:", and the
// app and places steps add nothing.
struct NoSystem : IndexSystemPort {
  int WindowsVersionCode() override { return 20; }
  String AppDataFolder() override { return {}; }
  String ExpandPathVariables(const String& t) override { return ReplaceAll(t, u"$D$", u"C:"); }
  bool DirectoryExists(const String&) override { return true; }
  void RefreshUwpApps(const String&) override {}
  void AddPlacesItem(const String&, ScanSink&, const TScanSettings&) override {}
};

// Three levels with one shortcut at each, so the shortcuts found show how deep a scan went.
FakeShellTree Tree() {
  FakeShellTree t;
  t.Add(u"C:\\T", u"a.lnk", false);
  t.Add(u"C:\\T", u"b.exe", false);
  t.Add(u"C:\\T", u"c.txt", false);
  t.Add(u"C:\\T", u"Sub", true);
  t.Add(u"C:\\T\\Sub", u"d.lnk", false);
  t.Add(u"C:\\T\\Sub", u"Deeper", true);
  t.Add(u"C:\\T\\Sub\\Deeper", u"e.lnk", false);
  return t;
}

// Sorting both sides keeps the comparison independent of the order in which folders are visited.
StringList Sorted(StringList v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(RunTestScanTest, ExtensionsAndDepth) {
  ScanFlagsGuard guard;
  // The level counts the steps below the start folder: 0 stays in it, 1 adds d.lnk from Sub, and 5
  // goes beyond the tree and simply reaches the last folder. A "\" among the extensions asks for
  // folders too, which is why Sub itself is listed; an empty extension field accepts files and
  // folders of all kinds.
  const struct {
    TScanRow row;
    StringList found;
  } cases[] = {
      {{u"$D$\\T", u"lnk;\\;exe", u"0"}, {u"C:\\T\\Sub", u"C:\\T\\a.lnk", u"C:\\T\\b.exe"}},
      {{u"C:\\T", u"", u"0"}, {u"C:\\T\\Sub", u"C:\\T\\a.lnk", u"C:\\T\\b.exe", u"C:\\T\\c.txt"}},
      {{u"C:\\T", u"lnk", u"1"}, {u"C:\\T\\Sub\\d.lnk", u"C:\\T\\a.lnk"}},
      {{u"C:\\T", u"lnk", u"5"}, {u"C:\\T\\Sub\\Deeper\\e.lnk", u"C:\\T\\Sub\\d.lnk", u"C:\\T\\a.lnk"}},
      {{u"C:\\T", u"lnk", u"deep"}, {}},  // a level that is no number scans nothing
  };
  for (const auto& c : cases) {
    FakeShellTree tree = Tree();
    NoSystem sys;
    std::atomic<bool> stop{false};
    const TTestScanResult r = RunTestScan(c.row, TScanSettings{}, TIndexPorts{tree, sys}, stop);
    EXPECT_EQ(Sorted(r.paths), Sorted(c.found)) << ToUtf8(c.row.extensions) << " " << ToUtf8(c.row.level);
    // The scan's own set-up and tear-down reach the system's port.
    if (!c.found.empty()) {
      EXPECT_GT(tree.scans, 0);
    }
    // Checked for the row that scans nothing as well: each scan opened on the tree must be closed
    // again.
    EXPECT_EQ(tree.openScans, 0);
  }
}

// Sets the stop token once the first folder has been listed.
struct StoppingTree : FakeShellTree {
  // Must point to the test's stop token before the scan starts, because ListFolder writes through
  // it without a check.
  std::atomic<bool>* stop = nullptr;
  bool ListFolder(const String& folder, TScanKind kind, bool hidden, bool icons, bool folders,
                  TFolderListing& out) override {
    // The real listing comes first, so the stop arrives when the entries of this folder are
    // already in hand.
    const bool ok = FakeShellTree::ListFolder(folder, kind, hidden, icons, folders, out);
    stop->store(true);
    return ok;
  }
};

TEST(RunTestScanTest, StopEndsTheScanWithoutTheProgramWideFlag) {
  ScanFlagsGuard guard;
  StoppingTree tree;
  tree.Add(u"C:\\T", u"Sub", true);
  tree.Add(u"C:\\T", u"a.lnk", false);
  tree.Add(u"C:\\T\\Sub", u"d.lnk", false);
  NoSystem sys;
  std::atomic<bool> stop{false};
  tree.stop = &stop;
  // Level 3 would reach Sub, so the missing d.lnk is the work of the stop token and not of the
  // depth limit.
  const TTestScanResult r = RunTestScan({u"C:\\T", u"lnk", u"3"}, TScanSettings{}, TIndexPorts{tree, sys}, stop);
  // The first folder's own entries arrive; the sub-folder is never listed.
  EXPECT_EQ(r.paths, StringList{u"C:\\T\\a.lnk"});
  EXPECT_EQ(tree.calls.size(), 1u);
  // An index build running beside the test scan reads this flag.
  EXPECT_FALSE(ScanStopRequested.load());
}

}  // namespace
