/*
 * Builds indexes from real files in a temporary folder, first directly through BuildIndex and
 * TestScanItem, then through TWorkers on a worker thread. The fixture enters a single-threaded COM
 * apartment and resets both stop flags before each test, so that a flag left set cannot cut a scan
 * short. Windows items and UWP apps are switched off, which makes the expected names and counts
 * exact.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <optional>

#include "common/TempDir.h"
#include "store/Index.h"
#include "store/Workers.h"
#include "store/win/Workers_win.h"
#include "support/TextFile.h"
#include "support/win/MyShellCtrls.h"
#include "ui/Application.h"
#include "ui/Com.h"

using namespace qx;

namespace {

class IndexWinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    com_.emplace(COINIT_APARTMENTTHREADED);
    ASSERT_TRUE(com_->Entered());
    ShutdownStopRequested = false;
    ScanStopRequested = false;
    const String root = dir_.str();
    ASSERT_TRUE(ForceDirectories(root + u"tools\\more"));
    ASSERT_TRUE(WriteFileBytes(root + u"tools\\one.exe", "x"));
    ASSERT_TRUE(WriteFileBytes(root + u"tools\\notes.txt", "x"));
    ASSERT_TRUE(WriteFileBytes(root + u"tools\\more\\two.exe", "x"));
  }
  void TearDown() override { com_.reset(); }
  std::optional<ComApartment> com_;
  qxtest::TempDir dir_;
};

// Records the thread set-up the worker body found.
std::atomic<HRESULT> g_workerCom{E_FAIL};

struct ComProbeScan : TWinShellScanPort {
  bool ListFolder(const String& f, TScanKind k, bool h, bool i, bool d, TFolderListing& out) override {
    // Joining again tells which apartment the worker thread is in.
    const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // S_FALSE counts as success and adds a reference, so it must be balanced too; a refused join,
    // as from a single-threaded apartment, must not be.
    if (SUCCEEDED(hr)) ::CoUninitialize();
    g_workerCom = hr;
    return TWinShellScanPort::ListFolder(f, k, h, i, d, out);
  }
};

}  // namespace

TEST_F(IndexWinTest, ConfiguredFolderIsIndexedAndTheErrorModeRestored) {
  TWinShellScanPort scan;
  TWinIndexSystem sys;
  // SetErrorMode returns the previous mode, so setting 0 and putting the result back reads it
  // without a lasting change.
  const UINT before = ::SetErrorMode(0);
  ::SetErrorMode(before);

  TIndexBuildInput in;
  in.scanwindowsitems = false;
  in.indexuwp = false;
  // The filter takes exe files and, through the backslash, folders; level 1 reaches two.exe one
  // folder down, and notes.txt is left out.
  in.scanItems = {{dir_.str() + u"tools", u"exe;\\", u"", u"1"}};
  TShellItemList list;
  TScanTarget target(list);
  BuildIndex(target, in, {scan, sys, nullptr});
  const UINT after = ::SetErrorMode(before);
  EXPECT_EQ(after, before);

  StringList names;
  for (const auto& row : list) names.push_back(LowerCase(row.obj->path.substr(row.obj->path.find_last_of(u'\\') + 1)));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (StringList{u"more", u"one.exe", u"two.exe"}));

  // The index-folder dialog's test counts what it looked at.
  TShellItemList tested;
  // Level 0 stays in the top folder: more, one.exe and notes.txt are looked at, and only the last
  // matches txt.
  EXPECT_EQ(TestScanItem(dir_.str() + u"tools", u"0", u"txt", tested, {}, {scan, sys, nullptr}), 3);
  ASSERT_EQ(tested.Count(), 1);
  EXPECT_TRUE(EndsText(u"notes.txt", tested.Objects(0)->path));
}

TEST_F(IndexWinTest, IndexWorkerRunsInTheMultithreadedApartmentAndHandsOver) {
  ASSERT_TRUE(Application().Initialize(nullptr));
  TWinWorkerHost host;
  ComProbeScan scan;
  TWinIndexSystem sys;
  TSettings settings;
  settings.scanwindowsitems = false;
  settings.indexuwp = false;
  std::unique_ptr<TIndexStore> index;
  auto scanItems = std::make_unique<TScanItemList>(TScanItemList{{dir_.str() + u"tools", u"", u"", u"0"}});
  TWorkerEnv env;
  env.settings = &settings;
  env.index = &index;
  env.scanItems = &scanItems;
  env.scan = &scan;
  env.indexSystem = &sys;
  TWorkers workers(host, env);

  ASSERT_TRUE(workers.StartIndexRefresh(true));
  EXPECT_TRUE(workers.WaitForWorkers([] { Application().ProcessMessages(); }, [](int ms) { ::Sleep(ms); },
                                     [] { return static_cast<int64_t>(::GetTickCount64()); }, 20000));
  EXPECT_EQ(g_workerCom.load(), S_FALSE);  // joined already, as a multithreaded apartment
  ASSERT_TRUE(index);
  EXPECT_EQ(index->Count(), 3u);  // more, one.exe, notes.txt
}
