#include "support/win/MyShellCtrls.h"

#include <gtest/gtest.h>

#include <shlwapi.h>

#include <algorithm>
#include <optional>
#include <set>

#include "common/TempDir.h"
#include "store/Index.h"
#include "store/ItemLines.h"
#include "support/TextFile.h"
#include "support/tools.h"
#include "ui/Com.h"
#include "ui/WinText.h"

using namespace qx;

namespace {

std::string IdListText(std::string_view idList) {
  std::string text;
  AppendEncode64(text, idList);
  return text;
}

// The calling thread joins COM for each test, as the program's threads do.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    com_.emplace(COINIT_APARTMENTTHREADED);
    ASSERT_TRUE(com_->Entered());
    ShutdownStopRequested = false;
    ScanStopRequested = false;
  }
  void TearDown() override { com_.reset(); }
  std::optional<ComApartment> com_;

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

String ShellName(IShellFolder* folder, LPCITEMIDLIST pidl, SHGDNF flags) {
  STRRET str{};
  if (FAILED(folder->GetDisplayNameOf(pidl, flags, &str))) return {};
  wchar_t buf[MAX_PATH * 2] = {};
  if (FAILED(::StrRetToBufW(&str, pidl, buf, ARRAYSIZE(buf)))) return {};
  return CleanShellName(FromW(buf));
}

int SystemIconIndex(LPCITEMIDLIST absolute, bool large) {
  SHFILEINFOW info{};
  const UINT flags = SHGFI_PIDL | SHGFI_SYSICONINDEX | (large ? SHGFI_LARGEICON : SHGFI_SMALLICON);
  if (!::SHGetFileInfoW(reinterpret_cast<LPCWSTR>(absolute), 0, &info, sizeof info, flags)) return -1;
  return info.iIcon;
}

// The listings as the shell gives them when every child is asked for on its
// own, by its full path or its absolute ID list: the slow, plain way that the
// scan port must agree with entry for entry.
struct PerItemShellPort : ShellScanPort {
  bool ListFolder(const String& folder, TScanKind kind, bool includeHidden, bool withIcons, bool,
                  TFolderListing& out) override {
    if (kind == TScanKind::Files) return ListFiles(folder, withIcons, out);
    auto root = OpenRootFolder(folder, false);
    if (!root || !root->ShellFolder()) return false;
    out.folderPath = root->PathName();
    ComPtr<IEnumIDList> list;
    if (root->ShellFolder()->EnumObjects(nullptr, ShellObjectTypes(includeHidden), list.put()) != S_OK || !list)
      return true;
    ITEMIDLIST* raw = nullptr;
    while (list->Next(1, &raw, nullptr) == S_OK) {
      TMyShellFolder item(root.get(), UniquePidl(raw), {});
      out.Add(item.DisplayName(), item.PathName(), item.IsFolder(), PidlBytes(item.RelativeID()),
              withIcons ? item.ImageIndex(true) : kIconNotLookedUp, withIcons ? item.ImageIndex(false) : kIconNotLookedUp);
    }
    return true;
  }

