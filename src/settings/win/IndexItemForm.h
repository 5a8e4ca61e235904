// The index-folder dialog "TIndexItemForm": edits one folder to index (path,
// extensions, depth), runs a test scan of it on a worker thread, and doubles
// as the viewer of the whole index.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "settings/IndexFolders.h"
#include "ui/Form.h"
#include "ui/Handle.h"

namespace qx {

inline constexpr wchar_t kIndexItemFormClass[] = L"TIndexItemForm";

struct TIndexItemFormDeps {
  // Makes the scan of row, on the main thread; the job runs on the worker.
  std::function<TTestScanJob(const TScanRow& row)> testScan;
  // The folder picker; nullopt when cancelled. Empty: the system's picker.
  std::function<std::optional<String>(HWND owner, const String& start)> pickFolder;
};

class TIndexItemForm : public TForm {
 public:
  enum class TModalResult { None, Ok, Cancel };

  explicit TIndexItemForm(TIndexItemFormDeps deps);
  ~TIndexItemForm() override;

  // Add or edit: shows row modally; true on OK, with row holding the texts.
  bool Execute(HWND owner, TScanRow& row);
  // The index viewer: every indexed item's path, shown modally until closed.
  void ShowIndexViewer(HWND owner, const TIndexStore* index);

  // The dialog's handlers.
  void TestButtonClick();
  void stopButtonClick();
  void Timer1Timer();
  void BrowseButtonClick();
  void OkButtonClick() { modalResult_ = TModalResult::Ok; }
  void CancelButtonClick() { modalResult_ = TModalResult::Cancel; }
  bool FormCloseQuery() { return scan_.CloseQuery(); }

  // Creates the window and its controls without showing it (Execute and
  // ShowIndexViewer do this themselves).
  bool CreateDialogWindow(HWND owner);
  TScanRow Row() const;
  void SetRow(const TScanRow& row);
  bool ScanRunning() const { return scan_.Running(); }
  TModalResult ModalResult() const { return modalResult_; }

  HWND PathEdit() const { return pathEdit_; }
  HWND ExtensionEdit() const { return extensionEdit_; }
  HWND LevelEdit() const { return levelEdit_; }
  HWND ItemsLabel() const { return itemsLabel_; }
  HWND TestMemo() const { return testMemo_; }
  HWND TestButton() const { return testButton_; }
  HWND StopButton() const { return stopButton_; }
  HWND OkButton() const { return okButton_; }
  HWND CancelButton() const { return cancelButton_; }
  HWND GroupBox() const { return groupBox_; }

 protected:
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  static LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  static LRESULT CALLBACK GroupBoxProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  void CreateControls();
  void ScanDone(std::unique_ptr<TTestScanResult> result);
  void RunModal(HWND owner);

  TIndexItemFormDeps deps_;
  TTestScanState scan_;  // its stop token is read by the test scan's thread (atomics)
  // The test scan's thread, joined before the next scan starts, when its result
  // arrives, and by the destructor; its result comes back posted to the dialog.
  std::thread worker_;
  TModalResult modalResult_ = TModalResult::None;
  bool viewer_ = false;
  HWND groupBox_ = nullptr;
  std::vector<HWND> groupControls_;  // the group box and what it holds
  HWND pathEdit_ = nullptr;
  HWND browseButton_ = nullptr;
  HWND extensionEdit_ = nullptr;
  HWND levelEdit_ = nullptr;
  HWND itemsLabel_ = nullptr;
  HWND testMemo_ = nullptr;
  HWND testButton_ = nullptr;
  HWND stopButton_ = nullptr;
  HWND okButton_ = nullptr;
  HWND cancelButton_ = nullptr;
  UniqueGdiObject font_;
  UniqueGdiObject boldFont_;
};

// The system's folder picker titled "Please select a folder", starting at
// start when that folder exists.
std::optional<String> PickFolderDialog(HWND owner, const String& start);

}  // namespace qx
