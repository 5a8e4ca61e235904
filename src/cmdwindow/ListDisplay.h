// The result list as the command window lays it out: the rows' shortcut
// numbers, the measured row metrics, the list panel's height, the window's
// place beside the launcher, the row selected first, the edge-drag grips and
// the copies of row items the window keeps.
#pragma once

#include <memory>
#include <vector>

#include "launcher/Skin.h"
#include "store/ExeWord.h"
#include "store/Setup.h"
#include "support/Text.h"

namespace qx {

// --- Row items ------------------------------------------------------------------
// A copy of a shell, window, clipboard or fuzzy item; none for anything else
// (keywords and plain items included).
std::unique_ptr<TListObject> CloneItem(const TListObject* ob);
// As CloneItem, and a keyword copy for a keyword; none for plain items.
std::unique_ptr<TListObject> CloneItemOrKeyword(const TListObject* ob);

// --- Rows -----------------------------------------------------------------------
// Per row its shortcut number: "1" to "9" for the first nine rows that are no
// header, empty for headers and the rest.
std::vector<String> ListRowNumbers(const std::vector<String>& rows);
// The rows joined as the list compares them to decide on a refill.
String JoinedRowText(const std::vector<String>& rows);

// --- Row metrics ------------------------------------------------------------------
struct TRowMetrics {
  int listrowheight = 0;  // the "listrowheight" setting after measuring (96-DPI pixels)
  int rowTextHeight = 0;  // first-line height of two-line rows; 1 once measured otherwise
  int rowTextTop = 0;     // vertical offset of a header in two-line rows
  bool operator==(const TRowMetrics&) const = default;
};
// fontHeight: pixel height of the list font (bold with "listbolditems");
// titleFontHeight: of the list font at size 8.
TRowMetrics MeasureRowMetrics(const TSettings& s, int fontHeight, int titleFontHeight, const TDpi& dpi);

// --- Sizes and place ----------------------------------------------------------------
struct TListPanelInput {
  int newHeight = 0;         // a height the user dragged (window pixels), 0 for none
  int listBorder = 0;        // ListBorderSize
  int rowHeight = 0;         // row height in pixels
  int rowCount = 0;          // rows of ListContent
  bool callerIsList = true;
  bool customVisible = false;  // text output or editor shows
  bool pinVisible = false;
  int pinHeight = 0;
};
// Height of the panel that carries the list.
int ListPanelHeight(const TListPanelInput& in, const TSettings& s, const TDpi& dpi);

struct TListPlaceInput {
  int launcherLeft = 0, launcherTop = 0, launcherHeight = 0;
  int windowHeight = 0;
  int monitorTop = 0, monitorBottom = 0;  // of the monitor nearest to the launcher
  bool oneWindow = false;
  int windowBorder = 0;  // WindowBorderSize
  int skinListTop = 0;   // 0: just below the launcher
  int skinListLeft = 0;
};
struct TListPlace {
  int left = 0, top = 0;
  bool operator==(const TListPlace&) const = default;
};
// Under the launcher; above it when the monitor ends before the list does
// and there is room above.
TListPlace ListWindowPlace(const TListPlaceInput& in, const TDpi& dpi);

// The row selected when the list is shown with the focus.
int FirstSelectedRow(bool pinnedShown, int pinnedCount, const TSettings& s, int rowCount);

// --- Edge dragging -------------------------------------------------------------------
enum class TDragZone { None, Right, Bottom, Corner };
// Which grip of a client area of width x height the point lies in.
TDragZone DragZoneAt(int x, int y, int width, int height, int grip);
// A drag ends once the pointer is more than `slack` pixels inside its edge.
bool DragLeftItsEdge(TDragZone zone, int x, int y, int width, int height, int slack);

}  // namespace qx
