// The internal browser of the command window: chooses and creates the page
// engine, opens, hides, removes and clears pages, and connects the engine's
// events to the page protocol. It is what the launch routine, the page
// protocol and the browser tokens reach when they act on the browser.
#pragma once

#include <memory>
#include <vector>

#include "cmdwindow/BrowserEngine.h"
#include "cmdwindow/PageProtocol.h"
#include "cmdwindow/StartPage.h"
#include "engine/EnginePorts.h"
#include "engine/Launch.h"
#include "support/Text.h"

namespace qx {

struct TSettings;
class TExeWord;
class TKeywordList;
class TAcceleratorKeyHandler;
struct ExternalKeyPort;

inline constexpr int kEngineNone = -1;
inline constexpr int kEngineEmbedded = 1;  // the preferred engine, created asynchronously
inline constexpr int kEngineFallback = 0;  // the web-browser control, ready at once

inline constexpr char16_t kBrowserUnavailable[] = u"The internal browser is not available.";
// A browser command or setting only the embedded engine carries out, while
// the page shows on the fallback (or the fallback is forced).
inline constexpr char16_t kNeedsEmbeddedEngine[] =
    u"Not available: this needs the embedded browser engine, which this system does not offer.";
inline constexpr char16_t kAgentNeedsEmbeddedEngine[] =
    u"The browser's user agent setting needs the embedded browser engine, which this system does not offer.";
inline constexpr char16_t kNoBrowserSession[] = u"No browser session found";
inline constexpr char16_t kAgentProductMark[] = u" Quorelix/2.0";
inline constexpr char16_t kPreloadUrl[] = u"-PRELOAD";
inline constexpr char16_t kBlankPage[] = u"about:blank";

// How long after its request a dismissed browser is freed, and how long the
// page gets to open itself in a new window before the browser goes.
inline constexpr int kSafeRemoveDelayMs = 100;
inline constexpr int kWindowOpenRemoveDelayMs = 1250;

// One page control an engine made: the engine's calls plus its place on the
// command window's panel.
struct BrowserControl : BrowserEngine {
  virtual void ShowAligned() = 0;    // visible and aligned to the whole panel
  virtual void HideOffScreen() = 0;  // hidden, unaligned, moved off-screen
  virtual bool Visible() = 0;
  virtual bool CanFocus() = 0;
  virtual void Focus() = 0;
};

// The embedded engine's control, with the calls only it offers.
struct EmbeddedBrowserControl : BrowserControl, EmbeddedEngineCalls {};

// Makes page controls; each answers nullptr when its engine cannot be made on
// this system. The embedded engine reports the end of its creation through
// OnCreateCompleted; the fallback is ready when it is returned.
struct BrowserEngineFactory {
  virtual ~BrowserEngineFactory() = default;
  virtual std::unique_ptr<EmbeddedBrowserControl> CreateEmbedded(const String& userDataFolder,
                                                                 BrowserEngineEvents& events) = 0;
  virtual std::unique_ptr<BrowserControl> CreateFallback(const String& userDataFolder,
                                                         BrowserEngineEvents& events) = 0;
};

// What the browser needs of the command window and the launcher.
struct BrowserHostPort {
  virtual ~BrowserHostPort() = default;
  virtual bool CommandWindowExists() = 0;
  virtual bool CommandWindowVisible() = 0;
  virtual void HideTextView() = 0;
  // The text output and the editor give the panel to the browser.
  virtual void HideOtherElements() = 0;
  // The command window shows for a custom element (no focus, no list).
  virtual void DisplayListForCustomDisplay() = 0;
  virtual void ShowCustomElement() = 0;  // the browser becomes the custom element
  virtual void DismissCustomElement() = 0;
  virtual bool BrowserIsFocusedElement() = 0;
  virtual void UpdateBadges() = 0;
  virtual void FocusInput() = 0;  // when the input line can take the focus
  // The user is told, in the program's usual short way.
  virtual void Notify(const String& text) = 0;
  // The data folder, or the incognito folder while the browser is private.
  virtual String BrowserDataFolder() = 0;
  // Deletes the embedded engine's data folder without asking.
  virtual void DeleteBrowserData() = 0;
  virtual bool KeywordAlive(const TExeWord* keyword) = 0;
  // Types (0, 1 with Enter) or pastes (2, 3 with Enter) text into the focused window.
  virtual void SendText(const String& text, int type) = 0;
  // A stand-alone browser window on url, shown on the engine in use (the
  // fallback only when fallbackInUse), its function keys acting through keys;
  // false when no engine could make one.
  virtual bool OpenBrowserForm(const String& url, bool fullScreen, bool fallbackInUse,
                               ExternalKeyPort& keys) = 0;
  // The launcher shows, keeping what its input line holds.
  virtual void ShowLauncherKeepingInput() = 0;
  // --- for the start page
  // Text output or the editor shows in a visible command window.
  virtual bool CommandWindowShowsElement() = 0;
  virtual bool InputEmpty() = 0;
  virtual bool InputWhollySelected() = 0;
  virtual bool InputShowsIdleInfo() = 0;
  virtual int Launch(const LaunchRequest& request) = 0;  // the launch routine
  // --- for the function keys of a focused page
  virtual bool ShiftDown() = 0;
  virtual void OpenHelp() = 0;
  virtual void OpenExpandedEditor() = 0;  // empty, focused, caret at the end
  virtual void SetNewWord(const String& text) = 0;  // into the input line, selected
  virtual void CenterLauncher() = 0;  // on its nearest monitor
  // A web page in the external browser, without command tokens; false when it failed.
  virtual bool OpenUrlInBrowser(const String& url) = 0;
};

// A page's own address is handed to the system only when it is a web page.
inline constexpr char16_t kNotAWebPage[] = u"Only web pages are opened from the browser.";

class TBrowserHost {
 public:
  // All references outlive the host. launcher and prompt serve the page
  // protocol; requests, when given, takes page requests out of engine events.
  TBrowserHost(const TSettings& settings, const TKeywordList& keywords, BrowserHostPort& port,
               BrowserEngineFactory& factory, SchedulerPort& later, PageLauncherPort& launcher,
               PermissionPromptPort& prompt, SchedulerPort* requests = nullptr);
  ~TBrowserHost();
  TBrowserHost(const TBrowserHost&) = delete;
  TBrowserHost& operator=(const TBrowserHost&) = delete;

