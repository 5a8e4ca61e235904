#include "store/IndexStore.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <random>

#include "store/Index.h"

using namespace qx;

namespace {

// A scanned item with its texts held here; the builder is given views into
// them, as a scan gives views into its listing.
struct Scanned {
  Scanned(StringView name, StringView path, StringView root = u"C:\\r", StringView title = u"r")
      : name(name), path(path), root(root), title(title), ps("R" + ToUtf8(name)) {}
  String name, path, root, title;
  std::string ps;
  bool listed = false;  // the identity is given as the shell's ID list
  std::string list;
  operator TScannedItem() const {
    TScannedItem item;
    item.name = name;
    item.path = path;
    item.root = root;
    item.title = title;
    item.largeIcon = static_cast<int32_t>(name.size());
    item.smallIcon = 3;
    if (!listed) {
      item.ps = ps;
    } else {
      item.idKind = 'R';
      item.idList = list;
    }
    return item;
  }
};

// A scanned item whose identity is the shell's ID list itself, and the same
// identity as a cache line gives it.
Scanned ScannedList(StringView name, StringView path, const std::string& list) {
  Scanned item(name, path);
  item.listed = true;
  item.list = list;
  return item;
}
TMyShellItem LoadedList(StringView name, StringView path, const std::string& list) {
  TMyShellItem item;
  item.name = String(name);
  item.path = String(path);
  item.ps = ShellIdentityText('A', list);
  return item;
}

}  // namespace

// Every field of an item comes back from the packed store as it went in,
// whatever the shape of its path.
TEST(IndexStore, ItemsComeBackWhole) {
  struct Case {
    String name;
    String path;
    String root;
  };
  String deep = u"C:";
  for (int i = 0; i < 150; ++i) deep += u"\\d" + IntToStr(i % 3);
  const Case cases[] = {
      {u"a.txt", u"C:\\x\\a.txt", u"C:\\x"},
      {u"b.txt", u"C:\\x\\b.txt", u"C:\\x"},          // folder and root shared
      {u"c.txt", u"C:/x/c.txt", u"C:\\x"},            // another separator
      {u"Computer", u"::{20D04FE0}", u"rfMyComputer"},  // a path that does not end with the name
      {u"", u"", u""},
      {u"\u00dcbersicht.pdf", u"\\\u00dcbersicht.pdf", u"\\"},
      {u"x", u"x", u"D:\\"},
      {u"f.txt", u"\\\\srv\\share\\f.txt", u"\\\\srv\\share\\"},  // network path, root with backslash
      {u"g", u"C:\\x\\\\g", u"C:\\x\\"},                    // an empty folder name
      {u"h", u"C:\\x\\\\\\h", u"\\\\"},
      {u"x", u"C:\\x", u"C:"},                                   // the folder of an earlier item
      {u"deep.txt", deep + u"\\deep.txt", deep},                // deeper than a path walks at once
      {u"d1", deep.substr(0, 40), deep.substr(0, 37)},
      {u" Two  words x", u"C:\\x\\ Two  words x", u"C:\\x"},  // blanks the prepared name drops
      {u"two words", u"C:\\x\\two words", u"C:\\x"},
      {u"a b  c", u"C:\\x\\a b  c", u"C:\\x"},
      {u"\u0436\u0443\u0440 \u043d\u0430\u043b", u"C:\\x\\\u0436\u0443\u0440 \u043d\u0430\u043b", u"C:\\x"},  // lower case beyond a byte
      {u"\u0416\u0443\u0440\u043d\u0430\u043b.txt", u"C:\\x\\\u0416\u0443\u0440\u043d\u0430\u043b.txt", u"C:\\x"},  // beyond a byte
      {u"\u00ff\u0100", u"C:\\x\\\u00ff\u0100", u"C:\\x"},
  };
  TIndexStoreBuilder builder;
  for (const auto& c : cases) {
    EXPECT_TRUE(builder.Add(c.name + u"|" + c.path, Scanned(c.name, c.path, c.root, c.name)));
  }
  TMyShellItem loaded;
  loaded.name = u"loaded";
  loaded.path = u"E:\\loaded";
  builder.AddLoaded(&loaded);
  builder.AddLoaded(nullptr);
  const auto store = builder.Finish();
  ASSERT_EQ(store->Count(), std::size(cases) + 2);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const auto item = store->Item(i);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->name, cases[i].name);
    EXPECT_EQ(item->path, cases[i].path);
    EXPECT_EQ(item->root, cases[i].root);
    EXPECT_EQ(item->title, cases[i].name);
    EXPECT_EQ(item->ps, "R" + ToUtf8(cases[i].name));
    EXPECT_EQ(item->liconid, static_cast<int32_t>(item->name.size()));
    EXPECT_EQ(item->siconid, 3);
    EXPECT_EQ(item->mtype, 0);
  }
  EXPECT_EQ(store->Item(std::size(cases))->path, u"E:\\loaded");
  EXPECT_EQ(store->Item(std::size(cases))->liconid, kIconNotLookedUp);
  EXPECT_FALSE(store->HasItem(std::size(cases) + 1));
  EXPECT_EQ(store->Item(std::size(cases) + 1), nullptr);

  // The names for matching and searching are in item order; an entry
  // without item is never offered and finds nothing.
  ASSERT_EQ(store->Chunks(), 1u);
  const TPreparedNames& prepared = store->Prepared(0);
  const TNameBlock& names = store->Names(0);
  ASSERT_EQ(prepared.Count(), store->Count());
  ASSERT_EQ(names.Count(), store->Count());
  // Each prepared name is its name prepared, whether it is the name as it is
  // (lower case) or differs from it (capitals, letters beyond ASCII, blanks).
  String buf;
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const TPreparedName want = PrepareName(cases[i].name, buf);
    String widened;
    const TPreparedName got = prepared.At(i, widened);
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.mask, want.mask);
    EXPECT_EQ(got.initials, want.initials);
    EXPECT_EQ(got.endings, want.endings);
    EXPECT_EQ(got.words, want.words);
    EXPECT_EQ(got.lastLow, want.lastLow);
    EXPECT_EQ(names.Name(i), cases[i].name);
  }
  EXPECT_EQ(prepared.At(std::size(cases), buf).text, u"loaded");
  EXPECT_TRUE(prepared.Skipped(store->Count() - 1));
  EXPECT_EQ(names.Name(store->Count() - 1), u"");
}

