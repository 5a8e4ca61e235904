/*
 * Checks what a running launcher does with messages from another instance and with its own
 * command-line arguments. A fake window supplies the hand-off text and the arguments, records
 * executed commands separately, and logs the other actions in order. Some of its state carries
 * over between messages: reading the hand-off text uses it up, and showing the launcher leaves it
 * visible. The order of messages within a test therefore matters.
 */
#include "engine/InstanceRequests.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/Messages.h"

using namespace qx;

namespace {

class FakeWindow : public InstanceRequestPort {
 public:
  std::optional<String> handOff;  // nullopt: no file
  StringList args;
  String input = u"typing";
  bool visible = false;
  bool popAtCursor = false;
  bool hides = false;  // CheckAutoHideLogic hides
  unsigned sinceShowHide = 1000;
  std::vector<String> existing;
  std::vector<std::string> log;
  std::vector<DoExecuteArgs> executed;

  String ReadHandOff(bool* found) override {
    if (found) *found = handOff.has_value();
    const String text = handOff.value_or(u"");
    // Reading consumes the text, so a test has to set it again before each message that needs it.
    handOff.reset();
    return text;
  }
  StringList ProgramArguments() override { return args; }
  String ParamsAfterSwitch(StringView sw) override {
    // The raw rest of "prog -x a  b": what the test put after the switch.
    return args.size() > 1 ? Join(StringList(args.begin() + 1, args.end()), u"  ") : String();
  }
  void Execute(const DoExecuteArgs& a) override { executed.push_back(a); }
  void StopFocusTimer() override { log.push_back("stop-focus"); }
  void StopTimeTimer() override { log.push_back("stop-time"); }
  void ClearInfoTextInInput() override { log.push_back("no-info"); }
  void SetNewWord(const String& text, bool selectAll) override {
    // The text is stored as well as logged, so a test can check either the final input or the
    // order of steps.
    input = text;
    log.push_back("newword:" + ToUtf8(text) + (selectAll ? " (all)" : ""));
  }
  void SelectAllInput() override { log.push_back("select-all"); }
  void ShowIfInactive() override { log.push_back("show-if-inactive"); }
  bool PathExists(const String& path) override {
    for (const auto& e : existing)
      if (e == path) return true;
    return false;
  }
  void GetDrag(const String& path) override { log.push_back("drag:" + ToUtf8(path)); }
  bool PopAtCursor() override { return popAtCursor; }
  void SetPopUpPosition() override { log.push_back("at-cursor"); }
  bool MainVisible() override { return visible; }
  void ShowLauncher(int lockMs) override {
    // A later open request in the same test finds the launcher already visible.
    visible = true;
    log.push_back("show:" + std::to_string(lockMs));
  }
  bool CheckAutoHideLogic() override {
    // Logged only when it really hides, so a log without "hide" does not prove that the question
    // was not asked.
    if (hides) log.push_back("hide");
    return hides;
  }
  unsigned MsSinceShowHide() override { return sinceShowHide; }
};

}  // namespace

TEST(InstanceRequests, CommandExecutesTheHandedLineQuietly) {
  FakeWindow w;
  w.handOff = u"kw hello world";
  EXPECT_TRUE(HandleInstanceMessage(w, WM_MYCOMMAND));
  ASSERT_EQ(w.executed.size(), 1u);
  const DoExecuteArgs& a = w.executed[0];
  EXPECT_EQ(a.mycmdline, u"kw hello world");
  EXPECT_TRUE(a.forcenohist && a.forcasync && a.forcenosound);
  EXPECT_FALSE(a.ischild || a.forcerunas || a.forcebrowser || a.forceSilent || a.iskeydown);
  EXPECT_EQ(a.forcedexeword, nullptr);
  EXPECT_EQ(a.asyncpause, 0);
  EXPECT_FALSE(w.visible);  // not brought to the front
  EXPECT_EQ(w.input, u"typing");

  // An empty hand-off line runs nothing.
  w.handOff = u"";
  HandleInstanceMessage(w, WM_MYCOMMAND);
  EXPECT_EQ(w.executed.size(), 1u);
}

TEST(InstanceRequests, InputMessagesPutTheTextIntoTheInputLine) {
  FakeWindow w;
  w.handOff = u"some text";
  HandleInstanceMessage(w, WM_MYINPUT);
  EXPECT_EQ(w.input, u"some text");
  // The whole sequence is compared: the focus timer is stopped before the new text goes in and
  // once more at the end.
  EXPECT_EQ(w.log, (std::vector<std::string>{"stop-focus", "newword:some text", "show-if-inactive", "stop-time",
                                             "no-info", "stop-focus"}));
  w.log.clear();
  w.handOff = u"sel";
  HandleInstanceMessage(w, WM_MYINPUTSEL);
  EXPECT_EQ(w.log.back(), "select-all");
  // Index 1, since stopping the focus timer comes first. The text is marked as selected when it is
  // set, and selecting everything is also the last step.
  EXPECT_EQ(w.log[1], "newword:sel (all)");
  EXPECT_TRUE(w.executed.empty());
}

