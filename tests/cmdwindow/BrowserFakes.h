// Recording fakes for the internal browser's engine, host and the launcher,
// shared by the command window's tests.
#pragma once

#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "cmdwindow/BrowserEngine.h"
#include "cmdwindow/PageProtocol.h"
#include "engine/EnginePorts.h"
#include "store/ExeWord.h"

namespace qxtest {

using qx::String;

struct FakeBrowserEngine : qx::BrowserEngine {
  String location;
  std::vector<String> scripts;
  std::vector<String> navigations;
  void Navigate(const String& url) override { navigations.push_back(url); }
  void ExecuteScript(const String& script) override { scripts.push_back(script); }
  String Location() override { return location; }
  void GoBack() override {}
  void GoForward() override {}
  void Reload() override {}
  std::optional<String> DefaultUserAgent() override { return std::nullopt; }
  bool SetUserAgent(const String&) override { return false; }
  void CallDevToolsMethod(const String&, const String&) override {}
};

// Keeps steps until the test runs them, as the main thread's queue would.
struct FakeScheduler : qx::SchedulerPort {
  std::vector<std::pair<int, std::function<void()>>> steps;
  void RunAfter(int ms, std::function<void()> step) override {
    steps.emplace_back(ms, std::move(step));
  }
  void RunAll() {
    while (!steps.empty()) {
      auto step = std::move(steps.front().second);
      steps.erase(steps.begin());
      step();
    }
  }
};

// Records every launcher action as one line of text.
struct FakePageLauncher : qx::PageLauncherPort {
  std::vector<String> calls;
  String title;
  bool openSucceeds = true;
  void SetInputFromPage(const String& text) override { calls.push_back(u"input=" + text); }
  void FocusInput() override { calls.push_back(u"focus"); }
  void SelectAllInput() override { calls.push_back(u"selectall"); }
  void CaretToEnd() override { calls.push_back(u"caretend"); }
  void SetCaret(int p) override { calls.push_back(u"caret=" + qx::IntToStr(p)); }
  String TitleText() override { return title; }
  void SetTitleText(const String& t) override {
    title = t;
    calls.push_back(u"title=" + t);
  }
  void DisplayTitle(bool hasHint) override {
    calls.push_back(hasHint ? u"displaytitle(hint)" : u"displaytitle");
  }
  void Aftercommand() override { calls.push_back(u"aftercommand"); }
  bool OpenUrlInBrowser(const String& url) override {
    calls.push_back(u"openurl=" + url);
    return openSucceeds;
  }
  void AddToHistory(const String& t) override { calls.push_back(u"history=" + t); }
  void DoExecute(const String& t, bool addHistory) override {
    calls.push_back(u"execute=" + t + (addHistory ? u" +hist" : u""));
  }
  uint32_t ListTextColor() override { return 0x00CC8844; }  // "#4488CC"
  uint32_t TextBackColor() override { return 0x00000010; }  // "#100000"
};

struct FakePageBrowser : qx::PageBrowserPort {
  FakeBrowserEngine engine;
  bool exists = true;
  bool visible = true;
  std::set<const qx::TExeWord*> liveKeywords;
  std::vector<String> calls;
  qx::BrowserEngine* Engine() override { return exists ? &engine : nullptr; }
  bool BrowserVisible(bool, bool) override { return visible; }
  void DismissBrowser(bool safe) override {
    calls.push_back(safe ? u"dismiss(safe)" : u"dismiss");
  }
  void BrowserSetFocus() override { calls.push_back(u"browserfocus"); }
  void BrowserClick(const String& s, qx::TExeWord* k) override {
    calls.push_back(u"click=" + s + (k ? u" by " + k->keywords : u" by none"));
  }
  bool KeywordAlive(const qx::TExeWord* k) override { return liveKeywords.count(k) > 0; }
};

// Answers with the queued button indexes (-1 = closed) and keeps every prompt.
struct FakePrompt : qx::PermissionPromptPort {
  std::vector<int> answers;
  std::vector<qx::PermissionPrompt> asked;
  std::function<void()> whileOpen;  // runs while the dialog is up
  int Ask(const qx::PermissionPrompt& p) override {
    asked.push_back(p);
    if (whileOpen) whileOpen();
    if (answers.empty()) return -1;
    const int a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
};

}  // namespace qxtest
