/*
 * Connects the page shown in the internal browser with the launcher: it builds the scripts run in
 * the page, parses the JSON a page posts, and asks the user before acting on it. A posted message
 * is queued with the current page generation, drained one at a time, parsed into a request,
 * matched against a method table, put to the permission check, carried out through the launcher
 * and browser ports, and answered by a script. The gate, BrowserConnected, is asked on arrival,
 * again before handling and again after the permission check, because the shared browser state can
 * change in between.
 */
#include "cmdwindow/PageProtocol.h"

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/ExeWord.h"
#include "store/Setup.h"
#include "support/tools.h"

namespace qx {

namespace {

String HexUnit(char16_t c) { return u"\\u" + IntToHex(c, 4); }

// Covers the embedding and override controls, the isolates and the two direction marks.
// IsExternalWebUrl refuses them and VisiblePromptValue spells them out, so a change here affects
// both.
bool IsDirectionControl(char16_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
         c == 0x200F;
}

String Quoted(StringView value) { return u"\"" + EscapeJsString(value) + u"\""; }

// The scheme of a URL with an authority ("scheme://"), lower-cased; empty without.
String AuthorityScheme(StringView url) {
  const String t = Trim(url);
  const size_t p = t.find(u"://");
  if (p == npos || p == 0) return {};
  return LowerCase(StringView(t).substr(0, p));
}

// The opened address may be a "file:" URL or a plain local path, so both spellings count as local.
bool IsLocalPage(StringView url) {
  const String t = Trim(url);
  return StartsText(u"file:", t) || IsLocalPathLike(t);
}

// Pages post short messages read for a handful of typed fields. The parser
// is the JSON library's; this handler builds the value tree itself so that
// nesting is bounded and a number keeps the text it was written with.
using Json = nlohmann::json;

// The parser calls one handler per token, and a handler that returns false ends the parse. Plain
// values go through Put; containers go through Open, which also makes them the parent of what
// follows until Close.
class RequestReader final : public nlohmann::json_sax<Json> {
 public:
  Json root;

