/*
 * Feeds typed lines such as "-sk Blue" to the dash commands and compares the actions they cause,
 * in order, with an expected log. One recorder stands behind the window, the opener and the
 * scheduler, so calls to different ports keep their true order. Delayed steps are held until the
 * line has been dealt with and are then run by the fixture, so their effects end up in the same
 * log. The hint lookup is a free function and is tested without the fixture.
 */
#include "engine/DashCommands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "support/TextFile.h"

using namespace qx;

namespace {

using Log = std::vector<std::string>;

// One object serves as all three ports; with a log for each, the order between a wait and the
// action after it would be lost.
struct Recorder : DashUiPort, OpenTargetPort, SchedulerPort {
  Log log;
  std::vector<std::pair<int, std::function<void()>>> pending;

  void Add(const std::string& s) { log.push_back(s); }
  void SelectAllInput() override {}  // every acting command selects; not worth a log line
  void SetNewWord(const String& text, bool selectAll) override {
    Add("word:" + ToUtf8(text) + (selectAll ? ":sel" : ""));
  }
  // The number is the enum's value, so reordering TSettingsTask changes what the table of lines
  // must expect.
  void OpenSettingsTask(TSettingsTask task) override { Add("task:" + std::to_string(static_cast<int>(task))); }
  void OpenSettingsItem(const TMyOpenSettingsItem& item) override {
    Add("item:" + ToUtf8(item.t) + ":" + ToUtf8(item.param));
  }
  void AddNewKeyWord(const String& n, const String& c, const String& p) override {
    Add("add:" + ToUtf8(n) + "|" + ToUtf8(c) + "|" + ToUtf8(p));
  }
  void ShowIfInactive() override { Add("show"); }
  void SetDesign() override { Add("design"); }
  void SaveSettingsFile() override { Add("save"); }
  void OpenSettingsFileAfterShutdown() override { Add("edit-after"); }
  void CloseMainWindow() override { Add("close"); }
  void OpenNotes(const String& text) override { Add("notes:" + ToUtf8(text)); }
  void PopupMainMenuAtInput() override { Add("menu"); }
  void WriteReport() override { Add("report"); }
  void OpenFolder(const String& folder) override { Add("folder:" + ToUtf8(folder)); }
  void OpenPage(const String& url, bool async) override { Add("page:" + ToUtf8(url) + (async ? ":async" : "")); }
  void RunAfter(int ms, std::function<void()> step) override {
    // The wait is logged at once but the step is only stored, which shows that the command did not
    // act before the delay.
    Add("wait:" + std::to_string(ms));
    pending.emplace_back(ms, std::move(step));
  }
};

struct Dash : ::testing::Test {
  TSettings settings;
  Recorder rec;
  // The two folders differ so that "-folder" and "-exefolder" cannot be mixed up unnoticed.
  DashOptions options{u"D:\\Data\\", u"C:\\Prog\\", false, false};

