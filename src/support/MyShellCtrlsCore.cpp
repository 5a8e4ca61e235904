/*
 * Walks folders and hands the admitted entries to a sink, next to helpers that find shell roots,
 * turn item id lists into text and back, match children by name and path, and build the pin menu.
 * Each scan function chooses a scan kind and runs one TWalk, which opens the port's scan, lists a
 * folder, keys, titles and adds its entries, and recurses into sub-folders. Two global stop flags
 * are read between folders, and a global counter shows progress. The walk reuses its buffers at
 * every depth, so the order of filling and reading them matters.
 */
#include "support/MyShellCtrlsCore.h"

#include <algorithm>
#include <array>
#include <deque>
#include <memory>

#include "support/tools.h"

namespace qx {

// Read before each folder and, in the shell scans, before each entry as well, so a long shell
// listing is left halfway.
std::atomic<bool> ShutdownStopRequested{false};
// Read before a folder is listed, not between entries: a listing already in hand is still given to
// the sink.
std::atomic<bool> ScanStopRequested{false};
std::atomic<int> ScannedItemCount{0};

// --- Special roots ---------------------------------------------------------------

namespace {

struct RootRow {
  TMyRootFolder root;
  const char16_t* name;
  int folderId;
};

// The first row is also RowOf's fallback, so rfDesktop has to stay in front. The array size must
// equal the number of rows: a spare element would have a null name, which RootFolderFromName would
// compare.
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

// Linear search; a root without a row gets the first one, so callers always receive a valid
// reference into the constant table.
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

// --- Names and identities ----------------------------------------------------------

String CleanShellName(StringView raw) {
  // The text is cut at the first NUL. Without one, find gives npos and substr keeps everything.
  String name(raw.substr(0, raw.find(u'\0')));
  // A "?" followed by a digit marks a name that loses all its question marks: "?3Tools" becomes
  // "3Tools", while "?" alone and "?abc" stay as they are.
  if (name.size() > 1 && name[0] == u'?' && name[1] >= u'0' && name[1] <= u'9')
    name = ReplaceAll(name, u"?", u"");
  return name;
}

// Walks the items of an id list. Each starts with a 16-bit size, low byte first, that counts
// itself; a size of 0 ends the list. The result includes that end mark, and 0 means malformed or
// unterminated. For the bytes 04 00 AA BB 00 00 the first size moves pos to 4, the next is 0, and
// the result is 6.
size_t ValidIdListLength(std::string_view bytes) {
  size_t pos = 0;
  while (bytes.size() - pos >= 2) {
    const size_t cb = static_cast<unsigned char>(bytes[pos]) |
                      static_cast<size_t>(static_cast<unsigned char>(bytes[pos + 1])) << 8;
    if (cb == 0) return pos + 2;
    // A size below 2 could not cover its own two bytes. One larger than the rest would push pos
    // past the end, and the unsigned subtraction in the loop condition would wrap.
    if (cb < 2 || cb > bytes.size() - pos) return 0;
    pos += cb;
  }
  return 0;
}

// The text is the kind letter followed by the encoded list; an empty list gives an empty text
// without the letter. The caller's string is reused, and it is cleared first, so idList must not
// look into out.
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

// Reverses ShellIdentityText for the kinds 'A' and 'R'. Decoded bytes are accepted only when they
// form a terminated id list, and whatever follows the end mark is cut off.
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

// Tries the strongest match first: name and path together, then the path alone if it is an
// existing file, then the name alone. Returns the child's index or -1.
int ChooseShellChild(const std::vector<TShellChildName>& children, const TShellChildName& item,
                     bool pathIsExistingFile) {
  int sameName = -1;
  for (size_t i = 0; i < children.size(); ++i) {
    const auto& child = children[i];
    if (SameText(child.displayName, item.displayName) && SameText(child.pathName, item.pathName))
      return static_cast<int>(i);
    // Later children overwrite earlier ones, so the last child of that exact name is the fallback.
    if (child.displayName == item.displayName) sameName = static_cast<int>(i);
  }
  if (pathIsExistingFile) {
    for (size_t i = 0; i < children.size(); ++i)
      if (SameText(children[i].pathName, item.pathName)) return static_cast<int>(i);
  }
  // For a file system path an equal name is not enough, since the child could be another item with
  // the same caption. Other paths may fall back to the name.
  if (IsFileSystemPath(Trim(item.pathName))) return -1;
  return sameName;
}

// Returns the first child that meets the chosen rule, or -1. Unlike ChooseShellChild it does not
// fall back to a weaker rule.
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
  // A negative index means the item is not pinned, so pinning is all that is offered.
  if (pinIndex < 0) return {{kMenuIdPin, u"Pin (Ctrl+P)"}};
  std::vector<TMenuEntry> entries;
  // The ends of the list lose the move that leads nowhere: index 0 of 3 gets down and unpin, index
  // 1 gets all three, and a single pinned item gets unpin alone.
  if (pinIndex > 0) entries.push_back({kMenuIdPinUp, u"Pin: Move up (Ctrl+Up)"});
  if (pinIndex < pinnedCount - 1) entries.push_back({kMenuIdPinDown, u"Pin: Move down (Ctrl+Down)"});
  entries.push_back({kMenuIdUnpin, u"Unpin (Ctrl+P)"});
  return entries;
}

// --- Index scanners ------------------------------------------------------------------------

namespace {

size_t LastSeparator(StringView path) {
  // Counts from size down to 1 and looks at i - 1, so the unsigned index does not wrap and an
  // empty path gives npos.
  for (size_t i = path.size(); i > 0; --i)
    if (path[i - 1] == u'\\' || path[i - 1] == u'/') return i - 1;
  return StringView::npos;
}

String FolderPart(StringView path) {
  const size_t sep = LastSeparator(path);
  return sep == StringView::npos ? String() : String(path.substr(0, sep));
}

// The part of path after its last separator; all of it when it has none.
StringView LastComponent(StringView path) {
  const size_t sep = LastSeparator(path);
  return sep == StringView::npos ? path : path.substr(sep + 1);
}

// HoldingFolderName as a view into path.
StringView HoldingFolderView(StringView path) {
  // For "C:\Tools\x.exe" this is "Tools", for "C:\x.exe" it is "C:", and a path without a
  // separator gives an empty view. The view lasts only as long as the path's text.
  const size_t sep = LastSeparator(path);
  return sep == StringView::npos ? StringView() : LastComponent(path.substr(0, sep));
}

}  // namespace

TScanKey ScanItemKey(StringView name, StringView path) { return TScanKey(name, HoldingFolderView(path)); }

// Splits at the last backslash: "Chat\Net" gives head "Chat" and folder "Net". joined keeps
// "Chat\" apart from "Chat", as both have an empty folder, so that Text can restore either
// exactly.
TScanKey::TScanKey(StringView text) {
  const size_t sep = text.rfind(u'\\');
  joined = sep != StringView::npos;
  head = joined ? text.substr(0, sep) : text;
  folder = joined ? text.substr(sep + 1) : StringView();
}

String TScanKey::Text() const {
  String text;
  text.reserve(head.size() + 1 + folder.size());
  text.append(head);
  if (joined) {
    text += u'\\';
    text.append(folder);
  }
  return text;
}

namespace {

String LowerExtension(StringView path) {
  const size_t sep = LastSeparator(path);
  const size_t dot = path.find_last_of(u'.');
  // A dot before the last separator belongs to a folder name: in "C:\v1.2\readme" the dot is at 5
  // and the separator at 7, so there is no extension.
  if (dot == StringView::npos || (sep != StringView::npos && dot < sep)) return {};
  return LowerCase(path.substr(dot));
}

String StripSeparators(String text) {
  while (!text.empty() && (text.back() == u'\\' || text.back() == u'/')) text.pop_back();
  size_t lead = 0;
  while (lead < text.size() && (text[lead] == u'\\' || text[lead] == u'/')) ++lead;
  return text.substr(lead);
}

bool Stopping() { return ShutdownStopRequested.load() || ScanStopRequested.load(); }

// Folder listings walked in this run, on any thread: numbers them.
std::atomic<uint64_t> ListingsWalked{0};

// Brackets one whole scan for the port.
class ScanScope {
 public:
  explicit ScanScope(ShellScanPort& port) : port_(port) { port_.BeginScan(); }
  // Runs on every way out of the scan, exceptions included, so each BeginScan gets its EndScan.
  ~ScanScope() { port_.EndScan(); }
  ScanScope(const ScanScope&) = delete;
  ScanScope& operator=(const ScanScope&) = delete;

