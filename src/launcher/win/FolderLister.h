// The folder entries that inline completion lists, read from the file system
// with the system's error boxes for absent media suppressed.
#pragma once

#include "matching/Completion.h"

namespace qx {

class TWinFolderLister : public FolderListPort {
 public:
  std::vector<Entry> FindEntries(const String& pattern) override;
};

}  // namespace qx
