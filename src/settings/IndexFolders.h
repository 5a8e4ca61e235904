// The folders the index covers besides the Start menu: the settings page's
// folder list, the add/edit dialog's test scan with its own stop, and the
// texts of the page's item counter and the index viewer.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "store/GlobalLists.h"
#include "store/Index.h"
#include "settings/SettingsBridge.h"
#include "store/Setup.h"
#include "support/Text.h"

namespace qx {

inline constexpr char16_t kIndexItemCaption[] = u"Additional index path";
inline constexpr char16_t kIndexViewerCaption[] = u"Indexed items";
inline constexpr char16_t kItemsFoundText[] = u"Items found:";
inline constexpr char16_t kItemsScanningText[] = u"Items found: ...";
inline constexpr char16_t kIndexingNowText[] = u"Indexed items: indexing...";
inline constexpr char16_t kPickFolderTitle[] = u"Please select a folder";

// One row of the folder list: the three texts as the user typed them.
struct TScanRow {
  String path;
  String extensions;
  String level;
  bool operator==(const TScanRow&) const = default;
};
// A new folder in the add dialog.
TScanRow NewScanRow();

// The folder list from the rows, every "," removed (the setting separates
// its fields with commas); none at all without rows.
std::unique_ptr<TScanItemList> StoreScanPaths(const std::vector<TScanRow>& rows);
// The rows that show list; nullopt leaves the view as it is (no list).
std::optional<std::vector<TScanRow>> ScanRowsOf(const TScanItemList* list);

// --- Texts ---------------------------------------------------------------------
// The page's counter: "indexing.." while the worker runs, else the count or "None".
String IndexCounterText(bool indexWorkerRunning, const TIndexStore* index);
String TestScanResultText(int lines, int scanned);
// What the progress timer shows; nullopt leaves the label alone.
std::optional<String> TestScanProgressText(int counter, bool stopRequested);
struct TIndexViewerText {
  String text;  // one line per indexed item: its path
  int lines = 0;
};
TIndexViewerText IndexViewerText(const TIndexStore* index);
String IndexViewerItemsText(int lines);

// --- Page options ----------------------------------------------------------------
struct TIndexNowBoxes {
  bool indexUwpApps = true;
  bool scanWindowsItems = true;
  bool scanCacheFile = true;
  bool cachePrograms = true;
};
// "Index now": the boxes go to their settings before the forced refresh.
void ApplyIndexNowBoxes(TSettings& s, const TIndexNowBoxes& boxes);
// The start-menu box: checking it also lists indexed items in the result list,
// and the list page's order list shows it, which the dialog's close takes back.
void ScanBoxClicked(TSettings& s, bool checked, SettingsControlsPort& dialog, SettingsBridgeHost& host);

// --- The test scan ------------------------------------------------------------------
// Stop and close of one test scan. Its stop is its own: a stop never reaches
// an index build that runs at the same time (the scanners' program-wide stop
// flag would cut that build short).
class TTestScanState {
 public:
  // False while a scan runs.
  bool Start();
  void RequestStop() { if (running_.load()) stop_.store(true); }
  bool StopRequested() const { return stop_.load(); }
  bool Running() const { return running_.load(); }
  // The result reached the dialog (main thread).
  void Finished() { running_.store(false); stop_.store(false); }
  // Closing the dialog: refused (and the scan told to stop) while it runs.
  bool CloseQuery();
  const std::atomic<bool>& StopToken() const { return stop_; }

 private:
  // Both set by the dialog on the main thread; stop_ is read by the scan's thread.
  std::atomic<bool> running_{false};
  std::atomic<bool> stop_{false};
};

struct TTestScanResult {
  StringList paths;  // each found item's path
  int scanned = 0;   // entries looked at
};
// A test scan ready to run on its worker thread, honouring stop.
using TTestScanJob = std::function<TTestScanResult(const std::atomic<bool>& stop)>;
// Scans one folder as the index would, on the calling thread. A set stop
// token makes every further folder listing come back empty, so the walk ends
// after the folder it is in.
TTestScanResult RunTestScan(const TScanRow& row, const TScanSettings& settings, const TIndexPorts& ports,
                            const std::atomic<bool>& stop);

// --- The page's folder list -------------------------------------------------------------
// The add/edit dialog: shows row, true on OK with row holding the edited texts.
struct IndexItemDialogPort {
  virtual ~IndexItemDialogPort() = default;
  virtual bool EditScanRow(TScanRow& row) = 0;
};

class TScanFolderPage {
 public:
  explicit TScanFolderPage(std::unique_ptr<TScanItemList>& list) : list_(list) {}
  const std::vector<TScanRow>& Rows() const { return rows_; }

  // When the dialog opens: the rows of the folder list, if there is one.
  void ScanPopulateListView();
  void StoreScanPaths();
  // "Add": the dialog with a new row; OK appends it.
  void AddClick(IndexItemDialogPort& dialog);
  // Mouse press in the view: the row under the point, -1 for none.
  void ListMouseDown(int row) { pressedRow_ = row; }
  // Double click: the pressed row opens in the dialog; the list is rebuilt in any case.
  void ListDoubleClick(IndexItemDialogPort& dialog);
  // "Delete": the selected row (-1 none).
  void DeleteClick(int selectedRow);

 private:
  std::unique_ptr<TScanItemList>& list_;
  std::vector<TScanRow> rows_;
  int pressedRow_ = -1;
};

}  // namespace qx
