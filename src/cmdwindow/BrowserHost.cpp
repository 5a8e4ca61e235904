/*
 * Runs the command window's browser: it creates the embedded engine or the fallback, loads pages,
 * shows, hides and removes the control, and passes engine events on. OpenUrlBrowser picks the
 * engine, raises the page generation and navigates; creation and navigation report back later
 * through CreateCompleted and NavigationCompleted. The engine choice, page and keyword sit in one
 * state object shared with the page protocol and the start page. Work delayed through Later is
 * dropped once the generation has moved on. A removed control is retired first and freed in a
 * later step.
 */
#include "cmdwindow/BrowserHost.h"

#include <nlohmann/json.hpp>

#include <utility>

#include "cmdwindow/BrowserKeys.h"
#include "engine/Execute.h"
#include "store/ExeWord.h"
#include "store/Setup.h"
#include "support/tools.h"

namespace qx {

namespace {

// "if (document.querySelector("<S>")) {document.querySelector("<S>").click();}"
// with the selector made safe inside the script strings.
String ClickScript(StringView selector) {
  // Escaped once and used in both places, so the test and the click see the same selector. The
  // script has no else of its own, which lets BrowserClick append " else " and a further script.
  const String s = EscapeJsString(selector);
  return u"if (document.querySelector(\"" + s + u"\")) {document.querySelector(\"" + s +
         u"\").click();}";
}

// Nine digits at most keep the number, 999999999 at the largest, within a 32-bit int, so the cast
// in BrowserClick cannot overflow. "500" is a delay; "-5" and an empty piece are not.
bool IsDelay(StringView piece) {
  if (piece.empty() || piece.size() > 9) return false;
  for (char16_t c : piece)
    if (c < u'0' || c > u'9') return false;
  return true;
}

String WithoutQuestionMarks(StringView s) {
  String out;
  for (char16_t c : s)
    if (c != u'?') out += c;
  return out;
}

// The origin of a location: everything before the first "/" after the "//"
// that follows the scheme; the whole location without such a "/".
String OriginOf(const String& location) {
  const size_t slashes = location.find(u"//");
  if (slashes == String::npos) return location;
  const size_t slash = location.find(u'/', slashes + 2);
  return slash == String::npos ? location : location.substr(0, slash);
}

}  // namespace

// Carries out the key actions of the embedded page, either on the host itself or through the
// host's port. It holds a plain reference, so it must not outlive the host that owns it.
class TBrowserHost::KeyLink final : public BrowserKeyPort {
 public:
  explicit KeyLink(TBrowserHost& h) : h_(h) {}
  bool ShiftDown() override { return h_.port_.ShiftDown(); }
  void ToggleBrowserStartPage() override { h_.ToggleBrowserStartPage(true, true, true); }
  void OpenHelp() override { h_.port_.OpenHelp(); }
  void FocusInput() override { h_.port_.FocusInput(); }
  void RemoveBrowser() override { h_.RemoveBrowser(); }
  void ToggleBrowser() override;
  void OpenExpandedEditor() override { h_.port_.OpenExpandedEditor(); }
  String BrowserUrl() override { return h_.GetBrowserURL(); }
  void LaunchUrl(const String& url) override;
  void SetNewWord(const String& text) override { h_.port_.SetNewWord(text); }
  bool BrowserWin(int mode, int param, const String& url) override {
    return h_.BrowserWin(mode, param, url);
  }
  void CenterLauncher() override { h_.port_.CenterLauncher(); }

 private:
  TBrowserHost& h_;
};

// The function keys of stand-alone windows reach the internal browser and the
// launcher through this.
class TBrowserHost::FormKeyLink final : public ExternalKeyPort {
 public:
  explicit FormKeyLink(TBrowserHost& h) : h_(h) {}
  bool ShiftDown() override { return h_.port_.ShiftDown(); }
  void OpenInInternalBrowser(const String& url) override {
    // Opened without focus, page protocol or keyword; the address also stands in as the input
    // line.
    h_.OpenUrlBrowser(url, {}, url, false, false, nullptr, {}, false);
  }
  void ShowLauncherKeepingInput() override { h_.port_.ShowLauncherKeepingInput(); }
  void LaunchUrl(const String& url) override { h_.LaunchPageUrl(url); }
  void SetNewWord(const String& text) override { h_.port_.SetNewWord(text); }

