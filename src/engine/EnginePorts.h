// The narrow interfaces through which the portable command engine acts on the
// system: clipboard and grabbing, window actions, the input line, sounds, the
// timer that paces multi-command lines, and the child run of one piece. The
// Windows layer implements them; tests pass recording fakes.
#pragma once

#include <functional>

#include "support/Text.h"

namespace qx {

class TExeWord;

// Clipboard and the selection of the window in front.
struct ClipboardPort {
  virtual ~ClipboardPort() = default;
  // The clipboard text made one line (and written back), empty without text.
  virtual String ClipboardToSingleLine() = 0;
  // Grabs the selection for a placeholder mode ("cc", "ccu", "ce", "ci",
  // "cx"), with no preset text and not just grabbing. For "cx" a plain grab
  // comes back as command with every "$cx$" replaced by it. The command may
  // hold private-use characters standing for text inserted earlier; they must
  // come back unchanged in that case.
  virtual String GrabTextFor(const String& command, const String& mode, bool allowFiles) = 0;
  virtual void CopyInActiveWindow() = 0;
  virtual void CutInActiveWindow() = 0;
  virtual void PasteInActiveWindow() = 0;
};

// Pastes a text just put on the clipboard into the window in front.
struct ClipboardPastePort {
  virtual ~ClipboardPastePort() = default;
  // Ctrl+V once the clipboard shows the text, or after the paste wait in any
  // case; blocks the caller meanwhile.
  virtual void PasteWhenClipboardHolds(const String& text) = 0;
};

// Actions on the desktop's windows.
struct WindowPort {
  virtual ~WindowPort() = default;
  virtual void MinimizeAllWindows() = 0;
  virtual void UndoMinimizeAll() = 0;
  // Remembers the window in front unless it is one of the program's own.
  virtual void RememberForegroundWindow() = 0;
};

// The main window's input line and its after-command rules.
struct LauncherPort {
  virtual ~LauncherPort() = default;
  virtual void ClearInput() = 0;  // empty text, all selected
  virtual void AddToHistory(const String& typedLine, bool noadd) = 0;
  virtual void Aftercommand(bool forcenosound) = 0;
  // Input text in the fail colour and its selection dropped.
  virtual void ShowFailure() = 0;
  virtual bool InputInFailColour() = 0;
};

enum class EventSound { Failure = 0, Success = 1, Alarm = 2 };

struct SoundPort {
  virtual ~SoundPort() = default;
  virtual void PlaySoundFile(const String& path) = 0;  // nothing when it does not exist
  virtual void PlayEventSound(EventSound kind) = 0;
};

// One piece of a multi-command line, run as a child execution of the line.
struct PieceRequest {
  String line;
  const TExeWord* source = nullptr;  // the keyword whose command is being run, or none
  bool forcerunas = false;
  bool iskeydown = false;
  bool forcenohist = false;
  bool forcenosound = false;
  bool forcasync = false;
  int asyncpause = 0;  // milliseconds a thread launch waits first
};

struct PieceOutcome {
  bool succeeded = false;
  int afterSendWait = 0;     // milliseconds of after-send typing the piece scheduled
  bool childNoHide = false;  // the piece asked the launcher to stay visible
  bool pending = false;      // the piece waits for a download; its outcome follows (PieceFinished)
};

struct ExecutePort {
  virtual ~ExecutePort() = default;
  // Runs the piece as a child execution of the line: sets the multi-command
  // source to request.source, clears the after-send wait and the child no-hide
  // flag, executes, and reports both back.
  virtual PieceOutcome ExecutePiece(const PieceRequest& request) = 0;
};

// Runs a step later on the main thread without blocking its message loop.
struct SchedulerPort {
  virtual ~SchedulerPort() = default;
  virtual void RunAfter(int milliseconds, std::function<void()> step) = 0;
};

}  // namespace qx
