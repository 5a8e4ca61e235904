#include "engine/SwitchTokens.h"

#include <gtest/gtest.h>

#include "engine/TokenFakes.h"

using namespace qx;
using qxtest::InterpreterRig;
using qxtest::RecordingLauncher;

namespace {

struct FakeSwitchUi : SwitchPort {
  explicit FakeSwitchUi(std::vector<std::string>& l, TSettings& s) : log(l), settings(s) {}
  std::vector<std::string>& log;
  TSettings& settings;
  bool commandWindow = true;
  std::optional<String> chosenFile;

  void ShowIfInactive() override { log.push_back("show-if-inactive"); }
  void ApplyDesign() override { log.push_back("design"); }
  void StartConfiguredHooks() override { log.push_back("hooks:" + std::to_string(settings.gamingmode)); }
  void SetIncognitoMode(bool on, bool toast) override {
    settings.incognito = on;
    log.push_back(std::string("incognito:") + (on ? "on" : "off") + (toast ? "+toast" : ""));
  }
  void ShowPinnedToast() override { log.push_back(std::string("pinned-toast:") + (settings.pinnedshow ? "on" : "off")); }
  bool CommandWindowExists() override { return commandWindow; }
  void SetPinImage(bool boundsCheck, const String& previousFile) override {
    log.push_back(std::string("pin-image:") + (settings.pin ? "shown" : "hidden") + (boundsCheck ? "+check" : "") +
                  "|" + ToUtf8(previousFile));
  }
  std::optional<String> ChoosePinFile() override {
    log.push_back("pin-dialog");
    return chosenFile;
  }
};

struct Rig {
  std::vector<std::string> log;
  TSettings settings;
  FakeSwitchUi ui{log, settings};
  RecordingLauncher launcher{log};
  TSwitchTokens family{settings, ui, launcher};
  InterpreterRig interp{family, InterpreterRig::Slot::Switches};

  std::vector<std::string> Run(const String& command, const String& typed = u"") {
    log.clear();
    const auto o = interp.Run(command, typed);
    EXPECT_TRUE(o.handled);
    EXPECT_TRUE(o.noaftercommand);
    return log;
  }
};

using Log = std::vector<std::string>;

}  // namespace

TEST(SwitchTokens, AutoHideTogglesSwitchesAndReports) {
  Rig rig;
  ASSERT_TRUE(rig.settings.hide);
  EXPECT_EQ(rig.Run(u"$SETAUTOHIDE$"),
            (Log{"show-if-inactive", "design", "write", "answer:Auto-hide is disabled"}));
  rig.Run(u"$SETAUTOHIDE$");
  EXPECT_TRUE(rig.settings.hide);
  rig.Run(u"$SETAUTOHIDE$", u"Off");  // capitals count
  EXPECT_FALSE(rig.settings.hide);
  // Another word changes nothing, writes nothing and still reports.
  EXPECT_EQ(rig.Run(u"$SETAUTOHIDE$", u"maybe"), (Log{"answer:Auto-hide is disabled"}));
  // Parameters that say "on" win over whatever is typed.
  rig.interp.keyword.parameters = u"on";
  rig.Run(u"$SETAUTOHIDE$", u"off");
  EXPECT_TRUE(rig.settings.hide);
}

TEST(SwitchTokens, StayOnTopLockWindowAndHoldText) {
  Rig rig;
  EXPECT_EQ(rig.Run(u"$SETSTAYONTOP$", u"on"),
            (Log{"show-if-inactive", "design", "write", "answer:Stay on top is enabled"}));
  EXPECT_TRUE(rig.settings.stayontop);
  EXPECT_EQ(rig.Run(u"$SETLOCKWINDOW$", u"on"), (Log{"write", "answer:Lock window is enabled"}));
  EXPECT_TRUE(rig.settings.lockwindow);
  EXPECT_EQ(rig.Run(u"$HOLDTEXT$"), (Log{"write", "toast:Hold text enabled", "state-panel"}));
  EXPECT_TRUE(rig.settings.holdtext);
}