// Items of one folder share what they have in common; an entry without item,
// another folder, another root or title, or a path of its own between them
// leaves every item its own folder, root, title and identity.
TEST(IndexStore, NeighboursKeepTheirOwnFolderRootAndTitle) {
  struct Case {
    const char16_t* name;  // null: an entry without item, as the cache gives one
    const char16_t* path;
    const char16_t* root;
    const char16_t* title;
  };
  const Case cases[] = {
      {u"a", u"C:\\x\\a", u"C:\\x", u"x"},
      {u"b", u"C:\\x\\b", u"C:\\x", u"x"},
      {nullptr, nullptr, nullptr, nullptr},
      {u"c", u"C:\\x\\c", u"C:\\x", u"x"},
      {u"d", u"C:\\x\\d", u"C:\\", u"x"},         // another root
      {u"e", u"C:\\x\\e", u"C:\\", u"other"},     // another title
      {u"f", u"C:\\y\\f", u"C:\\", u"other"},     // another folder
      {u"Places", u"::{places}", u"C:\\", u"other"},  // a path of its own
      {u"g", u"C:\\y\\g", u"C:\\", u"other"},
      {nullptr, nullptr, nullptr, nullptr},
      {nullptr, nullptr, nullptr, nullptr},
      {u"h", u"C:\\x\\h", u"C:\\x", u"x"},
  };
  TIndexStoreBuilder builder;
  for (const Case& c : cases) {
    if (!c.name) {
      builder.AddLoaded(nullptr);
      continue;
    }
    TMyShellItem item;
    item.name = c.name;
    item.path = c.path;
    item.root = c.root;
    item.title = c.title;
    item.ps = "R" + ToUtf8(c.name);
    builder.AddLoaded(&item);
  }
  const auto store = builder.Finish();
  ASSERT_EQ(store->Count(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const Case& c = cases[i];
    const auto item = store->Item(i);
    ASSERT_EQ(store->HasItem(i), c.name != nullptr);
    if (!c.name) {
      EXPECT_EQ(item, nullptr);
      EXPECT_EQ(store->Path(i), u"");
      continue;
    }
    ASSERT_TRUE(item);
    EXPECT_EQ(item->path, c.path);
    EXPECT_EQ(item->root, c.root);
    EXPECT_EQ(item->title, c.title);
    EXPECT_EQ(item->ps, "R" + ToUtf8(c.name));
  }
}

// Every shell identity comes back as the text it was, whether it is kept as
// bytes or, when its text would not read back the same, as that text.
TEST(IndexStore, IdentitiesComeBackAsTheirText) {
  std::string list = {'\x05', '\x00', 'a', 'b', '\xff', '\x00', '\x00'};
  const std::vector<std::string> texts = {
      ShellIdentityText('R', list),
      ShellIdentityText('A', list.substr(0, 6)),  // a tail of two bytes
      ShellIdentityText('R', "\x01"),             // one byte
      "",
      "R",
      "A",
      "Rab.c",                                     // not the 6-bit alphabet
      ShellIdentityText('R', list) + "=",          // something after the text
      ShellIdentityText('R', "\x01").substr(0, 2) + "B",  // bits beyond the last byte
      "Xabcd",                                     // not a kind
  };
  TIndexStoreBuilder builder;
  for (size_t i = 0; i < texts.size(); ++i) {
    TMyShellItem loaded;
    loaded.name = u"n" + IntToStr(static_cast<int>(i));
    loaded.path = u"C:\\" + loaded.name;
    loaded.ps = texts[i];
    builder.AddLoaded(&loaded);
  }
  // As a scan gives it: kind and ID list, the text made only when asked for.
  builder.Add(u"s\\", ScannedList(u"s", u"C:\\s", list));
  const auto store = builder.Finish();
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(store->Ps(i), texts[i]) << i;
    EXPECT_EQ(store->Item(i)->ps, texts[i]) << i;
  }
  EXPECT_EQ(store->Item(texts.size())->ps, ShellIdentityText('R', list));
  EXPECT_EQ(ShellIdentityToPIDL(store->Ps(texts.size())), list);
}