  static bool ListFiles(const String& folder, bool withIcons, TFolderListing& out) {
    String base = folder;
    if (!base.empty() && base.back() != u'\\') base += u'\\';
    out.folderPath = base.substr(0, base.size() - 1);
    WIN32_FIND_DATAW data{};
    HANDLE find = ::FindFirstFileExW(W(base + u"*.*"), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return false;
    const ComPtr<IShellFolder> desktop = DesktopFolder();
    do {
      const String fileName = FromW(data.cFileName);
      if (fileName == u"." || fileName == u"..") continue;
      const String path = base + fileName;
      const bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      String name = fileName;
      std::string idList;
      int largeIcon = kIconNotLookedUp, smallIcon = kIconNotLookedUp;
      ITEMIDLIST* raw = nullptr;
      if (SUCCEEDED(desktop->ParseDisplayName(nullptr, nullptr, const_cast<LPWSTR>(W(path)), nullptr, &raw, nullptr))) {
        UniquePidl absolute(raw);
        const String shown = ShellName(desktop.get(), absolute.get(), SHGDN_INFOLDER);
        if (!shown.empty()) name = shown;
        idList = PidlBytes(::ILFindLastID(absolute.get()));
        if (withIcons) {
          largeIcon = SystemIconIndex(absolute.get(), true);
          smallIcon = SystemIconIndex(absolute.get(), false);
        }
      }
      out.Add(name, path, isFolder, idList, largeIcon, smallIcon);
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    return true;
  }
  void Pause(int) override {}
  void BeginScan() override {}
  void EndScan() override {}
};

// A 16 x 16 icon file of one colour.
std::string IconFileBytes(uint8_t shade) {
  std::string ico = {0, 0, 1, 0, 1, 0};                                   // icon file, one image
  ico += std::string{16, 16, 0, 0, 1, 0, 32, 0};                          // 16 x 16, 32 bits
  const uint32_t size = 40 + 16 * 16 * 4 + 16 * 4, offset = 6 + 16;
  for (uint32_t v : {size, offset})
    for (int b = 0; b < 4; ++b) ico += static_cast<char>((v >> (8 * b)) & 0xFF);
  std::string header(40, '\0');
  header[0] = 40, header[4] = 16, header[8] = 32, header[12] = 1, header[14] = 32;  // height counts the mask
  ico += header;
  for (int i = 0; i < 16 * 16; ++i) ico += std::string{static_cast<char>(shade), 0x40, 0x20, static_cast<char>(0xFF)};
  ico += std::string(16 * 4, '\0');
  return ico;
}

bool MakeShortcut(const String& file, const String& target, int iconIndex) {
  ComPtr<IShellLinkW> link;
  ComPtr<IPersistFile> store;
  return SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                      link.put_void())) &&
         SUCCEEDED(link->SetPath(W(target))) && SUCCEEDED(link->SetIconLocation(L"shell32.dll", iconIndex)) &&
         SUCCEEDED(link->QueryInterface(IID_IPersistFile, store.put_void())) &&
         SUCCEEDED(store->Save(W(file), TRUE));
}

// File kinds of the test's own, registered for the current user while it
// lives: each entry is a key under HKCU\Software\Classes and its values.
class TestClasses {
 public:
  struct Value {
    String key, name, data;
  };
  explicit TestClasses(std::vector<Value> values) {
    for (const Value& v : values) {
      HKEY key = nullptr;
      const String path = u"Software\\Classes\\" + v.key;
      EXPECT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, W(path), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                ERROR_SUCCESS);
      const DWORD bytes = static_cast<DWORD>((v.data.size() + 1) * sizeof(wchar_t));
      ::RegSetValueExW(key, v.name.empty() ? nullptr : W(v.name), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(W(v.data)), bytes);
      ::RegCloseKey(key);
      const String top = v.key.substr(0, v.key.find(u'\\'));
      if (std::find(tops_.begin(), tops_.end(), top) == tops_.end()) tops_.push_back(top);
    }
  }
  ~TestClasses() {
    for (const String& top : tops_) ::RegDeleteTreeW(HKEY_CURRENT_USER, W(u"Software\\Classes\\" + top));
  }

 private:
  StringList tops_;
};

// Sets the user's "hide extensions of known file types" while it lives.
class HiddenExtensions {
 public:
  explicit HiddenExtensions(DWORD hide) {
    ::RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
    DWORD size = sizeof old_;
    had_ = ::RegQueryValueExW(key_, L"HideFileExt", nullptr, nullptr, reinterpret_cast<BYTE*>(&old_), &size) ==
           ERROR_SUCCESS;
    ::RegSetValueExW(key_, L"HideFileExt", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&hide), sizeof hide);
  }
  ~HiddenExtensions() {
    if (had_)
      ::RegSetValueExW(key_, L"HideFileExt", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&old_), sizeof old_);
    else
      ::RegDeleteValueW(key_, L"HideFileExt");
    ::RegCloseKey(key_);
  }

 private:
  static constexpr const wchar_t* kKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
  HKEY key_ = nullptr;
  DWORD old_ = 0;
  bool had_ = false;
};

