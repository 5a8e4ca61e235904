// The program-wide lists (keywords, history, pinned entries, result rows,
// index, clipboard history, ...) and the list type they share. They are used
// on the main thread only; workers build private lists and hand them over.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "store/ExeWord.h"
#include "store/KeywordList.h"
#include "support/Text.h"

namespace qx {

class TIndexStore;  // store/IndexStore.h

// An ordered list of texts, each with an optional object the list owns
// (deleting a row or clearing the list frees it). Text searches ignore case.
template <class T>
class TStringObjectList {
 public:
  struct Row {
    String text;
    std::unique_ptr<T> obj;
  };
  using Storage = std::vector<Row>;

  int Count() const { return static_cast<int>(rows_.size()); }
  bool IsEmpty() const { return rows_.empty(); }
  const String& Strings(int i) const { return rows_[Idx(i)].text; }
  void SetString(int i, String text) { rows_[Idx(i)].text = std::move(text); }
  T* Objects(int i) const { return rows_[Idx(i)].obj.get(); }
  void SetObject(int i, std::unique_ptr<T> obj) { rows_[Idx(i)].obj = std::move(obj); }
  // Detaches the row's object and hands it to the caller; the row stays.
  std::unique_ptr<T> ExtractObject(int i) { return std::move(rows_[Idx(i)].obj); }
  const Row& operator[](int i) const { return rows_[Idx(i)]; }
  typename Storage::const_iterator begin() const { return rows_.begin(); }
  typename Storage::const_iterator end() const { return rows_.end(); }

  int Add(String text, std::unique_ptr<T> obj = nullptr) {
    rows_.push_back({std::move(text), std::move(obj)});
    return Count() - 1;
  }
  void Insert(int i, String text, std::unique_ptr<T> obj = nullptr) {
    rows_.insert(rows_.begin() + i, Row{std::move(text), std::move(obj)});
  }
  void Delete(int i) { rows_.erase(rows_.begin() + i); }
  // Moves the row at from so that it ends at index to.
  void Move(int from, int to) {
    if (from == to) return;
    Row row = std::move(rows_[Idx(from)]);
    rows_.erase(rows_.begin() + from);
    rows_.insert(rows_.begin() + to, std::move(row));
  }
  void Clear() { rows_.clear(); }
  // The first row whose text equals text ignoring case; -1 when none.
  int IndexOf(StringView text) const {
    for (size_t i = 0; i < rows_.size(); ++i)
      if (SameText(rows_[i].text, text)) return static_cast<int>(i);
    return -1;
  }
  // Sorts by text ignoring case (stable, so equal texts keep their order).
  void Sort() {
    std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) {
      return CompareText(a.text, b.text) < 0;
    });
  }

 private:
  static size_t Idx(int i) { return static_cast<size_t>(i); }
  Storage rows_;
};

using TItemList = TStringObjectList<TListObject>;     // rows carrying any item kind
using TShellItemList = TStringObjectList<TMyShellItem>;
using TWindowList = TStringObjectList<TMyWindowItem>;
using TClipList = TStringObjectList<TMyClipItem>;
using TScanItemList = std::vector<TMyScanItem>;

// One keyword hotkey; the keyword is not owned (it lives in KeywordList).
struct TMyHotKey {
  int32_t key = -1;
  int32_t keymod = -1;
  int32_t atom = 0;  // the hotkey id
  TExeWord* exeword = nullptr;
  int32_t pendingIndex = -1;  // without exeword: the keyword's place in a list still to be built
};

// The keyword hotkeys in registration order. The operations on it belong to
// the hotkey unit; this is the data the rest of the program shares.
struct TmyHotKeyManager {
  std::vector<std::unique_ptr<TMyHotKey>> hotkeys;
};

// --- The program-wide lists -------------------------------------------------
// Lists that exist for the whole run are plain objects; those that may be
// absent (no index yet, no folders to index, ...) are null until created.
extern TItemList ListContent;        // result rows in display order; headers hold "==="
// A header row of the result list: it starts with "===" and is never taken.
inline bool IsHeaderRow(StringView row) { return row.substr(0, 3) == u"==="; }
// Main thread only; the icon worker gets IconWarmList's copy, made before it
// starts, and the import worker's keywords are merged here by its posted end.
extern TKeywordList KeywordList;     // file order
// Main thread only; the icon worker gets IconWarmList's copy.
extern TShellItemList HistoryList;   // newest first
extern TShellItemList PinnedList;    // the user's order; main thread only
extern TItemList FileSystemList;     // children of the typed folder
// Main thread only: hotkeys are registered for the main window.
extern TmyHotKeyManager HotKeyManager;
extern StringList TagList;           // sorted, distinct ignoring case; main thread only
// Main thread only; the clip saver gets a copy of the entries made before it
// starts (TWorkers::StartClipSaver).
extern TClipList ClipHistory;        // oldest first, newest last
// Main thread only. The index worker gets the shown store's chunks (immutable,
// shared_ptr) in its TIndexBuildInput; its fresh store comes back by posted
// call (InstallIndex), and the store let go is freed on a thread of its own.
extern std::unique_ptr<TIndexStore> IndexList;       // first index build or cache load
// Main thread only; the index worker gets a copy (MakeIndexBuildInput).
extern std::unique_ptr<TScanItemList> ScanItemList;  // absent while no folder is configured
extern std::unique_ptr<TWindowList> WindowList;      // only while open windows are listed
extern std::unique_ptr<TItemList> FuzzyResults;      // created by the first fuzzy match
extern std::unique_ptr<TListObject> CurrentItem;     // the item the input line stands for

extern String ExeFolder;      // the program's folder, trailing backslash
extern String StartupFolder;  // the process's current folder at start

// The portable steps of the early initialisation: remembers the start-up
// folder and the program folder and creates the lists, in this order:
// ListContent, KeywordList, HistoryList, PinnedList, FileSystemList, the hotkey
// manager, TagList, ClipHistory (all empty). Reading the settings file and the
// safe-mode and scaled-build overrides follow (ApplySafeModeOverrides,
// ApplyScaledBuildOverrides).
void InitGlobalLists(const String& startupFolder, const String& exeFolder);

// Shutdown, after the workers have stopped, in two steps so that the index
// cache can be saved in between: first the keywords, history and pinned
// entries; then everything else. Unregister the keyword hotkeys before the
// second step, which drops the hotkey entries.
void FreeStoredLists();
void FreeRemainingLists();

// Safe mode (first argument "-safemode"): no network, default display. The
// settings file keeps these values at its next write.
template <class Setup>
void ApplySafeModeOverrides(Setup& setup) {
  setup.ignorenetwork = true;
  setup.skintype = 4;
  setup.skinname.clear();
}

// The DPI-scaled builds always use the default display.
template <class Setup>
void ApplyScaledBuildOverrides(Setup& setup) {
  setup.skintype = 4;
}

}  // namespace qx
