#include "engine/TextRules.h"

#include <pcre2.h>

#include <chrono>
#include <memory>

namespace qx {

namespace {

static_assert(sizeof(PCRE2_UCHAR) == sizeof(char16_t), "PCRE2 is used with 16-bit code units");

// Rules come from the user and run on the main thread: a pattern that
// backtracks without end must fail instead of freezing the program.
constexpr uint32_t kMatchLimit = 1'000'000;
constexpr uint32_t kDepthLimit = 10'000;
// The match limit bounds one search, but a rule searches once per match: a
// pattern that costs much on every search still adds up. Each rule gets this
// much time in all and fails when it runs out.
constexpr std::chrono::milliseconds kRuleBudget{2000};
// The longest text one rule may make (code units). A rule that inserts text
// at every empty match multiplies the length: a list of a few of them would
// otherwise grow the text beyond any memory and hang the program.
constexpr size_t kMaxResultUnits = size_t(1) << 22;

struct CodeFree {
  void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* m) const { pcre2_match_data_free(m); }
};
struct MatchContextFree {
  void operator()(pcre2_match_context* m) const { pcre2_match_context_free(m); }
};
struct CompileContextFree {
  void operator()(pcre2_compile_context* c) const { pcre2_compile_context_free(c); }
};

PCRE2_SPTR Ptr(StringView s) { return reinterpret_cast<PCRE2_SPTR>(s.data()); }

class TCompiledRule {
 public:
  bool Compile(StringView pattern) {
    std::unique_ptr<pcre2_compile_context, CompileContextFree> cc(pcre2_compile_context_create(nullptr));
    if (!cc) return false;
    // Fixed here so both builds agree whatever their library's default.
    pcre2_set_newline(cc.get(), PCRE2_NEWLINE_LF);
    int error = 0;
    PCRE2_SIZE offset = 0;
    // Invalid UTF-16 (a lone surrogate on the clipboard) must not make the
    // match fail; such units simply never match.
    code_.reset(pcre2_compile(Ptr(pattern), pattern.size(), PCRE2_MULTILINE | PCRE2_UTF | PCRE2_MATCH_INVALID_UTF,
                              &error, &offset, cc.get()));
    if (!code_) return false;
    data_.reset(pcre2_match_data_create_from_pattern(code_.get(), nullptr));
    context_.reset(pcre2_match_context_create(nullptr));
    if (!data_ || !context_) return false;
    pcre2_set_match_limit(context_.get(), kMatchLimit);
    pcre2_set_depth_limit(context_.get(), kDepthLimit);
    uint32_t count = 0;
    pcre2_pattern_info(code_.get(), PCRE2_INFO_CAPTURECOUNT, &count);
    groups_ = count;
    return true;
  }

  // 1 match, 0 none, -1 error.
  int Match(StringView subject, size_t from) {
    const int rc = pcre2_match(code_.get(), Ptr(subject), subject.size(), from, 0, data_.get(), context_.get());
    if (rc == PCRE2_ERROR_NOMATCH) return 0;
    return rc < 0 ? -1 : 1;
  }

  // Start and end of group n of the last match; false when it did not take part.
  bool Group(uint32_t n, size_t& start, size_t& end) const {
    if (n > groups_) return false;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data_.get());
    if (ov[2 * n] == PCRE2_UNSET) return false;
    start = ov[2 * n];
    end = ov[2 * n + 1];
    return true;
  }

  std::optional<uint32_t> GroupNumber(StringView name) const {
    const String z(name);
    const int n = pcre2_substring_number_from_name(code_.get(), Ptr(z));
    if (n < 0) return std::nullopt;
    return static_cast<uint32_t>(n);
  }

  uint32_t Groups() const { return groups_; }

