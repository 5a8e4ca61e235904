// Text rules: substitutions ("s/find/replace/") and deletions written as
// regular expressions (PCRE2, UTF-16, multi-line), run on a given text or on
// the clipboard text.
#pragma once

#include <optional>

#include "support/Text.h"

namespace qx {

// The clipboard's text, as the text rules and the clipboard tokens use it.
struct ClipboardTextPort {
  virtual ~ClipboardTextPort() = default;
  virtual bool HasText() = 0;  // text in the ANSI or the Unicode format
  // nullopt without text or when the clipboard could not be read.
  virtual std::optional<String> ReadText() = 0;
  // Replaces the whole clipboard by the text alone (every other format
  // goes); false when the clipboard could not be written.
  virtual bool WriteText(const String& text) = 0;
};

// Rules of one list are separated by this text.
inline constexpr char16_t kTextRuleSeparator[] = u"||";

// A rule "s/find/replace" with an optional closing "/"; "\/" does not end a
// part. False when no "/" follows the find pattern.
bool ParseSedRule(StringView rule, String& find, String& replace);

// "\n", "\r", "\t" and "\f" become their control characters and "\\" one
// backslash; every other backslash stays.
String UnescapeReplacement(StringView text);

enum class TRuleFailure { None, Invalid, TooMuchWork };

// What the user is told about a failed rule.
String RuleFailureReport(TRuleFailure why, StringView rule);

// One trimmed rule on the text. A rule beginning with "s/" replaces every
// match; any other rule deletes every match of itself. Group references in a
// replacement: "$1" to "$99", "${1}", "${name}", "$&" (the whole match), "\1"
// to "\9"; "$$" is one dollar; anything else is taken literally.
// False (text unchanged, *why set) when the pattern is invalid, a match needs
// more work than the match limit allows, the rule's searches together run
// past the rule's time budget, or the result would pass 4 M characters.
bool ApplySedRule(String& text, StringView rule, TRuleFailure* why = nullptr);

// The rules in order on the text; CR LF line ends are matched as LF and come
// back as CR LF. False when a rule failed: the text then holds the changes of
// the rules before it, and *report says which rule failed and why.
bool ApplySedRules(String& text, const StringList& rules, String* report = nullptr);

enum class TRuleOutcome { Done, NoText, Failed };

struct TClipboardRuleResult {
  TRuleOutcome outcome = TRuleOutcome::NoText;
  String text;    // the new clipboard text; empty unless Done
  String report;  // with Failed by a rule: which one and why
};

// The rules on the clipboard text, written back when they all succeeded.
// Failed leaves the clipboard as it was.
TClipboardRuleResult TransformClipboardText(StringView rules, ClipboardTextPort& clipboard);

// With toText the rules run on text and the result comes back (as far as the
// rules got). Without, they run on the clipboard (see TransformClipboardText)
// and the result is the new clipboard text, empty when nothing was written.
// Empty rules give an empty result and do nothing. A failed rule is named in
// *report.
String RegexTransformText(StringView rules, bool toText, StringView text, ClipboardTextPort* clipboard,
                          String* report = nullptr);

}  // namespace qx
