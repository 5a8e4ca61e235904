// The message protocol between a page in the internal browser and the
// launcher: the gate, the scripts sent to the page, the requests a page posts
// as JSON, their replies, and the permission levels with their prompts.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "cmdwindow/BrowserEngine.h"
#include "engine/EnginePorts.h"
#include "support/Text.h"

namespace qx {

struct TSettings;

// --- Script texts ------------------------------------------------------------
// The one escaper for values put into page scripts. The result is safe inside
// a double-quoted or single-quoted script string and reads back unchanged:
// backslash, both quote characters, CR and LF are escaped, other control
// characters and the two script line terminators become \uXXXX.
String EscapeJsString(StringView text);

// An input line as a page receives it: the whole line, the text before its
// first blank (the whole line without one) and the text after it.
struct PageInput {
  String input;
  String command;
  String parameter;
};
PageInput SplitPageInput(StringView input);

// The start data pushed after a completed navigation; colours in the
// program's colour format (red in the low byte).
String StartDataScript(const PageInput& input, uint32_t textColor, uint32_t backColor);
String InputUpdateScript(const PageInput& input);
String SuccessReplyScript(StringView id);
String ErrorReplyScript(StringView code, StringView message, StringView id);

// The location half of the gate: location is the page's current location,
// openedUrl the URL the opening loaded. A local page keeps the connection on
// any local location; a web page only on the same scheme and host.
bool PageLocationAllowed(StringView location, StringView openedUrl);

// --- Requests ------------------------------------------------------------------
struct PageRequest {
  String method;
  String id;  // "missing" when absent or empty
  String text;
  String hint;
  String url;
  bool focus = false;
  bool select_all = false;
  bool cursor_end = false;
  bool dismiss = false;
  bool dismiss_browser = false;
  bool history = false;
  std::optional<int> cursor_pos;
};

// nullopt when the message is not valid JSON. A valid message of any other
// shape gives a request whose missing fields are empty or false.
std::optional<PageRequest> ParsePageRequest(StringView json);

// Reply codes and texts.
inline constexpr char16_t kMethodNotFoundCode[] = u"-32601";
inline constexpr char16_t kMethodNotFoundMessage[] = u"Method not found";
inline constexpr char16_t kForbiddenCode[] = u"403";
inline constexpr char16_t kForbiddenMessage[] = u"Forbidden, not allowed by user.";
// A URL the program does not hand to the external browser (only web pages are).
inline constexpr char16_t kInvalidParamsCode[] = u"-32602";
inline constexpr char16_t kInvalidParamsMessage[] = u"Invalid params";
// The action itself failed.
inline constexpr char16_t kRequestFailedCode[] = u"-32000";
inline constexpr char16_t kRequestFailedMessage[] = u"Request failed";

// Permission levels of requests.
inline constexpr int kLevelInteract = 1;
inline constexpr int kLevelOpenUrl = 2;
inline constexpr int kLevelClick = 3;
inline constexpr int kLevelRunInput = 4;

// Only web pages leave the program through the external browser: an
// "http://" or "https://" address without blanks or control characters.
bool IsExternalWebUrl(StringView url);

// --- Permission prompts ----------------------------------------------------------
// One warning dialog: the answer is the index of the pressed button, -1 when
// the dialog was closed.
struct PermissionPrompt {
  String caption;
  String text;
  std::vector<String> buttons;
  int defaultButton = 0;
  bool stayOnTop = false;
};

inline constexpr char16_t kPermissionCaption[] = u"Permission required";

// The prompt text for a request of level from an unknown source, or from the
// keyword with the given default name (empty name = unknown source).
String UnknownSourcePromptText(int level, StringView details);
String KeywordPromptText(int level, StringView keywordName, StringView details);
// A value shown in a prompt, with line breaks, control and direction-override
// characters made visible so that no part of it can hide behind them.
String VisiblePromptValue(StringView value);

// --- Ports -----------------------------------------------------------------------
// The launcher as pages reach it.
struct PageLauncherPort {
  virtual ~PageLauncherPort() = default;
  // The input line becomes text, not selected, without drop handling; the
  // text is also remembered as the last input text.
  virtual void SetInputFromPage(const String& text) = 0;
  virtual void FocusInput() = 0;  // when the input line can take the focus
  virtual void SelectAllInput() = 0;
  virtual void CaretToEnd() = 0;            // nothing selected
  virtual void SetCaret(int position) = 0;  // nothing selected, clamped to the text
  virtual String TitleText() = 0;
  virtual void SetTitleText(const String& text) = 0;
  virtual void DisplayTitle(bool hasHint) = 0;
  virtual void Aftercommand() = 0;  // the launcher's after-command behaviour, with sounds
  // The URL in the external browser; false when it could not be opened.
  virtual bool OpenUrlInBrowser(const String& url) = 0;
  virtual void AddToHistory(const String& text) = 0;
  // Runs an input line without sounds; into the history only with addHistory.
  virtual void DoExecute(const String& text, bool addHistory) = 0;
  virtual uint32_t ListTextColor() = 0;  // the skin's list text colour, else the text colour
  virtual uint32_t TextBackColor() = 0;
};

// The internal browser's host as the protocol needs it.
struct PageBrowserPort {
  virtual ~PageBrowserPort() = default;
  // The embedded engine's control; nullptr when it does not exist (or the
  // fallback engine, which has no message channel, is in use).
  virtual BrowserEngine* Engine() = 0;
  virtual bool BrowserVisible(bool alsoCheckCmdFormVisible, bool alsoCheckForeground) = 0;
  virtual void DismissBrowser(bool safeRemove) = 0;
  virtual void BrowserSetFocus() = 0;
  virtual void BrowserClick(const String& selectors, TExeWord* keyword) = 0;
  // The record still lives in the keyword list (it may have been deleted
  // while its page was open).
  virtual bool KeywordAlive(const TExeWord* keyword) = 0;
};

struct PermissionPromptPort {
  virtual ~PermissionPromptPort() = default;
  virtual int Ask(const PermissionPrompt& prompt) = 0;
};

// --- The protocol ----------------------------------------------------------------
class TPageProtocol {
 public:
  // requests, when given, defers the handling of posted messages out of the
  // engine's own event: a modal prompt must not run inside it. Without it
  // messages are handled at once. All references must outlive the object.
  TPageProtocol(TBrowserState& state, const TSettings& settings, PageLauncherPort& launcher,
                PageBrowserPort& browser, PermissionPromptPort& prompt,
                SchedulerPort* requests = nullptr);

  bool BrowserConnected();
  void EdgeBrowser1NavigationCompleted(bool succeeded);
  void BrowserAfterActions();
  void BrowserUpdateInput(StringView input);
  void EdgeBrowserWebMessageReceived(StringView json);
  // sender has no effect; details are shown under the question when given.
  bool checkPermissionLevel(int level, TExeWord* exew, int sender, StringView details);

 private:
  struct Pending {
    String json;
    uint64_t generation;
  };
  void DrainRequests();
  void HandleRequest(const Pending& message);
  void Act(const PageRequest& r, String& code, String& message);
  TExeWord* LiveBrowserKeyword();
  void RunScript(const String& script);

  TBrowserState& state_;
  const TSettings& settings_;
  PageLauncherPort& launcher_;
  PageBrowserPort& browser_;
  PermissionPromptPort& prompt_;
  SchedulerPort* requests_;
  std::deque<Pending> pending_;
  bool draining_ = false;
};

}  // namespace qx
