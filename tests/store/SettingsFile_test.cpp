/*
 * Checks how settings, keywords, history and pinned entries are read from and saved to an ini
 * file, and how that file is recovered, migrated and backed up. Tests that need the whole set use
 * a Fixture, whose target ties two temporary folders to its own lists and settings. They put a
 * file in place, read or save through the target, then compare the lists, the ini sections or the
 * raw bytes. Smaller tests run the word functions on an ini held in memory. Some state outlives a
 * test: SettingsVersion, ExeFolder, the application-data lookup and the memory of a failed save.
 */
#include "store/SettingsFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <tuple>
#include <vector>

#include "common/TempDir.h"
#include "support/TextFile.h"

using namespace qx;

namespace {

// A data folder and a program folder with their own lists and settings.
struct Fixture {
  // Members are initialised in the order they are declared, and target is built from the folders,
  // lists and settings. They must therefore stay above it.
  qxtest::TempDir data, exe;
  TKeywordList keywords;
  TShellItemList history, pinned;
  TSettings setup;
  // A read through target shows up in the fixture's own lists and settings. A Fixture has to stay
  // where it was built for as long as its target is used.
  TSettingsTarget target{data.str(), exe.str(), keywords, history, pinned, setup};
  int asked = 0;
  String askedCaption, askedText, opened;

  // Stands in for the user: the first callback records the question and gives the fixed answer,
  // the second records the folder to be opened. Both hold this, so the result must not outlive the
  // fixture.
  TSettingsReadUi Ui(TRecoveryChoice choice) {
    return {[this, choice](const String& caption, const String& text) {
              ++asked;
              askedCaption = caption;
              askedText = text;
              return choice;
            },
            [this](const String& folder) { opened = folder; }};
  }
  TReadSettingsResult Read(bool onlysetup = false, TRecoveryChoice choice = TRecoveryChoice::Ignore) {
    return ReadSettingsFrom(target, onlysetup, Ui(choice));
  }
  // Adds no separator of its own, because the folder string already ends with one.
  String File(StringView name) const { return data.str() + String(name); }
  // A failed assertion here returns from Put only, and the calling test runs on with the failure
  // recorded.
  void Put(StringView name, StringView text) { ASSERT_TRUE(WriteTextFile(File(name), text)); }
  StringList Names() const {
    StringList out;
    for (const auto& w : keywords) out.push_back(w->keywords);
    return out;
  }
};

// A file that can't be read gives the text "<missing>" instead of an exception, so a comparison
// with real content fails with a readable message.
std::string Bytes(const String& path) { return ReadFileBytes(path).value_or("<missing>"); }

StringList SectionsOf(const String& path) {
  TMemIniFile ini(path);
  StringList names;
  ini.ReadSections(names);
  return names;
}

// Moves a file's last write time into the past, counted from its present time. For a file written
// a moment ago, the age given is also its distance from other files just written.
void Age(const String& path, std::chrono::hours by) {
  namespace fs = std::filesystem;
  String p = path;
  // The program's paths use backslashes, which std::filesystem takes as separators on Windows
  // only. Forward slashes work on every platform.
  for (auto& c : p)
    if (c == u'\\') c = u'/';
  const fs::path fp(ToUtf8(p));
  fs::last_write_time(fp, fs::last_write_time(fp) - by);
}

}  // namespace

