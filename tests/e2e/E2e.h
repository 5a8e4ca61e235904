// Starting the real program under Wine for end-to-end tests: a portable data
// folder of its own, waiting for its windows, a teardown that always leaves no
// process behind, keys typed into its windows as a keyboard types them, its
// result list read back, and screenshots of what the user sees.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/WinTest.h"

namespace qxe2e {

// The folder that holds the test programs and the built launcher.
std::filesystem::path BuildFolder();

// Which of the built programs runs, and whether the skins and pictures that
// ship beside it go with it.
struct LaunchOptions {
  std::wstring exe = L"quorelix64.exe";
  bool artwork = false;
};

class LauncherProcess {
 public:
  // Copies the launcher into a fresh folder; ini (UTF-8) becomes its
  // "quorelix.ini" there, which makes the folder its data folder.
  explicit LauncherProcess(const std::string& ini = "", const LaunchOptions& options = {});
  ~LauncherProcess();

  const std::filesystem::path& Folder() const { return folder_; }
  std::filesystem::path Exe() const { return folder_ / exe_; }

  // Starts the launcher with a command line after the program path.
  bool Start(const std::wstring& args = L"");
  // Why the last start failed: the system's error and how long the start took.
  const std::string& StartError() const { return startError_; }
  // Runs another start of the same program and waits for it to end.
  // Returns its exit code, or -1 when it did not end within timeoutMs.
  int RunSecond(const std::wstring& args, DWORD timeoutMs = 15000);

  // The main window of this process, waited for up to timeoutMs.
  HWND WaitForWindow(const wchar_t* cls, const wchar_t* title, DWORD timeoutMs = 20000);
  bool WaitForExit(DWORD timeoutMs);
  bool Running() const;
  // The exit code of the process once it ended (STILL_ACTIVE while it runs).
  DWORD ExitCode() const;
  DWORD ProcessId() const { return pi_.dwProcessId; }
  void Stop();

 private:
  std::filesystem::path folder_;
  std::wstring exe_;
  PROCESS_INFORMATION pi_{};
  std::string startError_;
};

// Any top-level window of a class and title owned by process pid; a null
// class or title matches any.
HWND FindProcessWindow(DWORD pid, const wchar_t* cls, const wchar_t* title);

std::string ReadAll(const std::filesystem::path& p);

// --- Settings texts ------------------------------------------------------------------
// The text of a settings file, written section by section: each line ends in
// CR LF and a blank line parts a section from the one before it.
//   SettingsText().Keyword("kw", "notepad").Shown().Set("stayontop", 0)
// gives "[W]\r\nkeywords=kw\r\ncommand=notepad\r\n\r\n[Setup]\r\nhide=0\r\nstayontop=0\r\n".
class SettingsText {
 public:
  SettingsText() = default;
  // Starts the section [name].
  SettingsText& Section(std::string_view name);
  // A line "key=value" in the current section.
  SettingsText& Set(std::string_view key, std::string_view value);
  SettingsText& Set(std::string_view key, int value);
  // A line as it is written.
  SettingsText& Line(std::string_view line);
  // A keyword section: "keywords", "command" and, when given, "param".
  SettingsText& Keyword(std::string_view keywords, std::string_view command, std::string_view param = {});
  // The [Setup] section with the launcher left shown after its start, which
  // a test that types into it needs.
  SettingsText& Shown() { return Section("Setup").StaysShown(); }
  // The line of the current section that leaves the launcher shown ("hide=0").
  SettingsText& StaysShown() { return Set("hide", 0); }
  // Text as it is, for what the setters have no words for; it ends the
  // current section, so no blank line comes before the next one.
  SettingsText& Text(std::string_view text);

  const std::string& Str() const { return text_; }
  operator std::string() const { return text_; }

