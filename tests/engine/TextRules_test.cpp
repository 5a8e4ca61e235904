#include "engine/TextRules.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using qx::String;

struct FakeClipboard : qx::ClipboardTextPort {
  std::optional<String> text;
  bool failWrite = false;
  int writes = 0;
  bool HasText() override { return text.has_value(); }
  std::optional<String> ReadText() override { return text; }
  bool WriteText(const String& t) override {
    ++writes;
    if (failWrite) return false;
    text = t;
    return true;
  }
};

struct RuleCase {
  const char16_t* rules;
  const char16_t* input;
  const char16_t* expected;
};

TEST(TextRules, RulesOnText) {
  const RuleCase cases[] = {
      // line starts in multi-line mode, CR LF kept
      {u"s/^/> /", u"one\r\ntwo", u"> one\r\n> two"},
      // rules run in order on the running text
      {u"s/a/b/||s/b/c/", u"a", u"c"},
      // a plain pattern deletes its matches; "$" is every line end
      {u"\\s+$", u"a  \r\nb\t\r\nc ", u"a\r\nb\r\nc"},
      {u"[0-9]", u"a1b22c", u"abc"},
      // escapes of the replacement
      {u"s/ab/a\\nb/", u"ab", u"a\nb"},
      {u"s/ab/a\\\\nb/", u"ab", u"a\\nb"},
      {u"s/x/\\t\\r\\f\\q/", u"x", u"\t\r\f\\q"},
      // an escaped slash belongs to its part; the closing slash is optional
      {u"s/a\\/b/-/", u"a/b", u"-"},
      {u"s/a/b", u"aa", u"bb"},
      {u"s/a/b\\/", u"a", u"b\\"},
      // text after the closing slash is ignored
      {u"s/a/b/g", u"a", u"b"},
      // no slash after the find pattern: the rule does nothing
      {u"s/abc", u"abc", u"abc"},
      // empty rules and blanks around rules are skipped
      {u"  || s/a/b/ ||   ", u"a", u"b"},
      // group references
      {u"s/(\\w+) (\\w+)/$2 $1/", u"ab cd", u"cd ab"},
      {u"s/(\\w+) (\\w+)/\\2-\\1/", u"ab cd", u"cd-ab"},
      {u"s/(?<w>b)/[${w}${1}$&]/", u"abc", u"a[bbb]c"},
      {u"s/a/$$ and $ and $9/", u"a", u"$ and $ and "},
      {u"s/(a)/$10/", u"a", u"a0"},
      // empty matches advance by one character, surrogate pairs stay whole
      {u"s/x*/-/", u"a\U0001F600b", u"-a-\U0001F600-b-"},
      // non-BMP characters match as one character
      {u"s/^.$/one/", u"\U0001F600", u"one"},
      // an uppercase S is a pattern, not a substitution
      {u"S/a/b/", u"S/a/b/x", u"x"},
  };
  for (const RuleCase& c : cases) {
    EXPECT_EQ(qx::RegexTransformText(c.rules, true, c.input, nullptr), c.expected)
        << qx::ToUtf8(c.rules) << " on " << qx::ToUtf8(c.input);
  }
}

TEST(TextRules, InvalidPatternStopsWithEarlierChangesAndLineEnds) {
  // The first rule applies, the second is invalid, the third never runs.
  EXPECT_EQ(qx::RegexTransformText(u"s/a/b/||(||s/b/c/", true, u"a\r\na", nullptr), u"b\r\nb");

  String text = u"x";
  EXPECT_FALSE(qx::ApplySedRules(text, {u"s/x/y/", u"s/[/z/"}));
  EXPECT_EQ(text, u"y");
  EXPECT_TRUE(qx::ApplySedRules(text, {u"s/y/z/"}));
  EXPECT_EQ(text, u"z");
}

TEST(TextRules, RunawayPatternFailsInsteadOfHanging) {
  String text(40, u'a');
  text += u'b';
  const String before = text;
  EXPECT_FALSE(qx::ApplySedRule(text, u"(a+)+$"));
  EXPECT_EQ(text, before);

  // Text inserted at every empty match multiplies the length, with each rule
  // of a list: a rule whose result would pass the limit fails instead.
  String grown(5000, u'a');
  const String original = grown;
  EXPECT_FALSE(qx::ApplySedRule(grown, u"s//" + String(1000, u'x') + u"/"));
  EXPECT_EQ(grown, original);
}

