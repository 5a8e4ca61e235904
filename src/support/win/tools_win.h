// Win32 side of the tools routines: the system implementation behind the tools
// seam, and the routines that work on windows, keys and the clipboard.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "support/SystemPorts.h"

namespace qx {

// No "insert a disk" or "cannot open file" boxes from this thread while it
// lives (a drive without media, an unreachable share). Only this thread's
// error mode changes: the process-wide one would race with other threads
// that save and restore it.
class QuietErrors {
 public:
  QuietErrors() { ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous_); }
  ~QuietErrors() { ::SetThreadErrorMode(previous_, nullptr); }
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;

 private:
  DWORD previous_ = 0;
};

class TWinToolsSystem : public TToolsSystem {
 public:
  std::optional<String> ExpandEnvironment(const String& text) override;
  bool FileExistsQuiet(const String& path) override;
  bool DirectoryExistsQuiet(const String& path) override;
  int64_t FileSize(const String& path) override;
  String ResolveShortcutTarget(const String& linkFile) override;
  bool CreateShortcut(const String& target, const String& linkFile, const String& description,
                      const String& arguments) override;
  String SpecialFolderPath(int folderId) override;
  String AppPath(const String& programName) override;
  CapturedOutput RunAndCapture(const String& program, const String& parameters,
                               const String& folder) override;
  bool ExportStartApps(const String& folder, const String& fileName) override;
  uint32_t SystemColor(int index) override;
  String KeyName(int virtualKey) override;
  int WindowsVersionCode() override;
  bool RandomBytes(uint8_t* out, size_t count) override;
  void SetMasterVolume(double level) override;
  double GetMasterVolume() override;
  void PasteText(const String& text, const TPasteDelays& delays, bool pressEnter) override;
};

// A file time (100 ns steps from 1601-01-01) as days since 1899-12-30 with
// the time of day as fraction.
double DateTimeFromFileTime(const FILETIME& time);
// The local time in that form: the one reader of the local clock.
double LocalNow();

// Makes the tools routines use the system; called once at start-up.
void InstallWinTools();

// The raw rest of this process's command line after `sw` + " ".
String GetParamsAfterSwitch(StringView sw);
// Default value of "software\microsoft\windows\currentversion\app paths\<name>"
// under the given hive; GetAppPath reads the local machine's.
String GetAppPathUnder(HKEY root, const String& programName);

// Runs the start-apps export into folder\fileName; returns what the exporter
// printed. *started tells whether it could be run at all.
String ExportStartApps(const String& folder, const String& fileName, bool* started = nullptr);

bool PickIconDialog(HWND owner, String& iconPath, int& iconIndex);
// The full path of a program on the system search path, ".exe" when the
// name has no extension; empty when none is found.
String SearchExePath(const String& name);
uint32_t GetIdleTime();
bool ForceForegroundWindow(HWND window);
// Lets 0-9 and backspace through; anything else shows "Invalid key" and
// becomes the null character.
void DigitKeyFilter(char16_t& key);

void SendCtrlV();
void SendEnter();
bool OpenClipboardRetry(HWND owner);
// Every write of ours to the clipboard carries a mark, so that the clipboard
// history records only what the user copies. With the clipboard open and its
// new content set.
void MarkOwnClipboardWrite();
// The clipboard's content carries our mark (the clipboard need not be open).
bool ClipboardHoldsOwnWrite();
// The one way the program puts a text on the clipboard: it replaces the
// content, carries the mark, and reports whether the clipboard took it.
bool WriteClipboardText(HWND owner, const String& text);

}  // namespace qx