 private:
  std::string text_;
  bool inSection_ = false;
};

// The settings text with start-up indexing switched off unless it sets
// "autoindex" itself.
std::string WithoutIndexing(const std::string& ini);

std::string Utf8(const std::wstring& w);
// Lower case, for paths whose drive letter completion may have lowered.
std::wstring Lower(std::wstring s);

// The clipboard, as another program puts text on it and reads it back.
bool PutOnClipboard(const std::wstring& text);
std::wstring ClipboardText();
// Empties the clipboard: a launcher started then finds no text an earlier test left on it.
bool EmptyTheClipboard();

// Checks pred every 20 ms until it holds; false when its bound passed first
// (timeoutMs on a quiet machine; every wait of these helpers is stretched by
// qxtest::Patient for a loaded one).
template <class Pred>
bool WaitUntil(Pred pred, DWORD timeoutMs = 15000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(qxtest::Patient(timeoutMs));
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    ::Sleep(20);
  }
  return pred();
}

// --- Keys, typed as a keyboard types them ---------------------------------------
// The keys go through the system's input queue to whichever window has the
// keyboard focus, so each of these first makes the window's top-level window
// the foreground window and the window itself the focus.

// Modifier bits for PressKey.
enum : unsigned { kShift = 1, kCtrl = 2, kAlt = 4 };

// Makes target's top-level window the foreground window and target the focus
// window of its thread; false when that did not happen within timeoutMs.
bool FocusWindow(HWND target, DWORD timeoutMs = 5000);
// Types text into target one character at a time: the key that makes the
// character (with Shift where it needs it) pressed and released with its scan
// code, so target gets WM_KEYDOWN, WM_CHAR and WM_KEYUP as from a keyboard; a
// character no key makes arrives as a Unicode packet. Waits for target's thread
// after each character. False when target could not take the focus.
bool TypeText(HWND target, const std::wstring& text);
// Presses vk with the modifiers held (kShift, kCtrl, kAlt) on the window that
// has the keyboard focus, and waits for its thread.
bool PressKey(WORD vk, unsigned modifiers = 0);
// Presses the keys in their order and releases them in the opposite one, as
// fingers press a chord such as the hotkey {VK_SHIFT, VK_LWIN, 'Z'} (a hotkey
// reaches its window wherever the keyboard focus is), and waits for the
// thread of the window that has the keyboard focus.
bool PressChord(std::initializer_list<WORD> keys);
// Replaces the text of an edit as a user does: the edit focused, everything
// selected from its end, then text typed over it.
bool TypeOver(HWND edit, const std::wstring& text);
// Returns when the thread of window has taken up what the input queue held for
// it and handled it; false when it did not answer within timeoutMs.
bool WaitIdle(HWND window, DWORD timeoutMs = 5000);

// The text of a window of any process (WM_GETTEXT).
std::wstring WindowText(HWND window);

// Starts the launcher with args and waits up to timeoutMs for its main window
// ("TMainform" with its title); null when it did not start or show that window.
HWND StartAndWait(LauncherProcess& p, const std::wstring& args = L"", DWORD timeoutMs = 20000);
// The launcher's main window with its title, waited for up to timeoutMs.
HWND WaitForMain(LauncherProcess& p, DWORD timeoutMs = 20000);

// A started launcher ready for typing.
struct TypingTarget {
  HWND main = nullptr;  // "TMainform"
  HWND edit = nullptr;  // its input line
};
// Starts the launcher with args and finds its main window and input line,
// without waiting for start-up to end; null handles when a step failed.
TypingTarget StartAndFindLine(LauncherProcess& p, const std::wstring& args = L"");
// Starts the launcher, waits until start-up has listed the empty line, and
// gives the input line the keyboard focus; null handles when a step failed.
TypingTarget StartForTyping(LauncherProcess& p);

// A test with one launcher at a time, stopped when the test ends.
class LauncherTest : public testing::Test {
 protected:
  // Makes the launcher's folder from the settings text, without starting it.
  LauncherProcess& Make(const std::string& ini, const LaunchOptions& options = {});
  // Starts the launcher made last ready for typing (StartForTyping) into
  // main_ and edit_; a step that fails fails the test, with a screenshot.
  void StartTyping();
  void StartTyping(const std::string& ini, const LaunchOptions& options = {}) {
    Make(ini, options);
    StartTyping();
  }
  void TearDown() override;

  std::unique_ptr<LauncherProcess> p_;
  HWND main_ = nullptr;
  HWND edit_ = nullptr;
};

