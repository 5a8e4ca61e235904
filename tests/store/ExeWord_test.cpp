/*
 * Covers the stored keyword entries, the copying of list items and the program-wide lists. A
 * TMyFuzzyItem owns an object of some list type, and its Clone() has to build a new object of the
 * same type, so that original and copy can be freed independently. The list tests check that
 * objects stay with their texts when entries move, and that the global lists are emptied and
 * released in separate steps.
 */
#include "store/ExeWord.h"

#include <gtest/gtest.h>

#include "store/GlobalLists.h"
#include "store/IndexStore.h"

using namespace qx;

TEST(ExeWord, CreateDefaultsAndCloneKeepsIdentity) {
  TExeWord fresh;
  EXPECT_EQ(fresh.open, 0);
  EXPECT_TRUE(fresh.addtohistory);
  EXPECT_EQ(fresh.key, -1);
  EXPECT_EQ(fresh.keymod, -1);
  EXPECT_EQ(fresh.iconidx, 0);
  EXPECT_EQ(fresh.permissionlevel, -1);
  EXPECT_FALSE(fresh.runas || fresh.onlyone || fresh.disabled);

  TExeWord source;
  // Every field gets a value that differs from its default, so a field that Clone() forgets shows
  // up below.
  source.keywords = u"a,b";
  source.command = u"cmd";
  source.path = u"c:\\";
  source.parameters = u"-x";
  source.open = 2;
  source.comment = u"note";
  source.runas = true;
  source.addtohistory = false;
  source.key = 65;
  source.keymod = 3;
  source.group = u"t1 t2";
  source.iconpath = u"i.ico";
  source.iconidx = 4;
  source.onlyone = true;
  source.permissionlevel = 2;
  source.disabled = true;

  TExeWord target;
  TExeWord* const address = &target;
  target.Clone(source);
  EXPECT_EQ(address, &target);
  EXPECT_EQ(target.keywords, source.keywords);
  EXPECT_EQ(target.command, source.command);
  EXPECT_EQ(target.path, source.path);
  EXPECT_EQ(target.parameters, source.parameters);
  EXPECT_EQ(target.open, 2);
  EXPECT_EQ(target.comment, source.comment);
  EXPECT_TRUE(target.runas);
  EXPECT_FALSE(target.addtohistory);
  EXPECT_EQ(target.key, 65);
  EXPECT_EQ(target.keymod, 3);
  EXPECT_EQ(target.group, source.group);
  EXPECT_EQ(target.iconpath, source.iconpath);
  EXPECT_EQ(target.iconidx, 4);
  EXPECT_TRUE(target.onlyone);
  EXPECT_EQ(target.permissionlevel, 2);
  EXPECT_TRUE(target.disabled);
  // Texts are copies: changing the source later leaves the clone alone.
  source.command = u"other";
  EXPECT_EQ(target.command, u"cmd");
}

TEST(ExeWord, DefaultKeywordAndIsDefault) {
  struct Case {
    const char16_t* keywords;
    const char16_t* defaultKeyword;
    bool isDefault;
  };
  // The default keyword is the text before the first comma, in lower case but not trimmed.
  // IsDefault() compares the whole keywords text as typed: "New..." has the default keyword
  // "new..." and still does not count, nor does "new...,x".
  const Case cases[] = {
      {u"Notepad,edit", u"notepad", false},
      {u" Spaced,x", u" spaced", false},      // blanks around the first piece stay
      {u"NOCOMMA", u"nocomma", false},
      {u"", u"", false},
      {u",second", u"", false},
      {u"\u00c4rger,b", u"\u00e4rger", false},  // locale lower-casing, not A-Z only
      {u"new...", u"new...", true},
      {u"New...", u"new...", false},
      {u"new...,x", u"new...", false},
  };
  for (const Case& c : cases) {
    TExeWord w;
    w.keywords = c.keywords;
    EXPECT_EQ(w.DefaultKeyword(), c.defaultKeyword) << ToUtf8(c.keywords);
    EXPECT_EQ(w.IsDefault(), c.isDefault) << ToUtf8(c.keywords);
  }
}

TEST(ExeWord, FuzzyItemCloneIsIndependent) {
  TMyFuzzyItem original;
  original.name = u"calc";
  auto word = std::make_unique<TExeWord>();
  word->keywords = u"calc,rechner";
  word->command = u"calc.exe";
  // The item takes ownership and word is null from here on, so later checks go through
  // original.obj.
  original.obj = std::move(word);

  auto copy = original.Clone();
  ASSERT_NE(copy->obj, nullptr);
  auto* copied = dynamic_cast<TExeWord*>(copy->obj.get());
  ASSERT_NE(copied, nullptr);
  // Equal content is not enough: two items owning the same object would free it twice.
  EXPECT_NE(copied, original.obj.get());
  EXPECT_EQ(copy->name, u"calc");
  EXPECT_EQ(copied->keywords, u"calc,rechner");
  EXPECT_EQ(copied->command, u"calc.exe");

  // Freeing the copy leaves the original's object intact (ASan would report
  // a shared object here).
  copy.reset();
  EXPECT_EQ(static_cast<TExeWord*>(original.obj.get())->command, u"calc.exe");
}