TEST(SettingsFile, RoundTripIsByteExact) {
  Fixture f;
  // Works on a copy, so that the save further down can't touch the reference file.
  ASSERT_TRUE(CopyFileTo(qxtest::TestData(u"settings/roundtrip.ini"), f.File(kSettingsFileName)));
  const auto r = f.Read();
  EXPECT_FALSE(r.firstStart);
  EXPECT_EQ(f.asked, 0);

  ASSERT_EQ(f.keywords.Count(), 3);
  const TExeWord& full = *f.keywords[1];
  EXPECT_EQ(f.Names(), (StringList{u"calc,calculator", u"Full", u"google"}));
  EXPECT_EQ(full.path, u"C:\\Windows");
  EXPECT_EQ(full.comment, u"editor \u00e4\u00f6\u00fc \u20ac");
  EXPECT_EQ(full.parameters, u"-x");
  // Comparing one tuple reports all these fields together when any of them is wrong.
  EXPECT_EQ(std::tuple(full.open, full.runas, full.addtohistory, full.key, full.keymod, full.iconidx, full.onlyone,
                       full.disabled, full.permissionlevel),
            std::tuple(2, true, false, 65, 6, 3, true, true, 2));
  EXPECT_EQ(full.group, u"work-tools edit");
  EXPECT_EQ(full.iconpath, u"C:\\icons\\n.ico");

  ASSERT_EQ(f.history.Count(), 4);
  EXPECT_EQ(f.history.Strings(0), u"first line\r\nsecond line");
  // An entry typed as plain text has no item object behind it, while entry 1 carries one with
  // path, root and ps.
  EXPECT_EQ(f.history.Objects(0), nullptr);
  EXPECT_EQ(f.history.Strings(1), u"Notepad");
  ASSERT_NE(f.history.Objects(1), nullptr);
  EXPECT_EQ(f.history.Objects(1)->path, u"C:\\Windows\\notepad.exe");
  EXPECT_EQ(f.history.Objects(1)->root, u"C:\\Windows");
  EXPECT_EQ(f.history.Objects(1)->ps, "A0123");
  EXPECT_EQ(f.history.Strings(2), u"x{BR}y\r\nz");
  ASSERT_EQ(f.pinned.Count(), 2);
  EXPECT_EQ(f.pinned.Strings(0), u"Docs");
  EXPECT_EQ(f.pinned.Strings(1), u"pinned text");
  EXPECT_EQ(f.setup.separator, u";;");
  EXPECT_EQ(f.setup.hotkey, 65);
  EXPECT_EQ(SettingsVersion, 20404);

  // The copy already equals the reference. Without deleting it, a save that wrote nothing would
  // still pass the comparison below.
  ASSERT_TRUE(DeleteFileAt(f.File(kSettingsFileName)));
  ASSERT_TRUE(WriteSettingsTo(f.target, false).ok());
  EXPECT_EQ(Bytes(f.File(kSettingsFileName)), Bytes(qxtest::TestData(u"settings/roundtrip.ini")));
}

TEST(SettingsFile, KeywordSectionsReadBackInFileOrder) {
  Fixture f;
  // Both [w] and [W] count as the flattened name, and each repeat is a keyword of its own.
  // [Window] is taken as a keyword section too, but [Setup] and [Other] are not, so z never
  // reaches the list.
  f.Put(kSettingsFileName,
        u"[W2]\nkeywords=a\n[W1]\nkeywords=b\n[w]\nkeywords=c\nplevel=3\n[Window]\nkeywords=d\n"
        u"[Setup]\nx=1\n[W]\nkeywords=e\n[Other]\nkeywords=z\n");
  // An entry that is there before the read shows on which side of it each kind of section lands.
  f.keywords.Add(std::make_unique<TExeWord>())->keywords = u"existing";
  f.Read();
  // Numbered names are appended as met; the flattened ones go in front, in file order.
  EXPECT_EQ(f.Names(), (StringList{u"c", u"e", u"existing", u"a", u"b", u"d"}));
  EXPECT_EQ(f.keywords[0]->permissionlevel, 3);

  // The reader erases what it took; imported keywords keep no permission level.
  TMemIniFile ini(f.File(kSettingsFileName));
  TKeywordList imported;
  ReadWords(ini, imported, true);
  EXPECT_EQ(imported[0]->keywords, u"c");
  EXPECT_EQ(imported[0]->permissionlevel, -1);
  StringList left;
  ini.ReadSections(left);
  EXPECT_EQ(left, (StringList{u"Setup", u"Other"}));
}

// The hotkeys read from the file before the keywords are built are those the
// built list has: same places, same keys, over repeated and flattened names in
// any case, disabled keywords and hexadecimal values.
TEST(SettingsFile, WordHotkeysMatchTheBuiltKeywords) {
  // In the first text a, b and c get places 0, 1 and 2. The expected hotkeys are key 65 with
  // keymod 2 at place 0 and key 67, written as 0x43, at place 2. b has no key and gives no entry,
  // and the key under [Setup] is not a keyword's.
  const String files[] = {
      u"[W]\nkeywords=a\nkey=65\nkeymod=2\n[W]\nkeywords=b\n[w]\nkeywords=c\nkey=0x43\n[Setup]\nkey=1\n",
      u"[W5]\nkeywords=a\nkey=65\n[W1]\nkeywords=b\nkey=66\nkeymod=4\n[w5]\nkeywords=c\nkey=67\n"
      u"[W]\nkeywords=d\nkey=68\n[W5]\nkeywords=e\nkey=69\ndisabled=1\n[Window]\nkeywords=f\nkey=70\nkey=71\n",
      u"[W2]\nkeywords=a\nkeymod=2\n[W]\nkeywords=b\nkey=66\ndisabled=0\n[Other]\nkey=1\n[W2]\nkey=72\n",
      u"[Setup]\nx=1\n",
  };
  for (const String& file : files) {
    SCOPED_TRACE(ToUtf8(file));
    TMemIniFile ini(u"");
    ini.SetText(file);
    // The hotkeys have to be read before ReadWords runs, because that call erases the sections it
    // takes from the ini.
    const std::vector<TKeywordHotkey> read = ReadWordHotkeys(ini);
    TKeywordList list;
    ReadWords(ini, list, false);
    std::vector<std::tuple<int, int, int>> expected, got;
    // A key of -1 means no hotkey. Disabled or keyless words are left out of the result but still
    // use up a place, so the index is the position in the full list.
    for (int i = 0; i < list.Count(); ++i)
      if (!list[i]->disabled && list[i]->key != -1) expected.emplace_back(i, list[i]->key, list[i]->keymod);
    for (const TKeywordHotkey& h : read) got.emplace_back(h.index, h.key, h.keymod);
    EXPECT_EQ(got, expected);
  }
}

