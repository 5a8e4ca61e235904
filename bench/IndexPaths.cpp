#include "IndexPaths.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <unordered_set>

namespace qx::bench {

namespace {

const char16_t* const kFolderWords[] = {
    u"src", u"lib", u"include", u"test", u"tests", u"docs", u"assets", u"images", u"build", u"core",
    u"util", u"os", u"ios", u"android", u"node_modules", u"packages", u"components", u"models",
    u"views", u"scripts", u"config", u"vendor", u"site-packages", u"Projects", u"Music", u"Photos",
    u"Downloads", u"Desktop", u"Documents", u"2023", u"2024", u"Archive", u"backup", u"Invoices",
    u"Übersicht", u"Документы", u"写真", u"café", u"résumé", u"Bilder", u"Musique", u"fotos",
    u"Rechnungen", u"clients", u"drivers", u"Program Files", u"Common Files", u"Microsoft", u"plugins",
    u"themes", u"locale", u"de", u"fr", u"ja", u"templates", u"static", u"public", u"data"};

const char16_t* const kRepeatedNames[] = {
    u"__init__.py", u"index.js", u"README.md", u"package.json", u"Makefile", u"CMakeLists.txt",
    u"main.c", u"LICENSE", u"setup.py", u"index.html", u"style.css", u"Cargo.toml", u".gitignore",
    u"__init__.pyi", u"utils.py", u"index.d.ts", u"desktop.ini", u"Thumbs.db"};

const char16_t* const kWords[] = {
    u"report", u"config", u"setup", u"install", u"uninstall", u"notes", u"invoice", u"photo",
    u"summer", u"holiday", u"project", u"draft", u"final", u"budget", u"letter", u"meeting",
    u"parser", u"reader", u"writer", u"window", u"manager", u"service", u"client", u"server",
    u"helper", u"test", u"main", u"app", u"data", u"image", u"track", u"song", u"video", u"player",
    u"Rechnung", u"Übersicht", u"naïve", u"Фото", u"отчёт", u"报告", u"ñandú", u"Straße", u"Café",
    u"IMG", u"DSC", u"scan", u"copy", u"backup", u"export", u"import", u"update", u"launcher"};

const char16_t* const kExtensions[] = {
    u".txt", u".pdf", u".docx", u".xlsx", u".jpg", u".png", u".mp3", u".cpp", u".h", u".py", u".js",
    u".ts", u".lnk", u".exe", u".dll", u".json", u".xml", u".md", u".zip", u".html", u".css", u".ini",
    u".log", u".svg", u".flac", u".mkv", u".rs", u".go", u".java", u".cs"};

template <class T, size_t N>
const T& Pick(std::mt19937& rng, const T (&items)[N]) {
  return items[rng() % N];
}

String FileName(std::mt19937& rng) {
  if (rng() % 10 < 3) return Pick(rng, kRepeatedNames);
  static const char16_t* const kJoins[] = {u"_", u"-", u" ", u".", u""};
  String name = Pick(rng, kWords);
  const unsigned words = rng() % 3;
  for (unsigned i = 0; i < words; ++i) {
    name += Pick(rng, kJoins);
    name += Pick(rng, kWords);
  }
  if (rng() % 3 == 0) name += u"_" + IntToStr(static_cast<int>(rng() % 5000));
  return name + Pick(rng, kExtensions);
}

String FolderName(std::mt19937& rng) {
  String name = Pick(rng, kFolderWords);
  if (rng() % 4 == 0) name += u"_" + IntToStr(static_cast<int>(rng() % 400));
  return name;
}

// A child ID list laid out as the shell of the test machine gives a file's
// or a folder's (read back from it): its size, the kind (folder or file), the
// file's size, its change date and time, its attributes, the name in 8 bits
// with a terminator, padded to an even length; then the size of the wide
// section, six zero bytes, the dates of creation and last access, four zero
// bytes, the name in UTF-16 with its terminator and where the wide section
// starts; then the list's terminator. The files of a folder written together
// share their dates.
std::string IdListFor(const String& name, bool isFolder, uint64_t fileSize, int64_t changed) {
  const auto put16 = [](std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
  };
  std::tm t{};
  const time_t when = static_cast<time_t>(std::max<int64_t>(changed, 315532800));  // not before 1980
  gmtime_r(&when, &t);
  const uint32_t date = static_cast<uint32_t>(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
  const uint32_t time = static_cast<uint32_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
  std::string bytes(2, '\0');
  bytes += static_cast<char>(isFolder ? 0x31 : 0x32);
  bytes += '\0';
  const uint32_t size = isFolder ? 0 : static_cast<uint32_t>(std::min<uint64_t>(fileSize, 0xFFFFFFFFu));
  put16(bytes, size & 0xFFFF);
  put16(bytes, size >> 16);
  put16(bytes, date);
  put16(bytes, time);
  put16(bytes, isFolder ? 0x10 : 0x20);
  for (const char16_t c : name) bytes += static_cast<char>(c < 256 ? c : u'?');
  bytes += '\0';
  if (bytes.size() % 2) bytes += '\0';
  const size_t wide = bytes.size();
  put16(bytes, static_cast<uint32_t>(2 + 6 + 8 + 4 + 2 * (name.size() + 1) + 2));
  bytes.append(6, '\0');
  for (int i = 0; i < 2; ++i) {
    put16(bytes, date);
    put16(bytes, time);
  }
  bytes.append(4, '\0');
  for (const char16_t c : name) put16(bytes, c);
  put16(bytes, 0);
  put16(bytes, static_cast<uint32_t>(wide));
  bytes[0] = static_cast<char>(bytes.size() & 0xFF);
  bytes[1] = static_cast<char>(bytes.size() >> 8);
  bytes.append(2, '\0');
  return bytes;
}

// A generated file's size: mostly small, a few large.
uint64_t FileSize(std::mt19937& rng) { return rng() % (uint64_t{1} << (4 + rng() % 24)); }

// When a generated folder's files were written: some time in the last ten
// years, most of them at once, a few later.
int64_t FolderTime(std::mt19937& rng) { return 1420070400 + static_cast<int64_t>(rng() % (10u * 365 * 86400)); }
int64_t FileTime(int64_t folderTime, std::mt19937& rng) {
  return rng() % 4 == 0 ? folderTime + static_cast<int64_t>(rng() % (86400u * 30)) : folderTime;
}

// The system's image list holds one icon per file type, and one of their
// own for programs, shortcuts and icon files.
int32_t IconFor(const String& name, std::mt19937& rng) {
  const size_t dot = name.rfind(u'.');
  const String type = dot == String::npos ? String() : UpperCase(name.substr(dot));
  const bool ownIcon = type == u".EXE" || type == u".LNK" || type == u".ICO";
  return static_cast<int32_t>(ownIcon ? 200 + rng() % 5000 : std::hash<String>()(type) % 200);
}

}  // namespace

// A child while the tree is made, before a listing holds it.
struct BenchTree::Child {
  String name;
  String path;
  bool isFolder = false;
  std::string idList;
  int32_t icon = -2;
};

BenchTree::BenchTree(size_t items) : root_(u"C:\\Data") {
  FolderMap folders;  // by path with trailing backslash
  std::mt19937 rng(20);
  // A walk through the tree: each new folder goes up a few levels from the
  // last one and then down a few, so that folders share their upper parts.
  std::vector<String> stack{root_};
  // The dates and sizes come from a generator of their own: the tree's names
  // stay as they were.
  std::mt19937 dates(7);
  std::unordered_map<String, int64_t> written{{root_, FolderTime(dates)}};  // by folder path
  std::unordered_set<String> known{root_ + u"\\"};
  folders[root_ + u"\\"];
  // The index's keys, folded: name and the name of the folder holding it.
  std::unordered_set<String> keys;
  const auto distinct = [&](const String& name, const String& folderName) {
    return keys.insert(UpperCase(name + u"\\" + folderName)).second;
  };
  const auto lastPart = [](const String& path) { return path.substr(path.find_last_of(u'\\') + 1); };
  while (keys.size() < items) {
    const size_t up = std::min<size_t>(rng() % 4, stack.size() - 1);
    stack.resize(stack.size() - up);
    const size_t down = 1 + rng() % 3;
    for (size_t i = 0; i < down && stack.size() < 14; ++i) {
      const String name = FolderName(rng);
      const String path = stack.back() + u"\\" + name;
      if (known.insert(path + u"\\").second) {
        Child entry;
        entry.name = name;
        entry.path = path;
        entry.isFolder = true;
        written[path] = FolderTime(dates);
        entry.idList = IdListFor(name, true, 0, FileTime(written[stack.back()], dates));
        ++entries_;
        if (distinct(name, lastPart(stack.back()))) identityBytes_ += ShellIdentityText('R', entry.idList).size();
        folders[stack.back() + u"\\"].push_back(std::move(entry));
        folders[path + u"\\"];
      }
      stack.push_back(path);
    }
    // Between one and about forty files, most folders holding few.
    const size_t count = 1 + (rng() % 8) * (rng() % 6);
    std::vector<Child>& entries = folders[stack.back() + u"\\"];
    std::unordered_set<String> names;
    for (const auto& e : entries) names.insert(e.name);
    for (size_t i = 0; i < count && keys.size() < items; ++i) {
      String name = FileName(rng);
      if (!names.insert(name).second) continue;
      if (!distinct(name, lastPart(stack.back()))) continue;  // one the index would not keep
      Child entry;
      entry.path = stack.back() + u"\\" + name;
      entry.idList = IdListFor(name, false, FileSize(dates), FileTime(written[stack.back()], dates));
      entry.icon = IconFor(name, rng);
      entry.name = std::move(name);
      identityBytes_ += ShellIdentityText('R', entry.idList).size();
      entries.push_back(std::move(entry));
      ++files_;
      ++entries_;
    }
  }
  MakeListings(folders);
}

BenchTree::BenchTree(const std::string& realFolder, size_t items) : root_(u"C:\\Real") {
  namespace fs = std::filesystem;
  // The real tree once, as folder paths relative to its top and their entries.
  struct Entry {
    String name;
    bool isFolder;
    uint64_t size;
    int64_t changed;
  };
  std::vector<std::pair<String, std::vector<Entry>>> real;  // "" for the top, else "a\\b"
  std::vector<std::pair<fs::path, String>> pending{{fs::path(realFolder), String()}};
  while (!pending.empty()) {
    auto [dir, relative] = std::move(pending.back());
    pending.pop_back();
    std::vector<Entry> entries;
    std::error_code error;
    for (fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
      const String name = FromUtf8(it->path().filename().string());
      if (name.empty() || name.find(u'\\') != String::npos) continue;
      std::error_code typeError;
      const bool isFolder = it->is_directory(typeError) && !it->is_symlink(typeError);
      struct stat st{};
      const bool stated = ::lstat(it->path().c_str(), &st) == 0;
      entries.push_back({name, isFolder, stated ? static_cast<uint64_t>(st.st_size) : 0,
                         stated ? static_cast<int64_t>(st.st_mtime) : 0});
      if (isFolder) pending.emplace_back(it->path(), relative.empty() ? name : relative + u"\\" + name);
    }
    real.emplace_back(std::move(relative), std::move(entries));
  }
  FolderMap folders;
  folders[root_ + u"\\"];
  std::unordered_set<String> keys;
  std::mt19937 rng(20);
  const auto lastPart = [](const String& path) { return path.substr(path.find_last_of(u'\\') + 1); };
  for (int copy = 1; copy <= 64 && keys.size() < items; ++copy) {
    const String suffix = copy == 1 ? String() : u" (" + IntToStr(copy) + u")";
    const auto renamed = [&](const String& relative) {
      String out;
      for (const String& part : Split(relative, u"\\")) out += u"\\" + part + suffix;
      return out;
    };
    const size_t before = keys.size();
    for (const auto& [relative, entries] : real) {
      if (keys.size() >= items) break;
      const String folder = root_ + (relative.empty() ? String() : renamed(relative));
      std::vector<Child>& children = folders[folder + u"\\"];
      const String holding = lastPart(folder);
      for (const Entry& e : entries) {
        if (keys.size() >= items) break;
        Child child;
        child.name = e.isFolder ? e.name + suffix : e.name;
        child.path = folder + u"\\" + child.name;
        child.isFolder = e.isFolder;
        child.idList = IdListFor(child.name, e.isFolder, e.size, e.changed);
        if (!e.isFolder) child.icon = IconFor(child.name, rng);
        ++entries_;
        if (keys.insert(UpperCase(child.name + u"\\" + holding)).second) {
          identityBytes_ += ShellIdentityText('R', child.idList).size();
          if (!e.isFolder) ++files_;
        }
        if (e.isFolder) folders[child.path + u"\\"];
        children.push_back(std::move(child));
      }
    }
    if (keys.size() == before) break;
  }
  MakeListings(folders);
}

void BenchTree::MakeListings(FolderMap& folders) {
  // The listings in the order a scan asks for them, as a file system keeps
  // a tree that was written in one go close together: the stand-in for the
  // system then costs little beside the program's own work.
  listings_.reserve(folders.size());
  byPath_.reserve(folders.size());
  std::vector<String> pending{root_ + u"\\"};
  while (!pending.empty()) {
    const String path = std::move(pending.back());
    pending.pop_back();
    const std::vector<Child>& children = folders[path];
    byPath_.emplace(path, listings_.size());
    TFolderListing& listing = listings_.emplace_back();
    listing.folderPath = path.substr(0, path.size() - 1);
    for (const Child& c : children) listing.Add(c.name, c.path, c.isFolder, c.idList, c.icon, c.icon);
    for (auto c = children.rbegin(); c != children.rend(); ++c)
      if (c->isFolder) pending.push_back(c->path + u"\\");
  }
}

bool BenchTree::ListFolder(const String& folder, TScanKind, bool, bool, bool, TFolderListing& out) {
  // A whole-tree scan asks for the listings in order: the next one is tried
  // before the look-up by path.
  const auto isNext = [&] {
    if (next_ >= listings_.size()) return false;
    const String& path = listings_[next_].folderPath;
    return folder.size() == path.size() + 1 &&
           std::memcmp(folder.data(), path.data(), path.size() * sizeof(char16_t)) == 0;
  };
  if (!isNext()) {
    const auto it = byPath_.find(folder);
    if (it == byPath_.end()) return false;
    next_ = it->second;
  }
  if (!timeListings_) {
    out = listings_[next_++];
    return true;
  }
  const auto start = std::chrono::steady_clock::now();
  out = listings_[next_++];
  listingMs_ += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return true;
}

const std::vector<StringView>& TypedQueries() {
  static const std::vector<StringView> queries = {
      u"readme",   u"index.js",     u"__init__", u"config", u"invoice 2023", u"übersicht", u"main.c",  u"package.json",
      u"photo",    u"setup.py",     u"фото",     u"report final", u"zqxjv",   u"docs",      u"uninstall"};
  return queries;
}

TScanRequest WholeTreeRequest(const BenchTree& tree) {
  TScanRequest r;
  r.folder = tree.Root() + u"\\";
  r.subdirs = true;
  r.maxDepth = -1;
  return r;
}

}  // namespace qx::bench