  // url "-PRELOAD" creates the engine hidden on a blank page. False when no
  // engine can show the page (the user has been told).
  bool OpenUrlBrowser(const String& url, const String& params, const String& input, bool setFocus,
                      bool connect, TExeWord* exeword, const String& click, bool noReload);
  void DismissBrowser(bool safeRemove);
  void BrowserSetFocus();
  void DisplayBrowser();
  void RemoveBrowser();
  void ClearBrowser();
  // 0 back, 1 forward, 2 reload; false for another direction or without a page.
  bool BrowserNavigate(int direction);
  void BrowserClick(const String& selectors, TExeWord* exew);
  String GetBrowserURL();
  bool BrowserExist();
  bool BrowserActive();
  bool BrowserActiveInBackground();
  bool BrowserVisible(bool alsoCheckCmdFormVisible, bool alsoCheckForeground);
  bool BrowserSendTextParameter(int afterwait, int aftertype);
  // Clears the stored data of origin (empty: the current page's) on the
  // embedded engine. On the fallback the user is told it is not available,
  // and without a page that there is no session; false then.
  bool FlushDomain(const String& origin);
  // url given: a stand-alone window on it. Otherwise the current page moves
  // to a window of its own (mode 0) or of the program (mode 1, full screen
  // with param 1), on the embedded engine only: on the fallback, or without
  // a page, the user is told and the answer is false.
  bool BrowserWin(int mode, int param, const String& url);
  void BrowserSetUserAgent(const String& ua);
  // The start page: shown, shown again, reloaded or hidden (see TStartPage).
  bool ToggleBrowserStartPage(bool force, bool perform, bool allowToggle);
  // The start page setting changed: the kept page is no longer it.
  void ResetStartPage();
  // When the start page is shown or loaded, the browser is dismissed (ended
  // with "browserautoend") and the start-page state reset, so that a changed
  // start page is loaded anew at its next showing.
  void DismissStartPage();
  // The input line changed: only a page that passed the gate for the keyword
  // that opened it hears of it.
  void BrowserUpdateInput(const String& input);

  TBrowserState& State() { return state_; }
  TPageProtocol& Protocol() { return protocol_; }
  // The launch routine's view of the browser.
  BrowserPort& LaunchPort() { return launchPort_; }
  // The engine's events (the controls report to these).
  BrowserEngineEvents& EngineEvents() { return events_; }

 private:
  class EventLink;
  class LaunchLink;
  class PageLink;
  class StartLink;
  class KeyLink;
  class FormKeyLink;
  class PageScheduler;
  friend class StartLink;
  friend class KeyLink;
  friend class FormKeyLink;
  friend class PageScheduler;
  friend class EventLink;
  friend class LaunchLink;
  friend class PageLink;

  class EventLink final : public BrowserEngineEvents {
   public:
    explicit EventLink(TBrowserHost& h) : h_(h) {}
    void OnCreateCompleted(bool succeeded) override { h_.CreateCompleted(succeeded); }
    void OnNavigationCompleted(bool succeeded) override { h_.NavigationCompleted(succeeded); }
    void OnWebMessage(const String& json) override { h_.WebMessage(json); }
    bool OnAcceleratorKey(BrowserKeyKind kind, int vk) override { return h_.AcceleratorKey(kind, vk); }

   private:
    TBrowserHost& h_;
  };

