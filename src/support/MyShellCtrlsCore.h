// The portable half of the shell-namespace unit: the special root names, the
// shell identity text of an item, and the index scanners' walk over folder
// listings that the Windows layer (or a test) supplies through a port.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "support/BigBlocks.h"
#include "support/Text.h"

namespace qx {

// An icon index (into the system image list) nobody asked the shell for yet;
// -1 is an index asked for that found no icon.
inline constexpr int32_t kIconNotLookedUp = -2;

// --- Flags shared with the scanners on the index worker ------------------------
// The program's shutdown as the workers see it: set by the main window when it
// begins to close, and every walk and worker stops early. Written on the main
// thread, read by every worker.
extern std::atomic<bool> ShutdownStopRequested;
// Read by every scan; only the test scan's thread stores it (false) now.
extern std::atomic<bool> ScanStopRequested;
// Entries visited by the running scan, for the progress display: stored by the
// test scan's thread, read by the dialog's timer on the main thread.
extern std::atomic<int> ScannedItemCount;

// --- Special roots ---------------------------------------------------------------
enum class TMyRootFolder {
  rfDesktop, rfMyComputer, rfNetwork, rfRecycleBin, rfAppData, rfCommonDesktopDirectory,
  rfCommonPrograms, rfCommonStartMenu, rfCommonStartup, rfControlPanel, rfDesktopDirectory,
  rfFavorites, rfFonts, rfInternet, rfPersonal, rfPrinters, rfPrintHood, rfPrograms, rfRecent,
  rfSendTo, rfStartMenu, rfStartup, rfTemplates, rfAdminTools, rfCommonAdminTools, rfProfile,
};

// The root named by text (its enumeration name, ignoring case); nullopt for
// anything else, which callers take as a path.
std::optional<TMyRootFolder> RootFolderFromName(StringView text);
// The shell's special folder id of the root.
int RootFolderId(TMyRootFolder root);

// Object-type bits of a folder enumeration.
constexpr unsigned otFolders = 0x20;
constexpr unsigned otNonFolders = 0x40;
constexpr unsigned otHidden = 0x80;
constexpr unsigned ShellObjectTypes(bool includeHidden) {
  return otFolders | otNonFolders | (includeHidden ? otHidden : 0u);
}

// --- Names and identities ----------------------------------------------------------
// A name as the shell returned it: cut at its first null character; a name of
// more than one character that begins with "?" and a digit loses every "?".
String CleanShellName(StringView raw);

// The length of the item-ID list at the start of bytes, its two terminating
// zero bytes included; 0 when the bytes do not hold a complete, well-formed
// list (every item at least 2 bytes long and inside the buffer).
size_t ValidIdListLength(std::string_view bytes);

// "A" (an absolute list, for places) or "R" (relative to the item's root)
// followed by the list's bytes in the 6-bit text; empty without a list.
std::string ShellIdentityText(char kind, std::string_view idList);
// The same into out, which keeps its buffer.
void AssignShellIdentityText(std::string& out, char kind, std::string_view idList);
// The ID list of a shell identity, checked: nullopt when ps is not an "A" or
// "R" text or its bytes are not a well-formed list.
std::optional<std::string> ShellIdentityToPIDL(std::string_view ps);

// What the shell routines need of an indexed item to find it again.
struct TShellItemRef {
  String root;     // the folder or root it was found in
  String name;     // its display name there
  String path;     // full path, or the for-parsing name
  std::string ps;  // the shell identity text
};

// --- Finding an item among its root's children ---------------------------------------
struct TShellChildName {
  String displayName;
  String pathName;
};
// Which child of the item's root stands for the item: -1 none. The caller runs
// the root itself when RootIsItem says so, before asking. An exact match of
// name and path wins; otherwise, for an existing file path, the first child
// with that path; a child with the same name only is taken only when the
// item's path is not a file-system path (virtual items), because with hidden
// extensions a name alone can stand for a different file.
bool RootIsItem(const TShellChildName& root, const TShellChildName& item);
int ChooseShellChild(const std::vector<TShellChildName>& children, const TShellChildName& item,
                     bool pathIsExistingFile);
// How GetShellItemPath and the context menu match a child: Exact compares name
// and path exactly; ByPath the path alone ignoring case; NameAndPath the exact
// display name and the path ignoring case.
enum class TChildMatch { Exact, ByPath, NameAndPath };
// The first child that matches; -1 none.
int FindShellChild(const std::vector<TShellChildName>& children, const TShellChildName& item,
                   TChildMatch match);

// --- Context menu entries ---------------------------------------------------------------
constexpr unsigned kMenuIdUnpin = 32768;
constexpr unsigned kMenuIdPinUp = 32769;
constexpr unsigned kMenuIdPinDown = 32770;
constexpr unsigned kMenuIdPin = 32771;
constexpr unsigned kMenuLastShellId = 0x7FFF;

struct TMenuEntry {
  unsigned id;
  String caption;
};
// The program's entries inserted before the shell menu's last item, in order.
std::vector<TMenuEntry> PinMenuEntries(int pinIndex, int pinnedCount);

// --- Index scanners ------------------------------------------------------------------------
enum class TScanKind {
  Files,        // the folder's directory listing
  ShellLevel,   // the shell folder's children, bound level by level
  ShellView,    // the shell folder populated as a view, 10 ms pause each
};

// Sets out to a child's whole path: path, or, when folder is not empty,
// folder, a backslash and name.
void AssignChildPath(String& out, StringView folder, StringView path, StringView name);

// One child as a listing reports it: views into the listing that holds it.
struct TScanEntry {
  StringView name;          // in-folder display name (file scan: the file name when the shell gives none)
  StringView path;          // full path, or the for-parsing name; empty when folder is not
  bool isFolder = false;
  std::string_view idList;  // the child's ID list relative to the listed folder, with terminator; may be empty
  int32_t largeIcon = kIconNotLookedUp;
  int32_t smallIcon = kIconNotLookedUp;
  // When not empty, the child's path is this folder, a backslash and its name.
  StringView folder;

