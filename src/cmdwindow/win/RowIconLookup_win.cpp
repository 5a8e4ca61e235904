/*
 * Answers the row lookup's questions by passing them to the program's file, keyword, tag and shell
 * functions, so the lookup logic sees just a port. Context() joins settings, skin and window state
 * with this object as that port. The size chosen with SetLargeIcons stays in force for later shell
 * item lookups, so it has to be set before them.
 */
#include "cmdwindow/win/RowIconLookup_win.h"

#include "engine/CalcFront.h"
#include "engine/Substitute.h"
#include "matching/FuzzyMatch.h"
#include "skin/Skin.h"
#include "store/GlobalLists.h"
#include "store/Lookup.h"
#include "support/TextFile.h"
#include "support/tools.h"
#include "support/win/MyShellCtrls.h"
#include "support/win/tools_win.h"

namespace qx {

TIconLookupContext TRowIconLookup::Context() {
  TIconLookupContext ctx{Settings, *this};
  ctx.exeFolder = ExeFolder;
  ctx.closing = window_.Closing();
  ctx.skinSmallIcon = SkinState.iconSmall;
  ctx.fuzzyCoversKeywords = IsBelowAutoThreshold(0);
  return ctx;
}

bool TRowIconLookup::FileExists(const String& path) { return SafeFileExists(path); }
bool TRowIconLookup::DirectoryExists(const String& path) { return SafeDirectoryExists(path); }
// The qx:: prefix matters: inside the class the bare name finds this member, which would then call
// itself without end.
String TRowIconLookup::SearchExePath(const String& name) { return qx::SearchExePath(name); }
String TRowIconLookup::GetAppPath(const String& name) { return qx::GetAppPath(name); }
String TRowIconLookup::ExpandEnvVars(const String& text) { return qx::ExpandEnvVars(text); }
String TRowIconLookup::ExpandPathVariables(const String& text) { return qx::ExpandPathVariables(text, true); }
String TRowIconLookup::BuildCommandLine(const String& command, const String& text) {
  return qx::BuildCommandLine(command, text);
}
const TExeWord* TRowIconLookup::FindKeyword(const String& name, bool enabledOnly) {
  return FindKeywordByName(name, enabledOnly);
}
bool TRowIconLookup::IsTag(const String& text) { return qx::IsTag(text); }
// large_ decides which of the item's two index fields is handed over.
void TRowIconLookup::LoadShellItemIcons(TMyShellItem& item) {
  qx::LoadShellItemIcons(item.ShellRef(), large_, large_ ? item.liconid : item.siconid, item.title);
}
bool TRowIconLookup::IsCalcInput(const String& text) { return qx::IsCalcInput(text); }

}  // namespace qx