 private:
  std::unique_ptr<pcre2_code, CodeFree> code_;
  std::unique_ptr<pcre2_match_data, MatchDataFree> data_;
  std::unique_ptr<pcre2_match_context, MatchContextFree> context_;
  uint32_t groups_ = 0;
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

void AppendGroup(String& out, const TCompiledRule& rule, StringView subject, uint32_t n) {
  size_t s = 0, e = 0;
  if (rule.Group(n, s, e)) out.append(subject.substr(s, e - s));
}

// The replacement for the last match, with its group references filled in.
String ExpandReplacement(StringView replacement, const TCompiledRule& rule, StringView subject) {
  String out;
  const size_t n = replacement.size();
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = replacement[i];
    const bool ref = (c == u'$' || c == u'\\') && i + 1 < n;
    if (ref && IsDigit(replacement[i + 1])) {
      uint32_t group = replacement[i + 1] - u'0';
      size_t used = 2;
      // A second digit counts when the pattern has that many groups.
      if (c == u'$' && i + 2 < n && IsDigit(replacement[i + 2])) {
        const uint32_t two = group * 10 + (replacement[i + 2] - u'0');
        if (two <= rule.Groups()) {
          group = two;
          used = 3;
        }
      }
      AppendGroup(out, rule, subject, group);
      i += used - 1;
    } else if (ref && c == u'$' && replacement[i + 1] == u'$') {
      out += u'$';
      ++i;
    } else if (ref && c == u'$' && replacement[i + 1] == u'&') {
      AppendGroup(out, rule, subject, 0);
      ++i;
    } else if (ref && c == u'$' && replacement[i + 1] == u'{') {
      const size_t close = replacement.find(u'}', i + 2);
      if (close == StringView::npos) {
        out += c;
        continue;
      }
      const StringView name = replacement.substr(i + 2, close - i - 2);
      std::optional<uint32_t> group;
      bool digits = !name.empty() && name.size() <= 4;
      for (char16_t d : name) digits = digits && IsDigit(d);
      if (digits)
        group = static_cast<uint32_t>(StrToIntDef(name, 0));
      else if (!name.empty())
        group = rule.GroupNumber(name);
      if (!group) {
        out += c;
        continue;
      }
      AppendGroup(out, rule, subject, *group);
      i = close;
    } else {
      out += c;
    }
  }
  return out;
}

// Replaces every match of pattern; false (with the reason) on an invalid
// pattern, a failed match or a rule over its budget.
bool ReplaceMatches(String& text, StringView pattern, StringView replacement, TRuleFailure* why) {
  const auto fail = [why](TRuleFailure reason) {
    if (why) *why = reason;
    return false;
  };
  TCompiledRule rule;
  if (!rule.Compile(pattern)) return fail(TRuleFailure::Invalid);
  const auto deadline = std::chrono::steady_clock::now() + kRuleBudget;
  const StringView subject = text;
  String out;
  size_t copied = 0;
  size_t from = 0;
  while (from <= subject.size()) {
    const int rc = rule.Match(subject, from);
    if (rc < 0) return fail(TRuleFailure::TooMuchWork);
    if (rc == 0) break;
    if (std::chrono::steady_clock::now() > deadline) return fail(TRuleFailure::TooMuchWork);
    size_t s = 0, e = 0;
    rule.Group(0, s, e);
    out.append(subject.substr(copied, s - copied));
    out += ExpandReplacement(replacement, rule, subject);
    if (out.size() > kMaxResultUnits) return fail(TRuleFailure::TooMuchWork);
    copied = e;
    if (e > s) {
      from = e;
      continue;
    }
    // An empty match: the next search starts one character further on, so
    // that a pattern matching nothing cannot loop on the same place.
    if (e >= subject.size()) break;
    from = e + 1;
    if (from < subject.size() && subject[e] >= 0xD800 && subject[e] <= 0xDBFF && subject[from] >= 0xDC00 &&
        subject[from] <= 0xDFFF)
      ++from;
  }
  out.append(subject.substr(copied));
  text = std::move(out);
  return true;
}

}  // namespace

