// Filter texts of the settings dialog's keyword list: any text filters, and
// the result lists keywords of the list, each at most once.
#include "FuzzSupport.h"
#include "settings/KeywordFilter.h"

using namespace qx;
using namespace qxfuzz;

namespace {

// The list is filled on the first call and then shared by every input, so filtering must not
// change it. The list is declared before the flag because the flag's initialiser adds to it.
const TKeywordList& Keywords() {
  static TKeywordList l;
  static const bool filled = [] {
    auto add = [](const char16_t* names, const char16_t* command, const char16_t* group, bool disabled) {
      auto w = std::make_unique<TExeWord>();
      w->keywords = names;
      w->command = command;
      w->group = group;
      w->disabled = disabled;
      l.Add(std::move(w));
    };
    // The entries differ on purpose: "g" names two of them, one is disabled, some lack a group or
    // command, and one has names outside ASCII.
    add(u"g,google", u"https://www.example.com/search?q=$P$", u"web search", false);
    add(u"notes", u"$NOTES$", u"", false);
    add(u"g", u"C:\\Tools\\grep.exe", u"tools", true);
    add(u"calc,rechner", u"calc.exe", u"tools", false);
    add(u"new...", u"", u"", false);
    add(u"Ω,ωmega", u"\"C:\\Program Files\\x.exe\" -a", u"greek tools", false);
    return true;
  }();
  (void)filled;
  return l;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String text = TextOf(data, size);
  const TKeywordList& list = Keywords();
  const std::vector<int> shown = FilterKeywords(list, text);
  for (size_t i = 0; i < shown.size(); ++i) {
    Check(shown[i] >= 0 && shown[i] < list.Count(), "a listed index is a keyword");
    // Strictly rising indexes prove order and uniqueness together: 0, 2, 3 passes, while 2, 2 and
    // 3, 1 fail.
    if (i > 0) Check(shown[i - 1] < shown[i], "keywords are listed once, in list order");
  }
  // Text of blanks alone counts as empty here.
  if (IsBlank(text)) CheckEqual(size_t(0), shown.size(), "an empty filter lists no keyword");
  return 0;
}
