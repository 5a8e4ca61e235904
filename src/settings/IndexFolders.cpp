/*
 * Turns the settings page's folder rows into the list of scan items and back, builds the page's
 * label texts, and runs a test scan that can be stopped. The page edits its rows and rebuilds the
 * whole list from them, so the rows are the working copy and the list is derived. For a test scan,
 * Start claims the state, RunTestScan polls the stop flag through a wrapped port, and CloseQuery
 * refuses until Finished has cleared the running flag.
 */
#include "settings/IndexFolders.h"

namespace qx {

namespace {

String WithoutCommas(StringView s) { return ReplaceAll(s, u",", u""); }

// Passes every listing through until the scan's stop is set; from then on
// each folder comes back empty, so the walk winds down at once.
class TStoppableScanPort : public ShellScanPort {
 public:
  // Keeps references only, so the inner port and the stop flag must both outlive this object.
  TStoppableScanPort(ShellScanPort& inner, const std::atomic<bool>& stop) : inner_(inner), stop_(stop) {}
  bool ListFolder(const String& folder, TScanKind kind, bool includeHidden, bool withIcons, bool describeFolders,
                  TFolderListing& out) override {
    // The flag is read before a listing starts; one already under way in the inner port is not
    // interrupted. After a stop, out is left as the caller passed it.
    if (stop_.load()) return false;
    return inner_.ListFolder(folder, kind, includeHidden, withIcons, describeFolders, out);
  }
  void Pause(int milliseconds) override {
    if (!stop_.load()) inner_.Pause(milliseconds);
  }
  void ListAhead(std::span<const String> folders) override {
    if (!stop_.load()) inner_.ListAhead(folders);
  }
  // Begin and end are forwarded even after a stop, so the inner port still sees the end of a scan
  // it saw begin.
  void BeginScan() override { inner_.BeginScan(); }
  void EndScan() override { inner_.EndScan(); }

