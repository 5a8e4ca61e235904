#include "launcher/win/ImportSource_win.h"

#include "engine/Launch.h"
#include "store/GlobalLists.h"
#include "store/Setup.h"
#include "support/win/InternetStream.h"

namespace qx {

bool TWinImportSource::IsInternetConnected() { return qx::IsInternetConnected(); }

String TWinImportSource::EnrichLazyUrl(const String& url) { return qx::EnrichLazyUrl(url); }

bool TWinImportSource::DownloadToFile(const String& url, const String& file) {
  return qx::DownloadToFile(file, url);
}

void RunFastImport(const String& dataFolder, bool safeMode, ImportSourcePort& source) {
  if (safeMode || Settings.importurl.empty() || !Settings.importurlfast) return;
  TImportBatch batch;
  ReadImportSource(Settings.importurl, dataFolder, &source, batch);
  // The hotkeys of the imported keywords are registered with all the others
  // once the window exists.
  MergeImport(batch, KeywordList, TagList, nullptr);
}

}  // namespace qx
