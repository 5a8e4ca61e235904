// Size, position and docking of other programs' windows and of the launcher,
// the window search, window descriptions and the mouse, worked out on plain
// rectangles; the desktop itself is reached through WindowSystemPort.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "store/ExeWord.h"
#include "store/GlobalLists.h"
#include "store/Setup.h"
#include "support/Text.h"

namespace qx {

struct TRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const TRect&) const = default;
};
TRect RectAt(int left, int top, int width, int height);

struct TPoint {
  int x = 0;
  int y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TMonitor {
  TRect bounds;
  TRect work;  // without the task bar
};

struct TDesktop {
  std::vector<TMonitor> monitors;  // system order; monitor number n is monitors[n - 1]
  int screenWidth = 0;             // the primary screen
  int screenHeight = 0;
};

// The monitor a rectangle is on: the one it overlaps most, else the closest;
// 0-based, 0 without monitors.
int NearestMonitor(const TDesktop& desktop, const TRect& rect);

// Marker values of a parsed geometry text.
constexpr int kNotGiven = -20000;
constexpr int kCenterRequested = 987654;

// "W,H,X,Y,M": W and H below 1 keep the current size; X and Y kNotGiven keep
// the current position; X kCenterRequested centres (M then comes fourth).
struct TGeometrySpec {
  bool hasWidth = false;  // false: nothing was read, nothing changes
  int w = kNotGiven;
  int h = kNotGiven;
  int x = kNotGiven;
  int y = kNotGiven;
  int m = -1;  // 1-based monitor (0 is the first too), -1 the window's own
  std::optional<int> wPct, hPct, xPct, yPct;
};

// Reads the text (the default when the text is empty); an item that is not a
// whole number ends the reading and the items before it stand.
TGeometrySpec ParseGeometrySpec(StringView spec, StringView def);

// pct percent of whole, rounded half to even, at most whole.
int PercentOf(int pct, int whole);

// --- The desktop as the operations see it ---------------------------------------

struct TWindowRects {
  TRect outer;   // where the window is now
  TRect normal;  // where it is (or goes) in its normal state, screen coordinates
  int clientWidth = 0;
  int clientHeight = 0;
};

// A top-level window as enumeration and descriptions need it.
struct TTopWindow {
  WindowHandle handle = 0;
  uint32_t processId = 0;
  String title;  // at most 255 characters
  String className;
  bool visible = false;
  bool minimized = false;
  bool toolWindow = false;
  bool ownerless = false;  // no owner, or owned by the desktop window
  uint32_t exStyle = 0;
};

// Empty texts where the system did not give them.
struct TProcessInfo {
  String baseName;
  String fileName;
};

enum class TShowState { Normal, Maximized, Minimized, Restore };

struct WindowSystemPort {
  virtual ~WindowSystemPort() = default;
  virtual TDesktop Desktop() = 0;
  virtual bool IsWindow(WindowHandle window) = 0;
  virtual bool IsOwnWindow(WindowHandle window) = 0;  // one of the program's windows
  virtual std::optional<TWindowRects> WindowRects(WindowHandle window) = 0;
  virtual TTopWindow WindowFacts(WindowHandle window) = 0;
  virtual void ShowWindowState(WindowHandle window, TShowState state) = 0;
  virtual void MoveWindow(WindowHandle window, const TRect& outer) = 0;
  virtual void PostClose(WindowHandle window) = 0;
  virtual void ForceForeground(WindowHandle window) = 0;
  // Every top-level window, visible or not, in enumeration order.
  virtual std::vector<TTopWindow> TopLevelWindows() = 0;
  // nullopt when the process cannot be opened for querying and reading.
  virtual std::optional<TProcessInfo> ProcessInfo(uint32_t processId) = 0;

  virtual TPoint CursorPos() = 0;
  virtual void SetCursorPos(TPoint point) = 0;
  virtual void Click(bool left) = 0;  // button down, a short pause, button up
  virtual uint32_t PixelColor(TPoint point) = 0;  // red in the low byte
};

// The launcher's own windows and the parts of its layout the geometry needs.
struct LauncherWindowPort {
  virtual ~LauncherWindowPort() = default;
  virtual TRect LauncherBounds() = 0;  // the main window's outer rectangle
  virtual int LauncherClientWidth() = 0;
  virtual int CommandWindowClientHeight() = 0;  // -1 without a command window
  virtual bool CommandWindowVisible() = 0;
  virtual void SetLauncherPosition(int left, int top) = 0;
  // The design applied again for the sender; listHeight -1 leaves the list's
  // height to the design.
  virtual void ApplyDesign(const String& sender, int listHeight) = 0;
  virtual void DisplayList() = 0;
  virtual int ListBorderSize() = 0;
  virtual int ScaleDpi(int value) = 0;
  virtual void SaveSettingsFile() = 0;
  virtual void ShowToast(const String& text) = 0;
  virtual void ResetCurrentSearch() = 0;
};

// --- The operations ------------------------------------------------------------------

class TWindowControl {
 public:
  // launcher may be null for callers that only work on other windows.
  TWindowControl(WindowSystemPort& system, LauncherWindowPort* launcher, TSettings& settings)
      : system_(system), launcher_(launcher), settings_(settings) {}

  // Other programs' windows. The changing operations leave the program's own
  // windows alone.
  bool ApplyWindowGeometry(WindowHandle window, StringView spec, StringView def);
  String GetWindowGeometry(WindowHandle window);
  void AdjustWindowGeometry(WindowHandle window, StringView spec, StringView def);
  // side 0 left, 1 right, 2 top, 3 bottom. Answers the item that is not a
  // whole number when one stopped the docking.
  std::optional<String> DockWindow(WindowHandle window, int side, StringView spec, StringView def);
  void MaximizeWindowAxis(WindowHandle window, bool vertical);
  void CenterWindowOnMonitor(WindowHandle window, int monitor);
  // asClient: the outer size that gives a client area of width x height;
  // otherwise the current outer size grown by width and height.
  TPoint AddWindowFrame(int width, int height, WindowHandle window, bool asClient);

  // mode 0 brings the matches to the front, 1 asks them to close.
  bool FindWindowByPattern(int mode, StringView pattern);
  uint32_t FoundProcessId() const { return foundProcessId_; }

  String GetWindowInfoText(WindowHandle window);
  void ListProcessWindows(uint32_t processId, StringList& lines);
  // The open windows for the result list, under their titles.
  void EnumOpenWindows(TWindowList& list);

  // The launcher.
  bool ApplyLauncherGeometry(StringView spec, StringView def);
  String GetLauncherGeometry();
  void ResizeLauncher(int width, int listHeight);
  void FitOnScreen(bool force);
  // monitor -2 the whole screen, -1 the nearest, n monitor n.
  void CenterLauncher(int monitor, bool withList);
  void ShowPinnedToast();

  // The mouse.
  String GetMousePosText();
  void SetMousePosText(StringView spec, StringView def);
  void MouseClickAt(StringView spec, StringView def, bool left);
  // The colour under the point, or the item that is not a whole number.
  struct TPixelAnswer {
    String text;
    std::optional<String> badNumber;
  };
  TPixelAnswer GetPixelColorText(StringView spec, StringView def);

 private:
  const TMonitor* MonitorByNumber(const TDesktop& desktop, int number) const;
  int LauncherHeightWithList(bool withList);

  WindowSystemPort& system_;
  LauncherWindowPort* launcher_;
  TSettings& settings_;
  uint32_t foundProcessId_ = 0;
};

}  // namespace qx
