// Keyword import from an address: the system's internet functions behind the
// import worker's source port.
#pragma once

#include "store/Workers.h"

namespace qx {

class TWinImportSource : public ImportSourcePort {
 public:
  // Called on the import worker: each call opens its own internet session.
  bool IsInternetConnected() override;
  String EnrichLazyUrl(const String& url) override;
  bool DownloadToFile(const String& url, const String& file) override;
};

// The import at start on the calling thread, for "importurlfast": the
// keywords of the source merged into the keyword list (the result text is
// dropped). Nothing without "importurl" or in safe mode.
void RunFastImport(const String& dataFolder, bool safeMode, ImportSourcePort& source);

}  // namespace qx
