#include "BenchWorld.h"

namespace qx::bench {

String MakeName(std::mt19937& rng, size_t minLength, size_t maxLength, bool extension) {
  const char16_t* syllables[] = {u"note", u"pad", u"set", u"up", u"win", u"dow", u"con", u"fig",
                                 u"ex", u"plor", u"er", u"calc", u"paint", u"word", u"mail", u"tool"};
  const char16_t* separators[] = {u"", u" ", u"-", u"_", u"."};
  const char16_t* extensions[] = {u".exe", u".lnk", u".txt", u".pdf", u".docx"};
  String s;
  const size_t target = std::uniform_int_distribution<size_t>(minLength, maxLength)(rng);
  while (s.size() + (extension ? 4 : 0) < target) {
    s += syllables[rng() % std::size(syllables)];
    s += separators[rng() % std::size(separators)];
  }
  if (extension) s += extensions[rng() % std::size(extensions)];
  return s;
}

std::vector<FolderListPort::Entry> BenchFolders::FindEntries(const String&) {
  std::vector<Entry> entries;
  std::mt19937 rng(5);
  for (int i = 0; i < 40; ++i) entries.push_back({MakeName(rng, 4, 20, i >= 8), i < 8});
  return entries;
}

const TItemList& BenchListPort::ListFolderForCompletion(const String& path) {
  world_.completion->ListFolderForCompletion(path);
  return world_.fileSystemList;
}

World::World(const WorldSize& worldSize) : size(worldSize) {
  std::mt19937 rng(11);
  for (size_t i = 0; i < size.keywords; ++i) {
    auto w = std::make_unique<TExeWord>();
    w->keywords = MakeName(rng, 3, 14, false);
    keywords.Add(std::move(w));
  }
  for (size_t i = 0; i < size.indexed; ++i) {
    auto item = std::make_unique<TMyShellItem>();
    item->name = MakeName(rng, 6, 30, true);
    item->root = u"c:\\programs\\";
    item->path = item->root + item->name;
    String text = item->name;
    index->Add(std::move(text), std::move(item));
  }
  // History: keyword launches with an argument, and opened files that keep
  // their shell item; newest first.
  std::mt19937 hrng(13);
  for (size_t i = 0; i < size.history; ++i) {
    if (i % 3 == 0 || size.keywords == 0) {
      auto item = std::make_unique<TMyShellItem>();
      item->name = MakeName(hrng, 6, 24, true);
      item->path = u"c:\\users\\me\\documents\\" + item->name;
      String text = item->path;
      history.Add(std::move(text), std::move(item));
    } else {
      const TExeWord* word = keywords[static_cast<int>(hrng() % size.keywords)];
      history.Add(word->DefaultKeyword() + u" " + MakeName(hrng, 3, 16, false));
    }
  }

  FuzzyData d;
  d.settings = &settings;
  d.keywords = &keywords;
  d.index = &index;
  d.tags = &tags;
  d.listContent = &listContent;
  d.fuzzyResults = &fuzzyResults;
  d.currentItem = &currentItem;
  d.exclude = &exclude;
  matcher = std::make_unique<TFuzzyMatcher>(d, line);
  CompletionData c;
  c.history = &history;
  c.fileSystemList = &fileSystemList;
  c.state = &state;
  c.orders = &orders;
  ParseSourceOrders(settings, orders);
  completion = std::make_unique<TInlineCompletion>(c, *matcher, line, folders);
  listPort = std::make_unique<BenchListPort>(*matcher, *this);
}

TListData World::ListData() const {
  return TListData{settings, orders.list, incognito, exclude, keywords, history,
                   pinned,   tags,        clips,     index.get(), nullptr};
}

}  // namespace qx::bench
