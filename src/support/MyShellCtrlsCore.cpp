#include "support/MyShellCtrlsCore.h"

#include <array>

#include "support/tools.h"

namespace qx {

std::atomic<bool> AppClosing{false};
std::atomic<bool> ScanStopRequested{false};
std::atomic<int> ScannedItemCount{0};

// --- Special roots ---------------------------------------------------------------

namespace {

struct RootRow {
  TMyRootFolder root;
  const char16_t* name;
  int folderId;
};

constexpr std::array<RootRow, 26> kRoots{{
    {TMyRootFolder::rfDesktop, u"rfDesktop", 0},
    {TMyRootFolder::rfMyComputer, u"rfMyComputer", 17},
    {TMyRootFolder::rfNetwork, u"rfNetwork", 18},
    {TMyRootFolder::rfRecycleBin, u"rfRecycleBin", 10},
    {TMyRootFolder::rfAppData, u"rfAppData", 26},
    {TMyRootFolder::rfCommonDesktopDirectory, u"rfCommonDesktopDirectory", 25},
    {TMyRootFolder::rfCommonPrograms, u"rfCommonPrograms", 23},
    {TMyRootFolder::rfCommonStartMenu, u"rfCommonStartMenu", 22},
    {TMyRootFolder::rfCommonStartup, u"rfCommonStartup", 24},
    {TMyRootFolder::rfControlPanel, u"rfControlPanel", 3},
    {TMyRootFolder::rfDesktopDirectory, u"rfDesktopDirectory", 16},
    {TMyRootFolder::rfFavorites, u"rfFavorites", 6},
    {TMyRootFolder::rfFonts, u"rfFonts", 20},
    {TMyRootFolder::rfInternet, u"rfInternet", 1},
    {TMyRootFolder::rfPersonal, u"rfPersonal", 5},
    {TMyRootFolder::rfPrinters, u"rfPrinters", 4},
    {TMyRootFolder::rfPrintHood, u"rfPrintHood", 27},
    {TMyRootFolder::rfPrograms, u"rfPrograms", 2},
    {TMyRootFolder::rfRecent, u"rfRecent", 8},
    {TMyRootFolder::rfSendTo, u"rfSendTo", 9},
    {TMyRootFolder::rfStartMenu, u"rfStartMenu", 11},
    {TMyRootFolder::rfStartup, u"rfStartup", 7},
    {TMyRootFolder::rfTemplates, u"rfTemplates", 21},
    {TMyRootFolder::rfAdminTools, u"rfAdminTools", 48},
    {TMyRootFolder::rfCommonAdminTools, u"rfCommonAdminTools", 47},
    {TMyRootFolder::rfProfile, u"rfProfile", 40},
}};

const RootRow& RowOf(TMyRootFolder root) {
  for (const auto& row : kRoots)
    if (row.root == root) return row;
  return kRoots[0];
}

}  // namespace

std::optional<TMyRootFolder> RootFolderFromName(StringView text) {
  for (const auto& row : kRoots)
    if (SameText(text, row.name)) return row.root;
  return std::nullopt;
}

int RootFolderId(TMyRootFolder root) { return RowOf(root).folderId; }
String RootFolderName(TMyRootFolder root) { return RowOf(root).name; }

// --- Names and identities ----------------------------------------------------------

String CleanShellName(StringView raw) {
  String name(raw.substr(0, raw.find(u'\0')));
  if (name.size() > 1 && name[0] == u'?' && name[1] >= u'0' && name[1] <= u'9')
    name = ReplaceAll(name, u"?", u"");
  return name;
}

size_t ValidIdListLength(std::string_view bytes) {
  size_t pos = 0;
  while (bytes.size() - pos >= 2) {
    const size_t cb = static_cast<unsigned char>(bytes[pos]) |
                      static_cast<size_t>(static_cast<unsigned char>(bytes[pos + 1])) << 8;
    if (cb == 0) return pos + 2;
    if (cb < 2 || cb > bytes.size() - pos) return 0;
    pos += cb;
  }
  return 0;
}

void AssignShellIdentityText(std::string& out, char kind, std::string_view idList) {
  out.clear();
  if (idList.empty()) return;
  out += kind;
  AppendEncode64(out, idList);
}

std::string ShellIdentityText(char kind, std::string_view idList) {
  std::string out;
  AssignShellIdentityText(out, kind, idList);
  return out;
}

std::optional<std::string> ShellIdentityToPIDL(std::string_view ps) {
  if (ps.size() < 2 || (ps[0] != 'A' && ps[0] != 'R')) return std::nullopt;
  std::string bytes = Decode64(FromAscii(ps.substr(1)));
  const size_t length = ValidIdListLength(bytes);
  if (length == 0) return std::nullopt;
  bytes.resize(length);
  return bytes;
}

// --- Finding an item among its root's children ---------------------------------------

bool RootIsItem(const TShellChildName& root, const TShellChildName& item) {
  return SameText(root.displayName, item.displayName) && SameText(root.pathName, item.pathName);
}

int ChooseShellChild(const std::vector<TShellChildName>& children, const TShellChildName& item,
                     bool pathIsExistingFile) {
  int sameName = -1;
  for (size_t i = 0; i < children.size(); ++i) {
    const auto& child = children[i];
    if (SameText(child.displayName, item.displayName) && SameText(child.pathName, item.pathName))
      return static_cast<int>(i);
    if (child.displayName == item.displayName) sameName = static_cast<int>(i);
  }
  if (pathIsExistingFile) {
    for (size_t i = 0; i < children.size(); ++i)
      if (SameText(children[i].pathName, item.pathName)) return static_cast<int>(i);
  }
  if (IsFileSystemPath(Trim(item.pathName))) return -1;
  return sameName;
}

int FindShellChild(const std::vector<TShellChildName>& children, const TShellChildName& item,
                   TChildMatch match) {
  for (size_t i = 0; i < children.size(); ++i) {
    const auto& child = children[i];
    bool hit = false;
    switch (match) {
      case TChildMatch::Exact:
        hit = child.displayName == item.displayName && child.pathName == item.pathName;
        break;
      case TChildMatch::ByPath:
        hit = SameText(child.pathName, item.pathName);
        break;
      case TChildMatch::NameAndPath:
        hit = child.displayName == item.displayName && SameText(child.pathName, item.pathName);
        break;
    }
    if (hit) return static_cast<int>(i);
  }
  return -1;
}

// --- Context menu entries ---------------------------------------------------------------

std::vector<TMenuEntry> PinMenuEntries(int pinIndex, int pinnedCount) {
  if (pinIndex < 0) return {{kMenuIdPin, u"Pin (Ctrl+P)"}};
  std::vector<TMenuEntry> entries;
  if (pinIndex > 0) entries.push_back({kMenuIdPinUp, u"Pin: Move up (Ctrl+Up)"});
  if (pinIndex < pinnedCount - 1) entries.push_back({kMenuIdPinDown, u"Pin: Move down (Ctrl+Down)"});
  entries.push_back({kMenuIdUnpin, u"Unpin (Ctrl+P)"});
  return entries;
}

// --- Index scanners ------------------------------------------------------------------------

namespace {

size_t LastSeparator(StringView path) {
  for (size_t i = path.size(); i > 0; --i)
    if (path[i - 1] == u'\\' || path[i - 1] == u'/') return i - 1;
  return StringView::npos;
}

String FolderPart(StringView path) {
  const size_t sep = LastSeparator(path);
  return sep == StringView::npos ? String() : String(path.substr(0, sep));
}

// HoldingFolderName as a view into path.
StringView HoldingFolderView(StringView path) {
  const size_t sep = LastSeparator(path);
  const StringView folder = sep == StringView::npos ? StringView() : path.substr(0, sep);
  const size_t inner = LastSeparator(folder);
  return inner == StringView::npos ? folder : folder.substr(inner + 1);
}

// ScanItemKey into key, which keeps its buffer from one entry to the next.
void AssignScanItemKey(String& key, StringView name, StringView path) {
  const StringView holding = HoldingFolderView(path);
  key.clear();
  key.reserve(name.size() + 1 + holding.size());
  key.append(name);
  key += u'\\';
  key.append(holding);
}

String LowerExtension(StringView path) {
  const size_t sep = LastSeparator(path);
  const size_t dot = path.find_last_of(u'.');
  if (dot == StringView::npos || (sep != StringView::npos && dot < sep)) return {};
  return LowerCase(path.substr(dot));
}

String StripSeparators(String text) {
  while (!text.empty() && (text.back() == u'\\' || text.back() == u'/')) text.pop_back();
  size_t lead = 0;
  while (lead < text.size() && (text[lead] == u'\\' || text[lead] == u'/')) ++lead;
  return text.substr(lead);
}

String WithTrailingBackslash(const String& folder) {
  if (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) return folder;
  return folder + u"\\";
}

bool Stopping() { return AppClosing.load() || ScanStopRequested.load(); }

// Brackets one whole scan for the port.
class ScanScope {
 public:
  explicit ScanScope(ShellScanPort& port) : port_(port) { port_.BeginScan(); }
  ~ScanScope() { port_.EndScan(); }
  ScanScope(const ScanScope&) = delete;
  ScanScope& operator=(const ScanScope&) = delete;