  class LaunchLink final : public BrowserPort {
   public:
    explicit LaunchLink(TBrowserHost& h) : h_(h) {}
    bool CommandWindowExists() override;
    void FlushAll() override;
    bool FlushDomain() override { return h_.FlushDomain(String()); }
    void EndBrowser() override { h_.RemoveBrowser(); }
    void ClearBrowser() override { h_.ClearBrowser(); }
    void HideTextView() override;
    bool BrowserVisible() override { return h_.BrowserVisible(true, false); }
    void DismissBrowser() override { h_.DismissBrowser(true); }
    void DisplayBrowser(bool focus) override;
    bool OpenUrlBrowser(const OpenRequest& request) override;
    bool BrowserWin(int mode, bool fullScreen, const String& command) override {
      return h_.BrowserWin(mode, fullScreen ? 1 : 0, command);
    }
    void BrowserClick(const String& text, const TExeWord* keyword) override {
      h_.BrowserClick(text, const_cast<TExeWord*>(keyword));
    }
    void BrowserSetFocus() override { h_.BrowserSetFocus(); }

   private:
    TBrowserHost& h_;
  };

  class PageLink final : public PageBrowserPort {
   public:
    explicit PageLink(TBrowserHost& h) : h_(h) {}
    BrowserEngine* Engine() override;
    bool BrowserVisible(bool a, bool b) override { return h_.BrowserVisible(a, b); }
    void DismissBrowser(bool safeRemove) override { h_.DismissBrowser(safeRemove); }
    void BrowserSetFocus() override { h_.BrowserSetFocus(); }
    void BrowserClick(const String& s, TExeWord* k) override { h_.BrowserClick(s, k); }
    bool KeywordAlive(const TExeWord* k) override;

   private:
    TBrowserHost& h_;
  };

  class StartLink final : public StartPagePort {
   public:
    explicit StartLink(TBrowserHost& h) : h_(h) {}
    bool CommandWindowShowsElement() override {
      return h_.port_.CommandWindowShowsElement() || h_.BrowserVisible(true, false);
    }
    bool InputEmpty() override { return h_.port_.InputEmpty(); }
    bool InputWhollySelected() override { return h_.port_.InputWhollySelected(); }
    bool InputShowsIdleInfo() override { return h_.port_.InputShowsIdleInfo(); }
    bool BrowserActive() override { return h_.BrowserActive(); }
    bool BrowserVisibleAndFocused() override { return h_.BrowserVisible(true, true); }
    void DismissBrowser(bool safeRemove) override { h_.DismissBrowser(safeRemove); }
    void DisplayBrowser() override { h_.DisplayBrowser(); }
    void FocusInput() override { h_.port_.FocusInput(); }
    bool OpenUrlBrowser(const String& url) override {
      return h_.OpenUrlBrowser(url, {}, {}, false, false, nullptr, {}, false);
    }
    int Launch(const LaunchRequest& request) override { return h_.port_.Launch(request); }
    void Toast(const String& text) override { h_.port_.Notify(text); }

   private:
    TBrowserHost& h_;
  };

  bool AcceleratorKey(BrowserKeyKind kind, int vk);
  // A page's own address to the external browser, only when it is a web page.
  void LaunchPageUrl(const String& url);
  bool OpenOnFallback(const String& url, bool setFocus, bool preload);
  void Preload();
  void CreateCompleted(bool succeeded);
  void NavigationCompleted(bool succeeded);
  void WebMessage(const String& json);
  // Runs step after ms on the main thread unless the page has changed by then.
  void Later(int ms, std::function<void()> step);
  void RunScript(const String& script, int delayMs);
  // Frees a control outside its own events.
  void Retire();
  bool Embedded() const { return state_.BrowserEngine == kEngineEmbedded && embedded_ != nullptr; }
  // The fallback shows the pages, by choice or because the embedded engine is missing.
  bool OnFallback() const { return state_.BrowserEngine == kEngineFallback || settings_.browsermode == 1; }
  String AgentKey() const;

  const TSettings& settings_;
  BrowserHostPort& port_;
  BrowserEngineFactory& factory_;
  SchedulerPort& later_;
  TBrowserState state_;
  EventLink events_{*this};
  LaunchLink launchPort_{*this};
  PageLink pagePort_{*this};
  TPageProtocol protocol_;
  StartLink startPort_{*this};
  TStartPage startPage_;
  std::unique_ptr<KeyLink> keyPort_;
  std::unique_ptr<FormKeyLink> formKeys_;
  std::unique_ptr<PageScheduler> pageLater_;
  std::unique_ptr<TAcceleratorKeyHandler> keys_;
  std::unique_ptr<BrowserControl> control_;
  EmbeddedEngineCalls* embedded_ = nullptr;  // control_'s own calls while it is the embedded engine's
  std::vector<std::unique_ptr<BrowserControl>> retired_;
  bool creating_ = false;   // the embedded engine has not reported its creation yet
  String toldAgent_;        // the "browserua" the user was told the fallback cannot apply
  bool preloaded_ = false;  // the control holds a preload, not a page
  // Deferred steps hold this weakly: none runs after the host is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qx
