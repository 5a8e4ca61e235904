// The program-wide lists and their creation and release.
#include "store/GlobalLists.h"

#include "store/IndexStore.h"

namespace qx {

TItemList ListContent;
TKeywordList KeywordList;
TShellItemList HistoryList;
TShellItemList PinnedList;
TItemList FileSystemList;
TmyHotKeyManager HotKeyManager;
StringList TagList;
TClipList ClipHistory;
std::unique_ptr<TIndexStore> IndexList;
std::unique_ptr<TScanItemList> ScanItemList;
std::unique_ptr<TWindowList> WindowList;
std::unique_ptr<TItemList> FuzzyResults;
std::unique_ptr<TListObject> CurrentItem;

String ExeFolder;
String StartupFolder;

// Resets only the lists that are plain objects; those held by pointer start out null and are not
// touched here.
void InitGlobalLists(const String& startupFolder, const String& exeFolder) {
  StartupFolder = startupFolder;
  ListContent.Clear();
  KeywordList.Clear();
  HistoryList.Clear();
  PinnedList.Clear();
  FileSystemList.Clear();
  HotKeyManager.hotkeys.clear();
  TagList.clear();
  ClipHistory.Clear();
  ExeFolder = exeFolder;
  // "C:\App" becomes "C:\App\"; an empty folder stays empty rather than turning into a lone
  // backslash.
  if (!ExeFolder.empty() && ExeFolder.back() != u'\\' && ExeFolder.back() != u'/')
    ExeFolder += u'\\';
}

// The hotkey entries do not own their keywords, so their exeword pointers must not be followed
// from here until FreeRemainingLists drops them.
void FreeStoredLists() {
  KeywordList.Clear();
  HistoryList.Clear();
  PinnedList.Clear();
}

void FreeRemainingLists() {
  CurrentItem.reset();
  FuzzyResults.reset();
  // Deleting the store needs the full type, which the header only declares; hence the include of
  // IndexStore.h.
  IndexList.reset();
  ScanItemList.reset();
  WindowList.reset();
  ListContent.Clear();
  FileSystemList.Clear();
  HotKeyManager.hotkeys.clear();
  TagList.clear();
  ClipHistory.Clear();
}

}  // namespace qx