// A file's ID list holds its name in UTF-16, which the store does not keep
// twice; wherever the name is, whatever else the list holds, the identity
// comes back whole, from a scan and from a cache line alike.
TEST(IndexStore, IdentitiesHoldingTheNameComeBackWhole) {
  const auto utf16 = [](StringView name) {
    std::string bytes;
    for (const char16_t c : name) {
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>(c >> 8);
    }
    return bytes;
  };
  const std::string head = {'\x30', '\x00', '\x32', '\x00', '\x7f', '\x80', '\xff'};
  const std::string far(300, '\x41');  // a position that takes two bytes to give
  struct Case {
    String name;
    std::string list;
  };
  const Case cases[] = {
      {u"report.txt", head + utf16(u"report.txt") + std::string("\0\0\0\0", 4)},
      {u"report.txt", utf16(u"report.txt") + head},                       // at the start
      {u"a", head + utf16(u"a") + head + utf16(u"a") + head},             // twice
      {u"\u00dcbersicht \u62a5", head + utf16(u"\u00dcbersicht \u62a5")},  // beyond ASCII, at the end
      {u"long name.docx", far + utf16(u"long name.docx") + far},
      {u"absent", head + utf16(u"absen") + "t"},                          // only part of it
      {u"ab", head + "ab"},                                               // 8-bit only
      {u"", head},
  };
  TIndexStoreBuilder builder;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_TRUE(builder.Add(c.name + u"\\" + IntToStr(static_cast<int>(i)), ScannedList(c.name, u"C:\\s\\" + c.name, c.list)));
    TMyShellItem loaded = LoadedList(c.name, u"C:\\l\\" + c.name, c.list);
    builder.AddLoaded(&loaded);
  }
  const auto store = builder.Finish();
  ASSERT_EQ(store->Count(), 2 * std::size(cases));
  size_t listBytes = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(store->Ps(2 * i), ShellIdentityText('R', cases[i].list));
    EXPECT_EQ(store->Item(2 * i + 1)->ps, ShellIdentityText('A', cases[i].list));
    listBytes += 2 * cases[i].list.size();
  }
  // The names found are not held a second time (a kind byte an item, and a
  // byte or two for where a name goes back).
  size_t namesFound = 0;
  for (size_t i = 0; i < 5; ++i) namesFound += 2 * 2 * cases[i].name.size();
  EXPECT_LE(store->Sizes().psBytes, listBytes - namesFound + 2 * std::size(cases) + 2 * 5 * 2);
}