 private:
  ShellScanPort& port_;
};

int Walk(const TScanRequest& request, ScanSink& target, const TScanContext& context,
         TScanKind kind) {
  if (Stopping()) return 0;
  const bool fileScan = kind == TScanKind::Files;
  const bool testExclude = kind != TScanKind::ShellLevel || request.depth == 0;
  if (testExclude && context.passesExclude && !context.passesExclude(request.folder)) return 0;

  std::optional<ScanScope> scope;
  if (request.depth == 0) scope.emplace(context.port);

  const bool withIcons = !context.settings.nolistprogramsiconcache;
  TFolderListing listing;
  const String listed = fileScan ? WithTrailingBackslash(request.folder) : request.folder;
  if (!context.port.ListFolder(listed, kind, context.settings.includehidden, withIcons, listing))
    return 0;
  if (kind == TScanKind::ShellView) context.port.Pause(10);

  const bool mayRecurse =
      request.subdirs && (request.maxDepth == -1 || request.depth + 1 <= request.maxDepth);
  auto recurse = [&](const TScanEntry& entry, int count) {
    TScanRequest sub = request;
    sub.folder = entry.path;
    sub.depth = request.depth + 1;
    sub.baseCount = request.baseCount + count;
    return Walk(sub, target, context, kind);
  };

  // Reused for every entry: their texts keep their buffers from one entry to
  // the next, so that a large folder costs no allocation an entry.
  String key;
  TScannedItem item;
  const bool plainTitle = request.titlePrefix.empty() && !SameText(request.folder, u"rfControlPanel");

  int count = 0;
  for (const TScanEntry& entry : listing.entries) {
    if (!fileScan && AppClosing.load()) break;
    if (entry.name == u"." || entry.name == u"..") continue;
    ++count;
    if (request.countProgress && kind != TScanKind::ShellView)
      ScannedItemCount.store(request.baseCount + count);

    if (fileScan && entry.isFolder && mayRecurse) count += recurse(entry, count);

    if (ScanEntryAdmitted(entry, request.extensions, request.includeFolders, request.foldersOnly)) {
      AssignScanItemKey(key, entry.name, entry.path);
      if (!target.Contains(key)) {
        item.name.assign(entry.name);
        item.path.assign(entry.path);
        item.root.assign(request.folder);
        item.largeIcon = withIcons ? entry.largeIcon : -2;
        item.smallIcon = withIcons ? entry.smallIcon : -2;
        AssignShellIdentityText(item.ps, 'R', entry.idList);
        if (plainTitle)
          item.title.assign(HoldingFolderView(entry.path));
        else
          item.title = ScanItemTitle(entry.path, request.folder, request.titlePrefix, fileScan);
        target.Add(key, item);
      }
    }

    // Virtual folders have paths outside the scanned folder; they are not followed.
    if (!fileScan && entry.isFolder && mayRecurse && !listing.folderPath.empty() &&
        StartsText(listing.folderPath, entry.path))
      count += recurse(entry, count);
  }
  return count;
}

}  // namespace

String HoldingFolderName(StringView path) { return String(HoldingFolderView(path)); }

String ScanItemKey(StringView name, StringView path) {
  String key;
  AssignScanItemKey(key, name, path);
  return key;
}

bool ScanEntryAdmitted(const TScanEntry& entry, StringView extensions, bool includeFolders,
                       bool foldersOnly) {
  bool admitted = extensions.empty() || (includeFolders && entry.isFolder);
  if (!admitted && !entry.isFolder) {
    // A file without extension never matches: an empty text would be found
    // in every mask.
    const String ext = LowerExtension(entry.path);
    admitted = !ext.empty() && extensions.find(ext) != StringView::npos;
  }
  return admitted && (!foldersOnly || entry.isFolder);
}

String ScanItemTitle(StringView path, StringView rootText, StringView titlePrefix, bool fileScan) {
  if (SameText(rootText, u"rfControlPanel")) return u"Control panel";
  String title;
  if (!titlePrefix.empty()) {
    const String folder = FolderPart(path);
    if (fileScan) {
      if (StartsText(titlePrefix, folder)) title = folder.substr(titlePrefix.size());
    } else {
      title = RemoveText(folder, titlePrefix);
    }
    title = StripSeparators(std::move(title));
  }
  return title.empty() ? HoldingFolderName(path) : title;
}

int ScanFileItems(const TScanRequest& request, ScanSink& target, const TScanContext& context) {
  return Walk(request, target, context, TScanKind::Files);
}

int ScanShellViewItems(const TScanRequest& request, ScanSink& target, const TScanContext& context) {
  try {
    return Walk(request, target, context, TScanKind::ShellView);
  } catch (...) {
    return 0;
  }
}

int ScanShellFolderItems(const TScanRequest& request, ScanSink& target, const TScanContext& context) {
  if (context.settings.indexmode == 1000) return ScanShellViewItems(request, target, context);
  try {
    return Walk(request, target, context, TScanKind::ShellLevel);
  } catch (...) {
    return 0;
  }
}

int ScanFolderItems(const TScanRequest& request, ScanSink& target, const TScanContext& context) {
  if (context.settings.indexmode < 1) return ScanFileItems(request, target, context);
  if (context.settings.indexmode == 1000) return ScanShellViewItems(request, target, context);
  return ScanShellFolderItems(request, target, context);
}

}  // namespace qx
