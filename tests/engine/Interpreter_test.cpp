#include "engine/Interpreter.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/TokenFakes.h"

using namespace qx;

namespace {

std::string Name(TInternalToken id) { return ToUtf8(InternalTests()[static_cast<size_t>(id)].tokens[0]); }

// Shared by the families of one interpreter: which test ran, in order, with
// the argument it saw.
struct Journal {
  std::vector<std::string> calls;
  std::vector<std::string> arguments;
  std::vector<std::string> seconds;
};

// A family that records its calls and answers what the test asks for, by
// default "handled" with the no-after-command flag unchanged.
struct RecordingFamily : InternalTokenFamily {
  RecordingFamily(Journal& j, std::string n) : journal(j), name(std::move(n)) {}
  Journal& journal;
  std::string name;
  std::map<TInternalToken, TTokenResult> answers;
  std::map<TInternalToken, String> rewrite;  // replaces the working argument

  TTokenResult Run(TTokenCall& call) override {
    journal.calls.push_back(name + ":" + Name(call.token));
    journal.arguments.push_back(ToUtf8(call.argument));
    journal.seconds.push_back(ToUtf8(call.second));
    if (auto it = rewrite.find(call.token); it != rewrite.end()) call.argument = it->second;
    if (auto it = answers.find(call.token); it != answers.end()) return it->second;
    return TTokenResult::Done();
  }
};

struct RecordingUi : InterpreterUiPort {
  int hides = 0;
  std::vector<std::string> errors;
  void HideDropDownList() override { ++hides; }
  void ShowError(const String& text) override { errors.push_back(ToUtf8(text)); }
};

struct Outcome {
  bool handled = false;
  bool noaddhistory = false;
  bool noaftercommand = false;
};

struct Rig {
  Journal journal;
  RecordingFamily window{journal, "window"}, system{journal, "system"}, switches{journal, "switches"},
      clipboard{journal, "clipboard"}, browser{journal, "browser"}, answers{journal, "answers"},
      timing{journal, "timing"};
  RecordingUi ui;
  SubstitutePorts noPorts;  // action tokens in parameters vanish without acting
  TExeWord keyword;
  TInternalCommands interpreter{Ports()};

  InterpreterPorts Ports() {
    InterpreterPorts p;
    p.ui = &ui;
    p.window = &window;
    p.system = &system;
    p.switches = &switches;
    p.clipboard = &clipboard;
    p.browser = &browser;
    p.answers = &answers;
    p.timing = &timing;
    p.substitute = &noPorts;
    return p;
  }

  Outcome Run(const String& command, const String& typed = u"", bool forcebrowser = false) {
    Outcome o;
    o.handled = interpreter.CheckDoInternalCMD(command, typed, o.noaddhistory, o.noaftercommand, false, &keyword,
                                               forcebrowser);
    return o;
  }
};

}  // namespace

TEST(InternalCommands, EveryTestRunsItsOwnFamily) {
  // A command made of one token runs that test alone; the mouse read-out is
  // the one token that also satisfies an earlier test.
  for (const TInternalTest& test : InternalTests()) {
    Rig rig;
    String command(test.tokens[0]);
    if (command.back() != u'$') command += u'$';
    if (test.match == TTokenMatch::WholeBlock) command += u"x" + String(test.tokens[0]);
    rig.Run(command);
    std::vector<std::string> expected;
    if (test.id == TInternalToken::GetMousePosColor) expected.push_back("window:$GETMOUSEPOS");
    const char* family = nullptr;
    switch (test.family) {
      case TTokenFamily::Window: family = "window"; break;
      case TTokenFamily::System: family = "system"; break;
      case TTokenFamily::Switches: family = "switches"; break;
      case TTokenFamily::Clipboard: family = "clipboard"; break;
      case TTokenFamily::Browser: family = "browser"; break;
      case TTokenFamily::Answers: family = "answers"; break;
      case TTokenFamily::Timing: family = "timing"; break;
      default: break;  // carried out by the interpreter itself
    }
    if (family) expected.push_back(std::string(family) + ":" + Name(test.id));
    EXPECT_EQ(rig.journal.calls, expected) << ToUtf8(command);
  }
}