// An old group= line holds one name: outer blanks are cut and an inner one becomes a hyphen, so "
// a b " gives "a-b". A tags= line wins over group= and keeps its inner blanks, so " x y " gives "x
// y".
TEST(SettingsFile, LegacyGroupAndTags) {
  struct Case { const char16_t *lines, *group; };
  const Case cases[] = {
      {u"group= a b ", u"a-b"},
      {u"group=single", u"single"},
      {u"group=a b\ntags= x y ", u"x y"},
      {u"tags=", u""},
  };
  for (const auto& c : cases) {
    TMemIniFile ini(u"");
    ini.SetText(u"[W]\nkeywords=k\n" + String(c.lines));
    TKeywordList list;
    ReadWords(ini, list, false);
    // Stops the test here if nothing was read, since the next line indexes the list.
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0]->group, c.group) << ToUtf8(c.lines);
  }
}

// A word left at its defaults gives just the keywords= and command= lines. The flags choose
// whether tags, hotkeys and icons are written, and the exports here leave out plevel. The lines
// are compared in order, so the order of writing counts too.
TEST(SettingsFile, WriteWordsWritesOnlyWhatDiffers) {
  TKeywordList list;
  list.Add(std::make_unique<TExeWord>())->keywords = u"plain";
  TExeWord* w = list.Add(std::make_unique<TExeWord>());
  w->keywords = u"k";
  w->key = 65;
  w->keymod = 2;
  w->group = u"t";
  w->iconpath = u"i.ico";
  // Zero is a level that was set, unlike the default, so an ordinary save has to write plevel=0.
  w->permissionlevel = 0;
  struct Case {
    bool isExport, tags, hotkeys, icons;
    StringList second;
  };
  // iconidx=0 is expected wherever the icon path is written, although the index was never changed.
  const Case cases[] = {
      {false, true, true, true,
       {u"keywords=k", u"command=", u"key=65", u"keymod=2", u"tags=t", u"iconpath=i.ico", u"iconidx=0", u"plevel=0"}},
      {true, false, false, false, {u"keywords=k", u"command="}},
      {true, true, false, true, {u"keywords=k", u"command=", u"tags=t", u"iconpath=i.ico", u"iconidx=0"}},
  };
  for (const auto& c : cases) {
    TMemIniFile ini(u"");
    WriteWords(ini, list, c.isExport, c.tags, c.hotkeys, c.icons);
    StringList lines;
    // In memory the sections are numbered by list position. ReadSectionValues replaces what lines
    // held, so the same list can serve for both sections.
    ini.ReadSectionValues(u"W0", lines);
    EXPECT_EQ(lines, (StringList{u"keywords=plain", u"command="}));
    ini.ReadSectionValues(u"W1", lines);
    EXPECT_EQ(lines, c.second) << c.isExport << c.tags << c.hotkeys << c.icons;
  }
}

