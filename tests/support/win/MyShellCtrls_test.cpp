#include "support/win/MyShellCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/TempDir.h"
#include "store/Index.h"
#include "support/TextFile.h"
#include "support/tools.h"
#include "ui/WinText.h"

using namespace qx;

namespace {

// The calling thread joins COM for each test, as the program's threads do.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    AppClosing = false;
    ScanStopRequested = false;
  }
  void TearDown() override { ::CoUninitialize(); }

  // A small tree in the test's own folder: a.lnk, b.txt, sub\c.lnk.
  String MakeTree() {
    const String root = dir_.str();
    EXPECT_TRUE(WriteFileBytes(root + u"a.lnk", "x"));
    EXPECT_TRUE(WriteFileBytes(root + u"b.txt", "x"));
    EXPECT_TRUE(ForceDirectories(root + u"sub"));
    EXPECT_TRUE(WriteFileBytes(root + u"sub\\c.lnk", "x"));
    return root.substr(0, root.size() - 1);
  }

  qxtest::TempDir dir_;
};

struct Invoked {
  int calls = 0;
  String verb;
  String path;
};
Invoked g_invoked;

BOOL RecordInvoke(SHELLEXECUTEINFOW* info) {
  ++g_invoked.calls;
  g_invoked.verb = info->lpVerb ? FromW(info->lpVerb) : String();
  wchar_t path[MAX_PATH] = {};
  if (::SHGetPathFromIDListW(static_cast<LPCITEMIDLIST>(info->lpIDList), path)) g_invoked.path = FromW(path);
  return TRUE;
}

String MenuText(HMENU menu, int pos) {
  wchar_t text[128] = {};
  if (::GetMenuStringW(menu, static_cast<UINT>(pos), text, 128, MF_BYPOSITION) == 0) return u"-";
  return FromW(text);
}

}  // namespace

TEST_F(ShellTest, RootsOpenByNameOrPath) {
  String error;
  EXPECT_FALSE(OpenRootFolder(u"", false, &error));
  EXPECT_EQ(error, u"Error setting path: \"\"");
  EXPECT_FALSE(OpenRootFolder(u"Q:\\no\\such\\folder", false, &error));
  EXPECT_EQ(error, u"Error setting path: \"Q:\\no\\such\\folder\"");

  auto drive = OpenRootFolder(u"C:", false);
  ASSERT_TRUE(drive);
  EXPECT_TRUE(SameText(drive->PathName(), u"C:\\"));
  EXPECT_TRUE(drive->IsFolder());

  auto desktop = OpenRootFolder(u"rfDesktop", false);
  ASSERT_TRUE(desktop);
  EXPECT_TRUE(desktop->ShellFolder());

  // A view keeps its last good root when a new one fails.
  TMyShellView view;
  view.Root = MakeTree();
  ASSERT_TRUE(view.Populate());
  EXPECT_EQ(view.Count(), 3);
  const String good = view.Root;
  view.Root = u"";
  EXPECT_FALSE(view.Populate(&error));
  EXPECT_EQ(view.Root, good);
}

TEST_F(ShellTest, FileAndShellScansOfATree) {
  const String root = MakeTree();
  TWinShellScanPort port;
  for (int mode : {0, 1, 1000}) {
    TShellItemList list;
    TScanTarget target(list);
    TScanRequest r;
    r.folder = root;
    r.subdirs = true;
    r.extensions = u".lnk";
    const int visited = ScanFolderItems(r, target, {port, {mode, true, false}, nullptr});
    EXPECT_EQ(visited, 4) << mode;
    ASSERT_EQ(list.Count(), 2) << mode;
    StringList paths;
    for (const auto& row : list) {
      const TMyShellItem& item = *row.obj;
      paths.push_back(LowerCase(item.path));
      EXPECT_EQ(item.ps.substr(0, 1), "R") << mode;
      EXPECT_GE(item.liconid, 0) << mode;
      // The identity finds the item again through its root.
      TMyShellItem copy = item;
      copy.liconid = -2;
      LoadShellItemIcons(copy.ShellRef(), true, copy.liconid, copy.title);
      EXPECT_GE(copy.liconid, 0) << ToUtf8(item.path);
      const auto pidl = ShellIdentityToPIDL(item.ps);
      ASSERT_TRUE(pidl);
      auto folder = OpenRootFolder(item.root, true);
      ASSERT_TRUE(folder);
      TMyShellFolder child(folder.get(), ClonePidl(reinterpret_cast<LPCITEMIDLIST>(pidl->data())), {});
      EXPECT_TRUE(SameText(child.PathName(), item.path));
    }
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (StringList{LowerCase(root + u"\\a.lnk"), LowerCase(root + u"\\sub\\c.lnk")})) << mode;

    // Scanning again into the same list adds nothing.
    TScanTarget again(list);
    ScanFolderItems(r, again, {port, {mode, true, false}, nullptr});
    EXPECT_EQ(list.Count(), 2) << mode;
  }
}