 private:
  ShellScanPort& port_;
};

// One scan of a folder and, as asked, its sub-folders. The listings are kept
// by depth and the item texts for the whole walk, so that their room is
// reused from one folder to the next.
class TWalk {
 public:
  TWalk(const TScanRequest& request, ScanSink& target, const TScanContext& context, TScanKind kind)
      : request_(request),
        target_(target),
        context_(context),
        kind_(kind),
        fileScan_(kind == TScanKind::Files),
        describeFolders_(!fileScan_ || request.extensions.empty() || request.includeFolders) {}

  int Run() {
    // Tested before the scope exists, so a scan already stopped does not reach the port at all.
    if (Stopping()) return 0;
    ScanScope scope(context_.port);
    return Folder(request_.folder, request_.depth, request_.baseCount);
  }

 private:
  // Returns the number of entries met in this folder and below, admitted or not. baseCount is the
  // number met before it: with base 10, a sub-folder as third entry is walked with base 13, and if
  // it returns 5 the next entry is number 19.
  int Folder(StringView folder, int depth, int baseCount) {
    if (depth != request_.depth && Stopping()) return 0;
    // A ShellLevel scan applies the exclude test at depth 0 alone; the other kinds apply it to
    // every folder.
    const bool testExclude = kind_ != TScanKind::ShellLevel || depth == 0;
    if (testExclude && context_.passesExclude && !context_.passesExclude(folder)) return 0;

    // The request may start at a depth other than 0, so the buffers are indexed by the distance
    // from it. Depth grows by one per call, hence one new buffer is enough.
    const size_t level = static_cast<size_t>(depth - request_.depth);
    if (listings_.size() <= level) {
      listings_.push_back(std::make_unique<TFolderListing>());
      paths_.emplace_back();
    }
    TFolderListing& listing = *listings_[level];
    // An entry's whole path, made here for one held by its name: it stays
    // while the walk is below the entry.
    const auto pathOf = [this, level](const TScanEntry& entry) -> StringView {
      if (entry.folder.empty()) return entry.path;
      entry.PathInto(paths_[level]);
      return paths_[level];
    };
    listing.Clear();
    const bool withIcons = !context_.settings.nolistprogramsiconcache;
    listed_.assign(folder);
    // listed_ is shared by all depths. That works because it is needed only until ListFolder
    // returns, before any sub-folder is entered.
    if (fileScan_ && (listed_.empty() || (listed_.back() != u'\\' && listed_.back() != u'/'))) listed_ += u'\\';
    if (!context_.port.ListFolder(listed_, kind_, context_.settings.includehidden, withIcons, describeFolders_,
                                  listing))
      return 0;
    if (kind_ == TScanKind::ShellView) context_.port.Pause(10);

    // A maxDepth of -1 sets no limit. The depth is counted from the request's own: starting at 0
    // with maxDepth 1, direct sub-folders are walked and theirs are not.
    const bool mayRecurse =
        request_.subdirs && (request_.maxDepth == -1 || depth + 1 <= request_.maxDepth);
    if (fileScan_ && mayRecurse) TellSubFolders(listing);
    // Without a prefix ScanItemTitle would give the holding folder's name, which the key already
    // contains, so the title can be taken from there.
    const bool plainTitle = request_.titlePrefix.empty() && !SameText(folder, u"rfControlPanel");

    // Numbers start at 1, which leaves 0 free to mean "no listing" in item.listing and titleOf_.
    const uint64_t self = ListingsWalked.fetch_add(1) + 1;
    // The entries of a file listing are in its folder: their keys share the
    // name of that folder.
    const bool fileFolder = fileScan_ && !listing.folderPath.empty();
    const StringView holding = fileFolder ? LastComponent(listing.folderPath) : StringView();
    int count = 0;
    // The look-ups of the entries a few places on, each told once: a look-up
    // then finds what it reads fetched. A folder walked below first is
    // skipped, as its walk moves the look-ups elsewhere.
    size_t ahead = 0;  // the next entry whose look-up is told ahead
    const auto tellAhead = [&](size_t last) {
      for (last = std::min(last, listing.Size()); ahead < last; ++ahead) {
        const TScanEntry next = listing[ahead];
        // Entries that ScanEntryAdmitted later refuses are told too, so an Expect need not be
        // followed by an Add.
        if (!(next.isFolder && mayRecurse)) target_.Expect(TScanKey(next.name, holding), self);
      }
    };
    if (fileFolder) tellAhead(kLookAhead);
    for (size_t at = 0; at < listing.Size(); ++at) {
      const TScanEntry entry = listing[at];
      if (!fileScan_ && ShutdownStopRequested.load()) break;
      if (entry.name == u"." || entry.name == u"..") continue;
      // Counted before the admission test, so progress and the result cover refused entries as
      // well.
      ++count;
      if (request_.countProgress && kind_ != TScanKind::ShellView)
        ScannedItemCount.store(baseCount + count);

      // In a file scan the contents of a folder reach the sink before the folder's own item; the
      // shell scans below do it the other way round.
      if (fileScan_ && entry.isFolder && mayRecurse) count += Folder(pathOf(entry), depth + 1, baseCount + count);

      if (ScanEntryAdmitted(entry, request_.extensions, request_.includeFolders, request_.foldersOnly)) {
        const TScanKey key = fileFolder ? TScanKey(entry.name, holding) : ScanItemKey(entry.name, pathOf(entry));
        TScannedItem item;
        item.name = entry.name;
        item.path = entry.path;
        item.folder = entry.folder;
        item.largeIcon = withIcons ? entry.largeIcon : kIconNotLookedUp;
        item.smallIcon = withIcons ? entry.smallIcon : kIconNotLookedUp;
        item.idKind = entry.idList.empty() ? 0 : 'R';
        item.idList = entry.idList;
        item.listing = fileScan_ ? self : 0;
        item.root = folder;
        if (!plainTitle) {
          // The entries of a file listing share one title.
          if (!fileScan_ || titleOf_ != self) title_ = ScanItemTitle(pathOf(entry), folder, request_.titlePrefix, fileScan_);
          // A walk below leaves its own number and title here. Back in this listing the numbers
          // differ, so the title is made again rather than taken from the sub-folder.
          titleOf_ = self;
          item.title = title_;
        } else {
          item.title = key.folder;
        }
        // After entry 0 this asks for entries up to index 4. Refused entries do not get here, and
        // the next admitted one catches up for them.
        if (fileFolder) tellAhead(at + 1 + kLookAhead);
        target_.Add(key, item);
      }

      // Virtual folders have paths outside the scanned folder; they are not followed.
      if (!fileScan_ && entry.isFolder && mayRecurse && !listing.folderPath.empty()) {
        const StringView path = pathOf(entry);
        if (StartsText(listing.folderPath, path)) count += Folder(path, depth + 1, baseCount + count);
      }
    }
    return count;
  }

