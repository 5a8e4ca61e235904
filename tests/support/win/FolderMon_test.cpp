/*
 * Runs TFolderMon against real temporary directories and checks its errors, its reports and how
 * its worker ends. Each test sets a folder and the kinds of change, activates the monitor, touches
 * files, then pumps window messages until the expected reports have come in. A weak pointer to the
 * worker shows when it is really gone, without keeping it alive. Settings have to be in place
 * before Activate, because changing them on an active monitor raises an error.
 */
#include "common/WinTest.h"
#include "support/win/FolderMon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TempDir.h"
#include "support/TextFile.h"
#include "ui/WinText.h"

using namespace qx;

namespace {

using qxtest::PumpUntil;

// The numeric value of the action indexes the table, so the words must stay in the order of the
// enumerators, counted from zero. A created a.txt becomes "new a.txt".
std::string Describe(const TFolderItemInfo& i) {
  static const char* kActions[] = {"new", "removed", "modified", "renamed-old", "renamed-new"};
  return std::string(kActions[static_cast<int>(i.Action)]) + " " + ToUtf8(i.Name);
}

// Gives "" when nothing is thrown, so comparing with "" asserts that the call was accepted.
// Exceptions of other types pass through and fail the test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EFolderMonError& e) {
    return e.what();
  }
  return "";
}

// The handler captures this, so the recorder has to stay at its address for as long as reports can
// arrive.
struct Recorder {
  std::vector<std::string> events;
  void Attach(TFolderMon& mon) {
    mon.OnFolderChange = [this](TFolderMon&, const TFolderItemInfo& i) { events.push_back(Describe(i)); };
  }
};

}  // namespace

TEST(FolderMon, MisuseRaisesItsTexts) {
  qxtest::TempDir dir;
  TFolderMon mon;
  mon.SetFolder(dir.str());
  // The folder is valid here, so the missing event kinds alone cause the error.
  EXPECT_EQ(ErrorOf([&] { mon.Activate(); }), "Please specify event(s) to be monitored");
  mon.SetMonitoredChanges({TChangeType::ctFileName});
  mon.SetFolder(dir.file(u"missing"));
  EXPECT_EQ(ErrorOf([&] { mon.Activate(); }), "Please supply valid/existing folder");
  mon.SetFolder(u"");
  EXPECT_EQ(ErrorOf([&] { mon.Activate(); }), "Please supply valid/existing folder");
  EXPECT_FALSE(mon.IsActive());
  EXPECT_EQ(ErrorOf([] { TFolderMonWorker::Create(nullptr); }), "Reference to TFolderMon instance must be specified");

  int activated = 0, deactivated = 0;
  mon.OnActivated = [&](TFolderMon&) { ++activated; };
  mon.OnDeactivated = [&](TFolderMon&) { ++deactivated; };
  const String folder = dir.str();
  mon.SetFolder(folder);
  mon.Activate();
  mon.Activate();  // already active: nothing
  EXPECT_TRUE(mon.IsActive());
  EXPECT_EQ(activated, 1);

  EXPECT_EQ(ErrorOf([&] { mon.SetFolder(u"C:\\elsewhere"); }),
            "Currently still actively monitoring a folder. Please deactivate before changing monitored folder.");
  EXPECT_EQ(ErrorOf([&] { mon.SetMonitoredChanges({TChangeType::ctSize}); }),
            "The monitor must be deactivated before changing the monitored event(s)");
  EXPECT_EQ(ErrorOf([&] { mon.SetMonitorSubFolders(true); }), "Please deactivate the monitor first");
  // Unchanged values, and a folder differing only in case, are no change.
  EXPECT_EQ(ErrorOf([&] { mon.SetFolder(UpperCase(folder)); }), "");
  // The upper-case spelling was accepted but not stored: the folder keeps the spelling it was
  // first given.
  EXPECT_EQ(mon.Folder(), folder);
  EXPECT_EQ(ErrorOf([&] { mon.SetMonitoredChanges({TChangeType::ctFileName}); }), "");
  EXPECT_EQ(ErrorOf([&] { mon.SetMonitorSubFolders(false); }), "");

  mon.Deactivate();
  mon.Deactivate();
  // The second Deactivate found nothing active and did not call the handler again.
  EXPECT_EQ(deactivated, 1);
  mon.SetMonitorSubFolders(true);  // allowed once inactive
  EXPECT_TRUE(mon.MonitorSubFolders());
}

