// Starting the real program under Wine for end-to-end tests: a portable data
// folder of its own, waiting for its windows, and a teardown that always
// leaves no process behind.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qxe2e {

// The folder that holds the test programs and the built launcher.
std::filesystem::path BuildFolder();

class LauncherProcess {
 public:
  // Copies the launcher into a fresh folder; ini (UTF-8) becomes its
  // "quorelix.ini" there, which makes the folder its data folder.
  explicit LauncherProcess(const std::string& ini = "");
  ~LauncherProcess();

  const std::filesystem::path& Folder() const { return folder_; }
  std::filesystem::path Exe() const { return folder_ / L"quorelix64.exe"; }

  // Starts the launcher with a command line after the program path.
  bool Start(const std::wstring& args = L"");
  // Runs another start of the same program and waits for it to end.
  // Returns its exit code, or -1 when it did not end within timeoutMs.
  int RunSecond(const std::wstring& args, DWORD timeoutMs = 15000);

  // The main window of this process, waited for up to timeoutMs.
  HWND WaitForWindow(const wchar_t* cls, const wchar_t* title, DWORD timeoutMs = 20000);
  bool WaitForExit(DWORD timeoutMs);
  bool Running() const;
  DWORD ProcessId() const { return pi_.dwProcessId; }
  void Stop();

 private:
  std::filesystem::path folder_;
  PROCESS_INFORMATION pi_{};
};

// Any top-level window of a class and title owned by process pid.
HWND FindProcessWindow(DWORD pid, const wchar_t* cls, const wchar_t* title);

std::string ReadAll(const std::filesystem::path& p);

// The settings text with start-up indexing switched off unless it sets
// "autoindex" itself.
std::string WithoutIndexing(const std::string& ini);

}  // namespace qxe2e
