/*
 * Builds a repeatable launcher world from fixed random seeds, plays typed text against it, and
 * reads thread time and process memory. World's constructor fills the lists first, then creates
 * the matcher, completion and list port over its own members, so all of them work on the same
 * state. In TypeKey, completion may change the line, BuildListContent then works from that line
 * into listContent, and Shown::Refill copies the rows out. The time and memory readers do not
 * touch a World; they use Windows calls or, elsewhere, clock_gettime, /proc and the C library's
 * heap functions.
 */
#include "BenchWorld.h"

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#else
#include <malloc.h>
#include <time.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <string>

namespace qx::bench {

String MakeName(std::mt19937& rng, size_t minLength, size_t maxLength, bool extension) {
  const char16_t* syllables[] = {u"note", u"pad", u"set", u"up", u"win", u"dow", u"con", u"fig",
                                 u"ex", u"plor", u"er", u"calc", u"paint", u"word", u"mail", u"tool"};
  const char16_t* separators[] = {u"", u" ", u"-", u"_", u"."};
  const char16_t* extensions[] = {u".exe", u".lnk", u".txt", u".pdf", u".docx"};
  String s;
  const size_t target = std::uniform_int_distribution<size_t>(minLength, maxLength)(rng);
  // The drawn target is a floor: the last syllable and separator may run past it. The 4 reserves
  // room for the shortest extension, so a target of 4 with an extension skips the loop and leaves
  // a bare name such as ".exe".
  while (s.size() + (extension ? 4 : 0) < target) {
    s += syllables[rng() % std::size(syllables)];
    s += separators[rng() % std::size(separators)];
  }
  if (extension) s += extensions[rng() % std::size(extensions)];
  return s;
}

std::vector<FolderListPort::Entry> BenchFolders::FindEntries(const String&) {
  std::vector<Entry> entries;
  // Seeded anew in each call, so every folder lists the same 40 entries: eight without an
  // extension, then 32 with one.
  std::mt19937 rng(5);
  for (int i = 0; i < 40; ++i) entries.push_back({MakeName(rng, 4, 20, i >= 8), i < 8});
  return entries;
}

const TItemList& BenchListPort::ListFolderForCompletion(const String& path) {
  // The result arrives through world_.fileSystemList, which completion was given by pointer in
  // World's constructor.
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
  TIndexStoreBuilder indexed;
  for (size_t i = 0; i < size.indexed; ++i) {
    TMyShellItem item;
    item.name = MakeName(rng, 6, 30, true);
    item.root = u"c:\\programs\\";
    item.path = item.root + item.name;
    indexed.AddLoaded(&item);
  }
  index = indexed.Finish();
  // History: keyword launches with an argument, and opened files that keep
  // their shell item; newest first.
  std::mt19937 hrng(13);
  for (size_t i = 0; i < size.history; ++i) {
    // Entries 0, 3, 6 and so on are opened files, the rest keyword launches. Without keywords all
    // are files, which also keeps the modulo below from dividing by zero.
    if (i % 3 == 0 || size.keywords == 0) {
      auto item = std::make_unique<TMyShellItem>();
      item->name = MakeName(hrng, 6, 24, true);
      item->path = u"c:\\users\\me\\documents\\" + item->name;
      // A copy, because the item keeps its own path when it is moved into the history.
      String text = item->path;
      history.Add(std::move(text), std::move(item));
    } else {
      const TExeWord* word = keywords[static_cast<int>(hrng() % size.keywords)];
      history.Add(word->DefaultKeyword() + u" " + MakeName(hrng, 3, 16, false));
    }
  }

  // These are addresses of members, which stay valid because World cannot be copied. The matcher
  // is declared after the data it points to and so is destroyed before it.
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
                   pinned,   tags,        clips,     index.get(), scanItems.get()};
}

namespace {

// A null obj fails each cast and gives nullptr, as does a kind not tested here.
std::unique_ptr<TListObject> CopyShownObject(const TListObject* obj) {
  if (const auto* shell = dynamic_cast<const TMyShellItem*>(obj)) return shell->Clone();
  if (const auto* window = dynamic_cast<const TMyWindowItem*>(obj)) return window->Clone();
  if (const auto* clip = dynamic_cast<const TMyClipItem*>(obj)) return clip->Clone();
  if (const auto* fuzzy = dynamic_cast<const TMyFuzzyItem*>(obj)) return fuzzy->Clone();
  return nullptr;
}

}  // namespace