TEST(SettingsFile, HistoryAndPinnedSections) {
  Fixture f;
  // Eight entries against a limit of 5: the first five are written as H0 to H4, and h5 to h7 are
  // left out of the file.
  for (int i = 0; i < 8; ++i) f.history.Add(u"h" + IntToStr(i));
  f.history.SetString(1, u"two\r\nlines");
  f.pinned.Add(u"p");
  f.setup.maxhistory = 5;
  ASSERT_TRUE(WriteSettingsTo(f.target, false).ok());
  TMemIniFile ini(f.File(kSettingsFileName));
  StringList keys;
  ini.ReadSection(u"History", keys);
  EXPECT_EQ(keys, (StringList{u"H0", u"H1", u"H2", u"H3", u"H4"}));
  // An ini value has to fit on one line, so the line break inside the entry is stored as {BR}.
  EXPECT_EQ(ini.ReadString(u"History", u"H1", u""), u"two{BR}lines");
  // The keyword list is empty, so no W section appears.
  EXPECT_EQ(SectionsOf(f.File(kSettingsFileName)), (StringList{u"History", u"Pinned", u"Setup"}));

  // Turning savehistory off drops the whole section from the next save, even though the entries
  // are still in memory. Pinned entries don't depend on it.
  f.setup.savehistory = false;
  ASSERT_TRUE(WriteSettingsTo(f.target, false).ok());
  EXPECT_EQ(SectionsOf(f.File(kSettingsFileName)), (StringList{u"Pinned", u"Setup"}));

  // Reading takes every line regardless of its key; empty values are skipped,
  // a line without "=" is kept whole, an item line not marked "1" has no item,
  // a damaged item line with no name is no entry (the next save would drop
  // it, after showing it as a blank row), one with a name keeps its name.
  Fixture g;
  g.Put(kSettingsFileName,
        u"[History]\nH0=new\nX=\nfree text\nH7=old{BR}er\nH8=<exet>0</exet><exe1>n</exe1>\n"
        u"H9=<exet>1</e.exe\nH10=<exet>1</exet><exe1>a<exe2>b</exe1>\n"
        u"[Pinned]\nP0=<exet>1</exet><exe1>n</exe1><exe3>C:\\n</exe3>\n");
  g.Read();
  // Seven history lines give five entries: X= has no value and the H9 line has no name.
  ASSERT_EQ(g.history.Count(), 5);
  EXPECT_EQ(g.history.Strings(0), u"new");
  EXPECT_EQ(g.history.Strings(1), u"free text");
  EXPECT_EQ(g.history.Strings(2), u"old\r\ner");
  EXPECT_EQ(g.history.Strings(3), u"n");
  EXPECT_EQ(g.history.Objects(3), nullptr);
  // The name runs up to its closing tag, so the stray <exe2> inside stays part of the text. The
  // line is marked 1 but damaged, hence no item object.
  EXPECT_EQ(g.history.Strings(4), u"a<exe2>b");
  EXPECT_EQ(g.history.Objects(4), nullptr);
  ASSERT_NE(g.pinned.Objects(0), nullptr);
  EXPECT_EQ(g.pinned.Objects(0)->path, u"C:\\n");
}

TEST(SettingsFile, FirstStartReadsTheDefaultKeywords) {
  Fixture f;
  ASSERT_TRUE(WriteTextFile(f.exe.file(kDefaultKeywordsName),
                            u"[main]\ndescription=x\n[W]\nkeywords=one\nplevel=1\n[W]\nkeywords=two\n"));
  const auto r = f.Read();
  EXPECT_TRUE(r.firstStart);
  EXPECT_EQ(f.asked, 0);
  EXPECT_EQ(f.Names(), (StringList{u"one", u"two"}));
  // Default keywords keep their permission level, unlike imported ones.
  EXPECT_EQ(f.keywords[0]->permissionlevel, 1);
  // There was no older settings file, so there is nothing to copy before a migration.
  EXPECT_FALSE(FileExists(f.File(u"quorelix.ini.migrate.backup.20404")));
  EXPECT_EQ(f.setup.skinname, u"skins\\scale_dark.skn");
}

