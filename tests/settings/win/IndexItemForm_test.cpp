/*
 * Tests the dialog that edits one index path row, both as a bare window and inside its modal loop.
 * A fake scan that ends only when told to stop drives the test button's states and the refusal to
 * close, while a separate case runs the real scan over a temporary folder. The modal cases block
 * their caller, so a one-shot thread timer acts on the dialog from within, reaching it through two
 * globals set beforehand. The last test reads pixels back from the painted window.
 */
#include "settings/win/IndexItemForm.h"

#include <gtest/gtest.h>

#include "common/IndexStores.h"
#include "common/WinTest.h"

#include <algorithm>
#include <thread>

#include "common/TempDir.h"
#include "store/win/Workers_win.h"
#include "support/TextFile.h"
#include "support/win/MyShellCtrls.h"
#include "ui/WinText.h"

using namespace qx;

namespace {

using qxtest::PumpUntil;

// The buffer has one more character than the text, since GetWindowTextW also writes the
// terminating null; FromW then reads up to that null, so an empty text gives an empty string.
String Text(HWND h) {
  const int n = ::GetWindowTextLengthW(h);
  std::wstring buf(static_cast<size_t>(n) + 1, L'\0');
  ::GetWindowTextW(h, buf.data(), n + 1);
  return FromW(buf.c_str());
}

TEST(IndexItemFormTest, TestScanStopsOnCloseAndShowsWhatItFound) {
  // Atomic because the scan body sets it off this thread while the test polls it. It is declared
  // before the form, so it outlives it.
  std::atomic<bool> entered{false};
  TScanRow seen;
  TIndexItemFormDeps deps;
  // A scan made on this thread that runs until it is told to stop.
  deps.testScan = [&](const TScanRow& row) {
    // Written while the scan is being made, on the test's own thread, so a plain variable is
    // enough here.
    seen = row;
    return [&](const std::atomic<bool>& stop) {
      entered = true;
      while (!stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return TTestScanResult{{u"C:\\T\\a.lnk", u"C:\\T\\b.exe"}, 7};
    };
  };
  TIndexItemForm form(deps);
  ASSERT_TRUE(form.CreateDialogWindow(nullptr));
  EXPECT_EQ(::FindWindowW(kIndexItemFormClass, L"Additional index path"), form.Handle());
  form.SetRow({u"C:\\T", u"lnk;exe", u"0"});

  // Enter in an edit starts the test.
  ::SendMessageW(form.LevelEdit(), WM_CHAR, VK_RETURN, 0);
  ASSERT_TRUE(form.ScanRunning());
  EXPECT_EQ(Text(form.ItemsLabel()), u"Items found: ...");
  EXPECT_FALSE(::IsWindowEnabled(form.OkButton()));
  EXPECT_FALSE(::IsWindowEnabled(form.CancelButton()));
  // IsWindowVisible also needs visible parents, so the second half covers a dialog that was never
  // shown. The checks on WS_VISIBLE read the button's own style bit and work either way.
  EXPECT_TRUE(::IsWindowVisible(form.StopButton()) || !::IsWindowVisible(form.Handle()));
  EXPECT_FALSE(::GetWindowLongW(form.TestButton(), GWL_STYLE) & WS_VISIBLE);
  // Wait until the scan body really runs, so that the close below meets a scan in progress.
  ASSERT_TRUE(PumpUntil([&] { return entered.load(); }));
  EXPECT_EQ(seen, (TScanRow{u"C:\\T", u"lnk;exe", u"0"}));

  // The first close is refused and stops the scan.
  ::SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(form.ModalResult(), TIndexItemForm::TModalResult::None);
  ASSERT_TRUE(PumpUntil([&] { return !form.ScanRunning(); }));
  EXPECT_EQ(Text(form.ItemsLabel()), u"Items found: 2 (scanned 7)");
  EXPECT_EQ(Text(form.TestMemo()), u"C:\\T\\a.lnk\r\nC:\\T\\b.exe");
  EXPECT_TRUE(::IsWindowEnabled(form.OkButton()));
  EXPECT_TRUE(::GetWindowLongW(form.TestButton(), GWL_STYLE) & WS_VISIBLE);
  EXPECT_FALSE(::GetWindowLongW(form.StopButton(), GWL_STYLE) & WS_VISIBLE);

  ::SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(form.ModalResult(), TIndexItemForm::TModalResult::Cancel);
}

TEST(IndexItemFormTest, RealScanOfATemporaryFolder) {
  qxtest::TempDir dir;
  for (const char16_t* f : {u"a.lnk", u"b.exe", u"c.txt"}) ASSERT_TRUE(WriteFileBytes(dir.file(f), "x"));
  ASSERT_TRUE(ForceDirectories(dir.file(u"Sub")));
  ASSERT_TRUE(WriteFileBytes(dir.file(u"Sub\\d.lnk"), "x"));
  TWinShellScanPort scan;
  TWinIndexSystem sys;
  std::atomic<bool> stop{false};
  // Reduces paths to sorted file names, so neither the temporary folder nor the scan order
  // matters. Capitals sort first, which puts "Sub" ahead of "a.lnk".
  auto names = [](const StringList& paths) {
    StringList n;
    for (const String& p : paths) n.push_back(p.substr(p.find_last_of(u'\\') + 1));
    std::sort(n.begin(), n.end());
    return n;
  };
  const String folder = dir.str().substr(0, dir.str().size() - 1);
  // The backslash among the extensions asks for folders too, so "Sub" itself is listed; depth 0
  // leaves out the d.lnk inside it, and c.txt matches no entry.
  auto r = RunTestScan({folder, u"lnk;\\;exe", u"0"}, TScanSettings{}, TIndexPorts{scan, sys}, stop);
  EXPECT_EQ(names(r.paths), (StringList{u"Sub", u"a.lnk", u"b.exe"}));
  // Depth 1 reaches Sub\d.lnk. Without the backslash and "exe" in the list, "Sub" and b.exe drop
  // out.
  r = RunTestScan({folder, u"lnk", u"1"}, TScanSettings{}, TIndexPorts{scan, sys}, stop);
  EXPECT_EQ(names(r.paths), (StringList{u"a.lnk", u"d.lnk"}));
}

// Acts on the open dialog from inside its modal loop.
TIndexItemForm* g_open = nullptr;
// A plain function pointer, as a timer callback carries no context; the actions must therefore be
// lambdas without captures.
void (*g_action)(TIndexItemForm&) = nullptr;
void CALLBACK ActTimer(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  if (g_open && g_action) g_action(*g_open);
}

TEST(IndexItemFormTest, ModalEditReturnsTheTextsOnOkOnly) {
  struct Case {
    void (*action)(TIndexItemForm&);
    bool ok;
    TScanRow after;
  } cases[] = {
      {[](TIndexItemForm& f) {
         ::SetWindowTextW(f.PathEdit(), L"D:\\tools");
         ::SendMessageW(f.OkButton(), BM_CLICK, 0, 0);
       },
       true, {u"D:\\tools", u"lnk", u"0"}},
      {[](TIndexItemForm& f) {
         ::SetWindowTextW(f.PathEdit(), L"D:\\other");
         ::SendMessageW(f.CancelButton(), BM_CLICK, 0, 0);
       },
       false, NewScanRow()},
  };
  for (const Case& c : cases) {
    TIndexItemForm form({});
    g_open = &form;
    g_action = c.action;
    ::SetTimer(nullptr, 0, 50, &ActTimer);
    // Only the path is edited, so the "lnk" and "0" expected after OK are the defaults of a new
    // row.
    TScanRow row = NewScanRow();
    EXPECT_EQ(form.Execute(nullptr, row), c.ok);
    EXPECT_EQ(row, c.after);
  }
  g_open = nullptr;
}

TEST(IndexItemFormTest, IndexViewerListsEveryPath) {
  std::vector<std::unique_ptr<TMyShellItem>> items;
  for (const char16_t* p : {u"C:\\x.lnk", u"C:\\y.exe", u"C:\\z"}) items.push_back(qxtest::ShellItemAt(u"n", p));
  const auto index = qxtest::IndexStoreOf(items);
  TIndexItemForm form({});
  // Static, so that the lambda below can write them without a capture.
  static String memo, label, caption;
  // Both start as true, so the final checks for false also prove that the action ran.
  static bool groupVisible = true, okVisible = true;
  g_open = &form;
  g_action = [](TIndexItemForm& f) {
    memo = Text(f.TestMemo());
    label = Text(f.ItemsLabel());
    caption = Text(f.Handle());
    groupVisible = ::IsWindowVisible(f.PathEdit());
    okVisible = ::IsWindowVisible(f.OkButton());
    ::SendMessageW(f.Handle(), WM_CLOSE, 0, 0);
  };
  ::SetTimer(nullptr, 0, 50, &ActTimer);
  form.ShowIndexViewer(nullptr, index.get());
  g_open = nullptr;
  EXPECT_EQ(memo, u"C:\\x.lnk\r\nC:\\y.exe\r\nC:\\z");
  EXPECT_EQ(label, u"Items found: 3");
  EXPECT_EQ(caption, u"Indexed items");
  EXPECT_FALSE(groupVisible);
  EXPECT_FALSE(okVisible);
}

}  // namespace

namespace {

// The inside of the group box with the path, the extensions and the depth
// wears the dialog's colour, like the rest of the dialog.
TEST(IndexItemFormTest, TheGroupIsPaintedInTheDialogsColour) {
  TIndexItemForm form({});
  ASSERT_TRUE(form.CreateDialogWindow(nullptr));
  ::ShowWindow(form.Handle(), SW_SHOWNOACTIVATE);
  ::RedrawWindow(form.Handle(), nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  RECT group{};
  ::GetWindowRect(form.GroupBox(), &group);
  ::MapWindowPoints(nullptr, form.Handle(), reinterpret_cast<POINT*>(&group), 2);
  RECT path{};
  ::GetWindowRect(form.PathEdit(), &path);
  ::MapWindowPoints(nullptr, form.Handle(), reinterpret_cast<POINT*>(&path), 2);
  HDC dc = ::GetDC(form.Handle());
  // Between the frame and the controls, and below the last edit.
  const POINT inside[] = {{(group.left + path.left) / 2, (path.top + path.bottom) / 2},
                          {(group.left + group.right) / 2, group.bottom - 5}};
  // The pixels are read in client coordinates, to which both rectangles were mapped. With the
  // group's left edge at 10 and the edit's at 90, the first point lies at x = 50.
  for (const POINT& p : inside) EXPECT_EQ(::GetPixel(dc, p.x, p.y), ::GetSysColor(COLOR_BTNFACE)) << p.x << "," << p.y;
  ::ReleaseDC(form.Handle(), dc);
}

}  // namespace