// The items of a folder: ID lists as the shell lays them out (the name in 8
// bits and in UTF-16, sizes and dates between), mostly alike but for a few
// bytes, and some that are not; each comes back whole, and the folder's
// lists take a fraction of their bytes.
TEST(IndexStore, IdentitiesOfAFolderComeBackWhole) {
  const auto put16 = [](std::string& out, unsigned v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
  };
  // size: the file's; stamp: its dates; narrow: the name in 8 bits, as the list holds it.
  const auto shellList = [&](StringView name, const std::string& narrow, unsigned size, unsigned stamp) {
    std::string bytes(2, '\0');
    bytes += "\x32";
    bytes += '\0';
    put16(bytes, size);
    put16(bytes, 0);
    put16(bytes, stamp);
    put16(bytes, 0x6000);
    put16(bytes, 0x20);
    bytes += narrow;
    bytes += '\0';
    if (bytes.size() % 2) bytes += '\0';
    const size_t wide = bytes.size();
    put16(bytes, static_cast<unsigned>(24 + 2 * name.size()));
    bytes.append(6, '\0');
    put16(bytes, stamp);
    put16(bytes, 0x6000);
    put16(bytes, stamp);
    put16(bytes, 0x6000);
    bytes.append(4, '\0');
    for (const char16_t c : name) put16(bytes, c);
    put16(bytes, 0);
    put16(bytes, static_cast<unsigned>(wide));
    bytes[0] = static_cast<char>(bytes.size());
    return bytes + std::string(2, '\0');
  };
  struct Case {
    String name;
    std::string list;
  };
  const std::vector<Case> cases = {
      {u"a.txt", shellList(u"a.txt", "a.txt", 2, 0x5d90)},
      {u"report_final.txt", shellList(u"report_final.txt", "report_final.txt", 3, 0x5d90)},  // padded
      {u"ab.txt", shellList(u"ab.txt", "ab.txt", 70000, 0x5d91)},
      {u"\u00dcbersicht.docx", shellList(u"\u00dcbersicht.docx", "\xdc" "bersicht.docx", 9, 0x5d90)},
      {u"\u62a5\u544a.pdf", shellList(u"\u62a5\u544a.pdf", "??.pdf", 9, 0x5d90)},
      {u"\u62a5.pdf", shellList(u"\u62a5.pdf", "\xa5.pdf", 9, 0x5d90)},  // another 8-bit form
      // a character beyond 8 bits whose low byte is the list's, early and last
      {u"abc\u0165efgh.txt", shellList(u"abc\u0165efgh.txt", "abceefgh.txt", 9, 0x5d90)},
      {u"abcdefgh.tx\u0174", shellList(u"abcdefgh.tx\u0174", "abcdefgh.txt", 9, 0x5d90)},
      {u"long name.docx", shellList(u"long name.docx", "LONGNA~1.DOC", 12, 0x5d90)},
      {u"x", shellList(u"x", "x", 1, 0x5d90) + std::string(40, '\x7f')},      // longer than the base
      {u"y", std::string("\x06\x00\x32\x00y\x00\x00\x00", 8)},            // shorter
      {u"zz", std::string("\x08\x00\x32\x00zz\x01\x00\x00\x00", 10)},   // the name without terminator
      {u"", shellList(u"q", "q", 1, 0x5d90)},
      {u"b.txt", shellList(u"b.txt", "b.txt", 5, 0x5d90)},
      // a zero character in the name, where the name before stood
      {String(u"n\0m.txt", 7), shellList(StringView(u"n\0m.txt", 7), std::string("n\0m.txt", 7), 5, 0x5d90)},
      // longer than eight groups of eight bytes, then one alike but for a
      // byte far on and its size
      {u"c", shellList(u"c", "c", 1, 0x5d90) + std::string(90, '\x11')},
      {u"d", shellList(u"d", "d", 2, 0x5d90) + std::string(70, '\x11') + "\x12" + std::string(19, '\x11')},
  };
  TIndexStoreBuilder builder;
  for (size_t i = 0; i < cases.size(); ++i) {
    ASSERT_TRUE(builder.Add(cases[i].name + u"\\f" + IntToStr(static_cast<int>(i)),
                            ScannedList(cases[i].name, u"C:\\f\\" + cases[i].name, cases[i].list)));
  }
  // A second folder, as a cache line gives it.
  for (const Case& c : cases) {
    TMyShellItem loaded = LoadedList(c.name, u"C:\\g\\" + c.name, c.list);
    builder.AddLoaded(&loaded);
  }
  const auto store = builder.Finish();
  ASSERT_EQ(store->Count(), 2 * cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(store->Ps(i), ShellIdentityText('R', cases[i].list));
    EXPECT_EQ(store->Item(cases.size() + i)->ps, ShellIdentityText('A', cases[i].list));
  }

  // Twenty files of a folder, written at once: a list takes about a quarter
  // of its bytes.
  size_t alikeBytes = 0;
  for (int i = 0; i < 20; ++i) {
    const String name = u"file" + IntToStr(i * 7) + u".txt";
    const std::string list = shellList(name, ToUtf8(name), static_cast<unsigned>(100 + 37 * i), 0x5d90);
    ASSERT_TRUE(builder.Add(name + u"\\f", ScannedList(name, u"C:\\f\\" + name, list)));
    alikeBytes += list.size();
  }
  const auto alike = builder.Finish();
  EXPECT_EQ(alike->Ps(19), ShellIdentityText('R', shellList(u"file133.txt", "file133.txt", 100 + 37 * 19, 0x5d90)));
  EXPECT_LT(alike->Sizes().psBytes, alikeBytes / 3);
}

// Keys ignore case and the first item of a key stays; the keys of two files
// whose name and folder name join alike differ.
TEST(IndexStore, KeysKeepTheFirstItem) {
  TIndexStoreBuilder builder;
  EXPECT_TRUE(builder.Add(ScanItemKey(u"__init__.pyi", u"C:\\py\\os\\__init__.pyi"),
                          Scanned(u"__init__.pyi", u"C:\\py\\os\\__init__.pyi")));
  EXPECT_TRUE(builder.Add(ScanItemKey(u"__init__.py", u"C:\\py\\ios\\__init__.py"),
                          Scanned(u"__init__.py", u"C:\\py\\ios\\__init__.py")));
  EXPECT_FALSE(builder.Add(ScanItemKey(u"__INIT__.PYI", u"C:\\other\\OS\\__INIT__.PYI"),
                           Scanned(u"__INIT__.PYI", u"C:\\other\\OS\\__INIT__.PYI")));
  EXPECT_FALSE(builder.Add(ScanItemKey(u"__init__.PY", u"D:\\IOS\\__init__.PY"), Scanned(u"__init__.PY", u"D:\\IOS\\__init__.PY")));
  // Enough keys to grow the tables several times, none lost.
  for (int i = 0; i < 5000; ++i) {
    const String name = u"f" + IntToStr(i);
    ASSERT_TRUE(builder.Add(name + u"\\d" + IntToStr(i % 7), Scanned(name, u"C:\\d" + IntToStr(i % 7) + u"\\" + name)));
  }
  for (int i = 0; i < 5000; i += 499)
    EXPECT_FALSE(builder.Add(u"F" + IntToStr(i) + u"\\D" + IntToStr(i % 7), Scanned(u"F", u"D:\\F"))) << i;
  const auto store = builder.Finish();
  ASSERT_EQ(store->Count(), 5002u);
  EXPECT_EQ(store->Path(1), u"C:\\py\\ios\\__init__.py");
  EXPECT_EQ(store->Path(5001), u"C:\\d1\\f4999");

  // A finished builder starts again empty; each store is told apart.
  EXPECT_EQ(builder.Finish()->Chunks(), 0u);
  EXPECT_TRUE(builder.Add(u"f1\\d1", Scanned(u"f1", u"C:\\d1\\f1")));
  const auto next = builder.Finish();
  EXPECT_EQ(next->Count(), 1u);
  EXPECT_NE(next->Serial(), store->Serial());
}

