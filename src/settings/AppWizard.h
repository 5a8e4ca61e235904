// The configuration wizard's choices and the setting values they stand for:
// what the skin page preselects on the options page, whether the portable box
// is offered, the hotkey line, and the fixed translation of the choices into
// settings when the wizard ends with OK.
#pragma once

#include <array>

#include "store/Setup.h"
#include "support/Text.h"

namespace qx {

inline constexpr char16_t kWizardFormClass[] = u"TWizardForm";
inline constexpr char16_t kWizardCaption[] = u"Quorelix - Configuration wizard";
inline constexpr int kWizardClientWidth = 810;
inline constexpr int kWizardClientHeight = 267;
// What the wizard answers when it ends without OK.
inline constexpr char16_t kWizardCancelled[] = u"cancelled";

// The seven skins of the skin page, in the order of its radio buttons
// (RadioSkin0 ... RadioSkin6): caption and the skin file as stored in "skinname".
struct TWizardSkin {
  const char16_t* caption;
  const char16_t* file;
};
inline constexpr std::array<TWizardSkin, 7> kWizardSkins{{
    {u"Default and resizable", u"skins\\scale_dark.skn"},
    {u"Default skin not resizable", u"skins\\alpha_large.skn"},
    {u"Smaller skinned", u"skins\\alpha_fancy.skn"},
    {u"Retro skin and list", u"skins\\retro\\medium_metal_big.skn"},
    {u"Retro skin", u"skins\\retro\\medium_simpler.skn"},
    {u"Small", u"skins\\retro\\small_blue.skn"},
    {u"Mini", u"skins\\retro\\mini_cyan.skn"},
}};

// RadioUser1, RadioUser2, RadioUser3.
enum class TWizardUsage { Balance, Automatic, KeywordsOnly };
// RadioSearch1 ... RadioSearch4.
enum class TWizardSearch { ShortAndWordStarts = 1, WordStarts = 2, Contains = 3, ShortAndContains = 4 };
// The entries of ListShowCombo.
enum class TWizardListShow { Always = 0, WhenTyping = 1, WhenOpened = 2 };
inline constexpr std::array<const char16_t*, 3> kWizardListShowItems{
    u"Always be shown", u"Only when I type something", u"Only when I open it myself"};

struct TWizardChoices {
  int skin = 0;  // 0..6, the checked RadioSkin
  TWizardUsage usage = TWizardUsage::Balance;
  TWizardSearch search = TWizardSearch::ShortAndContains;
  bool largeRows = true;
  TWizardListShow listShow = TWizardListShow::Always;
  bool betterPerformance = true;
  bool portable = false;  // PortableBox checked (and shown)
};

// What leaving the skin page sets on the options page.
struct TWizardOptionsPreset {
  TWizardListShow listShow;
  bool largeRows;
};
TWizardOptionsPreset OptionsPresetForSkin(int skin);

// Whether the portable box is offered: the data folder's drive letter,
// lower-cased, sorts after "e" (a removable drive rather than the system's).
bool PortableBoxOffered(const String& dataFolder);

// The hotkey line of the options page.
String WizardHotkeyText(int32_t hotkeyadd, int32_t hotkey);

// Assigns the settings the choices stand for (in memory only) and answers the
// skin file, as stored in "skinname". The scaled programs have no skin page:
// they always take the first skin.
String ApplyWizardChoices(const TWizardChoices& choices, bool scaledBuild, TSettings& s);

}  // namespace qx