TEST_F(ShellTest, PlacesItemsCarryTheirAbsoluteIdentity) {
  TShellItemList list;
  TScanTarget target(list);
  AddPlacesItem(u"rfDesktop", target, {});
  AddPlacesItem(u"", target, {});  // swallowed
  ASSERT_EQ(list.Count(), 1);
  const TMyShellItem& item = *list.Objects(0);
  EXPECT_EQ(item.ps.substr(0, 1), "A");
  EXPECT_EQ(item.title, u"Places");
  EXPECT_EQ(item.root, u"rfDesktop");
  EXPECT_EQ(list.Strings(0), item.name + u"Places");
  TShellOptions noIcons;
  noIcons.noIconLookup = true;
  TShellItemList other;
  TScanTarget otherTarget(other);
  AddPlacesItem(u"rfPersonal", otherTarget, noIcons);
  ASSERT_EQ(other.Count(), 1);
  EXPECT_EQ(other.Objects(0)->liconid, -2);
}

TEST_F(ShellTest, RunningAnItemFindsItAmongItsRootsChildren) {
  const String root = MakeTree();
  SetShellInvoke(&RecordInvoke);
  g_invoked = {};
  TMyShellItem item;
  item.root = root;
  item.path = root + u"\\b.txt";
  item.name = u"renamed";  // found by its existing path
  EXPECT_EQ(ExecuteShellItem(item.ShellRef(), true, {}), 33);
  EXPECT_EQ(g_invoked.calls, 1);
  EXPECT_EQ(g_invoked.verb, u"runas");
  EXPECT_TRUE(SameText(g_invoked.path, item.path));
  EXPECT_TRUE(SameText(GetShellItemPath(item.ShellRef(), {}), u"")) << "exact name needed";

  item.path = root + u"\\gone.txt";
  EXPECT_EQ(ExecuteShellItem(item.ShellRef(), false, {}), 0);
  item.root = u"";
  EXPECT_EQ(ExecuteShellItem(item.ShellRef(), false, {}), 0);
  EXPECT_EQ(g_invoked.calls, 1);
  SetShellInvoke(nullptr);
}

TEST_F(ShellTest, PinEntriesGoBeforeTheLastShellEntry) {
  auto shellMenu = [] {
    HMENU m = ::CreatePopupMenu();
    ::AppendMenuW(m, MF_STRING, 1, L"Open");
    ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(m, MF_STRING, 2, L"Properties");
    return m;
  };
  HMENU unpinned = shellMenu();
  AddPinEntries(unpinned, -1, 3);
  ASSERT_EQ(::GetMenuItemCount(unpinned), 5);
  EXPECT_EQ(MenuText(unpinned, 2), u"Pin (Ctrl+P)");
  EXPECT_EQ(::GetMenuItemID(unpinned, 2), kMenuIdPin);
  EXPECT_EQ(MenuText(unpinned, 3), u"-");
  EXPECT_EQ(MenuText(unpinned, 4), u"Properties");
  ::DestroyMenu(unpinned);

  HMENU first = shellMenu();
  AddPinEntries(first, 0, 3);
  ASSERT_EQ(::GetMenuItemCount(first), 6);
  EXPECT_EQ(MenuText(first, 2), u"Pin: Move down (Ctrl+Down)");
  EXPECT_EQ(MenuText(first, 3), u"Unpin (Ctrl+P)");
  EXPECT_EQ(MenuText(first, 4), u"-");
  ::DestroyMenu(first);

  HMENU empty = ::CreatePopupMenu();
  AddPinEntries(empty, -1, 0);
  EXPECT_EQ(::GetMenuItemCount(empty), 1);
  ::DestroyMenu(empty);
}
