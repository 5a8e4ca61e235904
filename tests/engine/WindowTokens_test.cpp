/*
 * Sends whole commands through the interpreter and checks what the window tokens make of them. A
 * command goes from TInternalCommands to TWindowTokens, from there to TWindowControl or straight
 * to a port, and ends in the log, the answers or the memo of the desktop in memory. The tests look
 * at those and at two flags: whether the command counts as handled, and whether noaftercommand was
 * set. Input is either typed text or the parameters of the keyword, which stay set from one run to
 * the next until a test changes them.
 */
#include "engine/WindowTokens.h"

#include <gtest/gtest.h>

#include "engine/TokenFakes.h"
#include "engine/WindowControlFakes.h"

using namespace qx;
using qxtest::FakeDesktop;
using qxtest::RectText;
using Log = std::vector<std::string>;

namespace {

struct Ui : InterpreterUiPort {
  std::vector<std::string> errors;
  void HideDropDownList() override {}
  // Number errors end up here as text, so a test can compare the whole message.
  void ShowError(const String& text) override { errors.push_back(ToUtf8(text)); }
};

// What one run reports: the return value of the interpreter and the flag it sets through a
// reference.
struct Outcome {
  bool handled = false;
  bool noaftercommand = false;
};

// The real interpreter with the window family on a desktop in memory.
struct WindowTokensTest : ::testing::Test {
  FakeDesktop desk;
  TSettings settings;
  TWindowControl control{desk, &desk, settings};
  // The one fake fills the four ports after the control, so the actions of tokens and control
  // share a log.
  TWindowTokens tokens{WindowTokenPorts{&control, &desk, &desk, &desk, &desk}};
  Ui ui;
  SubstitutePorts noPorts;
  TExeWord keyword;
  TInternalCommands interpreter{Ports()};

  // Called while the interpreter member is being built, so ui, tokens and noPorts must be declared
  // above it: their addresses are taken here.
  InterpreterPorts Ports() {
    InterpreterPorts p;
    p.ui = &ui;
    p.window = &tokens;
    p.substitute = &noPorts;
    return qxtest::WithDecliningFamilies(p);
  }

  void SetUp() override {
    settings.autodropdown = false;
    desk.AddWindow(1, 100, 100, 800, 600, 10, u"Untitled - Notepad", u"Notepad");
    // The tokens act on the previous foreground window, so without this line they would have no
    // target.
    desk.prev = 1;
  }

