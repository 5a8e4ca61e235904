/*
 * Drives TWindowControl against the desktop in memory and checks where windows and the launcher
 * end up, which windows a search finds and what the text answers say. Most tests are tables: a
 * case puts the window or the log back to a known state, runs one operation with a spec and a
 * default, and compares a rectangle or the logged actions. An empty log is the proof that a
 * refused call touched nothing. The launcher tests also read the settings, because the control
 * stores the new width and row count there. The search tests build on the same fixture with more
 * windows and processes.
 */
#include "engine/WindowControl.h"

#include <gtest/gtest.h>

#include "engine/WindowControlFakes.h"

using namespace qx;
using qxtest::FakeDesktop;
using qxtest::RectText;

namespace {

struct WindowControlTest : ::testing::Test {
  FakeDesktop desk;
  TSettings settings;
  // Declared last, because members are built in the order of declaration and this one needs both
  // above it. The same desk serves as window system and as launcher window.
  TWindowControl control{desk, &desk, settings};

  void SetUp() override {
    // Keeps the drop-down list out of the launcher's height unless a test asks for it. With the
    // two values below, a full list is 12 x 33 = 396 high.
    settings.autodropdown = false;
    settings.listrowheight = 33;
    settings.maxvisible = 12;
    // 800x600 outer, 784x561 client, on the primary monitor.
    desk.AddWindow(1, 100, 100, 800, 600, 10, u"Untitled - Notepad", u"Notepad");
  }
};

// One row of the geometry tables: the spec, the default used when the spec is empty, and the
// resulting outer rectangle as RectText writes it.
struct RectCase {
  const char16_t* spec;
  const char16_t* def;
  const char* expected;
};

TEST_F(WindowControlTest, ApplyWindowGeometryPlacesTheWindow) {
  // A size in pixels is a client size and grows by the 16x39 frame, while a size in percent is an
  // outer size taken from the whole monitor: 50% of 1280 is 640, and 100% of 1024 is 1024, not the
  // 984 of the work area. Centring uses the framed size: (1280 - 656) / 2 + 1920 = 2232 and (984 -
  // 519) / 2 = 232.
  const RectCase cases[] = {
      {u"800x600", u"", "100,100 816x639"},             // client size; the frame is added
      {u"800px,600px", u"", "100,100 816x639"},         // "px" is not taken for the separator
      {u"400 x 300", u"", "100,100 416x339"},
      {u"", u"800X600", "100,100 816x639"},             // the default stands in
      {u"n,n,n,n", u"", "100,100 800x600"},             // kept sizes do not grow by the frame
      {u"0,0", u"", "100,100 800x600"},
      {u"50%,100%,0,0,2", u"", "1920,0 640x1024"},
      {u"640,480,center,2", u"", "2232,232 656x519"},
      {u"400,300,10,20", u"", "10,20 416x339"},
      {u"400,300,n,50", u"", "100,50 416x339"},
      {u"400,300,0,n", u"", "0,100 416x339"},          // 0 is a position; only "n" keeps one
      {u"400,abc,10,10", u"", "100,100 416x600"},       // the width read before the bad item stands
      {u"abc", u"", "100,100 800x600"},
      {u"400,300,10,10,9", u"", "10,10 416x339"},       // no monitor 9: the window's own
      {u"25%,n", u"", "100,100 480x600"},
      {u"400,300,10%,50%,2", u"", "2048,512 416x339"},
      {u"n,n,10,10,3", u"", "-1530,10 800x600"},        // left task bar of monitor 3
      {u"n,n,-20000,40", u"", "100,40 800x600"},        // a typed marker is "not given"
      // Numbers beyond any screen are held to a size that cannot overflow.
      {u"99999999,2147483647", u"", "100,100 100016x100039"},
      {u"2147483647%,n,-2147483648%,0", u"", "-1920,0 1920x600"},
  };
  for (const auto& c : cases) {
    // The case before has moved the window. Both rectangles are set so that kept values do not
    // depend on which of them is read.
    desk.windows[1].outer = desk.windows[1].normal = RectAt(100, 100, 800, 600);
    EXPECT_TRUE(control.ApplyWindowGeometry(1, c.spec, c.def)) << ToUtf8(c.spec);
    EXPECT_EQ(RectText(desk.Where(1)), c.expected) << ToUtf8(c.spec);
  }
}

// Blanks count as empty, and own or unknown windows are refused. An unreadable spec such as "abc"
// is different: the table above expects true for it, with the window left in place.
TEST_F(WindowControlTest, ApplyWindowGeometryRefusesEmptySpecsAndForeignHandles) {
  desk.AddWindow(2, 0, 0, 300, 200).own = true;
  EXPECT_FALSE(control.ApplyWindowGeometry(1, u"", u""));
  EXPECT_FALSE(control.ApplyWindowGeometry(1, u"  ", u" "));
  EXPECT_FALSE(control.ApplyWindowGeometry(2, u"800x600", u""));
  EXPECT_FALSE(control.ApplyWindowGeometry(99, u"800x600", u""));
  EXPECT_TRUE(desk.log.empty());
}

TEST_F(WindowControlTest, GetWindowGeometryIsRelativeToTheWorkAreaOfItsMonitor) {
  desk.AddWindow(2, 2000, 50, 640, 480);
  desk.AddWindow(3, -1500, 10, 300, 200);
  // The answer is outer width and height, the offset from the work area, and the monitor number.
  // Window 2 gives 2000 - 1920 = 80, and window 3 gives -1500 + 1540 = 40, counted from the edge
  // of the left task bar.
  EXPECT_EQ(control.GetWindowGeometry(1), u"800,600,100,100,1");
  EXPECT_EQ(control.GetWindowGeometry(2), u"640,480,80,50,2");
  EXPECT_EQ(control.GetWindowGeometry(3), u"300,200,40,10,3");
  EXPECT_EQ(control.GetWindowGeometry(99), u"");
}

TEST_F(WindowControlTest, AdjustWindowGeometryChangesRelatively) {
  // Numbers are added to the outer rectangle, so no frame comes in: 800 + 10 = 810. On a change of
  // monitor the window keeps its distance of 100 from the work area, hence 1920 + 100 = 2020. One
  // bad or missing size leaves the whole window alone, whereas ApplyWindowGeometry keeps a width
  // it has already read.
  const RectCase cases[] = {
      {u"10,20", u"", "100,100 810x620"},
      {u"0,0,5,-5", u"", "105,95 800x600"},
      {u"0 px, 0, 5, 5, 2", u"", "2020,100 800x600"},  // to monitor 2; the offsets are ignored
      {u"", u"-100,-50", "100,100 700x550"},
      {u"10,abc", u"", "100,100 800x600"},
      {u"10", u"", "100,100 800x600"},
  };
  for (const auto& c : cases) {
    desk.windows[1].outer = desk.windows[1].normal = RectAt(100, 100, 800, 600);
    control.AdjustWindowGeometry(1, c.spec, c.def);
    EXPECT_EQ(RectText(desk.Where(1)), c.expected) << ToUtf8(c.spec);
  }
}

TEST_F(WindowControlTest, DockWindowToEachSide) {
  struct DockCase {
    // 0 docks to the left, 1 to the right, 2 to the top and 3 to the bottom.
    int side;
    const char16_t* spec;
    const char* expected;
  };
  // A bare number is a percentage of the whole monitor, but the window is set against the work
  // area: 50 at the top gives 1080 / 2 = 540, while a kept height of 600 at the bottom starts at
  // 1040 - 600 = 440. Pixels are held to 10000, so the right side gives 1920 - 10000 = -8080. The
  // other axis keeps its offset, also on a new monitor: -1540 + 100 = -1440.
  const DockCase cases[] = {
      {0, u"40%", "0,100 768x600"},
      {0, u"40pct", "0,100 768x600"},
      {0, u"300px", "0,100 300x600"},
      {1, u"", "1120,100 800x600"},  // size 0 keeps the width
      {2, u"50", "100,0 800x540"},
      {3, u"n", "100,440 800x600"},
      {0, u"30,2", "1920,100 384x600"},
      {0, u"200", "0,100 1920x600"},       // percent clamped to 100
      {1, u"20000px", "-8080,100 10000x600"},
      {3, u"25,3", "-1440,675 800x225"},
  };
  for (const auto& c : cases) {
    desk.windows[1].outer = desk.windows[1].normal = RectAt(100, 100, 800, 600);
    // An empty result means that no number was bad.
    EXPECT_EQ(control.DockWindow(1, c.side, c.spec, u""), std::nullopt) << ToUtf8(c.spec);
    EXPECT_EQ(RectText(desk.Where(1)), c.expected) << c.side << " " << ToUtf8(c.spec);
  }
}

// The result is the item that could not be read, be it the size or the monitor. Both are read
// before anything moves, so a good size with a bad monitor does not dock the window halfway.
TEST_F(WindowControlTest, DockWindowReportsABadNumberAndLeavesTheWindow) {
  EXPECT_EQ(control.DockWindow(1, 0, u"abc", u""), u"abc");
  EXPECT_EQ(control.DockWindow(1, 0, u"30,x", u""), u"x");
  EXPECT_TRUE(desk.log.empty());
}

TEST_F(WindowControlTest, MaximizeAxisAndCentre) {
  // True stretches the height and false the width. The height is that of the work area, 1040
  // rather than 1080, and the other axis stays as it was.
  control.MaximizeWindowAxis(1, true);
  EXPECT_EQ(RectText(desk.Where(1)), "100,0 800x1040");
  desk.windows[1].outer = desk.windows[1].normal = RectAt(100, 100, 800, 600);
  control.MaximizeWindowAxis(1, false);
  EXPECT_EQ(RectText(desk.Where(1)), "0,100 1920x600");

  struct CenterCase {
    int monitor;
    const char* expected;
  };
  // -1 and 0 both mean the nearest monitor. The height is centred in the work area: (1040 - 600) /
  // 2 = 220 on monitor 1 and (984 - 600) / 2 = 192 on monitor 2.
  const CenterCase cases[] = {
      {-1, "560,220 800x600"},
      {0, "560,220 800x600"},
      {2, "2160,192 800x600"},
      {4, "100,100 800x600"},  // no such monitor
  };
  for (const auto& c : cases) {
    desk.windows[1].outer = desk.windows[1].normal = RectAt(100, 100, 800, 600);
    control.CenterWindowOnMonitor(1, c.monitor);
    EXPECT_EQ(RectText(desk.Where(1)), c.expected) << c.monitor;
  }
  // Negative origins: each half is truncated toward zero.
  desk.AddWindow(3, -1500, 10, 801, 200);
  // Across, -1600 / 2 - 801 / 2 is -800 - 400 = -1200, so the whole monitor counts here and not
  // the work area that starts at -1540. Down, it is (900 - 200) / 2 = 350.
  control.CenterWindowOnMonitor(3, 3);
  EXPECT_EQ(RectText(desk.Where(3)), "-1200,350 801x200");
}

TEST_F(WindowControlTest, OwnWindowsAreNeitherAdjustedDockedMaximizedNorCentred) {
  desk.windows[1].own = true;
  control.AdjustWindowGeometry(1, u"10,10", u"");
  // An own window gives the same empty result as a successful dock, so the log has to show that
  // nothing moved.
  EXPECT_EQ(control.DockWindow(1, 0, u"40", u""), std::nullopt);
  control.MaximizeWindowAxis(1, true);
  control.CenterWindowOnMonitor(1, 0);
  EXPECT_TRUE(desk.log.empty());
}

// With true the numbers are a client size and the frame is added: 800 + 16 and 600 + 39. With
// false they are changes to the present outer size: 800 + 10 and 600 + 20.
TEST_F(WindowControlTest, AddWindowFrame) {
  EXPECT_EQ(control.AddWindowFrame(800, 600, 1, true), (TPoint{816, 639}));
  EXPECT_EQ(control.AddWindowFrame(10, 20, 1, false), (TPoint{810, 620}));
}

// 50% of 5 is 2.5 and goes down to 2, while 50% of 7 is 3.5 and goes up to 4. The cap is at the
// top: 150% gives the whole, but a negative percentage stays negative, as offsets need it.
TEST(PercentOf, RoundsHalfToEvenAndCapsAtTheWhole) {
  EXPECT_EQ(PercentOf(50, 5), 2);
  EXPECT_EQ(PercentOf(50, 7), 4);
  EXPECT_EQ(PercentOf(150, 100), 100);
  EXPECT_EQ(PercentOf(-10, 1000), -100);
}

// --- Search and descriptions ----------------------------------------------------------

struct WindowSearchTest : WindowControlTest {
  // The base must run first, since it adds window 1 and so puts it at the head of the enumeration
  // order. Processes 11 and 13 get no entry, which makes their lookups fail, unlike window 5,
  // which has no process id at all.
  void SetUp() override {
    WindowControlTest::SetUp();
    desk.AddWindow(2, 0, 0, 100, 100, 11, u"notes.txt - Notepad", u"Notepad");
    desk.AddWindow(3, 0, 0, 100, 100, 12, u"Calculator", u"ApplicationFrameWindow");
    desk.AddWindow(4, 0, 0, 100, 100, 13, u"", u"NotepadHelper");
    desk.AddWindow(5, 0, 0, 100, 100, 0, u"Ghost", u"Ghost");  // no process
    desk.processes[10] = {u"notepad.exe", u"C:\\Windows\\notepad.exe"};
    desk.processes[12] = {u"calc.exe", u"C:\\Windows\\System32\\calc.exe"};
  }
};

TEST_F(WindowSearchTest, FindWindowByPattern) {
  struct FindCase {
    int mode;
    const char16_t* pattern;
    bool found;
    std::vector<std::string> actions;
  };
  // Mode 0 brings the first match to the front and mode 1 closes it; "all" extends that to the
  // other matches. Without "class" or "file" the title is compared. The text must stand at the
  // start unless "sub" is given, so "class,notepadh" finds window 4 and "sub,pad" finds window 1.
  // Case does not matter.
  const FindCase cases[] = {
      {0, u"untitled", true, {"front 1"}},
      {0, u"sub,pad", true, {"front 1"}},
      {1, u"class,sub,all,notepad", true, {"close 1", "close 2", "close 4"}},
      {1, u"CLASS,SUB,ALL,NOTEPAD", true, {"close 1", "close 2", "close 4"}},
      {0, u"class,notepadh", true, {"front 4"}},
      {0, u"file,c:\\windows\\system32", true, {"front 3"}},
      {0, u"file,sub,CALC.EXE", true, {"front 3"}},
      {0, u"ghost", false, {}},  // windows without a process are not searched
      {0, u"zzz", false, {}},
      {1, u"all,", false, {}},  // an empty text matches nothing, rather than everything
      {1, u"class,sub,all,", false, {}},
  };
  for (const auto& c : cases) {
    desk.log.clear();
    EXPECT_EQ(control.FindWindowByPattern(c.mode, c.pattern), c.found) << ToUtf8(c.pattern);
    EXPECT_EQ(desk.log, c.actions) << ToUtf8(c.pattern);
  }
  // The process id belongs to the last search, and a search without a match sets it back to 0
  // rather than leaving the old one.
  control.FindWindowByPattern(0, u"calc");
  EXPECT_EQ(control.FoundProcessId(), 12u);
  control.FindWindowByPattern(0, u"zzz");
  EXPECT_EQ(control.FoundProcessId(), 0u);
}

TEST_F(WindowSearchTest, WindowInfoText) {
  EXPECT_EQ(control.GetWindowInfoText(0), u"No previous window detected.");
  EXPECT_EQ(control.GetWindowInfoText(999), u"No such window (WindowHandle: 999).");

  // Both belong to process 10, but only window 6 appears in the list of its windows, because
  // window 7 has no class name.
  desk.AddWindow(6, 0, 0, 10, 10, 10, u"Find", u"#32770");
  desk.AddWindow(7, 0, 0, 10, 10, 10, u"no class", u"");
  EXPECT_EQ(control.GetWindowInfoText(1),
            u"WindowHandle: 1\r\n"
            u"WindowTitle: Untitled - Notepad\r\n"
            u"WindowClass: Notepad\r\n"
            u"WindowInfo(width,height,x,y,screen-num): 800,600,100,100,1\r\n"
            u"ProcessID: 10\r\n"
            u"BaseName: notepad.exe\r\n"
            u"FileName: C:\\Windows\\notepad.exe\r\n"
            u"\r\n"
            u"All windows of process:\r\n"
            u"HANDLE: 1 - TITLE: Untitled - Notepad CLASS: Notepad\r\n"
            u"HANDLE: 6 - TITLE: Find CLASS: #32770");

  // Without a file name a second process line stands in; a process that
  // cannot be opened ends the text after the geometry.
  desk.processes[11] = {u"", u""};
  EXPECT_EQ(control.GetWindowInfoText(2),
            u"WindowHandle: 2\r\nWindowTitle: notes.txt - Notepad\r\nWindowClass: Notepad\r\n"
            u"WindowInfo(width,height,x,y,screen-num): 100,100,0,0,1\r\n"
            u"ProcessID: 11\r\nProcessID: 11\r\n\r\nAll windows of process:\r\n"
            u"HANDLE: 2 - TITLE: notes.txt - Notepad CLASS: Notepad");
  EXPECT_EQ(control.GetWindowInfoText(4),
            u"WindowHandle: 4\r\nWindowTitle: \r\nWindowClass: NotepadHelper\r\n"
            u"WindowInfo(width,height,x,y,screen-num): 100,100,0,0,1");
}

TEST_F(WindowSearchTest, EnumOpenWindowsKeepsTaskWindowsOnly) {
  desk.windows[2].facts.toolWindow = true;       // tool window
  desk.windows[3].facts.ownerless = false;       // owned
  desk.windows[4].facts.visible = false;         // minimized with an extended style
  desk.windows[4].facts.minimized = true;
  desk.windows[4].facts.exStyle = 0x100;
  desk.windows[5].facts.visible = false;         // minimized without one
  desk.windows[5].facts.minimized = true;
  desk.AddWindow(6, 0, 0, 10, 10, 10, u"Second notepad", u"Notepad");

  TWindowList list;
  // Set to zero so that only the lookups of the enumeration are counted.
  desk.processLookups = 0;
  control.EnumOpenWindows(list);
  // Windows 1, 4 and 6 remain, in enumeration order. Window 4 stays although it is not visible and
  // has no title, because it is minimized and has an extended style.
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Strings(0), u"Untitled - Notepad");
  EXPECT_EQ(list.Objects(0)->hand, 1u);
  EXPECT_EQ(list.Objects(0)->moreinfo, u"Process id: 10\r\nBaseName: notepad.exe\r\nFilename: C:\\Windows\\notepad.exe");
  EXPECT_EQ(list.Objects(1)->hand, 4u);
  EXPECT_EQ(list.Objects(1)->moreinfo, u"Process id: 13");  // a process that tells nothing more
  EXPECT_EQ(list.Objects(2)->name, u"Second notepad");
  EXPECT_EQ(list.Objects(2)->moreinfo, list.Objects(0)->moreinfo);
  // Three windows but two processes, 10 and 13: the answer for process 10 is used again for window
  // 6, and the failed lookup of 13 is not repeated.
  EXPECT_EQ(desk.processLookups, 2);  // one per process
}

