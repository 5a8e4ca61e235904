// Start-menu and packaged-app candidates: scan, order, acceptance rules, marks,
// and the completion of imported candidates.
#include "settings/StartMenuImport.h"

#include <algorithm>

namespace qx {

namespace {

String FileNameOf(StringView path) {
  const size_t cut = path.find_last_of(u'\\');
  return String(cut == StringView::npos ? path : path.substr(cut + 1));
}

// Extension with its dot; empty when the name has none.
String ExtOf(StringView name) {
  const size_t dot = name.rfind(u'.');
  return dot == StringView::npos ? String() : String(name.substr(dot));
}

String WithoutExt(StringView name) {
  const size_t dot = name.rfind(u'.');
  return String(dot == StringView::npos ? name : name.substr(0, dot));
}

// Compares case-sensitively, so callers lower-case the text first and pass lower-case parts.
bool ContainsAny(StringView text, std::initializer_list<StringView> parts) {
  return std::any_of(parts.begin(), parts.end(), [&](StringView p) { return text.find(p) != StringView::npos; });
}

// Looks only at rows accepted so far, so of two candidates with equal command and parameters the
// one sorted first is kept.
bool HasDuplicate(const std::vector<TImporterRow>& rows, const TExeWord& w) {
  return std::any_of(rows.begin(), rows.end(), [&](const TImporterRow& r) {
    const TExeWord* c = r.Keyword();
    return c && c->command == w.command && c->parameters == w.parameters;
  });
}

bool LaunchedByKeyword(const TKeywordList& existing, const String& command) {
  return std::any_of(existing.begin(), existing.end(), [&](const auto& w) { return w->command == command; });
}

int CountBackslashes(StringView s) { return static_cast<int>(std::count(s.begin(), s.end(), u'\\')); }

}  // namespace

// "Foo Bar, Pro" becomes "foobarpro"; text that still holds a colon or slash is taken for a path
// or address and gets the default name.
String KeywordNameFromFileName(StringView text) {
  if (text.find_first_of(u":/\\") != StringView::npos) return kNewKeywordName;
  String name;
  // A comma would split the name into several keyword names.
  for (char16_t c : text)
    if (c != u' ' && c != u',') name += c;
  return LowerCase(name);
}

void ScanStartMenuFolder(StartMenuPort& port, const String& folder, bool subdirs, StringList& list) {
  for (const TStartMenuEntry& e : port.ListFolder(folder)) {
    if (e.folder) {
      // Following "." or ".." would make the recursion run in circles.
      if (subdirs && e.name != u"." && e.name != u"..") ScanStartMenuFolder(port, folder + u"\\" + e.name, true, list);
      continue;
    }
    const String ext = ExtOf(e.name);
    // The extension passes if it occurs inside ".lnk.exe". The empty test has to come first,
    // because an empty string is found in any text and names without a dot would pass.
    if (ext.empty() || String(u".lnk.exe").find(ext) == String::npos || e.name.size() <= 2) continue;
    const String path = folder + u"\\" + e.name;
    // The list is shared by the scans of all roots, so a path reached twice is listed once,
    // whatever its case.
    if (std::none_of(list.begin(), list.end(), [&](const String& s) { return SameText(s, path); }))
      list.push_back(path);
  }
}

TStartMenuImport::TStartMenuImport(StartMenuPort& port, String dataFolder)
    : port_(port), dataFolder_(std::move(dataFolder)) {}

// The added backslash keeps out a sibling folder whose name merely begins with the same text.
bool TStartMenuImport::InAppsFolder(const String& p) const { return StartsText(AppsFolder() + u"\\", p); }

// Needs the roots that ImportfromwindowsstartmenuStart stores. With root "C:\Start",
// "C:\Start\Games\Chess.lnk" leaves "\Games\Chess.lnk", and substr(1) drops the backslash; on an
// empty string that call would throw.
String TStartMenuImport::RelativePath(const String& p) const {
  String r = p;
  if (!userRoot_.empty()) r = ReplaceAllText(r, userRoot_, u"");
  if (!commonRoot_.empty()) r = ReplaceAllText(r, commonRoot_, u"");
  return r.empty() ? r : r.substr(1);
}

// Entries at least two folders deep come first: "Games\Chess\Play.lnk" has two backslashes and
// sorts before "Accessories\Paint.lnk", which has one. Within each group the relative path
// decides, so user and common entries mix.
bool TStartMenuImport::CompareStartMenuPaths(const String& a, const String& b) const {
  const String ra = RelativePath(a), rb = RelativePath(b);
  const bool deepA = CountBackslashes(ra) >= 2, deepB = CountBackslashes(rb) >= 2;
  if (deepA != deepB) return deepA;
  return CompareText(ra, rb) < 0;
}

void TStartMenuImport::AddStartMenuCandidate(const String& p, std::vector<TImporterRow>& rows,
                                             const TKeywordList& existing) {
  const String fileName = FileNameOf(p);
  const String title = WithoutExt(fileName);
  auto w = std::make_unique<TExeWord>();
  w->comment = title;
  const bool shortcut = UpperCase(ExtOf(fileName)) == u".LNK";
  TImporterRow row;

  if (!shortcut) {
    w->command = p;
    if (LowerCase(w->command).find(u".exe") == String::npos || HasDuplicate(rows, *w)) return;
  } else {
    TShortcutInfo info;
    // If reading fails the command stays empty, which fails the test below; such an entry survives
    // only as a packaged app.
    if (port_.ReadShortcut(p, false, info)) {
      w->command = info.target;
      w->path = info.workdir;
      w->parameters = info.args;
    }
    const String cmd = LowerCase(w->command);
    const String lowerPath = LowerCase(p);
    const bool accepted = ContainsAny(cmd, {u".exe", u".bat", u".scr", u".com"}) &&
                          !ContainsAny(lowerPath, {u"uninsta", u"readme"}) && !HasDuplicate(rows, *w);
    if (!accepted) {
      // Packaged apps have shortcuts without a file target.
      if (!w->command.empty() || !InAppsFolder(p)) return;
      w->keywords = p;
      w->command = p;
      row.second = kPackagedAppColumn;
      // Matches by file name rather than full path, because CopyUwpLinkToImports may have pointed
      // the keyword at a copy in another folder under the same name.
      const bool known = std::any_of(existing.begin(), existing.end(), [&](const auto& e) {
        return e->command.find(u".lnk") != String::npos && EndsWith(e->command, fileName);
      });
      row.text = (known ? u"* " : u"") + title;
      row.copy = std::move(w);
      rows.push_back(std::move(row));
      return;
    }
  }

  // The keywords field carries the full source path for now; ResolveLinkIntoKeyword reads it from
  // there and puts the real name in its place.
  w->keywords = p;
  String folder = RelativePath(p);
  const size_t cut = folder.find_last_of(u'\\');
  // "Games\Chess.lnk" shows "Games"; an entry directly in a root has no backslash left and shows
  // an empty folder.
  folder = cut == String::npos ? String() : folder.substr(0, cut);
  while (!folder.empty() && folder.front() == u'\\') folder.erase(0, 1);
  while (!folder.empty() && folder.back() == u'\\') folder.pop_back();
  row.second = folder;
  // Only the command is compared, so a keyword that starts the same program with other parameters
  // also sets the mark.
  const String mark = LaunchedByKeyword(existing, w->command) ? (shortcut ? u"* " : u"*") : u"";
  row.text = mark + title;
  row.copy = std::move(w);
  rows.push_back(std::move(row));
}

std::vector<TImporterRow> TStartMenuImport::ImportfromwindowsstartmenuStart(const TKeywordList& existing) {
  port_.PumpMessages();
  // Both roots must be stored before sorting and row building, since RelativePath cuts them off.
  userRoot_ = port_.UserStartMenu();
  commonRoot_ = port_.CommonStartMenu();
  port_.SetBusy(true);

  StringList paths;
  // An unknown root must not turn into a scan of the drive's root folder.
  if (!userRoot_.empty()) ScanStartMenuFolder(port_, userRoot_, true, paths);
  if (!commonRoot_.empty()) ScanStartMenuFolder(port_, commonRoot_, true, paths);
  try {
    port_.RefreshPackagedApps(AppsFolder(), false);
    ScanStartMenuFolder(port_, AppsFolder(), true, paths);
  } catch (...) {
    // Packaged apps are optional: the Start-menu entries are offered anyway.
  }
  // Stable, so the same relative path under both roots keeps scan order: the user's entry stays
  // ahead of the common one and wins the duplicate check.
  std::stable_sort(paths.begin(), paths.end(),
                   [this](const String& a, const String& b) { return CompareStartMenuPaths(a, b); });

  std::vector<TImporterRow> rows;
  for (size_t i = 0; i < paths.size(); ++i) {
    AddStartMenuCandidate(paths[i], rows, existing);
    // Runs at entries 0, 100, 200 and so on, also when the entry gave no row, so a long list does
    // not block the window.
    if (i % 100 == 0) port_.PumpMessages();
  }
  port_.SetBusy(false);
  return rows;
}

// Completes a candidate from the scan and must run once per word: it expects the source path in
// keywords and overwrites it with the name, so the path is copied out first.
void TStartMenuImport::ResolveLinkIntoKeyword(TExeWord& word) {
  const String t = word.keywords;
  const String title = WithoutExt(FileNameOf(t));
  word.keywords = KeywordNameFromFileName(title);
  word.comment = title;
  if (SameText(ExtOf(FileNameOf(t)), u".lnk")) {
    TShortcutInfo info;
    if (port_.ReadShortcut(t, true, info)) {
      word.command = info.target;
      word.path = info.workdir;
      word.parameters = info.args;
    }
    // A packaged app is started through its shortcut, so this replaces any target just read. It
    // also gives CopyUwpLinkToImports the path it tests for, so that call has to come afterwards.
    if (InAppsFolder(t)) word.command = t;
  } else {
    word.command = t;
  }
}

void TStartMenuImport::CopyUwpLinkToImports(TExeWord& word) {
  if (!InAppsFolder(word.command)) return;
  // Joined without a separator, so one of the two parts has to bring the backslash.
  const String imports = dataFolder_ + kUwpImportsFolderName;
  // If the folder cannot be made or the shortcut is gone, the keyword keeps its command unchanged.
  if (!port_.EnsureFolder(imports) || !port_.FileExists(word.command)) return;
  const String target = imports + u"\\" + FileNameOf(word.command);
  // Only a copy that exists may replace the shortcut the keyword points at.
  if (port_.CopyFileReplacing(word.command, target)) word.command = target;
}

void TStartMenuImport::Cleanup(bool indexuwp) {
  if (!indexuwp) port_.RefreshPackagedApps(AppsFolder(), true);
}

}  // namespace qx
