// The internal browser's engine as the portable logic drives it, the events it
// reports back, and the one set of browser state the command window keeps.
#pragma once

#include <cstdint>
#include <optional>

#include "support/Text.h"

namespace qx {

class TExeWord;

// One page control (the embedded engine of the command window or of a
// stand-alone window). Scripts run asynchronously and their results are never
// waited for, so a call on the keystroke path costs nothing noticeable.
struct BrowserEngine {
  virtual ~BrowserEngine() = default;
  virtual void Navigate(const String& url) = 0;
  virtual void ExecuteScript(const String& script) = 0;
  // The page's current location; empty before the first navigation.
  virtual String Location() = 0;
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual void Reload() = 0;
};

// What only the embedded engine offers: its user agent and the developer-tools channel.
struct EmbeddedEngineCalls {
  virtual ~EmbeddedEngineCalls() = default;
  // The engine's own user agent; nullopt when it cannot be read.
  virtual std::optional<String> DefaultUserAgent() = 0;
  virtual bool SetUserAgent(const String& agent) = 0;
  // A developer-tools protocol call with its parameters as JSON text; no result.
  virtual void CallDevToolsMethod(const String& method, const String& paramsJson) = 0;
};

// Kinds of key events the engine reports before the page sees the key.
enum class BrowserKeyKind { KeyDown = 0, KeyUp = 1, SystemKeyDown = 2, SystemKeyUp = 3 };

// What the engine adapter reports; the command window forwards each event.
struct BrowserEngineEvents {
  virtual ~BrowserEngineEvents() = default;
  virtual void OnCreateCompleted(bool succeeded) = 0;
  virtual void OnNavigationCompleted(bool succeeded) = 0;
  // The posted message in its JSON form (a posted string arrives as a JSON string).
  virtual void OnWebMessage(const String& json) = 0;
  // True when the key was taken and must not reach the page.
  virtual bool OnAcceleratorKey(BrowserKeyKind kind, int virtualKey) = 0;
};

// The browser state of the whole program, owned by the command window. The
// keyword is held by address only: whoever reads it must first make sure the
// record still lives (the keyword editor can delete it while the page shows).
struct TBrowserState {
  int BrowserEngine = -1;            // -1 none chosen yet, 1 the embedded engine, 0 the fallback
  String BrowserUrl;                 // what the last opening loaded
  String BrowserParams;
  String BrowserInput;               // the input line that opened the page
  TExeWord* BrowserKeyword = nullptr;
  bool BrowserConnect = false;       // the last opening asked for the page protocol
  bool BrowserPendingFocus = false;
  bool BrowserLastSetFocus = false;
  String BrowserPendingClick;        // ";"-separated selectors to click after loading
  String AppliedUserAgentKey;
  String AppliedUserAgent;
  String DefaultUserAgent;
  bool StartPageShown = false;       // the browser currently shows the start page
  bool StartPageLoaded = false;      // the start page is loaded and still in the browser
  String PageHint;                   // the last hint a page put into the title line
  // Counts openings, so that work queued for one page is never applied to the
  // page that replaced it. Every opening increments it.
  uint64_t PageGeneration = 0;
};

}  // namespace qx