bool ParseSedRule(StringView rule, String& find, String& replace) {
  if (!StartsWith(rule, u"s/")) return false;
  size_t ends[2];
  int ended = 0;
  for (size_t i = 2; i < rule.size() && ended < 2; ++i) {
    if (rule[i] == u'\\' && i + 1 < rule.size()) {
      ++i;
    } else if (rule[i] == u'/') {
      ends[ended++] = i;
    }
  }
  if (ended == 0) return false;
  find = String(rule.substr(2, ends[0] - 2));
  if (ended == 2) {
    replace = String(rule.substr(ends[0] + 1, ends[1] - ends[0] - 1));
  } else {
    replace = String(rule.substr(ends[0] + 1));
    if (!replace.empty() && replace.back() == u'/') replace.pop_back();
  }
  return true;
}

String UnescapeReplacement(StringView text) {
  String out;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    if (text[i] != u'\\' || i + 1 == n) {
      out += text[i];
      continue;
    }
    switch (text[i + 1]) {
      case u'\\': out += u'\\'; break;
      case u'n': out += u'\n'; break;
      case u'r': out += u'\r'; break;
      case u't': out += u'\t'; break;
      case u'f': out += u'\f'; break;
      default: out += u'\\'; out += text[i + 1]; break;
    }
    ++i;
  }
  return out;
}

bool ApplySedRule(String& text, StringView rawRule, TRuleFailure* why) {
  const String rule = Trim(rawRule);
  if (rule.empty()) return true;
  if (StartsWith(rule, u"s/")) {
    String find, replace;
    if (!ParseSedRule(rule, find, replace)) return true;  // not a rule: nothing to do
    return ReplaceMatches(text, find, UnescapeReplacement(replace), why);
  }
  return ReplaceMatches(text, rule, u"", why);
}

String RuleFailureReport(TRuleFailure why, StringView rule) {
  switch (why) {
    case TRuleFailure::Invalid: return u"Text rule not valid: " + String(rule);
    case TRuleFailure::TooMuchWork: return u"Text rule stopped, it needs too much work on this text: " + String(rule);
    case TRuleFailure::None: break;
  }
  return {};
}

bool ApplySedRules(String& text, const StringList& rules, String* report) {
  const bool crlf = text.find(u"\r\n") != String::npos;
  if (crlf) text = ReplaceAll(text, u"\r\n", u"\n");
  bool ok = true;
  for (const String& r : rules) {
    const String rule = Trim(r);
    if (rule.empty()) continue;
    TRuleFailure why = TRuleFailure::None;
    if (!ApplySedRule(text, rule, &why)) {
      ok = false;
      if (report) *report = RuleFailureReport(why, rule);
      break;
    }
  }
  // Also after a failure: an editor handed the text back shows a lone LF as
  // no line break at all.
  if (crlf) text = ReplaceAll(text, u"\n", u"\r\n");
  return ok;
}

TClipboardRuleResult TransformClipboardText(StringView rules, ClipboardTextPort& clipboard) {
  TClipboardRuleResult r;
  if (rules.empty() || !clipboard.HasText()) return r;
  const std::optional<String> text = clipboard.ReadText();
  if (!text) return r;
  String result = *text;
  if (!ApplySedRules(result, Split(rules, kTextRuleSeparator), &r.report) || !clipboard.WriteText(result)) {
    r.outcome = TRuleOutcome::Failed;
    return r;
  }
  r.outcome = TRuleOutcome::Done;
  r.text = std::move(result);
  return r;
}

String RegexTransformText(StringView rules, bool toText, StringView text, ClipboardTextPort* clipboard,
                          String* report) {
  if (rules.empty()) return {};
  if (toText) {
    String result(text);
    ApplySedRules(result, Split(rules, kTextRuleSeparator), report);
    return result;
  }
  if (!clipboard) return {};
  TClipboardRuleResult r = TransformClipboardText(rules, *clipboard);
  if (report) *report = r.report;
  return r.text;
}

}  // namespace qx
