// The look-up, history, pinned, exclude and incognito operations bound to the
// program-wide lists and settings.
#include "store/Exclude.h"
#include "store/Incognito.h"
#include "store/Lookup.h"
#include "store/Setup.h"

namespace qx {

TIncognitoSettings CurrentIncognitoSettings() {
  return {Settings.incognito, Settings.incognitoconfig};
}

bool IsIncognitoFor(StringView code, bool force) {
  if (!force && !Settings.incognito) return false;
  return IncognitoConfigHolds(Settings.incognitoconfig, code);
}

void RebuildExcludeItems() {
  RebuildExcludeItems(TExcludeSettings{Settings.excludelist, Settings.excludetype, Settings.excludefilesystem});
}

void RebuildExcludeItems(const TExcludeSettings& wanted) {
  const TExcludeSettings& built = GetExcludeItems()->Settings();
  if (built.excludelist == wanted.excludelist && built.excludetype == wanted.excludetype &&
      built.excludefilesystem == wanted.excludefilesystem)
    return;
  SetExcludeItems(wanted);
}

TExeWord* KeywordExistsEx(StringView s, bool allowfullmatch, bool disableCheck) {
  return KeywordExistsEx(KeywordList, s, allowfullmatch, disableCheck);
}

bool KeywordExists(StringView s, bool allowfullmatch, bool disableCheck) {
  return KeywordExists(KeywordList, s, allowfullmatch, disableCheck);
}

TExeWord* MultiKeywordeExistCheck(StringView s) { return MultiKeywordeExistCheck(KeywordList, s); }

String GetExtraExt(StringView s) {
  return GetExtraExt(KeywordList, s, {Settings.notrailingspace, Settings.smartparam});
}

void AddToHistory(StringView s, std::unique_ptr<TMyShellItem> ob, bool noadd) {
  AddToHistory(HistoryList, s, std::move(ob), noadd, CurrentIncognitoSettings());
}

int AddToPinned(StringView s, const TListObject* ob, bool allowRemove) {
  return AddToPinned(PinnedList, s, ob, allowRemove);
}

int MovePinned(StringView s, bool up, int posi) { return MovePinned(PinnedList, s, up, posi); }

}  // namespace qx