// --- The command window and its result list ---------------------------------------
// The command window ("TCmdForm") of process pid, or null.
HWND CommandWindow(DWORD pid);
bool CommandWindowVisible(DWORD pid);
// The result list: the command window's "ListBox" child, or null.
HWND ResultList(DWORD pid);
// The texts of the list's rows, top to bottom; empty without a list.
std::vector<std::wstring> ListRows(DWORD pid);
// The rows as one line, for a failure message.
std::string RowsText(const std::vector<std::wstring>& rows);
// The selected row, -1 for none or without a list.
int SelectedRow(DWORD pid);

// --- The settings dialog ---------------------------------------------------------------
// The settings dialog of the launcher, waited for up to timeoutMs.
HWND WaitForSettingsDialog(LauncherProcess& p, DWORD timeoutMs = 10000);
// How a command reaches the input line: typed after what it holds, or over it.
enum class Typing { After, Over };
// Types command (a dash command such as "-s") into the input line, presses
// Enter, and waits for the settings dialog; null when a step failed.
HWND OpenSettingsDialog(LauncherProcess& p, HWND line, const std::wstring& command, Typing typing = Typing::After);

// --- The recorder ---------------------------------------------------------------------
// The recorder program, which stands in for what a keyword starts: it writes
// its arguments, its folder and an "end" line to the file that
// QX_RECORDER_OUT names.
std::filesystem::path RecorderExe();
// Its path as a settings file names it.
std::string RecorderCommand();
// The file the recorders that launcher p starts write to: "recorder-out.txt"
// in p's folder.
std::filesystem::path RecorderReport(const LauncherProcess& p);
// Names RecorderReport(p) in QX_RECORDER_OUT while it lives, so that what a
// launcher started meanwhile runs writes there.
class RecorderOutput {
 public:
  explicit RecorderOutput(const LauncherProcess& p);
  ~RecorderOutput();
  RecorderOutput(const RecorderOutput&) = delete;
  RecorderOutput& operator=(const RecorderOutput&) = delete;
  const std::filesystem::path& File() const { return file_; }

 private:
  std::filesystem::path file_;
};

// --- Windows of another process, found and clicked as a user sees them ---------
// A visible child of class cls (with exactly that text, when given) anywhere under parent.
HWND VisibleChild(HWND parent, const wchar_t* cls, const std::wstring& text = {});
// A left click with the mouse at screen point x, y.
void ClickAt(int x, int y);
// A left click in the middle of window.
void ClickMiddle(HWND window);
// A left click a little right of the window's left edge, halfway down: where
// a check box or a radio button has its mark.
void ClickMark(HWND control);
// Answers the system's file dialog of process p once it is up: the name typed
// into its file-name box, then Enter. False when no dialog came or it stayed.
bool AnswerFileDialog(LauncherProcess& p, const std::wstring& file);

// --- Screenshots ---------------------------------------------------------------------
// Writes the whole X screen the test runs on to build/screenshots/<name>.png
// (ImageMagick's "import"). A machine without it, or a run outside Wine, only
// prints a note: a screenshot is for the person reading the results, never
// a reason for a test to fail. True when the file was written.
bool SaveScreenshot(const std::string& name);

// The X screen as the user sees it, read back through ImageMagick's "import";
// empty (width 0) when that is not possible.
struct ScreenImage {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;  // RGB(r, g, b), top-down
  COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  bool Has(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};
ScreenImage CaptureScreen();
// Reads the screen again until pred(image) holds or the bound passes, for a
// picture that the X server shows some time after the program drew it; the
// last image read (width 0 when the screen cannot be read back).
template <class Pred>
ScreenImage CaptureScreenWhen(Pred pred, DWORD timeoutMs = 10000) {
  ScreenImage image;
  WaitUntil([&] { return (image = CaptureScreen()).width == 0 || pred(image); }, timeoutMs);
  return image;
}
// Channels within tolerance of each other.
bool NearColour(COLORREF a, COLORREF b, int tolerance = 8);
std::filesystem::path ScreenshotFolder();

}  // namespace qxe2e