// --- The launcher ---------------------------------------------------------------------

TEST_F(WindowControlTest, LauncherGeometryRoundTrip) {
  desk.launcher = RectAt(1950, 100, 400, 60);
  const String text = control.GetLauncherGeometry();
  // Client width, client height of the command window, offset from the work area (1950 - 1920 =
  // 30) and monitor number.
  EXPECT_EQ(text, u"380,300,30,100,2");
  desk.launcher = RectAt(10, 10, 400, 60);  // moved away in between
  EXPECT_TRUE(control.ApplyLauncherGeometry(text, u""));
  EXPECT_EQ(RectText(desk.launcher), "1950,100 400x60");
  EXPECT_EQ(settings.width, 380);

  desk.commandClientHeight = -1;
  // Without a command window a height of 200 stands in.
  EXPECT_EQ(control.GetLauncherGeometry(), u"380,200,30,100,2");
}

TEST_F(WindowControlTest, ApplyLauncherGeometry) {
  EXPECT_FALSE(control.ApplyLauncherGeometry(u"", u""));
  EXPECT_TRUE(desk.log.empty());

  EXPECT_TRUE(control.ApplyLauncherGeometry(u"500,330,10,10,2", u""));
  // The position comes last, after the new size and the list. It is counted from monitor 2: 1920 +
  // 10 = 1930.
  EXPECT_EQ(desk.log, (std::vector<std::string>{"design resize 330", "display list", "launcher at 1930,10"}));
  EXPECT_EQ(settings.width, 500);
  EXPECT_EQ(settings.customwidth, 500);
  EXPECT_EQ(settings.maxvisible, 10);  // (330 - 2) / 33 = 9.94

  desk.log.clear();
  desk.launcher = RectAt(100, 100, 400, 60);
  // Half of 1920 is 960. The kept height is the 300 of the command window, and without a position
  // the launcher is not moved.
  EXPECT_TRUE(control.ApplyLauncherGeometry(u"50%,n", u""));
  EXPECT_EQ(settings.width, 960);
  EXPECT_EQ(desk.log, (std::vector<std::string>{"design resize 300", "display list"}));

  desk.log.clear();
  EXPECT_TRUE(control.ApplyLauncherGeometry(u"400,330,center,2", u""));
  EXPECT_EQ(desk.log.back(), "launcher at 2360,482");  // (1280 - 400) / 2 + 1920, (1024 - 60) / 2

  // A width beyond the monitor is the monitor's width, also as it is stored.
  const struct {
    const char16_t* spec;
    int width;
  } wide[] = {
      {u"2147483647,330", 1920},
      {u"99999999%,330", 1920},
      {u"2147483647,99999999,10,10,2", 1280},
      {u"400,330,2147483647%,-2147483648", 400},
  };
  for (const auto& c : wide) {
    // Put back each time, because the case for monitor 2 moves the launcher there and a spec
    // without a monitor number goes by where it stands.
    desk.launcher = RectAt(100, 100, 400, 60);
    EXPECT_TRUE(control.ApplyLauncherGeometry(c.spec, u"")) << ToUtf8(c.spec);
    EXPECT_EQ(settings.width, c.width) << ToUtf8(c.spec);
  }
}

