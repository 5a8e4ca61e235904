#include "support/win/MyShellCtrls.h"

#include <shellapi.h>
#include <shlwapi.h>

#include <algorithm>
#include <list>
#include <memory>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "support/TextFile.h"
#include "support/tools.h"
#include "support/win/tools_win.h"
#include "ui/Application.h"
#include "ui/WinText.h"

namespace qx {

namespace {

ShellInvokeFn g_invoke = nullptr;  // tests' hook; set and read on the main thread

String StrRetText(STRRET& str, LPCITEMIDLIST pidl) {
  wchar_t buf[MAX_PATH * 2] = {};
  if (FAILED(::StrRetToBufW(&str, pidl, buf, ARRAYSIZE(buf)))) return {};
  return CleanShellName(FromW(buf));
}

// The name as the shell gives it; false when it gives none.
bool RawNameOf(IShellFolder* folder, LPCITEMIDLIST pidl, SHGDNF flags, String& name) {
  STRRET str{};
  wchar_t buf[MAX_PATH * 2] = {};
  if (!folder || FAILED(folder->GetDisplayNameOf(pidl, flags, &str)) ||
      FAILED(::StrRetToBufW(&str, pidl, buf, ARRAYSIZE(buf))))
    return false;
  name = FromW(buf);
  return true;
}

String NameOf(IShellFolder* folder, LPCITEMIDLIST pidl, SHGDNF flags) {
  if (!folder) return u"parentfolder = nil";
  STRRET str{};
  if (FAILED(folder->GetDisplayNameOf(pidl, flags, &str))) return {};
  return StrRetText(str, pidl);
}

// The for-parsing name of an absolute list; the normal name for virtual items.
String PathNameOf(LPCITEMIDLIST absolute) {
  const String parsing = NameOf(DesktopFolder().get(), absolute, SHGDN_FORPARSING);
  if (StartsWith(parsing, u"::{")) return NameOf(DesktopFolder().get(), absolute, SHGDN_NORMAL);
  return parsing;
}

int IconIndexOf(LPCITEMIDLIST absolute, bool large) {
  SHFILEINFOW info{};
  const UINT flags = SHGFI_PIDL | SHGFI_SYSICONINDEX | (large ? SHGFI_LARGEICON : SHGFI_SMALLICON);
  if (!::SHGetFileInfoW(reinterpret_cast<LPCWSTR>(absolute), 0, &info, sizeof info, flags)) return -1;
  return info.iIcon;
}

UniquePidl Combine(LPCITEMIDLIST first, LPCITEMIDLIST second) {
  return UniquePidl(::ILCombine(first, second));
}


// The extension of the shell menu being shown, for owner-drawn submenus. Main
// thread only: made, used and released there.
ComPtr<IContextMenu2> g_menu2;
ComPtr<IContextMenu3> g_menu3;

}  // namespace

UniquePidl ClonePidl(LPCITEMIDLIST pidl) { return UniquePidl(pidl ? ::ILClone(pidl) : nullptr); }

std::string PidlBytes(LPCITEMIDLIST pidl) {
  if (!pidl) return {};
  return std::string(reinterpret_cast<const char*>(pidl), ::ILGetSize(pidl));
}

ComPtr<IShellFolder> DesktopFolder() {
  ComPtr<IShellFolder> desktop;
  ::SHGetDesktopFolder(desktop.put());
  return desktop;
}


void SetShellInvoke(ShellInvokeFn fn) { g_invoke = fn; }

// --- TMyShellFolder -------------------------------------------------------------------------

TMyShellFolder::TMyShellFolder(const TMyShellFolder* parent, UniquePidl relative, ComPtr<IShellFolder> sf,
                               bool ignoreParent)
    : parent_(ignoreParent ? nullptr : parent), relative_(std::move(relative)), sf_(std::move(sf)) {
  if (parent_) {
    absolute_ = Combine(parent_->AbsoluteID(), relative_.get());
    level_ = parent_->Level() + 1;
  } else {
    // The desktop's own list is empty: the absolute list is the relative one.
    absolute_ = ClonePidl(relative_.get());
  }
}

ComPtr<IShellFolder> TMyShellFolder::ParentShellFolder() const {
  if (parent_ && parent_->sf_) return parent_->sf_;
  return DesktopFolder();
}

String TMyShellFolder::DisplayName() const { return NameOf(ParentShellFolder().get(), RelativeID(), SHGDN_INFOLDER); }
String TMyShellFolder::PathName() const { return PathNameOf(AbsoluteID()); }
String TMyShellFolder::ForParsingName() const { return NameOf(DesktopFolder().get(), AbsoluteID(), SHGDN_FORPARSING); }

bool TMyShellFolder::IsFolder() const {
  SFGAOF attributes = SFGAO_FOLDER;
  LPCITEMIDLIST item = RelativeID();
  return SUCCEEDED(ParentShellFolder()->GetAttributesOf(1, &item, &attributes)) && (attributes & SFGAO_FOLDER);
}

int TMyShellFolder::ImageIndex(bool large) const { return IconIndexOf(AbsoluteID(), large); }

int TMyShellFolder::ExecuteDefault(bool runas, const TShellOptions& options) const {
  const String path = PathName();
  String folder;
  const size_t sep = path.find_last_of(u'\\');
  if (sep != String::npos) folder = path.substr(0, sep);
  const bool useFolder = !folder.empty() && DirectoryExists(folder) && !EndsText(u".lnk", path);

  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_INVOKEIDLIST;
  info.hwnd = options.openmode == 1 ? ::GetForegroundWindow() : options.appWindow;
  info.lpVerb = runas ? L"runas" : nullptr;
  info.lpIDList = const_cast<ITEMIDLIST*>(AbsoluteID());
  info.lpDirectory = useFolder ? W(folder) : nullptr;
  info.nShow = SW_SHOWNORMAL;
  const BOOL ok = g_invoke ? g_invoke(&info) : ::ShellExecuteExW(&info);
  return ok ? 1 : 0;
}

// --- Roots and views ---------------------------------------------------------------------------

std::unique_ptr<TMyShellFolder> OpenRootFolder(const String& root, bool ignoreParent, String* error) {
  const ComPtr<IShellFolder> desktop = DesktopFolder();
  ITEMIDLIST* raw = nullptr;
  HRESULT hr = E_FAIL;
  if (desktop && !root.empty()) {
    if (auto named = RootFolderFromName(root)) {
      hr = ::SHGetSpecialFolderLocation(nullptr, RootFolderId(*named), &raw);
    } else {
      String path = root;
      if (path.back() == u':') path += u'\\';
      hr = desktop->ParseDisplayName(nullptr, nullptr, const_cast<LPWSTR>(W(path)), nullptr, &raw, nullptr);
    }
  }
  UniquePidl pidl(raw);
  if (FAILED(hr) || !pidl) {
    if (error) *error = u"Error setting path: \"" + root + u"\"";
    return nullptr;
  }
  ComPtr<IShellFolder> sf;
  if (ILIsEmpty(pidl.get())) {
    sf = desktop;
  } else {
    desktop->BindToObject(pidl.get(), nullptr, IID_IShellFolder, sf.put_void());
  }
  return std::make_unique<TMyShellFolder>(nullptr, std::move(pidl), std::move(sf), ignoreParent);
}

bool TMyShellView::Populate(String* error) {
  folders_.clear();
  String why;
  auto root = OpenRootFolder(Root, false, &why);
  if (!root) {
    Root = oldRoot_;
    if (error) *error = why;
    return false;
  }
  root_ = std::move(root);
  oldRoot_ = Root;
  IShellFolder* folder = root_->ShellFolder();
  if (!folder) return true;

  ComPtr<IEnumIDList> list;
  const SHCONTF flags = ShellObjectTypes(options_.includeHidden);
  QuietErrors quiet;
  if (folder->EnumObjects(nullptr, flags, list.put()) != S_OK || !list) return true;
  ITEMIDLIST* raw = nullptr;
  while (list->Next(1, &raw, nullptr) == S_OK) {
    UniquePidl child(raw);
    LPCITEMIDLIST item = child.get();
    ComPtr<IShellFolder> sf;
    if (FAILED(folder->BindToObject(item, nullptr, IID_IShellFolder, sf.put_void())) &&
        FAILED(folder->GetUIObjectOf(nullptr, 1, &item, IID_IShellFolder, nullptr, sf.put_void())) &&
        FAILED(folder->CreateViewObject(nullptr, IID_IShellFolder, sf.put_void()))) {
      UniquePidl absolute = Combine(root_->AbsoluteID(), item);
      DesktopFolder()->BindToObject(absolute.get(), nullptr, IID_IShellFolder, sf.put_void());
    }
    folders_.push_back(std::make_unique<TMyShellFolder>(root_.get(), std::move(child), std::move(sf)));
  }
  return true;
}

// --- Routines on shell items ----------------------------------------------------------------------

void AddPlacesItem(const String& root, ScanSink& target, const TShellOptions& options) {
  try {
    auto folder = OpenRootFolder(root, false);
    if (!folder) return;
    const String name = folder->DisplayName();
    const String path = folder->PathName();
    const std::string ps = ShellIdentityText('A', PidlBytes(folder->AbsoluteID()));
    TScannedItem item;
    item.name = name;
    item.path = path;
    item.root = root;
    item.largeIcon = options.noIconLookup ? kIconNotLookedUp : folder->ImageIndex(true);
    item.smallIcon = options.noIconLookup ? kIconNotLookedUp : folder->ImageIndex(false);
    item.ps = ps;
    item.title = u"Places";
    target.Add(TScanKey(name + u"Places"), item);
  } catch (...) {
  }
}

void LoadShellItemIcons(const TShellItemRef& item, bool large, int32_t& index, String& title) {
  if (item.ps.empty()) return;
  try {
    auto root = OpenRootFolder(item.root, true);
    if (item.ps[0] == 'A') {
      index = root ? root->ImageIndex(large) : -1;
      title = u"Places";
      return;
    }
    if (item.ps[0] != 'R' || !root) return;
    const auto bytes = ShellIdentityToPIDL(item.ps);
    IShellFolder* folder = root->ShellFolder();
    STRRET str{};
    if (!bytes || !folder ||
        FAILED(folder->GetDisplayNameOf(reinterpret_cast<LPCITEMIDLIST>(bytes->data()), SHGDN_INFOLDER, &str))) {
      index = -1;
    } else {
      if (str.uType == STRRET_WSTR) ::CoTaskMemFree(str.pOleStr);
      TMyShellFolder child(root.get(), ClonePidl(reinterpret_cast<LPCITEMIDLIST>(bytes->data())), {});
      index = child.ImageIndex(large);
    }
    title = SameText(item.root, u"rfControlPanel") ? String(u"Control panel") : HoldingFolderName(item.path);
  } catch (...) {
  }
}

namespace {

std::vector<TShellChildName> ChildNames(const TMyShellView& view) {
  std::vector<TShellChildName> names;
  names.reserve(static_cast<size_t>(view.Count()));
  for (int i = 0; i < view.Count(); ++i)
    names.push_back({view.GetFolder(i)->DisplayName(), view.GetFolder(i)->PathName()});
  return names;
}

}  // namespace

int ExecuteShellItem(const TShellItemRef& item, bool runas, const TShellOptions& options) {
  TMyShellView view(options);
  view.Root = item.root;
  if (!view.Populate() || !view.RootFolder()) return 0;
  const TMyShellFolder* target = nullptr;
  const TMyShellFolder& root = *view.RootFolder();
  if (RootIsItem({root.DisplayName(), root.PathName()}, {item.name, item.path})) {
    target = &root;
  } else {
    const String path = Trim(item.path);
    const int i = ChooseShellChild(ChildNames(view), {item.name, item.path}, !path.empty() && FileExists(path));
    if (i >= 0) target = view.GetFolder(i);
  }
  if (!target) return 0;
  return target->ExecuteDefault(runas, options) ? 33 : 0;
}

String GetShellItemPath(const TShellItemRef& item, const TShellOptions& options) {
  TMyShellView view(options);
  view.Root = item.root;
  if (!view.Populate() || !view.RootFolder()) return {};
  const TMyShellFolder& root = *view.RootFolder();
  if (root.DisplayName() == item.name && root.PathName() == item.path) return root.ForParsingName();
  const int i = FindShellChild(ChildNames(view), {item.name, item.path}, TChildMatch::Exact);
  return i >= 0 ? view.GetFolder(i)->ForParsingName() : String();
}

void AddPinEntries(HMENU menu, int pinIndex, int pinnedCount) {
  const int count = ::GetMenuItemCount(menu);
  int pos = count > 0 ? count - 1 : 0;
  for (const TMenuEntry& entry : PinMenuEntries(pinIndex, pinnedCount))
    ::InsertMenuW(menu, static_cast<UINT>(pos++), MF_BYPOSITION | MF_STRING, entry.id, W(entry.caption));
  if (pos < ::GetMenuItemCount(menu)) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    if (::GetMenuItemInfoW(menu, static_cast<UINT>(pos), TRUE, &info) && !(info.fType & MFT_SEPARATOR))
      ::InsertMenuW(menu, static_cast<UINT>(pos), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
  }
}

bool ShowShellContextMenu(HWND owner, const TMyShellFolder& item, int x, int y, int pinIndex,
                          int pinnedCount, PinMenuActions* pins) {
  LPCITEMIDLIST child = item.RelativeID();
  ComPtr<IContextMenu> menu;
  if (FAILED(item.ParentShellFolder()->GetUIObjectOf(owner, 1, &child, IID_IContextMenu, nullptr,
                                                     menu.put_void())) || !menu)
    return false;
  POINT pt{x, y};
  ::ClientToScreen(owner, &pt);
  HMENU popup = ::CreatePopupMenu();
  if (!popup) return false;
  menu->QueryContextMenu(popup, 0, 1, kMenuLastShellId, CMF_EXPLORE);
  menu->QueryInterface(IID_IContextMenu2, g_menu2.put_void());
  menu->QueryInterface(IID_IContextMenu3, g_menu3.put_void());
  AddPinEntries(popup, pinIndex, pinnedCount);
  const UINT id = static_cast<UINT>(
      ::TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTBUTTON, pt.x, pt.y, 0, owner, nullptr));
  g_menu2.reset();
  g_menu3.reset();
  if (id > kMenuLastShellId) {
    if (pins && (id == kMenuIdUnpin || id == kMenuIdPin)) pins->TogglePinCurrent();
    if (pins && id == kMenuIdPinUp) pins->MoveSelectedPinned(true);
    if (pins && id == kMenuIdPinDown) pins->MoveSelectedPinned(false);
  } else if (id >= 1) {
    CMINVOKECOMMANDINFO info{};
    info.cbSize = sizeof info;
    info.hwnd = owner;
    info.lpVerb = MAKEINTRESOURCEA(id - 1);
    info.nShow = SW_SHOWNORMAL;
    menu->InvokeCommand(&info);
  }
  ::DestroyMenu(popup);
  return true;
}

