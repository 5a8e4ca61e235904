/*
 * Reads typed specs for size, position, docking, window search and mouse points, and carries them
 * out through system_ and launcher_; it also writes current window facts back as text. A geometry
 * spec goes through SpecOrDefault and ParseGeometrySpec, is matched against a desktop snapshot,
 * and ends in MoveWindow for other windows or in ResizeLauncher and SetLauncherPosition for the
 * launcher. Typed positions count from a monitor's work area, while percentages are taken of its
 * full bounds. Moving code brings the window to its restored state before placing it. The launcher
 * code shares settings_, where ResizeLauncher stores the width and the number of visible rows.
 */
#include "engine/WindowControl.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "support/tools.h"

namespace qx {

namespace {

// Blanks go wherever they stand: "800 x 600" reads as "800,600".
String WithoutBlanks(StringView s) {
  String out;
  // Everything up to and including the space is dropped, so tabs and line breaks go as well.
  for (char16_t c : s)
    if (c > u' ') out += c;
  return out;
}

// A spec of blanks alone counts as not given and falls back to def. The lower-casing here is what
// lets later code look for "n", "x", "px", "pct" and "center" in one spelling.
String SpecOrDefault(StringView spec, StringView def) {
  String t = Trim(LowerCase(spec));
  return t.empty() ? Trim(LowerCase(def)) : t;
}

// One "n" anywhere in the item is enough, so a word containing it also means "keep". Callers must
// test for such words first.
bool HasN(StringView item) { return item.find(u'n') != StringView::npos; }

// Typed numbers are held to what a screen can mean, so that no sum or
// product of them leaves the range of an int: pixels to a hundred thousand
// either way, percentages to ten thousand.
constexpr int kMaxGeometryPixels = 100000;
constexpr int kMaxGeometryPercent = 10000;

// A number out of range is pulled to the limit, not refused: 250000 with a limit of 100000 reads
// as 100000. Only text that does not read as a number gives nullopt.
std::optional<int> ReadNumber(StringView text, int limit) {
  const auto v = TryStrToInt(text);
  if (!v) return std::nullopt;
  return std::clamp(*v, -limit, limit);
}

// What "n" stands for: a size below 1 keeps the current size, a position
// kNotGiven keeps the current position (0 is a position like any other).
constexpr int kKeepSize = 0;
constexpr int kKeepPosition = kNotGiven;

// A size or position item: "n" (value keep), a percentage or pixels.
bool ReadGeometryItem(StringView item, int keep, int& value, std::optional<int>& pct) {
  if (HasN(item)) {
    value = keep;
    return true;
  }
  if (!item.empty() && item.back() == u'%') {
    const auto v = ReadNumber(item.substr(0, item.size() - 1), kMaxGeometryPercent);
    if (!v) return false;
    pct = *v;
    // For a size, 0 equals kKeepSize, so the current size stands until the percentage is applied.
    // For a position, 0 differs from kKeepPosition, so the item counts as given and the caller
    // takes the path that places the window.
    value = 0;
    return true;
  }
  const auto v = ReadNumber(item, kMaxGeometryPixels);
  if (!v) return false;
  value = *v;
  return true;
}

// The area two rectangles share. Rectangles that merely touch or lie apart give a width or height
// of zero or less and so 0; without that test two negative sides would multiply to a positive
// area.
int Area(const TRect& a, const TRect& b) {
  const int w = std::min(a.right, b.right) - std::max(a.left, b.left);
  const int h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

// Zero for a point inside or on the edge. The 64-bit type matters because the square of a distance
// above 46340 no longer fits an int.
int64_t DistanceSquared(const TRect& r, int x, int y) {
  const int64_t dx = x < r.left ? r.left - x : (x > r.right ? x - r.right : 0);
  const int64_t dy = y < r.top ? r.top - y : (y > r.bottom ? y - r.bottom : 0);
  return dx * dx + dy * dy;
}

String Decimal(WindowHandle handle) { return IntToStr(static_cast<int64_t>(static_cast<intptr_t>(handle))); }

// "x,y": x before the first comma, y after it up to a further comma. The
// first item that does not read is reported and it and the rest stay
// kNotGiven.
struct TPointSpec {
  TPoint point{kNotGiven, kNotGiven};
  std::optional<String> badNumber;
};

TPointSpec ParsePoint(StringView text) {
  TPointSpec r;
  const size_t comma = text.find(u',');
  // Without a comma x is taken from an empty text, not from the whole spec, so a lone "120" is not
  // read as an x.
  const StringView xs = comma == StringView::npos ? StringView() : text.substr(0, comma);
  const auto x = TryStrToInt(xs);
  if (!x) {
    r.badNumber = String(xs);
    return r;
  }
  r.point.x = *x;
  StringView rest = text.substr(comma + 1);
  // Cuts at a further comma if there is one: "10,20,30" gives 10 and 20. Without one, find returns
  // npos and the whole rest stays.
  rest = rest.substr(0, rest.find(u','));
  const auto y = TryStrToInt(rest);
  if (!y) {
    r.badNumber = String(rest);
    return r;
  }
  r.point.y = *y;
  return r;
}

}  // namespace

TRect RectAt(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

// Picks the monitor sharing the largest area with rect, the first one on a tie. When none
// overlaps, the one closest to rect's centre wins, so a window left off screen still gets a
// monitor. An empty monitor list also gives 0, so callers must check the list before using the
// index.
int NearestMonitor(const TDesktop& desktop, const TRect& rect) {
  int best = 0;
  int bestArea = 0;
  for (size_t i = 0; i < desktop.monitors.size(); ++i) {
    const int a = Area(desktop.monitors[i].bounds, rect);
    if (a > bestArea) {
      bestArea = a;
      best = static_cast<int>(i);
    }
  }
  if (bestArea > 0) return best;
  const int cx = rect.left + rect.Width() / 2;
  const int cy = rect.top + rect.Height() / 2;
  int64_t bestDistance = -1;
  for (size_t i = 0; i < desktop.monitors.size(); ++i) {
    const int64_t d = DistanceSquared(desktop.monitors[i].bounds, cx, cy);
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// A size or position never reaches beyond the whole it is a part of.
int PercentOf(int pct, int whole) {
  // The product is formed as a double and rounded to the nearest whole number, by default with
  // halves going to the even one: 50 percent of 1081 is 540. 150 percent of 1920 is held to 1920.
  // whole must not be negative, or the clamp limits would be reversed.
  const double v = std::nearbyint(static_cast<double>(pct) * whole / 100.0);
  return static_cast<int>(std::clamp(v, -static_cast<double>(whole), static_cast<double>(whole)));
}

// Reads width, height, then either x, y and monitor or "center" and monitor. "50%x600px,10,20,2"
// becomes "50%,600,10,20,2" and gives wPct 50, h 600, x 10, y 20, m 2. Reading stops at the first
// bad item and keeps what was read before it; hasWidth stays unset when even the first item fails,
// which callers take as nothing to do.
TGeometrySpec ParseGeometrySpec(StringView spec, StringView def) {
  TGeometrySpec g;
  String t = SpecOrDefault(spec, def);
  // "px" goes before "x" turns into the separator, or "800px" would split.
  t = ReplaceAll(t, u"px", u"");
  t = ReplaceAll(t, u"x", u",");
  t = ReplaceAll(t, u"pct", u"%");
  const StringList items = SplitCommaText(WithoutBlanks(t));
  const size_t n = items.size();
  if (n < 1 || !ReadGeometryItem(items[0], kKeepSize, g.w, g.wPct)) return g;
  g.hasWidth = true;
  if (n < 2 || !ReadGeometryItem(items[1], kKeepSize, g.h, g.hPct)) return g;
  if (n < 3) return g;
  // Must come before ReadGeometryItem: "center" contains an "n" and would be read there as "keep
  // the position". The monitor number then follows directly, as there is no y item.
  if (items[2].find(u"center") != String::npos) {
    g.x = kCenterRequested;
    if (n >= 4)
      if (const auto m = TryStrToInt(items[3])) g.m = *m;
    return g;
  }
  if (!ReadGeometryItem(items[2], kKeepPosition, g.x, g.xPct)) return g;
  if (n < 4 || !ReadGeometryItem(items[3], kKeepPosition, g.y, g.yPct)) return g;
  if (n >= 5)
    if (const auto m = TryStrToInt(items[4])) g.m = *m;
  return g;
}

// Monitors are numbered from 1, and 0 also means the first. With two monitors, 0 and 1 give the
// first, 2 the second, and 3 or a negative number nullptr. The pointer leads into the caller's
// desktop, which must outlive its use.
const TMonitor* TWindowControl::MonitorByNumber(const TDesktop& desktop, int number) const {
  if (number < 0 || desktop.monitors.empty() || number > static_cast<int>(desktop.monitors.size())) return nullptr;
  return &desktop.monitors[static_cast<size_t>(std::max(number, 1) - 1)];
}

// --- Other windows -----------------------------------------------------------------

TPoint TWindowControl::AddWindowFrame(int width, int height, WindowHandle window, bool asClient) {
  const auto r = system_.WindowRects(window);
  if (!r) return {width, height};
  // The frame is the difference between outer and client size. With an outer width of 816 and a
  // client width of 800, a wanted 1000 becomes 1016.
  if (asClient) return {width + r->outer.Width() - r->clientWidth, height + r->outer.Height() - r->clientHeight};
  // Here width and height are amounts to add to the present outer size.
  return {r->outer.Width() + width, r->outer.Height() + height};
}

// False means there was no spec or no window this may act on, the program's own windows included.
// True means the request was accepted, even when nothing could be read from it and the window
// stays where it is.
bool TWindowControl::ApplyWindowGeometry(WindowHandle window, StringView spec, StringView def) {
  if (IsBlank(spec) && IsBlank(def)) return false;
  if (!system_.IsWindow(window) || system_.IsOwnWindow(window)) return false;
  const TGeometrySpec g = ParseGeometrySpec(spec, def);
  if (!g.hasWidth) return true;
  const auto r = system_.WindowRects(window);
  const TDesktop desktop = system_.Desktop();
  if (!r || desktop.monitors.empty()) return true;

  // A given size is the client area; a kept size stays the outer size as it
  // is, so that keeping it does not grow the window by its frame each time.
  const TPoint framed = AddWindowFrame(std::max(g.w, 0), std::max(g.h, 0), window, true);
  int w = g.w < 1 ? r->outer.Width() : framed.x;
  int h = g.h < 1 ? r->outer.Height() : framed.y;
  system_.ShowWindowState(window, TShowState::Restore);

  const TMonitor& current = desktop.monitors[static_cast<size_t>(NearestMonitor(desktop, r->normal))];
  const bool center = g.x == kCenterRequested;
  if (center || (g.x == kNotGiven && g.y == kNotGiven)) {
    // A percentage replaces the size computed above and is the outer size, with no frame added.
    // Zero or less is ignored and leaves the current size.
    if (g.wPct && *g.wPct >= 1) w = PercentOf(*g.wPct, current.bounds.Width());
    if (g.hPct && *g.hPct >= 1) h = PercentOf(*g.hPct, current.bounds.Height());
    system_.MoveWindow(window, RectAt(r->normal.left, r->normal.top, w, h));
    // CenterWindowOnMonitor measures the window afresh, so the new size has to be in place before
    // it runs. A monitor number that does not exist leaves the window resized but not centred.
    if (center) CenterWindowOnMonitor(window, g.m);
    return true;
  }

  const TMonitor* byNumber = g.m >= 0 ? MonitorByNumber(desktop, g.m) : nullptr;
  const TMonitor& target = byNumber ? *byNumber : current;
  // A kept coordinate becomes an offset from the current work area, so it carries over to another
  // monitor: a window at 2020 on a work area starting at 1920 has offset 100 and lands 100 from
  // the target's left edge.
  int x = g.x == kNotGiven ? r->normal.left - current.work.left : g.x;
  int y = g.y == kNotGiven ? r->normal.top - current.work.top : g.y;
  if (g.wPct && *g.wPct >= 1) w = PercentOf(*g.wPct, target.bounds.Width());
  if (g.hPct && *g.hPct >= 1) h = PercentOf(*g.hPct, target.bounds.Height());
  if (g.xPct) x = PercentOf(*g.xPct, target.bounds.Width());
  if (g.yPct) y = PercentOf(*g.yPct, target.bounds.Height());
  system_.MoveWindow(window, RectAt(target.work.left + x, target.work.top + y, w, h));
  return true;
}

String TWindowControl::GetWindowGeometry(WindowHandle window) {
  const auto r = system_.WindowRects(window);
  const TDesktop desktop = system_.Desktop();
  if (!r || desktop.monitors.empty()) return {};
  const int index = NearestMonitor(desktop, r->normal);
  const TRect& work = desktop.monitors[static_cast<size_t>(index)].work;
  // The size comes from the outer rectangle, the position from the normal one relative to the work
  // area, and the monitor number counts from 1.
  return Join({IntToStr(r->outer.Width()), IntToStr(r->outer.Height()), IntToStr(r->normal.left - work.left),
               IntToStr(r->normal.top - work.top), IntToStr(index + 1)},
              u",");
}

// The first four items are changes to width, height, x and y, the fifth a monitor: "10,-20,5,5"
// turns an 800 by 600 window into 810 by 580 and shifts it by 5 each way. At least two items are
// needed, and those past the fifth are ignored.
void TWindowControl::AdjustWindowGeometry(WindowHandle window, StringView spec, StringView def) {
  const StringList items = SplitCommaText(WithoutBlanks(ReplaceAll(SpecOrDefault(spec, def), u"px", u"")));
  if (items.size() < 2) return;
  int values[5] = {0, 0, 0, 0, -1};
  for (size_t i = 0; i < items.size() && i < 5; ++i) {
    const auto v = ReadNumber(items[i], kMaxGeometryPixels);
    if (!v) return;  // a bad item changes nothing
    values[i] = *v;
  }
  if (!system_.IsWindow(window) || system_.IsOwnWindow(window)) return;
  const auto r = system_.WindowRects(window);
  const TDesktop desktop = system_.Desktop();
  if (!r || desktop.monitors.empty()) return;
  const auto [dw, dh, dx, dy, m] = values;
  const int w = r->outer.Width() + dw;
  const int h = r->outer.Height() + dh;
  system_.ShowWindowState(window, TShowState::Restore);

  int left = r->normal.left;
  int top = r->normal.top;
  // With a monitor that exists, the window keeps its offset within the work area and dx and dy are
  // not used. A number without a monitor falls back to the plain shift.
  const TMonitor* target = m != -1 ? MonitorByNumber(desktop, m) : nullptr;
  if (target) {
    const TMonitor& current = desktop.monitors[static_cast<size_t>(NearestMonitor(desktop, r->normal))];
    left = target->work.left + r->normal.left - current.work.left;
    top = target->work.top + r->normal.top - current.work.top;
  } else {
    left += dx;
    top += dy;
  }
  system_.MoveWindow(window, RectAt(left, top, w, h));
}

// Sides are 0 left, 1 right, 2 top and 3 bottom. The spec is a size across that side, in percent
// unless "px" appears in it, then a monitor. A returned text is the item that did not read as a
// number; nullopt covers success as well as a window or side that cannot be used.
std::optional<String> TWindowControl::DockWindow(WindowHandle window, int side, StringView spec, StringView def) {
  String t = SpecOrDefault(spec, def);
  t = WithoutBlanks(ReplaceAll(ReplaceAll(t, u"%", u""), u"pct", u""));
  const bool pixels = t.find(u"px") != String::npos;
  t = ReplaceAll(t, u"px", u"");
  const StringList items = SplitCommaText(t);

  // Everything is read before the window is touched, so a bad number leaves
  // it as it was.
  int size = 0;
  if (!items.empty() && !HasN(items[0]) && !items[0].empty()) {
    const auto v = TryStrToInt(items[0]);
    if (!v) return items[0];
    size = *v;
  }
  std::optional<int> monitor;
  if (items.size() >= 2) {
    const auto v = TryStrToInt(items[1]);
    if (!v) return items[1];
    monitor = std::clamp(*v, 0, 100);
  }
  if (pixels) {
    if (size > 9999) size = 10000;
    if (size < 1) size = 0;
  } else {
    size = std::clamp(size, 0, 100);
  }

  if (side < 0 || side > 3 || !system_.IsWindow(window) || system_.IsOwnWindow(window)) return std::nullopt;
  system_.ShowWindowState(window, TShowState::Restore);
  // Read after the restore, since the normal rectangle from here supplies both the kept size and
  // the offset along the docked edge.
  const auto r = system_.WindowRects(window);
  const TDesktop desktop = system_.Desktop();
  if (!r || desktop.monitors.empty()) return std::nullopt;
  const TMonitor& current = desktop.monitors[static_cast<size_t>(NearestMonitor(desktop, r->normal))];
  const TMonitor* byNumber = monitor ? MonitorByNumber(desktop, *monitor) : nullptr;
  const TMonitor& target = byNumber ? *byNumber : current;
  const int offsetX = r->normal.left - current.work.left;
  const int offsetY = r->normal.top - current.work.top;
  const bool horizontal = side < 2;
  // A percentage can be turned into pixels only now that the target monitor is known. Docking
  // right with 50 on a monitor 1920 wide gives a width of 960, placed so that it ends at the work
  // area's right edge.
  if (!pixels && size > 0) size = PercentOf(size, horizontal ? target.bounds.Width() : target.bounds.Height());
  int w = r->normal.Width();
  int h = r->normal.Height();
  // Size 0 stands for "n", a missing item or a typed 0, and keeps the present extent.
  if (size > 0) (horizontal ? w : h) = size;

  TRect to;
  switch (side) {
    case 0: to = RectAt(target.work.left, target.work.top + offsetY, w, h); break;
    case 1: to = RectAt(target.work.right - w, target.work.top + offsetY, w, h); break;
    case 2: to = RectAt(target.work.left + offsetX, target.work.top, w, h); break;
    default: to = RectAt(target.work.left + offsetX, target.work.bottom - h, w, h); break;
  }
  system_.MoveWindow(window, to);
  return std::nullopt;
}

// Stretches one axis over the work area of the nearest monitor and keeps position and size on the
// other. The window stays in the restored state.
void TWindowControl::MaximizeWindowAxis(WindowHandle window, bool vertical) {
  if (!system_.IsWindow(window) || system_.IsOwnWindow(window)) return;
  system_.ShowWindowState(window, TShowState::Restore);
  const auto r = system_.WindowRects(window);
  const TDesktop desktop = system_.Desktop();
  if (!r || desktop.monitors.empty()) return;
  const TRect& work = desktop.monitors[static_cast<size_t>(NearestMonitor(desktop, r->normal))].work;
  if (vertical)
    system_.MoveWindow(window, RectAt(r->normal.left, work.top, r->normal.Width(), work.Height()));
  else
    system_.MoveWindow(window, RectAt(work.left, r->normal.top, work.Width(), r->normal.Height()));
}

void TWindowControl::CenterWindowOnMonitor(WindowHandle window, int monitor) {
  if (!system_.IsWindow(window) || system_.IsOwnWindow(window)) return;
  system_.ShowWindowState(window, TShowState::Restore);
  const auto r = system_.WindowRects(window);
  const TDesktop desktop = system_.Desktop();
  if (!r || desktop.monitors.empty()) return;
  // A negative number means the monitor the window is on; a number without a monitor ends in no
  // move.
  const TMonitor* m = monitor < 0 ? &desktop.monitors[static_cast<size_t>(NearestMonitor(desktop, r->normal))]
                                  : MonitorByNumber(desktop, monitor);
  if (!m) return;
  const int w = r->normal.Width();
  const int h = r->normal.Height();
  // Integer division truncates toward zero, as the placement always has.
  const int x = (m->work.right - w) / 2 + m->bounds.left / 2;
  // Both axes centre between the near edge of the bounds and the far edge of the work area. On a
  // monitor from 1920 to 3840, a width of 800 gives 1520 + 960 = 2480 for x.
  const int y = (m->work.bottom - h) / 2 + m->bounds.top / 2;
  system_.MoveWindow(window, RectAt(x, y, w, h));
}

// Mode 1 asks matching windows to close; any other mode brings them to the front. Without "all,"
// the first match ends the search. foundProcessId_ is cleared at the start and ends as the process
// of the last match.
bool TWindowControl::FindWindowByPattern(int mode, StringView pattern) {
  foundProcessId_ = 0;
  StringView rest = pattern;
  auto take = [&rest](StringView prefix) {
    if (!StartsText(prefix, rest)) return false;
    rest.remove_prefix(prefix.size());
    return true;
  };
  // The prefixes are taken in this fixed order. "file,all,note" means every window whose program
  // file begins with "note", but in "all,sub,note" the "sub," is no longer looked for and becomes
  // part of the text.
  const bool byClass = take(u"class,");
  const bool byFile = take(u"file,");
  const bool anywhere = take(u"sub,");
  const bool all = take(u"all,");
  // An empty text would match every window ("all," with close would ask the
  // whole desktop to close).
  if (rest.empty()) return false;

  bool found = false;
  for (const TTopWindow& w : system_.TopLevelWindows()) {
    if (w.processId == 0) continue;
    String hay;
    if (byClass) {
      hay = w.className;
    } else if (byFile) {
      if (const auto info = system_.ProcessInfo(w.processId)) hay = info->fileName;
    } else {
      hay = w.title.substr(0, 255);
    }
    if (hay.empty()) continue;
    // The pattern must stand at the start of the text unless "sub," allowed it anywhere.
    if (!(anywhere ? ContainsText(hay, rest) : StartsText(rest, hay))) continue;
    found = true;
    foundProcessId_ = w.processId;
    if (mode == 1) system_.PostClose(w.handle);
    else system_.ForceForeground(w.handle);
    if (!all) break;
  }
  return found;
}

// Appends to lines without clearing them, so a caller can put its own heading first.
void TWindowControl::ListProcessWindows(uint32_t processId, StringList& lines) {
  for (const TTopWindow& w : system_.TopLevelWindows()) {
    if (w.processId != processId || w.className.empty()) continue;
    lines.push_back(u"HANDLE: " + Decimal(w.handle) + u" - TITLE: " + w.title + u" CLASS: " + w.className);
  }
}

String TWindowControl::GetWindowInfoText(WindowHandle window) {
  if (window == 0) return u"No previous window detected.";
  if (!system_.IsWindow(window)) return u"No such window (WindowHandle: " + Decimal(window) + u").";
  const TTopWindow facts = system_.WindowFacts(window);
  StringList lines = {
      u"WindowHandle: " + Decimal(window),
      u"WindowTitle: " + facts.title,
      u"WindowClass: " + facts.className,
      u"WindowInfo(width,height,x,y,screen-num): " + GetWindowGeometry(window),
  };
  // Without process information the text ends after the geometry line.
  if (const auto info = system_.ProcessInfo(facts.processId)) {
    const String pid = IntToStr(facts.processId);
    lines.push_back(u"ProcessID: " + pid);
    if (!info->baseName.empty()) lines.push_back(u"BaseName: " + info->baseName);
    lines.push_back(info->fileName.empty() ? u"ProcessID: " + pid : u"FileName: " + info->fileName);
    lines.push_back(u"");
    lines.push_back(u"All windows of process:");
    ListProcessWindows(facts.processId, lines);
  }
  return Join(lines, u"\r\n");
}

namespace {

String ProcessText(WindowSystemPort& system, uint32_t processId) {
  String text = u"Process id: " + IntToStr(processId);
  if (const auto info = system.ProcessInfo(processId)) {
    if (!info->baseName.empty()) text += u"\r\nBaseName: " + info->baseName;
    if (!info->fileName.empty()) text += u"\r\nFilename: " + info->fileName;
  }
  return text;
}

}  // namespace

void TWindowControl::EnumOpenWindows(TWindowList& list) {
  // Many windows share a process; its description is looked up once.
  std::map<uint32_t, String> byProcess;
  for (const TTopWindow& w : system_.TopLevelWindows()) {
    // Tool windows and owned windows are left out. A minimized window is listed even when it is
    // not visible or is a tool window, provided it has some extended style.
    const bool listed = w.ownerless && ((w.visible && !w.toolWindow) || (w.minimized && w.exStyle != 0));
    if (!listed) continue;
    auto it = byProcess.find(w.processId);
    if (it == byProcess.end()) it = byProcess.emplace(w.processId, ProcessText(system_, w.processId)).first;
    auto item = std::make_unique<TMyWindowItem>();
    item->hand = w.handle;
    item->name = w.title;
    item->moreinfo = it->second;
    list.Add(w.title, std::move(item));
  }
}

// --- The launcher ----------------------------------------------------------------------

int TWindowControl::LauncherHeightWithList(bool withList) {
  // launcher_ is used unchecked here, so callers test it first. The list counts when asked for,
  // when already visible or when it opens by itself: 10 rows of 20, a gap of 2 and a border of 1
  // add 204.
  int height = launcher_->LauncherBounds().Height();
  if (withList || launcher_->CommandWindowVisible() || settings_.autodropdown)
    height += launcher_->ScaleDpi(settings_.listrowheight) * settings_.maxvisible + launcher_->ScaleDpi(2) +
              2 * launcher_->ListBorderSize();
  return height;
}

String TWindowControl::GetLauncherGeometry() {
  if (!launcher_) return {};
  const TRect b = launcher_->LauncherBounds();
  const TDesktop desktop = system_.Desktop();
  if (desktop.monitors.empty()) return {};
  const int index = NearestMonitor(desktop, b);
  const TRect& work = desktop.monitors[static_cast<size_t>(index)].work;
  const int listHeight = launcher_->CommandWindowClientHeight();
  return Join({IntToStr(launcher_->LauncherClientWidth()), IntToStr(listHeight < 0 ? 200 : listHeight),
               IntToStr(b.left - work.left), IntToStr(b.top - work.top), IntToStr(index + 1)},
              u",");
}

bool TWindowControl::ApplyLauncherGeometry(StringView spec, StringView def) {
  if (IsBlank(spec) && IsBlank(def)) return false;
  if (!launcher_) return false;
  const TGeometrySpec g = ParseGeometrySpec(spec, def);
  if (!g.hasWidth) return true;
  const TRect b = launcher_->LauncherBounds();
  const TDesktop desktop = system_.Desktop();
  if (desktop.monitors.empty()) return true;
  const TMonitor& current = desktop.monitors[static_cast<size_t>(NearestMonitor(desktop, b))];

  int w = g.w < 1 ? launcher_->LauncherClientWidth() : g.w;
  int h = g.h;
  if (h < 1) {
    h = launcher_->CommandWindowClientHeight();
    if (h < 0) h = 200;
  }
  const bool center = g.x == kCenterRequested;
  // The launcher is at most as large as its monitor; the width is kept in the
  // settings file.
  const auto fit = [](int& width, int& height, const TMonitor& m) {
    width = std::min(width, m.bounds.Width());
    height = std::min(height, m.bounds.Height());
  };
  // With neither coordinate given the launcher is resized in place, and the percentages refer to
  // the monitor it is on.
  if (center || (g.x == kNotGiven && g.y == kNotGiven)) {
    if (g.wPct && *g.wPct >= 1) w = PercentOf(*g.wPct, current.bounds.Width());
    if (g.hPct && *g.hPct >= 1) h = PercentOf(*g.hPct, current.bounds.Height());
    fit(w, h, current);
    ResizeLauncher(w, h);
    if (center) CenterLauncher(g.m, false);
    return true;
  }
  const TMonitor* byNumber = g.m >= 0 ? MonitorByNumber(desktop, g.m) : nullptr;
  const TMonitor& target = byNumber ? *byNumber : current;
  int x = g.x == kNotGiven ? b.left - current.work.left : g.x;
  int y = g.y == kNotGiven ? b.top - current.work.top : g.y;
  if (g.wPct && *g.wPct >= 1) w = PercentOf(*g.wPct, target.bounds.Width());
  if (g.hPct && *g.hPct >= 1) h = PercentOf(*g.hPct, target.bounds.Height());
  if (g.xPct) x = PercentOf(*g.xPct, target.bounds.Width());
  if (g.yPct) y = PercentOf(*g.yPct, target.bounds.Height());
  // Runs after the percentages, so that typed, kept and computed sizes are all held to the target
  // monitor before ResizeLauncher stores them.
  fit(w, h, target);
  ResizeLauncher(w, h);
  launcher_->SetLauncherPosition(target.work.left + x, target.work.top + y);
  return true;
}

// Stores the new width, at least 250, and redraws the launcher; the list height is kept as a whole
// number of rows, so the height reached can differ from the one asked for.
void TWindowControl::ResizeLauncher(int width, int listHeight) {
  if (!launcher_) return;
  width = std::max(width, 250);
  settings_.width = width;
  if (settings_.skintype == 4) {
    settings_.customwidth = width;
    launcher_->ApplyDesign(u"resize", listHeight);
  } else {
    launcher_->ApplyDesign(u"resize", -1);
  }
  // At least 1, because the next line divides by it.
  const int row = std::max(1, launcher_->ScaleDpi(settings_.listrowheight));
  const double rows = static_cast<double>(listHeight - 2 * launcher_->ListBorderSize()) / row;
  // Rounds to the nearest row count, with 3 as the minimum: a list height of 204 with borders of 1
  // and rows of 20 gives 202 / 20 = 10.1, so 10 rows. It must be set before DisplayList draws the
  // list.
  settings_.maxvisible = std::max(3, static_cast<int>(std::nearbyint(rows)));
  launcher_->DisplayList();
}

// Shrinks a launcher that takes more than nine tenths of its monitor in either direction; force
// applies the standard size regardless. On 1920 by 1080 the limits are 1728 and 972, and the
// replacements about 672 and 572.
void TWindowControl::FitOnScreen(bool force) {
  if (!launcher_) return;
  const TRect b = launcher_->LauncherBounds();
  const TDesktop desktop = system_.Desktop();
  if (desktop.monitors.empty()) return;
  const TRect& mon = desktop.monitors[static_cast<size_t>(NearestMonitor(desktop, b))].bounds;
  const int height = LauncherHeightWithList(false);
  int width = -1;
  int total = -1;
  if (force || b.Width() > 0.9 * mon.Width()) width = static_cast<int>(0.35 * mon.Width());
  if (force || height > 0.9 * mon.Height()) total = static_cast<int>(0.53 * mon.Height());
  // -1 marks a direction that already fits. When both do, nothing is touched; when one does, its
  // present measure is passed on below.
  if (width < 0 && total < 0) return;
  ResizeLauncher(width >= 0 ? width : b.Width(), total >= 0 ? total : height);
}

void TWindowControl::CenterLauncher(int monitor, bool withList) {
  if (!launcher_) return;
  const TRect b = launcher_->LauncherBounds();
  const int width = b.Width();
  const int height = LauncherHeightWithList(withList);
  const TDesktop desktop = system_.Desktop();
  // -2 centres on the whole desktop and needs no monitor list. Other negative numbers mean the
  // monitor the launcher is on.
  if (monitor == -2) {
    launcher_->SetLauncherPosition((desktop.screenWidth - width) / 2, (desktop.screenHeight - height) / 2);
    return;
  }
  if (desktop.monitors.empty()) return;
  const TMonitor* m =
      monitor < 0 ? &desktop.monitors[static_cast<size_t>(NearestMonitor(desktop, b))] : MonitorByNumber(desktop, monitor);
  if (!m) return;
  launcher_->SetLauncherPosition((m->bounds.Width() - width) / 2 + m->work.left,
                                 (m->bounds.Height() - height) / 2 + m->work.top);
}

// Saves and announces pinnedshow as it stands without switching it, so a caller that toggles the
// setting must do so first.
void TWindowControl::ShowPinnedToast() {
  if (!launcher_) return;
  launcher_->SaveSettingsFile();
  launcher_->ShowToast(String(u"Show pinned: ") + (settings_.pinnedshow ? u"on" : u"off"));
  launcher_->ResetCurrentSearch();
}

// --- The mouse -------------------------------------------------------------------------

String TWindowControl::GetMousePosText() {
  const TPoint p = system_.CursorPos();
  return IntToStr(p.x) + u"," + IntToStr(p.y);
}

void TWindowControl::SetMousePosText(StringView spec, StringView def) {
  const TPoint p = ParsePoint(SpecOrDefault(spec, def)).point;
  // A coordinate that did not read is still kNotGiven, and then the mouse stays where it is.
  if (p.x == kNotGiven || p.y == kNotGiven) return;
  system_.SetCursorPos(p);
}

void TWindowControl::MouseClickAt(StringView spec, StringView def, bool left) {
  const TPoint p = ParsePoint(SpecOrDefault(spec, def)).point;
  if (p.x == kNotGiven || p.y == kNotGiven) return;
  // Click takes no position, so the cursor has to be moved there first.
  system_.SetCursorPos(p);
  system_.Click(left);
}

TWindowControl::TPixelAnswer TWindowControl::GetPixelColorText(StringView spec, StringView def) {
  TPixelAnswer answer;
  const String text = SpecOrDefault(spec, def);
  TPoint p;
  // With neither a spec nor a default the pixel under the cursor is meant. A spec that does not
  // read is reported through badNumber and no colour is fetched.
  if (text.empty()) {
    p = system_.CursorPos();
  } else {
    const TPointSpec parsed = ParsePoint(text);
    if (parsed.badNumber) {
      answer.badNumber = parsed.badNumber;
      return answer;
    }
    p = parsed.point;
  }
  const uint32_t c = system_.PixelColor(p);
  // Red sits in the lowest byte and blue in the third: 0x0080FF gives R=255 G=128 B=0. The mask
  // keeps any bits above the 24 colour bits out of the HTML form.
  answer.text = u"R=" + IntToStr(c & 0xFF) + u" G=" + IntToStr((c >> 8) & 0xFF) + u" B=" +
                IntToStr((c >> 16) & 0xFF) + u" - " + ColorToHtml(c & 0xFFFFFF);
  return answer;
}

}  // namespace qx
