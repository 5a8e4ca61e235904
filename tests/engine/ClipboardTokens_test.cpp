/*
 * Runs the clipboard tokens through a real interpreter with faked surroundings and checks which
 * actions follow and in what order. The fixture hands a command such as $PASTE1$ to the
 * interpreter, which reaches the token code through its clipboard port; keys, waits and window
 * calls land in one log, while dialogs, notes, messages and images are kept in lists of their own.
 * Logs and keyword parameters last for a whole test, so a test clears them before it compares a
 * new step. Two tests without the fixture call the parsing helpers directly.
 */
#include "engine/ClipboardTokens.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/TempDir.h"
#include "engine/TextMacrosFakes.h"
#include "engine/TokenFakes.h"
#include "support/SendKeysUnicode.h"
#include "support/TextFile.h"

using namespace qx;
using qxtest::FakeGrabSystem;
using qxtest::FakeMacroSystem;
using qxtest::FakeTextClipboard;
using Log = std::vector<std::string>;

namespace {

// Time is simulated here: waits cost nothing, and the flags may be changed between two commands of
// a test. Queries such as ProgramActive leave no trace in the log.
struct FakeTokenPort : ClipboardTokenPort {
  Log log;
  uint32_t tick = 1000;
  bool programActive = true;
  bool targetExists = true;
  bool hasBitmap = false;
  std::vector<TSaveDialogRequest> dialogs;
  std::vector<std::optional<String>> answers;  // one per dialog, in order
  std::vector<String> notes;
  std::vector<String> messages;
  std::vector<std::pair<String, TImageFormat>> images;

  // Logged before the answer is known, so "back" means the target was asked for, not that it came.
  bool BringBackTarget() override {
    log.push_back("back");
    return programActive && targetExists;
  }
  void Sleep(int ms) override {
    log.push_back("sleep " + std::to_string(ms));
    // The clock moves only here. A wait loop that polls TickCount without calling Sleep would not
    // end under this fake.
    tick += static_cast<uint32_t>(ms);
  }
  uint32_t TickCount() override { return tick; }
  // The whole part counts days and the fraction is the time of day: .5 is noon and one 86400th is
  // one second.
  TDateTime Now() override { return 46000.5 + 1.0 / 86400; }  // 2025-12-09 12:00:01
  bool ProgramActive() override { return programActive; }
  void PressCtrlV() override { log.push_back("ctrl+V"); }
  void KeyEvent(uint8_t vk, TKeyMove move) override {
    log.push_back(std::to_string(vk) + (move == TKeyMove::Down ? " down" : " up"));
  }
  void ProcessMessages() override { log.push_back("pump"); }
  bool ClipboardHasBitmap() override { return hasBitmap; }
  bool imageSaves = true;  // false: the image file cannot be written
  bool SaveClipboardBitmap(const String& path, TImageFormat format) override {
    // Recorded even when the save is set to fail, so an entry in images proves the attempt, not
    // its success.
    images.emplace_back(path, format);
    return imageSaves;
  }
  std::optional<String> SaveFileDialog(const TSaveDialogRequest& request) override {
    dialogs.push_back(request);
    // The answer is picked by the number of dialogs recorded so far, so clearing dialogs starts
    // again at answers[0]. With no answer left the dialog counts as cancelled.
    const size_t i = dialogs.size() - 1;
    return i < answers.size() ? answers[i] : std::nullopt;
  }
  void ShowMessage(const String& text) override { messages.push_back(text); }
  void OpenNotes(const String& text) override { notes.push_back(text); }
  void ClearClipboardHistory() override { log.push_back("clear-history"); }
  void ShowEditWindow(bool keepText) override { log.push_back(keepText ? "edit keep" : "edit"); }
  void ShowIfInactive() override { log.push_back("show"); }
};

// The order of the members matters: macros, grabber, tokens and interpreter are built from members
// above them, and C++ constructs in order of declaration and destroys in reverse.
struct TokensFixture : ::testing::Test {
  FakeTokenPort port;
  FakeTextClipboard clip;
  FakeMacroSystem typing;
  FakeGrabSystem grabSystem;
  TClipList history;
  TTextMacros macros{typing, &history};
  // These three addresses belong to objects outside the fixture, so a change made to them would
  // outlast the test.
  TTextGrabber grabber{grabSystem, clip, TGrabData{&ClipboardTracking, &KeywordList, &Settings, nullptr}};
  TClipboardTokens tokens{port, clip, macros, grabber, typing, &history};
  qxtest::RecordingInterpreterUi ui;
  TInternalCommands interpreter{[this] {
    InterpreterPorts p;
    p.ui = &ui;
    p.clipboard = &tokens;
    return qxtest::WithDecliningFamilies(p);
  }()};
  TExeWord keyword;
  bool noaddhistory = false;
  bool noaftercommand = false;

