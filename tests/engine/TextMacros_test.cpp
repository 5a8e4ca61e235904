/*
 * Checks two things: how macro text is expanded and sent, and how selected text is grabbed from
 * another window or the input line. Macro tests pass text through SendTextMacro, which expands it
 * in place and hands it to the fake system as typed keys or as a paste. Grab tests share a fixture
 * in which a fake clock moves only on Sleep and a callback on ProcessMessages plays the clipboard
 * viewer. That callback must be installed before the grab starts, since the grabber looks for a
 * capture newer than its own start.
 */
#include "engine/TextMacros.h"

#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "engine/TextMacrosFakes.h"
#include "support/SendKeysUnicode.h"
#include "support/TextFile.h"

using namespace qx;
using qxtest::FakeGrabSystem;
using qxtest::FakeMacroSystem;
using qxtest::FakeTextClipboard;
using Log = std::vector<std::string>;

namespace {

// $PASTE1$ stands for the entry added last, so tests add the oldest text first.
void AddEntry(TClipList& history, const String& text) {
  auto item = std::make_unique<TMyClipItem>();
  item->clipb = text;
  history.Add(text, std::move(item));
}

// The macro text as it is pasted.
String Pasted(const String& text, FakeMacroSystem& sys, const TClipList& history) {
  TTextMacros macros(sys, &history);
  // SendTextMacro writes the expansion back into its argument, so it gets a copy.
  String sent = text;
  macros.SendTextMacro(sent, nullptr, true, false);
  EXPECT_FALSE(sys.pasted.empty());
  // A failed EXPECT does not leave the function, so the empty list is guarded again before back().
  // The last paste is taken because callers reuse sys for several texts.
  return sys.pasted.empty() ? String() : sys.pasted.back().first;
}

TEST(TextMacros, Expansion) {
  qxtest::TempDir dir;
  const String two = dir.file(u"two.txt");
  ASSERT_TRUE(WriteTextFile(two, u"x\r\ny"));
  const String br = dir.file(u"br.txt");
  ASSERT_TRUE(WriteTextFile(br, u"p{BR}q"));
  const String self = dir.file(u"self.txt");
  // The file holds a block naming itself, which could expand again and again. The inner block is
  // dropped instead, leaving only the brackets.
  ASSERT_TRUE(WriteTextFile(self, u"[{FILE " + self + u"}]"));

  TClipList history;
  AddEntry(history, u"older");
  AddEntry(history, u"new{BR}est");

  // Spelling matters for the file block: {FILE, {file and {File are expanded, {fILE is left as it
  // stands.
  struct Case {
    String text;
    String expected;
  } cases[] = {
      // two identical blocks: the file goes in once, each line ends with CR LF
      {u"a{FILE " + two + u"}b{FILE " + two + u"}c", u"ax\r\ny\r\nbc"},
      {u"a{file " + two + u"}|{File " + br + u"}", u"ax\r\ny\r\n|p\r\nq\r\n"},
      {u"a{fILE " + two + u"}", u"a{fILE " + two + u"}"},
      // missing file: the block goes, nothing comes in
      {u"a{FILE " + dir.file(u"none.txt") + u"}b", u"ab"},
      // no closing brace: the block stays when the passes run out
      {u"a{FILE " + two, u"a{FILE " + two},
      // a file's "{BR}" turns into a line break as well
      {u"{FILE " + br + u"}", u"p\r\nq\r\n"},
      // a file naming itself does not come back
      {u"{FILE " + self + u"}", u"[]\r\n"},
      // the lower-case token triggers the step but only the upper case is replaced
      {u"$time$ $TIME$ $ShowIp$ $SHOWIP$", u"$time$ 12:34 $ShowIp$ 10.0.0.7"},
      // history entries: newest is 1, too few entries leave the token
      {u"<$PASTE1$|$PASTE2$|$PASTE3$|$paste1$>", u"<new\r\nest|older|$PASTE3$|$paste1$>"},
  };
  FakeMacroSystem sys;
  for (const Case& c : cases)
    EXPECT_EQ(ToUtf8(Pasted(c.text, sys, history)), ToUtf8(c.expected))
        << ToUtf8(c.text);
}

TEST(TextMacros, EntryHoldingATokenIsNotExpandedAgain) {
  TClipList history;
  AddEntry(history, u"$PASTE1$");
  AddEntry(history, u"$PASTE2$");
  FakeMacroSystem sys;
  // Entry 1 holds "$PASTE2$" and entry 2 holds "$PASTE1$", so the two names swap. Replacing one
  // token after the other over the running text would expand inserted names again and end in
  // "$PASTE1$$PASTE1$".
  EXPECT_EQ(Pasted(u"$PASTE1$$PASTE2$", sys, history), u"$PASTE2$$PASTE1$");
}

TEST(TextMacros, PasswordIsFreshAndSixteenLong) {
  FakeMacroSystem sys;
  TClipList history;
  const String out = Pasted(u"<$PASSWORD$>", sys, history);
  // Sixteen characters of password plus the two angle brackets.
  ASSERT_EQ(out.size(), 18u);
  EXPECT_EQ(out.find(u"$PASSWORD$"), String::npos);
  // Position 1 skips the opening bracket, so this compares the bare first password with a second
  // one.
  EXPECT_NE(Pasted(u"$PASSWORD$", sys, history), out.substr(1, 16));
}

TEST(TextMacros, KeywordParametersTakeTheText) {
  TExeWord kw;
  kw.parameters = u"Dear $P$,{BR}";
  FakeMacroSystem sys;
  TClipList history;
  TTextMacros withHistory(sys, &history);
  String text = u"Ann";
  withHistory.SendTextMacro(text, &kw, false, false);
  // The text first takes the place of $P$ in the parameters, then {BR} becomes CR LF. The result
  // comes back through the argument as well as going to the typing output.
  EXPECT_EQ(text, u"Dear Ann,\r\n");
  ASSERT_EQ(sys.typed.size(), 1u);
  EXPECT_EQ(sys.typed[0], u"Dear Ann,\r\n");
}

TEST(TextMacros, TypedEntriesArriveLiterallyWhilePastedOnesStayPlain) {
  TClipList history;
  AddEntry(history, u"{ENTER}{x}a{BR}b");
  FakeMacroSystem sys;
  TTextMacros macros(sys, &history);

  String typed = u"{TAB}$PASTE1$";
  macros.SendTextMacro(typed, nullptr, false, false);
  EXPECT_EQ(typed, u"{TAB}{ENTER}{x}a\r\nb");  // the caller sees the text itself
  ASSERT_EQ(sys.typed.size(), 1u);
  // The macro's own key name still works; the entry's braces are typed.
  const std::vector<TKeyAction> expected = {
      {TKeyActionKind::VirtualKey, 9},     {TKeyActionKind::UnicodeChar, u'{'}, {TKeyActionKind::UnicodeChar, u'E'},
      {TKeyActionKind::UnicodeChar, u'N'}, {TKeyActionKind::UnicodeChar, u'T'}, {TKeyActionKind::UnicodeChar, u'E'},
      {TKeyActionKind::UnicodeChar, u'R'}, {TKeyActionKind::UnicodeChar, u'}'}, {TKeyActionKind::UnicodeChar, u'{'},
      {TKeyActionKind::UnicodeChar, u'x'}, {TKeyActionKind::UnicodeChar, u'}'}, {TKeyActionKind::UnicodeChar, u'a'},
      {TKeyActionKind::VirtualKey, 13},    {TKeyActionKind::UnicodeChar, u'b'},
  };
  // Compares the parsed key actions, not the script, so the test does not fix how literal braces
  // are escaped. The entry's {BR} must arrive as a single Enter, key 13.
  EXPECT_EQ(ParseKeyScript(sys.typed[0]), expected);

  String pasted = u"$PASTE1$";
  macros.SendTextMacro(pasted, nullptr, true, true);
  // A count of one also shows that the typing run above pasted nothing.
  ASSERT_EQ(sys.pasted.size(), 1u);
  EXPECT_EQ(sys.pasted[0].first, u"{ENTER}{x}a\r\nb");
  EXPECT_TRUE(sys.pasted[0].second);
}

// --- Grabbing -------------------------------------------------------------------

struct GrabFixture : ::testing::Test {
  FakeGrabSystem sys;
  FakeTextClipboard clip;
  TClipboardTracking tracking;
  TKeywordList keywords;
  TSettings settings;
  SubstitutePorts substitute;  // no live ports: grab placeholders inside give nothing
  // Declared last because it is built from the members above. Tests change those members in place,
  // even by assigning a new FakeGrabSystem to sys, and the grabber sees the new state.
  TTextGrabber grabber{sys, clip, TGrabData{&tracking, &keywords, &settings, &substitute}};

