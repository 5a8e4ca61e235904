// Recording fakes for the internal browser's engine, host and the launcher,
// shared by the command window's tests.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "cmdwindow/BrowserEngine.h"
#include "cmdwindow/BrowserHost.h"
#include "cmdwindow/PageProtocol.h"
#include "engine/EnginePorts.h"
#include "store/ExeWord.h"

namespace qxtest {

using qx::String;

// Navigating only records the address and leaves location alone; a test sets location itself to
// say where the page is.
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
};

// Keeps steps until the test runs them, as the main thread's queue would.
struct FakeScheduler : qx::SchedulerPort {
  std::vector<std::pair<int, std::function<void()>>> steps;
  // The delay is recorded beside the step but never waited for, so tests can check it.
  void RunAfter(int ms, std::function<void()> step) override {
    steps.emplace_back(ms, std::move(step));
  }
  // Runs steps in the order they were queued, whatever their delays: one queued with 500 ms runs
  // before a later one with 100. Steps queued by a running step are run too, so one that always
  // queues itself again would never let this end.
  void RunAll() {
    while (!steps.empty()) {
      // Moved out and erased before the call, because the step may queue another and so reallocate
      // the vector it would be running from.
      auto step = std::move(steps.front().second);
      steps.erase(steps.begin());
      step();
    }
  }
};

// Records every launcher action as one line of text.
struct FakePageLauncher : qx::PageLauncherPort {
  // Order matters across methods: setting the input to "ab" and then focusing gives "input=ab",
  // "focus".
  std::vector<String> calls;
  String title;
  // What OpenUrlInBrowser answers; the call is recorded either way.
  bool openSucceeds = true;
  void SetInputFromPage(const String& text) override { calls.push_back(u"input=" + text); }
  void FocusInput() override { calls.push_back(u"focus"); }
  void SelectAllInput() override { calls.push_back(u"selectall"); }
  void CaretToEnd() override { calls.push_back(u"caretend"); }
  void SetCaret(int p) override { calls.push_back(u"caret=" + qx::IntToStr(p)); }
  String TitleText() override { return title; }
  void SetTitleText(const String& t) override {
    // Kept as well as recorded, so a later TitleText reads back what was set.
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
    // Text "calc" gives "execute=calc +hist" with history and "execute=calc" without.
    calls.push_back(u"execute=" + t + (addHistory ? u" +hist" : u""));
  }
  // Colour values hold red in the low byte, so the bytes read in reverse of the web notation: 44
  // is red, 88 green, CC blue.
  uint32_t ListTextColor() override { return 0x00CC8844; }  // "#4488CC"
  uint32_t TextBackColor() override { return 0x00000010; }  // "#100000"
};

// Stands for the browser as page messages reach it. Tests set exists to false to have no engine,
// and visible to choose the answer on visibility, whichever arguments are passed.
struct FakePageBrowser : qx::PageBrowserPort {
  FakeBrowserEngine engine;
  bool exists = true;
  bool visible = true;
  // Keywords a test declares alive. They are looked up by address alone, so a pointer to a deleted
  // keyword can be asked about without being read.
  std::set<const qx::TExeWord*> liveKeywords;
  std::vector<String> calls;
  qx::BrowserEngine* Engine() override { return exists ? &engine : nullptr; }
  bool BrowserVisible(bool, bool) override { return visible; }
  void DismissBrowser(bool safe) override {
    calls.push_back(safe ? u"dismiss(safe)" : u"dismiss");
  }
  void BrowserSetFocus() override { calls.push_back(u"browserfocus"); }
  void BrowserClick(const String& s, qx::TExeWord* k) override {
    // Reads the keyword's text, so a keyword passed here must still exist; null is recorded as
    // "none".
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
    // Recorded before whileOpen runs, so the callback can already look at the prompt.
    asked.push_back(p);
    // Runs before the answer is taken, so it may still queue one. If it leads to a nested Ask, the
    // inner prompt takes the first answer and the outer one the next.
    if (whileOpen) whileOpen();
    if (answers.empty()) return -1;
    const int a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
};


// A page control whose engine the test drives: it records what the host asks
// of it and raises every engine event on request.
struct ScriptedBrowserControl : qx::EmbeddedBrowserControl {
  // Set by the factory and not owned. The Raise methods use it unchecked, so the receiver must
  // still be alive when a test raises an event.
  qx::BrowserEngineEvents* events = nullptr;
  // The engine kind the factory made this control for; -1 if made without it.
  int engine = -1;
  String dataFolder;
  String location;
  std::vector<String> scripts;
  std::vector<String> navigations;
  std::vector<String> calls;  // back, forward, reload, devtools, agent, show, hide, focus
  // Handed out as it is; a test can reset it to nullopt for an engine that reports no agent.
  std::optional<String> defaultAgent = String(u"Engine/1.0");
  bool agentSettable = true;
  bool visible = false;
  bool canFocus = true;
  int* alive = nullptr;  // counts living controls when set