  Log Run(const String& line, bool expected = true) {
    rec.log.clear();
    // Built anew for each line, so a change a test makes to options counts from its next Run.
    // settings lives on in the fixture, which lets toggles add up.
    TDashCommands dash(settings, rec, rec, &rec, options);
    EXPECT_EQ(dash.CheckMinusCommand(line), expected) << ToUtf8(line);
    // A step must not call RunAfter itself: adding to pending during this loop would invalidate
    // its iterators.
    for (auto& [ms, step] : rec.pending) step();
    rec.pending.clear();
    return rec.log;
  }
};

TEST_F(Dash, LinesAndTheirActions) {
  // "-sk of" in the table opens the folder of this file, so the skin must be set first.
  settings.skinname = u"C:\\Skins\\dark.skn";
  const std::string site = ToUtf8(kMakerSite);
  const std::pair<const char16_t*, Log> cases[] = {
      {u"-S", {"task:0"}},
      {u"-settings", {"task:0"}},
      {u"-sk of", {"folder:C:\\Skins"}},
      {u"-skin", {"item:skin:"}},
      {u"-sk Blue", {"item:skin:Blue"}},
      {u"-ab", {"task:2"}},
      {u"-a np notepad.exe p:c:\\X.txt", {"add:np|notepad.exe|c:\\X.txt"}},
      {u"-add  go   https://x.org/Q?a=1 ", {"add:go|https://x.org/Q?a=1|"}},
      {u"-k", {"task:4"}},
      {u"-edit", {"edit-after", "close"}},
      {u"-if", {"task:6"}},
      {u"-is", {"task:3"}},
      {u"-i start", {"task:3"}},
      {u"-i SM", {"task:3"}},
      {u"-i https://Example.org/Keys.qkw", {"item:importurl:https://Example.org/Keys.qkw"}},
      {u"-export", {"task:7"}},
      {u"-x", {"close"}},
      {u"-q", {"close"}},
      {u"-report", {"report"}},
      {u"-folder", {"folder:D:\\Data\\"}},
      {u"-f", {"folder:D:\\Data\\"}},
      {u"-exefolder", {"folder:C:\\Prog\\"}},
      {u"-ef", {"folder:C:\\Prog\\"}},
      {u"-n Remember Milk", {"notes:Remember Milk"}},
      {u"-n", {"notes:"}},
      {u"-hi", {"page:" + site + "/tips"}},
      {u"-?", {"page:" + site + "/docs"}},
      {u"-help", {"page:" + site + "/docs"}},
      {u"-menu", {"wait:25", "menu"}},
      {u"-check", {"page:" + site + "/download?version=20404"}},
  };
  // "-a np notepad.exe p:c:\X.txt" splits into name, command and the parameters after "p:", and
  // extra blanks between or after the parts are dropped. "-i" with an address imports from it with
  // its case kept, while "-i start" and "-i SM" open the same task as "-is".
  for (const auto& [line, expected] : cases) EXPECT_EQ(Run(line), expected) << ToUtf8(line);
}

TEST_F(Dash, NotDashCommands) {
  // Unknown words, and calculations that begin like a command word.
  for (const char16_t* line : {u"-exit", u"-zz", u"-", u"notes -n", u"-sin(1)", u"-sqrt(2)", u"-cos(0)",
                               u"-abs(3)", u"-fak(3)", u"-x*2", u"-x2"}) {
    // Refusing is not enough: the log must stay empty too. "-x2" begins like "-x", which would
    // close the program, and "-abs(3)" begins like "-ab".
    EXPECT_EQ(Run(line, false), Log{}) << ToUtf8(line);
  }
}

TEST_F(Dash, OneWindowToggleSavesAtOnce) {
  // The window is shown, then redrawn, then the settings are saved, all from one command.
  EXPECT_EQ(Run(u"-sk ow"), (Log{"show", "design", "save"}));
  EXPECT_TRUE(settings.onewindow);
  // The same command in capitals switches the setting back.
  Run(u"-sk OW");
  EXPECT_FALSE(settings.onewindow);
}

TEST_F(Dash, SkinFolderWithoutSkin) {
  qxtest::TempDir dir;
  options.exeFolder = dir.str();
  EXPECT_EQ(Run(u"-sk of"), Log{});  // no "skins" folder: nothing opens
  ASSERT_TRUE(ForceDirectories(dir.file(u"skins")));
  // The same line now opens the folder, so its existence is checked when the command runs.
  EXPECT_EQ(Run(u"-sk of"), (Log{"folder:" + ToUtf8(dir.file(u"skins"))}));
}

// The current skin's folder is found as the skin loader finds the file: a
// relative name (as the wizard stores it) and "$H$" are the program's.
TEST_F(Dash, SkinFolderOfARelativeOrTokenName) {
  options.exeFolder = u"C:\\Prog\\";
  for (const char16_t* name : {u"skins\\scale_dark.skn", u"$H$\\skins\\scale_dark.skn", u"$h$\\skins\\x.skn"}) {
    settings.skinname = name;
    EXPECT_EQ(Run(u"-sk of"), (Log{"folder:C:\\Prog\\skins"})) << ToUtf8(name);
  }
}

TEST_F(Dash, VersionLineByBuild) {
  EXPECT_EQ(Run(u"-v"), (Log{"word:0.0.0.0 Build date: 18Oct2026:sel"}));
  options.highDpiBuild = true;
  options.bits32 = true;
  // Each flag adds its own word between the version and the build date, and "-V" reads as "-v".
  EXPECT_EQ(Run(u"-V"), (Log{"word:0.0.0.0 hdpi 32-bit Build date: 18Oct2026:sel"}));
}

TEST_F(Dash, PagesWaitOrNotByDontwait) {
  settings.dontwait = true;
  // Without dontwait the same page opens with no ":async", as the table of lines shows for
  // "-check".
  EXPECT_EQ(Run(u"-c"), (Log{"page:" + ToUtf8(kMakerSite) + "/download?version=20404:async"}));
}

TEST(DashHint, Lookup) {
  const std::tuple<const char16_t*, const char16_t*> cases[] = {
      {u"-add", u"Add a keyword <name> <command>. Alt: -a"},
      {u"-ADD something", u"Add a keyword <name> <command>. Alt: -a"},
      {u"-?", u"Show help"},
      {u"-ski", u"Open skin settings"},
      {u"-zz", u"def"},
      {u"-", u"def"},
      {u"add", u"def"},
      {u"", u"def"},
  };
  // The case of the word and any text after it do not matter, and "-ski" finds its hint though it
  // is only the start of a word. Without a dash, or with nothing after it, the caller's default
  // comes back.
  for (const auto& [text, hint] : cases) EXPECT_EQ(GetMinusCommandHint(text, u"def"), hint) << ToUtf8(text);
}

}  // namespace