  void PathInto(String& out) const { AssignChildPath(out, folder, path, name); }
};

// One listed folder: its own path (the for-parsing name; empty or a display
// name for a virtual folder) and its children in the shell's order. The
// children's texts are kept end to end in two blocks, which keep their room
// when the listing is cleared and filled again: a scan lists many folders
// without an allocation a child. A child whose path is folderPath, a
// backslash and its name (a file listing's child, unless the shell shows it
// by another name) is held by its name alone: set folderPath before the
// children are added.
class TFolderListing {
 public:
  String folderPath;

  // Empties the listing, its path too.
  void Clear();
  void Add(StringView name, StringView path, bool isFolder, std::string_view idList = {},
           int32_t largeIcon = kIconNotLookedUp, int32_t smallIcon = kIconNotLookedUp);
  size_t Size() const { return children_.size(); }
  TScanEntry operator[](size_t i) const {
    const Child& c = children_[i];
    const char16_t* path = text_.data() + c.path;
    const char16_t* name = path + c.pathSize - (c.nameApart ? 0 : c.nameSize);
    return TScanEntry{StringView(name, c.nameSize), StringView(path, c.pathSize),
                      c.isFolder,
                      std::string_view(ids_.data() + c.id, c.idSize),
                      c.largeIcon,
                      c.smallIcon,
                      c.inFolder ? StringView(folder_) : StringView()};
  }

  class Iterator {
   public:
    Iterator(const TFolderListing& listing, size_t i) : listing_(&listing), i_(i) {}
    TScanEntry operator*() const { return (*listing_)[i_]; }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return i_ != other.i_; }

   private:
    const TFolderListing* listing_;
    size_t i_;
  };
  Iterator begin() const { return Iterator(*this, 0); }
  Iterator end() const { return Iterator(*this, children_.size()); }

 private:
  // A child's name is mostly the end of its path and held only there; else
  // it follows the path. A child in folder_ holds no path (pathSize 0).
  struct Child {
    uint32_t path;     // in text_
    uint32_t pathSize;
    uint32_t nameSize;
    uint32_t id;       // in ids_
    uint32_t idSize;
    int32_t largeIcon;
    int32_t smallIcon;
    bool isFolder;
    bool nameApart;  // the name follows the path
    bool inFolder;   // the path is folder_, a backslash and the name
  };
  // folderPath as the first child was added.
  String folder_;
  // Large blocks of their own, given back when the listing goes: one large
  // folder's listing leaves no room behind in the heap.
  TBigVector<Child> children_;
  TBigVector<char16_t> text_;
  TBigVector<char> ids_;
};

// The Windows layer lists folders through the shell; tests give fixed trees.
struct ShellScanPort {
  virtual ~ShellScanPort() = default;
  // The children of folder (a root name or a path; the file scan passes it
  // with a trailing backslash). withIcons asks for the system icon indexes.
  // Without describeFolders the caller keeps no folder entry of a file
  // listing but to go down into it: those may keep their file names, no ID
  // list and no icons. A file listing's folderPath is the folder listed, and
  // each child's path is that, a backslash and the child's file name. False
  // when the folder cannot be opened or listed.
  virtual bool ListFolder(const String& folder, TScanKind kind, bool includeHidden, bool withIcons,
                          bool describeFolders, TFolderListing& out) = 0;
  virtual void Pause(int milliseconds) = 0;
  // The sub-folders of the folder listed last that the scan lists next, in the
  // order it lists them (each as ListFolder will be given it), told once that
  // folder was listed: a port may start reading them ahead while the scan
  // handles the entries before them. Only within a scan (BeginScan).
  virtual void ListAhead(std::span<const String> folders) { (void)folders; }
  // A scan of one folder and its sub-folders begins or ends on the calling
  // thread; in between the port may keep what one listing learnt for the next.
  virtual void BeginScan() = 0;
  virtual void EndScan() = 0;
};

