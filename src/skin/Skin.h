// Skin files (".skn", section "skinvalues"): the reader that turns one into the
// settings, the program-wide skin state and a layout, plus the DPI arithmetic
// through which every pixel size written for 96 DPI passes.
#pragma once

#include <cstdint>

#include "store/Setup.h"
#include "support/Text.h"
#include "support/TextFile.h"
#include "support/tools.h"

namespace qx {

// --- DPI -------------------------------------------------------------------
// The screen's pixels per inch and whether this program scales at all. The
// unscaled programs keep every size as designed.
struct TDpi {
  bool scaled = true;
  int ppi = 96;
  int Scale(int v) const { return scaled ? MulDivNearest(v, ppi, 96) : v; }
  int Unscale(int v) const { return scaled ? MulDivNearest(v, 96, ppi) : v; }
};

// --- Program-wide skin state -------------------------------------------------
inline constexpr uint32_t kDefaultFocusBgColor = 6174754;  // red 34, green 56, blue 94
inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr int32_t kAutoListTitleColor = 1234;  // "listtitlecolor": follow the skin

// What a skin sets beside the settings. Reset before each reading.
struct TSkinState {
  String listTilePosition;      // lower-cased: merge, centermerge, center, cover, coverlist
  String listTilePicture;       // full path, empty for none
  String launcherTilePosition;  // "center" centres the tile, anything else tiles
  bool transparentControls = false;
  bool borderTweaks = true;
  int32_t listWidth = 0;  // 0: the launcher's width
  int32_t listLeft = 0;
  int32_t listTop = 0;  // 0: just below the launcher
  bool iconSmall = false;
  bool titleShown = true;
  String titlePrefix;
  String titleAlign;  // left, center, right; empty for the layout's own
  String titleFontName;
  int32_t titleFontSize = 8;
  int32_t titleLeft = 0;
  int32_t titleTop = 0;
  int32_t titleWidth = 100;
  int32_t minimumWidth = 477;
  String listFontName;  // empty: the list uses "fontname"
  uint32_t listTextColor = 0;
  uint32_t listFocusTextColor = kWhite;
  uint32_t listFocusBgColor = kDefaultFocusBgColor;
  int32_t listIconPaddingLeft = 0;
  int32_t listIconPaddingRight = 0;
  String listFillMode = u"tile";  // lower-cased; "stretch" stretches the list picture
  String listPicture;             // full path, empty for none
  String defaultIcon;             // full path, empty for none
  int32_t borderSizeWindow = 2;
  int32_t borderSizeList = 2;
};

// The state of the running program (main thread).
extern TSkinState SkinState;

// The defaults: the list text follows "textcolor".
TSkinState DefaultSkinState(const TSettings& settings);

// Layout values of one application, owned by the caller.
struct TSkinLayout {
  int32_t iconOffset = 0;
  int32_t editLeft = -1;  // -1: the display type's own value
  int32_t editTop = -1;
  int32_t editHeight = -1;
  int32_t paddingRight = 0;
  int32_t paddingTop = 0;
  int32_t paddingBottom = 0;
  int32_t iconLeft = 0;
  int32_t iconTop = 0;
};

// --- Reading ------------------------------------------------------------------
inline constexpr char16_t kSkinSection[] = u"skinvalues";
inline constexpr char16_t kHighDpiSkinMessage[] =
    u"This skin type is not really supported by the high DPI version of Quorelix, only using some properties.";

// What the reader needs from the windows: loading the launcher picture and
// the two message boxes.
struct ISkinHost {
  virtual ~ISkinHost() = default;
  // Loads the launcher's picture; a ".png" for the alpha display with
  // premultiplied alpha. False when the file could not be decoded.
  virtual bool LoadLauncherPicture(const String& file, bool premultipliedPng) = 0;
  // The skin's own note: " Skin note:\r\n\r\n" + text, caption "Info".
  virtual void ShowSkinNote(const String& text) = 0;
  // A plain information message.
  virtual void ShowMessage(const String& text) = 0;
};

struct TSkinReadContext {
  TSettings& settings;
  TSkinState& state;
  ISkinHost& host;
  String exeFolder;  // the program's folder with a trailing separator
  bool scaledBuild = false;
  bool settingsDialogOpen = false;
  bool resizing = false;  // re-applied while the user drags the launcher's edge
};

// Reads a skin into the settings, the skin state and layout. True when a
// launcher picture was loaded (or, while resizing, would have been); false
// when the file is missing or refused or nothing was loaded. A malformed
// colour ends the reading at that key; what was read before stays. A skin
// refused by the scaled build changes nothing.
bool ReadSkinFile(const String& fileName, bool newSkin, TSkinLayout& layout, TSkinReadContext& ctx);

// "$D$" (the program's drive) and "$H$" (the program's folder) in a skin
// name, in either case; then the name itself or, when missing, the file of
// that name in the program's "skins" folder. Empty when neither exists.
String LocateSkinFile(const String& fileName, const String& exeFolder);

// Display type names of "skintype" (mini 0 ... scale 4), ignoring case; -1 otherwise.
int SkinTypeFromText(StringView text);

// --- Small helpers of the launcher's design ---------------------------------------
int WindowBorderSize(const TSkinState& state, const TDpi& dpi);
int ListBorderSize(const TSkinState& state, const TDpi& dpi);
// Launcher and list drawn as one window.
bool IsOneWindowSkin(const TSettings& settings);
uint32_t GetInputWindowColor(const TSettings& settings);
// The encoding of saved text files.
inline constexpr TextEncoding Utf8Encoding = TextEncoding::Utf8Bom;

}  // namespace qx
