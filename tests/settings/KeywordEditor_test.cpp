/*
 * Exercises the logic behind a keyword edit panel without opening a window. A TExeWord is loaded
 * into TKeywordFields, changed as a user would change it, and stored back into the same record or
 * turned into a temporary keyword for a test run. The checks on typed names need a TDuplicateNames
 * built from the keyword list first. The remaining tests call functions that take plain values and
 * return a text, a path or a capture result, so tables of inputs and expected outputs cover them.
 */
#include "settings/KeywordEditor.h"

#include <gtest/gtest.h>

using namespace qx;

namespace {

// Group, permission level, icon path and disabled flag differ from those of a new keyword, so a
// copy that loses one of them shows up as a difference.
TExeWord FullWord() {
  TExeWord w;
  w.keywords = u"mail,m";
  w.command = u"c:\\mail.exe";
  w.parameters = u"-new";
  w.path = u"c:\\";
  w.comment = u"the post";
  w.open = 2;
  w.runas = true;
  w.addtohistory = false;
  w.onlyone = true;
  w.group = u"work";
  w.key = 'M';
  w.keymod = 2;
  w.permissionlevel = 3;
  w.iconpath = u"c:\\mail.ico";
  w.iconidx = 4;
  w.disabled = true;
  return w;
}

// Loading and storing again leaves the keyword as it was.
TEST(KeywordEditorFields, LoadThenStoreChangesNothing) {
  const TExeWord original = FullWord();
  TExeWord w = original;
  StoreKeywordFields(LoadKeywordFields(w), w);
  // Comparing loaded fields can only reveal what LoadKeywordFields copies, so the level and the
  // icon path are also checked on the keyword itself.
  EXPECT_EQ(LoadKeywordFields(w), LoadKeywordFields(original));
  EXPECT_EQ(w.permissionlevel, 3);
  EXPECT_EQ(w.iconpath, original.iconpath);
}

// The store trims the tags, drops the level once its label is gone, and never
// touches the disabled flag or the icon, which the panel does not edit as text.
TEST(KeywordEditorFields, StoreRules) {
  TExeWord w = FullWord();
  TKeywordFields f = LoadKeywordFields(w);
  // Only the outer blanks and the tab go. The space between the two words separates two tags and
  // has to stay.
  f.group = u"  home work \t";
  // FullWord has level 3. Hiding the label is the only change made here for the level, and it must
  // end as -1.
  f.permissionShown = false;
  f.command = u"notepad";
  // A cleared hotkey is stored as -1 and not skipped, otherwise the old 'M' would survive.
  f.key = -1;
  f.keymod = -1;
  StoreKeywordFields(f, w);
  EXPECT_EQ(w.group, u"home work");
  EXPECT_EQ(w.permissionlevel, -1);
  EXPECT_EQ(w.command, u"notepad");
  EXPECT_EQ(w.key, -1);
  EXPECT_TRUE(w.disabled);
  EXPECT_EQ(w.iconpath, u"c:\\mail.ico");
  EXPECT_EQ(w.iconidx, 4);

  // A keyword without level has no label to show.
  TExeWord none;
  EXPECT_FALSE(LoadKeywordFields(none).permissionShown);
}

TEST(KeywordEditorNames, CheckCases) {
  TKeywordList list;
  auto add = [&list](const char16_t* names, bool disabled) {
    auto w = std::make_unique<TExeWord>();
    w->keywords = names;
    w->disabled = disabled;
    return list.Add(std::move(w));
  };
  // The list owns the record after the move. The returned pointer is kept because Build identifies
  // the keyword to leave out by it.
  TExeWord* edited = add(u"edited", false);
  add(u"mail,post", false);
  add(u"old", true);
  TDuplicateNames others;
  // The false keeps disabled keywords out of the name list, which is why "old" is accepted below.
  others.Build(list, edited, false);
  const TNameCheck ok{};
  // The whole struct is compared, so text and both flags must agree. A default TNameCheck means
  // there is no objection.
  const TNameCheck spaces{u"(spaces not supported)", true, true};
  const TNameCheck dup{u"(duplicate detected)", true, false};
  const struct {
    const char16_t* names;
    TNameCheck expected;
  } cases[] = {
      {u"fresh", ok},
      {u"a b", spaces},
      {u"mail b", spaces},        // the blank wins over the duplicate
      {u"POST", dup},             // any of the names, ignoring case
      {u"x,mail", dup},
      {u"old", ok},               // only enabled keywords count
      {u"edited", ok},            // the keyword itself is left out
      {u"x, mail", spaces},
      {u"", ok},
  };
  for (const auto& c : cases) EXPECT_EQ(KeywordCheck(c.names, others), c.expected) << String(c.names).size();
}

// Levels 0 to 4 have their own wording. Anything outside, such as 5 or the -1 of a keyword without
// level, falls back to "Unknown" with the number kept.
TEST(KeywordEditorTexts, PermissionLevels) {
  const struct {
    int level;
    const char16_t* text;
  } cases[] = {
      {0, u"None (level: 0)"},
      {1, u"Basic commands (level: 1)"},
      {2, u"Basic commands, open url (level: 2)"},
      {3, u"Basic commands, clicks, open url (level: 3)"},
      {4, u"Basic commands, run input, clicks, open url (level: 4)"},
      {5, u"Unknown (level: 5)"},
      {-1, u"Unknown (level: -1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(PermissionLevelText(c.level), c.text);
}

// The modifiers add up as bits: ALT 1, CTRL 2, SHIFT 4, WIN 8. ALT with SHIFT gives 5 and all four
// give 15. The text has its own fixed order, WIN, ALT, CTRL, SHIFT. A capture is complete only
// with a key code that is neither 0 nor a modifier itself, while a plain key such as '7' is
// complete without modifiers.
TEST(KeywordEditorHotkey, CaptureCases) {
  const struct {
    int key;
    bool win, alt, ctrl, shift;
    const char16_t* text;
    int modifiers;
    bool complete;
  } cases[] = {
      {'K', false, false, true, false, u"CTRL+K", 2, true},
      {'K', true, true, true, true, u"WIN+ALT+CTRL+SHIFT+K", 15, true},
      {0x70, false, true, false, true, u"ALT+SHIFT+F1", 5, true},
      {17, false, false, true, false, u"CTRL+", 2, false},  // Control alone: only shown
      {16, false, true, false, true, u"ALT+SHIFT+", 5, false},
      {91, true, false, false, false, u"WIN+", 8, false},
      {18, false, true, false, false, u"ALT+", 1, false},
      {'7', false, false, false, false, u"7", 0, true},
      {0, false, false, true, false, u"CTRL+", 2, false},  // no key code: nothing to register
  };
  for (const auto& c : cases) {
    const THotkeyCapture got = CaptureHotkey(c.key, c.win, c.alt, c.ctrl, c.shift);
    EXPECT_EQ(got.text, c.text);
    EXPECT_EQ(got.modifiers, c.modifiers) << c.key;
    EXPECT_EQ(got.complete, c.complete) << c.key;
  }
}

// The second argument tells whether the icon file was found. It plays no part while no icon is
// set, index 0 is left out of the text, and the path is shown with its variables unexpanded.
TEST(KeywordEditorTexts, IconHints) {
  TExeWord w;
  EXPECT_EQ(KeywordIconHint(w, false),
            u"No custom icon set, icon is extracted from its keyword command (context or file)");
  w.iconpath = u"%programs%\\a.ico";
  EXPECT_EQ(KeywordIconHint(w, true), u"Custom icon set: %programs%\\a.ico");
  w.iconidx = 3;
  EXPECT_EQ(KeywordIconHint(w, true), u"Custom icon set: %programs%\\a.ico (icon index=3)");
  EXPECT_EQ(KeywordIconHint(w, false),
            u"Custom icon set: %programs%\\a.ico (icon index=3) - File not found, fallback to default icon for type");
}

// The test keyword carries the fields the panel shows and nothing else.
TEST(KeywordEditorTest, TemporaryKeywordFromTheFields) {
  // The source keyword has the group "work" and level 3, so the empty group and the -1 below show
  // that TestKeyword leaves them behind.
  TKeywordFields f = LoadKeywordFields(FullWord());
  const auto w = TestKeyword(f);
  EXPECT_EQ(w->keywords, u"mail,m");
  EXPECT_EQ(w->command, u"c:\\mail.exe");
  EXPECT_EQ(w->parameters, u"-new");
  EXPECT_EQ(w->path, u"c:\\");
  EXPECT_EQ(w->comment, u"the post");
  EXPECT_EQ(w->open, 2);
  EXPECT_TRUE(w->runas);
  EXPECT_FALSE(w->addtohistory);
  EXPECT_TRUE(w->onlyone);
  EXPECT_EQ(w->key, 'M');
  EXPECT_EQ(w->keymod, 2);
  // Not shown as fields: the defaults of a new keyword.
  EXPECT_EQ(w->group, u"");
  EXPECT_EQ(w->permissionlevel, -1);
  EXPECT_EQ(w->iconpath, u"");
  EXPECT_FALSE(w->disabled);
}

// For a shortcut, recognised by its extension in any case, the icon comes from the target. An
// empty target falls back to the link itself, and for other files the target is ignored.
TEST(KeywordEditorIcon, IndexedItemPaths) {
  EXPECT_EQ(IconPathOfIndexedItem(u"c:\\a\\Tool.LNK", u"c:\\tool.exe"), u"c:\\tool.exe");
  EXPECT_EQ(IconPathOfIndexedItem(u"c:\\a\\Tool.lnk", u""), u"c:\\a\\Tool.lnk");
  EXPECT_EQ(IconPathOfIndexedItem(u"c:\\tool.exe", u"ignored"), u"c:\\tool.exe");
}

}  // namespace