  bool Run(const String& command, const String& typed = u"") {
    // Reset on each run, so a test sees the flags as the latest command left them.
    noaddhistory = noaftercommand = false;
    return interpreter.CheckDoInternalCMD(command, typed, noaddhistory, noaftercommand, false, &keyword, false);
  }
  void AddEntry(const String& text) {
    auto item = std::make_unique<TMyClipItem>();
    item->clipb = text;
    // The entry added last is the newest, the one $PASTE1$ takes.
    history.Add(text, std::move(item));
  }
};

TEST(ClipboardTokenHelpers, RawKeyLists) {
  using K = TRawKey;
  struct Case {
    const char16_t* list;
    std::vector<K> keys;
  } cases[] = {
      {u"17,86", {{17, K::Press}, {86, K::Press}}},
      {u"h17,86,r17", {{17, K::Hold}, {86, K::Press}, {17, K::Release}}},
      {u"pp65", {{65, K::Press}}},  // every p goes
      {u"P65", {{65, K::Press}}},
      {u"x65", {}},
      {u"17 86", {{17, K::Press}, {86, K::Press}}},  // blanks split as commas do
      {u"321", {{65, K::Press}}},                    // only the low byte counts
      {u"0,-5,,h", {}},
      {u"ph65", {{65, K::Hold}}},  // modes are tested one after the other
      {u"hp65", {}},               // p was tested before h went: "p65" does not read
  };
  // 321 is 256 + 65, so its low byte gives key 65. In "ph65" the p is taken off first and then the
  // h, which leaves 65 to hold. Zero, negative, empty and unreadable items drop out without
  // stopping the list.
  for (const Case& c : cases) EXPECT_EQ(ParseRawKeyList(c.list), c.keys) << ToUtf8(c.list);
}

TEST(ClipboardTokenHelpers, PauseBlocksAndFileNames) {
  String text = u"{PAUSE  300}17";
  // The block is cut out of the argument itself, so what remains can be read as a key list.
  EXPECT_EQ(TakePauseBlock(text), 300);
  EXPECT_EQ(text, u"17");
  text = u"{pause 5}a{pause 5}";
  // Both blocks are removed though one value is returned.
  EXPECT_EQ(TakePauseBlock(text), 5);
  EXPECT_EQ(text, u"a");
  text = u"{Pause 300}17";
  // All capitals and all small letters are accepted, but not this mixture.
  EXPECT_EQ(TakePauseBlock(text), std::nullopt);
  text = u"{PAUSE 99999999}";
  // A longer pause is cut to the limit rather than refused.
  EXPECT_EQ(TakePauseBlock(text), static_cast<int>(MaxScriptPause));

  // The time is written with dashes because a Windows file name cannot hold colons.
  EXPECT_EQ(ProposedClipboardFileName(46000.5 + 1.0 / 86400), u"saveclipboard_2025-12-09_12-00-01");
  EXPECT_EQ(ImageFormatOf(u"c:\\a.PNG"), TImageFormat::Png);
  EXPECT_EQ(ImageFormatOf(u"a.Jpeg"), TImageFormat::Jpeg);
  EXPECT_EQ(ImageFormatOf(u"a.jpg"), TImageFormat::Jpeg);
  EXPECT_EQ(ImageFormatOf(u"a.bmp"), TImageFormat::Bmp);
  EXPECT_EQ(ImageFormatOf(u"a.gif"), std::nullopt);
  // A dot in a folder name is no extension; only the last part of the path counts.
  EXPECT_EQ(ImageFormatOf(u"c:\\x.png\\file"), std::nullopt);
}

TEST_F(TokensFixture, KeysAndSendKeys) {
  EXPECT_TRUE(Run(u"$KEYS$", u"h17,86,r17"));
  // A press gives down and up at once, while the held 17 stays down around 86 until its release.
  // $KEYS$ does not bring the target back first.
  EXPECT_EQ(port.log, (Log{"17 down", "86 down", "86 up", "17 up", "pump"}));

  port.log.clear();
  EXPECT_TRUE(Run(u"$SENDKEYS$", u"{PAUSE 300}17"));
  // The 300 ms of the block take the place of the 10 ms waited without one, as the next case
  // shows.
  EXPECT_EQ(port.log, (Log{"back", "sleep 300", "17 down", "17 up", "pump"}));

  port.log.clear();
  EXPECT_TRUE(Run(u"$sendkeys$", u"x65"));
  // A list with no readable key still goes through the steps around the keys.
  EXPECT_EQ(port.log, (Log{"back", "sleep 10", "pump"}));
}

TEST_F(TokensFixture, PasteHistoryEntries) {
  AddEntry(u"older");
  AddEntry(u"a{BR}{b}");
  // There are two entries, so number 3 does not exist: the target comes back but nothing is typed.
  EXPECT_TRUE(Run(u"$PASTE3$"));
  EXPECT_TRUE(typing.typed.empty());
  EXPECT_EQ(port.log, (Log{"back"}));

  EXPECT_TRUE(Run(u"$PASTE1$"));
  ASSERT_EQ(typing.typed.size(), 1u);
  // {BR} becomes the Enter key, 13, while the braces around b must arrive as plain characters and
  // not be read as a key name.
  const std::vector<TKeyAction> expected = {{TKeyActionKind::UnicodeChar, u'a'},
                                            {TKeyActionKind::VirtualKey, 13},
                                            {TKeyActionKind::UnicodeChar, u'{'},
                                            {TKeyActionKind::UnicodeChar, u'b'},
                                            {TKeyActionKind::UnicodeChar, u'}'}};
  // Comparing the parsed actions leaves open how the script escapes its braces.
  EXPECT_EQ(ParseKeyScript(typing.typed[0]), expected);

  EXPECT_TRUE(Run(u"$PASTE2$"));
  ASSERT_EQ(typing.typed.size(), 2u);
  EXPECT_EQ(typing.typed[1], u"older");
}

TEST_F(TokensFixture, CleanAndPaste) {
  EXPECT_TRUE(Run(u"$TEXTCLEANPASTE$"));
  EXPECT_TRUE(port.log.empty());  // no text: no Ctrl+V
  EXPECT_TRUE(clip.writes.empty());

  clip.text = u"styled";
  EXPECT_TRUE(Run(u"$TEXTCLEANPASTE$"));
  // Cleaning writes the same characters back as plain text, so the write itself is what shows that
  // it happened.
  EXPECT_EQ(clip.writes, std::vector<String>{u"styled"});
  EXPECT_EQ(port.log, (Log{"ctrl+V"}));

  port.log.clear();
  EXPECT_TRUE(Run(u"$TEXTCLEANPASTE2$"));
  EXPECT_EQ(port.log, (Log{"back", "sleep 10", "ctrl+V"}));

  port.log.clear();
  port.targetExists = false;
  EXPECT_TRUE(Run(u"$TEXTCLEAN$"));
  EXPECT_TRUE(port.log.empty());
  // Three runs found text and each wrote once. The missing target does not matter to $TEXTCLEAN$,
  // which pastes nothing.
  EXPECT_EQ(clip.writes.size(), 3u);
}

TEST_F(TokensFixture, PasteWaitGivesUpAfterHalfASecondAndStillPastes) {
  clip.text = u"a";
  clip.lagReads = 1000;  // the new text never shows in time
  EXPECT_TRUE(Run(u"$TEXTREGEXPASTE2$", u"s/a/b/"));
  ASSERT_FALSE(port.log.empty());
  EXPECT_EQ(port.log.back(), "ctrl+V");
  // 50 polls of 10 ms make the 500 ms limit, measured on the fake clock.
  EXPECT_EQ(std::count(port.log.begin(), port.log.end(), "sleep 10"), 50);

  // A text that shows after a few polls is pasted right then.
  port.log.clear();
  // Assigning keeps the same object, which matters because tokens and grabber were built on clip.
  clip = FakeTextClipboard();
  clip.text = u"b";
  clip.lagReads = 3;
  EXPECT_TRUE(Run(u"$TEXTREGEXPASTE2$", u"s/b/c/"));
  EXPECT_EQ(clip.text, u"c");
  // The three late reads cost fewer than five waits, far from the limit of 50.
  EXPECT_LT(std::count(port.log.begin(), port.log.end(), "sleep 10"), 5);
  EXPECT_EQ(port.log.back(), "ctrl+V");
}

TEST_F(TokensFixture, TextRulesOnTheClipboard) {
  clip.text = u"one two";
  keyword.parameters = u"s/two/2/";
  // Blank typed text: the keyword's parameters are the rules.
  EXPECT_TRUE(Run(u"$TEXTREGEX$", u"  "));
  EXPECT_EQ(clip.text, u"one 2");
  EXPECT_TRUE(port.log.empty());

  EXPECT_TRUE(Run(u"$TEXTREGEXPASTE$", u"s/one/1/"));
  // The keyword still holds s/two/2/, but typed rules take its place: "one 2" becomes "1 2".
  EXPECT_EQ(clip.text, u"1 2");
  // This form waits once for 50 ms, whereas $TEXTREGEXPASTE2$ polls for the new text.
  EXPECT_EQ(port.log, (Log{"back", "sleep 50", "ctrl+V"}));

  // A failing rule leaves the clipboard and pastes nothing.
  port.log.clear();
  EXPECT_TRUE(Run(u"$TEXTREGEXPASTE2$", u"("));
  EXPECT_EQ(clip.text, u"1 2");
  EXPECT_TRUE(port.log.empty());
  EXPECT_EQ(port.messages, std::vector<String>{u"Text rule not valid: ("});
  EXPECT_TRUE(Run(u"$TEXTREGEX$", u"s/1/one/||["));
  // Rules are split at ||, and the message names just the part that failed, not the whole line.
  EXPECT_EQ(port.messages.back(), u"Text rule not valid: [");

  // No clipboard text: the empty result is "on the clipboard" at once.
  clip.text.reset();
  EXPECT_TRUE(Run(u"$TEXTREGEXPASTE2$", u"s/a/b/"));
  EXPECT_EQ(port.log, (Log{"ctrl+V"}));
}

TEST_F(TokensFixture, NotesTokens) {
  AddEntry(u"first{BR}line");
  AddEntry(u"");
  AddEntry(u"newest");
  EXPECT_TRUE(Run(u"$ALLCLIPBOARDTONOTES$"));
  EXPECT_TRUE(noaftercommand);
  // Newest first, with the empty entry left out and {BR} turned into a real line break.
  EXPECT_EQ(port.notes, (std::vector<String>{u"newest", u"first\r\nline"}));

  port.notes.clear();
  EXPECT_TRUE(Run(u"$NOTES$", u"remember"));
  EXPECT_TRUE(Run(u"$CLIPBOARDTONOTES$"));  // no clipboard text
  clip.text = u"clip";
  EXPECT_TRUE(Run(u"$CLIPBOARDTONOTES$"));
  // The run without clipboard text opened no note, not even an empty one.
  EXPECT_EQ(port.notes, (std::vector<String>{u"remember", u"clip"}));

  EXPECT_TRUE(Run(u"$CLEARCLIPBOARD$"));
  EXPECT_TRUE(noaftercommand);
  port.programActive = false;
  EXPECT_TRUE(Run(u"$EDIT$"));
  // The inactive program adds "show" after the edit window. Notes go to their own list, so nothing
  // precedes "clear-history" here.
  EXPECT_EQ(port.log, (Log{"clear-history", "edit keep", "show"}));
}

TEST_F(TokensFixture, SendTextTokens) {
  keyword.parameters = u"Hi $P${BR}";
  EXPECT_TRUE(Run(u"$SENDTEXT$", u"Bo"));
  ASSERT_EQ(typing.typed.size(), 1u);
  // $P$ in the keyword's parameters takes the typed text, and {BR} is expanded as well.
  EXPECT_EQ(typing.typed[0], u"Hi Bo\r\n");

  // Without parameters the typed text itself is what gets sent.
  keyword.parameters.clear();
  EXPECT_TRUE(Run(u"$SENDTEXT3$", u"x{BR}y"));
  ASSERT_EQ(typing.pasted.size(), 1u);
  EXPECT_EQ(typing.pasted[0], std::make_pair(String(u"x\r\ny"), true));
  EXPECT_TRUE(Run(u"$SENDTEXT2$", u"z"));
  EXPECT_EQ(typing.pasted[1], std::make_pair(String(u"z"), false));
  EXPECT_EQ(port.log, (Log{"back", "back", "back"}));

  // The expanded text is what later tests of the same command see.
  String argument = u"a{BR}b";
  // The call is built by hand because Run takes the typed text as const and could not show the
  // change made to argument.
  TTokenCall call{TInternalToken::SendText, u"$SENDTEXT$", u"$SENDTEXT$", argument, {}, &keyword,
                  interpreter.State(), nullptr};
  EXPECT_TRUE(tokens.Run(call).handled);
  EXPECT_EQ(argument, u"a\r\nb");
}

TEST_F(TokensFixture, SaveClipboardTextThenImage) {
  qxtest::TempDir dir;
  clip.text = u"saved text";
  port.hasBitmap = true;
  port.answers = {dir.file(u"out.txt"), dir.file(u"pic.JPEG")};
  EXPECT_TRUE(Run(u"$SAVECLIPBOARD$"));
  ASSERT_EQ(port.dialogs.size(), 2u);
  EXPECT_EQ(port.dialogs[0].title, u"Save clipboard text");
  EXPECT_EQ(port.dialogs[0].fileName, u"saveclipboard_2025-12-09_12-00-01");
  EXPECT_EQ(port.dialogs[0].defaultExt, u"*.txt");
  EXPECT_EQ(port.dialogs[1].title, u"Save clipboard image");
  // The image dialog proposes the path just chosen for the text, not the dated name again.
  EXPECT_EQ(port.dialogs[1].fileName, dir.file(u"out.txt"));
  EXPECT_EQ(port.dialogs[1].defaultExt, u"*.png");
  const auto bytes = ReadFileBytes(dir.file(u"out.txt"));
  ASSERT_TRUE(bytes);
  // The file starts with the three bytes of the UTF-8 byte order mark.
  EXPECT_EQ(*bytes, "\xEF\xBB\xBFsaved text");
  ASSERT_EQ(port.images.size(), 1u);
  // The format follows the extension whatever its case, and the path keeps the spelling chosen.
  EXPECT_EQ(port.images[0], std::make_pair(dir.file(u"pic.JPEG"), TImageFormat::Jpeg));
}

TEST_F(TokensFixture, SaveClipboardImageOnly) {
  port.hasBitmap = true;
  port.answers = {String(u"c:\\shot.gif")};
  EXPECT_TRUE(Run(u"$SAVECLIPBOARD$"));
  // Without clipboard text there is no text dialog, so the first answer goes to the image.
  ASSERT_EQ(port.dialogs.size(), 1u);
  EXPECT_EQ(port.dialogs[0].fileName, u"saveclipboard_2025-12-09_12-00-01");
  EXPECT_EQ(port.messages, std::vector<String>{u"Unsupported extension: .gif"});
  // The extension is checked before the save, so the port was not asked to write.
  EXPECT_TRUE(port.images.empty());

  // A cancelled dialog saves nothing and says nothing.
  port.dialogs.clear();
  port.messages.clear();
  port.answers = {std::nullopt};
  EXPECT_TRUE(Run(u"$SAVECLIPBOARD$"));
  EXPECT_EQ(port.dialogs.size(), 1u);
  EXPECT_TRUE(port.messages.empty());
  EXPECT_TRUE(port.images.empty());
}

// A file that cannot be written is reported, for the text and for the image.
TEST_F(TokensFixture, SaveClipboardThatCannotBeWrittenSaysSo) {
  qxtest::TempDir dir;
  clip.text = u"saved text";
  port.hasBitmap = true;
  port.imageSaves = false;
  // A folder stands where the file should go.
  const String noFolder = dir.file(u"taken");
  std::filesystem::create_directory(dir.path() / "taken");
  port.answers = {noFolder, dir.file(u"pic.png")};
  EXPECT_TRUE(Run(u"$SAVECLIPBOARD$"));
  // The failed text save does not stop the image from being tried, so both messages come, text
  // first.
  EXPECT_EQ(port.messages, (std::vector<String>{u"Could not save the clipboard text to " + noFolder,
                                                u"Could not save the clipboard image to " + dir.file(u"pic.png")}));
}

}  // namespace
