/*
 * Looks up the roaming application-data folder through the shell; the lookup is installed before
 * the reset, so a later query can use it.
 */
#include "store/win/DataFolder_win.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "store/SettingsFile.h"

namespace qx {

// The cast below reads wchar_t text as char16_t.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

String RoamingAppDataFolder() {
  PWSTR path = nullptr;
  String result;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &path)) && path)
    result.assign(reinterpret_cast<const char16_t*>(path));
  CoTaskMemFree(path);  // also required after a failure
  return result;
}

void InstallWindowsDataFolderLookup() {
  SetAppDataLookup(&RoamingAppDataFolder);
  ResetAppDataFolder();
}

}  // namespace qx