TEST(InternalCommands, RunInTestOrderWhateverTheirPlaceInTheCommand) {
  Rig rig;
  rig.Run(u"$VolumeUp$ $time$ $SETPOS$ $Lock$");
  EXPECT_EQ(rig.journal.calls,
            (std::vector<std::string>{"answers:$TIME$", "system:$LOCK$", "system:$VOLUMEUP$", "window:$SETPOS$"}));
}

TEST(InternalCommands, ResultFlags) {
  struct Case {
    const char16_t* command;
    const char16_t* typed;
    Outcome expected;
  };
  const Case cases[] = {
      {u"notepad.exe", u"", {false, false, false}},
      {u"$TIME$", u"", {true, true, true}},
      // Declined tokens are left to the launch routine ...
      {u"$URLTOINPUT$https://example.org", u"", {false, false, true}},
      {u"$GRABTOLIST$ipconfig", u"", {false, false, true}},
      {u"$B$https://example.org", u"", {false, false, true}},
      // ... unless a later test handles the command: the last one decides.
      {u"$URLTOINPUT$ $LOCK$", u"", {true, true, true}},
      {u"$TIME$ $URLTOINPUT$", u"", {false, false, true}},
      // The browser-control group keeps the line out of the history.
      {u" $BROWSEREND$ ", u"", {false, true, true}},
      {u"$BROWSERTOGGLE$ https://example.org", u"", {false, true, true}},
      {u"$BROWSERBACK$", u"", {true, true, true}},
      // A search with text keeps the line for the history, unless the keyword exits.
      {u"$SEARCH$", u"cats", {true, false, false}},
      {u"$SEARCH$", u"  ", {true, true, false}},
      {u"$SEARCH$ $EXIT$", u"cats", {true, true, true}},
      {u"$EXIT$", u"", {true, true, true}},
      {u"notepad $EXIT$", u"", {true, true, true}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.answers.answers[TInternalToken::Time] = TTokenResult::Done(TNoAfter::SetTrue);
    rig.browser.answers[TInternalToken::BrowserBack] = TTokenResult::Done(TNoAfter::SetTrue);
    const Outcome o = rig.Run(c.command, c.typed);
    EXPECT_EQ(o.handled, c.expected.handled) << ToUtf8(c.command);
    EXPECT_EQ(o.noaddhistory, c.expected.noaddhistory) << ToUtf8(c.command);
    EXPECT_EQ(o.noaftercommand, c.expected.noaftercommand) << ToUtf8(c.command);
    // The drop-down list goes whenever the launcher stays as it is.
    EXPECT_EQ(rig.ui.hides, c.expected.noaftercommand ? 1 : 0) << ToUtf8(c.command);
  }
}

TEST(InternalCommands, SpecialMatchRules) {
  struct Case {
    const char16_t* command;
    bool forcebrowser;
    std::vector<std::string> calls;
    bool handled;
  };
  const Case cases[] = {
      {u"$M$", false, {"window:$M$"}, true},
      {u"$m$", false, {"window:$M$"}, true},
      {u"$M$ ", false, {}, false},
      {u"$GW$ $WCLOSE$", false, {"window:$WCLOSE$"}, true},
      {u"$SOUND$c:\\a.wav$SOUND$ ", false, {"timing:$SOUND$"}, true},
      {u"$SOUND$c:\\a.wav$SOUND$ notepad", false, {}, false},
      {u"$SOUND$c:\\a.wav", false, {}, false},
      {u"x $BROWSEREND$", false, {}, false},
      {u"go $BROWSERTOGGLE$", false, {}, false},
      {u"$GETMOUSEPOSCOLOR$", false, {"window:$GETMOUSEPOS", "window:$GETMOUSEPOSCOLOR"}, true},
      {u"$shutdown$", false, {}, true},
      {u"https://example.org", true, {}, false},
  };
  for (const Case& c : cases) {
    Rig rig;
    const Outcome o = rig.Run(c.command, u"", c.forcebrowser);
    EXPECT_EQ(rig.journal.calls, c.calls) << ToUtf8(c.command);
    EXPECT_EQ(o.handled, c.handled) << ToUtf8(c.command);
  }
  // Forcing the internal browser declines the command like a browser token.
  Rig rig;
  const Outcome o = rig.Run(u"https://example.org", u"", true);
  EXPECT_TRUE(o.noaftercommand);
}

TEST(InternalCommands, ArgumentRulesShareOneWorkingArgument) {
  {
    // A switch lower-cases and trims the typed text; the tests before it see
    // it as typed, the tests after it as the switch left it.
    Rig rig;
    rig.Run(u"$TIME$ $SETAUTOHIDE$ $SENDTEXT$", u"  On ");
    EXPECT_EQ(rig.journal.arguments, (std::vector<std::string>{"  On ", "on", "on"}));
  }
  {
    // Parameters that substitute to text override whatever is typed.
    Rig rig;
    rig.keyword.parameters = u"off";
    rig.Run(u"$SETAUTOHIDE$", u"on");
    EXPECT_EQ(rig.journal.arguments, (std::vector<std::string>{"off"}));
  }
  {
    // The typed text goes into the parameters' placeholder, lower-cased;
    // the timing tokens do not trim.
    Rig rig;
    rig.keyword.parameters = u"$P$ Tea";
    rig.Run(u"$TIMER$", u"5 ");
    EXPECT_EQ(rig.journal.arguments, (std::vector<std::string>{"5  tea"}));
  }
  {
    // Keys keep case and blanks; parameters without a placeholder replace the text.
    Rig rig;
    rig.keyword.parameters = u"CTRL, A";
    rig.Run(u"$SENDKEYS$", u"x");
    EXPECT_EQ(rig.journal.arguments, (std::vector<std::string>{"CTRL, A"}));
  }
  {
    // Empty parameters leave the typed text.
    Rig rig;
    rig.Run(u"$WCENTER$", u"  2 ");
    EXPECT_EQ(rig.journal.arguments, (std::vector<std::string>{"  2 "}));
  }
  {
    // A family that replaces the argument (typed macros) passes it on.
    Rig rig;
    rig.clipboard.rewrite[TInternalToken::SendText] = u"expanded";
    rig.Run(u"$SENDTEXT$ $SENDTEXT2$", u"raw");
    EXPECT_EQ(rig.journal.arguments, (std::vector<std::string>{"raw", "expanded"}));
  }
  {
    // The second argument: the parameters with "$P$" removed, for the tokens that take one.
    Rig rig;
    rig.keyword.parameters = u"$P$100,200";
    rig.Run(u"$WLEFT$ $WINFO$", u"left");
    EXPECT_EQ(rig.journal.arguments, (std::vector<std::string>{"left", "left"}));
    EXPECT_EQ(rig.journal.seconds, (std::vector<std::string>{"", "100,200"}));
  }
}

TEST(InternalCommands, EveryFamilyIsRequired) {
  Rig rig;
  const std::pair<const char*, void (*)(InterpreterPorts&)> missing[] = {
      {"ui", [](InterpreterPorts& p) { p.ui = nullptr; }},
      {"window", [](InterpreterPorts& p) { p.window = nullptr; }},
      {"system", [](InterpreterPorts& p) { p.system = nullptr; }},
      {"switches", [](InterpreterPorts& p) { p.switches = nullptr; }},
      {"clipboard", [](InterpreterPorts& p) { p.clipboard = nullptr; }},
      {"browser", [](InterpreterPorts& p) { p.browser = nullptr; }},
      {"answers", [](InterpreterPorts& p) { p.answers = nullptr; }},
      {"timing", [](InterpreterPorts& p) { p.timing = nullptr; }},
  };
  for (const auto& [name, clear] : missing) {
    InterpreterPorts ports = rig.Ports();
    clear(ports);
    EXPECT_THROW(TInternalCommands{ports}, std::invalid_argument) << name;
  }
  // The substitution ports may be left to the installed ones.
  InterpreterPorts installed = rig.Ports();
  installed.substitute = nullptr;
  EXPECT_NO_THROW(TInternalCommands{installed});
}

TEST(InternalCommands, DeclinedLastTestLeavesTheCommandToTheLaunch) {
  Rig rig;
  rig.window.answers[TInternalToken::WClose] = TTokenResult::NotHandled();
  EXPECT_TRUE(rig.Run(u"$TIME$").handled);
  // The window test runs last and reports that nothing was done.
  const Outcome o = rig.Run(u"$TIME$ $WCLOSE$");
  EXPECT_FALSE(o.handled);
  EXPECT_FALSE(o.noaddhistory);
  EXPECT_EQ(rig.journal.calls, (std::vector<std::string>{"answers:$TIME$", "answers:$TIME$", "window:$WCLOSE$"}));
  // A missing keyword counts as one without parameters.
  bool noaddhistory = false, noaftercommand = false;
  EXPECT_TRUE(
      rig.interpreter.CheckDoInternalCMD(u"$TIME$", u"", noaddhistory, noaftercommand, false, nullptr, false));
}

TEST(InternalCommands, FamilyMaySetTheAfterCommandStepBack) {
  Rig rig;
  rig.answers.answers[TInternalToken::Time] = TTokenResult::Done(TNoAfter::SetTrue);
  rig.window.answers[TInternalToken::WFindActive] = {false, TNoAfter::SetFalse, {}};
  const Outcome o = rig.Run(u"$TIME$ $WFINDACTIVE$calc$WFINDACTIVE$ calc.exe");
  EXPECT_FALSE(o.handled);
  EXPECT_FALSE(o.noaftercommand);
  EXPECT_EQ(rig.ui.hides, 0);
}

TEST(InternalCommands, ConversionErrorStopsTheCommand) {
  Rig rig;
  rig.answers.answers[TInternalToken::Password] = TTokenResult::ConversionError(u"abc");
  const Outcome o = rig.Run(u"$SHOWIP$ $PASSWORD$ $TIME$ $LOCK$", u"abc");
  EXPECT_EQ(rig.journal.calls, (std::vector<std::string>{"answers:$SHOWIP$", "answers:$PASSWORD$"}));
  EXPECT_TRUE(o.handled);  // nothing is launched
  EXPECT_TRUE(o.noaftercommand);
  EXPECT_TRUE(o.noaddhistory);
  EXPECT_EQ(rig.ui.errors, (std::vector<std::string>{"'abc' is not a valid integer value"}));
  EXPECT_EQ(rig.ui.hides, 0);
  EXPECT_TRUE(rig.interpreter.LastCommandFailed());

  // A power command armed before the error is not carried out.
  rig.system.answers[TInternalToken::Volume] = TTokenResult::ConversionError(u"loud");
  const Outcome armed = rig.Run(u"$SHUTDOWN$ $VOLUME$", u"loud");
  EXPECT_TRUE(armed.handled);
  EXPECT_TRUE(rig.interpreter.LastCommandFailed());
  EXPECT_FALSE(rig.interpreter.DeferredCommandWaiting());

  // The next command that runs through is not failed.
  rig.Run(u"$SHOWIP$");
  EXPECT_FALSE(rig.interpreter.LastCommandFailed());
}

TEST(InternalCommands, PowerCommandsWaitForTheAfterTimer) {
  Rig rig;
  EXPECT_FALSE(rig.interpreter.DeferredCommandWaiting());
  const Outcome o = rig.Run(u"$Hibernate$ now", u"x");
  EXPECT_TRUE(o.handled);
  EXPECT_FALSE(o.noaftercommand);  // the launcher hides as after any command
  EXPECT_TRUE(o.noaddhistory);
  EXPECT_TRUE(rig.journal.calls.empty());
  EXPECT_TRUE(rig.interpreter.DeferredCommandWaiting());
  EXPECT_EQ(ToUtf8(rig.interpreter.TakePendingPowerCommand()), "$HIBERNATE$ NOW");
  EXPECT_FALSE(rig.interpreter.DeferredCommandWaiting());
  // A later run without a power token leaves a stored command alone.
  rig.Run(u"$LOGOFF$");
  rig.Run(u"$TIME$");
  EXPECT_EQ(ToUtf8(rig.interpreter.TakePendingPowerCommand()), "$LOGOFF$");
}

TEST(InternalCommands, FamiliesShareTheInterpreterState) {
  struct CenterFamily : InternalTokenFamily {
    TTokenResult Run(TTokenCall& call) override {
      call.state.RememberedCenterMode = 3;
      return TTokenResult::Done();
    }
  } center;
  qxtest::RecordingInterpreterUi ui;
  InterpreterPorts ports;
  ports.ui = &ui;
  ports.switches = &center;
  TInternalCommands interpreter(qxtest::WithDecliningFamilies(ports));
  EXPECT_EQ(interpreter.State().RememberedCenterMode, 2);
  bool a = false, b = false;
  interpreter.CheckDoInternalCMD(u"$SETAUTOCENTER$", u"", a, b, false, nullptr, false);
  EXPECT_EQ(interpreter.State().RememberedCenterMode, 3);
}
