#include "cmdwindow/PageProtocol.h"

#include <limits>
#include <utility>
#include <vector>

#include "store/ExeWord.h"
#include "store/Setup.h"
#include "support/tools.h"

namespace qx {

namespace {

constexpr size_t npos = String::npos;

String HexUnit(char16_t c) { return u"\\u" + IntToHex(c, 4); }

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

bool IsLocalPage(StringView url) {
  const String t = Trim(url);
  return StartsText(u"file:", t) || IsLocalPathLike(t);
}

// A small reader for the messages pages post: they are short and read for a
// handful of typed fields, so a value tree over our own text type suffices.
struct JsonMember;

struct JsonValue {
  enum class Kind { Null, Boolean, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  String text;  // a string's value, or a number as written
  // A vector of a type not yet complete: allowed for the vector itself, but
  // std::pair<String, JsonValue> would need JsonValue complete here.
  std::vector<JsonMember> members;
  std::vector<JsonValue> items;

  const JsonValue* Member(StringView name) const;
};

struct JsonMember {
  String name;
  JsonValue value;
};

const JsonValue* JsonValue::Member(StringView name) const {
  // The last of duplicate names wins, as in the page's own script engine.
  for (auto it = members.rbegin(); it != members.rend(); ++it)
    if (it->name == name) return &it->value;
  return nullptr;
}

class JsonReader {
 public:
  explicit JsonReader(StringView text) : s_(text) {}

  std::optional<JsonValue> ReadDocument() {
    JsonValue v;
    if (!ReadValue(v, 0)) return std::nullopt;
    SkipBlanks();
    if (pos_ != s_.size()) return std::nullopt;
    return v;
  }

 private:
  // Deep nesting from a page must not exhaust the stack.
  static constexpr int kMaxDepth = 200;