TEST(FolderMon, ReportsChangesInOrderAndStopsAtDeactivate) {
  qxtest::TempDir dir;
  // Made before the monitor starts, so that its creation is not among the reports.
  ASSERT_TRUE(ForceDirectories(dir.file(u"sub")));
  TFolderMon mon;
  Recorder rec;
  rec.Attach(mon);
  mon.SetFolder(dir.str());
  mon.SetMonitoredChanges({TChangeType::ctFileName});
  mon.Activate();

  ASSERT_TRUE(WriteFileBytes(dir.file(u"a.txt"), "x"));
  ASSERT_TRUE(PumpUntil([&] { return rec.events.size() >= 1; }));
  ASSERT_TRUE(MoveFileW(W(dir.file(u"a.txt")), W(dir.file(u"b.txt"))));
  // A rename gives two records, the old name and the new one, so the count goes from 1 to 3.
  ASSERT_TRUE(PumpUntil([&] { return rec.events.size() >= 3; }));
  // Changes inside a sub-folder are not watched: the next report is the delete.
  ASSERT_TRUE(WriteFileBytes(dir.file(u"sub\\inner.txt"), "y"));
  ASSERT_TRUE(DeleteFileAt(dir.file(u"b.txt")));
  ASSERT_TRUE(PumpUntil([&] { return rec.events.size() >= 4; }));
  EXPECT_EQ(rec.events, (std::vector<std::string>{"new a.txt", "renamed-old a.txt", "renamed-new b.txt", "removed b.txt"}));

  const TFolderMonWorker* worker = mon.Worker();
  ASSERT_NE(worker, nullptr);
  // The raw pointer must not be used after Deactivate; the weak one can still be asked whether the
  // worker exists.
  const std::weak_ptr<const TFolderMonWorker> weak = worker->weak_from_this();
  mon.Deactivate();
  // The worker has ended and let go of the folder at once, not at the next change.
  EXPECT_TRUE(weak.expired());
  ASSERT_TRUE(WriteFileBytes(dir.file(u"c.txt"), "z"));
  // A second monitor sees the change, so the first one had its chance too.
  TFolderMon other;
  Recorder otherRec;
  otherRec.Attach(other);
  other.SetFolder(dir.str());
  other.SetMonitoredChanges({TChangeType::ctFileName});
  other.Activate();
  ASSERT_TRUE(WriteFileBytes(dir.file(u"d.txt"), "z"));
  ASSERT_TRUE(PumpUntil([&] { return !otherRec.events.empty(); }));
  EXPECT_EQ(rec.events.size(), 4u);
}

TEST(FolderMon, SubFoldersWhenAsked) {
  qxtest::TempDir dir;
  TFolderMon mon;
  Recorder rec;
  rec.Attach(mon);
  mon.SetFolder(dir.str());
  // Both kinds are needed, since the expected list holds a new directory and a new file.
  mon.SetMonitoredChanges({TChangeType::ctFileName, TChangeType::ctDirName});
  mon.SetMonitorSubFolders(true);
  mon.Activate();
  ASSERT_TRUE(ForceDirectories(dir.file(u"sub")));
  // Waiting here makes sure the directory is being reported before the file inside it is written,
  // which fixes the order compared below.
  ASSERT_TRUE(PumpUntil([&] { return !rec.events.empty(); }));
  ASSERT_TRUE(WriteFileBytes(dir.file(u"sub\\inner.txt"), "y"));
  ASSERT_TRUE(PumpUntil([&] { return rec.events.size() >= 2; }));
  EXPECT_EQ(rec.events, (std::vector<std::string>{"new sub", "new sub\\inner.txt"}));
}

TEST(FolderMon, HandlerMayDeactivateOrFreeItsMonitor) {
  qxtest::TempDir dir;
  std::weak_ptr<const TFolderMonWorker> weak;
  int reports = 0;
  {
    TFolderMon mon;
    mon.SetFolder(dir.str());
    mon.SetMonitoredChanges({TChangeType::ctFileName});
    mon.OnFolderChange = [&](TFolderMon& m, const TFolderItemInfo&) {
      ++reports;
      m.Deactivate();  // from inside a report: must neither hang nor report again
    };
    mon.Activate();
    weak = mon.Worker()->weak_from_this();
    // Two records in one notification: the second must not arrive.
    ASSERT_TRUE(WriteFileBytes(dir.file(u"a.txt"), "x"));
    ASSERT_TRUE(MoveFileW(W(dir.file(u"a.txt")), W(dir.file(u"b.txt"))));
    // The monitor still exists at this point, so the worker must go away through Deactivate alone.
    ASSERT_TRUE(PumpUntil([&] { return reports > 0 && weak.expired(); }));
    EXPECT_FALSE(mon.IsActive());
  }
  // Gives a late second report time to arrive before the count is checked.
  qxtest::PumpFor(200);
  EXPECT_EQ(reports, 1);

  auto owned = std::make_unique<TFolderMon>();
  owned->SetFolder(dir.str());
  owned->SetMonitoredChanges({TChangeType::ctFileName});
  reports = 0;
  owned->OnFolderChange = [&](TFolderMon&, const TFolderItemInfo&) {
    ++reports;
    // Nothing captured may be used after this line, as freeing the monitor can destroy the running
    // handler too; the count is therefore raised first.
    owned.reset();  // the monitor frees itself from its own report
  };
  owned->Activate();
  weak = owned->Worker()->weak_from_this();
  ASSERT_TRUE(WriteFileBytes(dir.file(u"c.txt"), "x"));
  // No messages are pumped between creating and deleting, so a further change already exists when
  // the handler frees the monitor.
  ASSERT_TRUE(DeleteFileAt(dir.file(u"c.txt")));
  ASSERT_TRUE(PumpUntil([&] { return reports > 0 && weak.expired(); }));
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(owned, nullptr);
}
