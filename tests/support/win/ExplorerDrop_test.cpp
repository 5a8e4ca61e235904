// The shell's drag source cannot run here: drops are built as the shell builds
// them (a DROPFILES block) and delivered as WM_DROPFILES.
#include "support/win/ExplorerDrop.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "common/TempDir.h"
#include "support/TextFile.h"
#include "ui/WinText.h"

using namespace qx;

namespace {

// Builds a DROPFILES header followed by the paths, each ended by a zero, with one more zero
// closing the list. The caller gets the memory handle.
HDROP MakeDrop(const std::vector<String>& paths, POINT pt) {
  // Starts at 1 for the closing zero: "ab" and "c" need 1 + 3 + 2 = 6 characters.
  size_t chars = 1;
  for (const String& p : paths) chars += p.size() + 1;
  HGLOBAL mem = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* df = static_cast<DROPFILES*>(GlobalLock(mem));
  // pFiles is a byte offset from the start of the block, so the paths begin right behind the
  // header.
  df->pFiles = sizeof(DROPFILES);
  df->pt = pt;
  // FALSE marks the point as client coordinates, which is why the tests get back the numbers they
  // passed in.
  df->fNC = FALSE;
  df->fWide = TRUE;
  auto* out = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(df) + sizeof(DROPFILES));
  for (const String& p : paths) {
    std::copy(p.begin(), p.end(), out);
    out += p.size();
    *out++ = 0;
  }
  *out = 0;
  GlobalUnlock(mem);
  return static_cast<HDROP>(mem);
}

struct DropFixture : ::testing::Test {
  HWND edit = nullptr;
  TExplorerDrop drop;
  std::vector<std::string> log;
  std::vector<String> dropped;
  // -1 tells "never reported" apart from a drop that reported no files.
  int droppedCount = -1;
  POINT at{};

  void SetUp() override {
    edit = CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW, 10, 10, 300, 100, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(edit);
    drop.OnBeginDrop = [this](TExplorerDrop&) { log.push_back("begin"); };
    drop.OnFolderNotAllowed = [this](TExplorerDrop&, const String& f) { log.push_back("folder " + ToUtf8(f)); };
    drop.OnDropped = [this](TExplorerDrop&, const std::vector<String>& files, int count, int x, int y) {
      log.push_back("dropped");
      dropped = files;
      droppedCount = count;
      at = {x, y};
    };
  }
  // This runs before the fixture's members are destroyed, so the window goes while the drop target
  // still exists. IsWindow covers a handle whose window is already gone.
  void TearDown() override {
    if (edit && IsWindow(edit)) DestroyWindow(edit);
  }
  void Drop(const std::vector<String>& paths, POINT pt) {
    // The message is sent, not posted, so all callbacks have run when Drop returns.
    SendMessageW(edit, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths, pt)), 0);
  }
  bool AcceptsFiles() const { return (GetWindowLongPtrW(edit, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0; }
};

TEST_F(DropFixture, FilesReportedInOrderWithClientPoint) {
  qxtest::TempDir dir;
  const std::vector<String> files = {dir.file(u"c.txt"), dir.file(u"a b.txt"), dir.file(u"\u00e9t\u00e9.txt")};
  // The files must exist: a path with nothing behind it is reported as a folder, as the last test
  // shows.
  for (const String& f : files) ASSERT_TRUE(WriteFileBytes(f, "x"));
  drop.SetDestinationControl(edit);
  // Setting a control switches dropping on without a call to SetEnabled.
  EXPECT_TRUE(drop.Enabled());
  EXPECT_TRUE(AcceptsFiles());

  Drop(files, POINT{17, 42});
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "dropped"}));
  EXPECT_EQ(dropped, files);
  EXPECT_EQ(droppedCount, 3);
  EXPECT_EQ(drop.FileCount(), 3);
  EXPECT_EQ(drop.FileNames(), files);
  EXPECT_EQ(at.x, 17);
  EXPECT_EQ(at.y, 42);
}

TEST_F(DropFixture, FoldersRejectedUnlessAllowed) {
  qxtest::TempDir dir;
  const String file = dir.file(u"f.txt");
  ASSERT_TRUE(WriteFileBytes(file, "x"));
  const String folder = dir.str() + u"sub";
  ASSERT_TRUE(ForceDirectories(folder));
  drop.SetDestinationControl(edit);

  Drop({folder}, POINT{1, 2});
  // A refused folder doesn't end the drop: OnDropped still follows, here with an empty list and
  // count 0.
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "folder " + ToUtf8(folder), "dropped"}));
  EXPECT_EQ(droppedCount, 0);
  EXPECT_TRUE(dropped.empty());

  // The list holds only the last drop.
  log.clear();
  // Folders are filtered one by one, so the file beside one still arrives and the count covers
  // only what was kept.
  Drop({file, folder}, POINT{1, 2});
  EXPECT_EQ(dropped, std::vector<String>{file});
  EXPECT_EQ(droppedCount, 1);

  log.clear();
  drop.SetAllowFolders(true);
  // Once allowed, folders stay in the list at the place they were dropped.
  Drop({folder, file}, POINT{1, 2});
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "dropped"}));
  EXPECT_EQ(dropped, (std::vector<String>{folder, file}));
}

TEST_F(DropFixture, ControlKeepsItsBehaviourAndIsReleased) {
  drop.SetDestinationControl(edit);
  // The subclassed edit still takes text and typing.
  SetWindowTextW(edit, L"ab");
  // The caret goes behind "ab", so the typed character is appended.
  SendMessageW(edit, EM_SETSEL, 2, 2);
  SendMessageW(edit, WM_CHAR, L'c', 0);
  wchar_t buf[16]{};
  GetWindowTextW(edit, buf, 16);
  EXPECT_STREQ(buf, L"abc");

  // The window's WS_EX_ACCEPTFILES style follows the switch, and with it whether the shell offers
  // drops at all.
  drop.SetEnabled(false);
  EXPECT_FALSE(AcceptsFiles());
  drop.SetEnabled(true);
  EXPECT_TRUE(AcceptsFiles());

  drop.SetDestinationControl(nullptr);
  EXPECT_FALSE(drop.Enabled());
  EXPECT_EQ(drop.DestinationControl(), nullptr);
  EXPECT_FALSE(AcceptsFiles());
  // Even a drop message sent straight to the edit reaches no callback once the control is
  // released.
  Drop({u"C:\\x"}, POINT{0, 0});
  EXPECT_TRUE(log.empty());

  // Enabled cannot be switched without a control.
  drop.SetEnabled(true);
  EXPECT_FALSE(drop.Enabled());
}

TEST_F(DropFixture, WindowDestroyedBeforeTarget) {
  drop.SetDestinationControl(edit);
  DestroyWindow(edit);
  // Destroying the window makes the target let go of it, so no stale handle is left behind.
  EXPECT_EQ(drop.DestinationControl(), nullptr);
  EXPECT_FALSE(drop.Enabled());
  // The target can be pointed at a new window afterwards.
  edit = CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 50, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
  drop.SetDestinationControl(edit);
  // This path needs no file on disk: the refusal it causes is enough to show that the new window's
  // messages reach the target.
  Drop({u"C:\\nothing-here"}, POINT{0, 0});
  EXPECT_EQ(log, (std::vector<std::string>{"begin", "folder C:\\nothing-here", "dropped"}));
}

}  // namespace