String PathOf(const TScanEntry& e) {
  String path;
  e.PathInto(path);
  return path;
}

std::string Describe(const TScanEntry& e) {
  return ToUtf8(e.name) + " | " + ToUtf8(PathOf(e)) + " | " + (e.isFolder ? "folder" : "file") + " | " +
         IdListText(e.idList) + " | " + std::to_string(e.largeIcon) + "/" + std::to_string(e.smallIcon);
}

std::string Describe(const TShellItemList& list) {
  std::string text;
  for (const auto& row : list)
    text += ToUtf8(row.text) + " | " + ToUtf8(row.obj->title) + " | " + std::to_string(row.obj->liconid) + "/" +
            std::to_string(row.obj->siconid) + " | " + ToUtf8(ShellItemToTags(row.obj.get())) + "\n";
  return text;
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
      copy.liconid = kIconNotLookedUp;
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

// Keeps what a scan finds and asks it to stop after the given number of items.
class StopAfter final : public ScanSink {
 public:
  StopAfter(TShellItemList& list, int items) : target_(list), left_(items) {}
  bool Add(const TScanKey& key, const TScannedItem& item) override {
    if (--left_ == 0) ScanStopRequested = true;
    return target_.Add(key, item);
  }

 private:
  TScanTarget target_;
  int left_;
};

// The port lists a folder with one pass over it, yet every entry (name, path,
// kind, ID list, icons) and every scanned item (key, title, cache line, order)
// is what asking the shell about each child on its own gives.
TEST_F(ShellTest, ScanPortAgreesWithThePerItemShellAnswers) {
  const String root = dir_.str() + u"tree";
  StringList files = {u"a.lnk", u"b.txt", u"B2.TXT", u"noext", u"two.dots.exe", u"page.html", u"run.bat",
                      u"\u00fcber \u00e9t\u00e9 \u4e2d.txt", u"long name with spaces.txt", u".dotfile",
                      u"hidden.txt", u"system.txt", u"sub\\c.lnk", u"sub\\d.txt", u"sub\\deeper\\e.txt",
                      u"empty\\",
                      // A folder the shell is asked nothing about below the first, above one it is.
                      u"known\\k.txt", u"known\\links\\l.lnk", u"known\\links\\m.txt"};
  // A folder large enough to be described by several threads at once.
  const StringList kinds = {u".txt", u".lnk", u".exe", u".html", u"", u".bat", u".TXT"};
  for (int i = 0; i < 150; ++i) files.push_back(u"many\\f" + IntToStr(i) + kinds[i % kinds.size()]);
  files.push_back(u"many\\inner\\");
  ASSERT_TRUE(ForceDirectories(root));
  for (const String& f : files) {
    if (f.back() == u'\\') {
      ASSERT_TRUE(ForceDirectories(root + u"\\" + f));
      continue;
    }
    const size_t sep = f.rfind(u'\\');
    if (sep != String::npos) {
      ASSERT_TRUE(ForceDirectories(root + u"\\" + f.substr(0, sep)));
    }
    ASSERT_TRUE(WriteFileBytes(root + u"\\" + f, "x"));
  }
  ::SetFileAttributesW(W(root + u"\\hidden.txt"), FILE_ATTRIBUTE_HIDDEN);
  ::SetFileAttributesW(W(root + u"\\system.txt"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);

  // Files whose names or icons the shell gives each on its own, beside many of
  // the same kind: shortcuts with icons of their own, programs, icon files,
  // kinds whose icon is the file itself, or comes from a handler, or whose
  // extension is never shown, and a folder that names its files in a
  // "desktop.ini".
  const TestClasses classes({{u".qxfixed", u"", u"qxtest.fixed"},
                             {u"qxtest.fixed\\DefaultIcon", u"", u"shell32.dll,3"},
                             {u".qxeach", u"", u"qxtest.each"},
                             {u"qxtest.each\\DefaultIcon", u"", u"%1"},
                             {u".qxhandled", u"", u"qxtest.handled"},
                             {u"qxtest.handled\\DefaultIcon", u"", u"shell32.dll,4"},
                             {u"qxtest.handled\\shellex\\IconHandler", u"", u"{9A3F2C61-5B0E-4D7A-8C21-6E4B0F1D2A37}"},
                             {u".qxnoext", u"", u"qxtest.noext"},
                             {u"qxtest.noext", u"NeverShowExt", u""},
                             {u"qxtest.noext\\DefaultIcon", u"", u"shell32.dll,5"}});
  wchar_t system[MAX_PATH] = {};
  ::GetSystemDirectoryW(system, MAX_PATH);
  const String programs[] = {FromW(system) + u"\\notepad.exe", FromW(system) + u"\\cmd.exe"};
  ASSERT_TRUE(ForceDirectories(root + u"\\local"));
  for (const String& folder : {root, root + u"\\many", root + u"\\local"}) {
    for (int i = 0; i < 2; ++i) {
      const String n = IntToStr(i);
      ASSERT_TRUE(MakeShortcut(folder + u"\\link" + n + u".lnk", programs[i], 3 + 5 * i));
      ASSERT_TRUE(CopyFileTo(programs[i], folder + u"\\program" + n + u".exe"));
      ASSERT_TRUE(WriteFileBytes(folder + u"\\picture" + n + u".ico", IconFileBytes(static_cast<uint8_t>(40 * i))));
      ASSERT_TRUE(WriteFileBytes(folder + u"\\own" + n + u".qxeach", IconFileBytes(static_cast<uint8_t>(90 + 40 * i))));
      for (const char16_t* kind : {u".qxfixed", u".qxhandled", u".qxnoext", u".txt"})
        ASSERT_TRUE(WriteFileBytes(folder + u"\\kind" + n + kind, "x"));
    }
  }
  ASSERT_TRUE(WriteFileBytes(root + u"\\local\\desktop.ini",
                             "[.ShellClassInfo]\r\n[LocalizedFileNames]\r\nkind0.txt=Local name\r\n"));
  ::SetFileAttributesW(W(root + u"\\local\\desktop.ini"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  ::SetFileAttributesW(W(root + u"\\local"), FILE_ATTRIBUTE_READONLY);
  const StringList folders = {root,           root + u"\\sub",  root + u"\\sub\\deeper",
                              root + u"\\empty", root + u"\\many", root + u"\\local",
                              root + u"\\known",  root + u"\\known\\links"};

  TWinShellScanPort port;
  PerItemShellPort reference;
  // File-system ID lists carry access times: one pass first, so that looking
  // at the files does not change them between the two answers.
  for (const String& folder : folders) {
    TFolderListing warm;
    reference.ListFolder(folder + u"\\", TScanKind::Files, true, true, true, warm);
  }

  // Inside one scan the port reuses what it learnt about names and icons: the
  // first file listing below looks them up afresh, the later ones reuse them.
  // Once with the extensions of known kinds shown, once hidden.
  for (DWORD hide : {0u, 1u}) {
    const HiddenExtensions hidden(hide);
    port.BeginScan();
    for (TScanKind kind : {TScanKind::Files, TScanKind::Files, TScanKind::ShellLevel, TScanKind::ShellView}) {
      for (bool withIcons : {true, false}) {
        for (const String& folder : folders) {
          const String listed = kind == TScanKind::Files ? folder + u"\\" : folder;
          TFolderListing got, want;
          ASSERT_TRUE(reference.ListFolder(listed, kind, true, withIcons, true, want));
          ASSERT_TRUE(port.ListFolder(listed, kind, true, withIcons, true, got));
          EXPECT_EQ(got.folderPath, want.folderPath);
          std::string gotText, wantText;
          for (const TScanEntry e : got) gotText += Describe(e) + "\n";
          for (const TScanEntry e : want) wantText += Describe(e) + "\n";
          EXPECT_EQ(gotText, wantText) << ToUtf8(listed) << " kind " << static_cast<int>(kind) << " icons "
                                       << withIcons << " hidden extensions " << hide;
          if (kind == TScanKind::Files) {
            // Folders the caller does not keep keep their file names; the files are described alike.
            TFolderListing bare;
            ASSERT_TRUE(port.ListFolder(listed, kind, true, withIcons, false, bare));
            std::string bareText, bareWant;
            for (const TScanEntry e : bare) bareText += Describe(e) + "\n";
            for (const TScanEntry e : want) {
              if (!e.isFolder) {
                bareWant += Describe(e) + "\n";
                continue;
              }
              const String path = PathOf(e);
              const StringView fileName = StringView(path).substr(path.rfind(u'\\') + 1);
              bareWant += Describe(TScanEntry{fileName, path, true, {}, -2, -2}) + "\n";
            }
            EXPECT_EQ(bareText, bareWant) << ToUtf8(listed) << " icons " << withIcons;
          }
          if (kind == TScanKind::Files && folder == root + u"\\many") {
            EXPECT_EQ(got.Size(), 151u + 16u);
            // The two shortcuts show icons of their own, beside many files of the same kind.
            std::set<int> linkIcons;
            for (const TScanEntry e : got)
              if (PathOf(e).ends_with(u".lnk")) linkIcons.insert(e.largeIcon);
            if (withIcons) {
              EXPECT_GE(linkIcons.size(), 2u);
            }
            // The setting is in force: a text file's extension is hidden or shown.
            bool sawKind0 = false;
            for (const TScanEntry e : got)
              if (PathOf(e).ends_with(u"\\kind0.txt")) {
                sawKind0 = true;
                EXPECT_EQ(e.name, hide ? u"kind0" : u"kind0.txt");
              }
            EXPECT_TRUE(sawKind0);
          }
          if (kind == TScanKind::Files && folder == root) {
            EXPECT_EQ(got.Size(), 16u + 16u + 1u);
            // The icon look-up found something for every entry.
            for (const TScanEntry e : got)
              EXPECT_TRUE(!withIcons || (e.largeIcon >= 0 && !e.idList.empty())) << Describe(e);
          }
        }
      }
    }
    port.EndScan();
  }

  // Whole scans, as the index builds them, in each "indexmode".
  for (int mode : {0, 1, 1000}) {
    for (bool noIcons : {false, true}) {
      TShellItemList got, want;
      TScanTarget gotTarget(got), wantTarget(want);
      TScanRequest r;
      r.folder = root;
      r.subdirs = true;
      r.maxDepth = 3;
      r.extensions = u".txt.lnk";
      r.includeFolders = true;
      // A scan stopped early first: the folders it read ahead are dropped with it, and the
      // next scan is whole.
      TShellItemList stopped;
      StopAfter stopping(stopped, 3);
      ScanFolderItems(r, stopping, {port, {mode, true, noIcons}, nullptr});
      ScanStopRequested = false;
      const int gotCount = ScanFolderItems(r, gotTarget, {port, {mode, true, noIcons}, nullptr});
      const int wantCount = ScanFolderItems(r, wantTarget, {reference, {mode, true, noIcons}, nullptr});
      EXPECT_EQ(gotCount, wantCount) << mode;
      EXPECT_GE(got.Count(), 10) << mode;
      EXPECT_EQ(Describe(got), Describe(want)) << mode << " " << noIcons;
      EXPECT_GE(stopped.Count(), 3) << mode;
      EXPECT_LT(stopped.Count(), got.Count()) << mode;

      // Without the folders, which the file scan then leaves undescribed.
      TShellItemList gotFiles, wantFiles;
      TScanTarget gotFilesTarget(gotFiles), wantFilesTarget(wantFiles);
      r.includeFolders = false;
      EXPECT_EQ(ScanFolderItems(r, gotFilesTarget, {port, {mode, true, noIcons}, nullptr}),
                ScanFolderItems(r, wantFilesTarget, {reference, {mode, true, noIcons}, nullptr}));
      EXPECT_GE(gotFiles.Count(), 10) << mode;
      EXPECT_LT(gotFiles.Count(), got.Count()) << mode;
      EXPECT_EQ(Describe(gotFiles), Describe(wantFiles)) << mode << " " << noIcons;
    }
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
  EXPECT_EQ(other.Objects(0)->liconid, kIconNotLookedUp);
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
