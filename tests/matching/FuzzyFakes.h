// Test doubles for fuzzy matching and inline completion: the input line, a
// folder tree, the system's file tests, and a fixture with private lists.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "matching/Completion.h"
#include "matching/FuzzyMatch.h"
#include "common/IndexStores.h"
#include "support/SystemPorts.h"

namespace qxtest {

using namespace qx;

// Records what the matcher and completion do to the input line.
struct FakeInputLine : LauncherInputPort {
  String text;
  // -1 means that nothing has been selected yet; Selected() then returns an empty text.
  int selStart = -1;
  int selLength = -1;
  bool idleInfoShown = false;
  bool commandWindowVisible = true;
  String lastSetText;
  std::map<String, String> programs;  // SearchExePath answers
  std::set<String> calculations;      // texts IsCalcInput accepts
  std::vector<std::string> log;
  // Not owned. LauncherFixture points it at its own currentItem; while it is null, SetNewWord
  // leaves items alone.
  std::unique_ptr<TListObject>* currentItem = nullptr;  // SetNewWord drops it, as the window does

  String InputText() override { return text; }
  bool IsIdleInfoShown() override { return idleInfoShown; }
  bool CommandWindowVisible() override { return commandWindowVisible; }
  // The current item is dropped during this call, so code that wants a new one must set it
  // afterwards. selectAll only shows up in the log, as in "SetNewWord hello world selected
  // nodrop"; selStart and selLength stay as they were.
  void SetNewWord(const String& t, bool selectAll, bool ignoreDrop) override {
    text = t;
    if (currentItem) currentItem->reset();
    log.push_back("SetNewWord " + ToUtf8(t) + (selectAll ? " selected" : "") + (ignoreDrop ? " nodrop" : ""));
  }
  // Unlike SetNewWord this keeps the current item and writes no log entry.
  void SetInputText(const String& t) override { text = t; }
  void SelectInput(int start, int length) override {
    selStart = start;
    selLength = length;
  }
  // Logs only whether an item came along, not which one.
  void SetIconForCurrentWord(const String& t, const TListObject* item, bool) override {
    log.push_back("Icon " + ToUtf8(t) + (item ? " item" : " none"));
  }
  void SetLastSetText(const String& t) override { lastSetText = t; }
  void ProcessMessages() override { log.push_back("ProcessMessages"); }
  String SearchExePath(const String& name) override {
    auto it = programs.find(name);
    return it == programs.end() ? String() : it->second;
  }
  bool IsCalcInput(const String& t) override { return calculations.count(t) > 0; }

  // With "notepad", start 2 and length 5 this gives "tepad". selStart must not lie beyond the end
  // of text, or substr throws; changing the text does not reset the selection.
  String Selected() const {
    if (selStart < 0) return {};
    return text.substr(static_cast<size_t>(selStart), static_cast<size_t>(selLength));
  }
};

// File tests against sets of paths; App Paths and environment from maps.
struct FakeSystem : TToolsSystem {
  // Compared exactly, unlike folders, so tests must spell a path the way the code asks for it.
  std::set<String> files;
  std::set<String> folders;  // compared ignoring case
  std::map<String, String> appPaths;

  // Never reports failure: a text without the variable comes back unchanged, while
  // "%homedrive%\office" becomes "c:\office".
  std::optional<String> ExpandEnvironment(const String& t) override {
    return ReplaceAllText(t, u"%homedrive%", u"c:");
  }
  bool FileExistsQuiet(const String& path) override { return files.count(path) > 0; }
  bool DirectoryExistsQuiet(const String& path) override {
    String p = path;
    if (p.size() > 3 && EndsWith(p, u"\\")) p.pop_back();
    for (const String& f : folders)
      if (SameText(f, p)) return true;
    return false;
  }
  String AppPath(const String& name) override {
    auto it = appPaths.find(name);
    return it == appPaths.end() ? String() : it->second;
  }
};

class ScopedSystem {
 public:
  // The previous system is read before the new one is installed. The one passed in must outlive
  // this object, and nested scopes must end in reverse order.
  explicit ScopedSystem(TToolsSystem& s) : prev_(&ToolsSystem()) { SetToolsSystem(&s); }
  ~ScopedSystem() { SetToolsSystem(prev_); }

 private:
  TToolsSystem* prev_;
};

// A folder tree: folder path (with trailing backslash) -> entries.
struct FakeFolders : FolderListPort {
  std::map<String, std::vector<Entry>> tree;
  std::vector<String> patterns;  // every pattern asked for

