/*
 * Checks the notes from the pure functions up to the whole object: digest, file encoding, search
 * and geometry first, then TNotes with a recording window. In the second part a test writes files
 * as another program would, sets the memo as typing would, calls TNotes and compares the file, the
 * memo and the settings. TNotes works on the settings and the host it was given, so both must
 * outlive it. The order of steps within a test matters, because TNotes remembers the text it last
 * loaded or saved and the text of the first opening.
 */
#include "settings/Notes.h"

#include <gtest/gtest.h>

#include "settings/Md5.h"
#include "support/TextFile.h"
#include "common/TempDir.h"
#include "settings/NotesFakes.h"

using namespace qx;

namespace {

// The 80 digits are longer than one 64-byte block, so that row also covers carrying the state from
// one block to the next.
TEST(Md5Test, KnownDigests) {
  const struct {
    std::string in;
    const char16_t* hex;
  } cases[] = {
      {"", u"d41d8cd98f00b204e9800998ecf8427e"},
      {"a", u"0cc175b9c0f1b6a831c399e269772661"},
      {"abc", u"900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", u"f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", u"c3fcd3d76192e4007dfb496cca67e13b"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       u"57edf4a22be3c955ac49da2e2107b67a"},
      // 56 bytes: the length no longer fits the first padding block.
      {std::string(56, 'a'), u"3b0c8ac703f828b04c6c197006d17218"},
  };
  for (const auto& c : cases) EXPECT_EQ(Md5Hex(c.in), c.hex) << c.in;
}

TEST(NotesFileTest, ReadsEveryEncodingAndWritesUtf8WithBom) {
  qxtest::TempDir dir;
  // A byte order mark decides first, then valid UTF-8, and the ANSI code page is what remains. The
  // two ANSI rows expect a Western code page such as Windows-1252, where FC, DF, E2 and 82 stand
  // for these characters. The UTF-16 row gives its length of 6, because its zero bytes would
  // otherwise end the string early.
  const struct {
    std::string bytes;
    const char16_t* text;
  } cases[] = {
      {"\xEF\xBB\xBFgr\xC3\xBC\xC3\x9F", u"gr\u00fc\u00df"},  // UTF-8 with BOM
      {"gr\xC3\xBC\xC3\x9F", u"gr\u00fc\u00df"},              // UTF-8 without BOM stays UTF-8
      {"gr\xFC\xDF", u"gr\u00fc\u00df"},                      // not UTF-8: the ANSI code page
      {std::string("\xFF\xFEh\0i\0", 6), u"hi"},               // UTF-16 LE
      {"a\xE2\x82", u"a\u00e2\u201a"},                        // cut-off sequence: ANSI
  };
  for (const auto& c : cases) {
    const String f = dir.file(u"n.txt");
    ASSERT_TRUE(WriteFileBytes(f, c.bytes));
    EXPECT_EQ(ReadNotesFile(f), String(c.text)) << c.bytes;
  }
  // A missing file gives no value at all, which callers can tell from a file with empty text.
  EXPECT_FALSE(ReadNotesFile(dir.file(u"missing.txt")));

  ASSERT_TRUE(WriteNotesFile(dir.file(u"w.txt"), u"one\r\n\u00fc"));
  // The writer adds one line break at the end, so the text without a final break comes out with
  // one.
  EXPECT_EQ(ReadFileBytes(dir.file(u"w.txt")), std::string("\xEF\xBB\xBFone\r\n\xC3\xBC\r\n"));
}

TEST(NotesFindTest, HitsWrapAndRestart) {
  // One state runs through all the steps, so each expected caret depends on the steps before it; a
  // step put in between changes the results after it.
  TNotesFindState st;
  const String memo = u"Apple pie, APPLE tart, apple";
  struct Step {
    const char16_t* find;
    bool fnext;
    int caret;
    const char16_t* message;
  };
  const Step steps[] = {
      {u"apple", true, 0, kFindMore},    {u"apple", true, 11, kFindMore},
      {u"apple", true, 23, kFindNoMore}, {u"apple", true, 0, kFindMore},  // wrapped
      {u"apple", true, 11, kFindMore},   {u"apple", false, 0, kFindMore},  // Shift+F3: from the start
      {u"tart", true, 17, kFindNoMore},  // another text starts at the beginning
      {u"pear", true, -1, kFindNotFound}, {u"", true, -1, kFindNotFound},
  };
  for (const Step& s : steps) {
    // "apple" stands at 0, 11 and 23 whatever its case. The message tells whether another hit
    // follows, so 23 already reports no more, and the next call wraps to 0. Leaving fnext false
    // starts over, which gives 0 instead of 23.
    const auto r = FindInNotes(st, memo, s.find, s.fnext);
    EXPECT_EQ(r.caret, s.caret) << ToUtf8(s.find);
    EXPECT_EQ(r.message, s.message) << ToUtf8(s.find);
  }
  // After a miss the next search starts over.
  EXPECT_EQ(FindInNotes(st, memo, u"pie", true).caret, 6);
}

// Exactly four whole numbers are accepted, with blanks around them allowed. The position may be
// negative, as on a screen to the left, but a width of 0 is refused.
TEST(NotesGeometryTest, ParseAndDefaultPlace) {
  const struct {
    const char16_t* text;
    std::optional<TNotesGeometry> g;
  } cases[] = {
      {u"", std::nullopt},
      {u"x", std::nullopt},
      {u"600,400,10,-20", TNotesGeometry{600, 400, 10, -20}},
      {u" 600 , 400,10,20", TNotesGeometry{600, 400, 10, 20}},
      {u"600,400,10", std::nullopt},
      {u"600,400,10,20,5", std::nullopt},
      {u"wide,400,10,20", std::nullopt},
      {u"0,400,10,20", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseNotesSizePos(c.text), c.g) << ToUtf8(c.text);
  EXPECT_EQ(FormatNotesSizePos({600, 400, 10, -20}), u"600,400,10,-20");

  const TNotesGeometry w{585, 418, 0, 0};
  EXPECT_EQ(DefaultNotesPosition(w, 100, 200, 1920, 1080), (TNotesGeometry{585, 418, 100, 200}));
  // Off the bottom and the right edge: pulled back with the fixed margins.
  EXPECT_EQ(DefaultNotesPosition(w, 900, 1500, 1920, 1080), (TNotesGeometry{585, 418, 612, 1315}));
}

// --- The notes with a recording window ------------------------------------------

using qxtest::FakeHost;
using qxtest::FakeWindow;

class NotesTest : public ::testing::Test {
 protected:
  // This runs after notes has been constructed, so TNotes must ask the host for the folder when it
  // needs it and not in its constructor.
  void SetUp() override { host.dataFolder = dir.str(); }
  String NotesFile() { return dir.file(u"notes.txt"); }
  // The marker text makes a missing file differ from an empty one in a comparison.
  String FileText(const String& f) { return ReadNotesFile(f).value_or(u"<missing>"); }
  void WriteExternally(const String& f, const std::string& utf8) { ASSERT_TRUE(WriteFileBytes(f, utf8)); }

  qxtest::TempDir dir;
  TSettings settings;
  FakeHost host;
  // Must stay the last member: it is built from settings and host, and members are destroyed in
  // reverse order, so it goes before them.
  TNotes notes{settings, host};
};

TEST_F(NotesTest, SavesOnlyWhenTheTextChanged) {
  WriteExternally(NotesFile(), "first\r\n");
  notes.OpenNotes(u"");
  ASSERT_TRUE(host.window);
  EXPECT_EQ(host.window->memo, u"first");

  // Unchanged text: nothing written (a removed file stays removed).
  ASSERT_TRUE(DeleteFileAt(NotesFile()));
  // An unchanged text still counts as success, though nothing is written.
  EXPECT_TRUE(notes.SaveNotes());
  EXPECT_FALSE(FileExists(NotesFile()));

  host.window->memo = u"first\r\nsecond";
  EXPECT_TRUE(notes.SaveNotes());
  // The final line break is dropped on loading and added on saving, so the memo holds "first"
  // where the file holds "first" and a break.
  EXPECT_EQ(FileText(NotesFile()), u"first\r\nsecond\r\n");
  ASSERT_TRUE(DeleteFileAt(NotesFile()));
  notes.SaveNotes();
  EXPECT_FALSE(FileExists(NotesFile()));
}

TEST_F(NotesTest, MissingFileStartsEmptyAndTheFirstSaveCreatesIt) {
  notes.OpenNotes(u"");
  EXPECT_EQ(host.window->memo, u"");
  // The memo is empty and unedited, yet the file is written, so the rule about unchanged text does
  // not apply while no file has been loaded.
  notes.SaveNotes();
  EXPECT_TRUE(FileExists(NotesFile()));
}

TEST_F(NotesTest, AddingTextCreatesTheWindowHiddenAndSaves) {
  const struct {
    bool addBottom;
    const char16_t* file;
  } cases[] = {{true, u"old\r\nnew\r\n"}, {false, u"new\r\nold\r\n"}};
  // Each case gets its own folder, settings and notes, since the undo text and the last saved text
  // would carry over otherwise.
  for (const auto& c : cases) {
    qxtest::TempDir d;
    TSettings s;
    s.notesaddbottom = c.addBottom;
    FakeHost h;
    h.dataFolder = d.str();
    WriteExternally(d.file(u"notes.txt"), "old\r\n");
    TNotes n(s, h);
    n.OpenNotes(u"new");
    ASSERT_TRUE(n.WindowExists());
    EXPECT_FALSE(h.window->shown);
    EXPECT_EQ(FileText(d.file(u"notes.txt")), c.file);
    EXPECT_EQ(h.inputTexts, StringList{kNotesUpdatedText});
    // Undo holds the text from before the addition, not the joined one.
    EXPECT_EQ(n.UndoText(), u"old");
  }
}

TEST_F(NotesTest, AddingTextKeepsAnotherProgramsEdit) {
  settings.notesaddbottom = true;
  WriteExternally(NotesFile(), "one\r\n");
  notes.OpenNotes(u"");
  WriteExternally(NotesFile(), "one\r\nfrom editor\r\n");  // monitor off: no reload happened
  // The memo still holds only "one" here. The file must be read again before the line is added, or
  // the editor's line would be lost in the save.
  notes.OpenNotes(u"added");
  EXPECT_EQ(FileText(NotesFile()), u"one\r\nfrom editor\r\nadded\r\n");
}

TEST_F(NotesTest, ShowingAppliesStayOnTopAndDesign) {
  settings.notesstayontop = true;
  settings.notesfontname = u"Consolas";
  notes.OpenNotes(u"");
  EXPECT_TRUE(host.window->shown);
  EXPECT_EQ(host.window->topmost, true);
  ASSERT_TRUE(host.window->design);
  EXPECT_EQ(host.window->design->fontName, u"Consolas");
  EXPECT_EQ(host.window->findResult, u"");

  // A click has to change both the open window and the stored setting.
  notes.StayOnTopClick(false);
  EXPECT_EQ(host.window->topmost, false);
  EXPECT_FALSE(settings.notesstayontop);
}

TEST_F(NotesTest, ReloadsOnlyForOtherProgramsWritesOfTheNotesFile) {
  settings.notesmonitor = true;
  WriteExternally(NotesFile(), "start\r\n");
  notes.OpenNotes(u"");
  FakeWindow& w = *host.window;
  EXPECT_EQ(w.monitoring, dir.str());

  // Our own save: the file holds what we wrote, nothing reloads.
  w.memo = u"mine";
  notes.SaveNotes();
  // The file holds "mine" with a line break, the memo has none. The comparison has to allow for
  // that, or the notes would take their own save for a foreign one.
  w.memo = u"mine";  // as the control holds it
  notes.NotesFolderChanged(u"notes.txt");
  EXPECT_EQ(w.memo, u"mine");

  WriteExternally(NotesFile(), "theirs\r\n");
  notes.NotesFolderChanged(u"other.txt");
  EXPECT_EQ(w.memo, u"mine");
  notes.NotesFolderChanged(u"NOTES.TXT");  // the name must match exactly
  EXPECT_EQ(w.memo, u"mine");
  notes.NotesFolderChanged(u"notes.txt");
  EXPECT_EQ(w.memo, u"theirs");
  // The undo text is still that of the first opening; neither a save nor a reload replaces it.
  EXPECT_EQ(notes.UndoText(), u"start");

  // Unsaved typing is not thrown away by a reload, nor the other program's
  // text by the next save: that is kept beside the notes, and the user told.
  w.memo = u"theirs\r\ntyping";
  WriteExternally(NotesFile(), "again\r\n");
  notes.NotesFolderChanged(u"notes.txt");
  EXPECT_EQ(w.memo, u"theirs\r\ntyping");
  // This save finds "again" in the file, which the notes neither loaded nor wrote. It moves that
  // text to the .other file first and then writes the memo.
  ASSERT_TRUE(notes.SaveNotes());
  EXPECT_EQ(FileText(NotesFile()), u"theirs\r\ntyping\r\n");
  EXPECT_EQ(FileText(NotesFile() + u".other"), u"again\r\n");
  ASSERT_FALSE(host.inputTexts.empty());
  EXPECT_EQ(host.inputTexts.back(), NotesKeptElsewhereText(NotesFile() + u".other"));
  WriteExternally(NotesFile(), "later\r\n");
  w.memo = u"theirs\r\ntyping more";
  ASSERT_TRUE(notes.SaveNotes());
  // The first name is taken, so a number is added and the earlier copy stays as it was.
  EXPECT_EQ(FileText(NotesFile() + u".other2"), u"later\r\n");
  EXPECT_EQ(FileText(NotesFile() + u".other"), u"again\r\n");
  // Our own writes are no other program's: nothing more is kept.
  w.memo = u"theirs";
  ASSERT_TRUE(notes.SaveNotes());
  EXPECT_FALSE(FileExists(NotesFile() + u".other3"));
  notes.NotesFolderChanged(u"notes.txt");

  // A reloaded text counts as saved: switching away writes nothing.
  w.memo = u"theirs";
  WriteExternally(NotesFile(), "third\r\n");
  notes.NotesFolderChanged(u"notes.txt");
  ASSERT_EQ(w.memo, u"third");
  ASSERT_TRUE(DeleteFileAt(NotesFile()));
  notes.SaveNotes();
  EXPECT_FALSE(FileExists(NotesFile()));
}

TEST_F(NotesTest, MonitorFollowsTheSetting) {
  notes.OpenNotes(u"");
  EXPECT_FALSE(host.window->monitoring);
  // Ticking the box starts the monitor for the window that is already open, without opening the
  // notes again.
  notes.MonitorBoxClick(true);
  EXPECT_TRUE(settings.notesmonitor);
  EXPECT_EQ(host.window->monitoring, dir.str());
  notes.MonitorBoxClick(false);
  EXPECT_FALSE(host.window->monitoring);
}

// An unreadable value is treated like "x": the window goes to the launcher's place, top 100 and
// left 200, with its own size of 585 by 418. Saving then stores the real numbers, except where the
// setting is empty, which means that the place is not remembered.
TEST_F(NotesTest, GeometryFromTheSetting) {
  const struct {
    const char16_t* sizepos;
    TNotesGeometry placed;
    const char16_t* afterSave;
  } cases[] = {
      {u"x", {585, 418, 100, 200}, u"585,418,100,200"},
      {u"700,500,30,40", {700, 500, 30, 40}, u"700,500,30,40"},
      {u"junk", {585, 418, 100, 200}, u"585,418,100,200"},
      {u"", {585, 418, 100, 200}, u""},  // not remembered
  };
  for (const auto& c : cases) {
    TSettings s;
    s.notessizepos = c.sizepos;
    FakeHost h;
    h.dataFolder = dir.str();
    TNotes n(s, h);
    n.OpenNotes(u"");
    EXPECT_EQ(h.window->geometry, c.placed) << ToUtf8(c.sizepos);
    // The memo was not edited, so the geometry has to be stored independently of whether the text
    // needs writing.
    n.SaveNotes();
    EXPECT_EQ(s.notessizepos, c.afterSave);
  }
  settings.notessizepos = u"700,500,30,40";
  notes.OpenNotes(u"");
  notes.ResetWindowPosition();
  // Only the position is reset, the size of 700 by 500 stays. The setting becomes "x", so the
  // place is still remembered from the next save on.
  EXPECT_EQ(host.window->geometry, (TNotesGeometry{700, 500, 100, 200}));
  EXPECT_EQ(settings.notessizepos, u"x");
}

TEST_F(NotesTest, UndoRestoresTheTextOfTheFirstOpening) {
  WriteExternally(NotesFile(), "original\r\n");
  notes.OpenNotes(u"");
  host.window->memo = u"changed";
  host.confirmAnswer = false;
  notes.UndoClick();
  EXPECT_EQ(host.window->memo, u"changed");
  host.confirmAnswer = true;
  notes.UndoClick();
  EXPECT_EQ(host.window->memo, u"original");
  // The question is asked on both clicks, and a refusal leaves the memo alone.
  EXPECT_EQ(host.confirms, 2);
}

TEST_F(NotesTest, FindMovesTheCaret) {
  WriteExternally(NotesFile(), "alpha\r\nbeta\r\n");
  notes.OpenNotes(u"");
  host.window->findBox = u"BETA";
  notes.FindText(true);
  // Carriage return and line feed count as one position each, so "beta" starts at 5 + 2 = 7.
  EXPECT_EQ(host.window->caret, 7);
  EXPECT_EQ(host.window->findResult, kFindNoMore);
}

// Overwrite carries the current text to the chosen file, Discard takes the chosen file's text, and
// Merge puts the current text above the chosen file's.
TEST_F(NotesTest, ChangingTheLocation) {
  const struct {
    TNotesLocationChoice choice;
    const char16_t* chosenAfter;  // the chosen file afterwards
    const char16_t* memoAfter;
  } cases[] = {
      {TNotesLocationChoice::Overwrite, u"current\r\n", u"current"},
      {TNotesLocationChoice::Discard, u"other\r\n", u"other"},
      {TNotesLocationChoice::Merge, u"current\r\nother\r\n", u"current\r\nother"},
  };
  for (const auto& c : cases) {
    qxtest::TempDir d;
    TSettings s;
    s.notesmonitor = true;
    FakeHost h;
    h.dataFolder = d.str();
    // The folder has to exist before the chosen file can be written into it.
    ASSERT_TRUE(ForceDirectories(d.str() + u"sub"));
    const String chosen = d.str() + u"sub\\other.txt";
    WriteExternally(d.file(u"notes.txt"), "saved\r\n");
    WriteExternally(chosen, "other\r\n");
    TNotes n(s, h);
    n.OpenNotes(u"");
    h.window->memo = u"current";  // unsaved: Overwrite and Merge save it first

    ASSERT_TRUE(n.ChangeLocation(chosen, c.choice));
    EXPECT_EQ(s.noteslocation, chosen);
    EXPECT_EQ(FileText(chosen), c.chosenAfter);
    EXPECT_EQ(h.window->memo, c.memoAfter);
    // The monitor must move to the folder of the new file, or changes there would go unnoticed.
    EXPECT_EQ(h.window->monitoring, d.str() + u"sub\\");
  }
}

TEST_F(NotesTest, CancelledOrImpossibleLocationChangeKeepsEverything) {
  WriteExternally(NotesFile(), "mine\r\n");
  notes.OpenNotes(u"");
  EXPECT_FALSE(notes.ChangeLocation(dir.file(u"x.txt"), TNotesLocationChoice::Cancel));
  EXPECT_FALSE(notes.ChangeLocation(u"", TNotesLocationChoice::Overwrite));
  // A target in a folder that does not exist cannot be written.
  EXPECT_FALSE(notes.ChangeLocation(dir.str() + u"no\\such\\x.txt", TNotesLocationChoice::Overwrite));
  // The setting may change only after the new file could be used, so a refused change still points
  // to the default location.
  EXPECT_EQ(settings.noteslocation, u"");
  EXPECT_EQ(host.window->memo, u"mine");
}

TEST_F(NotesTest, BackToTheDefaultLocationCopiesTheCustomNotes) {
  // The stored value keeps the variable. Only the expanded path is used for files and for the
  // start folder of the dialog.
  settings.noteslocation = u"%DATA%\\custom.txt";
  WriteExternally(dir.file(u"custom.txt"), "custom\r\n");
  WriteExternally(NotesFile(), "default\r\n");
  notes.OpenNotes(u"");
  EXPECT_EQ(notes.ChangeDialogStartFolder(), dir.str());
  host.window->memo = u"custom\r\nedited";
  // The unsaved edit goes to the custom file first and is then copied over the default file, whose
  // old text "default" is replaced.
  notes.DefaultLocationBoxClick(true);
  EXPECT_EQ(settings.noteslocation, u"");
  EXPECT_EQ(FileText(dir.file(u"custom.txt")), u"custom\r\nedited\r\n");
  EXPECT_EQ(FileText(NotesFile()), u"custom\r\nedited\r\n");
  EXPECT_EQ(notes.GetNotesLocation(), NotesFile());
}

}  // namespace
