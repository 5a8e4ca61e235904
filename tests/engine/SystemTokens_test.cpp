/*
 * Checks how system and maintenance tokens turn into actions, answers and flags. VolumeCommand and
 * ParseEjectArgument are run over tables of arguments, with the current level passed in where it
 * matters. The other tests send whole commands through the real interpreter to TSystemTokens,
 * which calls back into FakeSystem and the recording launcher. Both append to one shared log, so
 * comparing it as a whole fixes the order of actions and answers and rules out further logged
 * calls.
 */
#include "engine/SystemTokens.h"

#include <gtest/gtest.h>

#include "engine/TokenFakes.h"

using namespace qx;
using qxtest::InterpreterRig;
using qxtest::RecordingLauncher;

namespace {

// Implements both ports in one object, so the same instance can serve as the first two arguments
// of TSystemTokens. It keeps a reference to the log, not a copy, so the log must outlive it.
struct FakeSystem : SystemActionsPort, MaintenancePort {
  explicit FakeSystem(std::vector<std::string>& l) : log(l) {}
  std::vector<std::string>& log;
  double volume = 0.5;

  void EmptyRecycleBin() override { log.push_back("empty-recycle-bin"); }
  void PressKey(uint8_t vk) override { log.push_back("key:" + std::to_string(vk)); }
  void PressWindowsS() override { log.push_back("win+s"); }
  void StartScreenSaver() override { log.push_back("screensaver"); }
  void LockWorkstation() override { log.push_back("lock"); }
  // A read leaves no log line: a run that only reports or rejects a level logs its answer alone.
  double GetMasterVolume() override { return volume; }
  // The log line carries no level, so tests that care about the number read volume afterwards.
  void SetMasterVolume(double level) override {
    volume = level;
    log.push_back("set-volume");
  }
  void CdTrayOpenClose(const String& drive, bool close) override {
    log.push_back(std::string(close ? "close:" : "open:") + ToUtf8(drive));
  }

  bool refreshes = true;  // false: no refresh can run (safe mode)
  bool StartIndexRefresh(bool force) override {
    log.push_back(force ? "refresh-index:force" : "refresh-index");
    return refreshes;
  }
  void EnableIndexProgressTimer() override { log.push_back("progress-timer"); }
  String RefreshUwpApps() override {
    log.push_back("refresh-uwp");
    return u"7";
  }
  void BackupDataFiles(bool force) override { log.push_back(force ? "backup:force" : "backup"); }
  String DataFolder() override { return u"C:\\Data\\Quorelix\\"; }
  void LaunchFolder(const String& folder, int showState) override {
    log.push_back("launch:" + ToUtf8(folder) + "|" + std::to_string(showState));
  }
};

// Members initialise in declaration order, and later ones refer to earlier ones: the fakes bind to
// log, family takes the fakes, interp takes family. Keep this order when adding members.
struct SystemRig {
  std::vector<std::string> log;
  FakeSystem system{log};
  RecordingLauncher launcher{log};
  TSystemTokens family{system, system, launcher};
  InterpreterRig interp{family, InterpreterRig::Slot::System};
};

}  // namespace

