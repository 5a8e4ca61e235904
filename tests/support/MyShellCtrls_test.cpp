#include "support/MyShellCtrlsCore.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "store/Index.h"
#include "store/IndexStore.h"
#include "support/MyShellCtrlsFakes.h"

using namespace qx;
using qxtest::FakeShellTree;
using qxtest::ScanFlagsGuard;

TEST(ShellRoots, NamesMapToFolderIdsIgnoringCase) {
  EXPECT_EQ(RootFolderId(*RootFolderFromName(u"rfDesktop")), 0);
  EXPECT_EQ(RootFolderId(*RootFolderFromName(u"RFCONTROLPANEL")), 3);
  EXPECT_EQ(RootFolderId(*RootFolderFromName(u"rfprofile")), 40);
  EXPECT_EQ(RootFolderId(*RootFolderFromName(u"rfCommonAdminTools")), 47);
  EXPECT_FALSE(RootFolderFromName(u"C:"));
  EXPECT_FALSE(RootFolderFromName(u""));
  EXPECT_FALSE(RootFolderFromName(u"rfDesktop "));
  EXPECT_EQ(ShellObjectTypes(true), 0xE0u);
  EXPECT_EQ(ShellObjectTypes(false), 0x60u);
}

TEST(ShellNames, CleanedAsTheShellReturnsThem) {
  const struct {
    String raw, clean;
  } cases[] = {
      {String(u"Notepad\0junk", 12), u"Notepad"},
      {u"?1?2 Item", u"12 Item"},
      {u"?x", u"?x"},   // no digit after "?"
      {u"?", u"?"},     // one character only
      {u"a?1", u"a?1"}, // "?" not at the start
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanShellName(c.raw), c.clean) << ToUtf8(c.raw);
}

TEST(ShellIdentity, ValidatesTheIdListBeforeUse) {
  using namespace std::string_literals;
  const struct {
    std::string bytes;
    size_t length;
  } cases[] = {
      {"\0\0"s, 2},                        // the empty list (the desktop)
      {"\x04\0ab\x03\0c\0\0"s, 9},         // two items
      {"\x04\0ab\0\0trailing"s, 6},        // bytes after the terminator are not part of it
      {"\x04\0ab"s, 0},                    // no terminator
      {"\x01\0\0\0"s, 0},                  // an item shorter than its size field
      {"\x20\0ab\0\0"s, 0},                // an item running past the end
      {"\0"s, 0},
      {""s, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ValidIdListLength(c.bytes), c.length);

  const std::string list = "\x05\0xyz\0\0"s;
  const std::string ps = ShellIdentityText('R', list);
  ASSERT_EQ(ps.substr(0, 1), "R");
  EXPECT_EQ(ShellIdentityToPIDL(ps), list);
  EXPECT_EQ(ShellIdentityToPIDL("A" + ps.substr(1)), list);
  EXPECT_EQ(ShellIdentityText('A', ""), "");
  EXPECT_FALSE(ShellIdentityToPIDL(""));
  EXPECT_FALSE(ShellIdentityToPIDL("X" + ps.substr(1)));
  EXPECT_FALSE(ShellIdentityToPIDL(ShellIdentityText('R', "\x09\0xyz\0\0"s)));
}

TEST(ShellIdentity, RandomTextsNeverGiveAListThatReadsOutOfBounds) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 5000; ++round) {
    std::string bytes(rng() % 24, '\0');
    for (auto& b : bytes) b = static_cast<char>(rng() % 5 == 0 ? 0 : rng() % 12);
    const auto pidl = ShellIdentityToPIDL(ShellIdentityText('R', bytes));
    if (!pidl) continue;
    // Walking the accepted list the way the shell does stays inside it.
    size_t pos = 0;
    while (true) {
      ASSERT_LE(pos + 2, pidl->size());
      const size_t cb = static_cast<unsigned char>((*pidl)[pos]) | static_cast<unsigned char>((*pidl)[pos + 1]) << 8;
      if (cb == 0) break;
      ASSERT_GE(cb, 2u);
      pos += cb;
    }
    EXPECT_EQ(pos + 2, pidl->size());
  }
}