// Keywords left for later: everything else is read at once, and the keywords
// built afterwards are those an ordinary read gives, in the same order, the
// first start's default keywords before the file's.
TEST(SettingsFile, KeywordsReadLaterMatchAnOrdinaryRead) {
  const String file = u"[W]\nkeywords=flat1\n[W5]\nkeywords=five\nkey=65\nkeymod=2\n[W]\nkeywords=flat2\n"
                      u"[History]\nH0=h\n[Setup]\nmaxhistory=7\n";
  for (const bool firstStart : {false, true}) {
    SCOPED_TRACE(firstStart ? "first start" : "settings file");
    // now takes the ordinary read and is the yardstick for later, which gets the same files but
    // postpones its keywords.
    Fixture now, later;
    for (Fixture* f : {&now, &later}) {
      ASSERT_TRUE(WriteTextFile(f->exe.file(kDefaultKeywordsName), u"[W]\nkeywords=d1\n[W]\nkeywords=d2\n"));
      if (!firstStart) f->Put(kSettingsFileName, file);
    }
    now.Read();
    TLaterKeywords pending;
    // Passing pending is what postpones the keywords. The history and settings are filled by this
    // call as usual.
    const auto r = ReadSettingsFrom(later.target, false, later.Ui(TRecoveryChoice::Ignore), &pending);
    EXPECT_EQ(r.firstStart, firstStart);
    ASSERT_TRUE(pending.Pending());
    EXPECT_EQ(later.keywords.Count(), 0);
    EXPECT_EQ(later.history.Count(), now.history.Count());
    EXPECT_EQ(later.setup.maxhistory, now.setup.maxhistory);

    // The hotkeys are known before the keywords are built, but for the
    // default keywords of a first start, which come first.
    const auto hotkeys = LaterKeywordHotkeys(pending);
    EXPECT_EQ(hotkeys.has_value(), !firstStart);
    if (hotkeys) {
      ASSERT_EQ(hotkeys->size(), 1u);
      // The two flattened words take places 0 and 1, so the word from [W5] is at 2 although it
      // stands second in the file.
      EXPECT_EQ(std::tuple((*hotkeys)[0].index, (*hotkeys)[0].key, (*hotkeys)[0].keymod), std::tuple(2, 65, 2));
    }
    ReadLaterKeywords(pending, later.keywords);
    EXPECT_FALSE(pending.Pending());
    EXPECT_EQ(later.Names(), now.Names());
    EXPECT_EQ(later.Names().size(), firstStart ? 2u : 3u);
    ReadLaterKeywords(pending, later.keywords);  // once only
    EXPECT_EQ(later.Names(), now.Names());
    if (!firstStart) {
      EXPECT_EQ(later.keywords[2]->key, 65);
      EXPECT_EQ(later.keywords[2]->keymod, 2);
    }
  }
  // Reading only the settings leaves nothing pending.
  Fixture only;
  only.Put(kSettingsFileName, file);
  TLaterKeywords none;
  // A settings-only read does not touch keywords, so it must not promise any for later either.
  ReadSettingsFrom(only.target, true, only.Ui(TRecoveryChoice::Ignore), &none);
  EXPECT_FALSE(none.Pending());
}

TEST(SettingsFile, RecoveryFromTheBackup) {
  for (auto choice : {TRecoveryChoice::Restore, TRecoveryChoice::Ignore, TRecoveryChoice::OpenFolder}) {
    Fixture f;
    ASSERT_TRUE(WriteTextFile(f.exe.file(kDefaultKeywordsName), u"[W]\nkeywords=default\n"));
    // The backup is there but the settings file is not, which is the state that brings up the
    // question.
    f.Put(kSettingsBackupName, u"[W]\nkeywords=saved\n[Setup]\nversion=20404\nhotkey=70\n");
    const auto r = f.Read(false, choice);
    EXPECT_EQ(f.asked, 1);
    EXPECT_EQ(f.askedCaption, u"Quorelix settings file problem");
    EXPECT_NE(f.askedText.find(f.data.str() + u"quorelix.ini.bak\r\n\r\nClick \"Restore\""), String::npos);
    switch (choice) {
      case TRecoveryChoice::Restore:
        EXPECT_FALSE(r.firstStart);
        EXPECT_EQ(f.Names(), StringList{u"saved"});
        EXPECT_EQ(f.setup.hotkey, 70);
        // Restoring puts a byte-for-byte copy in place, and the backup itself remains.
        EXPECT_EQ(Bytes(f.File(kSettingsFileName)), Bytes(f.File(kSettingsBackupName)));
        break;
      case TRecoveryChoice::Ignore:
        EXPECT_TRUE(r.firstStart);
        EXPECT_EQ(f.Names(), StringList{u"default"});
        // 90 is the value without a file; the backup's 70 must not leak in when the user ignores
        // it.
        EXPECT_EQ(f.setup.hotkey, 90);
        break;
      // Asking for the folder ends the start: nothing is loaded and no settings file is created,
      // so the user finds the folder as it was.
      case TRecoveryChoice::OpenFolder:
        EXPECT_TRUE(r.exitRequested);
        EXPECT_EQ(f.opened, f.data.str());
        EXPECT_TRUE(f.keywords.IsEmpty());
        EXPECT_FALSE(FileExists(f.File(kSettingsFileName)));
        break;
    }
  }
}

