#include "launcher/win/ImportSource_win.h"

#include "engine/Launch.h"
#include "store/GlobalLists.h"
#include "store/SettingsFile.h"
#include "store/Setup.h"
#include "support/win/InternetStream.h"
#include "ui/WinText.h"

namespace qx {

bool TWinImportSource::IsInternetConnected() { return qx::IsInternetConnected(); }

String TWinImportSource::EnrichLazyUrl(const String& url) { return qx::EnrichLazyUrl(url); }

bool TWinImportSource::DownloadToFile(const String& url, const String& file) {
  return qx::DownloadToFile(file, url);
}

void RunFastImport(const String& dataFolder, bool safeMode, ImportSourcePort& source) {
  if (safeMode || Settings.importurl.empty() || !Settings.importurlfast) return;
  // The import merges into the keywords of the file: they are built first.
  ReadPendingKeywords();
  TImportBatch batch;
  ReadImportSource(Settings.importurl, dataFolder, &source, batch);
  // The hotkeys of the imported keywords are registered with all the others
  // once the window exists.
  const TMergeResult merged = MergeImport(batch, KeywordList, TagList, nullptr, Settings.startup);
  // Nobody asked for this import: what it left out is told, before any window exists.
  if (!merged.skipped.empty()) ::MessageBoxW(nullptr, W(merged.text), L"Quorelix", MB_OK | MB_ICONINFORMATION);
}

}  // namespace qx
