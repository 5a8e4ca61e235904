// The keyword set the build puts beside the programs, read the way a first
// start reads it: every keyword arrives, each has a usable name and a
// command, no name is taken twice, and every token a command uses is one the
// command editor offers.
#include <gtest/gtest.h>

#include "common/ProgramFolder.h"

#include <set>

#include "common/TempDir.h"
#include "settings/EditorAssist.h"
#include "store/SettingsFile.h"
#include "support/TextFile.h"
#include "support/tools.h"

namespace qx {
namespace {

using qxtest::ProgramFolder;

// The "$...$" tokens of a command, each with both dollar signs.
StringList Tokens(StringView command) {
  StringList out;
  size_t at = 0;
  while ((at = command.find(u'$', at)) != StringView::npos) {
    const size_t end = command.find(u'$', at + 1);
    if (end == StringView::npos) {
      out.emplace_back(command.substr(at));
      break;
    }
    out.emplace_back(command.substr(at, end - at + 1));
    at = end + 1;
  }
  return out;
}

TEST(ShippedKeywords, AFirstStartReadsEveryOneUsable) {
  const std::optional<String> raw = ReadTextFile(ProgramFolder() + kDefaultKeywordsName);
  ASSERT_TRUE(raw) << "default.qkw is not beside the programs";
  int sections = 0;
  for (const String& line : Split(*raw, u"\n"))
    if (StartsWith(Trim(line), u"[W]")) ++sections;
  ASSERT_GT(sections, 0);

  qxtest::TempDir data;
  TKeywordList keywords;
  TShellItemList history, pinned;
  TSettings setup;
  const TSettingsTarget target{data.str(), ProgramFolder(), keywords, history, pinned, setup};
  const auto result = ReadSettingsFrom(target, false, {[](const String&, const String&) { return TRecoveryChoice::Ignore; },
                                                       [](const String&) {}});
  EXPECT_TRUE(result.firstStart);
  ASSERT_EQ(keywords.Count(), sections);

  std::set<String> catalogue;
  for (const String& line : AutoWordsCatalogue()) catalogue.insert(FirstWord(line));
  std::set<String> names;
  for (const auto& w : keywords) {
    SCOPED_TRACE(ToUtf8(w->keywords));
    EXPECT_FALSE(w->command.empty());
    EXPECT_EQ(w->keywords.find(u' '), String::npos) << "the keyword editor refuses names with blanks";
    EXPECT_EQ(w->permissionlevel, -1);
    EXPECT_FALSE(w->disabled);
    for (const String& name : Split(w->keywords, u",")) {
      EXPECT_FALSE(name.empty());
      EXPECT_TRUE(names.insert(LowerCase(name)).second) << "taken twice: " << ToUtf8(name);
    }
    for (const String& token : Tokens(w->command)) EXPECT_TRUE(catalogue.count(token)) << ToUtf8(token);
  }
}

}  // namespace
}  // namespace qx
