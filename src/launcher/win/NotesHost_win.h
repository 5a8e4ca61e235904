// The launcher's side of the notes: it owns them, creates their window owned
// by the main window, and answers what they ask of the program (the data
// folder, path variables, the input line, the launcher's place).
#pragma once

#include <windows.h>

#include <functional>

#include "settings/Notes.h"

namespace qx {

class TNotesForm;

class TNotesHost final : public NotesHostPort {
 public:
  // What the notes reach of the launcher: its window (the notes window's
  // owner and where it opens) and its input line.
  struct Launcher {
    std::function<HWND()> window;
    std::function<void(const String&)> showInInput;
  };
  explicit TNotesHost(Launcher launcher);
  ~TNotesHost() override;

  TNotes& Notes() { return notes_; }
  // With text: adds it to the notes; empty: shows the notes window.
  void OpenNotes(const String& text) { notes_.OpenNotes(text); }
  // The notes window, once the first opening has made it; else nullptr.
  HWND NotesWindow() const;
  // A shown notes window whose "Stay on top" box is checked goes (back) into
  // the topmost band: the launcher's show and hide call this.
  void KeepOnTop();

  // NotesHostPort
  std::unique_ptr<NotesWindowPort> CreateNotesWindow(TNotes& notes) override;
  String DataFolder() override;
  String ExpandPathVariables(const String& text) override;
  void ShowInInput(const String& text) override;
  bool ConfirmYesNo(const String& text) override;
  int LauncherTop() override;
  int LauncherLeft() override;
  int ScreenWidth() override;
  int ScreenHeight() override;

 private:
  Launcher launcher_;
  TNotesForm* window_ = nullptr;  // owned by notes_
  TNotes notes_;
};

}  // namespace qx