TEST_F(WindowControlTest, ResizeLauncher) {
  settings.skintype = 2;
  settings.customwidth = -1;
  // Both values are below the minimum: the width is raised to 250, and (50 - 2) / 33 would give
  // fewer than two rows. With a custom width of -1 and this skin type, the custom width is not
  // overwritten as it is in the test above.
  control.ResizeLauncher(100, 50);
  EXPECT_EQ(settings.width, 250);
  EXPECT_EQ(settings.customwidth, -1);
  EXPECT_EQ(settings.maxvisible, 3);  // never fewer than three rows
  EXPECT_EQ(desk.log, (std::vector<std::string>{"design resize -1", "display list"}));
}

TEST_F(WindowControlTest, FitOnScreen) {
  desk.launcher = RectAt(100, 100, 400, 60);
  control.FitOnScreen(false);
  EXPECT_TRUE(desk.log.empty());  // fits

  // True resizes even a launcher that fits.
  control.FitOnScreen(true);
  EXPECT_EQ(settings.width, 672);          // 0.35 x 1920
  EXPECT_EQ(desk.log.front(), "design resize 572");  // 0.53 x 1080

  desk.log.clear();
  // The limit is 0.9 x 1920 = 1728. Only the width is too large, so the height of 60 is passed on
  // unchanged.
  desk.launcher = RectAt(0, 0, 1800, 60);  // wider than 0.9 of the monitor
  control.FitOnScreen(false);
  EXPECT_EQ(settings.width, 672);
  EXPECT_EQ(desk.log.front(), "design resize 60");

  desk.log.clear();
  desk.launcher = RectAt(100, 100, 400, 60);
  // With the drop-down on, the list counts towards the height: 1054 is more than 972. Now the
  // width is fine and stays at 400.
  settings.autodropdown = true;
  settings.maxvisible = 30;  // 60 + 990 + 2 + 2 > 0.9 x 1080
  control.FitOnScreen(false);
  EXPECT_EQ(desk.log.front(), "design resize 572");
  EXPECT_EQ(settings.width, 400);
}