TEST(ShellChildren, ChoosingTheChildThatStandsForAnItem) {
  const std::vector<TShellChildName> children = {
      {u"Report", u"C:\\Docs\\Report.docx"},
      {u"Mouse", u"::{A}\\::{Mouse-1}"},
      {u"Report", u"C:\\Docs\\Report.txt"},
      {u"Mouse", u"::{A}\\::{Mouse-2}"},
  };
  auto item = [](String name, String path) { return TShellChildName{std::move(name), std::move(path)}; };
  const struct {
    TShellChildName item;
    bool existingFile;
    int expected;
  } cases[] = {
      {item(u"report", u"c:\\docs\\report.txt"), false, 2},  // name and path ignoring case
      {item(u"Renamed", u"C:\\Docs\\Report.docx"), true, 0}, // the file by its path
      {item(u"Renamed", u"C:\\Docs\\Report.docx"), false, -1},
      // A file item never falls back to a child of the same name: with hidden
      // extensions that would be another file.
      {item(u"Report", u"C:\\Docs\\Report.pdf"), false, -1},
      // A virtual item whose identity changed: the last child of the exact name.
      {item(u"Mouse", u"::{A}\\::{Mouse-old}"), false, 3},
      {item(u"mouse", u"::{A}\\::{Mouse-old}"), false, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseShellChild(children, c.item, c.existingFile), c.expected) << ToUtf8(c.item.pathName);

  EXPECT_TRUE(RootIsItem({u"Desktop", u"C:\\Users\\Me\\Desktop"}, item(u"desktop", u"c:\\users\\me\\desktop")));
  EXPECT_FALSE(RootIsItem({u"Desktop", u"C:\\Users\\Me\\Desktop"}, item(u"Desktop", u"C:\\Other")));

  EXPECT_EQ(FindShellChild(children, item(u"Report", u"C:\\Docs\\Report.txt"), TChildMatch::Exact), 2);
  EXPECT_EQ(FindShellChild(children, item(u"Report", u"c:\\docs\\report.txt"), TChildMatch::Exact), -1);
  EXPECT_EQ(FindShellChild(children, item(u"Other", u"c:\\docs\\report.txt"), TChildMatch::ByPath), 2);
  EXPECT_EQ(FindShellChild(children, item(u"Report", u"c:\\docs\\report.txt"), TChildMatch::NameAndPath), 2);
  EXPECT_EQ(FindShellChild(children, item(u"report", u"c:\\docs\\report.txt"), TChildMatch::NameAndPath), -1);
}

TEST(ShellContextMenu, PinEntriesFollowThePinnedPosition) {
  auto ids = [](int pinIndex, int count) {
    std::vector<unsigned> out;
    for (const auto& e : PinMenuEntries(pinIndex, count)) out.push_back(e.id);
    return out;
  };
  EXPECT_EQ(ids(-1, 3), (std::vector<unsigned>{32771}));
  EXPECT_EQ(PinMenuEntries(-1, 0)[0].caption, u"Pin (Ctrl+P)");
  EXPECT_EQ(ids(0, 3), (std::vector<unsigned>{32770, 32768}));
  EXPECT_EQ(ids(1, 3), (std::vector<unsigned>{32769, 32770, 32768}));
  EXPECT_EQ(ids(2, 3), (std::vector<unsigned>{32769, 32768}));
  EXPECT_EQ(ids(0, 1), (std::vector<unsigned>{32768}));
  const auto middle = PinMenuEntries(1, 3);
  EXPECT_EQ(middle[0].caption, u"Pin: Move up (Ctrl+Up)");
  EXPECT_EQ(middle[1].caption, u"Pin: Move down (Ctrl+Down)");
  EXPECT_EQ(middle[2].caption, u"Unpin (Ctrl+P)");
}

TEST(ShellScan, AListingGivesBackEachChildAsAdded) {
  // A name that ends its path is held once; the others beside the path; a
  // child whose path is the listing's folder, a backslash and its name, by
  // its name alone.
  const struct {
    StringView name, path;
    std::string_view id;
    bool inFolder;
  } children[] = {
      {u"b.txt", u"c:\\a\\b.txt", "\x01\x02", true},
      {u"Control Panel", u"::{26EE0668}", "", false},
      {u"b", u"c:\\ab", "x", false},             // ends the path, though not a whole part
      {u"", u"c:\\a\\", "", false},               // no name
      {u"c:\\a\\long name", u"name", "yz", false},  // longer than its path
      {u"same", u"same", "", false},
      {u"d", u"C:\\a\\d", "", false},            // the folder in other letters
      {u"e", u"c:\\a\\x\\e", "", false},          // below a sub-folder
      {u"g", u"c:\\ag", "", false},
      {u"x\\h", u"c:\\a\\x\\h", "h", true},
  };
  TFolderListing listing;
  for (int round = 0; round < 2; ++round) {
    listing.Clear();
    listing.folderPath = u"c:\\a";
    int32_t icon = 0;
    for (const auto& c : children) listing.Add(c.name, c.path, icon % 2 == 0, c.id, icon, -icon), ++icon;
    listing.folderPath = u"c:\\other";  // the children keep the folder they were added in
    const TFolderListing copied = listing;
    for (const TFolderListing* l : {&std::as_const(listing), &copied}) {
      ASSERT_EQ(l->Size(), std::size(children));
      for (size_t i = 0; i < std::size(children); ++i) {
        const TScanEntry e = (*l)[i];
        EXPECT_EQ(e.name, children[i].name) << i;
        String path;
        e.PathInto(path);
        EXPECT_EQ(path, children[i].path) << i;
        EXPECT_EQ(e.folder, children[i].inFolder ? u"c:\\a" : u"") << i;
        EXPECT_EQ(e.path, children[i].inFolder ? u"" : children[i].path) << i;
        EXPECT_EQ(e.idList, children[i].id) << i;
        EXPECT_EQ(e.isFolder, i % 2 == 0) << i;
        EXPECT_EQ(e.largeIcon, static_cast<int32_t>(i)) << i;
        EXPECT_EQ(e.smallIcon, -static_cast<int32_t>(i)) << i;
      }
    }
  }
}

TEST(ShellScan, EntryFilterKeyAndTitle) {
  auto entry = [](StringView path, bool folder) {
    TScanEntry e;
    e.path = path;
    e.isFolder = folder;
    return e;
  };
  const struct {
    TScanEntry e;
    String ext;
    bool includeFolders, foldersOnly, admitted;
  } cases[] = {
      {entry(u"C:\\a\\x.lnk", false), u".scf.lnk", false, false, true},
      {entry(u"C:\\a\\x.SCF", false), u".scf.lnk", false, false, true},
      {entry(u"C:\\a\\x.exe", false), u".scf.lnk", false, false, false},
      {entry(u"C:\\a\\README", false), u".scf.lnk", false, false, false},  // no extension
      {entry(u"C:\\a.d\\README", false), u".scf.lnk", false, false, false},
      {entry(u"C:\\a\\x.ln", false), u".scf.lnk", false, false, true},     // substring test
      {entry(u"C:\\a\\sub.lnk", true), u".lnk", false, false, false},      // folders need includeFolders
      {entry(u"C:\\a\\sub", true), u".lnk", true, false, true},
      {entry(u"C:\\a\\x.txt", false), u"", false, false, true},            // empty mask: everything
      {entry(u"C:\\a\\sub", true), u"", false, false, true},
      {entry(u"C:\\a\\x.txt", false), u"", false, true, false},            // folders only
      {entry(u"C:\\a\\sub", true), u"", false, true, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScanEntryAdmitted(c.e, c.ext, c.includeFolders, c.foldersOnly), c.admitted)
        << ToUtf8(c.e.path) << " " << ToUtf8(c.ext);

  EXPECT_EQ(ScanItemKey(u"Word", u"C:\\Menu\\Office\\Word.lnk").Text(), u"Word\\Office");
  for (const StringView text : {u"a\\b\\c", u"ab", u"\\", u""}) EXPECT_EQ(TScanKey(text).Text(), text);
  EXPECT_EQ(HoldingFolderName(u"C:\\x.txt"), u"C:");

  // The file scan cuts a leading prefix; the shell scans remove it everywhere.
  EXPECT_EQ(ScanItemTitle(u"C:\\Menu\\Office\\Tools\\a.lnk", u"C:\\Menu\\Office", u"c:\\menu\\", true), u"Office\\Tools");
  EXPECT_EQ(ScanItemTitle(u"D:\\Menu\\Office\\a.lnk", u"D:\\Menu", u"c:\\menu\\", true), u"Office");
  EXPECT_EQ(ScanItemTitle(u"C:\\Menu\\x\\Menu\\a.lnk", u"C:\\Menu", u"menu", false), u"C:\\\\x");
  EXPECT_EQ(ScanItemTitle(u"C:\\Menu\\a.lnk", u"C:\\Menu", u"C:\\Menu", true), u"Menu");  // nothing left
  EXPECT_EQ(ScanItemTitle(u"::{X}\\::{Y}", u"rfcontrolpanel", u"", false), u"Control panel");
}

namespace {

FakeShellTree SmallTree() {
  FakeShellTree t;
  t.Add(u"C:\\Idx", u"a.lnk", false);
  t.Add(u"C:\\Idx", u"sub", true);
  t.Add(u"C:\\Idx", u"b.exe", false);
  t.Add(u"C:\\Idx\\sub", u"c.lnk", false);
  t.Add(u"C:\\Idx\\sub", u"deep", true);
  t.Add(u"C:\\Idx\\sub\\deep", u"d.lnk", false);
  return t;
}

StringList Names(const TShellItemList& list) {
  StringList out;
  for (const auto& row : list) out.push_back(row.obj->name);
  return out;
}

}  // namespace

TEST(ShellScan, FileScanDepthOrderAndItems) {
  ScanFlagsGuard guard;
  const struct {
    int maxDepth;
    StringList names;
    int visited;
  } cases[] = {
      {0, {u"a.lnk"}, 3},
      {1, {u"a.lnk", u"c.lnk"}, 5},
      {-1, {u"a.lnk", u"c.lnk", u"d.lnk"}, 6},
  };
  for (const auto& c : cases) {
    FakeShellTree tree = SmallTree();
    TShellItemList list;
    TScanTarget target(list);
    TScanRequest r;
    r.folder = u"C:\\Idx";
    r.subdirs = true;
    r.maxDepth = c.maxDepth;
    r.extensions = u".lnk";
    EXPECT_EQ(ScanFolderItems(r, target, {tree, {}, nullptr}), c.visited) << c.maxDepth;
    EXPECT_EQ(Names(list), c.names) << c.maxDepth;
    EXPECT_EQ(tree.calls.front(), u"C:\\Idx\\");  // listed with a trailing backslash
  }

  FakeShellTree tree = SmallTree();
  TShellItemList list;
  TScanTarget target(list);
  TScanRequest r;
  r.folder = u"C:\\Idx";
  r.subdirs = true;
  r.extensions = u".lnk";
  ScanFolderItems(r, target, {tree, {}, nullptr});
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Strings(0), u"a.lnk\\Idx");
  const TMyShellItem& top = *list.Objects(0);
  EXPECT_EQ(top.root, u"C:\\Idx");
  EXPECT_EQ(top.path, u"C:\\Idx\\a.lnk");
  EXPECT_EQ(top.title, u"Idx");
  EXPECT_EQ(top.liconid, 7);
  EXPECT_EQ(top.ps.substr(0, 1), "R");
  EXPECT_EQ(*ShellIdentityToPIDL(top.ps), std::string("\x07\0a.lnk\0\0", 9));
  // Below the top the root is the sub-folder's path.
  EXPECT_EQ(list.Objects(1)->root, u"C:\\Idx\\sub");
  EXPECT_EQ(list.Objects(2)->root, u"C:\\Idx\\sub\\deep");

  // A second scan into the same list adds nothing; the icons can be left for later.
  TScanTarget again(list);
  ScanFolderItems(r, again, {tree, {0, true, true}, nullptr});
  EXPECT_EQ(list.Count(), 3);
  EXPECT_FALSE(tree.lastWithIcons);

  // A file scan asks for its folders' names and icons only when it may keep folders.
  const struct {
    const char16_t* extensions;
    bool includeFolders;
    int indexmode;
    bool described;
  } folderCases[] = {{u".lnk", false, 0, false}, {u"", false, 0, true}, {u".lnk", true, 0, true},
                     {u".lnk", false, 1, true}};
  for (const auto& c : folderCases) {
    FakeShellTree small = SmallTree();
    TShellItemList items;
    TScanTarget into(items);
    r.extensions = c.extensions;
    r.includeFolders = c.includeFolders;
    small.lastDescribeFolders = !c.described;
    ScanFolderItems(r, into, {small, {c.indexmode, true, false}, nullptr});
    EXPECT_EQ(small.lastDescribeFolders, c.described) << ToUtf8(c.extensions) << " " << c.includeFolders;
  }
}

TEST(ShellScan, ShellScansRecurseAfterTheEntryAndOnlyBelowTheFolder) {
  ScanFlagsGuard guard;
  FakeShellTree tree;
  tree.SetFolderPath(u"rfStartMenu", u"C:\\Menu");
  tree.Add(u"rfStartMenu", u"Programs", true, u"C:\\Menu\\Programs");
  tree.Add(u"rfStartMenu", u"Virtual", true, u"::{Elsewhere}");
  tree.Add(u"C:\\Menu\\Programs", u"Tool.lnk", false);
  tree.Add(u"::{Elsewhere}", u"Never.lnk", false);

  for (int mode : {1, 1000}) {
    tree.calls.clear();
    tree.pauses = 0;
    TShellItemList list;
    TScanTarget target(list);
    TScanRequest r;
    r.folder = u"rfStartMenu";
    r.subdirs = true;
    r.includeFolders = true;
    r.extensions = u".lnk";
    ScanFolderItems(r, target, {tree, {mode, true, false}, nullptr});
    EXPECT_EQ(Names(list), (StringList{u"Programs", u"Tool.lnk", u"Virtual"})) << mode;
    EXPECT_EQ(tree.calls, (StringList{u"rfStartMenu", u"C:\\Menu\\Programs"})) << mode;
    EXPECT_EQ(tree.lastKind, mode == 1000 ? TScanKind::ShellView : TScanKind::ShellLevel);
    EXPECT_EQ(tree.pauses, mode == 1000 ? 20 : 0);
    EXPECT_EQ(list.Objects(1)->root, u"C:\\Menu\\Programs");
  }
}

TEST(ShellScan, StopFlagsExcludesAndProgress) {
  ScanFlagsGuard guard;
  TScanRequest r;
  r.folder = u"C:\\Idx";
  r.subdirs = true;
  r.countProgress = true;
  r.baseCount = 100;

  {  // Progress counts from the base through the sub-folders.
    FakeShellTree tree = SmallTree();
    TShellItemList list;
    TScanTarget target(list);
    EXPECT_EQ(ScanFolderItems(r, target, {tree, {}, nullptr}), 6);
    EXPECT_EQ(ScannedItemCount.load(), 106);
  }
  {  // An excluded folder is not entered; the file scan tests every folder.
    FakeShellTree tree = SmallTree();
    TShellItemList list;
    TScanTarget target(list);
    auto noSub = [](StringView folder) { return !EndsText(u"\\sub", folder); };
    ScanFolderItems(r, target, {tree, {}, noSub});
    EXPECT_EQ(Names(list), (StringList{u"a.lnk", u"sub", u"b.exe"}));
  }
  {  // The level scan tests only its root.
    FakeShellTree tree = SmallTree();
    TShellItemList list;
    TScanTarget target(list);
    auto noSub = [](StringView folder) { return !EndsText(u"\\sub", folder); };
    ScanShellFolderItems(r, target, {tree, {1, true, false}, noSub});
    EXPECT_EQ(list.Count(), 6);
  }
  for (std::atomic<bool>* flag : {&ShutdownStopRequested, &ScanStopRequested}) {
    FakeShellTree tree = SmallTree();
    TShellItemList list;
    TScanTarget target(list);
    *flag = true;
    EXPECT_EQ(ScanFolderItems(r, target, {tree, {}, nullptr}), 0);
    EXPECT_EQ(ScanShellFolderItems(r, target, {tree, {1, true, false}, nullptr}), 0);
    EXPECT_TRUE(tree.calls.empty());
    *flag = false;
  }
}

namespace {
// Sets the closing flag while the second entry of a folder is listed.
struct ClosingTree : FakeShellTree {
  bool ListFolder(const String& folder, TScanKind kind, bool hidden, bool icons, bool folders,
                  TFolderListing& out) override {
    const bool ok = FakeShellTree::ListFolder(folder, kind, hidden, icons, folders, out);
    if (StartsText(u"C:\\Idx\\sub", folder)) ShutdownStopRequested = true;
    return ok;
  }
};
}  // namespace

TEST(ShellScan, ClosingStopsTheShellWalkAndTheFileScansDescent) {
  ScanFlagsGuard guard;
  ClosingTree tree;
  tree.Add(u"C:\\Idx", u"sub", true);
  tree.Add(u"C:\\Idx", u"a.lnk", false);
  tree.Add(u"C:\\Idx\\sub", u"c.lnk", false);
  tree.Add(u"C:\\Idx\\sub", u"deep", true);
  tree.Add(u"C:\\Idx\\sub\\deep", u"d.lnk", false);
  TScanRequest r;
  r.folder = u"C:\\Idx";
  r.subdirs = true;

  TShellItemList files;
  TScanTarget fileTarget(files);
  ScanFolderItems(r, fileTarget, {tree, {}, nullptr});
  // The file scan finishes the folders it is in but enters no new one.
  EXPECT_EQ(Names(files), (StringList{u"c.lnk", u"deep", u"sub", u"a.lnk"}));

  ScanFlagsGuard::Reset();
  TShellItemList shell;
  TScanTarget shellTarget(shell);
  ScanShellFolderItems(r, shellTarget, {tree, {1, true, false}, nullptr});
  // The shell walk stops at the next entry of every folder.
  EXPECT_EQ(Names(shell), (StringList{u"sub"}));
}

// The index built from a scan holds every item as the scan gave it, where
// items of one listing follow one another, one is turned away as a key seen
// before, or one's path is outside the listed folder; cut into chunks of a
// few items or kept whole.
TEST(ScanFolderItems, TheIndexHoldsEachItemAsScanned) {
  FakeShellTree tree;
  tree.Add(u"C:\\R", u"top.txt", false);
  tree.Add(u"C:\\R", u"p", true);
  tree.Add(u"C:\\R", u"q", true);
  tree.Add(u"C:\\R", u"last.txt", false);
  for (const char16_t* name : {u"f1", u"f2", u"f3"}) tree.Add(u"C:\\R\\p", name, false);
  tree.Add(u"C:\\R\\q", u"p", true);
  tree.Add(u"C:\\R\\q", u"h.txt", false);
  tree.Add(u"C:\\R\\q\\p", u"g1", false);
  tree.Add(u"C:\\R\\q\\p", u"F2", false);  // the key of C:\R\p\f2
  tree.Add(u"C:\\R\\q\\p", u"g2", false);
  tree.Add(u"C:\\R\\q\\p", u"odd", false, u"C:\\Else\\odd");
  tree.Add(u"C:\\R\\q\\p", u"g3", false);
  tree.Add(u"C:\\R\\q\\p", u"g4", false);
  TScanRequest r;
  r.folder = u"C:\\R";
  r.subdirs = true;

  TShellItemList list;
  TScanTarget plain(list);
  ScanFolderItems(r, plain, {tree, {}, nullptr});
  ASSERT_EQ(list.Count(), 14);
  // Each path as the listing gave it, held by its name or whole.
  StringList paths;
  for (const auto& row : list) paths.push_back(row.obj->path);
  EXPECT_EQ(paths, (StringList{u"C:\\R\\top.txt", u"C:\\R\\p\\f1", u"C:\\R\\p\\f2", u"C:\\R\\p\\f3", u"C:\\R\\p",
                               u"C:\\R\\q\\p\\g1", u"C:\\R\\q\\p\\g2", u"C:\\Else\\odd", u"C:\\R\\q\\p\\g3",
                               u"C:\\R\\q\\p\\g4", u"C:\\R\\q\\p", u"C:\\R\\q\\h.txt", u"C:\\R\\q", u"C:\\R\\last.txt"}));
  for (const size_t most : {size_t{2}, size_t{128 * 1024}}) {
    TIndexStoreBuilder builder({}, TIndexChunking{1, most, 0});
    ScanFolderItems(r, builder, {tree, {}, nullptr});
    const auto store = builder.Finish();
    ASSERT_EQ(store->Count(), 14u) << most;
    for (size_t i = 0; i < store->Count(); ++i) {
      const TMyShellItem& want = *list.Objects(static_cast<int>(i));
      const auto got = store->Item(i);
      ASSERT_TRUE(got) << i;
      EXPECT_EQ(got->name, want.name) << i;
      EXPECT_EQ(got->path, want.path) << i;
      EXPECT_EQ(got->root, want.root) << i;
      EXPECT_EQ(got->title, want.title) << i;
      EXPECT_EQ(got->ps, want.ps) << i;
    }
  }
}