  // Tells the port the sub-folders of listing that the walk enters next, in its order: those the
  // exclude test lets in (Folder tests them again).
  void TellSubFolders(const TFolderListing& listing) {
    // The texts of the folders told before are written over.
    size_t told = 0;
    for (const TScanEntry entry : listing) {
      if (!entry.isFolder || entry.name == u"." || entry.name == u"..") continue;
      if (told == ahead_.size()) ahead_.emplace_back();
      String& next = ahead_[told];
      entry.PathInto(next);
      // The slot is filled before the test but counted after it, so the next folder overwrites an
      // excluded one. The test sees the path without the added separator, as it does in Folder.
      if (context_.passesExclude && !context_.passesExclude(next)) continue;
      ++told;
      if (next.empty() || (next.back() != u'\\' && next.back() != u'/')) next += u'\\';
    }
    // ahead_ may still hold longer leftovers from an earlier folder, so just the first told texts
    // are passed.
    if (told) context_.port.ListAhead(std::span<const String>(ahead_.data(), told));
  }

  // How many entries ahead a look-up is told.
  static constexpr size_t kLookAhead = 4;
  const TScanRequest& request_;
  ScanSink& target_;
  const TScanContext& context_;
  const TScanKind kind_;
  // Must stay declared after kind_ and before describeFolders_: members are initialised in
  // declaration order and each uses the one before.
  const bool fileScan_;
  // Whether a folder entry may be admitted (ScanEntryAdmitted).
  const bool describeFolders_;
  // Held by pointer because Folder keeps a reference to its listing while deeper levels make this
  // vector grow.
  std::vector<std::unique_ptr<TFolderListing>> listings_;  // by depth below the request's
  std::deque<String> paths_;  // the entry path made at each depth; stays where it is as depths are added
  String listed_;
  std::vector<String> ahead_;
  // The title of the last item given that has no plain title, and the
  // listing it came from.
  String title_;
  uint64_t titleOf_ = 0;
};

int Walk(const TScanRequest& request, ScanSink& target, const TScanContext& context, TScanKind kind) {
  return TWalk(request, target, context, kind).Run();
}

}  // namespace

// An empty folder means that path is already whole; otherwise the path is put together from folder
// and name. In that case name must not look into out, which is overwritten first.
void AssignChildPath(String& out, StringView folder, StringView path, StringView name) {
  if (folder.empty()) {
    out.assign(path);
    return;
  }
  out.assign(folder);
  out += u'\\';
  out.append(name);
}

void TFolderListing::Clear() {
  folderPath.clear();
  folder_.clear();
  children_.clear();
  text_.clear();
  ids_.clear();
}

// Stores each text once. With the folder "C:\Bin", the path "C:\Bin\a.exe" has 6 + 1 + 5
// characters and is kept as "a.exe" alone. A path elsewhere that ends with the name is kept
// without a separate name, and otherwise path and name are stored one after the other.
void TFolderListing::Add(StringView name, StringView path, bool isFolder, std::string_view idList,
                         int32_t largeIcon, int32_t smallIcon) {
  // The folder is fixed at the first entry, so folderPath has to be set after Clear and before the
  // first Add for names to be held apart from it.
  if (children_.empty()) folder_ = folderPath;
  const size_t folderSize = folder_.size();
  const bool nameEnds = EndsWith(path, name);
  const bool inFolder = folderSize > 0 && !name.empty() && nameEnds && path.size() == folderSize + 1 + name.size() &&
                        path[folderSize] == u'\\' && StartsWith(path, folder_);
  const StringView held = inFolder ? StringView() : path;
  // Records the present ends of text_ and ids_ as the start of the new texts, so it has to come
  // before the appends. Offsets stay right when those buffers move.
  children_.push_back(Child{static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(held.size()),
                            static_cast<uint32_t>(name.size()), static_cast<uint32_t>(ids_.size()),
                            static_cast<uint32_t>(idList.size()), largeIcon, smallIcon, isFolder,
                            inFolder || !nameEnds, inFolder});
  text_.append(held.data(), held.size());
  if (inFolder || !nameEnds) text_.append(name.data(), name.size());
  ids_.append(idList.data(), idList.size());
}


String HoldingFolderName(StringView path) { return String(HoldingFolderView(path)); }

bool ScanEntryAdmitted(const TScanEntry& entry, StringView extensions, bool includeFolders,
                       bool foldersOnly) {
  // Without extensions every entry passes, or just the folders when foldersOnly is set.
  if (extensions.empty()) return !foldersOnly || entry.isFolder;
  bool admitted = includeFolders && entry.isFolder;
  if (!admitted && !entry.isFolder) {
    // A file without extension never matches: an empty text would be found
    // in every mask. A name held apart from its folder ends the path.
    const String ext = LowerExtension(entry.folder.empty() ? entry.path : entry.name);
    // The lower-cased extension is searched for as plain text, so the masks must be in lower case:
    // "A.EXE" gives ".exe", which is found in "*.exe;*.lnk".
    admitted = !ext.empty() && extensions.find(ext) != StringView::npos;
  }
  return admitted && (!foldersOnly || entry.isFolder);
}

// Shows where an item lies below the prefix: in a file scan with prefix "C:\Apps",
// "C:\Apps\Net\Chat\x.exe" gets "Net\Chat". An item directly in "C:\Apps" has nothing left and
// gets the holding folder's name, "Apps".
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
    // A failure counts as 0 entries, although items added before it stay with the sink.
    // ScanFileItems lets exceptions through instead.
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

// Below 1 the files are scanned, 1000 selects the shell view, and every other mode scans shell
// levels.
int ScanFolderItems(const TScanRequest& request, ScanSink& target, const TScanContext& context) {
  if (context.settings.indexmode < 1) return ScanFileItems(request, target, context);
  if (context.settings.indexmode == 1000) return ScanShellViewItems(request, target, context);
  return ScanShellFolderItems(request, target, context);
}

}  // namespace qx
