// Recording stand-ins for the shell, the internal browser, the dash commands
// and the launcher window, so that executing and launching can be checked
// without a desktop.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Execute.h"
#include "support/Text.h"

namespace qxtest {

using qx::String;

class FakeShell : public qx::ShellPort {
 public:
  std::vector<qx::ShellCall> calls;
  std::map<String, int> results;  // by file; files not listed succeed with 42
  std::vector<qx::TShellExeJob> jobs;
  std::vector<std::function<void(int)>> jobDone;  // run by the test as the worker would
  std::map<String, String> outputs;               // captured output by program; absent: did not start
  std::map<String, String> endless;               // programs stopped at the limit, with what they wrote
  std::map<String, String> downloads;             // texts by address; absent: the download fails
  String registryBrowser;
  std::vector<String> shellItems;  // paths of executed shell items (+ " runas")
  int shellItemResult = 42;
  std::vector<String> running;     // programs reported running

  int ShellExec(const qx::ShellCall& call) override {
    calls.push_back(call);
    const auto it = results.find(call.file);
    return it == results.end() ? 42 : it->second;
  }
  void StartShellExeThread(const qx::TShellExeJob& job, std::function<void(int)> done) override {
    jobs.push_back(job);
    jobDone.push_back(std::move(done));
  }
  qx::CapturedOutput RunAndCapture(const String& program, const String& parameters,
                                   const String& folder) override {
    qx::CapturedOutput out;
    out.limitMs = 20000;
    if (const auto e = endless.find(program); e != endless.end()) {
      out.status = qx::CapturedOutput::Status::TimedOut;
      out.text = e->second;
    } else if (const auto it = outputs.find(program); it != outputs.end()) {
      out.status = qx::CapturedOutput::Status::Finished;
      out.text = it->second;
    }
    return out;
  }
  // Downloads wait for the test, which ends them in the order they started.
  std::vector<String> downloadsStarted;
  std::vector<std::function<void(std::optional<String>)>> downloadDone;
  void StartDownload(const String& url, std::function<void(std::optional<String>)> done) override {
    downloadsStarted.push_back(url);
    downloadDone.push_back(std::move(done));
  }
  // Ends the downloads started so far: each arrives with its text from
  // downloads, or fails.
  void EndDownloads() {
    auto pending = std::move(downloadDone);
    const std::vector<String> urls(downloadsStarted.end() - pending.size(), downloadsStarted.end());
    downloadDone.clear();
    for (size_t i = 0; i < pending.size(); ++i) {
      const auto it = downloads.find(urls[i]);
      pending[i](it == downloads.end() ? std::nullopt : std::optional<String>(it->second));
    }
  }
  String DefaultBrowserCommand() override { return registryBrowser; }
  int ExecuteShellItem(const qx::TMyShellItem& item, bool runas) override {
    shellItems.push_back(item.path + (runas ? u" runas" : u""));
    return shellItemResult;
  }
  bool ActivateRunningProgram(const String& path) override {
    for (const String& p : running)
      if (p == path) return true;
    return false;
  }
};

class FakeBrowser : public qx::BrowserPort {
 public:
  // false: the command window is not made yet.
  explicit FakeBrowser(bool commandWindow = true) : commandWindow(commandWindow) {}
  std::vector<std::string> log;
  std::vector<OpenRequest> opened;
  bool commandWindow;
  bool CommandWindowExists() override { return commandWindow; }
  void FlushAll() override { log.push_back("flushall"); }
  bool flushes = true;  // the current page's data can be cleared
  bool FlushDomain() override {
    log.push_back("flushdomain");
    return flushes;
  }
  void EndBrowser() override { log.push_back("end"); }
  void ClearBrowser() override { log.push_back("clear"); }
  bool shows = true;  // a page or window can be shown
  bool OpenUrlBrowser(const OpenRequest& r) override {
    opened.push_back(r);
    log.push_back("open:" + qx::ToUtf8(r.url));
    return shows;
  }
  bool BrowserWin(int mode, bool full, const String& command) override {
    log.push_back("win:" + std::string(full ? "full:" : "") + qx::ToUtf8(command));
    return shows;
  }
  void BrowserClick(const String& text, const qx::TExeWord*) override { log.push_back("click:" + qx::ToUtf8(text)); }
  bool visible = false;  // the browser is shown in the command window
  bool BrowserVisible() override { return visible; }
  void HideTextView() override { log.push_back("hide-text"); }
  void DismissBrowser() override { log.push_back("dismiss"); }
  void DisplayBrowser(bool focus) override { log.push_back(focus ? "display:focus" : "display"); }
  void BrowserSetFocus() override { log.push_back("focus"); }
};

// Dash commands: the lines listed are dash commands and are dealt with.
class FakeDash : public qx::DashCommandPort {
 public:
  std::vector<String> handles;
  std::vector<String> seen;
  bool CheckMinusCommand(const String& line) override {
    seen.push_back(line);
    for (const String& h : handles)
      if (h == line) return true;
    return false;
  }
};

// The launcher window, every job of it: a text, a colour flag and a log of
// everything else.
class FakeUi : public qx::InputLineUiPort,
               public qx::ListUiPort,
               public qx::LauncherStateUiPort,
               public qx::MessageUiPort,
               public qx::DesktopUiPort,
               public qx::AfterCommandUiPort,
               public qx::ClipboardPastePort {
 public:
  // The window as the engine and as the launch routine take it.
  qx::ExecuteUi Ui() { return {this, this, this, this, this, this}; }
  qx::LaunchUi ForLaunch() { return {this, this, this}; }

  std::vector<std::string> log;
  String input;
  bool failColour = false;
  bool appActive = true;
  bool shift = false, alt = false;
  bool completes = false;       // CompleteFromList finds a row
  String completion;            // the row it takes
  String clipboard;
  bool clipboardWrites = true;  // false: the clipboard refuses the write
  qx::WindowHandle prevWindow = 0;
  bool afterTimer = false;

  void Log(const std::string& s) { log.push_back(s); }
  bool Logged(const std::string& s) const {
    for (const auto& l : log)
      if (l == s) return true;
    return false;
  }

  void SetNewWord(const String& text, bool selectAll) override {
    input = text;
    Log("newword:" + qx::ToUtf8(text) + (selectAll ? " (all)" : ""));
  }
  void ShowTextInMemo(const String& text, bool focus) override {
    Log("memo:" + qx::ToUtf8(text) + (focus ? " (focus)" : ""));
  }
  String InputText() override { return input; }
  void FocusInput() override { Log("focus-input"); }
  bool IsAppActive() override { return appActive; }
  void ShowLauncher(int lockMs) override { Log("show:" + std::to_string(lockMs)); }
  void AsyncLaunchFailed(const String& command) override { Log("async-failed:" + qx::ToUtf8(command)); }

  void StopListTimer() override {}
  void ResetInputColour() override {
    failColour = false;
    Log("text-colour");
  }
  void SelectAllInput() override {}
  void PaintFailColour() override {
    failColour = true;
    Log("fail-colour");
  }
  bool InputInFailColour() override { return failColour; }
  void DropSelection() override { Log("drop-selection"); }
  void ResetCurrentSearch() override {
    input.clear();
    Log("reset-search");
  }
  void SetInputText(const String& text) override {
    input = text;
    Log("inputtext:" + qx::ToUtf8(text));
  }
  void ShowList(const String& text) override { Log("list:" + qx::ToUtf8(text)); }
  void RefreshListAfterCommand() override { Log("refresh-list"); }
  bool CompleteFromList() override {
    if (completes) input = completion;
    return completes;
  }
  bool ShiftDown() override { return shift; }
  bool AltDown() override { return alt; }
  bool KeywordEditorHasSelection() override { return false; }
  void SetDefaultCursor() override {}
  void ProcessMessages() override {}
  bool CommandWindowExists() override { return true; }
  void HideCommandWindow() override { Log("hide-cmdwindow"); }
  void HideLauncher(int lockMs) override { Log("hide:" + std::to_string(lockMs)); }
  void SaveSettingsFile() override { Log("write-settings"); }
  void CloseMainWindow() override { Log("close"); }
  void ShowMessage(const String& text) override { Log("message:" + qx::ToUtf8(text)); }
  void ShowResultBox(const String& caption, const String& prompt, const String& value) override {
    Log("box:" + qx::ToUtf8(caption) + "|" + qx::ToUtf8(prompt) + "|" + qx::ToUtf8(value));
  }
  void ClearIncognitoFolder() override {}
  bool SetClipboardText(const String& text) override {
    if (!clipboardWrites) return false;
    clipboard = text;
    Log("clipboard:" + qx::ToUtf8(text));
    return true;
  }
  qx::WindowHandle PrevForegroundWindow() override { return prevWindow; }
  bool WindowExists(qx::WindowHandle w) override { return w != 0; }
  void ForceForeground(qx::WindowHandle w) override { Log("front:" + std::to_string(w)); }
  void PasteWhenClipboardHolds(const String& text) override { Log("paste:" + qx::ToUtf8(text)); }
  bool AfterTimerRunning() override { return afterTimer; }
  void StartAfterTimer() override {
    afterTimer = true;
    Log("after-timer");
  }
};

}  // namespace qxtest
