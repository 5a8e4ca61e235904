// A folder tree in memory standing in for the shell's listings, and a guard
// that leaves the scanners' shared flags as it found them.
#pragma once

#include <map>
#include <vector>

#include "support/MyShellCtrlsCore.h"

namespace qxtest {

class FakeShellTree : public qx::ShellScanPort {
 public:
  // Adds a child to folder (keys ignore case and a trailing backslash). The
  // child's path is folder + "\" + name unless given; its ID list is one item
  // holding the name's low bytes.
  void Add(const qx::String& folder, const qx::String& name, bool isFolder, qx::String path = {}) {
    auto& listing = tree_[Key(folder)];
    if (listing.folderPath.empty()) listing.folderPath = folderPaths_.count(Key(folder)) ? folderPaths_[Key(folder)] : Strip(folder);
    if (path.empty()) path = Strip(folder) + u"\\" + name;
    std::string body;
    for (char16_t c : name) body += static_cast<char>(c & 0x7F);
    const size_t cb = body.size() + 2;
    const std::string idList =
        std::string{static_cast<char>(cb & 0xFF), static_cast<char>(cb >> 8)} + body + std::string(2, '\0');
    listing.Add(name, path, isFolder, idList, 7, 3);
    if (isFolder) tree_.try_emplace(Key(path)).first->second.folderPath = Strip(path);
  }
  // The for-parsing path a root reports (roots named like "rfDesktop").
  void SetFolderPath(const qx::String& folder, const qx::String& path) {
    folderPaths_[Key(folder)] = path;
    tree_[Key(folder)].folderPath = path;
  }

  bool ListFolder(const qx::String& folder, qx::TScanKind kind, bool includeHidden, bool withIcons,
                  bool describeFolders, qx::TFolderListing& out) override {
    calls.push_back(folder);
    lastKind = kind;
    lastWithIcons = withIcons;
    lastDescribeFolders = describeFolders;
    auto it = tree_.find(Key(folder));
    if (it == tree_.end()) return false;
    out = it->second;
    return true;
  }
  void Pause(int ms) override { pauses += ms; }
  void BeginScan() override {
    ++scans;
    ++openScans;
  }
  void EndScan() override { --openScans; }

  std::vector<qx::String> calls;
  int scans = 0;      // begun
  int openScans = 0;  // begun and not ended
  qx::TScanKind lastKind = qx::TScanKind::Files;
  bool lastWithIcons = false;
  bool lastDescribeFolders = false;
  int pauses = 0;

 private:
  static qx::String Strip(qx::String s) {
    while (!s.empty() && s.back() == u'\\') s.pop_back();
    return s;
  }
  static qx::String Key(const qx::String& s) { return qx::UpperCase(Strip(s)); }
  std::map<qx::String, qx::TFolderListing> tree_;
  std::map<qx::String, qx::String> folderPaths_;
};

struct ScanFlagsGuard {
  ScanFlagsGuard() { Reset(); }
  ~ScanFlagsGuard() { Reset(); }
  static void Reset() {
    qx::ShutdownStopRequested = false;
    qx::ScanStopRequested = false;
    qx::ScannedItemCount = 0;
  }
};

}  // namespace qxtest