TEST(SwitchTokens, GamingModes) {
  struct Case {
    const char16_t* command;
    int before;
    const char16_t* typed;
    int after;
    Log log;
  } cases[] = {
      {u"$GAMINGTWICE$", 3, u"", 1,
       {"write", "hooks:1", "toast:Gaming mode press Win twice: enabled", "state-panel"}},
      {u"$GAMINGTWICE$", 1, u"", 0,
       {"write", "hooks:0", "toast:Gaming mode press Win twice: disabled", "state-panel"}},
      {u"$GAMINGTWICESM$", 0, u"", 2,
       {"write", "hooks:2", "toast:Gaming mode press Win twice Start menu: enabled", "state-panel"}},
      // The no-Win-key mode restarts the hooks after its toast.
      {u"$GAMINGWINOFF$", 0, u"", 3, {"write", "toast:Gaming mode no Win key: enabled", "hooks:3", "state-panel"}},
      {u"$GAMINGWINOFF$", 1, u"off", 0, {"write", "hooks:0"}},
      {u"$GAMINGTWICESM$", 3, u"on", 2, {"write", "hooks:2"}},
      {u"$GAMINGTWICE$", 2, u"sometimes", 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.command) + " " + ToUtf8(c.typed) + " from " + std::to_string(c.before));
    Rig rig;
    rig.settings.gamingmode = c.before;
    EXPECT_EQ(rig.Run(c.command, c.typed), c.log);
    EXPECT_EQ(rig.settings.gamingmode, c.after);
  }
}