void Shown::Refill(const TItemList& content) {
  String text;
  for (const auto& row : content) {
    text += row.text;
    text += u"\r\n";
  }
  // Only the texts decide: when they are unchanged, the rows keep the object copies they already
  // have.
  if (text == joined && !rows.empty()) return;
  joined = std::move(text);
  rows.clear();
  int numbered = 0;
  for (const auto& row : content) {
    ShownRow shown{row.text, CopyShownObject(row.obj.get()), {}};
    if (!IsHeaderRow(row.text) && numbered < 9) shown.number = IntToStr(++numbered);
    rows.push_back(std::move(shown));
  }
}

void TypeKey(World& w, const String& typed, Shown& shown) {
  const int caret = static_cast<int>(typed.size());
  w.line.text = typed;
  w.line.selStart = caret;
  w.line.selLength = 0;
  // Reset before the call, so that the index taken over below cannot be left from the previous
  // key.
  w.state.CompletionIndex = 0;
  w.state.ShortestMatchIndex = 0;
  bool isshell = false;
  if (w.completion->SetAutoCompletion(kCompleteTyping, false, typed, caret, true, isshell)) {
    w.state.CompletionIndex = w.state.ShortestMatchIndex;
    if (!isshell) w.matcher->ClearCurrentItem(true);
  }
  w.state.FolderListStale = true;  // the text changed

  TListInput input;
  // Read back from the line, not from typed, since completion may have changed the text and
  // selection.
  input.text = w.line.text;
  input.selStart = w.line.selStart;
  input.selLength = w.line.selLength;
  BuildListContent(w.listContent, w.listState, input, TListRequest{}, w.ListData(), *w.listPort);
  shown.Refill(w.listContent);
}

double ThreadMs() {
#ifdef _WIN32
  FILETIME created, exited, kernel, user;
  if (!::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
  // Widened to 64 bits before the shift, as shifting a 32-bit value by 32 is undefined. 25,000
  // ticks come out as 2.5 ms.
  const auto ticks = [](const FILETIME& t) { return (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
  return static_cast<double>(ticks(kernel) + ticks(user)) / 1e4;  // 100 ns units
#else
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
#endif
}

void Spread::Add(double took, const String& typed) {
  ms.push_back(took);
  // worst starts at -1, so even a first time of 0 records its text; on a tie the earlier text
  // stays.
  if (took > worst) {
    worst = took;
    worstTyped = typed;
  }
}

double Spread::Median() {
  // Sorts ms in place, losing the order of the keystrokes. An even count gives the upper middle
  // value: 1, 2, 3, 4 yields 3.
  std::sort(ms.begin(), ms.end());
  return ms.empty() ? 0 : ms[ms.size() / 2];
}

namespace {

#ifndef _WIN32
size_t StatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(status, line)) {
    // The kernel gives these figures in kB: "VmRSS: 2048 kB" becomes 2,097,152. stoull skips the
    // blanks and stops at the unit. The field must include its colon.
    if (line.compare(0, n, field) == 0) return static_cast<size_t>(std::stoull(line.substr(n))) * 1024;
  }
  return 0;
}
#endif

}  // namespace

size_t ResidentBytes() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  return ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters)) ? counters.WorkingSetSize : 0;
#else
  return StatusBytes("VmRSS:");
#endif
}

size_t PeakResidentBytes() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof(counters);
  return ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters)) ? counters.PeakWorkingSetSize : 0;
#else
  return StatusBytes("VmHWM:");
#endif
}

MemoryParts ReadMemoryParts() {
  MemoryParts parts;
#if !defined(_WIN32) && defined(__GLIBC__)
  const struct mallinfo2 heap = mallinfo2();
  parts.heapUsed = heap.uordblks;
  parts.heapFree = heap.fordblks;
  parts.anonResident = StatusBytes("RssAnon:");
  std::ifstream maps("/proc/self/smaps");
  std::string line;
  bool inHeap = false;
  while (std::getline(maps, line)) {
    // Recognises the line that opens a mapping, an address range in hex. The '-' matters:
    // "Anonymous:" also starts with a hex digit and has a colon.
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') != std::string::npos &&
        line.find(':') != std::string::npos && line.compare(0, 4, "Rss:") != 0) {
      inHeap = line.size() >= 6 && line.compare(line.size() - 6, 6, "[heap]") == 0;
    } else if (inHeap && line.compare(0, 4, "Rss:") == 0) {
      parts.heapResident = static_cast<size_t>(std::stoull(line.substr(4))) * 1024;
      // Ends the search within this mapping; only another "[heap]" line turns it on again.
      inHeap = false;
    }
  }
#endif
  return parts;
}

void TrimBenchGarbage() {
#ifndef _WIN32
  malloc_trim(0);
#endif
}

// Does nothing on Windows, where the peak therefore covers the whole life of the process.
void ResetPeakResident() {
#ifndef _WIN32
  // Sets the peak back to the present figure.
  std::ofstream("/proc/self/clear_refs") << "5";
#endif
}

}  // namespace qx::bench