// Each search stays under the match limit, but the rule searches once per
// match: the rule as a whole has a budget, and the user is told which rule
// ran out of it.
TEST(TextRules, CostlyRuleOverManyMatchesStopsAndIsReported) {
  String text;
  while (text.size() < 10000) text += u"aaaaaaaaaaaaaaaaa!";
  const String rule = u"(?:(?:a|a)+#)?";
  String copy = text;
  qx::TRuleFailure why = qx::TRuleFailure::None;
  EXPECT_FALSE(qx::ApplySedRule(copy, rule, &why));
  EXPECT_EQ(why, qx::TRuleFailure::TooMuchWork);
  EXPECT_EQ(copy, text);

  String report;
  copy = text;
  EXPECT_FALSE(qx::ApplySedRules(copy, {u"s/!/?/", rule, u"s/a/b/"}, &report));
  EXPECT_EQ(report, u"Text rule stopped, it needs too much work on this text: " + rule);
  EXPECT_EQ(copy.find(u'!'), String::npos);  // the rule before it applied
  EXPECT_NE(copy.find(u'a'), String::npos);  // the rule after it never ran

  // A cheap rule with as many matches is done in full.
  copy = text;
  EXPECT_TRUE(qx::ApplySedRule(copy, u"s/a/b/", &why));
  EXPECT_EQ(copy.find(u'a'), String::npos);

  FakeClipboard clip;
  clip.text = text;
  const auto failed = qx::TransformClipboardText(rule, clip);
  EXPECT_EQ(failed.outcome, qx::TRuleOutcome::Failed);
  EXPECT_EQ(failed.report, u"Text rule stopped, it needs too much work on this text: " + rule);
  EXPECT_EQ(clip.writes, 0);
}

TEST(TextRules, ParseSedRuleParts) {
  String find, replace;
  ASSERT_TRUE(qx::ParseSedRule(u"s/a\\/b/c\\/d/", find, replace));
  EXPECT_EQ(find, u"a\\/b");
  EXPECT_EQ(replace, u"c\\/d");
  ASSERT_TRUE(qx::ParseSedRule(u"s/x/", find, replace));
  EXPECT_EQ(find, u"x");
  EXPECT_EQ(replace, u"");
  EXPECT_FALSE(qx::ParseSedRule(u"s/abc", find, replace));
  EXPECT_FALSE(qx::ParseSedRule(u"x/a/b/", find, replace));
}

TEST(TextRules, ClipboardMode) {
  FakeClipboard clip;
  // No text: nothing written, empty result.
  EXPECT_EQ(qx::RegexTransformText(u"s/a/b/", false, u"", &clip), u"");
  EXPECT_EQ(clip.writes, 0);
  EXPECT_EQ(qx::TransformClipboardText(u"s/a/b/", clip).outcome, qx::TRuleOutcome::NoText);

  clip.text = u"aa\r\na";
  EXPECT_EQ(qx::RegexTransformText(u"s/a/b/", false, u"ignored", &clip), u"bb\r\nb");
  EXPECT_EQ(clip.text, u"bb\r\nb");

  // Empty rules do nothing at all.
  EXPECT_EQ(qx::RegexTransformText(u"", false, u"", &clip), u"");
  EXPECT_EQ(clip.writes, 1);

  // A failing rule leaves the clipboard as it was.
  const auto failed = qx::TransformClipboardText(u"s/b/c/||(", clip);
  EXPECT_EQ(failed.outcome, qx::TRuleOutcome::Failed);
  EXPECT_EQ(failed.text, u"");
  EXPECT_EQ(clip.text, u"bb\r\nb");
  EXPECT_EQ(clip.writes, 1);

  clip.failWrite = true;
  EXPECT_EQ(qx::TransformClipboardText(u"s/b/c/", clip).outcome, qx::TRuleOutcome::Failed);
  EXPECT_EQ(clip.text, u"bb\r\nb");
}

}  // namespace