  // Splits the pattern after its last backslash: "c:\win*.*" loses its three-character tail, then
  // gives the folder "c:\" and the start "win". Entries keep the order of the tree, so any sorting
  // seen in a test comes from the code under test.
  std::vector<Entry> FindEntries(const String& pattern) override {
    patterns.push_back(pattern);
    std::vector<Entry> out;
    // Other patterns find nothing, but have already been recorded above.
    if (!EndsWith(pattern, u"*.*")) return out;
    const String stem = pattern.substr(0, pattern.size() - 3);
    const size_t slash = stem.rfind(u'\\');
    const String folder = slash == String::npos ? String() : stem.substr(0, slash + 1);
    const String start = stem.substr(folder.size());
    for (const auto& [path, entries] : tree) {
      if (!SameText(path, folder)) continue;
      // Both dot entries are returned whatever the start is, so the caller has to leave them out;
      // the lists the tests expect don't contain them.
      out.push_back({u".", true});
      out.push_back({u"..", true});
      for (const Entry& e : entries)
        if (StartsText(start, e.name)) out.push_back(e);
    }
    return out;
  }
};

// Private lists and settings behind one matcher and one completion.
struct LauncherFixture {
  TSettings settings;
  TKeywordList keywords;
  // The index is made again from indexItems by Reindex (null items: entries without item).
  std::vector<std::unique_ptr<TMyShellItem>> indexItems;
  // The matcher is given the address of this pointer, not of the store, so it sees the new store
  // after each Reindex.
  std::unique_ptr<TIndexStore> index;
  StringList tags;
  TItemList listContent;
  std::unique_ptr<TItemList> fuzzyResults;
  std::unique_ptr<TListObject> currentItem;
  TExcludeList exclude;
  TShellItemList history;
  TItemList fileSystemList;
  TCompletionState state;
  TSourceOrders orders;
  FakeInputLine line;
  FakeFolders folders;
  FakeSystem system;
  // Declared after system, so it is destroyed first and the previous system is back before the
  // fake goes away.
  ScopedSystem scoped{system};
  // The matcher and the completion stay last: their initializers take addresses of the members
  // above, and they are destroyed before the data they point to.
  TFuzzyMatcher matcher{MakeFuzzyData(), line};
  TInlineCompletion completion{MakeCompletionData(), matcher, line, folders};

  LauncherFixture() {
    // Runs after all members exist. The orders are parsed from the default settings here, so a
    // later change to autoorder needs ApplyOrders.
    line.currentItem = &currentItem;
    ParseSourceOrders(settings, orders);
  }

  FuzzyData MakeFuzzyData() {
    FuzzyData d;
    d.settings = &settings;
    d.keywords = &keywords;
    d.index = &index;
    d.tags = &tags;
    d.listContent = &listContent;
    d.fuzzyResults = &fuzzyResults;
    d.currentItem = &currentItem;
    d.exclude = &exclude;
    return d;
  }
  CompletionData MakeCompletionData() {
    CompletionData d;
    d.history = &history;
    d.fileSystemList = &fileSystemList;
    d.state = &state;
    d.orders = &orders;
    return d;
  }

  // Settings changed after construction take effect through these.
  void ApplyExclude(const String& list, int type) {
    settings.excludelist = list;
    settings.excludetype = type;
    // Assigned in place, so the matcher's pointer to exclude stays valid.
    exclude = TExcludeList(TExcludeSettings{list, type, false});
  }
  void ApplyOrders() { ParseSourceOrders(settings, orders); }

  // The keyword list owns the returned word. Tests that edit it through this pointer call
  // keywords.Changed() afterwards, so that prepared names are read again.
  TExeWord* AddKeyword(const String& names, const String& command = u"", bool disabled = false) {
    auto w = std::make_unique<TExeWord>();
    w->keywords = names;
    w->command = command;
    w->disabled = disabled;
    return keywords.Add(std::move(w));
  }
  // Rebuilds the whole index on every call. For many entries, fill indexItems directly and call
  // Reindex once.
  void AddIndexed(const String& name, bool withObject = true) {
    indexItems.push_back(withObject ? qxtest::ShellItemAt(name, u"c:\\apps\\" + name) : nullptr);
    Reindex();
  }
  void Reindex() { index = qxtest::IndexStoreOf(indexItems); }
  // Returns copies, so a test can keep them across the next match. Without a result list the
  // answer is empty, the same as for a list without rows.
  StringList ResultTexts() const {
    StringList out;
    if (fuzzyResults)
      for (const auto& row : *fuzzyResults) out.push_back(row.text);
    return out;
  }
};

}  // namespace qxtest