  ~ScriptedBrowserControl() override {
    // Pairs with the increment in the factory's Make, so the count shows whether the host let a
    // control go.
    if (alive) --*alive;
  }
  void Navigate(const String& url) override {
    navigations.push_back(url);
    // The location changes at once, but no completion is reported until the test calls
    // RaiseNavigated.
    location = url;
  }
  void ExecuteScript(const String& script) override { scripts.push_back(script); }
  String Location() override { return location; }
  void GoBack() override { calls.push_back(u"back"); }
  void GoForward() override { calls.push_back(u"forward"); }
  void Reload() override { calls.push_back(u"reload"); }
  std::optional<String> DefaultUserAgent() override { return defaultAgent; }
  bool SetUserAgent(const String& agent) override {
    // Recorded even when agentSettable makes the answer false, so a refused attempt can still be
    // seen.
    calls.push_back(u"agent=" + agent);
    return agentSettable;
  }
  void CallDevToolsMethod(const String& method, const String& json) override {
    calls.push_back(u"devtools " + method + u" " + json);
  }
  void ShowAligned() override {
    visible = true;
    calls.push_back(u"show");
  }
  void HideOffScreen() override {
    visible = false;
    calls.push_back(u"hide");
  }
  bool Visible() override { return visible; }
  bool CanFocus() override { return canFocus; }
  void Focus() override { calls.push_back(u"focus"); }

