// The Windows side of the report and the small system commands: the version
// resource, the machine's figures, the Run value, the "Send to" link, the
// topmost band and the process priority.
#pragma once

#include <windows.h>

#include "engine/Report.h"

namespace qx {

// The fixed file version of a module's version resource (the running program
// by default); failures are shown in a plain message box.
class TWinVersionSource final : public VersionSource {
 public:
  explicit TWinVersionSource(String moduleFile = {}) : moduleFile_(std::move(moduleFile)) {}
  std::optional<TFileVersion> ReadFileVersion(uint32_t& errorCode) override;
  void ShowMessage(const String& text) override;

 private:
  String moduleFile_;
};

String ModuleFilePath(HMODULE module = nullptr);

// The program file and the machine as the report describes them.
TReportSystemFacts ReadReportSystemFacts();

// The report's system side: the facts, the clock and the box owned by a window.
class TWinReportPort final : public ReportPort {
 public:
  explicit TWinReportPort(HWND owner) : owner_(owner) {}
  TReportSystemFacts SystemFacts() override { return ReadReportSystemFacts(); }
  TDateTime Now() override;
  void ShowMessageBox(const String& caption, const String& text) override;

 private:
  HWND owner_;
};

// A Run key under HKEY_CURRENT_USER; tests name a key of their own.
class TRegistryRunKey final : public RunKeyPort {
 public:
  explicit TRegistryRunKey(String keyPath = kRunKeyPath) : keyPath_(std::move(keyPath)) {}
  bool WriteRunValue(const String& name, const String& data) override;
  bool DeleteRunValue(const String& name) override;

 private:
  String keyPath_;
};

// Creates (target and working folder given) or deletes folder\name.lnk;
// reports nothing, returns whether it succeeded.
bool SetShortcutIn(const String& folder, bool create, const String& name, const String& target,
                   const String& workingFolder);
// The user's "Send to" folder with the running program as target.
bool SetProgramShortcut(bool create, const String& name);

class TWinProcessPriority final : public ProcessPriorityPort {
 public:
  void SetPriorityClass(TPriorityClass priority) override;
};
DWORD PriorityClassValue(TPriorityClass priority);

}  // namespace qx