TEST_F(WindowControlTest, CenterLauncher) {
  desk.launcher = RectAt(100, 100, 400, 60);
  // The launcher is centred on the whole monitor, not on the work area: (1920 - 400) / 2 = 760 and
  // (1080 - 60) / 2 = 510.
  control.CenterLauncher(-2, false);
  EXPECT_EQ(desk.log.back(), "launcher at 760,510");
  // True reckons with the open list, 460 in all, so the top is (1024 - 460) / 2 = 282. A visible
  // command window has the same effect below, without the flag.
  control.CenterLauncher(2, true);  // 60 + 12 x 33 + 2 + 2 high
  EXPECT_EQ(desk.log.back(), "launcher at 2360,282");
  desk.commandVisible = true;
  control.CenterLauncher(-1, false);
  EXPECT_EQ(desk.log.back(), "launcher at 2360,282");  // nearest is monitor 2 now
  desk.log.clear();
  control.CenterLauncher(5, false);
  EXPECT_TRUE(desk.log.empty());
}

TEST_F(WindowControlTest, ShowPinnedToast) {
  settings.pinnedshow = false;
  control.ShowPinnedToast();
  EXPECT_EQ(desk.log, (std::vector<std::string>{"save settings", "toast Show pinned: off", "reset search"}));
}