TEST(InstanceRequests, MessagesWithoutHandOffFileChangeNothing) {
  for (unsigned msg : {WM_MYCOMMAND, WM_MYINPUT, WM_MYINPUTSEL, WM_MYSENDTO}) {
    FakeWindow w;
    // The empty path is made to exist, so the path check alone could not hold back the send-to
    // message. Only the report that no file was found keeps the log empty.
    w.existing = {u""};
    EXPECT_TRUE(HandleInstanceMessage(w, msg));
    EXPECT_EQ(w.input, u"typing") << msg;
    EXPECT_TRUE(w.executed.empty()) << msg;
    EXPECT_TRUE(w.log.empty()) << msg;
  }
}

TEST(InstanceRequests, SendToOffersExistingPathsOnly) {
  FakeWindow w;
  w.existing = {u"C:\\folder"};
  w.handOff = u"C:\\folder";
  HandleInstanceMessage(w, WM_MYSENDTO);
  w.handOff = u"C:\\gone";
  HandleInstanceMessage(w, WM_MYSENDTO);
  // Two messages leave one entry, because the second path is not in the list of existing ones.
  EXPECT_EQ(w.log, std::vector<std::string>{"drag:C:\\folder"});

  w.log.clear();
  w.args = {u"C:\\folder", u"ignored"};
  // Here the path comes from the program's arguments instead of the hand-off text, and just the
  // first one is used.
  GetSendToWord(w, true);
  EXPECT_EQ(w.log, std::vector<std::string>{"drag:C:\\folder"});
}

TEST(InstanceRequests, ShowAndHideRequests) {
  FakeWindow w;
  w.popAtCursor = true;
  HandleInstanceMessage(w, WM_MYOPEN);
  EXPECT_EQ(w.log, (std::vector<std::string>{"at-cursor", "show:70"}));
  w.log.clear();
  HandleInstanceMessage(w, WM_MYOPEN);  // already visible: only moved
  EXPECT_EQ(w.log, std::vector<std::string>{"at-cursor"});

  FakeWindow h;
  // 50 ms is ignored and 71 ms gets through, so a single press cannot show the launcher and hide
  // it again at once.
  h.sinceShowHide = 50;  // too soon after the last show
  HandleInstanceMessage(h, WM_MYHOTOPEN);
  EXPECT_TRUE(h.log.empty());
  h.sinceShowHide = 71;
  HandleInstanceMessage(h, WM_MYHOTOPEN);
  EXPECT_EQ(h.log, std::vector<std::string>{"show:70"});
  h.log.clear();
  // Once the auto-hide check has hidden the launcher, the request ends there and no "show"
  // follows.
  h.hides = true;
  HandleInstanceMessage(h, WM_MYHOTOPEN);
  EXPECT_EQ(h.log, std::vector<std::string>{"hide"});
  h.log.clear();
  HandleInstanceMessage(h, WM_MYHIDE);
  EXPECT_EQ(h.log, std::vector<std::string>{"hide"});

  // False tells the caller that the message was not handled here.
  EXPECT_FALSE(HandleInstanceMessage(h, WM_MYICON));
}

// Case matters in the switches: "-r" runs the rest of the line and "-R" does nothing, while "-i"
// and "-I" both fill the input line and differ in whether the text is selected. Blanks alone after
// "-r" are not a command.
TEST(InstanceRequests, OwnArgumentsAtStartUp) {
  struct Case {
    StringList args;
    bool executes;
    const char* log;  // the new-word entry, or empty
  };
  const Case cases[] = {
      {{u"-r", u"notepad", u"x"}, true, ""},
      {{u"-r", u"  "}, false, ""},
      {{u"-r"}, false, ""},
      {{u"-R", u"notepad"}, false, ""},
      {{u"-i", u"text"}, false, "newword:text"},
      {{u"-I", u"text"}, false, "newword:text (all)"},
      {{u"-s"}, false, ""},
      {{}, false, ""},
  };
  for (const Case& c : cases) {
    FakeWindow w;
    const std::string first = c.args.empty() ? "" : ToUtf8(c.args[0]);
    w.args = c.args;
    ExecuteCommandFromExternal(w, true, true, false);
    EXPECT_EQ(w.executed.size(), c.executes ? 1u : 0u) << first;
    if (c.executes) {
      // The two blanks survive because the command is taken from the raw text after the switch,
      // not joined again from the separate arguments.
      EXPECT_EQ(w.executed[0].mycmdline, u"notepad  x");
    }
    // Without an expected entry the log must be empty. Otherwise the new text is looked for at
    // index 1, behind the stopped focus timer, and the size test guards that access.
    const bool shown = std::string(c.log).empty() ? w.log.empty() : w.log.size() > 1 && w.log[1] == c.log;
    EXPECT_TRUE(shown) << first;
  }
}
