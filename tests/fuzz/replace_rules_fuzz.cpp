// Replace rules ("s/find/replace" lists) on a text: the first line is the
// rule list, the rest the text. Any rule parses or is refused, a failing rule
// leaves the text as it was, and the match limits keep every input short.
#include "FuzzSupport.h"
#include "engine/TextRules.h"

using namespace qx;
using namespace qxfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String input = TextOf(data, size);
  const size_t eol = input.find(u'\n');
  const String rules = input.substr(0, eol);
  const String text = eol == String::npos ? String() : input.substr(eol + 1);

  for (const String& rule : Split(rules, kTextRuleSeparator)) {
    String find, replace;
    if (ParseSedRule(Trim(rule), find, replace)) (void)UnescapeReplacement(replace);
    String changed = text;
    if (!ApplySedRule(changed, rule)) CheckEqual(text, changed, "a failing rule leaves the text unchanged");
  }
  (void)RegexTransformText(rules, true, text, nullptr);
  return 0;
}
