// The Windows side of the background workers: threads set up as each worker
// needs (COM apartment, priority), the hand-over to the main thread, and what
// building the index asks of the system.
#pragma once

#include <windows.h>

#include "store/Index.h"
#include "store/Workers.h"

namespace qx {

// Threads that end by themselves; results come back through the application's
// posted calls.
class TWinWorkerHost : public WorkerHostPort {
 public:
  bool StartThread(const TWorkerSpec& spec, std::function<void()> body) override;
  void PostToMainThread(std::function<void()> fn) override;
  double Now() override;
};

class TWinIndexSystem : public IndexSystemPort {
 public:
  unsigned SuppressCriticalErrors() override;
  void RestoreErrorMode(unsigned previous) override;
  int WindowsVersionCode() override;
  String AppDataFolder() override;
  String ExpandPathVariables(const String& text) override;
  bool DirectoryExists(const String& path) override;
  void RefreshUwpApps(const String& folder) override;
  void AddPlacesItem(const String& root, ScanSink& target, const TScanSettings& settings) override;
  void Sleep(int milliseconds) override;
};


}  // namespace qx
