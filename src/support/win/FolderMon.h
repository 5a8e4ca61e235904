// Watches one folder for changes and reports each changed entry to its owner
// on the thread that activated it, while that thread runs its message loop.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

#include "support/FolderChanges.h"
#include "ui/Handle.h"

namespace qx {

// Misuse of a folder monitor: the text says what to do instead.
class EFolderMonError : public std::runtime_error {
 public:
  explicit EFolderMonError(const char* text) : std::runtime_error(text) {}
};

class TFolderMon;

// The thread that waits for the system's change notifications. It ends as
// soon as its monitor lets it go, and frees itself when the last of the
// monitor and the thread drops it.
class TFolderMonWorker : public std::enable_shared_from_this<TFolderMonWorker> {
 public:
  static std::shared_ptr<TFolderMonWorker> Create(TFolderMon* AOwner);
  ~TFolderMonWorker();

  // Lets the worker go: no further change reaches the owner, and the thread
  // ends. Waits for the end unless called from inside one of its reports.
  void Detach();

 private:
  struct Report;
  TFolderMonWorker(TFolderMon* owner);
  static DWORD WINAPI ThreadProc(void* param);
  static LRESULT CALLBACK DispatchProc(HWND, UINT, WPARAM, LPARAM);
  static HWND DispatchWindow();
  void Execute();
  void Deliver(const TFolderItemInfo& info);  // on the owner's thread

  TFolderMon* Owner;  // read and cleared on the owner's thread only
  bool dispatching_ = false;  // owner's thread only
  // Set by Create on the owner's thread before the thread starts, then only
  // read by both; reports reach the owner's thread by SendMessage to dispatch_.
  HWND dispatch_ = nullptr;
  UniqueKernelHandle FFolder;
  UniqueKernelHandle stop_;
  UniqueKernelHandle watching_;  // set once the first wait is in place
  UniqueKernelHandle thread_;
  uint32_t FMonFilter = 0;
  String folderPath_;
  bool subFolders_ = false;
  std::atomic<bool> detached_{false};  // set by Detach on the owner's thread
};

class TFolderMon {
 public:
  using TFolderChangeEvent = std::function<void(TFolderMon& Sender, const TFolderItemInfo& AFolderItem)>;
  using TNotifyEvent = std::function<void(TFolderMon& Sender)>;

  TFolderMon() = default;
  ~TFolderMon();
  TFolderMon(const TFolderMon&) = delete;
  TFolderMon& operator=(const TFolderMon&) = delete;

  void Activate();
  void Deactivate();

  bool IsActive() const { return FWorker != nullptr; }
  const String& Folder() const { return FFolder; }
  void SetFolder(const String& folder);
  TChangeTypes MonitoredChanges() const { return FMonitoredChanges; }
  void SetMonitoredChanges(TChangeTypes changes);
  bool MonitorSubFolders() const { return FMonitorSubFolders; }
  void SetMonitorSubFolders(bool sub);

  // The running worker, if any (for tests).
  const TFolderMonWorker* Worker() const { return FWorker.get(); }

  TFolderChangeEvent OnFolderChange;
  TNotifyEvent OnActivated;
  TNotifyEvent OnDeactivated;

 private:
  String FFolder;
  // Shared with the worker's thread, which holds its own reference until it
  // ends; this one is dropped by Deactivate.
  std::shared_ptr<TFolderMonWorker> FWorker;
  TChangeTypes FMonitoredChanges;
  bool FMonitorSubFolders = false;
};

}  // namespace qx
