// The result list as the command window lays it out: the rows' shortcut
// numbers, the measured row metrics, the list panel's height, the window's
// place beside the launcher, the row selected first, the edge-drag grips and
// the copies of row items the window keeps.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "skin/Design.h"
#include "skin/Skin.h"
#include "store/ExeWord.h"
#include "store/Setup.h"
#include "support/Text.h"

namespace qx {

// --- Row items ------------------------------------------------------------------
// A copy of a shell, window, clipboard or fuzzy item; none for anything else
// (keywords and plain items included).
std::unique_ptr<TListObject> CloneItem(const TListObject* ob);
// What a row's icon and title are looked up from, as one text: rows with
// equal keys show the same icon and title, so a refill keeps the look of a
// row that was shown before. None for a row whose item kind it does not know
// or whose look is its own (clipboard items).
std::optional<String> RowLookKey(StringView text, const TListObject* item);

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

// --- The list's picture ------------------------------------------------------------
struct TListPictureInput {
  String position;        // the skin's list tile position, lower-cased
  bool positioned = false;  // the display type places pictures by position (scale)
  int pictureWidth = 0, pictureHeight = 0;
  int listWidth = 0, listHeight = 0;  // the list's client area
  int skinHeight = 0;                 // ListPictureSkinHeight: launcher picture top to list top
};

// The list's background: a bitmap of backgroundWidth x backgroundHeight in
// "textbackcolor" with the picture drawn into it as `list` says, which the list
// then tiles from its corner. With launcherShares the launcher's skin image
// gets the picture too, as `launcher` says, so that both show one picture.
struct TListPicturePlace {
  bool applies = false;  // false: the picture itself is the background
  int backgroundWidth = 0, backgroundHeight = 0;
  TPictureDraw list;
  bool launcherShares = false;
  TPictureDraw launcher;
  bool halftone = false;  // scaled copies are drawn with halftone stretching
  bool operator==(const TListPicturePlace&) const = default;
};

// From the top of the launcher's skin image to the top of the list: the skin
// image's height and, for two windows, the gap and both borders between them.
int ListPictureSkinHeight(int skinImageHeight, bool oneWindow, int windowBorder, int listBorder, const TDpi& dpi);

// Where the picture goes for the positions "merge", "centermerge", "center",
// "cover" and "coverlist"; any other position (or another display type, or
// an empty picture) does not apply.
TListPicturePlace PlaceListPicture(const TListPictureInput& in);

// Rounds to the nearest integer, halves to the even one.
int RoundHalfEven(double v);

// The row selected when the list is shown with the focus.
int FirstSelectedRow(bool pinnedShown, int pinnedCount, const TSettings& s, int rowCount);

// --- Edge dragging -------------------------------------------------------------------
enum class TDragZone { None, Right, Bottom, Corner };
// Which grip of a client area of width x height the point lies in.
TDragZone DragZoneAt(int x, int y, int width, int height, int grip);
// A drag ends once the pointer is more than `slack` pixels inside its edge.
bool DragLeftItsEdge(TDragZone zone, int x, int y, int width, int height, int slack);

}  // namespace qx
