// GDI painting of the launcher's design pieces: the drop-down arrow, the
// panels' border marks and the tiled or centred skin picture.
#pragma once

#include <windows.h>

#include <vector>

#include "skin/Design.h"

namespace qx {

// DrawArrowButton's picture: the background (the skin under the arrow when
// `skinUnder` is given, else "fillcolor"), a frame in "outlinecolor" and the
// triangle outline in "arrowcolor".
void PaintArrow(HDC dc, int width, int height, bool up, const TSettings& settings, HBITMAP skinUnder = nullptr,
                POINT skinOffset = {0, 0});

void PaintBorderMarks(HDC dc, const std::vector<TBorderMark>& marks);

// Fills width x height of dc with copies of picture: from the corner
// (TileSkinPicture) or with one copy centred (CenterSkinPicture).
void PaintTiledPicture(HDC dc, int width, int height, HBITMAP picture, bool centred);

// Draws picture into an area of width x height of dc as `draw` says: once
// (scaled to the box, with halftone stretching when asked) or tiled from the
// box's corner over the whole area.
void PaintPlacedPicture(HDC dc, int width, int height, HBITMAP picture, const TPictureDraw& draw, bool halftone);

// FocusOwnDialog: the first standard dialog (class "#32770") of this thread
// becomes the foreground window, topmost with "stayontop"; false when none.
bool FocusOwnDialog(bool stayOnTop);

// A visible settings dialog comes to the front and takes the activation, and
// the program's other forms (a dialog it opened, not its own standing windows)
// come in front of it, owned by it with "stayontop"; with none, FocusOwnDialog.
// Without the dialog: while the launcher is visible and the program is not
// closing, a message box of this thread comes in front of it.
void BringOwnFormsToFront(HWND launcher, HWND settingsDialog, bool closing, bool stayOnTop);

}  // namespace qx
