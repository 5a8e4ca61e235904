// Test doubles for the notes: a window that records what the notes do to
// it, and a program around them with a fixed launcher place and screen.
#pragma once

#include <memory>
#include <optional>

#include "settings/Notes.h"

namespace qxtest {

using namespace qx;

struct FakeWindow : NotesWindowPort {
  String memo;
  bool shown = false;
  // Empty until SetTopmost is called, so a test can tell a window set to not topmost from one that
  // was left alone.
  std::optional<bool> topmost;
  bool stayOnTop = false;
  TNotesGeometry geometry{585, 418, 0, 0};
  // Starts with a text, so that clearing it when the window is shown can be observed.
  String findResult = u"Found";
  String findBox;
  int caret = -1;
  std::optional<TNotesDesign> design;
  std::optional<String> monitoring;  // the watched folder while the monitor runs
  int monitorStarts = 0;

  String MemoText() override { return memo; }
  void SetMemoText(const String& t) override { memo = t; }
  int MemoLineCount() override { return static_cast<int>(SplitLines(memo).size()); }
  void ShowNotes() override { shown = true; }
  void SetTopmost(bool t) override { topmost = t; }
  bool StayOnTopChecked() override { return stayOnTop; }
  void SetStayOnTopChecked(bool c) override { stayOnTop = c; }
  TNotesGeometry Geometry() override { return geometry; }
  void SetGeometry(const TNotesGeometry& g) override { geometry = g; }
  void SetFindResult(const String& t) override { findResult = t; }
  String FindBoxText() override { return findBox; }
  void PlaceCaret(int pos) override { caret = pos; }
  void ApplyDesign(const TNotesDesign& d) override { design = d; }
  void StartFolderMonitor(const String& folder) override {
    monitoring = folder;
    ++monitorStarts;
  }
  void StopFolderMonitor() override { monitoring.reset(); }
};

struct FakeHost : NotesHostPort {
  String dataFolder;
  // Borrowed from the window that CreateNotesWindow hands over. It is null until the notes create
  // their window, and usable only as long as the new owner keeps it.
  FakeWindow* window = nullptr;
  StringList inputTexts;
  bool confirmAnswer = true;
  int confirms = 0;

  std::unique_ptr<NotesWindowPort> CreateNotesWindow(TNotes&) override {
    auto w = std::make_unique<FakeWindow>();
    window = w.get();
    return w;
  }
  String DataFolder() override { return dataFolder; }
  // The backslash is replaced together with the variable, so dataFolder must end with one.
  // "%DATA%\custom.txt" then becomes the folder followed directly by "custom.txt".
  String ExpandPathVariables(const String& t) override { return ReplaceAll(t, u"%DATA%\\", dataFolder); }
  void ShowInInput(const String& t) override { inputTexts.push_back(t); }
  bool ConfirmYesNo(const String&) override {
    ++confirms;
    return confirmAnswer;
  }
  // Top and left differ, so a mix-up of the two shows in the expected geometries, where top is the
  // third number and left the fourth.
  int LauncherTop() override { return 100; }
  int LauncherLeft() override { return 200; }
  int ScreenWidth() override { return 1920; }
  int ScreenHeight() override { return 1080; }
};

}  // namespace qxtest