bool ShowShellItemContextMenu(const TShellItemRef& item, int x, int y, int pinIndex, int pinnedCount,
                              bool byPath, HWND owner, PinMenuActions* pins, const TShellOptions& options) {
  TMyShellView view(options);
  view.Root = item.root;
  if (!view.Populate() || !view.RootFolder()) return false;
  const TMyShellFolder* target = nullptr;
  const TMyShellFolder& root = *view.RootFolder();
  if (root.DisplayName() == item.name && root.PathName() == item.path) {
    target = &root;
  } else {
    const int i = FindShellChild(ChildNames(view), {item.name, item.path}, byPath ? TChildMatch::ByPath : TChildMatch::NameAndPath);
    if (i >= 0) target = view.GetFolder(i);
  }
  if (!target) return false;
  return ShowShellContextMenu(owner, *target, x, y, pinIndex, pinnedCount, pins);
}

bool HandleShellMenuMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT ignored = 0;
  LRESULT* out = result ? result : &ignored;
  if (g_menu3) return SUCCEEDED(g_menu3->HandleMenuMsg2(msg, wParam, lParam, out));
  if (g_menu2) {
    *out = 0;
    return SUCCEEDED(g_menu2->HandleMenuMsg(msg, wParam, lParam));
  }
  return false;
}

// --- Folder listings for the index scanners -------------------------------------------------

