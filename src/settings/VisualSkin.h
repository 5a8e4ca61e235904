// The visual page's rules that need no window: what a display type choice
// leaves in the dialog, the skin file that "Save visual settings as skin"
// writes, and the arithmetic of the list appearance wizard.
#pragma once

#include <array>
#include <cstdint>

#include "store/Setup.h"
#include "support/MyIniFiles.h"
#include "support/Text.h"

namespace qx {

// --- Display type ---------------------------------------------------------------------
inline constexpr char16_t kOnlyScaleMessage[] = u"Only Scale display are supported on the high dpi version of Quorelix";
inline constexpr char16_t kAlphaNeedsSkinMessage[] = u"This display type only works with skin files.";

struct TSkinTypeChoice {
  int index = 0;        // the item the combo box shows afterwards
  String message;       // shown first; empty for none
  bool clearSkin = false;  // the skin goes and the design is previewed at once
};
// The user chose item chosen while remembered was shown when the box got focus.
TSkinTypeChoice ChooseSkinType(int chosen, int remembered, bool scaledBuild);

// --- Skin name -------------------------------------------------------------------------
// The skin name field's hint: "Skin name: " and the file's bare name; empty
// without a skin.
String SkinNameHint(StringView skinFile);

// --- Saving a skin ------------------------------------------------------------------------
inline constexpr int kVisualSaveGroupCount = 8;
inline constexpr std::array<const char16_t*, kVisualSaveGroupCount> kVisualSaveGroups = {
    u"Color properties",
    u"Display style (mini,small,medium,alpha)",
    u"Current width of Quorelix",
    u"Current background picture (and it's hidden settings)",
    u"Transparency settings",
    u"If icon should be displayed",
    u"If list button should be displayed",
    u"Font name & size",
};
using TVisualSaveGroups = std::array<bool, kVisualSaveGroupCount>;

// "mini", "small", "medium", "alpha", "scale" for the display types 0 to 4.
String SkinTypeText(int type);

// Writes the checked groups into the skin section of ini, in their order.
// listTextColor is the list text colour in use; currentSkin the file of the
// skin in use (empty or missing when there is none), whose layout keys the
// background group copies.
void WriteVisualSkin(TCustomIniFile& ini, const TSettings& s, uint32_t listTextColor,
                     const TVisualSaveGroups& groups, const String& currentSkin);

// --- List appearance wizard ----------------------------------------------------------------
enum class TListLayout { Double, Single, Name };

struct TListRows {
  int32_t rowHeight = 33;
  int32_t rowMode = 0;
  int32_t maxVisible = 12;
  bool operator==(const TListRows&) const = default;
};
// The rows for a list font fontHeight pixels high (at 96 DPI), starting from
// what the layout choice set.
TListRows ListWizardRows(TListLayout layout, int fontHeight, TListRows start);

// A whole number as typed; a text that is none gives its leading digits' value.
int32_t LeadingNumber(StringView text);

}  // namespace qx
