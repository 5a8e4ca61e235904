// A desktop in memory for the window operations: monitors, windows that move
// when asked, processes, the mouse and the launcher, with a log of every
// action in readable text.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/EnginePorts.h"
#include "engine/WindowControl.h"
#include "engine/WindowTokens.h"

namespace qxtest {

using qx::String;
using qx::TRect;
using qx::WindowHandle;

// Writes left,top and then width x height, so the edges 0, 100, 768 and 700 read "0,100 768x600".
// The move entries of the log and the expected texts of the tests share this form.
inline std::string RectText(const TRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.Width()) + "x" +
         std::to_string(r.Height());
}

// Three monitors: the primary 1920x1080 with a bottom task bar, a 1280x1024
// one to its right, and a 1600x900 one to its left with a left task bar.
inline qx::TDesktop ThreeMonitors() {
  qx::TDesktop d;
  // The first rectangle of an entry is the whole monitor, the second its work area. The place in
  // the list, counted from 1, is the monitor number in a spec: "n,n,10,10,3" lands at x = -1540 +
  // 10 = -1530.
  d.monitors = {
      {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
      {{1920, 0, 3200, 1024}, {1920, 0, 3200, 984}},
      {{-1600, 0, 0, 900}, {-1540, 0, 0, 900}},
  };
  d.screenWidth = 1920;
  d.screenHeight = 1080;
  return d;
}

// One object stands behind the four ports, so actions from different ports land in one log in the
// order they happened. Tests set the public fields directly, run an operation and then compare the
// log or the changed fields.
class FakeDesktop : public qx::WindowSystemPort,
                    public qx::LauncherWindowPort,
                    public qx::WindowPort,
                    public qx::WindowTokensUiPort {
 public:
  struct Window {
    TRect outer;
    // Where Restore puts the window back. MoveWindow sets both rectangles, and a test that resets
    // a window by hand does the same.
    TRect normal;
    // With these values an outer 800x600 has a client area of 784x561, and a requested client size
    // of 800x600 needs an outer 816x639.
    int frameW = 16;  // outer minus client
    int frameH = 39;
    qx::TTopWindow facts;
    bool own = false;
    bool maximized = false;
  };

  qx::TDesktop desktop = ThreeMonitors();
  std::map<WindowHandle, Window> windows;
  // Kept apart from the map, which sorts by handle.
  std::vector<WindowHandle> order;  // enumeration order
  std::map<uint32_t, qx::TProcessInfo> processes;
  int processLookups = 0;
  std::vector<std::string> log;

  qx::TPoint cursor{12, 34};
  std::map<std::pair<int, int>, uint32_t> pixels;

  // Edges, not a size: this is 400x60 at 100,100.
  TRect launcher{100, 100, 500, 160};
  int launcherClientWidth = 380;
  int commandClientHeight = 300;  // -1: no command window
  bool commandVisible = false;
  int border = 1;

  WindowHandle prev = 0;
  WindowHandle mainWindow = 7777;
  std::vector<std::string> answers;
  std::vector<std::string> memo;

  // A normal window of size w x h at (x, y).
  Window& AddWindow(WindowHandle h, int x, int y, int w, int hgt, uint32_t pid = 0, const char16_t* title = u"",
                    const char16_t* cls = u"") {
    Window win;
    win.outer = win.normal = qx::RectAt(x, y, w, hgt);
    win.facts.handle = h;
    win.facts.processId = pid;
    win.facts.title = title;
    win.facts.className = cls;
    // Visible and without an owner, so the window passes as a task window until a test changes its
    // facts.
    win.facts.visible = true;
    win.facts.ownerless = true;
    order.push_back(h);
    // References into a std::map stay valid as it grows, so a caller may go on changing the window
    // it gets back.
    return windows[h] = win;
  }

  TRect Where(WindowHandle h) const { return windows.at(h).outer; }

  // --- WindowSystemPort
  qx::TDesktop Desktop() override { return desktop; }
  bool IsWindow(WindowHandle h) override { return windows.count(h) != 0; }
  // The check comes first because operator[] would add an empty window for an unknown handle.
  bool IsOwnWindow(WindowHandle h) override { return IsWindow(h) && windows[h].own; }
  std::optional<qx::TWindowRects> WindowRects(WindowHandle h) override {
    if (!IsWindow(h)) return std::nullopt;
    const Window& w = windows[h];
    return qx::TWindowRects{w.outer, w.normal, w.outer.Width() - w.frameW, w.outer.Height() - w.frameH};
  }
  qx::TTopWindow WindowFacts(WindowHandle h) override { return IsWindow(h) ? windows[h].facts : qx::TTopWindow{}; }
  void ShowWindowState(WindowHandle h, qx::TShowState s) override {
    // Indexed by the value of TShowState, so the names must follow the order of that enum.
    static const char* names[] = {"normal", "maximized", "minimized", "restore"};
    log.push_back(std::string(names[static_cast<int>(s)]) + " " + std::to_string(h));
    if (s == qx::TShowState::Restore && IsWindow(h)) windows[h].outer = windows[h].normal;
  }
  void MoveWindow(WindowHandle h, const TRect& r) override {
    log.push_back("move " + std::to_string(h) + " " + RectText(r));
    windows[h].outer = windows[h].normal = r;
  }
  void PostClose(WindowHandle h) override { log.push_back("close " + std::to_string(h)); }
  void ForceForeground(WindowHandle h) override { log.push_back("front " + std::to_string(h)); }
  std::vector<qx::TTopWindow> TopLevelWindows() override {
    std::vector<qx::TTopWindow> all;
    for (WindowHandle h : order) all.push_back(windows[h].facts);
    return all;
  }
  std::optional<qx::TProcessInfo> ProcessInfo(uint32_t pid) override {
    // Counted before the search, so failed lookups count too.
    ++processLookups;
    auto it = processes.find(pid);
    if (it == processes.end()) return std::nullopt;
    return it->second;
  }
  qx::TPoint CursorPos() override { return cursor; }
  void SetCursorPos(qx::TPoint p) override {
    log.push_back("cursor " + std::to_string(p.x) + "," + std::to_string(p.y));
    cursor = p;
  }
  void Click(bool left) override { log.push_back(left ? "click left" : "click right"); }
  uint32_t PixelColor(qx::TPoint p) override {
    auto it = pixels.find({p.x, p.y});
    return it == pixels.end() ? 0 : it->second;
  }

  // --- LauncherWindowPort
  TRect LauncherBounds() override { return launcher; }
  int LauncherClientWidth() override { return launcherClientWidth; }
  int CommandWindowClientHeight() override { return commandClientHeight; }
  bool CommandWindowVisible() override { return commandVisible; }
  void SetLauncherPosition(int left, int top) override {
    log.push_back("launcher at " + std::to_string(left) + "," + std::to_string(top));
    launcher = qx::RectAt(left, top, launcher.Width(), launcher.Height());
  }
  // Only logged: the launcher rectangle keeps its size, so a test that resizes and then centres
  // still reckons with the old height.
  void ApplyDesign(const String& sender, int listHeight) override {
    log.push_back("design " + qx::ToUtf8(sender) + " " + std::to_string(listHeight));
  }
  void DisplayList() override { log.push_back("display list"); }
  int ListBorderSize() override { return border; }
  // Scaling by one keeps the expected numbers of the tests in plain pixels.
  int ScaleDpi(int v) override { return v; }
  void SaveSettingsFile() override { log.push_back("save settings"); }
  void ShowToast(const String& text) override { log.push_back("toast " + qx::ToUtf8(text)); }
  void ResetCurrentSearch() override { log.push_back("reset search"); }

  // --- WindowPort
  void MinimizeAllWindows() override { log.push_back("minimize all"); }
  void UndoMinimizeAll() override { log.push_back("undo minimize all"); }
  void RememberForegroundWindow() override { log.push_back("remember foreground"); }

  // --- WindowTokensUiPort
  WindowHandle GetPrevForegroundWindow() override {
    // A closed window is forgotten here for good, whereas StoredPrevForegroundWindow gives the
    // handle as it stands. The $WINFO$ test depends on that difference.
    if (!IsWindow(prev)) prev = 0;
    return prev;
  }
  WindowHandle StoredPrevForegroundWindow() override { return prev; }
  WindowHandle MainWindowHandle() override { return mainWindow; }
  void SetNewWord(const String& text) override { answers.push_back(qx::ToUtf8(text)); }
  void ShowTextInMemo(const String& text) override { memo.push_back(qx::ToUtf8(text)); }
};

}  // namespace qxtest