  // The clipboard viewer records a text copy on the given pump.
  void CopyArrivesOnPump(int pump, const String& stored) {
    // Reads the clock when the pump happens, not when the callback is installed. The 1e-9 is a
    // fraction of a day, under 0.1 ms, just enough to make the capture later than a grab that
    // started at the same clock reading.
    sys.onPump = [this, pump, stored](int n) {
      if (n != pump) return;
      tracking.LastClipboardChange = sys.now + 1e-9;
      tracking.LastClipboardTextTime = sys.now + 1e-9;
      tracking.LastClipboardText = stored;
    };
  }
  void FilesArriveOnPump(int pump) {
    sys.onPump = [this, pump](int n) {
      if (n != pump) return;
      // Leaves the text time alone: a change without new text is how a file copy differs from a
      // text copy here.
      tracking.LastClipboardChange = sys.now + 1e-9;
      sys.hasFiles = true;
    };
  }
  void AddKeyword(const String& names, const String& command) {
    auto kw = std::make_unique<TExeWord>();
    kw->keywords = names;
    kw->command = command;
    keywords.Add(std::move(kw));
  }
};

TEST_F(GrabFixture, CopyWaitsForForeignWindowAndReadsTheCapture) {
  sys.foreignAfterChecks = 2;
  CopyArrivesOnPump(3, u"  line one{BR}line two  ");
  // Starts as true so the check below proves that the grab resets it.
  bool files = true;
  // The {BR} disappears without a blank in its place, which joins "one" and "line", and the outer
  // blanks are trimmed.
  EXPECT_EQ(grabber.GrabSelectedText(false, true, &files), u"line oneline two");
  EXPECT_FALSE(files);
  // Two failed window checks cost 50 ms each before the key is pressed. The capture arrives on the
  // third pump, so only the first two are followed by a 100 ms wait.
  EXPECT_EQ(sys.log, (Log{"sleep 50", "sleep 50", "ctrl+C", "sleep 100", "sleep 100"}));
}

TEST_F(GrabFixture, CaptureFromBeforeTheGrabDoesNotCount) {
  tracking.LastClipboardTextTime = sys.now;  // not later than the start
  tracking.LastClipboardText = u"stale";
  // Read only after the wait for a capture has run out. CR LF is removed, the lone LF stays, and
  // trimming takes the outer blanks and the last CR.
  clip.text = u" fall\r\nback\ntext\r ";
  EXPECT_EQ(grabber.GrabSelectedText(true, false), u"fallback\ntext");
  EXPECT_EQ(sys.pumps, 30);
  EXPECT_EQ(sys.log.front(), "ctrl+X");
}

TEST_F(GrabFixture, NothingCopiedAndNoText) {
  EXPECT_EQ(grabber.GrabSelectedText(false, false), u"");
  // An empty grab gives kNothingToRun, so the command "cmd" is not returned without its text.
  EXPECT_EQ(grabber.GrabTextFor(u"", u"cmd", false, false, u"cc"), kNothingToRun);
}

TEST_F(GrabFixture, CopiedFilesEndTheGrabOnlyWhenAllowed) {
  FilesArriveOnPump(1);
  bool files = false;
  EXPECT_EQ(grabber.GrabSelectedText(false, true, &files), u"");
  EXPECT_TRUE(files);
  // The file copy ends the wait at once instead of using up all 30 pumps.
  EXPECT_EQ(sys.pumps, 1);

  // The fresh file list goes into the input line and leaves the clipboard.
  sys = FakeGrabSystem();
  // The new sys has no callback, so the arrival has to be installed again.
  FilesArriveOnPump(1);
  EXPECT_EQ(grabber.GrabTextFor(u"", u"x $ce$", false, true, u"ce"), kNothingToRun);
  EXPECT_EQ(sys.log, (Log{"ctrl+C", "show:c:\\files\\a.txt", "empty-clipboard"}));
}

TEST_F(GrabFixture, OldFileListIsLeftAlone) {
  sys.hasFiles = true;  // from before the grab
  EXPECT_EQ(grabber.GrabTextFor(u"", u"x", false, true, u"ce"), kNothingToRun);
  // Checks entry by entry because the waits are logged too. rfind with position 0 can match only
  // at the start, which makes it a prefix test.
  for (const std::string& entry : sys.log) {
    EXPECT_NE(entry, "empty-clipboard");
    EXPECT_EQ(entry.rfind("show:", 0), std::string::npos);
  }
}

TEST_F(GrabFixture, GrabTextForByModeAndKind) {
  // Plain words go through this keyword in mode "cc", where $U$ puts them in URL-encoded: the
  // blank becomes %20. Web addresses and paths bypass it.
  AddKeyword(u"google", u"https://search.example/?q=$U$");
  settings.fastsearch = u"google";
  struct Case {
    const char16_t* given;
    const char16_t* mode;
    const char16_t* result;
    Log log;
  } cases[] = {
      {u"two words", u"cx", u"open two words now", {}},
      {u"two words", u"cc", u"https://search.example/?q=two%20words", {}},
      {u"example.com", u"cc", u"https://example.com", {}},
      {u"https://a.example/x", u"cc", u"https://a.example/x", {}},
      {u"c:\\temp", u"ccu", u"c:\\temp", {}},
      {u"https://a.example/x", u"ci", kNothingToRun, {"show:https://a.example/x"}},
      {u"two words", u"ci", kNothingToRun, {"show:two words", "caret-start"}},
      {u"example.com", u"ci", kNothingToRun, {"show:example.com"}},
  };
  for (const Case& c : cases) {
    // The rows share one sys. Given text is used directly, so no copy key may show up in the log.
    sys.log.clear();
    EXPECT_EQ(ToUtf8(grabber.GrabTextFor(c.given, u"open $CX$ now", false, false, c.mode)), ToUtf8(c.result))
        << ToUtf8(c.given) << " / " << ToUtf8(c.mode);
    EXPECT_EQ(sys.log, c.log) << ToUtf8(c.given) << " / " << ToUtf8(c.mode);
  }
  // justGrab returns what was grabbed, untouched.
  EXPECT_EQ(grabber.GrabTextFor(u"two words", u"", true, false, u"ci"), u"two words");
}

TEST_F(GrabFixture, OpenTextKeywordIsSkippedWhenItGrabsItselfOrIsMissing) {
  // This command would itself start a grab, so the keyword is passed over and the plain words come
  // back.
  AddKeyword(u"google", u"x $CE$");
  settings.fastsearch = u"google";
  EXPECT_EQ(grabber.GrabTextFor(u"plain words", u"", false, false, u"cc"), u"plain words");
  settings.fastsearch = u"nosuchkeyword";
  EXPECT_EQ(grabber.GrabTextFor(u"plain words", u"", false, false, u"cc"), u"plain words");
}

TEST_F(GrabFixture, GrabbedTextIsNeverReadAsPlaceholders) {
  AddKeyword(u"google", u"find $P$");
  settings.fastsearch = u"google";
  // The text replaces $P$ and is not searched again, so its own $p1$ and $DEF$ survive.
  EXPECT_EQ(grabber.GrabTextFor(u"$p1$ and $DEF$", u"", false, false, u"cc"), u"find $p1$ and $DEF$");
}

TEST_F(GrabFixture, InputLineIsUsedWhenTheLauncherIsInFront) {
  sys.programActive = true;
  sys.mainFormActive = true;
  sys.inputSelection = u"selected";
  EXPECT_EQ(grabber.GrabTextFor(u"", u"a $cx$", false, false, u"cx"), u"a selected");
  // No copy key and no waiting: the selection comes straight from the input line.
  EXPECT_EQ(sys.log, (Log{"copy-input"}));
}

TEST_F(GrabFixture, ActiveWindowActions) {
  // mainFormActive stays false: for these three actions an active program is enough to use the
  // input line.
  sys.programActive = true;
  grabber.CopyInActiveWindow();
  grabber.CutInActiveWindow();
  grabber.PasteInActiveWindow();
  EXPECT_EQ(sys.log, (Log{"copy-input", "cut-input", "paste-input"}));

  sys = FakeGrabSystem();
  // One failed check gives one 50 ms wait before the key goes to the other window.
  sys.foreignAfterChecks = 1;
  grabber.PasteInActiveWindow();
  EXPECT_EQ(sys.log, (Log{"sleep 50", "ctrl+V"}));
  EXPECT_EQ(sys.pumps, 1);
}

TEST_F(GrabFixture, ClipboardToSingleLineKeepsLoneBreaks) {
  EXPECT_EQ(grabber.ClipboardToSingleLine(), u"");
  // Without text the clipboard is not written at all, not even with an empty string.
  EXPECT_TRUE(clip.writes.empty());
  clip.text = u"  a\r\nb\nc\rd\r\n ";
  EXPECT_EQ(grabber.ClipboardToSingleLine(), u"ab\nc\rd");
  // The joined text also replaces the clipboard content, so the caller and the next paste see the
  // same thing.
  EXPECT_EQ(clip.text, u"ab\nc\rd");
}

}  // namespace
