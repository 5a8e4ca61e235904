// Painting plan of one row of the command window's result list: background
// and selection, where text, title, icon and shortcut number go, the row's
// title rules and the shortening of long paths.
#pragma once

#include <cstdint>
#include <functional>

#include "skin/Icons.h"
#include "skin/Skin.h"
#include "store/ExeWord.h"
#include "store/Setup.h"
#include "support/Text.h"
#include "support/TextCut.h"

namespace qx {

// --- Background and selection ----------------------------------------------------
struct TRowBackground {
  bool fillBack = false;       // fill the row with "textbackcolor" first
  uint32_t backColor = 0;
  bool fillSelection = false;  // fill solid with the selected-row colour
  bool blendSelection = false; // blend it at `opacity`
  uint32_t selectionColor = 0;
  int opacity = 255;
  uint32_t fontColor = 0;
};
TRowBackground RowBackground(bool selected, bool listHasPicture, const TSettings& settings, const TSkinState& skin);

// The list title colour; 1234 follows the background.
uint32_t ListTitleColor(const TSettings& settings);

// --- Layout --------------------------------------------------------------------------
struct TRowGeometry {
  int left = 0, top = 0, right = 0, bottom = 0;  // the row rectangle R
  int Height() const { return bottom - top; }
};

struct TRowLayoutInput {
  TRowGeometry r;
  bool isHeader = false;
  bool hasNumber = false;     // "shownumbersinlist" and a number for the row
  int titleOffset = 0;        // second-line offset the list display measured
  int headerOffset = 0;       // header offset the list display measured
  int digitWidth = 0;         // width of "9" in the number font
  int listClientWidth = 0;
  bool pinVisible = false;
  int pinWidth = 0;
  int pinTop = 0;
};

struct TTextSpot {
  int x = 0, y = 0;
  int clipRight = 0;  // the text is clipped from x to here, over the row's height
  bool operator==(const TTextSpot&) const = default;
};

struct TRowLayout {
  bool largeRows = false;
  bool twoLine = false;
  int x0 = 0, y1 = 0, y2 = 0;
  int smallIconShift = 0;
  int resetFontSize = 0;     // two-line rows reset the font to this size; 0 keeps it
  TTextSpot header;          // header rows only
  TTextSpot text;            // the shown text
  int iconX = 0, iconY = 0;
  int iconSize = 16;         // drawn size, scaled
  TTextSpot title;           // second-line title (x, y) or, on one line, x before adding the text's width
  bool titleOnSecondLine = false;
  TTextSpot number;
};
TRowLayout LayoutRow(const TRowLayoutInput& in, const TSettings& settings, const TSkinState& skin, const TDpi& dpi);

// --- Texts ------------------------------------------------------------------------------
// The shown text: the browsed folder's front shortened, CR LF removed.
String ShownRowText(StringView rowText, StringView browsedPath, int inputLineWidth);
// The browsed folder's part before its last two delimiters becomes "... "
// when the folder is longer than the input line can show.
String ShortenShownPath(StringView rowText, StringView browsedPath, int inputLineWidth);

// A path title wider than `available` loses characters behind a leading
// "..." until it fits or nothing is left to remove.
String ShortenTitleToFit(StringView title, int available, const TextWidthFn& width);

// What a row's title needs beside the icon lookup.
struct RowTitlePort {
  virtual ~RowTitlePort() = default;
  virtual String MinusCommandHint(const String& text) = 0;
  virtual bool Calculate(const String& text, String& result) = 0;
  // Long time, " - ", short date of a capture time (days since 1899-12-30).
  virtual String FormatCaptureTime(double ts) = 0;
};
// The title a row keeps, from the looked-up title.
String RowTitle(StringView shownText, const TListObject* item, const String& lookedUpTitle,
                const TSettings& settings, RowTitlePort& port);
// The title as painted: "[=] " for multi-line rows; one-line rows put " - " in front.
String PaintedTitle(StringView rowText, const String& title, bool twoLine);

// Network icons for a row's lookup.
bool RowAllowsNetwork(StringView rowText, const TSettings& settings, bool listShowsTypedFolder);
// Size code of a row's icon lookup.
int RowIconSize(const TSettings& settings);

// --- Selection overlay ------------------------------------------------------------------
// Decides when the overlay bitmap must be refilled and when the blend's
// constant alpha changes, so that a steady selection costs only the blend.
class TSelectionOverlayState {
 public:
  struct Step {
    bool refill = false;    // resize and refill the overlay
    bool newAlpha = false;  // set the constant alpha
    uint8_t alpha = 0;
  };
  Step Next(int width, int height, uint32_t color, int opacity);

 private:
  int width_ = -1, height_ = -1;
  uint32_t color_ = 0;
  int opacity_ = -1;  // FLastOpacity
  bool filled_ = false;
  bool alphaSet_ = false;
};

}  // namespace qx