// --- The mouse ------------------------------------------------------------------------

TEST_F(WindowControlTest, MousePositionAndClicks) {
  EXPECT_EQ(control.GetMousePosText(), u"12,34");
  struct MouseCase {
    const char16_t* spec;
    const char16_t* def;
    std::vector<std::string> actions;
  };
  // Both coordinates must be readable or the mouse stays where it is, and items after the second
  // are ignored. The default is used for an empty spec. -20000 is the marker for "not given", so
  // it does not count as a coordinate.
  const MouseCase cases[] = {
      {u"100,200", u"", {"cursor 100,200"}},
      {u"", u"5,6", {"cursor 5,6"}},
      {u"1,2,3", u"9,9", {"cursor 1,2"}},
      {u"100,", u"", {}},
      {u"a,5", u"", {}},
      {u"-20000,5", u"", {}},
      {u"100", u"", {}},
  };
  for (const auto& c : cases) {
    desk.log.clear();
    control.SetMousePosText(c.spec, c.def);
    EXPECT_EQ(desk.log, c.actions) << ToUtf8(c.spec);
  }
  desk.log.clear();
  control.MouseClickAt(u"7,8", u"", false);
  // The click depends on the move: with an unreadable position there is no click at the old place
  // either.
  control.MouseClickAt(u"x", u"", true);
  EXPECT_EQ(desk.log, (std::vector<std::string>{"cursor 7,8", "click right"}));
}

TEST_F(WindowControlTest, PixelColour) {
  desk.pixels[{10, 20}] = 0x332211;
  desk.pixels[{12, 34}] = 0x0000FF;
  // Red is the lowest byte of the colour, so 0x332211 has R = 0x11 = 17 and B = 0x33 = 51. The
  // text after the dash is written the other way round, red first.
  EXPECT_EQ(control.GetPixelColorText(u"10,20", u"").text, u"R=17 G=34 B=51 - #112233");
  EXPECT_EQ(control.GetPixelColorText(u"", u"").text, u"R=255 G=0 B=0 - #FF0000");  // under the cursor
  EXPECT_EQ(control.GetPixelColorText(u"", u"10,20").text, u"R=17 G=34 B=51 - #112233");
  EXPECT_EQ(control.GetPixelColorText(u"x,5", u"").badNumber, u"x");
  EXPECT_EQ(control.GetPixelColorText(u"10", u"").badNumber, u"");
}

}  // namespace