TEST(VolumeCommand, ReportsSetsAndSteps) {
  // No level means the volume must not be set. Steps are added to the current level and clamped:
  // 0.95 with +10 would be 1.05 and gives 1.0, 0.02 with -5 gives 0.0. "10+" gets the step answer
  // although it starts with a digit.
  struct Case {
    const char16_t* arg;
    double current;
    std::optional<double> level;
    const char* answer;
  } cases[] = {
      {u"", 0.5, std::nullopt, "Volume: 50"},
      {u"", 0.125, std::nullopt, "Volume: 12"},  // halves go to the even neighbour
      {u"", 0.375, std::nullopt, "Volume: 38"},
      {u"+10", 0.5, 0.6, ""},
      {u"+10", 0.95, 1.0, ""},
      {u"-5", 0.02, 0.0, ""},
      {u"- 20", 0.5, 0.3, ""},
      {u"10+", 0.5, std::nullopt, "Volume step range is 0-100"},  // "0+" does not read
      {u"-150", 0.5, std::nullopt, "Volume step range is 0-100"},
      {u"150", 0.5, std::nullopt, "Volume range is 0-100"},
      {u"0.5", 0.5, std::nullopt, "Volume range is 0-100"},
      {u"40", 0.9, 0.4, ""},
      {u" 0 ", 0.9, 0.0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.arg));
    const TVolumeOutcome out = VolumeCommand(c.arg, c.current);
    // Stops the test on a mismatch, because the next check dereferences out.level.
    ASSERT_EQ(out.level.has_value(), c.level.has_value());
    if (c.level) {
      EXPECT_NEAR(*out.level, *c.level, 1e-9);
    }
    EXPECT_EQ(ToUtf8(out.answer), c.answer);
  }
}

TEST(EjectArgument, DriveBeforeTheBlankAndCloseWord) {
  // The drive comes out in lower case and without its colon. A second word of just "c" already
  // closes the tray, while "open" does not.
  struct Case {
    const char16_t* arg;
    const char* drive;
    bool close;
  } cases[] = {
      {u"d:", "d", false}, {u"d", "d", false},      {u"d close", "d", true}, {u"E: Close", "e", true},
      {u"e: c", "e", true}, {u"d open", "d", false}, {u"", "", false},       {u"d ", "d", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.arg));
    const TEjectRequest r = ParseEjectArgument(c.arg);
    EXPECT_EQ(ToUtf8(r.drive), c.drive);
    EXPECT_EQ(r.close, c.close);
  }
}

TEST(SystemTokens, MediaKeysAndWhetherTheLauncherStays) {
  // $PLAY$ and $PAUSE$ press the same key, 179, and differ only in noafter. The $media$ row shows
  // that a token in lower case is accepted too.
  struct Case {
    const char16_t* command;
    const char* key;
    bool noafter;
  } cases[] = {
      {u"$VOLUMEDOWN$", "key:174", true}, {u"$VOLUMEUP$", "key:175", true}, {u"$PAUSE$", "key:179", true},
      {u"$MUTE$", "key:173", true},       {u"$NEXT$", "key:176", true},     {u"$PREV$", "key:177", true},
      {u"$PLAY$", "key:179", false},      {u"$STOP$", "key:178", false},    {u"$media$", "key:181", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.command));
    // A new rig per row starts with an empty log, so the comparison below proves exactly one key
    // press.
    SystemRig rig;
    const auto o = rig.interp.Run(c.command);
    EXPECT_TRUE(o.handled);
    EXPECT_EQ(o.noaftercommand, c.noafter);
    EXPECT_EQ(rig.log, std::vector<std::string>{c.key});
  }
}

TEST(SystemTokens, SystemAndMaintenanceActions) {
  // The forced refresh in $FLUSHUWP$ comes last and brings neither the answer nor the progress
  // timer of $REFRESHINDEX$. In the two-token row, $LOCK$ alone would leave noafter false; one
  // token asking for it sets it for the whole command.
  struct Case {
    const char16_t* command;
    std::vector<std::string> log;
    bool noafter;
  } cases[] = {
      {u"$EMPTYRECYCLEBIN$", {"empty-recycle-bin"}, false},
      {u"$SCREENSAVER$", {"screensaver"}, false},
      {u"$LOCK$", {"lock"}, false},
      {u"$REFRESHINDEX$", {"refresh-index:force", "answer:Started refreshing index..", "progress-timer"}, true},
      {u"$FLUSHUWP$",
       {"answer:Flushing and scanning for UWP Apps", "refresh-uwp", "answer:UWP Apps found: 7",
        "refresh-index:force"},
       true},
      {u"$BACKUP$", {"backup:force", "answer:Backup done (type -folder to see *.bak files)"}, true},
      {u"$DATAFOLDER$", {"launch:C:\\Data\\Quorelix\\|1"}, false},
      // Test order, not writing order: the lock (40) comes before the volume key (55).
      {u"$VOLUMEUP$ $LOCK$", {"lock", "key:175"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.command));
    SystemRig rig;
    const auto o = rig.interp.Run(c.command);
    EXPECT_TRUE(o.handled);
    EXPECT_EQ(o.noaftercommand, c.noafter);
    EXPECT_EQ(rig.log, c.log);
  }
}