// A settings file that holds no settings is moved aside, never read as empty settings nor written
// over, and the start goes on as without one: the recovery question when there is a backup.
TEST(SettingsFile, DamagedFileIsKeptAsideAndTheBackupOffered) {
  const std::string random("\x8f\x00\x13\xfe\xff\x41\x00\x7f\x9c[W]\r\nkeywords=x\r\n\x00\xee", 26);
  const struct {
    const char* what;
    std::string bytes;
  } damaged[] = {
      {"random bytes with a section in them", random},
      {"text without a section", "just some words\r\nkeywords=lost\r\n"},
  };
  for (const auto& d : damaged) {
    for (const bool withBackup : {true, false}) {
      SCOPED_TRACE(std::string(d.what) + (withBackup ? ", with a backup" : ", without a backup"));
      Fixture f;
      ASSERT_TRUE(WriteFileBytes(f.File(kSettingsFileName), d.bytes));
      if (withBackup) f.Put(kSettingsBackupName, u"[W]\nkeywords=saved\n[Setup]\nversion=20404\nhotkey=70\n");
      // Restore is the prepared answer in both runs, but it matters only when a backup exists.
      // Without one no question is asked and the start counts as a first one.
      const auto r = f.Read(false, TRecoveryChoice::Restore);
      EXPECT_EQ(r.damagedKeptAs, f.File(u"quorelix.ini.damaged"));
      EXPECT_EQ(Bytes(f.File(u"quorelix.ini.damaged")), d.bytes);
      EXPECT_FALSE(r.unreadable);
      EXPECT_EQ(f.asked, withBackup ? 1 : 0);
      EXPECT_EQ(r.firstStart, !withBackup);
      // The program folder holds no default keywords here, so a first start leaves the list empty.
      EXPECT_EQ(f.Names(), withBackup ? StringList{u"saved"} : StringList{});
      // The next save writes a settings file of its own beside the kept one.
      ASSERT_TRUE(WriteSettingsTo(f.target, false).ok());
      EXPECT_EQ(Bytes(f.File(u"quorelix.ini.damaged")), d.bytes);
      EXPECT_FALSE(SectionsOf(f.File(kSettingsFileName)).empty());
    }
  }

  // A second damaged file does not replace the first one kept.
  Fixture f;
  ASSERT_TRUE(WriteFileBytes(f.File(u"quorelix.ini.damaged"), "first"));
  ASSERT_TRUE(WriteFileBytes(f.File(kSettingsFileName), "second"));
  // "second" has no section in it, so it counts as damaged. The plain name is taken, and the
  // number 2 is added to find a free one.
  EXPECT_EQ(f.Read().damagedKeptAs, f.File(u"quorelix.ini.damaged2"));
  EXPECT_EQ(Bytes(f.File(u"quorelix.ini.damaged")), "first");
  EXPECT_EQ(Bytes(f.File(u"quorelix.ini.damaged2")), "second");
}

// An empty file (or one with only a byte-order mark and blanks) marks a portable folder: it is
// read as settings without a question, and nothing is moved.
TEST(SettingsFile, EmptyFileStaysThePortableMarker) {
  for (const std::string& bytes : {std::string(), std::string("\xEF\xBB\xBF"), std::string("\xEF\xBB\xBF\r\n  \r\n")}) {
    Fixture f;
    // The backup is there to show that an empty settings file is not taken for a lost one;
    // otherwise the question would be asked.
    f.Put(kSettingsBackupName, u"[W]\nkeywords=saved\n");
    ASSERT_TRUE(WriteFileBytes(f.File(kSettingsFileName), bytes));
    const auto r = f.Read(false, TRecoveryChoice::Restore);
    EXPECT_EQ(f.asked, 0);
    EXPECT_TRUE(r.damagedKeptAs.empty());
    EXPECT_FALSE(r.firstStart);
    EXPECT_FALSE(FileExists(f.File(u"quorelix.ini.damaged")));
    EXPECT_EQ(Bytes(f.File(kSettingsFileName)), bytes);
  }
}

TEST(SettingsFile, MigrationCopyOnceForOldFiles) {
  Fixture f;
  f.Put(kSettingsFileName, u"[W]\nkeywords=old\n[Setup]\nhotkey=70\n");
  const String copy = f.File(u"quorelix.ini.migrate.backup.20404");
  f.Read();
  // The file has no version line, which reads as 0. That is what makes the copy due, and its name
  // carries the version being moved to.
  EXPECT_EQ(SettingsVersion, 0);
  ASSERT_TRUE(FileExists(copy));
  // The read leaves the old file itself unchanged.
  EXPECT_EQ(Bytes(copy), Bytes(f.File(kSettingsFileName)));

  ASSERT_TRUE(WriteSettingsTo(f.target, false).ok());
  ASSERT_TRUE(DeleteFileAt(copy));
  Fixture g;  // a second start on the rewritten file
  ASSERT_TRUE(CopyFileTo(f.File(kSettingsFileName), g.File(kSettingsFileName)));
  g.Read();
  // The save wrote the current version into the file, so this read finds nothing to migrate and
  // makes no copy, while the hotkey survives the rewrite.
  EXPECT_EQ(SettingsVersion, 20404);
  EXPECT_EQ(g.setup.hotkey, 70);
  EXPECT_FALSE(FileExists(g.File(u"quorelix.ini.migrate.backup.20404")));
}