// Keys with backslashes anywhere, or none, stay apart however they are
// parted inside the builder, and each is found in any case.
TEST(IndexStore, KeysWithBackslashesAnywhereStayApart) {
  const std::vector<String> keys = {u"",     u"a",    u"a\\",    u"\\a",       u"\\",     u"\\\\",
                                    u"a\\b", u"b\\a", u"a\\b\\", u"a\\b\\c",   u"a\\\\b", u"\u00e4\\\u00f6b",
                                    u"x\\b", u"x\\c", u"y\\b",   u"\u00c4\\x", u"a\\a",
                                    // signs that hash as their pair
                                    u"f[1].txt\\d", u"f{1}.txt\\d", u"[\\d", u"{\\d", u"\u00e4[ab\\d", u"\u00e4{ab\\d",
                                    u"d\\f[1]", u"d\\f{1}"};
  TIndexStoreBuilder builder;
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_TRUE(builder.Add(keys[i], Scanned(u"n", u"C:\\n"))) << i;
    for (size_t j = 0; j <= i; ++j) EXPECT_FALSE(builder.Add(UpperCase(keys[j]), Scanned(u"n", u"C:\\n"))) << i << " " << j;
  }
  builder.AddLoaded(nullptr);  // entries without key between keyed ones
  EXPECT_TRUE(builder.Add(u"r\\q", Scanned(u"r", u"C:\\q\\r")));
  builder.AddLoaded(nullptr);
  EXPECT_TRUE(builder.Add(u"p\\q", Scanned(u"p", u"C:\\q\\p")));
  EXPECT_FALSE(builder.Add(u"P\\Q", Scanned(u"P", u"C:\\Q\\P")));
  EXPECT_FALSE(builder.Add(u"R\\Q", Scanned(u"R", u"C:\\Q\\R")));
  EXPECT_FALSE(builder.Add(u"X\\B", Scanned(u"X", u"C:\\B\\X")));
  // A key as a scan gives it, name and folder apart, is the key of its text.
  EXPECT_FALSE(builder.Add(TScanKey(u"A", u"B"), Scanned(u"A", u"C:\\B\\A")));
  EXPECT_TRUE(builder.Add(TScanKey(u"b", u"a\\"), Scanned(u"b", u"C:\\b")));
  // Signs that hash as their pair in a head that is the item's own name.
  EXPECT_TRUE(builder.Add(TScanKey(u"f[1]", u"d"), Scanned(u"f[1]", u"C:\\d\\f[1]")));
  EXPECT_TRUE(builder.Add(TScanKey(u"f{1}", u"d"), Scanned(u"f{1}", u"C:\\d\\f{1}")));
  EXPECT_FALSE(builder.Add(TScanKey(u"F{1}", u"D"), Scanned(u"F{1}", u"C:\\D\\F{1}")));
  EXPECT_EQ(builder.Finish()->Count(), keys.size() + 7);
}

// A head the scan told ahead is hashed once, for the text its listing holds
// there; the same place of another listing holds another text.
TEST(IndexStore, HeadsToldAheadBelongToTheirListing) {
  TIndexStoreBuilder builder;
  String text = u"one";
  builder.Expect(TScanKey(text, u"d"), 7);
  text = u"two";  // the place the listing read is read again with another text
  Scanned two(u"two", u"C:\\d\\two");
  TScannedItem item = two;
  item.listing = 8;
  EXPECT_TRUE(builder.Add(TScanKey(text, u"d"), item));
  EXPECT_FALSE(builder.Add(u"TWO\\D", Scanned(u"TWO", u"C:\\D\\TWO")));
  // Told ahead and added from the same listing: the same key as its text.
  const StringView three = u"three";
  builder.Expect(TScanKey(three, u"d"), 9);
  item.listing = 9;
  EXPECT_TRUE(builder.Add(TScanKey(three, u"d"), item));
  EXPECT_FALSE(builder.Add(u"Three\\d", Scanned(u"Three", u"C:\\d\\Three")));
  EXPECT_EQ(builder.Finish()->Count(), 2u);
}

