// The system services behind the tools routines: environment, quiet file tests,
// shortcuts, registry look-ups, program output, colours, keys, randomness,
// volume and clipboard pasting. The Windows layer installs its implementation;
// tests install a recording fake. The base class is the native fallback.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "support/Text.h"

namespace qx {

// Delays of one clipboard paste, in milliseconds.
struct TPasteDelays {
  int before = 50;   // after the text is on the clipboard, before Ctrl+V
  int after = 100;   // after Ctrl+V, before the optional Enter
  int final = 60;    // at the very end, before the clipboard is restored
};

// What running a program for its output came to.
struct CapturedOutput {
  enum class Status {
    NotStarted,  // the program could not be started
    Finished,    // it ended; text is all it wrote
    TimedOut,    // it ran past the limit and was stopped; text is what it wrote until then
  };
  Status status = Status::NotStarted;
  String text;
  int limitMs = 0;  // the limit it ran under
};

class TToolsSystem {
 public:
  virtual ~TToolsSystem() = default;

  // "%NAME%" expanded by the system; nullopt when the expansion fails.
  virtual std::optional<String> ExpandEnvironment(const String& text);

  // File tests that never show the system's error boxes.
  virtual bool FileExistsQuiet(const String& path);
  virtual bool DirectoryExistsQuiet(const String& path);
  // Size of the first match of a file search for the path; -1 when none.
  virtual int64_t FileSize(const String& path);

  // Target path of a shortcut file; empty when it cannot be read.
  virtual String ResolveShortcutTarget(const String& linkFile);
  virtual bool CreateShortcut(const String& target, const String& linkFile,
                              const String& description, const String& arguments);
  virtual String SpecialFolderPath(int folderId);
  // Default value of the program's "App Paths" key; empty when absent.
  virtual String AppPath(const String& programName);

  // Runs a program hidden and collects its standard output and error, within
  // a time limit.
  virtual CapturedOutput RunAndCapture(const String& program, const String& parameters,
                                              const String& folder);
  // Writes the system's start-apps list to folder\fileName (semicolon CSV);
  // false when the exporter could not run.
  virtual bool ExportStartApps(const String& folder, const String& fileName);

  // RGB of a system colour index (the low byte of a system colour value).
  virtual uint32_t SystemColor(int index);
  // The keyboard layout's name of a virtual key; empty when it has none.
  virtual String KeyName(int virtualKey);
  virtual int WindowsVersionCode();

  // Cryptographically strong random bytes; false when the source failed.
  virtual bool RandomBytes(uint8_t* out, size_t count);

  virtual void SetMasterVolume(double level);
  virtual double GetMasterVolume();

  // Puts the text on the clipboard, presses Ctrl+V (and Enter), and restores
  // what the clipboard held before.
  virtual void PasteText(const String& text, const TPasteDelays& delays, bool pressEnter);
};

// The installed implementation, or the native fallback when none is.
TToolsSystem& ToolsSystem();
// Not owned; nullptr restores the fallback.
void SetToolsSystem(TToolsSystem* system);

// Set by the main window when the program begins to close: a running refresh
// of the packaged-app folder (on the index worker too) stops early.
extern std::atomic<bool> UwpRefreshCancel;

}  // namespace qx
