/*
 * Maps the settings struct to and from section "Setup" of an ini file. A single table pairs key
 * names with pointers to members of TSettings, and both directions walk it: ReadSetup fills plain
 * rows through ReadKey, then works out by hand the rows whose value depends on others, while
 * WriteSetup sends rows through WriteKey unless a flag says otherwise. The second half of
 * ReadSetup relies on the table pass having finished, because it takes its defaults from values
 * just read. Reader and writer work on the TSettings they are handed, not on the global one
 * defined here.
 */
#include "store/Setup.h"

#include <algorithm>
#include <type_traits>

#include "support/Calendar.h"
#include "support/MyIniFiles.h"
#include "support/tools.h"

namespace qx {

// Starts with the member initialisers of TSettings, so before a read it still holds placeholders
// such as autoindex -1 and an empty skinname, which ReadSetup would replace.
TSettings Settings;
// ReadSetup does not set this: "version" is a constant row, and the read loop passes over those.
int32_t SettingsVersion = 0;

// The table is built on the first call and lives until the program ends, so the returned reference
// can be kept. Since rows hold pointers to members rather than addresses of variables, the same
// table serves any TSettings, which lets ReadKey take a value from one instance and store it in
// another.
const std::vector<TSettingKey>& SetupKeys() {
  using S = TSettings;
  using K = TSettingKey;
  // Short local names for the flags, to keep each table row on one line.
  constexpr auto kDerived = K::kDerived, kConstant = K::kConstant, kWithAlarm = K::kWithAlarm,
                 kWithTimer = K::kWithTimer, kWindowLeft = K::kWindowLeft, kWindowTop = K::kWindowTop,
                 kScanDirs = K::kScanDirs;
  // A setting needs a row here to be loaded or saved; a member of TSettings alone is not enough.
  // Row order is the order of writing. A row marked kDerived also needs its own line in ReadSetup,
  // because the loop there skips it and the member would otherwise keep what it held before. A
  // kConstant row has {} for its member and must give its text, as the pointer is null by default.
  // The text of "version" repeats kSettingsFormatVersion, so the two have to change together.
  static const std::vector<TSettingKey> keys = {
    {u"skintype", &S::skintype},
    {u"close", &S::close},
    {u"hide", &S::hide},
    {u"stayontop", &S::stayontop},
    {u"posx", &S::posx, kWindowLeft},
    {u"posy", &S::posy, kWindowTop},
    {u"trayicon", &S::trayicon},
    {u"alwaystrayicon", &S::alwaystrayicon},
    {u"popatcursor", &S::popatcursor},
    {u"hotkey", &S::hotkey},
    {u"hotkeyadd", &S::hotkeyadd},
    {u"hotkeyhide", &S::hotkeyhide},
    {u"urlmaxed", &S::urlmaxed},
    {u"autowords", &S::autowords},
    {u"autohistory", &S::autohistory},
    {u"autofilesystem", &S::autofilesystem},
    {u"autoprograms", &S::autoprograms},
    {u"maxhistory", &S::maxhistory},
    {u"maxvisible", &S::maxvisible},
    {u"maxdropdown", &S::maxdropdown},
    {u"savehistory", &S::savehistory},
    {u"showwordicon", &S::showwordicon},
    {u"skinname", &S::skinname, kDerived},
    {u"autoapply", &S::autoapply},
    {u"clearlast", &S::clearlast},
    {u"holdtext", &S::holdtext},
    {u"indexmode", &S::indexmode},
    {u"inputassistsorting", &S::inputassistsorting},
    {u"inputassistarrow", &S::inputassistarrow},
    {u"inputassistenter", &S::inputassistenter},
    {u"inputassistcycle", &S::inputassistcycle},
    {u"incognito", &S::incognito},
    {u"incognitoconfig", &S::incognitoconfig},
    {u"pinneddelete", &S::pinneddelete},
    {u"pinnedheader", &S::pinnedheader},
    {u"pinnedshow", &S::pinnedshow},
    {u"externaltext", &S::externaltext},
    {u"gamingmode", &S::gamingmode},
    {u"comboorder", &S::comboorder},
    {u"autoorder", &S::autoorder},
    {u"drophistory", &S::drophistory},
    {u"dropwords", &S::dropwords},
    {u"dropfilesystem", &S::dropfilesystem},
    {u"dropprograms", &S::dropprograms},
    {u"autodropdown", &S::autodropdown},
    {u"autodelay", &S::autodelay},
    {u"autostart", &S::autostart},
    {u"scanwindowsitems", &S::scanwindowsitems, kDerived},
    {u"comboheaders", &S::comboheaders},
    {u"switchtab", &S::switchtab},
    {u"autoshowhint", &S::autoshowhint},
    {u"sendtomenu", &S::sendtomenu},
    {u"hookwin", &S::hookwin},
    {u"presstwicetime", &S::presstwicetime},
    {u"smartparam", &S::smartparam},
    {u"notrailingspace", &S::notrailingspace},
    {u"usesound", &S::usesound},
    {u"successsound", &S::successsound},
    {u"failsound", &S::failsound},
    {u"alarmsound", &S::alarmsound},
    {u"alarm", &S::alarm, kWithAlarm},
    {u"alarmmsg", &S::alarmmsg, kWithAlarm},
    {u"timer", &S::timer, kWithTimer},
    {u"timermsg", &S::timermsg, kWithTimer},
    {u"priority", &S::priority},
    {u"dropbuttonauto", &S::dropbuttonauto},
    {u"listbehaveslikedropdown", &S::listbehaveslikedropdown},
    {u"listisolatetags", &S::listisolatetags},
    {u"itemquicklaunch", &S::itemquicklaunch},
    {u"listicons", &S::listicons},
    {u"listtitles", &S::listtitles},
    {u"listbolditems", &S::listbolditems},
    {u"listinherittransparency", &S::listinherittransparency},
    {u"listfixedsize", &S::listfixedsize},
    {u"listnoscrollbar", &S::listnoscrollbar},
    {u"listrowmode", &S::listrowmode},
    {u"listrowheight", &S::listrowheight},
    {u"listfontsize", &S::listfontsize},
    {u"listfontname", &S::listfontname},
    {u"nolisticoncache", &S::nolisticoncache},
    {u"nolistprogramsiconcache", &S::nolistprogramsiconcache},
    {u"listnetworkicons", &S::listnetworkicons},
    {u"separator", &S::separator},
    {u"simplebrowser", &S::simplebrowser},
    {u"dontwait", &S::dontwait},
    {u"ignorenetwork", &S::ignorenetwork},
    {u"calcdisplaystyle", &S::calcdisplaystyle},
    {u"calcformat", &S::calcformat},
    {u"dontsetdefaultdir", &S::dontsetdefaultdir},
    {u"cleartype", &S::cleartype},
    {u"browser", &S::browser},
    {u"explore", &S::explore},
    {u"customtime", &S::customtime},
    {u"noindexrefresh", &S::noindexrefresh},
    {u"autoindex", &S::autoindex},
    {u"indexidle", &S::indexidle},
    {u"indexrefresh", &S::indexrefresh},
    {u"indexextraitems", &S::indexextraitems},
    {u"resolveindexed", &S::resolveindexed},
    {u"cacheindex", &S::cacheindex},
    {u"indexuwp", &S::indexuwp},
    {u"fullpathmain", &S::fullpathmain},
    {u"fullpathlist", &S::fullpathlist},
    {u"includehidden", &S::includehidden},
    {u"noindexhist", &S::noindexhist},
    {u"simplearrownav", &S::simplearrownav},
    {u"noduplicates", &S::noduplicates},
    {u"fastesc", &S::fastesc},
    {u"uselist", {}, kConstant, u"1"},
    {u"autosorteditor", &S::autosorteditor},
    {u"editorpanel", &S::editorpanel},
    {u"openeditormax", &S::openeditormax},
    {u"hidekeywordpanel", &S::hidekeywordpanel},
    {u"defaultfilter", &S::defaultfilter},
    {u"startup", &S::startup},
    {u"center", &S::center, kDerived},
    {u"autoexpand", &S::autoexpand},
    {u"expandf4", &S::expandf4, kDerived},
    {u"dimonexpand", &S::dimonexpand},
    {u"diminput", &S::diminput},
    {u"spellcheckedit", &S::spellcheckedit},
    {u"lessauto", &S::lessauto},
    {u"lockwindow", &S::lockwindow},
    {u"specialsolo", &S::specialsolo},
    {u"fastsearch", &S::fastsearch},
    {u"scandirs", &S::scandirs, kScanDirs},
    {u"clipboardsniffer", &S::clipboardsniffer},
    {u"clipboardhours", &S::clipboardhours},
    {u"clipautopaste", &S::clipautopaste},
    {u"noalttab", &S::noalttab},
    {u"unknownlaunchtype", &S::unknownlaunchtype},
    {u"launchignorelist", &S::launchignorelist},
    {u"autofuzz", &S::autofuzz},
    {u"autoshort", &S::autoshort},
    {u"autoshortalways", &S::autoshortalways},
    {u"autoshortlistonly", &S::autoshortlistonly},
    {u"searchtype", &S::searchtype},
    {u"importurl", &S::importurl},
    {u"importurlfast", &S::importurlfast},
    {u"calcchar", &S::calcchar},
    {u"backup", &S::backup},
    {u"shutdowns", &S::shutdowns},
    {u"forwardlogic", &S::forwardlogic},
    {u"inputfocusedworkflow", &S::inputfocusedworkflow},
    {u"shownumbersinlist", &S::shownumbersinlist},
    {u"righttextnoalign", &S::righttextnoalign},
    {u"launchfromkeypad", &S::launchfromkeypad},
    {u"numlockallow", &S::numlockallow},
    {u"launchusingalt", &S::launchusingalt},
    {u"fastbrowserhide", &S::fastbrowserhide},
    {u"commandslast", &S::commandslast},
    {u"excludelist", &S::excludelist},
    {u"excludetype", &S::excludetype},
    {u"excludefilesystem", &S::excludefilesystem},
    {u"openmode", &S::openmode},
    {u"addcalculationtohistory", &S::addcalculationtohistory},
    {u"autocalc", &S::autocalc},
    {u"browsermode", &S::browsermode},
    {u"browserautoend", &S::browserautoend},
    {u"browserpreload", &S::browserpreload},
    {u"browserdot", &S::browserdot},
    {u"browserua", &S::browserua},
    {u"browserid", &S::browserid},
    {u"browserfocus", &S::browserfocus},
    {u"syntaxhighlight", &S::syntaxhighlight},
    {u"reminder", &S::reminder},
    {u"version", {}, kConstant, u"20404"},
    {u"permissionlevel", &S::permissionlevel},
    {u"pin", &S::pin},
    {u"pinfile", &S::pinfile},
    {u"startpage", &S::startpage},
    {u"startf1", &S::startf1},
    {u"startautoshow", &S::startautoshow},
    {u"startreload", &S::startreload},
    {u"notesaddbottom", &S::notesaddbottom},
    {u"notescleartype", &S::notescleartype},
    {u"notesfontname", &S::notesfontname},
    {u"notesfontsize", &S::notesfontsize},
    {u"notesfontcharset", &S::notesfontcharset},
    {u"notestextcolor", &S::notestextcolor},
    {u"notestextbackcolor", &S::notestextbackcolor},
    {u"notesstayontop", &S::notesstayontop},
    {u"notessizepos", &S::notessizepos},
    {u"noteslocation", &S::noteslocation},
    {u"notesmonitor", &S::notesmonitor},
    {u"infotextcolor", &S::infotextcolor},
    {u"infobgcolor", &S::infobgcolor, kDerived},
    {u"infosyntax", &S::infosyntax},
    {u"infoenabled", &S::infoenabled},
    {u"infofontname", &S::infofontname},
    {u"infofontsize", &S::infofontsize},
    {u"infoonfocus", &S::infoonfocus},
    {u"infocustomtime", &S::infocustomtime},
    {u"borderstyle", &S::borderstyle},
    {u"onewindow", &S::onewindow},
    {u"transactive", &S::transactive},
    {u"transinactive", &S::transinactive},
    {u"width", &S::width},
    {u"textcolor", &S::textcolor},
    {u"textbackcolor", &S::textbackcolor},
    {u"windowcolor", &S::windowcolor},
    {u"listselectopacity", &S::listselectopacity},
    {u"inputwindowcolor", &S::inputwindowcolor, kDerived},
    {u"outlinecolor", &S::outlinecolor},
    {u"arrowcolor", &S::arrowcolor},
    {u"fillcolor", &S::fillcolor},
    {u"titlecolor", &S::titlecolor},
    {u"listtitlecolor", &S::listtitlecolor},
    {u"showcombo", &S::showcombo},
    {u"fontname", &S::fontname},
    {u"fontsize", &S::fontsize},
    {u"fontbold", &S::fontbold},
    {u"fontcharset", &S::fontcharset},
    {u"expandfontsize", &S::expandfontsize},
    {u"expandfontcolor", &S::expandfontcolor},
    {u"toastfontcolor", &S::toastfontcolor},
    {u"assistfontsize", &S::assistfontsize},
    {u"dimamount", &S::dimamount},
    {u"failcolor", &S::failcolor},
    {u"customwidth", &S::customwidth},
    {u"drawmode", &S::drawmode},
    {u"darkmode", &S::darkmode},
    {u"altenter", &S::altenter},
    {u"contextmenumouse", &S::contextmenumouse},
    {u"cefilefolders", &S::cefilefolders},
  };
  return keys;
}

namespace {

// Fills one member of s from the file, falling back to the same member of defaults. The type of
// the member pointer selects the ini call, so changing a setting's type in TSettings also changes
// how its key is parsed, with no edit to the table.
void ReadKey(const TCustomIniFile& ini, const TSettingKey& key, TSettings& s, const TSettings& defaults) {
  std::visit(
      [&](auto member) {
        using M = decltype(member);
        // The tests must be made at compile time: the lambda is instantiated for every alternative
        // of the variant, and std::monostate cannot be used with .* at all. It matches no branch
        // and does nothing. A new type added to TSettingMember without a branch here would be
        // ignored just as silently.
        if constexpr (std::is_same_v<M, bool TSettings::*>)
          s.*member = ini.ReadBool(kSetupSection, key.name, defaults.*member);
        else if constexpr (std::is_same_v<M, int32_t TSettings::*>)
          s.*member = ini.ReadInteger(kSetupSection, key.name, defaults.*member);
        else if constexpr (std::is_same_v<M, String TSettings::*>)
          s.*member = ini.ReadString(kSetupSection, key.name, defaults.*member);
        else if constexpr (std::is_same_v<M, double TSettings::*>) {
          // The floating settings are date-times: a number that is no date
          // (such as "1e19") counts as not set.
          const double value = ini.ReadFloat(kSetupSection, key.name, defaults.*member);
          // Both floating settings, alarm and timer, default to 0, so a stored alarm of 1e19 is
          // read as 0, meaning none. WriteSetup then leaves out alarm and alarmmsg as well.
          s.*member = IsValidDateTime(value) ? value : defaults.*member;
        }
      },
      key.member);
}

// The counterpart of ReadKey, with the same choice by member type; the two sets of branches must
// stay in step, or a value is saved in a form that is not read back. Values go out as they are,
// since range checks and corrections happen on reading.
void WriteKey(TCustomIniFile& ini, const TSettingKey& key, const TSettings& s) {
  std::visit(
      [&](auto member) {
        using M = decltype(member);
        if constexpr (std::is_same_v<M, bool TSettings::*>)
          ini.WriteBool(kSetupSection, key.name, s.*member);
        else if constexpr (std::is_same_v<M, int32_t TSettings::*>)
          ini.WriteInteger(kSetupSection, key.name, s.*member);
        else if constexpr (std::is_same_v<M, String TSettings::*>)
          ini.WriteString(kSetupSection, key.name, s.*member);
        else if constexpr (std::is_same_v<M, double TSettings::*>)
          ini.WriteFloat(kSetupSection, key.name, s.*member);
      },
      key.member);
}

}  // namespace

StringList StartupEntries(StringView startup) {
  StringList out;
  // Empty pieces are dropped, so a doubled or trailing comma adds no entry, and an empty setting
  // gives an empty list. RunsAtStart in Workers.cpp therefore gets no blank entry from such gaps.
  for (String& e : SplitCommaText(startup))
    if (!e.empty()) out.push_back(std::move(e));
  return out;
}

String UpgradeSourceOrder(StringView order) {
  String s(order);
  // Adding the old name first lets the next line do the quoting for both cases: "History,Keywords"
  // becomes "History,Keywords,Programs" and then ends in "Indexed items" within quotes. An order
  // that already has "Indexed items" and no "Programs" passes both lines unchanged, so running
  // this again at each read does no harm.
  if (s.find(u"Programs") == String::npos && s.find(u"Indexed items") == String::npos) s += u",Programs";
  if (s.find(u"Programs") != String::npos) s = ReplaceAllText(s, u"Programs", u"\"Indexed items\"");
  return s;
}

// Works in two passes: first the independent keys from the table, then those that need other
// settings, old key names or a correction. Moving a line of the second pass above the loop would
// make it use whatever s held before the call.
void ReadSetup(const TCustomIniFile& ini, TSettings& s) {
  // A fresh instance rather than s supplies the defaults, so reading again into a used s does not
  // let old values stand in for absent keys.
  const TSettings defaults;
  for (const auto& key : SetupKeys())
    if (!(key.flags & (TSettingKey::kDerived | TSettingKey::kConstant))) ReadKey(ini, key, s, defaults);

  // These helpers take the default from the caller, so a fallback can be a value already read into
  // s instead of a fixed one.
  auto readBool = [&](const char16_t* name, bool def) { return ini.ReadBool(kSetupSection, name, def); };
  auto readInt = [&](const char16_t* name, int32_t def) { return ini.ReadInteger(kSetupSection, name, def); };

  // Relative to the program's folder, as the wizard stores it: a portable
  // folder that is moved keeps its skin.
  s.skinname = ini.ReadString(kSetupSection, u"skinname", u"skins\\scale_dark.skn");
  // With dropprograms=0 in the file and no scanwindowsitems key, this gives false, although the
  // member initialiser says true.
  s.scanwindowsitems = readBool(u"scanwindowsitems", s.dropprograms);
  // Legacy hook switches; the later one wins.
  if (readBool(u"keysnare", false)) s.hookwin = 9;
  // Either switch also overrides hookwin itself: hookwin=3 together with hookwinz on ends as 10.
  if (readBool(u"hookwinz", false)) s.hookwin = 10;
  // The old autocenter switch takes precedence over center: with it on, a stored center of -2 is
  // ignored and the result is 1.
  s.center = readBool(u"autocenter", false) ? 1 : readInt(u"center", defaults.center);
  s.expandf4 = readBool(u"expandf4", s.autodropdown || s.skintype > 2);
  // -1 means that the key was absent or stored as -1. The older defaultenter key then decides, and
  // when that is absent too the result is 1.
  if (s.unknownlaunchtype == -1) s.unknownlaunchtype = readBool(u"defaultenter", true) ? 1 : 0;
  // The fallback is the windowcolor just read, not its built-in default. WriteSetup saves the
  // resolved number, so once the key is in the file this colour no longer follows later changes of
  // windowcolor. The same goes for infobgcolor below.
  s.inputwindowcolor = readInt(u"inputwindowcolor", s.windowcolor);
  s.infobgcolor = readInt(u"infobgcolor", s.windowcolor);
  // Only a lower limit, and it depends on the display type: a stored width of 100 becomes 130 with
  // skintype 4 but stays 100 with skintype 1, where the floor is 30.
  s.width = std::max(s.width, s.skintype > 1 ? 130 : 30);
  s.comboorder = UpgradeSourceOrder(s.comboorder);
  s.autoorder = UpgradeSourceOrder(s.autoorder);
  // Replaces the placeholder, so code that runs after a read sees 1 or 3 here, or the mode that
  // the file gave.
  if (s.autoindex == -1) s.autoindex = s.noindexrefresh ? 1 : 3;
}

// Leaves s untouched: values in extras replace the members only in the file, so s.posx may differ
// afterwards from the position saved. Without extras, those rows are written from s like the
// others.
void WriteSetup(TCustomIniFile& ini, const TSettings& s, const TSetupWriteExtras& extras) {
  for (const auto& key : SetupKeys()) {
    const unsigned f = key.flags;
    // The order of these tests matters. Constant rows come first because they have no member, and
    // WriteKey would write nothing for them.
    if (f & TSettingKey::kConstant) {
      ini.WriteString(kSetupSection, key.name, key.constant);
    } else if ((f & TSettingKey::kWithAlarm && s.alarm == 0) || (f & TSettingKey::kWithTimer && s.timer == 0)) {
      // The message rows carry the same flag as their time, so alarm and alarmmsg are skipped
      // together, as are timer and timermsg.
      continue;
    } else if (f & TSettingKey::kWindowLeft && extras.posx) {
      ini.WriteInteger(kSetupSection, key.name, *extras.posx);
    } else if (f & TSettingKey::kWindowTop && extras.posy) {
      ini.WriteInteger(kSetupSection, key.name, *extras.posy);
    } else if (f & TSettingKey::kScanDirs && extras.scandirs) {
      // An empty string in extras.scandirs still counts as given and is written; only an unset
      // optional falls through to s.scandirs.
      ini.WriteString(kSetupSection, key.name, *extras.scandirs);
    } else {
      // Derived rows also end up here, so the file receives their resolved values.
      WriteKey(ini, key, s);
    }
  }
}

}  // namespace qx