TEST(SettingsFile, ResetKeepsKeywordsAndDropsSettings) {
  Fixture f;
  f.keywords.Add(std::make_unique<TExeWord>())->keywords = u"k";
  f.history.Add(u"h");
  f.setup.hotkey = 70;
  // With true the save leaves out the settings but still writes keywords and history.
  ASSERT_TRUE(WriteSettingsTo(f.target, true).ok());
  // WriteWords numbers its sections, yet the saved file shows the flattened name W. Pinned is
  // absent because that list is empty.
  EXPECT_EQ(SectionsOf(f.File(kSettingsFileName)), (StringList{u"W", u"History"}));
  f.Read(true);
  // The 70 still in memory is replaced: a setting the file does not hold goes back to its default
  // when read.
  EXPECT_EQ(f.setup.hotkey, 90);
  EXPECT_EQ(f.keywords.Count(), 1);  // the settings-only read leaves the lists alone
  EXPECT_EQ(f.history.Count(), 1);
}

TEST(SettingsFile, FailedSaveIsReportedOnceAndKeepsTheOldFile) {
  Fixture f;
  // Same lists as the fixture's, but a folder that does not exist, so saving there must fail.
  const TSettingsTarget missing{f.data.str() + u"gone\\", f.exe.str(), f.keywords, f.history, f.pinned, f.setup};
  auto r = WriteSettingsTo(missing, false);
  EXPECT_EQ(r.status, TSaveStatus::Failed);
  EXPECT_TRUE(r.firstFailure);
  EXPECT_NE(r.message.find(u"could not save"), String::npos);
  r = WriteSettingsTo(missing, false);
  EXPECT_EQ(r.status, TSaveStatus::Failed);
  EXPECT_FALSE(r.firstFailure);
  // A successful save makes the next failure count as a first one again, even when the two went to
  // different folders. The flags therefore run true, false, then true once more.
  EXPECT_TRUE(WriteSettingsTo(f.target, false).ok());
  EXPECT_TRUE(WriteSettingsTo(missing, false).firstFailure);

  // A read-only settings file is kept as it is.
  namespace fs = std::filesystem;
  f.Put(kSettingsFileName, u"[W]\nkeywords=kept\n");
  const std::string before = Bytes(f.File(kSettingsFileName));
  const fs::path file = f.data.path() / "quorelix.ini";
  // Replaces all permissions with read-only ones, so the write bits are gone for everyone.
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  f.keywords.Add(std::make_unique<TExeWord>())->keywords = u"new";
  EXPECT_EQ(WriteSettingsTo(f.target, false).status, TSaveStatus::Failed);
  EXPECT_EQ(Bytes(f.File(kSettingsFileName)), before);
  // The settings file should be the folder's sole entry after the failed save.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(f.data.path())) ++entries;
  EXPECT_EQ(entries, 1u);  // no temporary file left behind
  // Adds the write bit and keeps the read bits, so the same save that just failed can now succeed.
  fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_TRUE(WriteSettingsTo(f.target, false).ok());
  TMemIniFile back(f.File(kSettingsFileName));
  EXPECT_EQ(back.ReadString(u"W", u"keywords", u""), u"new");
}

TEST(SettingsFile, DataFolderRule) {
  qxtest::TempDir exe, appData;
  // No application-data folder: the program's folder.
  EXPECT_EQ(ChooseDataFolder(exe.str(), u""), exe.str());
  // Otherwise a "Quorelix" folder there, created when missing.
  const String chosen = ChooseDataFolder(exe.str(), appData.str());
  EXPECT_EQ(chosen, appData.str() + u"Quorelix\\");
  EXPECT_TRUE(DirectoryExists(chosen));
  // A settings file beside the program: portable use.
  ASSERT_TRUE(WriteTextFile(exe.file(kSettingsFileName), u"[Setup]\n"));
  EXPECT_EQ(ChooseDataFolder(exe.str(), appData.str()), exe.str());

  // The program's folder comes from ExeFolder, the application-data folder
  // from the installed lookup; the answer is kept for the run.
  static qxtest::TempDir* s_appData;
  qxtest::TempDir bare, other;
  s_appData = &other;
  // ExeFolder is global, so its value is kept here and put back at the end for the tests that
  // follow.
  const String savedExe = ExeFolder;
  ExeFolder = bare.str();
  SetAppDataLookup([] { return s_appData->str(); });
  // Drops an answer kept from earlier; otherwise the new folder and lookup would have no effect.
  ResetAppDataFolder();
  EXPECT_EQ(GetAppDataFolder(), other.str() + u"Quorelix\\");
  EXPECT_EQ(GetIncognitoFolder(), other.str() + u"Quorelix\\incognito");
  // By the rule above, this file would now select the program's folder. The second call must still
  // give the first answer, because it is kept until it is reset.
  ASSERT_TRUE(WriteTextFile(bare.file(kSettingsFileName), u""));
  EXPECT_EQ(GetAppDataFolder(), other.str() + u"Quorelix\\");
  // The lookup reads a folder that goes away with this test, so both it and the kept answer have
  // to be cleared.
  SetAppDataLookup(nullptr);
  ResetAppDataFolder();
  ExeFolder = savedExe;
}