// One item a scanner found, before the index keeps it: views into what the
// scanner holds, valid while the sink's Add runs.
struct TScannedItem {
  StringView name;
  StringView path;    // empty when folder is not
  StringView folder;  // when not empty, the path is this folder, a backslash and the name
  StringView root;   // the folder being scanned (at the top the root text as given)
  StringView title;
  std::string_view ps;  // the shell identity text
  int32_t largeIcon = kIconNotLookedUp;
  int32_t smallIcon = kIconNotLookedUp;
  // The scanners give the identity as its kind and ID list instead of ps;
  // IdentityText makes the text.
  char idKind = 0;
  std::string_view idList;
  // The folder listing of a file scan the item came from, numbered anew for
  // every listing in the run; 0 for none. The items of a listing have the
  // same root and title, and their paths are in the same folder: a sink may
  // take over what it made of them for an item it was given from the same
  // listing before.
  uint64_t listing = 0;
  std::string IdentityText() const { return idKind ? ShellIdentityText(idKind, idList) : std::string(ps); }
  String Path() const {
    String out;
    AssignChildPath(out, folder, path, name);
    return out;
  }
};

// The key of an entry in the output list: its head, then, when joined, a
// backslash and the folder. A scan keys an entry by its name and the name of
// the folder that holds it (ScanItemKey); no name holds a backslash, so two
// files whose name and folder name only join to the same text
// ("__init__.pyi" in "os", "__init__.py" in "ios") keep distinct keys.
struct TScanKey {
  StringView head;
  StringView folder;
  bool joined = true;

  TScanKey() = default;
  TScanKey(StringView head, StringView folder) : head(head), folder(folder) {}
  // A key given as its text: parted at its last backslash, or not joined
  // when it holds none.
  TScanKey(StringView text);
  TScanKey(const String& text) : TScanKey(StringView(text)) {}
  TScanKey(const char16_t* text) : TScanKey(StringView(text)) {}
  String Text() const;
};

// Where the scanners put what they find, by key; the first item of a key stays.
struct ScanSink {
  virtual ~ScanSink() = default;
  // Keeps the item unless its key is there already; false when it was.
  virtual bool Add(const TScanKey& key, const TScannedItem& item) = 0;
  // The key of an entry of listing (TScannedItem::listing) that is added
  // soon (the scan tells a few entries ahead): a sink may start fetching what
  // its look-up reads while the items before it are added.
  virtual void Expect(const TScanKey& key, uint64_t listing) { (void)key, (void)listing; }
};

struct TScanSettings {
  int32_t indexmode = 0;               // below 1 file scan, 1000 view scan, else level scan
  bool includehidden = true;
  bool nolistprogramsiconcache = false;
};

struct TScanRequest {
  String folder;             // root text or path
  bool subdirs = false;
  String extensions;         // lower-case mask such as ".scf.lnk"; empty for all
  bool countProgress = false;
  int baseCount = 0;
  String titlePrefix;
  bool includeFolders = false;
  int depth = 0;
  int maxDepth = -1;         // -1 unlimited
  bool foldersOnly = false;
};

// Exclude test of a folder the scan enters; true lets it be scanned.
using ScanFolderFilter = bool (*)(StringView folder);

struct TScanContext {
  ShellScanPort& port;
  TScanSettings settings;
  ScanFolderFilter passesExclude = nullptr;  // none: every folder passes
};

// The key of a scanned entry: its name and the name of the folder that
// holds path (its folder part's last component).
TScanKey ScanItemKey(StringView name, StringView path);
// The name of the folder that holds path.
String HoldingFolderName(StringView path);
// Whether an entry may be added (the key test aside).
bool ScanEntryAdmitted(const TScanEntry& entry, StringView extensions, bool includeFolders,
                       bool foldersOnly);
// The title of a scanned item.
String ScanItemTitle(StringView path, StringView rootText, StringView titlePrefix, bool fileScan);

// The scanners. Each returns the number of entries it visited, its sub-scans
// included, and does nothing while the program closes or a stop is requested.
int ScanFolderItems(const TScanRequest& request, ScanSink& target, const TScanContext& context);
int ScanFileItems(const TScanRequest& request, ScanSink& target, const TScanContext& context);
int ScanShellFolderItems(const TScanRequest& request, ScanSink& target, const TScanContext& context);
int ScanShellViewItems(const TScanRequest& request, ScanSink& target, const TScanContext& context);

}  // namespace qx
