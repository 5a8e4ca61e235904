// Turns any window into a target for files dragged from the shell and reports
// the dropped paths with the drop point in the window's client coordinates.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <vector>

#include "support/Text.h"

namespace qx {

class TExplorerDrop {
 public:
  using TNotifyEvent = std::function<void(TExplorerDrop& sender)>;
  using TDroppedEvent = std::function<void(TExplorerDrop& sender, const std::vector<String>& files,
                                           int fileCount, int x, int y)>;
  using TFolderEvent = std::function<void(TExplorerDrop& sender, const String& fileName)>;

  TExplorerDrop() = default;
  ~TExplorerDrop();
  TExplorerDrop(const TExplorerDrop&) = delete;
  TExplorerDrop& operator=(const TExplorerDrop&) = delete;

  HWND DestinationControl() const { return control_; }
  // A new window is subclassed and starts accepting drops; nullptr releases
  // the current one and disables the target.
  void SetDestinationControl(HWND control);

  bool Enabled() const { return enabled_; }
  // Only while a window is set: switches its acceptance of dropped files.
  void SetEnabled(bool enabled);

  bool AllowFolders() const { return allowFolders_; }
  void SetAllowFolders(bool allow) { allowFolders_ = allow; }

  const std::vector<String>& FileNames() const { return fileNames_; }
  int FileCount() const { return fileCount_; }

  TNotifyEvent OnBeginDrop;
  TDroppedEvent OnDropped;
  TFolderEvent OnFolderNotAllowed;

 private:
  static LRESULT CALLBACK SubclassProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  void HandleDrop(HDROP drop);
  void Release();

  HWND control_ = nullptr;
  bool enabled_ = false;
  bool allowFolders_ = false;
  std::vector<String> fileNames_;
  int fileCount_ = 0;
};

}  // namespace qx