 private:
  ShellScanPort& inner_;
  const std::atomic<bool>& stop_;
};

}  // namespace

TScanRow NewScanRow() { return TScanRow{u"New path", u"lnk", u"0"}; }

std::unique_ptr<TScanItemList> StoreScanPaths(const std::vector<TScanRow>& rows) {
  // No rows gives a null pointer rather than an empty list, the same state ScanRowsOf reports as
  // nullopt.
  if (rows.empty()) return nullptr;
  auto list = std::make_unique<TScanItemList>();
  list->reserve(rows.size());
  for (const TScanRow& r : rows) {
    TMyScanItem item;
    item.path = WithoutCommas(r.path);
    item.extensions = WithoutCommas(r.extensions);
    item.level = WithoutCommas(r.level);
    list->push_back(std::move(item));
  }
  return list;
}

std::optional<std::vector<TScanRow>> ScanRowsOf(const TScanItemList* list) {
  if (!list) return std::nullopt;
  std::vector<TScanRow> rows;
  rows.reserve(list->size());
  for (const TMyScanItem& item : *list) rows.push_back({item.path, item.extensions, item.level});
  return rows;
}

String IndexCounterText(bool indexWorkerRunning, const TIndexStore* index) {
  // Tested first, so the index is not read while the worker runs.
  if (indexWorkerRunning) return u"Indexed items: indexing..";
  if (index) return u"Indexed items: " + IntToStr(static_cast<int64_t>(index->Count()));
  return u"Indexed items: None";
}

String TestScanResultText(int lines, int scanned) {
  return u"Items found: " + IntToStr(lines) + u" (scanned " + IntToStr(scanned) + u")";
}

std::optional<String> TestScanProgressText(int counter, bool stopRequested) {
  if (counter <= 0 || stopRequested) return std::nullopt;
  return u"Scanning... items scanned: " + IntToStr(counter);
}

TIndexViewerText IndexViewerText(const TIndexStore* index) {
  TIndexViewerText r;
  if (!index) return r;
  StringList paths;
  paths.reserve(index->Count());
  // An entry without an item still adds an empty line, so line i belongs to entry i and the line
  // count equals Count().
  for (size_t i = 0; i < index->Count(); ++i) paths.push_back(index->HasItem(i) ? index->Path(i) : String());
  r.lines = static_cast<int>(paths.size());
  r.text = Join(paths, u"\r\n");
  return r;
}

String IndexViewerItemsText(int lines) { return u"Items found: " + IntToStr(lines); }

void ApplyIndexNowBoxes(TSettings& s, const TIndexNowBoxes& boxes) {
  s.indexuwp = boxes.indexUwpApps;
  s.scanwindowsitems = boxes.scanWindowsItems;
  s.cacheindex = boxes.scanCacheFile;
  // The box is the inverse of its setting: a checked cachePrograms stores false.
  s.nolistprogramsiconcache = !boxes.cachePrograms;
}

void ScanBoxClicked(TSettings& s, bool checked, SettingsControlsPort& dialog, SettingsBridgeHost& host) {
  // Unchecking changes nothing here; dropprograms keeps its value.
  if (!checked) return;
  s.dropprograms = true;
  ShowSetting(s, u"dropprograms", dialog, host);
}

// --- The test scan ------------------------------------------------------------------

bool TTestScanState::Start() {
  bool expected = false;
  // Test and claim are one atomic step, so of two callers only one gets true.
  if (!running_.compare_exchange_strong(expected, true)) return false;
  // Cleared only after the claim: doing it earlier would let a refused Start wipe the stop meant
  // for the running scan.
  stop_.store(false);
  return true;
}

bool TTestScanState::CloseQuery() {
  if (!running_.load()) return true;
  stop_.store(true);
  return false;
}

TTestScanResult RunTestScan(const TScanRow& row, const TScanSettings& settings, const TIndexPorts& ports,
                            const std::atomic<bool>& stop) {
  // Only the listing port is replaced. The wrapper lives on this stack frame, so the scan must be
  // done with own when TestScanItem returns.
  TStoppableScanPort scan(ports.scan, stop);
  TIndexPorts own{scan, ports.system, ports.passesExclude};
  TShellItemList found;
  TTestScanResult r;
  r.scanned = TestScanItem(row.path, row.level, row.extensions, found, settings, own);
  r.paths.reserve(static_cast<size_t>(found.Count()));
  for (const auto& item : found) r.paths.push_back(item.obj ? item.obj->path : String());
  return r;
}

// --- The page's folder list -------------------------------------------------------------

void TScanFolderPage::ScanPopulateListView() {
  if (auto rows = ScanRowsOf(list_.get())) rows_ = std::move(*rows);
}

// Assigns through the reference, so the owner's list is replaced and the old one freed; pointers
// into it do not survive. The qx:: is needed because the member hides the free function of the
// same name.
void TScanFolderPage::StoreScanPaths() { list_ = qx::StoreScanPaths(rows_); }

void TScanFolderPage::AddClick(IndexItemDialogPort& dialog) {
  TScanRow row = NewScanRow();
  if (!dialog.EditScanRow(row)) return;
  rows_.push_back(std::move(row));
  StoreScanPaths();
}

void TScanFolderPage::ListDoubleClick(IndexItemDialogPort& dialog) {
  // Covers -1 and a press that outlived its row: with row 2 pressed among three, deleting one
  // leaves size 2 and the test fails.
  if (pressedRow_ >= 0 && pressedRow_ < static_cast<int>(rows_.size())) {
    // The dialog edits a copy, so cancelling leaves the row as it was.
    TScanRow row = rows_[static_cast<size_t>(pressedRow_)];
    if (dialog.EditScanRow(row)) rows_[static_cast<size_t>(pressedRow_)] = std::move(row);
  }
  StoreScanPaths();
}

void TScanFolderPage::DeleteClick(int selectedRow) {
  if (selectedRow < 0 || selectedRow >= static_cast<int>(rows_.size())) return;
  rows_.erase(rows_.begin() + selectedRow);
  StoreScanPaths();
}

}  // namespace qx