// A rebuild sized ahead from an earlier store, whether that store was
// smaller, the same or larger, holds exactly what an unsized build holds.
TEST(IndexStore, SizedAheadBuildsTheSameStore) {
  const auto build = [](int count, const TIndexStoreSizes& expected) {
    TIndexStoreBuilder builder;
    builder.Reserve(expected);
    for (int i = 0; i < count; ++i) {
      const String folder = u"C:\\d" + IntToStr(i % 13);
      const String name = u"f" + IntToStr(i % 3000) + u".txt";  // repeats: dropped by key
      builder.Add(ScanItemKey(name, folder + u"\\" + name), Scanned(name, folder + u"\\" + name, folder, folder));
    }
    return builder.Finish();
  };
  const auto plain = build(4000, {});
  for (const int earlier : {10, 4000, 20000}) {
    SCOPED_TRACE(earlier);
    const auto sized = build(4000, build(earlier, {})->Sizes());
    ASSERT_EQ(sized->Count(), plain->Count());
    for (size_t i = 0; i < plain->Count(); ++i) {
      ASSERT_EQ(sized->Path(i), plain->Path(i));
      ASSERT_EQ(sized->Root(i), plain->Root(i));
      ASSERT_EQ(sized->Title(i), plain->Title(i));
      ASSERT_EQ(sized->Ps(i), plain->Ps(i));
      String a, b;
      ASSERT_EQ(sized->Prepared(0).At(i, a).text, plain->Prepared(0).At(i, b).text);
    }
  }
}

// A position in the block of names belongs to the name that holds it,
// wherever the search starts from (empty names hold no position).
TEST(IndexStore, BlockPositionsBelongToTheirNames) {
  TNameBlock names;
  for (const StringView name : {u"ab", u"", u"c", u"", u"", u"defg", u"h", u"", u"ijklmnopq", u"r"})
    names.Add(name);
  for (size_t at = 0; at < names.text.size(); ++at) {
    size_t holder = 0;
    while (!(names.starts[holder] <= at && at < names.starts[holder + 1])) ++holder;
    for (size_t from = 0; from <= holder; ++from)
      EXPECT_EQ(names.EntryAt(at, from), holder) << "position " << at << " from " << from;
  }
}

// Each letter (either case) and each digit has a mask bit no other character
// shares, so that the dot and digits every file name holds never stand in for
// a letter of the query.
TEST(PreparedNames, LettersAndDigitsHaveMaskBitsOfTheirOwn) {
  const String own = u"abcdefghijklmnopqrstuvwxyz0123456789";
  for (size_t i = 0; i < own.size(); ++i) {
    EXPECT_EQ(NameCharBit(own[i]), NameCharBit(static_cast<char16_t>(std::toupper(own[i]))));
    for (size_t j = 0; j < own.size(); ++j)
      if (i != j) {
        EXPECT_NE(NameCharBit(own[i]), NameCharBit(own[j])) << i << " " << j;
      }
    for (const char16_t other : {u'.', u'_', u'-', u' ', u'(', u')', u'\u00e9', u'\u0444', u'\u62a5'})
      EXPECT_NE(NameCharBit(own[i]), NameCharBit(other)) << i;
  }
  String buf;
  EXPECT_EQ(PrepareName(u"A.5", buf).mask, NameCharBit(u'a') | NameCharBit(u'.') | NameCharBit(u'5'));
}

// A name prepared as the plain definition says: lowered, each pair of blanks
// made one from the left, trimmed; the bits of every character, the initial
// of every run of non-blanks and the last two characters of each run of two
// or more.
TPreparedName PlainPrepared(StringView raw, String& text) {
  const String lower = LowerCase(raw);
  text.clear();
  for (size_t i = 0; i < lower.size(); ++i) {
    text += lower[i];
    if (lower[i] == u' ' && i + 1 < lower.size() && lower[i + 1] == u' ') ++i;
  }
  while (!text.empty() && text.back() <= u' ') text.pop_back();
  while (!text.empty() && text.front() <= u' ') text.erase(0, 1);
  TPreparedName p;
  p.text = text;
  for (size_t i = 0; i < text.size(); ++i) p.mask |= NameCharBit(text[i]);
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find(u' ', start);
    if (end == String::npos) end = text.size();
    if (end > start) {
      p.initials |= FoldedBits(NameCharBit(text[start]));
      if (end - start >= 2) p.endings |= FoldedBits(NamePairBits(text[end - 2], text[end - 1]));
    }
    if (end < text.size()) ++p.words;
    start = end + 1;
  }
  p.blank = p.words > 1;
  p.lastLow = text.empty() ? 0 : static_cast<uint8_t>(text.back() & 0xFF);
  return p;
}

