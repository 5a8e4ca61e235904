// "quorelix.ini" as the program reads it at start: any file reads without the
// recovery question (there is no backup); one that holds no settings is kept
// aside whole and the start goes on as a first start; what the program then
// saves reads back to the same
// keywords, history, pinned entries and settings, and a saved file read and
// saved again gives the same bytes.
#include <algorithm>

#include "FuzzSupport.h"
#include "store/SettingsFile.h"
#include "support/TextFile.h"

using namespace qx;
using namespace qxfuzz;

namespace {

struct Program {
  TKeywordList keywords;
  TShellItemList history, pinned;
  TSettings setup;
  int asked = 0;

  TReadSettingsResult Read(const String& data, const String& exe) {
    const TSettingsTarget target{data, exe, keywords, history, pinned, setup};
    TSettingsReadUi ui{[this](const String&, const String&) {
                         ++asked;
                         return TRecoveryChoice::Ignore;
                       },
                       [](const String&) {}};
    return ReadSettingsFrom(target, false, ui);
  }
  std::string Save(const String& data, const String& exe) {
    const TSettingsTarget target{data, exe, keywords, history, pinned, setup};
    Check(WriteSettingsTo(target, false).ok(), "the settings are saved");
    return ReadFileBytes(data + kSettingsFileName).value_or("<missing>");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String exe = FreshFolder("exe"), dataFolder = FreshFolder("data");
  PutFile(dataFolder + kSettingsFileName, BytesOf(data, size));

  Program first;
  const TReadSettingsResult r = first.Read(dataFolder, exe);
  CheckEqual(0, first.asked, "an existing settings file is read without the recovery question");
  Check(!r.unreadable, "an existing settings file is never left unread");
  if (r.damagedKeptAs.empty()) {
    Check(!r.firstStart, "an existing settings file counts as read");
  } else {
    Check(r.firstStart, "a file that holds no settings is a first start");
    CheckEqual(std::string(BytesOf(data, size)), ReadFileBytes(r.damagedKeptAs).value_or("<missing>"),
               "a file that holds no settings is kept whole");
  }
  first.Save(dataFolder, exe);

  Program second;
  second.Read(dataFolder, exe);
  CheckEqual(0, second.asked, "a saved settings file is read without the recovery question");
  CheckEqual(first.keywords.Count(), second.keywords.Count(), "every keyword reads back");
  const int keptHistory = first.setup.savehistory ? std::min(first.history.Count(), first.setup.maxhistory) : 0;
  CheckEqual(std::max(keptHistory, 0), second.history.Count(), "every history entry kept reads back");
  CheckEqual(first.pinned.Count(), second.pinned.Count(), "every pinned entry reads back");
  // The first save may drop what the format does not keep (blanks and control
  // characters at a value's edges); from then on the file is a fixed point.
  const std::string savedAgain = second.Save(dataFolder, exe);
  Program third;
  third.Read(dataFolder, exe);
  CheckEqual(savedAgain, third.Save(dataFolder, exe), "saving what was read back writes the same bytes");
  return 0;
}