namespace {

// What one scan on this thread has learnt about icons. An icon handler names
// where an item's icon comes from; the system image list holds one index per
// such place, so items whose handler names the same place (with the same
// flags, for the same kind of item) share the index the full look-up gave the
// first of them. Asking a handler costs a small part of the full look-up,
// which builds the item's absolute list and walks down to it from the desktop.
struct IconPlace {
  String file;
  int index = 0;
  UINT flags = 0;
  String kind;  // the lower-cased extension, or "\\" for a folder
  bool operator==(const IconPlace&) const = default;
};
struct IconPlaceHash {
  size_t operator()(const IconPlace& p) const {
    return std::hash<String>()(p.file) ^ (std::hash<String>()(p.kind) << 1) ^
           (static_cast<size_t>(p.index) * 31 + p.flags);
  }
};
// Shared by the scans that run at the same time (the index worker's, the test
// scan's and the list's folder listing on the main thread) and their helper
// threads: they ask the same image list. Besides the icon places it holds what
// the scans learnt about kinds of file. Every field only under lock.
struct IconMemo {
  std::mutex lock;
  int scans = 0;  // scans running
  std::unordered_map<IconPlace, std::pair<int, int>, IconPlaceHash> indexes;
  // By lower-cased extension: whether every file of the kind has the same icon
  // (FixedIconKind), and the indexes of such a kind once its first file was looked up.
  std::unordered_map<String, bool> fixedKinds;
  std::unordered_map<String, std::pair<int, int>> kindIndexes;
  // By lower-cased extension: how a plain file-system folder shows the names of
  // the kind's files (NameRule).
  std::unordered_map<String, int> nameRules;
};
IconMemo g_icons;

// The class names (ProgIDs) an extension is associated with: the one its key
// names and the user's own choice, when there is one.
StringList ExtensionClasses(const String& ext) {
  StringList classes;
  wchar_t value[MAX_PATH] = {};
  DWORD size = sizeof value;
  if (::RegGetValueW(HKEY_CLASSES_ROOT, W(ext), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) == ERROR_SUCCESS &&
      value[0])
    classes.push_back(FromW(value));
  const String choice = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\" + ext + u"\\UserChoice";
  size = sizeof value;
  if (::RegGetValueW(HKEY_CURRENT_USER, W(choice), L"ProgId", RRF_RT_REG_SZ, nullptr, value, &size) ==
          ERROR_SUCCESS &&
      value[0])
    classes.push_back(FromW(value));
  return classes;
}

bool ClassKeyExists(const String& key) {
  HKEY opened = nullptr;
  if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, W(key), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  ::RegCloseKey(opened);
  return true;
}

String ClassText(const String& key, const wchar_t* value = nullptr) {
  wchar_t text[MAX_PATH * 2] = {};
  DWORD size = sizeof text;
  if (::RegGetValueW(HKEY_CLASSES_ROOT, W(key), value, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr,
                     text, &size) != ERROR_SUCCESS)
    return {};
  return FromW(text);
}

// Whether the shell gives every file of a kind (a lower-cased extension) the
// same icon, read from the registry as the shell reads it: no icon handler
// answers for the kind's files (on the extension, its classes or all files),
// no class is a shell object of its own or a shortcut, and no class's icon
// names the file itself ("%1"), nor, without an icon, does the program that
// opens it. Kinds whose files are, hold or point to their own icon never are,
// whatever the registry says.
bool FixedIconKind(const String& ext) {
  static const char16_t* const kOwnIcons[] = {u".exe", u".dll", u".ico", u".cur", u".ani", u".lnk", u".pif",
                                              u".url", u".scr", u".cpl", u".msc", u".appref-ms", u".website"};
  if (ext.size() < 2 || ext[0] != u'.') return false;
  for (const char16_t* own : kOwnIcons)
    if (ext == own) return false;
  for (const String& key : {ext, u"SystemFileAssociations\\" + ext, String(u"*"), String(u"AllFilesystemObjects")})
    if (ClassKeyExists(key + u"\\shellex\\IconHandler")) return false;
  auto namesTheFile = [](String text) {
    text = LowerCase(Trim(text));
    return text.find(u"%1") != String::npos || text.find(u"%l") != String::npos || text.find(u"%*") != String::npos;
  };
  for (const String& cls : ExtensionClasses(ext)) {
    if (ClassKeyExists(cls + u"\\shellex\\IconHandler") || ClassKeyExists(cls + u"\\CLSID")) return false;
    if (::RegGetValueW(HKEY_CLASSES_ROOT, W(cls), L"IsShortcut", RRF_RT_ANY, nullptr, nullptr, nullptr) ==
        ERROR_SUCCESS)
      return false;
    const String icon = ClassText(cls + u"\\DefaultIcon");
    if (!icon.empty()) {
      if (namesTheFile(icon)) return false;
      continue;
    }
    String command = Trim(ClassText(cls + u"\\shell\\open\\command"));
    if (!command.empty() && command[0] == u'"') command.erase(0, 1);
    if (StartsText(u"%1", command) || StartsText(u"%l", command)) return false;
  }
  return true;
}

String IconKind(const String& path, bool isFolder) {
  if (isFolder) return u"\\";
  const size_t sep = path.find_last_of(u"\\/");
  const size_t dot = path.find_last_of(u'.');
  if (dot == String::npos || (sep != String::npos && dot < sep)) return {};
  return LowerCase(path.substr(dot));
}

// The large and small system image indexes of child (an ID list relative to
// folder, whose absolute list is folderId). plainFile: the child is a file of
// a plain file-system folder, whose icon comes from its kind alone when the
// kind's icon is fixed.
std::pair<int, int> ChildIcons(IShellFolder* folder, LPCITEMIDLIST folderId, LPCITEMIDLIST child,
                               const String& kind, bool plainFile = false) {
  IconPlace place;
  bool known = false;
  bool scanning = false;
  std::optional<bool> fixed;
  {
    std::lock_guard<std::mutex> hold(g_icons.lock);
    scanning = g_icons.scans > 0;
    if (scanning && plainFile) {
      auto verdict = g_icons.fixedKinds.find(kind);
      if (verdict != g_icons.fixedKinds.end()) fixed = verdict->second;
      if (fixed == true) {
        auto it = g_icons.kindIndexes.find(kind);
        if (it != g_icons.kindIndexes.end()) return it->second;
      }
    }
  }
  if (scanning && plainFile && !fixed) {
    fixed = FixedIconKind(kind);
    std::lock_guard<std::mutex> hold(g_icons.lock);
    if (g_icons.scans > 0) g_icons.fixedKinds.emplace(kind, *fixed);
  }
  if (fixed == true) {
    const UniquePidl absolute = Combine(folderId, child);
    const std::pair<int, int> icons{IconIndexOf(absolute.get(), true), IconIndexOf(absolute.get(), false)};
    std::lock_guard<std::mutex> hold(g_icons.lock);
    if (g_icons.scans > 0 && icons.first >= 0 && icons.second >= 0) g_icons.kindIndexes.emplace(kind, icons);
    return icons;
  }
  if (scanning) {
    ComPtr<IExtractIconW> handler;
    wchar_t file[MAX_PATH] = {};
    if (SUCCEEDED(folder->GetUIObjectOf(nullptr, 1, &child, IID_IExtractIconW, nullptr, handler.put_void())) &&
        handler && handler->GetIconLocation(GIL_FORSHELL, file, MAX_PATH, &place.index, &place.flags) == S_OK &&
        !(place.flags & (GIL_NOTFILENAME | GIL_DONTCACHE))) {
      place.file = FromW(file);
      place.kind = kind;
      known = true;
      std::lock_guard<std::mutex> hold(g_icons.lock);
      auto it = g_icons.indexes.find(place);
      if (it != g_icons.indexes.end()) return it->second;
    }
  }
  const UniquePidl absolute = Combine(folderId, child);
  const std::pair<int, int> icons{IconIndexOf(absolute.get(), true), IconIndexOf(absolute.get(), false)};
  if (known) {
    std::lock_guard<std::mutex> hold(g_icons.lock);
    if (g_icons.scans > 0) g_icons.indexes.emplace(std::move(place), icons);
  }
  return icons;
}

struct FoundFile {
  String name;
  bool isFolder;
};

// A listed entry's find data but its long name (FoundFile::name), kept small: a folder's listing
// holds it for every entry until the shell has made their ID lists from it.
struct FoundData {
  DWORD attributes;
  FILETIME created, accessed, written;
  DWORD sizeHigh, sizeLow, reserved0, reserved1;
  wchar_t shortName[14];

