// The Windows file-system access behind the clearing of the private
// browser-data folder.
#pragma once

#include <memory>

#include "store/Incognito.h"

namespace qx {

class TWin32IncognitoFolderPort : public IIncognitoFolderPort {
 public:
  bool FolderExists(const String& folder) override;
  // Deletes files and subfolders depth first; read-only files are made
  // writable first; links to other folders are removed, never followed.
  void DeleteFolder(const String& folder) override;
  void Sleep(int milliseconds) override;
};

}  // namespace qx