// A missing backup is made at once. An existing one is renewed when it is old enough and enough
// exits have passed: 72 hours with 6 exits is enough, while 72 with 5 or 24 with 6 is not. Force
// overrides both the age and the backup setting. Settings and notes follow the same rule.
TEST(SettingsFile, BackupAgeRule) {
  using std::chrono::hours;
  struct Case {
    const char* name;
    bool force, backupSetting, backupExists;
    hours backupOlderBy;
    int shutdowns;
    bool renewed;
  };
  const Case cases[] = {
      {"missing backup", false, true, false, hours(0), 0, true},
      {"3 days older, 6 exits", false, true, true, hours(72), 6, true},
      {"3 days older, 5 exits", false, true, true, hours(72), 5, false},
      {"1 day older, 6 exits", false, true, true, hours(24), 6, false},
      {"forced", true, false, true, hours(0), 0, true},
      {"setting off", false, false, false, hours(0), 9, false},
  };
  for (const auto& c : cases) {
    qxtest::TempDir data;
    const String file = data.file(kSettingsFileName), bak = data.file(kSettingsBackupName);
    const String notes = data.file(u"notes.txt"), notesBak = data.file(kNotesBackupName);
    ASSERT_TRUE(WriteTextFile(file, u"new"));
    ASSERT_TRUE(WriteTextFile(notes, u"new notes"));
    if (c.backupExists) {
      ASSERT_TRUE(WriteTextFile(bak, u"old"));
      ASSERT_TRUE(WriteTextFile(notesBak, u"old"));
      // All the files were written moments ago, so the backups have to be dated back to get the
      // gap the case asks for.
      Age(bak, c.backupOlderBy);
      Age(notesBak, c.backupOlderBy);
    }
    // No memo line count is given here, so the line rule of the next test does not hold back the
    // notes backup.
    BackupDataFiles(data.str(), c.force, {.backup = c.backupSetting, .shutdowns = c.shutdowns, .notesFile = notes, .notesMemoLines = std::nullopt});
    // Renewal is judged by content: an untouched backup still says "old", and one that was never
    // made reads as "<missing>".
    EXPECT_EQ(Bytes(bak) == Bytes(file), c.renewed) << c.name;
    EXPECT_EQ(Bytes(notesBak) == Bytes(notes), c.renewed) << c.name;
  }
}

TEST(SettingsFile, NotesBackupNeedsMoreThanThreeMemoLines) {
  for (int lines : {3, 4}) {
    qxtest::TempDir data;
    const String notes = data.file(u"notes.txt");
    ASSERT_TRUE(WriteTextFile(notes, u"n"));
    // There is no backup yet, so one would be due. Whether it is made depends on the line count
    // alone: 3 is too few, 4 is enough.
    BackupDataFiles(data.str(), false, {.notesFile = notes, .notesMemoLines = lines});
    EXPECT_EQ(FileExists(data.file(kNotesBackupName)), lines > 3);
    // After the run with 3 lines the backup is still missing, so here it is force that creates it,
    // even with a count of 0.
    BackupDataFiles(data.str(), true, {.notesFile = notes, .notesMemoLines = 0});
    EXPECT_TRUE(FileExists(data.file(kNotesBackupName)));
  }
}

// A \r\n pair is one break, while a lone \r or \n is one each, so "\n\r" becomes two markers.
// Decoding always gives \r\n, so the original kind of break is not kept. The marker is matched by
// case: {br} stays plain text both ways.
TEST(SettingsFile, EncodeLineBreaks) {
  struct Case { const char16_t *text, *encoded, *decoded; };
  const Case cases[] = {
      {u"a\r\nb\nc\rd", u"a{BR}b{BR}c{BR}d", u"a\r\nb\r\nc\r\nd"},
      {u"\n\r", u"{BR}{BR}", u"\r\n\r\n"},
      {u"{br}", u"{br}", u"{br}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeLineBreaks(c.text, true), c.encoded);
    EXPECT_EQ(EncodeLineBreaks(c.encoded, false), c.decoded);
  }
}