  void SkipBlanks() {
    while (pos_ < s_.size() &&
           (s_[pos_] == u' ' || s_[pos_] == u'\t' || s_[pos_] == u'\n' || s_[pos_] == u'\r'))
      ++pos_;
  }
  bool Take(char16_t c) {
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool TakeWord(StringView word) {
    if (s_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  bool ReadValue(JsonValue& v, int depth) {
    if (depth > kMaxDepth) return false;
    SkipBlanks();
    if (pos_ >= s_.size()) return false;
    const char16_t c = s_[pos_];
    if (c == u'{') return ReadObject(v, depth);
    if (c == u'[') return ReadArray(v, depth);
    if (c == u'"') {
      v.kind = JsonValue::Kind::String;
      return ReadString(v.text);
    }
    if (TakeWord(u"true")) {
      v.kind = JsonValue::Kind::Boolean;
      v.boolean = true;
      return true;
    }
    if (TakeWord(u"false")) {
      v.kind = JsonValue::Kind::Boolean;
      return true;
    }
    if (TakeWord(u"null")) return true;
    return ReadNumber(v);
  }

  bool ReadObject(JsonValue& v, int depth) {
    v.kind = JsonValue::Kind::Object;
    ++pos_;
    SkipBlanks();
    if (Take(u'}')) return true;
    while (true) {
      SkipBlanks();
      String name;
      if (!ReadString(name)) return false;
      SkipBlanks();
      if (!Take(u':')) return false;
      JsonValue member;
      if (!ReadValue(member, depth + 1)) return false;
      v.members.push_back({std::move(name), std::move(member)});
      SkipBlanks();
      if (Take(u'}')) return true;
      if (!Take(u',')) return false;
    }
  }

  bool ReadArray(JsonValue& v, int depth) {
    v.kind = JsonValue::Kind::Array;
    ++pos_;
    SkipBlanks();
    if (Take(u']')) return true;
    while (true) {
      JsonValue item;
      if (!ReadValue(item, depth + 1)) return false;
      v.items.push_back(std::move(item));
      SkipBlanks();
      if (Take(u']')) return true;
      if (!Take(u',')) return false;
    }
  }

  static int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
  }

  bool ReadString(String& out) {
    if (!Take(u'"')) return false;
    while (pos_ < s_.size()) {
      const char16_t c = s_[pos_++];
      if (c == u'"') return true;
      if (c < 0x20) return false;
      if (c != u'\\') {
        out += c;
        continue;
      }
      if (pos_ >= s_.size()) return false;
      switch (s_[pos_++]) {
        case u'"': out += u'"'; break;
        case u'\\': out += u'\\'; break;
        case u'/': out += u'/'; break;
        case u'b': out += u'\b'; break;
        case u'f': out += u'\f'; break;
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        case u't': out += u'\t'; break;
        case u'u': {
          if (pos_ + 4 > s_.size()) return false;
          unsigned unit = 0;
          for (int i = 0; i < 4; ++i) {
            const int d = HexDigit(s_[pos_++]);
            if (d < 0) return false;
            unit = unit * 16 + unsigned(d);
          }
          out += char16_t(unit);  // surrogate pairs arrive as two escapes
          break;
        }
        default: return false;
      }
    }
    return false;
  }

  bool ReadDigits() {
    const size_t from = pos_;
    while (pos_ < s_.size() && s_[pos_] >= u'0' && s_[pos_] <= u'9') ++pos_;
    return pos_ > from;
  }

  bool ReadNumber(JsonValue& v) {
    const size_t from = pos_;
    Take(u'-');
    if (Take(u'0')) {
      if (pos_ < s_.size() && s_[pos_] >= u'0' && s_[pos_] <= u'9') return false;
    } else if (!ReadDigits()) {
      return false;
    }
    if (Take(u'.') && !ReadDigits()) return false;
    if (Take(u'e') || Take(u'E')) {
      if (!Take(u'+')) Take(u'-');
      if (!ReadDigits()) return false;
    }
    v.kind = JsonValue::Kind::Number;
    v.text = String(s_.substr(from, pos_ - from));
    return true;
  }

  StringView s_;
  size_t pos_ = 0;
};

const JsonValue* AtPath(const JsonValue& root, StringView dotted) {
  const JsonValue* node = &root;
  while (true) {
    if (node->kind != JsonValue::Kind::Object) return nullptr;
    const size_t dot = dotted.find(u'.');
    node = node->Member(dotted.substr(0, dot));
    if (!node) return nullptr;
    if (dot == npos) return node;
    dotted.remove_prefix(dot + 1);
  }
}

String TextAt(const JsonValue& root, StringView path) {
  const JsonValue* v = AtPath(root, path);
  if (!v || (v->kind != JsonValue::Kind::String && v->kind != JsonValue::Kind::Number)) return {};
  return v->text;
}

bool BoolAt(const JsonValue& root, StringView path) {
  const JsonValue* v = AtPath(root, path);
  return v && v->kind == JsonValue::Kind::Boolean && v->boolean;
}

std::optional<int> IntAt(const JsonValue& root, StringView path) {
  const JsonValue* v = AtPath(root, path);
  if (!v || v->kind != JsonValue::Kind::Number) return std::nullopt;
  if (v->text.find_first_of(u".eE") != npos) return std::nullopt;
  const std::optional<int64_t> n = v->text.size() <= 12 ? TryStrToInt64(v->text) : std::nullopt;
  if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
    return std::nullopt;
  return int(*n);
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

struct LevelTexts {
  const char16_t* unknown;
  const char16_t* keyword;
};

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

String InputUpdateScript(const PageInput& in) {
  return u"window.quorelix.input(" + Quoted(in.input) + u", " + Quoted(in.command) + u", " +
         Quoted(in.parameter) + u");";
}

String SuccessReplyScript(StringView id) {
  // The reply is JSON text inside a single-quoted script string: the id is
  // made a valid JSON string first, then safe for the script string.
  String inner;
  for (char16_t c : id) {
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

String ErrorReplyScript(StringView code, StringView message, StringView id) {
  return u"window.quorelix.response({\"error\": {\"code\": " + Quoted(code) + u", \"message\": " +
         Quoted(message) + u"}, \"id\": " + Quoted(id) + u"});";
}

bool PageLocationAllowed(StringView location, StringView openedUrl) {
  if (StartsText(u"file:", Trim(location))) return IsLocalPage(openedUrl);
  // Same host is not enough on its own: an "http:" location on the host of an
  // "https:" page could be anyone's on the way.
  const String scheme = AuthorityScheme(location);
  if (scheme.empty() || scheme != AuthorityScheme(openedUrl)) return false;
  const String host = ExtractDomain(location, true);
  return !host.empty() && host == ExtractDomain(openedUrl, true);
}

// --- Requests ------------------------------------------------------------------

std::optional<PageRequest> ParsePageRequest(StringView text) {
  const std::optional<JsonValue> parsed = JsonReader(text).ReadDocument();
  if (!parsed) return std::nullopt;
  const JsonValue& root = *parsed;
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

String KeywordPromptText(int level, StringView keywordName, StringView details) {
  const String name(keywordName);
  return WithDetails(u"The keyword \"" + name + TextsFor(level).keyword +
                         u" (\"Always allow\" will only apply to the \"" + name + u"\" keyword).",
                     details);
}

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

bool TPageProtocol::BrowserConnected() {
  BrowserEngine* engine = browser_.Engine();
  if (!engine || !state_.BrowserConnect) return false;
  if (!browser_.BrowserVisible(true, false)) return false;
  return PageLocationAllowed(engine->Location(), state_.BrowserUrl);
}

void TPageProtocol::RunScript(const String& script) {
  if (BrowserEngine* engine = browser_.Engine()) engine->ExecuteScript(script);
}

TExeWord* TPageProtocol::LiveBrowserKeyword() {
  TExeWord* k = state_.BrowserKeyword;
  return k && browser_.KeywordAlive(k) ? k : nullptr;
}

void TPageProtocol::EdgeBrowser1NavigationCompleted(bool succeeded) {
  if (!succeeded) return;
  if (BrowserConnected())
    RunScript(StartDataScript(SplitPageInput(state_.BrowserInput), launcher_.ListTextColor(),
                              launcher_.TextBackColor()));
  BrowserAfterActions();
}

void TPageProtocol::BrowserAfterActions() {
  if (state_.BrowserPendingFocus) {
    state_.BrowserPendingFocus = false;
    browser_.BrowserSetFocus();
  }
  if (!state_.BrowserPendingClick.empty()) {
    const String clicks = std::move(state_.BrowserPendingClick);
    state_.BrowserPendingClick.clear();
    browser_.BrowserClick(clicks, LiveBrowserKeyword());
  }
}

void TPageProtocol::BrowserUpdateInput(StringView input) {
  if (BrowserConnected()) RunScript(InputUpdateScript(SplitPageInput(input)));
}

void TPageProtocol::EdgeBrowserWebMessageReceived(StringView json) {
  if (!BrowserConnected()) return;
  pending_.push_back({String(json), state_.PageGeneration});
  if (requests_)
    requests_->RunAfter(0, [this] { DrainRequests(); });
  else
    DrainRequests();
}

// One request at a time, in arrival order: a prompt's message loop may call in
// again, and the nested call leaves the queue to the running one.
void TPageProtocol::DrainRequests() {
  if (draining_) return;
  draining_ = true;
  while (!pending_.empty()) {
    const Pending next = std::move(pending_.front());
    pending_.pop_front();
    HandleRequest(next);
  }
  draining_ = false;
}

void TPageProtocol::HandleRequest(const Pending& message) {
  // The page that posted it must still be the one shown and served.
  if (message.generation != state_.PageGeneration || !BrowserConnected()) return;
  const std::optional<PageRequest> request = ParsePageRequest(message.json);
  if (!request) return;
  const PageRequest& r = *request;

  String code = kMethodNotFoundCode;
  String text = kMethodNotFoundMessage;
  for (const MethodInfo& m : kMethods) {
    if (r.method != m.name) continue;
    String details;
    if (m.level == kLevelOpenUrl) {
      if (!IsExternalWebUrl(r.url)) {
        RunScript(ErrorReplyScript(kInvalidParamsCode, kInvalidParamsMessage, r.id));
        return;
      }
      details = u"The URL that will be opened:\r\n\"" + VisiblePromptValue(r.url) + u"\"";
    } else if (m.level == kLevelRunInput) {
      details = u"The input command that will be run:\r\n\"" + VisiblePromptValue(r.text) + u"\"";
    }
    const bool allowed = checkPermissionLevel(m.level, nullptr, 0, details);
    // A prompt lets the page navigate away or another page open meanwhile:
    // neither the action nor the answer is for whatever shows now.
    if (message.generation != state_.PageGeneration || !BrowserConnected()) return;
    if (!allowed) {
      RunScript(ErrorReplyScript(kForbiddenCode, kForbiddenMessage, r.id));
      return;
    }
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
  auto after = [&] {
    if (r.dismiss) launcher_.Aftercommand();
    if (r.dismiss_browser) browser_.DismissBrowser(autoEnd);
  };
  if (r.method == u"input_set") {
    launcher_.SetInputFromPage(r.text);
    if (r.focus) launcher_.FocusInput();
    const String hint = r.text.empty() ? String() : r.hint;
    if (!hint.empty()) {
      const String title = launcher_.TitleText();
      if (title.empty() || title == state_.PageHint) launcher_.SetTitleText(hint);
      state_.PageHint = hint;
    }
    launcher_.DisplayTitle(!hint.empty());
  } else if (r.method == u"input_focus") {
    launcher_.FocusInput();
    if (r.select_all) launcher_.SelectAllInput();
    if (r.cursor_end) launcher_.CaretToEnd();
    if (r.cursor_pos && *r.cursor_pos != -1) launcher_.SetCaret(*r.cursor_pos);
  } else if (r.method == u"browser_focus") {
    browser_.BrowserSetFocus();
  } else if (r.method == u"browser_dismiss") {
    browser_.DismissBrowser(autoEnd);
    launcher_.FocusInput();
  } else if (r.method == u"dismiss") {
    launcher_.Aftercommand();
  } else if (r.method == u"open_url") {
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

bool TPageProtocol::checkPermissionLevel(int level, TExeWord* exew, int /*sender*/,
                                         StringView details) {
  const int g = settings_.permissionlevel;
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
    return prompt_.Ask(p) == 0;
  }
  if (exew->permissionlevel >= level) return true;
  p.text = KeywordPromptText(level, exew->DefaultKeyword(), details);
  p.buttons = {u" Allow once ", u" Always allow ", u" Don't allow "};
  p.defaultButton = 2;
  switch (prompt_.Ask(p)) {
    case 0:
      return true;
    case 1:
      // The keyword may have been deleted while the prompt was open.
      if (browser_.KeywordAlive(exew)) exew->permissionlevel = level;
      return true;
    default:
      return false;
  }
}

}  // namespace qx
