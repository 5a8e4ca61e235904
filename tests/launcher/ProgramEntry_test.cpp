/*
 * Checks how the command line is split into arguments and what they lead to, both in a second
 * instance and in the launcher's own start. ProgramArgumentsOf drops the program path and returns
 * the rest as a list. PlanSecondInstance turns such a list into a message and text for the running
 * instance, and ParseOwnArguments turns it into start options. The functions are tested apart,
 * each with its own table.
 */
#include "launcher/ProgramEntry.h"

#include <gtest/gtest.h>

#include "support/Messages.h"

using namespace qx;

namespace {

// Stands in for the raw command line: the text after the switch and a blank.
String SwitchTextOf(const String& raw, StringView sw) {
  // For the raw line -i "quoted text" and the switch -i, p is 0 and the result starts at 0 + 2 + 1
  // = 3, so the quotes are kept. A switch with nothing after it has no blank to match and gives an
  // empty string.
  const size_t p = raw.find(String(sw) + u" ");
  return p == String::npos ? String() : raw.substr(p + sw.size() + 1);
}

}  // namespace

// The program path is skipped whether it is quoted or not. The usual Windows rules read a
// backslash before a quote as an escaped quote, which would spoil "C:\My Folder\"; here the quote
// still closes the argument.
TEST(ProgramEntry, ArgumentsOfTheCommandLine) {
  struct Case {
    const char16_t* commandLine;
    StringList args;
  };
  const Case cases[] = {
      {u"\"C:\\Program Files\\q\\quorelix64.exe\" -r calc 2+2", {u"-r", u"calc", u"2+2"}},
      // A folder ending in a backslash keeps it, and no quote comes with it.
      {u"quorelix64.exe \"C:\\My Folder\\\"", {u"C:\\My Folder\\"}},
      {u"quorelix64.exe \"C:\\My Folder\\\" -s", {u"C:\\My Folder\\", u"-s"}},
      {u"quorelix64.exe -i \"quoted text\"  tail ", {u"-i", u"quoted text", u"tail"}},
      {u"quorelix64.exe \"\" -s", {u"-s"}},  // a pair of quotes is skipped
      {u"quorelix64.exe", {}},
      {u"\"C:\\a b\\quorelix64.exe\"", {}},
      {u"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgramArgumentsOf(c.commandLine), c.args) << ToUtf8(c.commandLine);
}

TEST(ProgramEntry, SecondInstancePlans) {
  struct Case {
    StringList args;
    const char16_t* raw;  // raw command line after the program path
    bool close;
    bool front;
    unsigned message;
    const char16_t* handOff;
  };
  const Case cases[] = {
      {{u"-exit"}, u"-exit", true, false, 0, u""},
      {{u"-r", u"calc", u"2+2"}, u"-r calc 2+2", false, false, WM_MYCOMMAND, u"calc 2+2"},
      {{u"-i", u"quoted text"}, u"-i \"quoted text\"", false, true, WM_MYINPUT, u"\"quoted text\""},
      {{u"-I", u"x"}, u"-I x", false, true, WM_MYINPUTSEL, u"x"},
      {{u"-r", u"  "}, u"-r \"  \"", false, true, 0, u""},  // blank text: only to the front
      {{u"-r"}, u"-r", false, true, 0, u""},
      {{u"-R"}, u"-R", false, true, WM_MYSENDTO, u"-R"},   // switches are case-sensitive
      {{u"-safemode"}, u"-safemode", false, true, WM_MYSENDTO, u"-safemode"},
      {{u"-wizard"}, u"-wizard", false, true, WM_MYSENDTO, u"-wizard"},
      {{u"-s"}, u"-s", false, true, 0, u""},
      {{}, u"", false, true, 0, u""},
      {{u"C:\\a b\\file.txt", u"more"}, u"\"C:\\a b\\file.txt\" more", false, true, WM_MYSENDTO,
       u"C:\\a b\\file.txt"},
  };
  for (const auto& c : cases) {
    const String raw = c.raw;
    // The text to hand off is taken from the raw line because the split arguments have lost their
    // quotes and spacing. A send-to path comes from the first argument instead, so it arrives
    // without quotes.
    const auto plan = PlanSecondInstance(c.args, [&](StringView sw) { return SwitchTextOf(raw, sw); });
    SCOPED_TRACE(ToUtf8(raw));
    EXPECT_EQ(plan.postClose, c.close);
    EXPECT_EQ(plan.bringToFront, c.front);
    EXPECT_EQ(plan.message, c.message);
    EXPECT_EQ(plan.handOff, c.handOff);
  }
}

// "-exit" and "-s" must match exactly, while "-safemode" and "-wizard" match in any case. That is
// why "-EXIT" doesn't end the program but falls through to become a send-to candidate, like a
// path.
TEST(ProgramEntry, OwnArguments) {
  struct Case {
    StringList args;
    bool exitNow, withWindows, safe, wizard;
    const char16_t* sendTo;
  };
  const Case cases[] = {
      {{u"-exit"}, true, false, false, false, u""},
      {{u"-EXIT"}, false, false, false, false, u"-EXIT"},
      {{u"-s"}, false, true, false, false, u""},
      {{u"-SafeMode"}, false, false, true, false, u""},
      {{u"-WIZARD"}, false, false, false, true, u""},
      {{u"-r", u"x"}, false, false, false, false, u""},
      {{u"-I", u"x"}, false, false, false, false, u""},
      {{u"D:\\tools"}, false, false, false, false, u"D:\\tools"},
      {{}, false, false, false, false, u""},
  };
  for (const auto& c : cases) {
    const auto own = ParseOwnArguments(c.args);
    // The check for an empty list comes first because the last case has no args[0] to read.
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : ToUtf8(c.args[0]));
    EXPECT_EQ(own.exitNow, c.exitNow);
    EXPECT_EQ(own.startedWithWindows, c.withWindows);
    EXPECT_EQ(own.safeMode, c.safe);
    EXPECT_EQ(own.wizard, c.wizard);
    EXPECT_EQ(own.sendToCandidate, c.sendTo);
  }
}