  bool null() override { return Put(Json()); }
  bool boolean(bool val) override { return Put(Json(val)); }
  bool number_integer(number_integer_t val) override { return Put(Json(val)); }
  bool number_unsigned(number_unsigned_t val) override { return Put(Json(val)); }
  // Only ever read as text, so the value keeps its own spelling ("-12.5e+3").
  // A non-integer never passes as a whole number either way.
  bool number_float(number_float_t, const string_t& s) override { return Put(Json(s)); }
  // A value that holds U+0000 would be cut short by every system call it reaches.
  bool string(string_t& val) override {
    if (val.find('\0') != string_t::npos) return false;
    return Put(Json(std::move(val)));
  }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return Open(Json::object()); }
  bool key(string_t& val) override {
    if (val.find('\0') != string_t::npos) return false;
    // A nested object overwrites this name, which does no harm: Open has already placed that
    // object in its parent under the outer name.
    key_ = std::move(val);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(Json::array()); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  // Deep nesting from a page is refused rather than built.
  static constexpr size_t kMaxDepth = 200;

  // Where the next value goes: the root, the end of an array, or an object's
  // member under the last key (the last of duplicate names wins, as in the
  // page's own script engine).
  Json* Place(Json value) {
    // No container is open, so this is the top-level value of the message.
    if (open_.empty()) {
      root = std::move(value);
      return &root;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    // The subscript creates the member or finds the one already there, and the assignment then
    // replaces it; {"a":1,"a":2} ends with 2.
    Json& slot = parent[key_];
    slot = std::move(value);
    return &slot;
  }
  bool Put(Json value) {
    Place(std::move(value));
    return true;
  }
  bool Open(Json container) {
    // Tested before the push, so 200 containers may be open at once and the 201st ends the parse.
    if (open_.size() >= kMaxDepth) return false;
    open_.push_back(Place(std::move(container)));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  // The chain of open containers, outermost first, pointing into the tree under root. The pointers
  // stay valid because only the innermost container grows, and none of its children is on the
  // chain at that moment.
  std::vector<Json*> open_;
  std::string key_;
};

std::optional<Json> ReadJson(StringView text) {
  // The parser stops reading at U+0000 and takes what came before it as the
  // whole message, so a message holding one is refused here.
  if (text.find(u'\0') != StringView::npos) return std::nullopt;
  // Lone surrogates become U+FFFD here; escaped ones the parser refuses.
  const std::string utf8 = ToUtf8(text);
  // A failed parse may leave a half-built tree in the reader; it is dropped with the reader, and
  // root is handed out only after full success. Strict mode also refuses text that follows the
  // first value.
  RequestReader reader;
  if (!Json::sax_parse(utf8, &reader, Json::input_format_t::json, /*strict=*/true)) return std::nullopt;
  return std::move(reader.root);
}

// Walks one object per dotted part: "params.text" looks up "params", then "text" inside it. A
// missing member, or a step through something that is not an object, gives nullptr. The result
// points into root and lives no longer than it does.
const Json* AtPath(const Json& root, StringView dotted) {
  const Json* node = &root;
  while (true) {
    if (!node->is_object()) return nullptr;
    const size_t dot = dotted.find(u'.');
    const auto it = node->find(ToUtf8(dotted.substr(0, dot)));
    if (it == node->end()) return nullptr;
    node = &*it;
    // Without a further dot, substr above took the whole rest, so this was the last part.
    if (dot == npos) return node;
    dotted.remove_prefix(dot + 1);
  }
}

// Lets a page send its id as a number or a string: 7 and "7" both give "7", and 1.50 stays "1.50"
// because the reader stored it as text. Booleans, null, arrays and objects give an empty text.
String TextAt(const Json& root, StringView path) {
  const Json* v = AtPath(root, path);
  if (!v) return {};
  if (v->is_string()) return FromUtf8(v->get_ref<const std::string&>());
  // Unsigned comes first because the library also counts unsigned values as integers; read as
  // int64_t, a value above that type's range would change.
  if (v->is_number_unsigned()) return FromUtf8(std::to_string(v->get<uint64_t>()));
  if (v->is_number_integer()) return FromUtf8(std::to_string(v->get<int64_t>()));
  return {};
}

// Counts just a real JSON true; the text "true" and the number 1 give false.
bool BoolAt(const Json& root, StringView path) {
  const Json* v = AtPath(root, path);
  return v && v->is_boolean() && v->get<bool>();
}

// Gives nullopt for whatever is not a whole number in int range. 5.0 and "5" do not pass, since
// both are stored as text.
std::optional<int> IntAt(const Json& root, StringView path) {
  const Json* v = AtPath(root, path);
  if (!v) return std::nullopt;
  if (v->is_number_unsigned()) {
    const uint64_t n = v->get<uint64_t>();
    // Compared in the wide type before narrowing, so 2147483648 is refused instead of wrapping to
    // a negative position.
    if (n > uint64_t(std::numeric_limits<int>::max())) return std::nullopt;
    return int(n);
  }
  if (v->is_number_integer()) {
    const int64_t n = v->get<int64_t>();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
    return int(n);
  }
  return std::nullopt;
}

struct MethodInfo {
  const char16_t* name;
  int level;
};

// Compared in this order, case-sensitively.
constexpr MethodInfo kMethods[] = {
    {u"input_set", kLevelInteract},   {u"input_focus", kLevelInteract},
    {u"browser_focus", kLevelInteract}, {u"browser_dismiss", kLevelInteract},
    {u"dismiss", kLevelInteract},     {u"open_url", kLevelOpenUrl},
    {u"input_run", kLevelRunInput},
};

// The keyword text starts with the closing quote of the name that KeywordPromptText puts in front
// of it.
struct LevelTexts {
  const char16_t* unknown;
  const char16_t* keyword;
};

// Levels below 2 share the interaction text, and a level above 4 gives empty texts. A new level
// needs its own case here, or its prompt would not say what is being asked.
LevelTexts TextsFor(int level) {
  if (level < 2)
    return {u"An unknown source is requesting to interact with Quorelix, do you want to allow this?.",
            u"\" is requesting to interact with Quorelix, do you want to allow this?"};
  switch (level) {
    case 2:
      return {u"An unknown source is requesting to open a URL in an external browser, do you want "
              u"to allow this?.",
              u"\" is requesting to open a URL in an external browser, do you want to allow this?"};
    case 3:
      return {u"An unknown source is requesting to connect and be able to click on webpages in the "
              u"internal browser, do you want to allow this?.",
              u"\" is requesting to connect and be able to click on webpages in the internal "
              u"browser (only when using the keyword), do you want to allow this?"};
    case 4:
      return {u"An unknown source is requesting to connect and run an input command, do you want "
              u"to allow this?.",
              u"\" is requesting to connect and run an input command, do you want to allow this?"};
    default:
      return {u"", u""};
  }
}

String WithDetails(String text, StringView details) {
  if (!details.empty()) text += u"\r\n\r\n" + String(details);
  return text;
}

}  // namespace

// --- Script texts ------------------------------------------------------------

String EscapeJsString(StringView text) {
  String out;
  out.reserve(text.size() + 8);
  for (char16_t c : text) {
    switch (c) {
      case u'\\': out += u"\\\\"; break;
      case u'"': out += u"\\\""; break;
      case u'\'': out += u"\\'"; break;
      case u'\r': out += u"\\r"; break;
      case u'\n': out += u"\\n"; break;
      default:
        if (c < 0x20 || c == 0x2028 || c == 0x2029)
          out += HexUnit(c);
        else
          out += c;
    }
  }
  return out;
}

// Splits at the first blank and drops just that one: "g  cats" gives the command "g" and the
// parameter " cats". A leading blank gives an empty command.
PageInput SplitPageInput(StringView input) {
  PageInput r;
  r.input = String(input);
  const size_t blank = input.find(u' ');
  if (blank == npos) {
    r.command = r.input;
  } else {
    r.command = String(input.substr(0, blank));
    r.parameter = String(input.substr(blank + 1));
  }
  return r;
}

// The outer test makes the script do nothing in a page without the quorelix object. ready() comes
// last so that the page finds every field filled when it is called. The parameter is sent twice,
// as parameter and as query.
String StartDataScript(const PageInput& in, uint32_t textColor, uint32_t backColor) {
  const String i = EscapeJsString(in.input);
  const String c = EscapeJsString(in.command);
  const String p = EscapeJsString(in.parameter);
  const String d = u"window.quorelix._data.";
  return u"if (window.quorelix){" + d + u"start_input = \"" + i + u"\";" + d +
         u"start_command = \"" + c + u"\";" + d + u"start_parameter = \"" + p + u"\";" + d +
         u"input = \"" + i + u"\";" + d + u"command = \"" + c + u"\";" + d + u"parameter = \"" +
         p + u"\";" + d + u"color = \"" + EscapeJsString(ColorToHtml(textColor)) + u"\";" + d +
         u"bg_color = \"" + EscapeJsString(ColorToHtml(backColor)) + u"\";" + d + u"query = \"" +
         p + u"\"; window.quorelix.ready();}";
}

// Quoted both escapes and adds the quotes, so its arguments must be raw text; escaping them
// beforehand would show the page doubled backslashes.
String InputUpdateScript(const PageInput& in) {
  return u"window.quorelix.input(" + Quoted(in.input) + u", " + Quoted(in.command) + u", " +
         Quoted(in.parameter) + u");";
}

String SuccessReplyScript(StringView id) {
  // The reply is JSON text inside a single-quoted script string: the id is
  // made a valid JSON string first, then safe for the script string.
  String inner;
  for (char16_t c : id) {
    // First layer, for JSON. The id a"b becomes a\"b here and a\\\"b after EscapeJsString; the
    // script string turns that back into a\"b, and parsing the JSON yields a"b again.
    if (c == u'"' || c == u'\\')
      inner += String(1, u'\\') + c;
    else if (c < 0x20)
      inner += HexUnit(c);
    else
      inner += c;
  }
  return u"window.quorelix.response('{\"result\" : \"0\", \"id\" : \"" + EscapeJsString(inner) +
         u"\"}');";
}

// Unlike the success reply, this passes an object literal rather than JSON text, so one layer of
// escaping is enough. The code goes out quoted and reaches the page as a string.
String ErrorReplyScript(StringView code, StringView message, StringView id) {
  return u"window.quorelix.response({\"error\": {\"code\": " + Quoted(code) + u", \"message\": " +
         Quoted(message) + u"}, \"id\": " + Quoted(id) + u"});";
}

bool PageLocationAllowed(StringView location, StringView openedUrl) {
  // Decided before the scheme comparison, because the opened address may be a plain path without
  // any scheme to compare.
  if (StartsText(u"file:", Trim(location))) return IsLocalPage(openedUrl);
  // Same host is not enough on its own: an "http:" location on the host of an
  // "https:" page could be anyone's on the way.
  const String scheme = AuthorityScheme(location);
  if (scheme.empty() || scheme != AuthorityScheme(openedUrl)) return false;
  const String host = ExtractDomain(location, true);
  // Two addresses without a host would compare as equal, so an empty host is refused first.
  return !host.empty() && host == ExtractDomain(openedUrl, true);
}

// --- Requests ------------------------------------------------------------------

std::optional<PageRequest> ParsePageRequest(StringView text) {
  // Fields are read one by one with defaults, so a message without "params", or one whose top
  // level is an array, still gives a request; its empty method then matches no table entry.
  const std::optional<Json> parsed = ReadJson(text);
  if (!parsed) return std::nullopt;
  const Json& root = *parsed;
  PageRequest r;
  r.method = TextAt(root, u"method");
  r.id = TextAt(root, u"id");
  if (r.id.empty()) r.id = u"missing";
  r.text = TextAt(root, u"params.text");
  r.hint = TextAt(root, u"params.hint");
  r.url = TextAt(root, u"params.url");
  r.focus = BoolAt(root, u"params.focus");
  r.select_all = BoolAt(root, u"params.select_all");
  r.cursor_end = BoolAt(root, u"params.cursor_end");
  r.dismiss = BoolAt(root, u"params.dismiss");
  r.dismiss_browser = BoolAt(root, u"params.dismiss_browser");
  r.history = BoolAt(root, u"params.history");
  r.cursor_pos = IntAt(root, u"params.cursor_pos");
  return r;
}

bool IsExternalWebUrl(StringView url) {
  if (!StartsText(u"http://", url) && !StartsText(u"https://", url)) return false;
  const size_t hostStart = url.find(u"//") + 2;
  if (hostStart >= url.size() || url[hostStart] == u'/') return false;
  for (char16_t c : url)
    if (c <= 0x20 || c == 0x7F || c == u'"' || IsDirectionControl(c)) return false;
  return true;
}

// --- Permission prompts ----------------------------------------------------------

String UnknownSourcePromptText(int level, StringView details) {
  return WithDetails(TextsFor(level).unknown, details);
}

// With the name "g" and level 2 the text begins: The keyword "g" is requesting to open a URL. The
// name is repeated to show how far "Always allow" reaches.
String KeywordPromptText(int level, StringView keywordName, StringView details) {
  const String name(keywordName);
  return WithDetails(u"The keyword \"" + name + TextsFor(level).keyword +
                         u" (\"Always allow\" will only apply to the \"" + name + u"\" keyword).",
                     details);
}

// Made for reading, not for reading back: a line feed becomes the two characters \n, while a
// backslash in the value is left as it is.
String VisiblePromptValue(StringView value) {
  String out;
  for (char16_t c : value) {
    if (c == u'\r')
      out += u"\\r";
    else if (c == u'\n')
      out += u"\\n";
    else if (c == u'\t')
      out += u"\\t";
    else if (c < 0x20 || c == 0x7F || IsDirectionControl(c) || c == 0x2028 || c == 0x2029)
      out += HexUnit(c);
    else
      out += c;
  }
  return out;
}

// --- The protocol ----------------------------------------------------------------

TPageProtocol::TPageProtocol(TBrowserState& state, const TSettings& settings,
                             PageLauncherPort& launcher, PageBrowserPort& browser,
                             PermissionPromptPort& prompt, SchedulerPort* requests)
    : state_(state),
      settings_(settings),
      launcher_(launcher),
      browser_(browser),
      prompt_(prompt),
      requests_(requests) {}

// Asks the live state on every call and keeps no result, because the page can navigate or be
// hidden between two calls. The launcher window's visibility counts, being in the foreground does
// not.
bool TPageProtocol::BrowserConnected() {
  BrowserEngine* engine = browser_.Engine();
  if (!engine || !state_.BrowserConnect) return false;
  if (!browser_.BrowserVisible(true, false)) return false;
  return PageLocationAllowed(engine->Location(), state_.BrowserUrl);
}

// Without an engine the script is dropped. The gate is not tested here, so callers must have asked
// BrowserConnected before.
void TPageProtocol::RunScript(const String& script) {
  if (BrowserEngine* engine = browser_.Engine()) engine->ExecuteScript(script);
}

// The stored pointer may outlast its record, so it is checked with KeywordAlive before it is
// handed out for use.
TExeWord* TPageProtocol::LiveBrowserKeyword() {
  TExeWord* k = state_.BrowserKeyword;
  return k && browser_.KeywordAlive(k) ? k : nullptr;
}

// The start data goes out before the pending focus and clicks, so the page has its input first. A
// failed navigation leaves the pending actions in place, and a page that is not connected still
// gets them.
void TPageProtocol::EdgeBrowser1NavigationCompleted(bool succeeded) {
  if (!succeeded) return;
  if (BrowserConnected())
    RunScript(StartDataScript(SplitPageInput(state_.BrowserInput), launcher_.ListTextColor(),
                              launcher_.TextBackColor()));
  BrowserAfterActions();
}

void TPageProtocol::BrowserAfterActions() {
  if (state_.BrowserPendingFocus) {
    // Reset before the call, so a nested run does not repeat the focus.
    state_.BrowserPendingFocus = false;
    browser_.BrowserSetFocus();
  }
  if (!state_.BrowserPendingClick.empty()) {
    const String clicks = std::move(state_.BrowserPendingClick);
    // A moved-from string has an unspecified value; without the clear, the same clicks might run
    // again after the next navigation.
    state_.BrowserPendingClick.clear();
    browser_.BrowserClick(clicks, LiveBrowserKeyword());
  }
}

void TPageProtocol::BrowserUpdateInput(StringView input) {
  if (BrowserConnected()) RunScript(InputUpdateScript(SplitPageInput(input)));
}

void TPageProtocol::EdgeBrowserWebMessageReceived(StringView json) {
  if (!BrowserConnected()) return;
  // The generation records which page was shown when the message came in, so that HandleRequest
  // can drop it if another has taken its place.
  pending_.push_back({String(json), state_.PageGeneration});
  // Each message schedules a drain of its own; one that finds the queue already emptied does
  // nothing. The callback holds this object, which must still exist when it runs.
  if (requests_)
    requests_->RunAfter(0, [this] { DrainRequests(); });
  else
    DrainRequests();
}

// One request at a time, in arrival order: a prompt's message loop may call in
// again, and the nested call leaves the queue to the running one.
void TPageProtocol::DrainRequests() {
  if (draining_) return;
  // Cleared on every way out: a handler that throws must not leave every
  // later message of every page unanswered.
  struct Busy {
    bool& flag;
    explicit Busy(bool& f) : flag(f) { flag = true; }
    ~Busy() { flag = false; }
  } busy(draining_);
  while (!pending_.empty()) {
    // Moved out and removed before handling, because new messages may be appended while a prompt
    // is open, and a message whose handling throws is not tried again.
    const Pending next = std::move(pending_.front());
    pending_.pop_front();
    HandleRequest(next);
  }
}

void TPageProtocol::HandleRequest(const Pending& message) {
  // The page that posted it must still be the one shown and served.
  if (message.generation != state_.PageGeneration || !BrowserConnected()) return;
  const std::optional<PageRequest> request = ParsePageRequest(message.json);
  // Text that cannot be parsed has no id to answer to, so it gets no reply.
  if (!request) return;
  const PageRequest& r = *request;

  // The result starts as "method not found" and stays so when no table entry matches.
  String code = kMethodNotFoundCode;
  String text = kMethodNotFoundMessage;
  for (const MethodInfo& m : kMethods) {
    if (r.method != m.name) continue;
    String details;
    if (m.level == kLevelOpenUrl) {
      // Checked before the permission step, so the user is not asked about an address that would
      // be refused anyway.
      if (!IsExternalWebUrl(r.url)) {
        RunScript(ErrorReplyScript(kInvalidParamsCode, kInvalidParamsMessage, r.id));
        return;
      }
      details = u"The URL that will be opened:\r\n\"" + VisiblePromptValue(r.url) + u"\"";
    } else if (m.level == kLevelRunInput) {
      details = u"The input command that will be run:\r\n\"" + VisiblePromptValue(r.text) + u"\"";
    }
    // No keyword is passed, so the check falls back to the keyword of the open page, if that still
    // lives.
    const bool allowed = checkPermissionLevel(m.level, nullptr, 0, details);
    // A prompt lets the page navigate away or another page open meanwhile:
    // neither the action nor the answer is for whatever shows now.
    if (message.generation != state_.PageGeneration || !BrowserConnected()) return;
    if (!allowed) {
      RunScript(ErrorReplyScript(kForbiddenCode, kForbiddenMessage, r.id));
      return;
    }
    // Success is assumed before the action; Act changes code and text just when the action fails.
    code = u"0";
    Act(r, code, text);
    break;
  }
  if (code == u"0")
    RunScript(SuccessReplyScript(r.id));
  else
    RunScript(ErrorReplyScript(code, text, r.id));
}

void TPageProtocol::Act(const PageRequest& r, String& code, String& message) {
  const bool autoEnd = settings_.browserautoend;
  // Shared by open_url and input_run as their last step. The launcher's after-command step comes
  // before the browser is dismissed.
  auto after = [&] {
    if (r.dismiss) launcher_.Aftercommand();
    if (r.dismiss_browser) browser_.DismissBrowser(autoEnd);
  };
  if (r.method == u"input_set") {
    launcher_.SetInputFromPage(r.text);
    if (r.focus) launcher_.FocusInput();
    // A hint belongs to the text it was sent with, so an empty text drops it.
    const String hint = r.text.empty() ? String() : r.hint;
    if (!hint.empty()) {
      const String title = launcher_.TitleText();
      // Replaces the title only while it is empty or still the previous page hint: after "a" a
      // page can set "b", but a title that came from elsewhere stays. The new hint is remembered
      // in either case.
      if (title.empty() || title == state_.PageHint) launcher_.SetTitleText(hint);
      state_.PageHint = hint;
    }
    launcher_.DisplayTitle(!hint.empty());
  } else if (r.method == u"input_focus") {
    launcher_.FocusInput();
    if (r.select_all) launcher_.SelectAllInput();
    if (r.cursor_end) launcher_.CaretToEnd();
    // The steps run in this order, so an explicit position overrides both select_all and
    // cursor_end. -1 counts as no position.
    if (r.cursor_pos && *r.cursor_pos != -1) launcher_.SetCaret(*r.cursor_pos);
  } else if (r.method == u"browser_focus") {
    browser_.BrowserSetFocus();
  } else if (r.method == u"browser_dismiss") {
    browser_.DismissBrowser(autoEnd);
    launcher_.FocusInput();
  } else if (r.method == u"dismiss") {
    launcher_.Aftercommand();
  } else if (r.method == u"open_url") {
    // The early return on failure keeps the address out of the history and leaves launcher and
    // browser open.
    if (!launcher_.OpenUrlInBrowser(r.url)) {
      code = kRequestFailedCode;
      message = kRequestFailedMessage;
      return;
    }
    if (r.history) launcher_.AddToHistory(r.url);
    after();
  } else if (r.method == u"input_run") {
    launcher_.DoExecute(r.text, r.history);
    after();
  }
}

// Settles the question in steps: the global setting, then the keyword's stored level, then a
// prompt. The prompt may run a message loop, so callers must check their own state again
// afterwards.
bool TPageProtocol::checkPermissionLevel(int level, TExeWord* exew, int /*sender*/,
                                         StringView details) {
  const int g = settings_.permissionlevel;
  // -1 allows every level and 0 grants nothing by itself. A positive value covers the levels up to
  // it: with 2, levels 1 and 2 pass here while 4 goes on to the keyword and the prompt.
  if (g == -1 || (g != 0 && level <= g)) return true;
  if (!exew) exew = LiveBrowserKeyword();
  PermissionPrompt p;
  p.caption = kPermissionCaption;
  p.stayOnTop = settings_.stayontop;
  if (!exew) {
    p.text = UnknownSourcePromptText(level, details);
    p.buttons = {u"Allow", u"Don't allow"};
    // A stray Enter must not grant a request nobody can vouch for.
    p.defaultButton = 1;
    // Just the first button grants; closing the dialog gives -1 and counts as a refusal.
    return prompt_.Ask(p) == 0;
  }
  // A stored level includes the lower ones: a keyword allowed for 2 passes for 1 but is asked
  // again for 4.
  if (exew->permissionlevel >= level) return true;
  p.text = KeywordPromptText(level, exew->DefaultKeyword(), details);
  p.buttons = {u" Allow once ", u" Always allow ", u" Don't allow "};
  p.defaultButton = 2;
  switch (prompt_.Ask(p)) {
    case 0:
      return true;
    // The answer holds for this request even if the keyword is gone; otherwise its stored level
    // rises to the one asked for.
    case 1:
      // The keyword may have been deleted while the prompt was open.
      if (browser_.KeywordAlive(exew)) exew->permissionlevel = level;
      return true;
    // Takes in both "Don't allow" and a closed dialog.
    default:
      return false;
  }
}

}  // namespace qx
