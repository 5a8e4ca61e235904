/*
 * Forwards the input line's matching questions to the fuzzy matcher and the inline completion, and
 * its icon and title updates to the launcher's view. Both matchers belong to this object and work
 * on the same input line. The view is fetched at each call, since it is made later than this
 * object.
 */
#include "launcher/win/LineMatching_win.h"

#include "engine/CalcFront.h"
#include "engine/DashCommands.h"
#include "launcher/win/LauncherView_win.h"
#include "store/GlobalLists.h"
#include "ui/KeyTiming.h"

namespace qx {

bool TLineMatching::SetAutoCompletion(int typ, bool calccount, const String& word, int wordstart, bool isforward,
                                      bool& isshell) {
  const keytiming::Scope timing(keytiming::kComplete);
  return completion_.SetAutoCompletion(typ, calccount, word, wordstart, isforward, isshell);
}

bool TLineMatching::FuzzyCoversKeywords() { return IsBelowAutoThreshold(0); }

bool TLineMatching::FuzzyMatch(const String& text, bool setCurrent) {
  return fuzzy_.FuzzyMatch(text, kFuzzyForInput, setCurrent, false);
}

void TLineMatching::ClearCurrentItem(bool alsoFuzzy) { fuzzy_.ClearCurrentItem(alsoFuzzy); }

bool TLineMatching::CompleteFromList(bool force) { return fuzzy_.CompleteFromList(force); }

bool TLineMatching::FallbackToOpenText() { return fuzzy_.FallbackToOpenText(); }

bool TLineMatching::IsCalcInput(const String& text) { return qx::IsCalcInput(text); }

void TLineMatching::RefreshIconAndTitle() { parts_.view().RefreshIconAndTitle(); }

void TLineMatching::SetIconForCurrentWord(const String& text, bool withCurrentItem) {
  const keytiming::Scope timing(keytiming::kWordIcon);
  // The item is the global current one, or null when the icon should follow the text alone.
  parts_.view().SetIconForCurrentWord(text, withCurrentItem ? CurrentItem.get() : nullptr, false);
}

void TLineMatching::SetIconForCurrentWord(const String& text, const TListObject* item, bool tempAllowHint) {
  const keytiming::Scope timing(keytiming::kWordIcon);
  // The view takes a non-const pointer, while the matcher hands over a const item; the cast only
  // bridges the two signatures.
  parts_.view().SetIconForCurrentWord(text, const_cast<TListObject*>(item), tempAllowHint);
}

bool TLineMatching::IsIdleInfoShown() { return parts_.view().IsIdleInfoShown(); }

String TLineMatching::MinusCommandHint(const String& text) { return GetMinusCommandHint(text, u""); }

bool TLineMatching::Calculate(const String& text, String& result) {
  TCalculatorFront calc;
  const CalculatorPort::Result r = calc.Calculate(text);
  // On invalid input the caller's result keeps its old value, so it may be read only after true.
  if (!r.valid) return false;
  result = r.text;
  return true;
}

}  // namespace qx