TEST(ExeWord, FuzzyItemCloneByObjectKind) {
  // The source item is destroyed when this returns, so each check below also shows that the clone
  // does not depend on the original.
  auto cloneOf = [](std::unique_ptr<TListObject> obj) {
    TMyFuzzyItem item;
    item.name = u"n";
    item.obj = std::move(obj);
    return item.Clone();
  };

  auto shell = std::make_unique<TMyShellItem>();
  shell->mtype = 7;
  shell->path = u"c:\\x.exe";
  shell->ps = "A12";
  auto c1 = cloneOf(std::move(shell));
  auto* s = dynamic_cast<TMyShellItem*>(c1->obj.get());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->mtype, 7);
  EXPECT_EQ(s->path, u"c:\\x.exe");
  EXPECT_EQ(s->ps, "A12");

  auto window = std::make_unique<TMyWindowItem>();
  window->hand = 0x1234;
  auto c2 = cloneOf(std::move(window));
  ASSERT_NE(dynamic_cast<TMyWindowItem*>(c2->obj.get()), nullptr);
  EXPECT_EQ(static_cast<TMyWindowItem*>(c2->obj.get())->hand, 0x1234u);

  auto clip = std::make_unique<TMyClipItem>();
  clip->clipb = u"a{BR}b";
  clip->ts = 45000.5;
  auto c3 = cloneOf(std::move(clip));
  auto* cl = dynamic_cast<TMyClipItem*>(c3->obj.get());
  ASSERT_NE(cl, nullptr);
  EXPECT_EQ(cl->clipb, u"a{BR}b");
  EXPECT_EQ(cl->ts, 45000.5);

  auto inner = std::make_unique<TMyFuzzyItem>();
  inner->name = u"inner";
  inner->obj = std::make_unique<TMyShellItem>();
  // An item within an item is cloned all the way down, including the inner item's own object.
  auto c4 = cloneOf(std::move(inner));
  auto* nested = dynamic_cast<TMyFuzzyItem*>(c4->obj.get());
  ASSERT_NE(nested, nullptr);
  EXPECT_NE(dynamic_cast<TMyShellItem*>(nested->obj.get()), nullptr);

  // Plain items and settings requests are not carried over.
  EXPECT_EQ(cloneOf(std::make_unique<TMySimpleItem>())->obj, nullptr);
  EXPECT_EQ(cloneOf(std::make_unique<TMyOpenSettingsItem>())->obj, nullptr);
  EXPECT_EQ(cloneOf(nullptr)->obj, nullptr);
}

TEST(GlobalLists, StringObjectListOwnsAndSearchesIgnoringCase) {
  TShellItemList list;
  list.Add(u"Alpha", std::make_unique<TMyShellItem>());
  list.Add(u"beta");
  list.Insert(0, u"Gamma");
  // Inserting at the front gives Gamma, Alpha, beta, which puts "beta" at index 2.
  EXPECT_EQ(list.IndexOf(u"BETA"), 2);
  EXPECT_EQ(list.IndexOf(u"delta"), -1);
  // The order is now Gamma, beta, Alpha, and Alpha's object has to travel with its text.
  list.Move(1, 2);  // Alpha to the end
  EXPECT_EQ(list.Strings(2), u"Alpha");
  EXPECT_NE(list.Objects(2), nullptr);
  list.Delete(2);  // frees its object (ASan would report a leak otherwise)
  EXPECT_EQ(list.Count(), 2);
}

TEST(GlobalLists, InitCreatesEmptyListsAndFreeReleasesThem) {
  // The lists are filled first, since finding them empty after the initialisation would otherwise
  // prove nothing.
  HistoryList.Add(u"old");
  KeywordList.Add(std::make_unique<TExeWord>());
  TagList.push_back(u"t");
  IndexList = std::make_unique<TIndexStore>();
  InitGlobalLists(u"c:\\start", u"c:\\prog");
  EXPECT_EQ(StartupFolder, u"c:\\start");
  // The program folder gets a closing backslash, while the startup folder is kept as given.
  EXPECT_EQ(ExeFolder, u"c:\\prog\\");
  EXPECT_TRUE(HistoryList.IsEmpty());
  EXPECT_TRUE(KeywordList.IsEmpty());
  EXPECT_TRUE(TagList.empty());
  // The index is not part of the early initialisation.
  EXPECT_NE(IndexList, nullptr);

  FreeStoredLists();
  FreeRemainingLists();
  // Checked after both steps have run, as releasing the lists is split between them.
  EXPECT_EQ(IndexList, nullptr);
}