 private:
  TBrowserHost& h_;
};

// Deferred key actions are for the page whose key it was.
class TBrowserHost::PageScheduler final : public SchedulerPort {
 public:
  explicit PageScheduler(TBrowserHost& h) : h_(h) {}
  void RunAfter(int ms, std::function<void()> step) override { h_.Later(ms, std::move(step)); }

 private:
  TBrowserHost& h_;
};

// Members are built in the order the class declares them, not the order written here. keyPort_ and
// pageLater_ are dereferenced to build keys_, so both must be declared before it.
TBrowserHost::TBrowserHost(const TSettings& settings, const TKeywordList& keywords,
                           BrowserHostPort& port, BrowserEngineFactory& factory,
                           SchedulerPort& later, PageLauncherPort& launcher,
                           PermissionPromptPort& prompt, SchedulerPort* requests)
    : settings_(settings),
      port_(port),
      factory_(factory),
      later_(later),
      protocol_(state_, settings, launcher, pagePort_, prompt, requests),
      startPage_(state_, settings, keywords, startPort_),
      keyPort_(std::make_unique<KeyLink>(*this)),
      formKeys_(std::make_unique<FormKeyLink>(*this)),
      pageLater_(std::make_unique<PageScheduler>(*this)),
      keys_(std::make_unique<TAcceleratorKeyHandler>(*keyPort_, *pageLater_, settings)) {}

bool TBrowserHost::AcceleratorKey(BrowserKeyKind kind, int vk) {
  // Only the embedded engine takes keys before its page.
  if (!Embedded()) return false;
  return keys_->Invoke(kind, vk);
}

void TBrowserHost::KeyLink::ToggleBrowser() {
  // The focused element is not checked, so a page that shows but is not that element is dismissed
  // as well. The safe form of DismissBrowser puts off a removal instead of doing it within the key
  // call.
  if (h_.BrowserVisible(true, false)) {
    h_.DismissBrowser(true);
    h_.port_.FocusInput();
  } else {
    h_.BrowserSetFocus();
  }
}

void TBrowserHost::KeyLink::LaunchUrl(const String& url) { h_.LaunchPageUrl(url); }

void TBrowserHost::LaunchPageUrl(const String& url) {
  // The page chose this address: only a web page goes to the system.
  if (!IsExternalWebUrl(url)) {
    port_.Notify(kNotAWebPage);
    return;
  }
  // As the page protocol opens pages: the address is never read for command tokens.
  port_.OpenUrlInBrowser(url);
}

bool TBrowserHost::ToggleBrowserStartPage(bool force, bool perform, bool allowToggle) {
  return startPage_.ToggleBrowserStartPage(force, perform, allowToggle);
}

void TBrowserHost::ResetStartPage() { state_.StartPageShown = state_.StartPageLoaded = false; }

void TBrowserHost::DismissStartPage() {
  // OpenUrlBrowser clears both flags, so another page opened since the start page is not dismissed
  // here.
  if (state_.StartPageShown || state_.StartPageLoaded) DismissBrowser(true);
  ResetStartPage();
}

TBrowserHost::~TBrowserHost() { *alive_ = false; }

// Runs step after ms milliseconds, but only for the page current now. A step queued at generation
// 7 is dropped if an opening, a preload, BrowserNavigate or RemoveBrowser has made it 8 by then.
void TBrowserHost::Later(int ms, std::function<void()> step) {
  const uint64_t generation = state_.PageGeneration;
  std::weak_ptr<bool> alive = alive_;
  later_.RunAfter(ms, [this, alive, generation, step = std::move(step)] {
    // The host's life is tested first, because the generation is read from a member of the host.
    if (alive.expired() || generation != state_.PageGeneration) return;
    step();
  });
}

// Takes the control out of use at once but keeps the object alive in retired_. control_ is null
// afterwards, so the next opening creates a new control.
void TBrowserHost::Retire() {
  if (!control_) return;
  control_->HideOffScreen();
  // embedded_ points to the object control_ owns; left set, it would dangle once retired_ is
  // emptied.
  embedded_ = nullptr;
  retired_.push_back(std::move(control_));
  // The engine may be inside one of its own events: free it afterwards.
  std::weak_ptr<bool> alive = alive_;
  // Scheduled directly and not through Later: RemoveBrowser raises the generation right after this
  // call, and Later would then drop the step and leave the control unfreed.
  later_.RunAfter(0, [this, alive] {
    if (!alive.expired()) retired_.clear();
  });
}

// --- Opening ------------------------------------------------------------------

bool TBrowserHost::OpenUrlBrowser(const String& url, const String& params, const String& input,
                                  bool setFocus, bool connect, TExeWord* exeword,
                                  const String& click, bool noReload) {
  if (settings_.browsermode == 1) state_.BrowserEngine = kEngineFallback;
  state_.StartPageShown = state_.StartPageLoaded = false;
  state_.PageHint.clear();
  // A typed line connects as well as a keyword does; a page it opened asks
  // its permissions as an unknown source.
  state_.BrowserConnect = connect;
  state_.BrowserPendingClick = click;
  const bool preload = url == kPreloadUrl;

  if (state_.BrowserEngine != kEngineFallback && !control_) {
    std::unique_ptr<EmbeddedBrowserControl> made = factory_.CreateEmbedded(port_.BrowserDataFolder(), events_);
    // Taken before the move, since embedded_ and control_ refer to one object: control_ owns it,
    // embedded_ reaches the calls only this engine has. A null result leaves both null.
    embedded_ = made.get();
    control_ = std::move(made);
    if (control_) {
      state_.BrowserEngine = kEngineEmbedded;
      // Creation ends later, in CreateCompleted. Until then the user agent is not set and
      // FlushDomain refuses to work.
      creating_ = true;
    } else {
      // Not on this system: the fallback for the rest of the run, as after a
      // failed creation.
      state_.BrowserEngine = kEngineFallback;
    }
  }
  if (state_.BrowserEngine == kEngineFallback) return OpenOnFallback(url, setFocus, preload);

  if (preload) {
    Preload();
    return true;
  }
  DisplayBrowser();
  const String address = EnrichLazyUrl(url);
  // The address and BrowserLastSetFocus are also what CreateCompleted reopens on the fallback if
  // the engine cannot be created.
  state_.BrowserUrl = address;
  state_.BrowserPendingFocus = state_.BrowserLastSetFocus = setFocus;
  state_.BrowserParams = params;
  // The loaded page is kept when the same living keyword asks for it again. KeywordAlive is needed
  // because the state holds only an address, which may belong to a deleted record. No navigation
  // event will follow, so the after-load actions are run here, and the generation stays, which
  // keeps work queued for this page valid.
  if (noReload && exeword && exeword == state_.BrowserKeyword && port_.KeywordAlive(exeword) &&
      !preloaded_) {
    protocol_.BrowserAfterActions();
    return true;
  }
  // Raised before BrowserSendTextParameter queues its step below, so that step carries the new
  // number while steps of the previous page no longer match.
  ++state_.PageGeneration;
  preloaded_ = false;
  state_.BrowserKeyword = exeword;
  state_.BrowserInput = input;
  int aftertype = 0;
  const int afterwait = exeword ? ParseAfterSendToken(exeword->command, aftertype) : 0;
  // Text sent to the page needs the focus there, so a wait above zero overrides a caller that
  // asked for none. BrowserLastSetFocus still holds the caller's choice.
  if (afterwait > 0) state_.BrowserPendingFocus = true;
  if (state_.BrowserPendingFocus && control_->CanFocus()) control_->Focus();
  // While the engine is being created this is left to CreateCompleted.
  if (!creating_) BrowserSetUserAgent(settings_.browserua);
  control_->Navigate(address);
  if (afterwait > 0) BrowserSendTextParameter(afterwait, aftertype);
  return true;
}

// Puts the control off screen on a blank page and forgets the previous page's input, parameters
// and keyword. BrowserUrl becomes the blank page and not empty, so BrowserActive answers yes
// afterwards while BrowserActiveInBackground answers no.
void TBrowserHost::Preload() {
  ++state_.PageGeneration;
  preloaded_ = true;
  control_->HideOffScreen();
  state_.BrowserUrl = kBlankPage;
  state_.BrowserLastSetFocus = false;
  state_.BrowserParams.clear();
  state_.BrowserInput.clear();
  state_.BrowserKeyword = nullptr;
  control_->Navigate(kBlankPage);
}

bool TBrowserHost::OpenOnFallback(const String& url, bool setFocus, bool preload) {
  // An existing control is reused. When creation fails control_ stays null, so the next opening
  // tries again.
  if (!control_) control_ = factory_.CreateFallback(port_.BrowserDataFolder(), events_);
  if (!control_) {
    // Nothing to warm up: a preload asks for nothing the user sees.
    if (!preload) port_.Notify(kBrowserUnavailable);
    return false;
  }
  // This engine has no message channel and runs no clicks for a keyword.
  state_.BrowserConnect = false;
  state_.BrowserPendingClick.clear();
  // Nor can it take another user agent: the user hears so once for each one.
  if (!preload && !settings_.browserua.empty() && settings_.browserua != toldAgent_) {
    toldAgent_ = settings_.browserua;
    port_.Notify(kAgentNeedsEmbeddedEngine);
  }
  if (preload) {
    // A preload stays hidden on a blank page on this engine too.
    Preload();
    return true;
  }
  ++state_.PageGeneration;
  preloaded_ = false;
  // The page protocol gets no engine on the fallback, so nothing could use the keyword, input or
  // parameters of this opening.
  state_.BrowserKeyword = nullptr;
  state_.BrowserInput.clear();
  state_.BrowserParams.clear();
  DisplayBrowser();
  const String address = EnrichLazyUrl(url);
  state_.BrowserUrl = address;
  state_.BrowserPendingFocus = setFocus;
  if (setFocus && control_->CanFocus()) control_->Focus();
  control_->Navigate(address);
  return true;
}

// --- Engine events --------------------------------------------------------------

void TBrowserHost::CreateCompleted(bool succeeded) {
  // A completion counts only while one is awaited: a second one, or one that arrives after
  // RemoveBrowser cleared creating_, changes nothing.
  if (state_.BrowserEngine != kEngineEmbedded || !control_ || !creating_) return;
  creating_ = false;
  if (!succeeded) {
    // Copied first, because RemoveBrowser clears preloaded_ and OpenUrlBrowser takes its address
    // by reference while it rewrites the state.
    const bool wasPreload = preloaded_;
    const String url = state_.BrowserUrl;
    const bool focus = state_.BrowserLastSetFocus;
    // Must come before the switch to the fallback: RemoveBrowser forgets the keyword only while
    // the engine still reads as embedded. It also empties control_, without which no fallback
    // control would be created.
    RemoveBrowser();
    state_.BrowserEngine = kEngineFallback;
    if (wasPreload)
      OpenUrlBrowser(kPreloadUrl, {}, {}, false, false, nullptr, {}, false);
    else
      OpenUrlBrowser(url, {}, {}, focus, false, nullptr, {}, false);
    return;
  }
  if (!settings_.browserua.empty() || !state_.AppliedUserAgentKey.empty() || settings_.browserid)
    BrowserSetUserAgent(settings_.browserua);
}

void TBrowserHost::NavigationCompleted(bool succeeded) {
  if (!control_) return;
  if (state_.BrowserEngine == kEngineEmbedded) {
    protocol_.EdgeBrowser1NavigationCompleted(succeeded);
    return;
  }
  // The fallback's document is complete: a pending focus goes to the page.
  if (state_.BrowserPendingFocus) {
    state_.BrowserPendingFocus = false;
    if (control_->CanFocus()) control_->Focus();
  }
}

void TBrowserHost::WebMessage(const String& json) {
  if (state_.BrowserEngine != kEngineEmbedded || !control_) return;
  protocol_.EdgeBrowserWebMessageReceived(json);
}

void TBrowserHost::BrowserUpdateInput(const String& input) {
  // A null keyword is not a deleted one: a connected page opened without a keyword passes the next
  // check and is told of the input.
  if (!state_.BrowserConnect) return;
  // A page whose keyword was deleted while it showed hears nothing more.
  if (state_.BrowserKeyword && !port_.KeywordAlive(state_.BrowserKeyword)) return;
  protocol_.BrowserUpdateInput(input);
}

// --- Showing, hiding, removing ------------------------------------------------------

void TBrowserHost::DisplayBrowser() {
  port_.HideOtherElements();
  if (control_) {
    port_.DisplayListForCustomDisplay();
    control_->ShowAligned();
    port_.ShowCustomElement();
  }
  port_.UpdateBadges();
}

void TBrowserHost::BrowserSetFocus() {
  DisplayBrowser();
  if (control_ && control_->CanFocus()) control_->Focus();
}

// Hides the browser and, if browserautoend is set, removes it too. With safeRemove the removal
// goes through Later, so a page opened during the delay is not taken away by it.
void TBrowserHost::DismissBrowser(bool safeRemove) {
  if (control_) {
    control_->HideOffScreen();
    port_.DismissCustomElement();
  } else {
    port_.UpdateBadges();
  }
  if (!settings_.browserautoend) return;
  if (!safeRemove)
    RemoveBrowser();
  else
    Later(kSafeRemoveDelayMs, [this] { RemoveBrowser(); });
}

void TBrowserHost::RemoveBrowser() {
  if (!control_) return;
  // Read before Retire, which hides the control and empties control_.
  const bool shown = control_->Visible();
  Retire();
  creating_ = preloaded_ = false;
  // Work queued for the page it showed is void now.
  ++state_.PageGeneration;
  if (shown) port_.DismissCustomElement();
  // The engine choice and BrowserUrl survive a removal, so BrowserActive relies on BrowserExist,
  // which tests control_, to answer no.
  if (state_.BrowserEngine == kEngineEmbedded) {
    state_.BrowserKeyword = nullptr;
    port_.UpdateBadges();
  }
  state_.StartPageLoaded = false;
}

// Goes through the preload opening, so the control is kept, hidden on a blank page, and is created
// if there was none.
void TBrowserHost::ClearBrowser() {
  state_.BrowserUrl.clear();
  OpenUrlBrowser(kPreloadUrl, {}, {}, false, false, nullptr, {}, false);
}

// --- Navigation and queries ---------------------------------------------------------

bool TBrowserHost::BrowserNavigate(int direction) {
  if (!control_ || direction < 0 || direction > 2) return false;
  DisplayBrowser();
  // Text or a removal still queued for the page being left is dropped by this. Direction 0 is
  // back, 1 forward and 2 reload.
  ++state_.PageGeneration;
  switch (direction) {
    case 0: control_->GoBack(); break;
    case 1: control_->GoForward(); break;
    default: control_->Reload(); break;
  }
  return true;
}

// Without a browser this returns the text of a notice, not an empty string. A caller that needs an
// address must check for a browser first, as BrowserWin does.
String TBrowserHost::GetBrowserURL() {
  return control_ ? control_->Location() : String(kNoBrowserSession);
}

bool TBrowserHost::BrowserExist() {
  return state_.BrowserEngine != kEngineNone && control_ != nullptr;
}

bool TBrowserHost::BrowserActive() { return BrowserExist() && !state_.BrowserUrl.empty(); }

// A page counts as in the background when the control is hidden, another element is the focused
// one or the command window is not visible. A browser that holds only the blank page does not
// count.
bool TBrowserHost::BrowserActiveInBackground() {
  return BrowserExist() && !state_.BrowserUrl.empty() && state_.BrowserUrl != kBlankPage &&
         !BrowserVisible(true, true);
}

// With both flags false only the control's own visibility matters; each flag adds one condition.
bool TBrowserHost::BrowserVisible(bool alsoCheckCmdFormVisible, bool alsoCheckForeground) {
  if (state_.BrowserEngine == kEngineNone || !control_ || !control_->Visible()) return false;
  if (alsoCheckForeground && !port_.BrowserIsFocusedElement()) return false;
  if (alsoCheckCmdFormVisible && !port_.CommandWindowVisible()) return false;
  return true;
}

// --- Scripts in the page ----------------------------------------------------------------

void TBrowserHost::RunScript(const String& script, int delayMs) {
  if (!control_) return;
  if (delayMs <= 0)
    control_->ExecuteScript(script);
  else
    control_->ExecuteScript(u"setTimeout(() => {" + script + u"}, " + IntToStr(delayMs) + u");");
}

// Pieces are taken in order: a number sets the delay, a plain selector is clicked on its own, and
// the first piece with a leading "?" starts a chain that takes in the remaining selectors, of
// which only the first one found is clicked. "a;500;b;?c;d" clicks a at once, b after 500 ms, and
// after 500 ms also c, or d if c is not there.
void TBrowserHost::BrowserClick(const String& selectors, TExeWord* exew) {
  if (!Embedded() || selectors.empty()) return;
  if (!protocol_.checkPermissionLevel(kLevelClick, exew, 1, u"")) return;
  // The prompt runs a message loop: the browser may be gone by now.
  if (!Embedded()) return;
  int delay = 0;
  String chain;
  for (const String& piece : Split(selectors, u";")) {
    if (IsDelay(piece)) {
      // Replaces the earlier delay and does not add to it: "200;a;300;b" clicks b 300 ms after it
      // was sent, not 500. Within a chain it sets the delay of the whole chain, which is sent
      // last.
      delay = static_cast<int>(StrToIntDef(piece, 0));
    } else if (!chain.empty()) {
      const String s = WithoutQuestionMarks(piece);
      chain += u" else " + ClickScript(s);
    } else if (!piece.empty() && piece[0] == u'?') {
      chain = ClickScript(WithoutQuestionMarks(piece));
    } else {
      RunScript(ClickScript(piece), delay);
    }
  }
  if (!chain.empty()) RunScript(chain, delay);
}

bool TBrowserHost::BrowserSendTextParameter(int afterwait, int aftertype) {
  if (afterwait <= 0) return false;
  // The text to send is what follows the first blank: "find  red fox" gives "red fox". A line with
  // no blank, or with only blanks after it, sends nothing and returns false.
  const String& input = state_.BrowserInput;
  const size_t blank = input.find(u' ');
  const String text = blank == String::npos ? String() : Trim(input.substr(blank + 1));
  if (text.empty()) return false;
  // Typed only while the page it was meant for still shows.
  Later(afterwait, [this, text, aftertype] {
    if (BrowserVisible(true, false)) port_.SendText(text, aftertype);
  });
  return true;
}

bool TBrowserHost::FlushDomain(const String& origin) {
  if (OnFallback()) {
    port_.Notify(kNeedsEmbeddedEngine);
    return false;
  }
  if (!Embedded()) {
    port_.Notify(kNoBrowserSession);
    return false;
  }
  if (creating_) return false;
  // Must be read before ClearBrowser, which navigates away and so changes the location.
  const String value = origin.empty() ? OriginOf(control_->Location()) : origin;
  ClearBrowser();
  if (value.empty() || !embedded_) return false;
  nlohmann::ordered_json params;
  // The JSON library expects UTF-8, and dump escapes quotes and backslashes, so no character of
  // the origin can end the string early.
  params["origin"] = ToUtf8(value);
  params["storageTypes"] = "all";
  embedded_->CallDevToolsMethod(u"Storage.clearDataForOrigin", FromUtf8(params.dump()));
  return true;
}

// With an address this opens a stand-alone window whatever the mode, and the internal browser
// stays as it is. Without one the current page moves out: mode 0 has the page open its own address
// with window.open, mode 1 uses a stand-alone window, and both then remove the internal browser.
bool TBrowserHost::BrowserWin(int mode, int param, const String& url) {
  if (!url.empty()) {
    if (port_.OpenBrowserForm(url, param == 1, OnFallback(), *formKeys_)) return true;
    port_.Notify(kBrowserUnavailable);
    return false;
  }
  if (mode != 0 && mode != 1) return false;
  if (OnFallback()) {
    port_.Notify(kNeedsEmbeddedEngine);
    return false;
  }
  const String location = Embedded() ? Trim(GetBrowserURL()) : String();
  if (location.empty()) {
    port_.Notify(kNoBrowserSession);
    return false;
  }
  if (mode == 0) {
    RunScript(u"window.open(\"" + EscapeJsString(location) + u"\");", 0);
    // The script runs asynchronously, so removing the control at once could end the page before
    // window.open ran.
    Later(kWindowOpenRemoveDelayMs, [this] { RemoveBrowser(); });
    return true;
  }
  if (mode == 1) {
    // The internal browser is removed only after the new window has opened, so on failure the page
    // stays where it was.
    if (!port_.OpenBrowserForm(location, param == 1, false, *formKeys_)) {
      port_.Notify(kBrowserUnavailable);
      return false;
    }
    RemoveBrowser();
    return true;
  }
  return false;
}

// Joins both settings that shape the agent, so a change of either gives a new key: agent "X" with
// browserid on gives "X:True". The key is never empty, so it cannot match an applied key that was
// never set.
String TBrowserHost::AgentKey() const {
  return settings_.browserua + u":" + (settings_.browserid ? u"True" : u"False");
}

void TBrowserHost::BrowserSetUserAgent(const String& ua) {
  if (!Embedded()) return;
  const String key = AgentKey();
  if (key == state_.AppliedUserAgentKey) return;
  String agent = ua;
  // An empty setting stands for the engine's own agent, read once and then kept in the state. The
  // product mark is added only to that one; an agent the user set is passed on unchanged.
  if (agent.empty()) {
    if (state_.DefaultUserAgent.empty()) {
      const std::optional<String> read = embedded_->DefaultUserAgent();
      if (!read || read->empty()) return;
      state_.DefaultUserAgent = *read;
    }
    agent = state_.DefaultUserAgent + (settings_.browserid ? String(kAgentProductMark) : String());
  }
  // The key is stored only after the engine took the agent, so a refusal, like an unreadable
  // default above, is tried again on a later call.
  if (!embedded_->SetUserAgent(agent)) return;
  state_.AppliedUserAgent = agent;
  state_.AppliedUserAgentKey = key;
}

// --- The ports ----------------------------------------------------------------------------

bool TBrowserHost::LaunchLink::CommandWindowExists() { return h_.port_.CommandWindowExists(); }

void TBrowserHost::LaunchLink::FlushAll() {
  h_.RemoveBrowser();
  h_.port_.DeleteBrowserData();
}

void TBrowserHost::LaunchLink::HideTextView() { h_.port_.HideTextView(); }

void TBrowserHost::LaunchLink::DisplayBrowser(bool focus) {
  if (focus)
    h_.BrowserSetFocus();
  else
    h_.DisplayBrowser();
}

bool TBrowserHost::LaunchLink::OpenUrlBrowser(const OpenRequest& r) {
  // The cast is there because the state keeps a non-const pointer.
  return h_.OpenUrlBrowser(r.url, r.parameters, r.inputText, r.focus, r.connect,
                           const_cast<TExeWord*>(r.keyword), r.clickText, r.noReload);
}

// Null as well when there is no browser, so the result must be tested. It must not be kept either,
// since Retire leads to the control being freed.
BrowserEngine* TBrowserHost::PageLink::Engine() {
  // The fallback has no message channel: pages there are never served.
  return h_.Embedded() ? h_.control_.get() : nullptr;
}

bool TBrowserHost::PageLink::KeywordAlive(const TExeWord* k) { return h_.port_.KeywordAlive(k); }

}  // namespace qx