  Outcome Run(const String& command, const String& typed = u"") {
    Outcome o;
    bool noaddhistory = false;
    // The keyword is passed by address, so a test sets its parameters before calling Run. The
    // history flag is not looked at.
    o.handled = interpreter.CheckDoInternalCMD(command, typed, noaddhistory, o.noaftercommand, false, &keyword, false);
    return o;
  }
};

TEST_F(WindowTokensTest, ShowStateTokensActOnThePreviousWindow) {
  struct Case {
    const char16_t* command;
    Log actions;
  };
  // Token names are read without regard to case. The two axis tokens restore the window before
  // they move it, so the stretch starts from its normal place.
  const Case cases[] = {
      {u"$WCLOSE$", {"close 1"}},
      {u"$WMAXIMIZE$", {"maximized 1"}},
      {u"$wminimize$", {"minimized 1"}},
      {u"$WRESTORE$", {"restore 1"}},
      {u"$WOPEN$", {"normal 1"}},
      {u"$WMAXHEIGHT$", {"restore 1", "move 1 100,0 800x1040"}},
      {u"$WMAXWIDTH$", {"restore 1", "move 1 0,100 1920x600"}},
  };
  for (const auto& c : cases) {
    desk.log.clear();
    desk.windows[1].outer = desk.windows[1].normal = RectAt(100, 100, 800, 600);
    const Outcome o = Run(c.command);
    EXPECT_TRUE(o.handled) << ToUtf8(c.command);
    EXPECT_FALSE(o.noaftercommand) << ToUtf8(c.command);
    EXPECT_EQ(desk.log, c.actions) << ToUtf8(c.command);
  }
}

TEST_F(WindowTokensTest, WithoutATargetNothingHappensButTheCommandCountsAsDone) {
  // No window has this handle. Asking for the target clears it to 0, which the last check
  // confirms. The missing target decides before the text is read: "abc" makes $WCENTER$ unhandled
  // when there is a window, but not here.
  desk.prev = 55;  // closed meanwhile
  for (const char16_t* command : {u"$WCLOSE$", u"$WARRANGE$", u"$WLEFT$", u"$WCENTER$"}) {
    const Outcome o = Run(command, u"abc");
    EXPECT_TRUE(o.handled) << ToUtf8(command);
    EXPECT_FALSE(o.noaftercommand) << ToUtf8(command);
  }
  EXPECT_TRUE(desk.log.empty());
  EXPECT_TRUE(desk.answers.empty());
  EXPECT_EQ(desk.prev, 0u);
}

TEST_F(WindowTokensTest, ArrangeUsesTypedTextThenParametersElseAnswersTheGeometry) {
  Outcome o = Run(u"$WARRANGE$", u"400,300,10,20");
  EXPECT_EQ(RectText(desk.Where(1)), "10,20 416x339");
  EXPECT_FALSE(o.noaftercommand);

  // Nothing is typed in the next run, so the parameters supply the size. The position 10,20 is
  // kept from the run before.
  keyword.parameters = u"800x600";
  Run(u"$WRESIZE$");
  EXPECT_EQ(RectText(desk.Where(1)), "10,20 816x639");

  // With neither text nor parameters the token turns from an action into a question: it answers
  // the outer size and place, and sets noaftercommand.
  keyword.parameters.clear();
  o = Run(u"$WRESIZE$");
  EXPECT_TRUE(o.handled);
  EXPECT_TRUE(o.noaftercommand);
  EXPECT_EQ(desk.answers, Log{"816,639,10,20,1"});
}

TEST_F(WindowTokensTest, InfoDescribesSelfATypedHandleOrThePreviousWindow) {
  // The "self" case asks for the main window handle, which the fake does not know until it is
  // added here. An own window may be described, although it may not be moved.
  desk.AddWindow(7777, 0, 0, 400, 60, 20, u"Quorelix", u"TMainform").own = true;
  EXPECT_TRUE(Run(u"$WINFO$", u"Self").noaftercommand);
  // A typed 0 is a handle like any other number and does not fall back to the previous window.
  EXPECT_TRUE(Run(u"$WINFO$", u"0").handled);
  desk.prev = 55;  // gone, but described as stored
  Run(u"$WINFO$");
  ASSERT_EQ(desk.memo.size(), 3u);
  EXPECT_EQ(desk.memo[0].substr(0, 48), "WindowHandle: 7777\r\nWindowTitle: Quorelix\r\nWindo");
  EXPECT_EQ(desk.memo[1], "No previous window detected.");
  EXPECT_EQ(desk.memo[2], "No such window (WindowHandle: 55).");
}

TEST_F(WindowTokensTest, HandleBringsATypedHandleToTheFront) {
  // Handle 123 is not among the windows, yet it is passed on, so the token does not check it
  // first. Text that is not a number does nothing.
  Outcome o = Run(u"$WHANDLE$", u"123");
  EXPECT_TRUE(o.handled);
  EXPECT_TRUE(o.noaftercommand);
  Run(u"$WHANDLE$", u"abc");
  EXPECT_EQ(desk.log, Log{"front 123"});
}

TEST_F(WindowTokensTest, LauncherGeometryToken) {
  desk.launcher = RectAt(100, 100, 400, 60);
  Outcome o = Run(u"$WQUORELIX$");
  EXPECT_TRUE(o.noaftercommand);
  EXPECT_EQ(desk.answers, Log{"380,300,100,100,1"});

  // With a spec the launcher is moved instead of described, so the number of answers stays at one.
  Run(u"$WQUORELIX$", u"500,330,10,10,2");
  EXPECT_EQ(desk.log.back(), "launcher at 1930,10");
  EXPECT_EQ(desk.answers.size(), 1u);
}

TEST_F(WindowTokensTest, DockTokensAndTheirNumberError) {
  Run(u"$WLEFT$", u"40");
  EXPECT_EQ(RectText(desk.Where(1)), "0,100 768x600");
  // Starts from the result of the dock before, hence the width of 768. Half of 1080 is 540, and
  // 1040 - 540 = 500 is the top.
  Run(u"$WBOTTOM$", u"50");
  EXPECT_EQ(RectText(desk.Where(1)), "0,500 768x540");

  desk.log.clear();
  const Outcome o = Run(u"$WRIGHT$ $SETPOS$", u"abc");
  EXPECT_TRUE(o.handled);  // nothing is launched
  EXPECT_EQ(ui.errors, Log{"'abc' is not a valid integer value"});
  EXPECT_TRUE(desk.log.empty());  // and the tests after it do not run
}

TEST_F(WindowTokensTest, CenterTakesAMonitorNumber) {
  Run(u"$WCENTER$");
  EXPECT_EQ(RectText(desk.Where(1)), "560,220 800x600");  // the nearest monitor
  Run(u"$WCENTER$", u"2");
  EXPECT_EQ(RectText(desk.Where(1)), "2160,192 800x600");

  // The window already stands in the centre of monitor 2, so without this reset the parameter
  // could fail unnoticed.
  desk.windows[1].outer = desk.windows[1].normal = RectAt(100, 100, 800, 600);
  keyword.parameters = u"2";
  Run(u"$WCENTER$");
  EXPECT_EQ(RectText(desk.Where(1)), "2160,192 800x600");

  keyword.parameters.clear();
  desk.log.clear();
  // A bad monitor number leaves the command unhandled and shows no action, unlike a bad number for
  // a dock token, which is reported and counts as handled.
  EXPECT_FALSE(Run(u"$WCENTER$", u"abc").handled);
  EXPECT_TRUE(desk.log.empty());
  // Nor does it undo what a token before it handled: nothing is launched.
  EXPECT_TRUE(Run(u"$WMAXIMIZE$ $WCENTER$", u"abc").handled);
  EXPECT_EQ(desk.log, Log{"maximized 1"});
}

TEST_F(WindowTokensTest, FindBlocks) {
  struct Case {
    const char16_t* command;
    bool handled;
    Log actions;
  };
  // The text between the two equal tokens is the search pattern. A match makes the command
  // handled, so the program after the block is not started. With no match and nothing after the
  // block there is nothing left to launch, and the command is handled as well.
  const Case cases[] = {
      {u"$WFINDACTIVE$untitled$WFINDACTIVE$", true, {"front 1"}},
      {u"$WFINDCLOSE$class,notepad$WFINDCLOSE$", true, {"close 1"}},
      {u"$WFINDACTIVE$untitled$WFINDACTIVE$ c:\\apps\\editor.exe", true, {"front 1"}},
      // No match: the program after the block is left to the launch routine.
      {u"$WFINDACTIVE$zzz$WFINDACTIVE$ c:\\apps\\editor.exe", false, {}},
      {u"$WFINDACTIVE$zzz$WFINDACTIVE$", true, {}},
  };
  for (const auto& c : cases) {
    desk.log.clear();
    const Outcome o = Run(c.command);
    EXPECT_EQ(o.handled, c.handled) << ToUtf8(c.command);
    EXPECT_FALSE(o.noaftercommand) << ToUtf8(c.command);
    EXPECT_EQ(desk.log, c.actions) << ToUtf8(c.command);
  }
}

TEST_F(WindowTokensTest, MouseReadOutsAnswerInTheInputLine) {
  desk.pixels[{12, 34}] = 0x0000FF;
  const Outcome o = Run(u"$GETMOUSEPOSCOLOR$");
  EXPECT_TRUE(o.noaftercommand);
  // Both read-outs run; the colour is what stays.
  EXPECT_EQ(desk.answers, (Log{"12,34", "R=255 G=0 B=0 - #FF0000"}));

  desk.answers.clear();
  // The typed text matters to the colour only. The position has been answered by the time "x" is
  // found to be bad, so one answer and one error remain.
  Run(u"$GETMOUSEPOSCOLOR$", u"x,1");
  EXPECT_EQ(desk.answers, Log{"12,34"});
  EXPECT_EQ(ui.errors, Log{"'x' is not a valid integer value"});
}

TEST_F(WindowTokensTest, MouseMovesAndClicks) {
  struct Case {
    const char16_t* command;
    const char16_t* typed;
    const char16_t* parameters;
    Log actions;
  };
  // Typed text comes first, then the parameters. A click needs a full position, so a single number
  // neither moves the mouse nor clicks, but the command still counts as handled.
  const Case cases[] = {
      {u"$SETMOUSEPOS$", u"5,6", u"", {"cursor 5,6"}},
      {u"$SETMOUSEPOS$", u"", u"3,4", {"cursor 3,4"}},
      {u"$MOUSECLICK$", u"1,2", u"", {"cursor 1,2", "click left"}},
      {u"$MOUSELEFTCLICK$", u"1,2", u"", {"cursor 1,2", "click left"}},
      {u"$MOUSERIGHTCLICK$", u"1,2", u"", {"cursor 1,2", "click right"}},
      {u"$MOUSERIGHTCLICK$", u"1", u"", {}},
  };
  for (const auto& c : cases) {
    desk.log.clear();
    keyword.parameters = c.parameters;
    const Outcome o = Run(c.command, c.typed);
    EXPECT_TRUE(o.handled);
    EXPECT_FALSE(o.noaftercommand);
    EXPECT_EQ(desk.log, c.actions) << ToUtf8(c.command) << " " << ToUtf8(c.typed);
  }
}

TEST_F(WindowTokensTest, SetPosMovesTheLauncherOnlyForTwoNumbers) {
  struct Case {
    const char16_t* typed;
    const char16_t* parameters;
    Log actions;
  };
  // The numbers are screen coordinates and may be negative. This token is stricter than the mouse
  // position, which ignores a third item: here "10,20,30" moves nothing. -20000 means "not given"
  // and is refused too.
  const Case cases[] = {
      {u"10,20", u"", {"launcher at 10,20"}},
      {u"-5,7", u"", {"launcher at -5,7"}},
      {u"", u"30,40", {"launcher at 30,40"}},
      {u"100,", u"", {}},
      {u"a,5", u"", {}},
      {u"10,20,30", u"", {}},
      {u"-20000,5", u"", {}},
  };
  for (const auto& c : cases) {
    desk.log.clear();
    keyword.parameters = c.parameters;
    const Outcome o = Run(u"$SETPOS$", c.typed);
    EXPECT_TRUE(o.handled);
    // Set even when the text was refused and nothing moved.
    EXPECT_TRUE(o.noaftercommand);
    EXPECT_EQ(desk.log, c.actions) << ToUtf8(c.typed);
  }
}

TEST_F(WindowTokensTest, WholeCommandTokens) {
  Run(u"$M$");
  Run(u"$r$");
  Run(u"$GW$");
  Run(u"$M$ x");  // only as the whole command
  EXPECT_EQ(desk.log, (Log{"minimize all", "undo minimize all", "remember foreground"}));

  desk.log.clear();
  // As part of a longer command $GW$ has no effect of its own, so $WCLOSE$ still closes the window
  // that was the target before.
  Run(u"$GW$$WCLOSE$");
  EXPECT_EQ(desk.log, Log{"close 1"});  // the old target, nothing remembered
}

}  // namespace
