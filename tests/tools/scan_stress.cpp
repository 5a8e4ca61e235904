// Scans a tree of many small folders (and a few large ones) again and again
// in one process, the way the launcher does: each scan on a thread of its own
// that joins COM and ends when its scan is done, two scans at a time, with
// the scan's read-ahead and helper threads, some scans ended early by an
// exception from their sink, and the main thread listing folders outside any
// scan meanwhile. Every whole scan must find the same entries. Run it with
// Wine's heap checks on (scripts/stress.sh) to catch a use of freed memory.
//
//   scan_stress.exe FOLDER [ROUNDS]
//
// FOLDER is made and filled when it does not exist. Exits 0 when every scan
// agreed, 1 otherwise.
#include <objbase.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/MyShellCtrlsCore.h"
#include "support/win/MyShellCtrls.h"
#include "support/Text.h"
#include "ui/Com.h"
#include "ui/WinText.h"

using namespace qx;
namespace fs = std::filesystem;

namespace {

// 6 x 7 x 7 folders of 12 files of mixed kinds, and three folders of 300.
void MakeTree(const fs::path& root) {
  static const char* kinds[] = {".txt", ".dat", ".ini", ".log", ".md", ".csv"};
  auto fill = [](const fs::path& folder, int files) {
    fs::create_directories(folder);
    for (int f = 0; f < files; ++f)
      std::ofstream(folder / ("file" + std::to_string(f) + kinds[f % 6])) << f;
  };
  for (int a = 0; a < 6; ++a)
    for (int b = 0; b < 7; ++b)
      for (int c = 0; c < 7; ++c)
        fill(root / ("a" + std::to_string(a)) / ("b" + std::to_string(b)) / ("c" + std::to_string(c)), 12);
  for (int l = 0; l < 3; ++l) fill(root / ("large" + std::to_string(l)), 300);
}

// Counts what a scan adds; throws after throwAfter adds when that is not 0.
class CountingSink final : public ScanSink {
 public:
  explicit CountingSink(int throwAfter) : throwAfter_(throwAfter) {}
  bool Add(const TScanKey&, const TScannedItem& item) override {
    if (item.name.empty()) ++nameless;
    if (throwAfter_ > 0 && ++added_ >= throwAfter_) throw std::runtime_error("sink ends the scan");
    ++count;
    return true;
  }
  int count = 0;
  int nameless = 0;

 private:
  int throwAfter_;
  int added_ = 0;
};

TScanRequest WholeTree(const String& root) {
  TScanRequest r;
  r.folder = root;
  r.subdirs = true;
  r.maxDepth = -1;
  r.includeFolders = true;
  return r;
}

// One scan on a thread of its own, as the index worker runs it; the result
// is the number of entries added, or -1 when the scan ended early.
int ScanOnAThread(TWinShellScanPort& port, const String& root, bool withIcons, int throwAfter) {
  int result = 0;
  std::thread worker([&] {
    const ComApartment com(COINIT_MULTITHREADED);
    CountingSink sink(throwAfter);
    try {
      ScanFolderItems(WholeTree(root), sink, {port, {0, true, !withIcons}, nullptr});
      result = sink.nameless > 0 ? -2 : sink.count;
    } catch (const std::exception&) {
      result = -1;
    }
  });
  worker.join();
  return result;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: scan_stress FOLDER [ROUNDS]\n");
    return 2;
  }
  const fs::path root = argv[1];
  const int rounds = argc > 2 ? _wtoi(argv[2]) : 20;
  if (!fs::exists(root)) MakeTree(root);
  const String rootText = FromW(fs::absolute(root).wstring().c_str());
  const ComApartment com(COINIT_APARTMENTTHREADED);
  TWinShellScanPort port;

  int expected[2] = {ScanOnAThread(port, rootText, false, 0), ScanOnAThread(port, rootText, true, 0)};
  std::printf("a whole scan finds %d entries (%d with icons)\n", expected[0], expected[1]);
  if (expected[0] <= 0 || expected[0] != expected[1]) return 1;

  int scans = 0, stopped = 0, wrong = 0;
  for (int round = 0; round < rounds; ++round) {
    std::atomic<bool> done{false};
    int got[2] = {0, 0};
    // Two scans side by side, one of them ended early every third round.
    std::thread a([&] { got[0] = ScanOnAThread(port, rootText, round % 2 == 0, 0); });
    std::thread b([&] { got[1] = ScanOnAThread(port, rootText, round % 2 == 1, round % 3 == 0 ? 500 + round : 0); });
    // Meanwhile the main thread lists folders outside any scan.
    std::thread watch([&] {
      a.join();
      b.join();
      done = true;
    });
    int listings = 0;
    while (!done) {
      TFolderListing listing;
      port.ListFolder(rootText + u"\\large" + IntToStr(listings % 3), TScanKind::Files, true, listings % 2 == 0,
                      true, listing);
      ++listings;
    }
    watch.join();
    for (int i = 0; i < 2; ++i) {
      ++scans;
      if (got[i] == -1) {
        ++stopped;
      } else if (got[i] != expected[0]) {
        ++wrong;
        std::printf("round %d: a scan found %d entries instead of %d\n", round, got[i], expected[0]);
      }
    }
    std::printf("round %d: %d listings beside the scans\n", round, listings);
    std::fflush(stdout);
  }
  std::printf("%d scans, %d ended early, %d wrong\n", scans, stopped, wrong);
  return wrong == 0 ? 0 : 1;
}