TEST(SwitchTokens, Incognito) {
  struct Case {
    const char16_t* typed;
    bool before;
    bool after;
    const char* config;
    Log log;
  } cases[] = {
      {u"on,3 7", false, true, "3 7", {"incognito:on"}},
      {u"OFF", true, false, "1", {"incognito:off"}},
      {u"", false, true, "1", {"incognito:on+toast"}},
      {u"?", true, true, "1", {"toast:Incognito mode: enabled, config: 1"}},
      {u"?,all", false, false, "all", {"toast:Incognito mode: disabled, config: all"}},
      {u"12c", false, false, "12c", {"toast:Incognito config updated: 12c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.typed));
    Rig rig;
    rig.settings.incognito = c.before;
    EXPECT_EQ(rig.Run(u"$INCOGNITO$", c.typed), c.log);
    EXPECT_EQ(rig.settings.incognito, c.after);
    EXPECT_EQ(ToUtf8(rig.settings.incognitoconfig), c.config);
  }
}

TEST(SwitchTokens, IncognitoConfigIsCutAtFiftyCharacters) {
  const TSwitchWithConfig split = SplitSwitchConfig(u" on ," + String(60, u'x'));
  EXPECT_EQ(split.command, u"on");
  EXPECT_EQ(split.config, String(50, u'x'));
}

TEST(SwitchTokens, ShowPinned) {
  Rig rig;
  ASSERT_TRUE(rig.settings.pinnedshow);
  EXPECT_EQ(rig.Run(u"$SHOWPINNED$"), (Log{"pinned-toast:off"}));
  EXPECT_EQ(rig.Run(u"$SHOWPINNED$", u"on,ignored"), (Log{"pinned-toast:on"}));
  EXPECT_EQ(rig.Run(u"$SHOWPINNED$", u"?"), (Log{"toast:Show pinned: on"}));
  EXPECT_EQ(rig.Run(u"$SHOWPINNED$", u"later"), Log{});
  EXPECT_TRUE(rig.settings.pinnedshow);
}

TEST(SwitchTokens, AutoCenterRemembersTheModeItSwitchedOff) {
  Rig rig;
  rig.settings.center = 3;
  EXPECT_EQ(rig.Run(u"$SETAUTOCENTER$", u"off"), (Log{"write", "answer:Auto-center is disabled"}));
  EXPECT_EQ(rig.settings.center, 0);
  // A second "off" must not make the remembered mode 0.
  rig.Run(u"$SETAUTOCENTER$", u"off");
  EXPECT_EQ(rig.Run(u"$SETAUTOCENTER$", u"on"), (Log{"write", "answer:Auto-center is enabled"}));
  EXPECT_EQ(rig.settings.center, 3);
  rig.Run(u"$SETAUTOCENTER$");
  EXPECT_EQ(rig.settings.center, 0);

  Rig fresh;  // the first switch-on after start selects mode 2
  fresh.Run(u"$SETAUTOCENTER$");
  EXPECT_EQ(fresh.settings.center, 2);
}

TEST(SwitchTokens, TextSetters) {
  Rig rig;
  EXPECT_EQ(rig.Run(u"$SETDEFBROWSER$", u"?"), (Log{"answer:No default browser is defined"}));
  EXPECT_EQ(rig.Run(u"$SETDEFBROWSER$", u"!C:\\Apps\\Web.exe"), (Log{"clear-input", "write"}));
  EXPECT_EQ(rig.settings.browser, u"C:\\Apps\\Web.exe");
  EXPECT_EQ(rig.Run(u"$SETDEFBROWSER$", u"?"), (Log{"answer:C:\\Apps\\Web.exe"}));
  // Empty typed text and empty parameters clear the setting, with an answer.
  EXPECT_EQ(rig.Run(u"$SETDEFBROWSER$"), (Log{"answer:Default browser updated.", "write"}));
  EXPECT_TRUE(rig.settings.browser.empty());

  // Parameters stand in for empty typed text, lower-cased; typed text keeps its case.
  rig.interp.keyword.parameters = u"D:\\Tools\\FM.exe";
  EXPECT_EQ(rig.Run(u"$SETDEFEXPLORER$"), (Log{"answer:Default file explorer updated.", "write"}));
  EXPECT_EQ(rig.settings.explore, u"d:\\tools\\fm.exe");
  rig.interp.keyword.parameters.clear();
  EXPECT_EQ(rig.Run(u"$SETDEFEXPLORER$", u"?"), (Log{"answer:d:\\tools\\fm.exe"}));

  EXPECT_EQ(rig.Run(u"$SETOPENTEXTKEYWORD$"), (Log{"answer:Current keyword: google"}));
  EXPECT_EQ(rig.Run(u"$SETOPENTEXTKEYWORD$", u"Wiki"), (Log{"answer:Open text keyword updated (Wiki)", "write"}));
  EXPECT_EQ(rig.settings.fastsearch, u"Wiki");
  rig.settings.fastsearch.clear();
  EXPECT_EQ(rig.Run(u"$SETOPENTEXTKEYWORD$", u"?"), (Log{"answer:No keyword defined for open text"}));
}

TEST(SwitchTokens, PinPicture) {
  Rig rig;
  EXPECT_EQ(rig.Run(u"$PIN$", u"On"), (Log{"pin-image:shown|"}));
  EXPECT_TRUE(rig.settings.pin);
  EXPECT_EQ(rig.Run(u"$PIN$", u"off"), (Log{"pin-image:hidden|"}));
  EXPECT_FALSE(rig.settings.pin);

  rig.settings.pinfile = u"old.png";
  EXPECT_EQ(rig.Run(u"$PIN$", u"on "), (Log{"pin-dialog"}));  // cancelled: nothing changes
  EXPECT_FALSE(rig.settings.pin);
  EXPECT_EQ(rig.settings.pinfile, u"old.png");

  rig.ui.chosenFile = u"new.jpg";
  EXPECT_EQ(rig.Run(u"$PIN$"), (Log{"pin-dialog", "pin-image:shown+check|old.png"}));
  EXPECT_EQ(rig.settings.pinfile, u"new.jpg");

  rig.ui.commandWindow = false;
  EXPECT_EQ(rig.Run(u"$PIN$", u"x"), (Log{"message:Pin image only works with a visible list enabled."}));
  rig.Run(u"$PIN$", u"off");
  EXPECT_FALSE(rig.settings.pin);
}
