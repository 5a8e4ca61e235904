// A generated folder tree of realistic file paths for the index benchmarks:
// deep folders, names repeated in many folders ("__init__.py", "index.js",
// "README.md", ...), names and folders beyond ASCII and varied extensions.
// It answers the scanners' folder listings from memory, so that a build
// runs the program's own scan code without touching a disk.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "support/MyShellCtrlsCore.h"
#include "support/Text.h"

namespace qx::bench {

class BenchTree : public ShellScanPort {
 public:
  // Files and folders below one root folder, always the same for a count:
  // as many as make items distinct entries of the index (the same name in
  // folders of the same name is one entry, as the index keys it).
  explicit BenchTree(size_t items);
  // The files and folders of a real tree on this machine (read when the
  // benchmark runs, never stored), as many as make items distinct entries of
  // the index. When the tree holds fewer, it is taken again as copies whose
  // folder names end in " (2)", " (3)", ... as a backup copy's do, so that
  // their entries are distinct ones.
  BenchTree(const std::string& realFolder, size_t items);

  const String& Root() const { return root_; }
  size_t Files() const { return files_; }
  size_t Entries() const { return entries_; }  // files and folders
  // The bytes of the shell identities the scan gives its items.
  size_t IdentityBytes() const { return identityBytes_; }
  // Times ListFolder from now on, or no longer (reading the clock costs the
  // scan about 1%); TakeListingMs gives the time it took since the last call,
  // in milliseconds: the listings a scan is handed, which the system's port
  // makes in the program.
  void TimeListings(bool on) { timeListings_ = on; }
  double TakeListingMs() { return std::exchange(listingMs_, 0.0); }

  bool ListFolder(const String& folder, TScanKind kind, bool includeHidden, bool withIcons, bool describeFolders,
                  TFolderListing& out) override;
  void Pause(int) override {}
  void BeginScan() override {}
  void EndScan() override {}

 private:
  struct Child;
  using FolderMap = std::unordered_map<String, std::vector<Child>>;
  // The listings in the order a scan asks for them.
  void MakeListings(FolderMap& folders);

  String root_;
  size_t files_ = 0;
  size_t entries_ = 0;
  size_t identityBytes_ = 0;
  std::vector<TFolderListing> listings_;
  std::unordered_map<String, size_t> byPath_;  // listing by path with trailing backslash
  size_t next_ = 0;                             // the listing after the last one given
  bool timeListings_ = false;
  double listingMs_ = 0;
};

// What the user types in the typing measurements: names repeated in many
// folders, a file name with its extension, several words, names beyond
// ASCII, and text no name holds (the contains scan of "Indexed items" reads
// the whole index for it).
const std::vector<StringView>& TypedQueries();

// The scan request that indexes the whole tree (all files, every level).
TScanRequest WholeTreeRequest(const BenchTree& tree);

}  // namespace qx::bench