// Where no refresh can run (safe mode) the answer says so, and the progress
// display is not started.
TEST(SystemTokens, RefreshThatCannotRunSaysSo) {
  SystemRig rig;
  rig.system.refreshes = false;
  const auto o = rig.interp.Run(u"$REFRESHINDEX$");
  // The token counts as handled even though no refresh started.
  EXPECT_TRUE(o.handled);
  EXPECT_EQ(rig.log, (std::vector<std::string>{"refresh-index:force",
                                                "answer:" + ToUtf8(kIndexNotRefreshedText)}));
}

TEST(SystemTokens, SearchKeepsATypedLineForTheHistory) {
  SystemRig rig;
  auto o = rig.interp.Run(u"$SEARCH$", u"holiday photos");
  EXPECT_EQ(rig.log, std::vector<std::string>{"win+s"});
  EXPECT_FALSE(o.noaddhistory);
  // Blanks alone count as nothing typed, so this run asks to stay out of the history.
  o = rig.interp.Run(u"$SEARCH$", u"  ");
  EXPECT_TRUE(o.noaddhistory);
}

TEST(SystemTokens, VolumeTakesTypedTextElseTheParameters) {
  SystemRig rig;
  rig.system.volume = 0.95;
  rig.interp.Run(u"$VOLUME$", u"+10");
  EXPECT_DOUBLE_EQ(rig.system.volume, 1.0);

  // The next run has no typed text, so these parameters supply the level. The rig passes a pointer
  // to keyword, which is why a change made here reaches the following run.
  rig.interp.keyword.parameters = u"20";
  auto o = rig.interp.Run(u"$VOLUME$");
  EXPECT_TRUE(o.noaftercommand);
  EXPECT_DOUBLE_EQ(rig.system.volume, 0.2);

  // With both sources empty the command only reports the level, here the 0.2 set just before.
  rig.interp.keyword.parameters.clear();
  rig.interp.Run(u"$VOLUME$");
  EXPECT_EQ(rig.launcher.answers.back(), "Volume: 20");

  // Drops the lines of the earlier runs, so the check below also proves that the rejected 150 sets
  // nothing.
  rig.log.clear();
  rig.interp.Run(u"$VOLUME$", u"150");
  EXPECT_EQ(rig.log, std::vector<std::string>{"answer:Volume range is 0-100"});
}

TEST(SystemTokens, EjectOpensOrClosesTheNamedTray) {
  SystemRig rig;
  rig.interp.Run(u"$EJECT$", u"D:");
  rig.interp.Run(u"$EJECT$", u"d close");
  rig.interp.keyword.parameters = u"E: Close";
  rig.interp.Run(u"$EJECT$");
  rig.interp.keyword.parameters.clear();
  // With neither typed text nor parameters the port is still called, as an open request with an
  // empty drive.
  rig.interp.Run(u"$EJECT$");
  // Nothing but a drive letter reaches the device command.
  rig.interp.Run(u"$EJECT$", u"d\"alias");
  rig.interp.Run(u"$EJECT$", u"cd close");
  // Six runs leave four entries: the text with the quote and the two-letter drive cause no call.
  EXPECT_EQ(rig.log, (std::vector<std::string>{"open:d", "close:d", "close:e", "open:"}));
}
