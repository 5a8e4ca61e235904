/*
 * Translates one set of wizard answers into settings by running fixed steps over the same
 * TSettings: skin, rows, usage, search, list display, then performance and closing values. Later
 * steps read or overwrite what earlier ones wrote, so the order of calls in ApplyWizardChoices is
 * part of the result. For example, the usage step sets dropprograms, which the search step and the
 * closing lines read, and the list step replaces the autodropdown value of the skin.
 */
#include "settings/AppWizard.h"

#include "support/tools.h"

namespace qx {

namespace {

// The skins with the full look (input box, list titles, switching by Tab).
bool IsProfileASkin(int skin) { return skin >= 0 && skin <= 3; }

void ApplyProfileA(TSettings& s) {
  s.autoshowhint = s.autodropdown = s.showwordicon = s.listicons = s.listtitles = s.comboheaders = s.cleartype = true;
  s.listbolditems = s.fontbold = false;
}

void ApplyProfileB(TSettings& s, bool showcombo, bool listtitles) {
  s.autoshowhint = s.autodropdown = s.comboheaders = false;
  s.showwordicon = s.listicons = true;
  s.listbolditems = false;
  s.showcombo = showcombo;
  s.listtitles = listtitles;
}

void ApplySkin(int skin, TSettings& s) {
  // The index is not checked here; ApplyWizardChoices has already brought it into range.
  s.skinname = kWizardSkins[static_cast<size_t>(skin)].file;
  switch (skin) {
    case 0:
    case 1:
    case 2:
      ApplyProfileA(s);
      s.assistfontsize = 10;
      // Returning skips the shared lines at the end, so these skins keep the current fontsize and
      // an assistfontsize of 10.
      return;
    case 3:
      s.autoshowhint = s.autodropdown = s.showwordicon = s.showcombo = s.listicons = s.listtitles =
          s.comboheaders = true;
      s.listbolditems = s.fontbold = false;
      break;
    case 4: ApplyProfileB(s, true, true); break;
    case 5:
      ApplyProfileB(s, true, false);
      s.width = 170;
      break;
    default:
      ApplyProfileB(s, false, false);
      s.width = 90;
      // This has to follow ApplyProfileB, which turns the list icons on.
      s.listicons = false;
      break;
  }
  s.fontsize = 8;
  s.fontbold = false;
  s.assistfontsize = 9;
}

void ApplyRows(int skin, bool largeRows, TSettings& s) {
  const bool defaultSkin = skin == 0 || skin == 1;
  if (largeRows) {
    s.listfontsize = 9;
    s.listrowheight = 33;
    s.maxvisible = defaultSkin ? 12 : 10;
  } else {
    s.listfontsize = 8;
    s.listrowheight = 17;
    // Skins 0 and 1 show 22 small rows, 2 and 3 show 20, and 4 to 6 show 10.
    s.maxvisible = defaultSkin ? 22 : skin >= 4 ? 10 : 20;
  }
}

void ApplyUsage(int skin, TWizardUsage usage, TSettings& s) {
  if (IsProfileASkin(skin)) s.switchtab = true;
  if (usage == TWizardUsage::KeywordsOnly) {
    s.autoprograms = false;
    s.dropprograms = false;
  } else {
    s.dropprograms = true;
  }
}

void ApplySearch(TWizardSearch search, TWizardUsage usage, TSettings& s) {
  const bool finds = usage != TWizardUsage::KeywordsOnly;  // balance or automatic
  switch (search) {
    case TWizardSearch::ShortAndWordStarts:
    case TWizardSearch::ShortAndContains:
      s.searchtype = 0;
      s.autoshort = 2;
      s.autoshortalways = finds;
      s.autoprograms = !finds;
      // ApplyUsage has cleared dropprograms for KeywordsOnly, which lowers autoshort from 2 to 1.
      if (!s.dropprograms) s.autoshort = 1;
      break;
    case TWizardSearch::WordStarts:
      s.searchtype = 0;
      s.autoshort = 0;
      s.autoshortalways = usage == TWizardUsage::Automatic;
      if (finds) s.autoprograms = true;
      break;
    case TWizardSearch::Contains:
      s.searchtype = 1;
      s.autoshort = 0;
      break;
  }
  // The shared case above has set 0 for both short searches, so the one that also matches inside
  // words is corrected afterwards.
  if (search == TWizardSearch::ShortAndContains) s.searchtype = 1;
}

void ApplyListShow(int skin, TWizardListShow show, TWizardUsage usage, TSettings& s) {
  if (show == TWizardListShow::Always) {
    s.listbehaveslikedropdown = false;
    s.listfixedsize = true;
    s.autodropdown = true;
    return;
  }
  s.listbehaveslikedropdown = true;
  s.listfixedsize = !(skin == 4 || skin == 5);
  s.autodropdown = show == TWizardListShow::WhenTyping;
  // This overrides the autoshowhint value from the skin's profile, so it must run after ApplySkin.
  if (show == TWizardListShow::WhenOpened && usage != TWizardUsage::KeywordsOnly) s.autoshowhint = true;
}

}  // namespace

TWizardOptionsPreset OptionsPresetForSkin(int skin) {
  if (IsProfileASkin(skin)) return {TWizardListShow::Always, true};
  return {TWizardListShow::WhenTyping, false};
}

bool PortableBoxOffered(const String& dataFolder) {
  if (dataFolder.empty()) return false;
  // "F:\Data" gives "f" and is offered; "C:\" and "E:\" are not. A network path starts with a
  // backslash, which sorts before "e", so it is not offered either.
  return LowerCase(dataFolder.substr(0, 1)) > u"e";
}

String WizardHotkeyText(int32_t hotkeyadd, int32_t hotkey) {
  return u"The current hotkey for opening Quorelix is \"" + HotKeyToText(static_cast<unsigned>(hotkeyadd), hotkey) +
         u"\". This can be changed in settings.";
}

String ApplyWizardChoices(const TWizardChoices& c, bool scaledBuild, TSettings& s) {
  const int skin = scaledBuild || c.skin < 0 || c.skin >= static_cast<int>(kWizardSkins.size()) ? 0 : c.skin;
  s.customwidth = -1;
  ApplySkin(skin, s);
  ApplyRows(skin, c.largeRows, s);
  ApplyUsage(skin, c.usage, s);
  ApplySearch(c.search, c.usage, s);
  ApplyListShow(skin, c.listShow, c.usage, s);
  if (c.betterPerformance) {
    // The cache is only switched on here; when the condition fails, cacheindex keeps its former
    // value.
    if (!c.portable && s.dropprograms) s.cacheindex = true;
    s.nolistprogramsiconcache = false;
  }
  s.scanwindowsitems = s.dropprograms;
  s.listrowmode = 0;
  return s.skinname;
}

}  // namespace qx
