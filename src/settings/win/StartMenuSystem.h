// The Windows side of the Start-menu import: special folders, folder listing,
// shortcut resolving and the packaged-app folder.
#pragma once

#include "settings/StartMenuImport.h"

namespace qx {

class TWinStartMenuPort : public StartMenuPort {
 public:
  String UserStartMenu() override;
  String CommonStartMenu() override;
  std::vector<TStartMenuEntry> ListFolder(const String& folder) override;
  bool ReadShortcut(const String& path, bool allowInstallerRepair, TShortcutInfo& out) override;
  void RefreshPackagedApps(const String& appsFolder, bool removeAll) override;
  void PumpMessages() override;
  void SetBusy(bool busy) override;
  bool FileExists(const String& path) override;
  bool EnsureFolder(const String& path) override;
  bool CopyFileReplacing(const String& from, const String& to) override;
};

}  // namespace qx