  explicit FoundData(const WIN32_FIND_DATAW& d)
      : attributes(d.dwFileAttributes), created(d.ftCreationTime), accessed(d.ftLastAccessTime),
        written(d.ftLastWriteTime), sizeHigh(d.nFileSizeHigh), sizeLow(d.nFileSizeLow), reserved0(d.dwReserved0),
        reserved1(d.dwReserved1) {
    std::copy(std::begin(d.cAlternateFileName), std::end(d.cAlternateFileName), shortName);
  }
  // The whole find data again, named fileName.
  void Fill(const String& fileName, WIN32_FIND_DATAW& d) const {
    d = WIN32_FIND_DATAW{};
    d.dwFileAttributes = attributes;
    d.ftCreationTime = created;
    d.ftLastAccessTime = accessed;
    d.ftLastWriteTime = written;
    d.nFileSizeHigh = sizeHigh;
    d.nFileSizeLow = sizeLow;
    d.dwReserved0 = reserved0;
    d.dwReserved1 = reserved1;
    const size_t length = std::min<size_t>(fileName.size(), ARRAYSIZE(d.cFileName) - 1);
    std::copy_n(fileName.data(), length, d.cFileName);
    std::copy(std::begin(shortName), std::end(shortName), d.cAlternateFileName);
  }
};

// A folder's directory listing as FindFiles read it: its entries, and their find data in the same
// order.
struct FolderFound {
  const std::vector<FoundFile>& entries;
  const std::vector<FoundData>& data;
};

// The directory listing of base (with a trailing backslash): its entries in order, and the find
// data the shell builds their ID lists from (EnumeratedFolder).
bool FindFiles(const String& base, std::vector<FoundFile>& found, std::vector<FoundData>& data) {
  WIN32_FIND_DATAW entry{};
  const String mask = base + u"*.*";
  HANDLE find = ::FindFirstFileExW(W(mask), FindExInfoStandard, &entry, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return false;
  do {
    String name = FromW(entry.cFileName);
    if (name == u"." || name == u"..") continue;
    found.push_back({std::move(name), (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    data.emplace_back(entry);
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
  return true;
}

// An entry's find data handed to the shell's parsing of its name (registered in a bind context as
// the file-system bind data), so that the shell builds the entry's ID list from what the listing
// read instead of reading the entry again.
class ListedFindData final : public IFileSystemBindData {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, __uuidof(IFileSystemBindData))) {
      *out = static_cast<IFileSystemBindData*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&refs_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = ::InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }
  HRESULT STDMETHODCALLTYPE SetFindData(const WIN32_FIND_DATAW* data) override {
    if (!data) return E_INVALIDARG;
    data_ = *data;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetFindData(WIN32_FIND_DATAW* data) override {
    if (!data) return E_INVALIDARG;
    *data = data_;
    return S_OK;
  }

 private:
  LONG refs_ = 1;
  WIN32_FIND_DATAW data_{};
};

// The shell's own file-system folder.
constexpr CLSID kFileSystemFolder = {0xf3364ba0, 0x65b9, 0x11ce, {0xa9, 0xba, 0x00, 0xaa, 0x00, 0x4a, 0xe8, 0x37}};

// Hidden and system entries are listed too: the file listing shows them all.
constexpr SHCONTF kAllChildren = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN | 0x10000;  // and super-hidden

// A file-system folder bound once, with its children's ID lists, found by their
// file names. The binding may be given up and made again on another thread
// (Rebind); the ID lists stay. The ID lists of a plain folder (the shell's own
// file-system folder) are built from its directory listing's find data, one
// parse of each entry's name that reads nothing again; any other folder's come
// from one enumeration, since its kind may name its children otherwise.
class EnumeratedFolder {
 public:
  // base: the folder's path with a trailing backslash, bound from the desktop. listed: the folder's
  // directory listing (FindFiles).
  EnumeratedFolder(IShellFolder* desktop, const String& base, const FolderFound& listed) : path_(base) {
    ITEMIDLIST* raw = nullptr;
    if (!desktop || FAILED(desktop->ParseDisplayName(nullptr, nullptr, const_cast<LPWSTR>(W(base)), nullptr, &raw,
                                                     nullptr)))
      return;
    id_.reset(raw);
    if (ILIsEmpty(id_.get()) ||
        FAILED(desktop->BindToObject(id_.get(), nullptr, IID_IShellFolder, folder_.put_void())) || !folder_)
      return;
    Enumerate(listed);
  }

  // The sub-folder child (one of parent's ID lists) of parent, whose path is base, bound
  // from parent. Binding from the desktop takes the same steps through every folder above it.
  EnumeratedFolder(const EnumeratedFolder& parent, LPCITEMIDLIST child, const String& base, const FolderFound& listed)
      : EnumeratedFolder(BindChild(parent.folder_.get(), child), Combine(parent.Id(), child), base, listed) {}

  // folder (whose absolute list is id) bound by the caller; nothing when either is missing.
  EnumeratedFolder(ComPtr<IShellFolder> folder, UniquePidl id, const String& base, const FolderFound& listed)
      : path_(base) {
    if (!folder || !id) return;
    folder_ = std::move(folder);
    id_ = std::move(id);
    Enumerate(listed);
  }

  IShellFolder* Folder() const { return folder_.get(); }
  LPCITEMIDLIST Id() const { return id_.get(); }
  const String& Path() const { return path_; }
  // Whether the folder was bound and its children's ID lists made where it was made.
  bool Enumerated() const { return enumerated_; }
  // Bound as the shell's own file-system folder, not a folder of its own kind.
  bool Plain() const { return plain_; }
  // The child listed under fileName; null when the shell gave no ID list for it.
  LPCITEMIDLIST Find(const String& fileName) const {
    auto it = children_.find(fileName);
    return it == children_.end() ? nullptr : it->second.get();
  }
  // The ID list of the sub-folder whose path (with a trailing backslash) is sub; null when it is
  // no child of this folder or the shell gave no ID list for it.
  LPCITEMIDLIST FindSubFolder(StringView sub) const {
    if (!(sub.size() > path_.size() + 1 && StartsWith(sub, path_))) return nullptr;
    const StringView rest = sub.substr(path_.size());
    if (rest.find(u'\\') != rest.size() - 1) return nullptr;
    return Find(String(rest.substr(0, rest.size() - 1)));
  }

  // Gives the binding up; the ID lists stay.
  ComPtr<IShellFolder> TakeFolder() { return std::move(folder_); }
  // Binds the folder again on the calling thread: from parent when given (bound on this thread,
  // and holding this folder among its children), else from the desktop by its ID list. When that
  // fails the children are forgotten, so that every entry is looked up by its path.
  bool Rebind(const EnumeratedFolder* parent) {
    if (folder_) return true;
    if (LPCITEMIDLIST child = parent ? parent->FindSubFolder(path_) : nullptr) folder_ = BindChild(parent->Folder(), child);
    if (!folder_ && id_ && !ILIsEmpty(id_.get())) {
      if (const ComPtr<IShellFolder> desktop = DesktopFolder())
        desktop->BindToObject(id_.get(), nullptr, IID_IShellFolder, folder_.put_void());
    }
    if (!folder_) children_.clear();
    return static_cast<bool>(folder_);
  }

  static ComPtr<IShellFolder> BindChild(IShellFolder* parent, LPCITEMIDLIST child) {
    ComPtr<IShellFolder> folder;
    if (!parent || !child || FAILED(parent->BindToObject(child, nullptr, IID_IShellFolder, folder.put_void())))
      folder.reset();
    return folder;
  }

 private:
  void Enumerate(const FolderFound& listed) {
    enumerated_ = true;
    ComPtr<IPersist> persist;
    CLSID kind{};
    plain_ = SUCCEEDED(folder_->QueryInterface(IID_IPersist, persist.put_void())) && persist &&
             SUCCEEDED(persist->GetClassID(&kind)) && IsEqualCLSID(kind, kFileSystemFolder);
    if (plain_ && ParseListed(listed)) return;
    ComPtr<IEnumIDList> list;
    if (folder_->EnumObjects(nullptr, kAllChildren, list.put()) != S_OK || !list) return;
    ITEMIDLIST* batch[256];
    ULONG got = 0;
    for (;;) {
      got = 0;
      const HRESULT hr = list->Next(ARRAYSIZE(batch), batch, &got);
      for (ULONG i = 0; i < got; ++i) {
        UniquePidl child(batch[i]);
        String name = NameOf(folder_.get(), child.get(), SHGDN_INFOLDER | SHGDN_FORPARSING);
        if (!name.empty()) children_.emplace(std::move(name), std::move(child));
      }
      if (hr != S_OK || got == 0) break;
    }
  }

  // Each listed entry's ID list, parsed from its file name with its find data at hand; false when
  // no bind context could carry the find data.
  bool ParseListed(const FolderFound& listed) {
    ComPtr<IBindCtx> context;
    if (FAILED(::CreateBindCtx(0, context.put())) || !context) return false;
    ComPtr<ListedFindData> data;
    *data.put() = new ListedFindData;
    if (FAILED(context->RegisterObjectParam(const_cast<LPOLESTR>(STR_FILE_SYS_BIND_DATA), data.get()))) return false;
    children_.reserve(listed.entries.size());
    WIN32_FIND_DATAW entry;
    for (size_t i = 0; i < listed.entries.size() && i < listed.data.size(); ++i) {
      const String& name = listed.entries[i].name;
      listed.data[i].Fill(name, entry);
      data->SetFindData(&entry);
      ITEMIDLIST* raw = nullptr;
      if (SUCCEEDED(folder_->ParseDisplayName(nullptr, context.get(), entry.cFileName, nullptr, &raw, nullptr)) && raw)
        children_.emplace(name, UniquePidl(raw));
    }
    return true;
  }

  String path_;
  UniquePidl id_;
  ComPtr<IShellFolder> folder_;
  bool enumerated_ = false;
  bool plain_ = false;
  std::unordered_map<String, UniquePidl> children_;
};

// A lock and a condition of the system's own (a slim reader/writer lock and a condition variable)
// for the threads that read folders ahead: under Wine a thread waits on these and wakes another
// without a round trip to the Wine server, which the standard library's waits take here.
class SlimLock {
 public:
  void lock() { ::AcquireSRWLockExclusive(&lock_); }
  void unlock() { ::ReleaseSRWLockExclusive(&lock_); }
  SRWLOCK* native() { return &lock_; }

 private:
  SRWLOCK lock_ = SRWLOCK_INIT;
};

class SlimCondition {
 public:
  void wait(std::unique_lock<SlimLock>& hold) {
    ::SleepConditionVariableSRW(&condition_, hold.mutex()->native(), INFINITE, 0);
  }
  template <class Ready>
  void wait(std::unique_lock<SlimLock>& hold, Ready ready) {
    while (!ready()) wait(hold);
  }
  void notify_one() { ::WakeConditionVariable(&condition_); }
  void notify_all() { ::WakeAllConditionVariable(&condition_); }

 private:
  CONDITION_VARIABLE condition_ = CONDITION_VARIABLE_INIT;
};

// A folder's binding on the reading threads' side (ReadAhead), from which they bind its
// sub-folders: made, used and released only on those threads, which all join COM multi-threaded,
// and used by one of them at a time.
class AheadBinding {
 public:
  // folder, bound already; or, when it is null, the folder whose absolute list is id, bound from
  // the desktop when a sub-folder is first bound from it (none when id is null).
  AheadBinding(ComPtr<IShellFolder> folder, UniquePidl id)
      : folder_(std::move(folder)), id_(std::move(id)), tried_(static_cast<bool>(folder_)) {}

  // The sub-folder child of this folder, bound from it, with its absolute list; none when either
  // cannot be had.
  std::pair<ComPtr<IShellFolder>, UniquePidl> BindChild(LPCITEMIDLIST child) {
    std::lock_guard<SlimLock> hold(lock_);
    if (!tried_) {
      tried_ = true;
      const ComPtr<IShellFolder> desktop = DesktopFolder();
      if (desktop && id_ && ILIsEmpty(id_.get())) folder_ = desktop;
      else if (desktop && id_ && FAILED(desktop->BindToObject(id_.get(), nullptr, IID_IShellFolder, folder_.put_void())))
        folder_.reset();
    }
    ComPtr<IShellFolder> sub = EnumeratedFolder::BindChild(folder_.get(), child);
    if (!sub || !id_) return {};
    UniquePidl id = Combine(id_.get(), child);
    if (!id) return {};
    return {std::move(sub), std::move(id)};
  }

 private:
  SlimLock lock_;
  ComPtr<IShellFolder> folder_;
  UniquePidl id_;
  bool tried_;
};

// Reads the folders a file scan lists next (ListAhead) on threads of their own while the scanning
// thread handles the folders before them: each folder's directory listing, its binding from the
// folder above it and its children's ID lists from the shell, the same calls in the same order as the scanning
// thread makes them, so that the answers are the same. Under Wine each of these is a few round
// trips to the Wine server, and the threads' round trips overlap. The scanning thread takes a
// folder's reading when it comes to the folder (waiting for it when it is under way, reading it
// itself when it is not begun) and binds the folder on its own thread when it asks the shell
// about its entries; no shell object passes between the scanning thread and the readers.
class ReadAhead {
 public:
  // What the scanning thread takes of a folder read ahead.
  struct Reading {
    bool listed = false;                       // the directory listing could be read
    std::vector<FoundFile> found;
    std::unique_ptr<EnumeratedFolder> shell;   // without a binding; none when found is empty
    std::shared_ptr<AheadBinding> binding;     // the readers' binding, for its sub-folders
  };

  ReadAhead() : priority_(::GetThreadPriority(::GetCurrentThread())) {}

  // Stops the readers, which finish the folder each is reading, and drops every reading.
  ~ReadAhead() {
    std::vector<std::thread> leaving;
    {
      std::lock_guard<SlimLock> hold(lock_);
      ending_ = true;
      // A folder under way is dropped by its reader when done.
      for (auto n = order_.begin(); n != order_.end();) {
        if (n->state == kWorking) (n++)->passed = true;
        else Drop(n++);
      }
      Retire(last_);
      leaving.swap(threads_);
    }
    wake_.notify_all();
    for (std::thread& t : leaving) t.join();
    // Without readers no binding was made: what is left holds no shell object.
    retired_.clear();
  }

  // The reading of base, when it was told ahead and is begun; waits for it when under way. Drops
  // the readings told before it that the scan passed by.
  bool Take(const String& base, Reading& out) {
    std::unique_lock<SlimLock> hold(lock_);
    auto found = byBase_.find(base);
    if (found == byBase_.end()) return false;
    const auto node = found->second;
    for (auto n = order_.begin(); n != node;) {
      if (n->state == kWorking) {
        n->passed = true;
        ++n;
      } else {
        Drop(n++);
      }
    }
    if (node->state == kWaiting) {
      Drop(node);
      return false;
    }
    awaited_ = &*node;
    done_.wait(hold, [&] { return node->state == kReady; });
    awaited_ = nullptr;
    if (!node->read) {
      Drop(node);
      return false;
    }
    heldEntries_ -= node->found.size();
    --held_;
    node->state = kWaiting;  // held no more
    out.listed = node->listed;
    out.found = std::move(node->found);
    out.shell = std::move(node->shell);
    out.binding = std::move(node->bound);
    Drop(node);
    if (idle_ > 0) wake_.notify_one();  // room for one more
    return true;
  }

  // The folder the scanning thread listed last (shell: its children's ID lists, binding: the readers'
  // binding when they read it), whose sub-folders the next Add names.
  void Listed(const EnumeratedFolder* shell, std::shared_ptr<AheadBinding> binding) {
    if (!binding && shell && shell->Enumerated() && shell->Id())
      binding = std::make_shared<AheadBinding>(ComPtr<IShellFolder>(), ClonePidl(shell->Id()));
    std::lock_guard<SlimLock> hold(lock_);
    Retire(last_);
    last_ = std::move(binding);
    lastShell_ = shell;
  }

  // The sub-folders of the folder listed last, read ahead before every reading told earlier, in
  // their order. shell: that folder's children's ID lists, which hold theirs.
  void Add(std::span<const String> folders, const EnumeratedFolder* shell) {
    std::lock_guard<SlimLock> hold(lock_);
    if (ending_) return;
    const bool ofLast = shell && shell == lastShell_;
    const auto before = order_.begin();
    for (const String& base : folders) {
      if (byBase_.count(base)) continue;
      Node n;
      n.base = base;
      if (ofLast && last_) {
        n.parent = last_;
        n.child = ClonePidl(shell->FindSubFolder(base));
      }
      byBase_.emplace(base, order_.insert(before, std::move(n)));
    }
    StartReaders();
    if (idle_ > 0) wake_.notify_all();
  }

 private:
  enum State { kWaiting, kWorking, kReady };
  struct Node {
    String base;
    std::shared_ptr<AheadBinding> parent;  // none: bound from the desktop by its path
    UniquePidl child;                      // its ID list in parent
    State state = kWaiting;
    bool passed = false;  // the scan went past it while it was read
    bool read = true;     // false: the reader failed, and the scanning thread reads it
    bool listed = false;
    size_t entries = 0;  // its listing's entries, once listed
    std::vector<FoundFile> found;
    std::unique_ptr<EnumeratedFolder> shell;
    std::shared_ptr<AheadBinding> bound;
  };
  using NodeAt = std::list<Node>::iterator;

  // The readers read within the next kWindow folders of the scan's order, and hold at most
  // kMostEntries entries (and kMostReadings readings) that the scan has not taken yet. A folder is
  // begun only while the readings before it in the scan's order, read or under way, hold fewer than
  // kEntriesBefore entries: large folders are not read far ahead of the scan (what they hold stays
  // in the heap after it), while small folders keep the readers busy.
  static constexpr size_t kWindow = 32;
  static constexpr size_t kMostEntries = 4096;
  static constexpr size_t kEntriesBefore = 2048;
  static constexpr size_t kMostReadings = 256;
  static constexpr unsigned kMostReaders = 3;

  // Bindings are released on the readers (lock_ held).
  void Retire(std::shared_ptr<AheadBinding>& binding) {
    if (binding) retired_.push_back(std::move(binding));
    binding.reset();
  }
  void Retire(Node& n) {
    Retire(n.parent);
    Retire(n.bound);
  }
  void Drop(NodeAt n) {
    if (n->state == kReady) {
      heldEntries_ -= n->found.size();
      --held_;
    }
    Retire(*n);
    byBase_.erase(n->base);
    order_.erase(n);
  }

  void StartReaders() {
    if (!threads_.empty() || triedThreads_) return;
    triedThreads_ = true;
    const unsigned processors = std::thread::hardware_concurrency();
    const unsigned wanted = std::max(1u, std::min(kMostReaders, processors > 1 ? processors - 1 : 1u));
    try {
      while (threads_.size() < wanted) threads_.emplace_back([this] { Loop(); });
    } catch (...) {
      // Fewer readers, or none: the scanning thread reads what none took.
    }
  }

  // The next folder to read (lock_ held); order_.end() when none may be begun now.
  NodeAt NextToRead() {
    if (held_ > 0 && (heldEntries_ >= kMostEntries || held_ >= kMostReadings)) return order_.end();
    size_t seen = 0;
    size_t before = 0;
    for (auto n = order_.begin(); n != order_.end() && seen < kWindow && before < kEntriesBefore; ++n, ++seen) {
      if (n->state == kWaiting) return n;
      before += n->entries;
    }
    return order_.end();
  }

  void Loop() {
    const ComApartment com(COINIT_MULTITHREADED);
    if (priority_ != THREAD_PRIORITY_ERROR_RETURN) ::SetThreadPriority(::GetCurrentThread(), priority_);
    std::unique_lock<SlimLock> hold(lock_);
    for (;;) {
      if (!retired_.empty()) {
        std::vector<std::shared_ptr<AheadBinding>> releasing;
        releasing.swap(retired_);
        hold.unlock();
        releasing.clear();
        hold.lock();
        continue;
      }
      if (ending_) break;
      const NodeAt n = NextToRead();
      if (n == order_.end()) {
        ++idle_;
        wake_.wait(hold);
        --idle_;
        continue;
      }
      n->state = kWorking;
      const String base = n->base;
      std::shared_ptr<AheadBinding> parent = n->parent;
      const LPCITEMIDLIST child = n->child.get();  // the node stays while it is read
      hold.unlock();
      Reading r;
      bool read = true;
      try {
        std::vector<FoundData> data;
        r.listed = FindFiles(base, r.found, data);
        hold.lock();
        n->entries = r.found.size();
        hold.unlock();
        Read(base, parent.get(), child, {r.found, data}, r);
      } catch (...) {
        read = false;
      }
      hold.lock();
      Retire(parent);
      n->read = read;
      n->listed = r.listed;
      n->found = std::move(r.found);
      n->shell = std::move(r.shell);
      n->bound = std::move(r.binding);
      n->state = kReady;
      heldEntries_ += n->found.size();
      ++held_;
      const bool awaited = awaited_ == &*n;
      if (n->passed || ending_) Drop(n);
      if (awaited) done_.notify_all();
    }
    hold.unlock();
  }

  // What the scanning thread does for a folder it lists (ListFiles), on a reader.
  // r holds the folder's listing already, listed its find data.
  static void Read(const String& base, AheadBinding* parent, LPCITEMIDLIST child,
                   const FolderFound& listed, Reading& r) {
    if (!r.listed || r.found.empty()) return;
    if (parent && child) {
      auto [folder, id] = parent->BindChild(child);
      if (folder) r.shell = std::make_unique<EnumeratedFolder>(std::move(folder), std::move(id), base, listed);
    }
    if (!r.shell || !r.shell->Enumerated())
      r.shell = std::make_unique<EnumeratedFolder>(DesktopFolder().get(), base, listed);
    r.binding = std::make_shared<AheadBinding>(r.shell->TakeFolder(), ClonePidl(r.shell->Id()));
  }

  const int priority_;
  // Guards everything below, shared by the scanning thread and the readers. A
  // node being read (kWorking) is its reader's alone outside the lock.
  SlimLock lock_;
  SlimCondition wake_, done_;
  int idle_ = 0;                       // readers waiting for work
  const Node* awaited_ = nullptr;      // the reading the scanning thread waits for
  std::vector<std::thread> threads_;
  bool triedThreads_ = false;
  bool ending_ = false;
  std::list<Node> order_;  // the scan's order
  std::unordered_map<String, NodeAt> byBase_;
  size_t held_ = 0;
  size_t heldEntries_ = 0;
  std::shared_ptr<AheadBinding> last_;
  // Compared only, never followed: the scanning thread's folder.
  const EnumeratedFolder* lastShell_ = nullptr;
  // Bindings let go on any thread, released by a reader (they hold the readers'
  // shell objects).
  std::vector<std::shared_ptr<AheadBinding>> retired_;
};

// The file scan running on one thread, from its outermost BeginScan to the matching EndScan: the
// folders it listed, from the first down to the one listed last, each kept with its children's ID
// lists while the scan runs (the scan goes down the tree, and a sub-folder is bound from its parent
// in one step), and the threads that read its next folders ahead.
//
// Owner: the scanning thread alone. It is made by that thread's first BeginScan and deleted by its
// last EndScan, both while the thread is in COM, so that every shell object it keeps is released on
// the thread that made it and before the thread leaves COM. A folder read ahead is bound on this
// thread only when the shell is asked about its entries. No other thread ever reaches it: the
// readers and the helpers are handed what they need (ReadAhead::Add, FolderJob).
class ThreadScan {
 public:
  int scans = 0;
  std::unique_ptr<ReadAhead> ahead;

  // The readers stop before the folders they were told of go.
  ~ThreadScan() {
    ahead.reset();
    path_.clear();
  }

  // The folder base bound, with its children's ID lists (listed: its directory listing): from the
  // folder of this scan that holds it, when that one gave its ID list; else from the desktop.
  std::unique_ptr<EnumeratedFolder> Open(const String& base, const FolderFound& listed) {
    LeaveFoldersAbove(base);
    if (!path_.empty() && BindKept(path_.size() - 1)) {
      const EnumeratedFolder& parent = *path_.back();
      if (LPCITEMIDLIST child = parent.FindSubFolder(base)) {
        auto folder = std::make_unique<EnumeratedFolder>(parent, child, base, listed);
        if (folder->Folder()) return folder;
      }
    }
    return std::make_unique<EnumeratedFolder>(DesktopFolder().get(), base, listed);
  }

  // Keeps folder, listed last, for its sub-folders.
  EnumeratedFolder* Keep(std::unique_ptr<EnumeratedFolder> folder) {
    path_.push_back(std::move(folder));
    return path_.back().get();
  }
  // The folder listed last, when it is kept.
  const EnumeratedFolder* Last() const { return path_.empty() ? nullptr : path_.back().get(); }
  // Binds the folder kept last on this thread; false when it cannot be bound.
  bool BindLast() { return !path_.empty() && BindKept(path_.size() - 1); }

  // Leaves in the path the folders that hold base (with a trailing backslash).
  void LeaveFoldersAbove(const String& base) {
    while (!path_.empty() &&
           !(base.size() > path_.back()->Path().size() && StartsWith(base, path_.back()->Path())))
      path_.pop_back();
  }

 private:
  // The folder at path_[i] bound on this thread: when it was read ahead, from the one above it
  // (bound first), else from the desktop. False when it cannot be bound (its children are then
  // forgotten).
  bool BindKept(size_t i) {
    EnumeratedFolder& folder = *path_[i];
    if (folder.Folder()) return true;
    const EnumeratedFolder* parent = i > 0 && BindKept(i - 1) ? path_[i - 1].get() : nullptr;
    return folder.Rebind(parent);
  }

  std::vector<std::unique_ptr<EnumeratedFolder>> path_;
};

// The scan running on this thread, if any. Only a plain pointer is thread-local: with this
// toolchain (MinGW-w64, static winpthreads) a thread-local object with a destructor is destroyed
// after the thread's thread-local storage was freed, so its destructor reads freed memory and
// frees whatever it finds there, corrupting the heap of the whole process at every thread's end.
thread_local ThreadScan* t_scan = nullptr;

// One child while it is described, before the listing keeps it.
struct ListedChild {
  String name;
  String path;
  bool isFolder = false;
  std::string idList;
  int32_t largeIcon = kIconNotLookedUp;
  int32_t smallIcon = kIconNotLookedUp;

  void AddTo(TFolderListing& out) const { out.Add(name, path, isFolder, idList, largeIcon, smallIcon); }
};

// An entry the shell gave no ID list for in its folder, looked up by its full path.
void DescribeByPath(IShellFolder* desktop, bool withIcons, ListedChild& e) {
  ITEMIDLIST* raw = nullptr;
  if (!desktop ||
      FAILED(desktop->ParseDisplayName(nullptr, nullptr, const_cast<LPWSTR>(W(e.path)), nullptr, &raw, nullptr)))
    return;
  UniquePidl absolute(raw);
  const String shown = NameOf(desktop, absolute.get(), SHGDN_INFOLDER);
  if (!shown.empty()) e.name = shown;
  e.idList = PidlBytes(::ILFindLastID(absolute.get()));
  if (withIcons) {
    e.largeIcon = IconIndexOf(absolute.get(), true);
    e.smallIcon = IconIndexOf(absolute.get(), false);
  }
}

// How a plain folder shows the names of one kind of file.
enum NameRule : int { kAskEach = 1, kFileName, kWithoutExtension };

// The in-folder name of a file of a plain folder: one bound as the shell's own
// file-system folder that holds no "desktop.ini" (which may name files of its
// own). There the shell shows the file name, without its extension when the
// kind's settings hide it, alike for every file of a kind: the first file of
// each kind is asked for, and the others follow its answer. A file whose name
// is all extension is always asked for.
String PlainFileName(IShellFolder* folder, LPCITEMIDLIST child, const String& fileName, const String& kind) {
  const size_t stem = kind.empty() ? fileName.size() : fileName.size() - kind.size();
  int rule = kAskEach;
  if (stem > 0) {
    std::lock_guard<std::mutex> hold(g_icons.lock);
    auto it = g_icons.nameRules.find(kind);
    rule = it == g_icons.nameRules.end() ? 0 : it->second;
  }
  if (rule == kFileName) return CleanShellName(fileName);
  if (rule == kWithoutExtension) return CleanShellName(StringView(fileName).substr(0, stem));
  String raw;
  if (!RawNameOf(folder, child, SHGDN_INFOLDER, raw)) return {};
  if (rule == 0) {
    int learnt = kAskEach;
    if (raw == fileName) learnt = kFileName;
    else if (!kind.empty() && StringView(raw) == StringView(fileName).substr(0, stem)) learnt = kWithoutExtension;
    std::lock_guard<std::mutex> hold(g_icons.lock);
    if (g_icons.scans > 0) g_icons.nameRules.emplace(kind, learnt);
  }
  return CleanShellName(raw);
}

// Whether the shell is asked about an entry of a listed folder (g_icons.lock held): all but folders
// the caller does not describe, and the files of a plain folder whose name and icons come from what
// this scan learnt about their kind.
bool ShellAskedLocked(const ListedChild& e, bool plain, bool withIcons, bool describeFolders) {
  if (e.isFolder || !plain || g_icons.scans == 0) return !e.isFolder || describeFolders;
  const String kind = IconKind(e.path, false);
  auto rule = g_icons.nameRules.find(kind);
  bool known = kind.size() < e.name.size() && rule != g_icons.nameRules.end() && rule->second != kAskEach;
  if (known && withIcons) {
    auto fixed = g_icons.fixedKinds.find(kind);
    known = fixed != g_icons.fixedKinds.end() && fixed->second && g_icons.kindIndexes.count(kind) > 0;
  }
  return !known;
}

// How many entries of a listed folder the shell is asked about (ShellAskedLocked). What a scan
// learnt stays until it ends, so an entry not asked about here is not later either.
size_t ShellAskedEntries(const std::vector<ListedChild>& entries, bool plain, bool withIcons,
                         bool describeFolders) {
  size_t asked = 0;
  std::lock_guard<std::mutex> hold(g_icons.lock);
  for (const ListedChild& e : entries) asked += ShellAskedLocked(e, plain, withIcons, describeFolders) ? 1 : 0;
  return asked;
}

// Describes one entry of a listed folder: its in-folder name, ID list and icons from folder (bound
// to the listed folder by the calling thread; null when no entry of it is asked about), or by its
// full path when the shell gave no ID list for it in the folder. e.name holds the file name until then. plain: the
// folder is plain (PlainFileName). Without describeFolders a folder keeps its file name.
void DescribeEntry(IShellFolder* desktop, IShellFolder* folder, const EnumeratedFolder& shell, bool plain,
                   bool withIcons, bool describeFolders, ListedChild& e) {
  if (e.isFolder && !describeFolders) return;
  LPCITEMIDLIST child = shell.Find(e.name);
  if (child && !folder) {
    std::lock_guard<std::mutex> hold(g_icons.lock);
    if (ShellAskedLocked(e, plain, withIcons, describeFolders)) child = nullptr;
  }
  if (!child) {
    DescribeByPath(desktop, withIcons, e);
    return;
  }
  const bool plainFile = plain && !e.isFolder;
  const String kind = IconKind(e.path, e.isFolder);
  String shown = plainFile ? PlainFileName(folder, child, e.name, kind) : NameOf(folder, child, SHGDN_INFOLDER);
  if (!shown.empty()) e.name = std::move(shown);
  e.idList = PidlBytes(child);
  if (withIcons) std::tie(e.largeIcon, e.smallIcon) = ChildIcons(folder, shell.Id(), child, kind, plainFile);
}

// The entries of one listed folder, shared out among the threads that describe them.
class FolderJob {
 public:
  FolderJob(const EnumeratedFolder& shell, bool plain, bool withIcons, bool describeFolders,
            std::vector<ListedChild>& entries)
      : shell_(shell), plain_(plain), withIcons_(withIcons), describeFolders_(describeFolders), entries_(entries) {}

  // Describes entries until none is left. A helper thread binds the folder for itself, so that no
  // shell object is used by two threads.
  void Work(bool helper) {
    const ComPtr<IShellFolder> desktop = DesktopFolder();
    ComPtr<IShellFolder> own;
    IShellFolder* folder = shell_.Folder();
    if (helper && folder) {
      if (!desktop || FAILED(desktop->BindToObject(shell_.Id(), nullptr, IID_IShellFolder, own.put_void())) || !own)
        return;  // the other threads describe them all
      folder = own.get();
    }
    constexpr size_t kChunk = 8;
    for (;;) {
      const size_t first = next_.fetch_add(kChunk);
      if (first >= entries_.size()) break;
      const size_t end = std::min(first + kChunk, entries_.size());
      for (size_t i = first; i < end; ++i)
        DescribeEntry(desktop.get(), folder, shell_, plain_, withIcons_, describeFolders_, entries_[i]);
    }
  }

 private:
  // The scanning thread's folder: the helpers only read its ID lists, never its
  // binding (each binds its own).
  const EnumeratedFolder& shell_;
  const bool plain_;
  const bool withIcons_;
  const bool describeFolders_;
  // The scanning thread's; each entry is written by the one thread that took
  // its chunk through next_, and read back after ScanHelpers::Run waited.
  std::vector<ListedChild>& entries_;
  std::atomic<size_t> next_{0};
};

// Threads that describe the entries of large folders beside the scanning thread while scans run.
// Each answer of the shell is a few registry reads (under Wine, a round trip to the Wine server
// each), and the threads' calls overlap.
class ScanHelpers {
 public:
  // Never destroyed: helper threads may still be waiting when the process ends.
  static ScanHelpers& Get() {
    static ScanHelpers* helpers = new ScanHelpers;
    return *helpers;
  }

  void BeginScan() {
    std::lock_guard<std::mutex> hold(lock_);
    ++scans_;
  }

  // The last scan's end lets the helpers go.
  void EndScan() {
    std::vector<std::thread> leaving;
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (scans_ == 0 || --scans_ > 0 || threads_.empty()) return;
      ending_ = true;
      leaving.swap(threads_);
    }
    wake_.notify_all();
    for (std::thread& t : leaving) t.join();
    std::lock_guard<std::mutex> hold(lock_);
    ending_ = false;
  }

  // Describes every entry of job, with the helpers when the entries the shell is asked about are
  // enough to be worth waking them, a scan is running and no other listing has them; returns when
  // all are done.
  void Run(FolderJob& job, size_t entries) {
    std::unique_lock<std::mutex> running(runLock_, std::defer_lock);
    if (entries < kHelpedEntries || !running.try_lock() || !Hand(job)) {
      job.Work(false);
      return;
    }
    job.Work(false);
    std::unique_lock<std::mutex> hold(lock_);
    job_ = nullptr;
    idle_.wait(hold, [this] { return busy_ == 0; });
  }

 private:
  static constexpr size_t kHelpedEntries = 32;
  static constexpr unsigned kMostHelpers = 2;

  // Offers job to the helpers, starting them when there are none yet.
  bool Hand(FolderJob& job) {
    std::lock_guard<std::mutex> hold(lock_);
    if (scans_ == 0 || ending_) return false;
    if (threads_.empty()) {
      const unsigned processors = std::thread::hardware_concurrency();
      const unsigned wanted = processors > 1 ? std::min(kMostHelpers, processors - 1) : 0;
      const int priority = ::GetThreadPriority(::GetCurrentThread());
      try {
        while (threads_.size() < wanted) threads_.emplace_back([this, priority] { Loop(priority); });
      } catch (...) {
        // Fewer helpers, or none.
      }
      if (threads_.empty()) return false;
    }
    job_ = &job;
    ++round_;
    wake_.notify_all();
    return true;
  }

  void Loop(int priority) {
    const ComApartment com(COINIT_MULTITHREADED);
    if (priority != THREAD_PRIORITY_ERROR_RETURN) ::SetThreadPriority(::GetCurrentThread(), priority);
    uint64_t seen = 0;
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      wake_.wait(hold, [&] { return ending_ || (job_ && round_ != seen); });
      if (ending_) break;
      seen = round_;
      FolderJob* job = job_;
      ++busy_;
      hold.unlock();
      try {
        job->Work(true);
      } catch (...) {
        // The entries this thread took keep their file names.
      }
      hold.lock();
      if (--busy_ == 0) idle_.notify_all();
    }
    hold.unlock();
  }

  std::mutex runLock_;  // one listing at a time has the helpers
  // Guards everything below; shared by every scanning thread and the helpers.
  std::mutex lock_;
  std::condition_variable wake_, idle_;
  std::vector<std::thread> threads_;
  // The scanning thread's job, on its stack: Run waits until no helper is busy
  // with it before it returns.
  FolderJob* job_ = nullptr;
  uint64_t round_ = 0;
  int busy_ = 0;
  int scans_ = 0;
  bool ending_ = false;
};

// The directory listing gives the entries, their order and their find data; the
// bound folder gives each entry's ID list (from that find data, or from one
// enumeration of a folder of its own kind), and then its in-folder name and icon.
bool ListFiles(ThreadScan* scan, const String& folder, bool withIcons, bool describeFolders, TFolderListing& out) {
  String base = folder;
  if (!base.empty() && base.back() != u'\\') base += u'\\';
  out.folderPath = base.substr(0, base.size() - 1);
  ReadAhead::Reading read;
  ReadAhead* ahead = scan ? scan->ahead.get() : nullptr;
  if (ahead && ahead->Take(base, read)) {
    scan->LeaveFoldersAbove(base);
  } else {
    std::vector<FoundData> data;
    read.listed = FindFiles(base, read.found, data);
    if (read.listed && !read.found.empty())
      read.shell = scan ? scan->Open(base, {read.found, data})
                        : std::make_unique<EnumeratedFolder>(DesktopFolder().get(), base, FolderFound{read.found, data});
  }
  // The scan keeps the folder for its sub-folders; a listing outside a scan keeps it until it is
  // described.
  std::unique_ptr<EnumeratedFolder> own;
  EnumeratedFolder* shell = nullptr;
  const bool kept = read.shell && scan && read.shell->Enumerated();
  if (kept) {
    shell = scan->Keep(std::move(read.shell));
  } else {
    own = std::move(read.shell);
    shell = own.get();
  }
  if (ahead) ahead->Listed(kept ? shell : nullptr, std::move(read.binding));
  if (!read.listed) return false;
  if (read.found.empty()) return true;
  const std::vector<FoundFile>& found = read.found;
  const bool plain = shell->Plain() && std::none_of(found.begin(), found.end(), [](const FoundFile& f) {
                       return SameText(f.name, u"desktop.ini");
                     });
  std::vector<ListedChild> entries(found.size());
  for (size_t i = 0; i < found.size(); ++i) {
    entries[i].path = base + found[i].name;
    entries[i].name = std::move(read.found[i].name);
    entries[i].isFolder = found[i].isFolder;
  }
  const size_t asked = ShellAskedEntries(entries, plain, withIcons, describeFolders);
  // A folder read ahead is bound here when the shell is asked about any of its entries.
  if (asked > 0 && kept) scan->BindLast();
  FolderJob job(*shell, plain, withIcons, describeFolders, entries);
  ScanHelpers::Get().Run(job, asked);
  for (const ListedChild& e : entries) e.AddTo(out);
  return true;
}

bool ListShellFolder(const String& folder, bool includeHidden, bool withIcons, TFolderListing& out) {
  auto root = OpenRootFolder(folder, false);
  if (!root || !root->ShellFolder()) return false;
  out.folderPath = root->PathName();
  ComPtr<IEnumIDList> list;
  if (root->ShellFolder()->EnumObjects(nullptr, ShellObjectTypes(includeHidden), list.put()) != S_OK || !list)
    return true;
  ITEMIDLIST* raw = nullptr;
  while (list->Next(1, &raw, nullptr) == S_OK) {
    UniquePidl child(raw);
    TMyShellFolder item(root.get(), std::move(child), {});
    ListedChild e;
    e.name = item.DisplayName();
    e.path = item.PathName();
    e.isFolder = item.IsFolder();
    e.idList = PidlBytes(item.RelativeID());
    if (withIcons)
      std::tie(e.largeIcon, e.smallIcon) =
          ChildIcons(root->ShellFolder(), root->AbsoluteID(), item.RelativeID(), IconKind(e.path, e.isFolder));
    e.AddTo(out);
  }
  return true;
}

}  // namespace

void TWinShellScanPort::BeginScan() {
  if (!t_scan) t_scan = new ThreadScan;
  ++t_scan->scans;
  {
    std::lock_guard<std::mutex> hold(g_icons.lock);
    ++g_icons.scans;
  }
  ScanHelpers::Get().BeginScan();
}

void TWinShellScanPort::ListAhead(std::span<const String> folders) {
  ThreadScan* scan = t_scan;
  if (!scan) return;
  if (!scan->ahead) scan->ahead = std::make_unique<ReadAhead>();
  scan->ahead->Add(folders, scan->Last());
}

void TWinShellScanPort::EndScan() {
  if (ThreadScan* scan = t_scan; scan && --scan->scans == 0) {
    // The readers are stopped and every folder released here, while this thread is in COM.
    t_scan = nullptr;
    delete scan;
  }
  ScanHelpers::Get().EndScan();
  std::lock_guard<std::mutex> hold(g_icons.lock);
  if (g_icons.scans > 0 && --g_icons.scans == 0) {
    g_icons.indexes.clear();
    g_icons.fixedKinds.clear();
    g_icons.kindIndexes.clear();
    g_icons.nameRules.clear();
  }
}

bool TWinShellScanPort::ListFolder(const String& folder, TScanKind kind, bool includeHidden, bool withIcons,
                                   bool describeFolders, TFolderListing& out) {
  QuietErrors quiet;
  if (kind == TScanKind::Files) return ListFiles(t_scan, folder, withIcons, describeFolders, out);
  return ListShellFolder(folder, includeHidden, withIcons, out);
}

}  // namespace qx
