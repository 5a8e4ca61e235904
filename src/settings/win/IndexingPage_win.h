// The "Indexing & cache" page of the settings dialog: the list of folders to
// index with its add, edit and delete through the index-folder dialog, "Index
// now", the start-menu box and the item counter that opens the index viewer.
#pragma once

#include <atomic>
#include <memory>

#include "settings/IndexFolders.h"
#include "settings/win/SetupForm.h"

namespace qx {

// What the page needs from the running program.
struct IndexingPageHost {
  virtual ~IndexingPageHost() = default;
  virtual void StartIndexRefresh(bool force) = 0;
  virtual bool IndexWorkerRunning() = 0;
  // The scan of one folder as the index would scan it, made on the main
  // thread (with what it needs of the settings copied) to run on a worker.
  virtual TTestScanJob TestScanJob(const TScanRow& row) = 0;
};

class TIndexingPage {
 public:
  TIndexingPage(TSetupForm& form, SettingsControlsPort& controls, SettingsBridgeHost& bridge, IndexingPageHost& host);
  ~TIndexingPage();
  // Fills the folder view from the settings' folder list and wires the
  // page's controls; the counter runs while the dialog is open.
  void Open();
  const TScanFolderPage& Folders() const { return folders_; }

 private:
  void ShowRows();
  bool EditRow(TScanRow& row);
  void UpdateCounter();

  TSetupForm& form_;
  SettingsControlsPort& controls_;
  SettingsBridgeHost& bridge_;
  IndexingPageHost& host_;
  TScanFolderPage folders_;
};

}  // namespace qx