  // The engine's events, as the real engines raise them.
  void RaiseCreated(bool ok) { events->OnCreateCompleted(ok); }
  void RaiseNavigated(bool ok, const String& at = {}) {
    // Set before the event, so a handler that asks for the location gets the new one. After
    // navigating to one address, passing another here plays a redirect; an empty one keeps the
    // location.
    if (!at.empty()) location = at;
    events->OnNavigationCompleted(ok);
  }
  void RaiseMessage(const String& json) { events->OnWebMessage(json); }
  // Gives back the receiver's answer, so a test can check which keys it took.
  bool RaiseKey(qx::BrowserKeyKind kind, int vk) { return events->OnAcceleratorKey(kind, vk); }
};

// Makes scripted controls; each engine can be switched off to stand for a
// system without it.
struct ScriptedEngineFactory : qx::BrowserEngineFactory {
  bool embeddedAvailable = true;
  bool fallbackAvailable = true;
  std::vector<int> requests;             // every engine asked for, in order
  // Not cleared when the host destroys the control, nor when a later request is refused; check
  // living before using it.
  ScriptedBrowserControl* last = nullptr;  // the newest control (owned by the host)
  int living = 0;
  std::unique_ptr<qx::EmbeddedBrowserControl> CreateEmbedded(const String& folder,
                                                             qx::BrowserEngineEvents& events) override {
    return Make(qx::kEngineEmbedded, embeddedAvailable, folder, events);
  }
  std::unique_ptr<qx::BrowserControl> CreateFallback(const String& folder,
                                                     qx::BrowserEngineEvents& events) override {
    return Make(qx::kEngineFallback, fallbackAvailable, folder, events);
  }
  // Both engines get the same kind of control, told apart by its engine field. Creation is not
  // reported from here: the test calls RaiseCreated on the control when it wants the host to go
  // on.
  std::unique_ptr<ScriptedBrowserControl> Make(int engine, bool available, const String& folder,
                                               qx::BrowserEngineEvents& events) {
    // Recorded before the availability check, so a refused request counts too. With the embedded
    // engine off, a host that falls back leaves both kinds here, in that order.
    requests.push_back(engine);
    if (!available) return nullptr;
    auto c = std::make_unique<ScriptedBrowserControl>();
    c->events = &events;
    c->engine = engine;
    c->dataFolder = folder;
    // The control keeps a pointer into this factory, so the factory must outlive the controls it
    // made.
    c->alive = &living;
    ++living;
    last = c.get();
    return c;
  }
};

// The command window and launcher as the browser host sees them.
struct FakeBrowserHostPort : qx::BrowserHostPort {
  std::vector<String> calls;
  std::vector<String> notices;
  std::set<const qx::TExeWord*> liveKeywords;
  bool cmdVisible = true;
  bool focusedElement = true;
  bool formOpens = true;
  bool CommandWindowExists() override { return true; }
  bool CommandWindowVisible() override { return cmdVisible; }
  void HideTextView() override { calls.push_back(u"hidetext"); }
  void HideOtherElements() override {}
  void DisplayListForCustomDisplay() override {}
  void ShowCustomElement() override { calls.push_back(u"element"); }
  void DismissCustomElement() override { calls.push_back(u"dismisselement"); }
  bool BrowserIsFocusedElement() override { return focusedElement; }
  void UpdateBadges() override {}
  void FocusInput() override { calls.push_back(u"focusinput"); }
  void Notify(const String& text) override { notices.push_back(text); }
  String BrowserDataFolder() override { return u"C:\\data\\"; }
  void DeleteBrowserData() override { calls.push_back(u"deletedata"); }
  // Null is never alive, even if a test put it in the set.
  bool KeywordAlive(const qx::TExeWord* k) override { return k && liveKeywords.count(k) > 0; }
  void SendText(const String& text, int type) override {
    // Text "hi" with type 2 is recorded as "send=hi/2".
    calls.push_back(u"send=" + text + u"/" + qx::IntToStr(type));
  }
  // The stand-alone windows' keys as the host hands them over.
  qx::ExternalKeyPort* formKeys = nullptr;
  bool OpenBrowserForm(const String& url, bool full, bool fallbackInUse,
                       qx::ExternalKeyPort& keys) override {
    calls.push_back(u"form=" + url + (full ? u" full" : u"") + (fallbackInUse ? u" fallback" : u""));
    // Kept even when formOpens is false, so a test can send keys through it either way. The host's
    // object is not owned and must outlive that use.
    formKeys = &keys;
    return formOpens;
  }
  void ShowLauncherKeepingInput() override { calls.push_back(u"showlauncher"); }
  bool elementShown = false;
  bool inputEmpty = true;
  bool CommandWindowShowsElement() override { return elementShown; }
  bool InputEmpty() override { return inputEmpty; }
  bool InputWhollySelected() override { return false; }
  bool InputShowsIdleInfo() override { return false; }
  std::vector<qx::LaunchRequest> launches;
  // Requests are kept whole and reported as handled, so nothing is started.
  int Launch(const qx::LaunchRequest& r) override {
    launches.push_back(r);
    return qx::kLaunchHandled;
  }
  bool shift = false;
  bool ShiftDown() override { return shift; }
  void OpenHelp() override { calls.push_back(u"help"); }
  void OpenExpandedEditor() override { calls.push_back(u"editor"); }
  void SetNewWord(const String& t) override { calls.push_back(u"word=" + t); }
  void CenterLauncher() override { calls.push_back(u"center"); }
  bool OpenUrlInBrowser(const String& url) override {
    calls.push_back(u"external=" + url);
    return true;
  }
};

}  // namespace qxtest