// got holds what want holds, field by field.
void ExpectSamePrepared(const TPreparedName& got, const TPreparedName& want) {
  EXPECT_EQ(got.text, want.text);
  EXPECT_EQ(got.mask, want.mask);
  EXPECT_EQ(got.initials, want.initials);
  EXPECT_EQ(got.endings, want.endings);
  EXPECT_EQ(got.words, want.words);
  EXPECT_EQ(got.blank, want.blank);
  EXPECT_EQ(got.lastLow, want.lastLow);
}

// Preparing a name gives what the plain definition gives, for names of
// letters of either case, blanks in runs, control characters and letters
// beyond ASCII, anywhere in the name.
TEST(PreparedNames, PreparingFollowsThePlainDefinition) {
  const char16_t letters[] = {u'a', u'B', u'z', u'Z', u'@', u'[', u' ', u' ', u'\t', u'.', u'7', u'\u00c9', u'\u0436'};
  std::mt19937 rng(5);
  String buf, plain;
  for (int round = 0; round < 5000; ++round) {
    String name;
    const size_t size = rng() % 10;
    for (size_t k = 0; k < size; ++k) name += letters[rng() % std::size(letters)];
    SCOPED_TRACE(ToUtf8(name));
    const TPreparedName want = PlainPrepared(name, plain);
    const TPreparedName got = PrepareName(name, buf);
    ExpectSamePrepared(got, want);
  }
}

// Names read off the raw block and names with an entry of their own, mixed
// over many 64-name words, each give what preparing it gives; so do lists
// without raw names.
TEST(PreparedNames, EveryNameGivesItsPreparedForm) {
  const String shapes[] = {u"plain.txt", u"Capital.txt", u"two words", u"a  b", u"x", u"", u" lead",
                           u"\u0436\u0443\u0440", u"\u0416\u0443\u0440", u"\u00e9t\u00e9 x y", u"ab"};
  std::vector<String> list;
  for (int i = 0; i < 700; ++i) list.push_back(shapes[(i * 7 + i / 64) % std::size(shapes)] + String(i % 5, u'q'));
  TNameBlock block;
  TPreparedNames withRaw, alone;
  withRaw.rawNames = &block;
  String scratch;
  for (size_t i = 0; i < list.size(); ++i) {
    block.Add(list[i]);
    withRaw.Add(list[i], i % 11 == 0, scratch);
    alone.Add(list[i], false, scratch);
  }
  for (const TPreparedNames* names : {&withRaw, &alone}) {
    ASSERT_EQ(names->Count(), list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      SCOPED_TRACE(i);
      String buf, widened;
      const TPreparedName want = PrepareName(list[i], buf);
      const TPreparedName got = names->At(i, widened);
      ExpectSamePrepared(got, want);
      EXPECT_EQ(names->Empty(i), want.text.empty());
      EXPECT_EQ(names->Skipped(i), names == &withRaw && i % 11 == 0);
    }
  }
  // A name of one word that prepares to itself holds no entry beside the raw
  // names; without them every name of more than one character has the
  // packed part only.
  size_t plainWords = 0, longer = 0;
  String buf;
  for (const String& name : list) {
    const TPreparedName p = PrepareName(name, buf);
    longer += p.words == 1 && p.text.size() >= 2;
    plainWords += p.words == 1 && p.text.size() >= 2 && p.text == name;
  }
  ASSERT_GT(plainWords, 0u);
  EXPECT_EQ(withRaw.entries.size(), list.size() - plainWords);
  EXPECT_EQ(alone.entries.size(), list.size());
  EXPECT_LT(longer, list.size());
}

