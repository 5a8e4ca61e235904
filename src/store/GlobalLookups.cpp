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

// Reads the settings anew on each call, so a change counts at once.
bool IsIncognitoFor(StringView code, bool force) {
  return IsIncognitoFor(CurrentIncognitoSettings(), code, force);
}

void RebuildExcludeItems() {
  RebuildExcludeItems(TExcludeSettings{Settings.excludelist, Settings.excludetype, Settings.excludefilesystem});
}

void RebuildExcludeItems(const TExcludeSettings& wanted) {
  // The reference outlasts the temporary pointer. The list stays alive through the program-wide
  // pointer, which is replaced only on this thread and after the last use of built.
  const TExcludeSettings& built = GetExcludeItems()->Settings();
  // Equal settings keep the present list, which spares each list build a new split.
  if (built.excludelist == wanted.excludelist && built.excludetype == wanted.excludetype &&
      built.excludefilesystem == wanted.excludefilesystem)
    return;
  SetExcludeItems(wanted);
}

String GetExtraExt(StringView s) {
  return GetExtraExt(KeywordList, s, {Settings.notrailingspace, Settings.smartparam});
}


}  // namespace qx