// A refresh that takes over the shown index's unchanged chunks holds the
// same items as a build of its own, and goes on holding them once the shown
// index is gone; it takes over every chunk when nothing changed, all but the
// changed one for one item changed, and none when everything changed.
TEST(IndexStore, RefreshSharesUnchangedChunks) {
  struct Entry {
    String name, path;
    std::string ps;
  };
  std::vector<Entry> items;
  for (int f = 0; f < 40; ++f)
    for (int k = 0; k < 5; ++k) {
      const String name = u"f" + IntToStr(k) + u".txt";
      items.push_back({name, u"C:\\d" + IntToStr(f) + u"\\" + name, "R" + std::to_string(f * 5 + k)});
    }
  const TIndexChunking small{6, 20, 1};
  const auto build = [&](const std::vector<Entry>& list, TIndexShares shown) {
    TIndexStoreBuilder builder(std::move(shown), small);
    for (const Entry& e : list) {
      Scanned item(e.name, e.path);
      item.ps = e.ps;
      EXPECT_TRUE(builder.Add(ScanItemKey(e.name, e.path), item));
    }
    return builder.Finish();
  };
  const auto first = build(items, {});
  const size_t shownChunks = first->Chunks();
  ASSERT_GE(shownChunks, 6u);

  struct Case {
    const char* what;
    std::function<void(std::vector<Entry>&)> change;
    size_t leastShared, mostShared;
  };
  const size_t mid = first->ChunkStart(shownChunks / 2);  // a chunk boundary
  const Case cases[] = {
      {"nothing changed", [](std::vector<Entry>&) {}, shownChunks, shownChunks},
      {"first chunk", [](std::vector<Entry>& l) { l[1].ps = "Rchanged"; }, shownChunks - 1, shownChunks - 1},
      {"middle chunk", [&](std::vector<Entry>& l) { l[mid + 1].ps = "Rchanged"; }, shownChunks - 1, shownChunks - 1},
      {"last chunk", [](std::vector<Entry>& l) { l.back().name = u"renamed"; l.back().path = u"C:\\d39\\renamed"; },
       shownChunks - 1, shownChunks - 1},
      {"added at a boundary",
       [&](std::vector<Entry>& l) {
         l.insert(l.begin() + static_cast<ptrdiff_t>(mid), Entry{u"new", u"C:\\new\\new", "Rnew"});
       },
       shownChunks - 2, shownChunks},
      {"removed at a boundary", [&](std::vector<Entry>& l) { l.erase(l.begin() + static_cast<ptrdiff_t>(mid)); },
       shownChunks - 2, shownChunks - 1},
      {"everything changed", [](std::vector<Entry>& l) { for (Entry& e : l) e.ps += "x"; }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Entry> changed = items;
    c.change(changed);
    auto shown = build(items, {});
    const auto own = build(changed, {});
    const auto fresh = build(changed, shown->Shares());
    size_t shared = 0;
    for (size_t i = 0; i < fresh->Chunks(); ++i)
      for (size_t j = 0; j < shown->Chunks(); ++j) shared += &fresh->Chunk(i) == &shown->Chunk(j);
    EXPECT_GE(shared, c.leastShared);
    EXPECT_LE(shared, c.mostShared);
    shown.reset();  // a taken chunk outlives the index it was taken from
    ASSERT_EQ(fresh->Count(), changed.size());
    ASSERT_EQ(fresh->Chunks(), own->Chunks());
    for (size_t i = 0; i < changed.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(fresh->Name(i), changed[i].name);
      ASSERT_EQ(fresh->Path(i), changed[i].path);
      ASSERT_EQ(fresh->Ps(i), changed[i].ps);
      ASSERT_EQ(fresh->Root(i), own->Root(i));
      ASSERT_EQ(fresh->Title(i), own->Title(i));
    }
    for (size_t k = 0; k < own->Chunks(); ++k) {
      EXPECT_EQ(fresh->ChunkStart(k), own->ChunkStart(k));
      EXPECT_TRUE(fresh->Chunk(k).SameAs(own->Chunk(k)));
    }
  }

  // The index loaded from the cache at start is taken over by the first
  // refresh that scans the same items.
  TIndexStoreBuilder loading({}, small);
  for (size_t i = 0; i < first->Count(); ++i) loading.AddLoaded(first->Item(i).get());
  const auto loaded = loading.Finish();
  const auto refreshed = build(items, loaded->Shares());
  ASSERT_EQ(refreshed->Chunks(), loaded->Chunks());
  size_t shared = 0;
  for (size_t i = 0; i < refreshed->Chunks(); ++i) shared += &refreshed->Chunk(i) == &loaded->Chunk(i);
  EXPECT_EQ(shared, shownChunks);
}

// Items of many chunks come back whole and in order, a folder larger than a
// chunk split where the chunk is full.
TEST(IndexStore, ItemsOfManyChunks) {
  TIndexStoreBuilder builder({}, TIndexChunking{3, 8, 1});
  std::vector<String> paths;
  for (int f = 0; f < 12; ++f)
    for (int k = 0; k < (f == 5 ? 30 : 2); ++k) {
      const String name = u"N" + IntToStr(f) + u"_" + IntToStr(k);
      paths.push_back(u"C:\\d" + IntToStr(f) + u"\\" + name);
      ASSERT_TRUE(builder.Add(ScanItemKey(name, paths.back()), Scanned(name, paths.back(), u"C:\\d" + IntToStr(f))));
    }
  builder.AddLoaded(nullptr);
  const auto store = builder.Finish();
  ASSERT_EQ(store->Count(), paths.size() + 1);
  ASSERT_GE(store->Chunks(), 6u);
  size_t counted = 0;
  for (size_t c = 0; c < store->Chunks(); ++c) {
    EXPECT_EQ(store->ChunkStart(c), counted);
    EXPECT_LE(store->Chunk(c).Count(), 8u);
    EXPECT_EQ(store->Names(c).Count(), store->Chunk(c).Count());
    EXPECT_EQ(store->Prepared(c).Count(), store->Chunk(c).Count());
    counted += store->Chunk(c).Count();
  }
  EXPECT_EQ(counted, store->Count());
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(i);
    const auto item = store->Item(i);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->path, paths[i]);
    EXPECT_EQ(item->root, paths[i].substr(0, paths[i].rfind(u'\\')));
    EXPECT_EQ(item->ps, "R" + ToUtf8(item->name));
  }
  EXPECT_FALSE(store->HasItem(paths.size()));
}
