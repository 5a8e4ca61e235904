// The program's settings: one variable per key of section "Setup" of the
// settings file, their defaults, and the one table that reads and writes them.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "support/Text.h"

namespace qx {

class TCustomIniFile;

// Every setting, named by its key. A default-constructed value holds the
// defaults used for absent or unreadable keys; the few defaults that depend on
// other settings (noted beside them) are applied by ReadSetup. Colours are
// COLORREF numbers (red in the low byte); date-times are days since 1899-12-30.
struct TSettings {
  int32_t skintype = 4;  // display type: 0 mini, 1 small, 2 medium, 3 alpha, 4 scale
  bool close = false;
  bool hide = true;
  bool stayontop = false;
  int32_t posx = 200;
  int32_t posy = 200;
  bool trayicon = true;
  bool alwaystrayicon = false;
  bool popatcursor = false;
  int32_t hotkey = 90;  // virtual-key code of the main hotkey
  int32_t hotkeyadd = 12;  // its modifiers: 1 Alt, 2 Control, 4 Shift, 8 Windows
  bool hotkeyhide = false;
  bool urlmaxed = false;
  bool autowords = true;
  bool autohistory = true;
  bool autofilesystem = true;
  bool autoprograms = false;
  int32_t maxhistory = 100;  // history entries kept in the file
  int32_t maxvisible = 12;
  int32_t maxdropdown = 75;
  bool savehistory = true;
  bool showwordicon = true;
  String skinname;  // default: "skins\scale_dark.skn", in the program's folder
  bool autoapply = true;
  bool clearlast = false;
  bool holdtext = false;
  int32_t indexmode = 0;
  int32_t inputassistsorting = 0;
  int32_t inputassistarrow = 0;
  int32_t inputassistenter = 1;
  int32_t inputassistcycle = 0;
  bool incognito = false;
  String incognitoconfig = u"1";
  bool pinneddelete = false;
  bool pinnedheader = true;
  bool pinnedshow = true;
  bool externaltext = false;
  int32_t gamingmode = 0;  // 0 off, 1 to 3 on
  String comboorder = u"History,Keywords,\"File system\",\"Indexed items\"";  // list sections, a comma list
  String autoorder = u"Keywords,\"Indexed items\",History,\"File system\"";  // completion sources, a comma list
  bool drophistory = true;
  bool dropwords = true;
  bool dropfilesystem = true;
  bool dropprograms = true;
  bool autodropdown = true;
  int32_t autodelay = 0;
  bool autostart = false;
  bool scanwindowsitems = true;  // default: dropprograms
  bool comboheaders = true;
  bool switchtab = true;
  bool autoshowhint = true;
  bool sendtomenu = false;
  int32_t hookwin = 0;  // Windows-key hook mode 0 to 10
  int32_t presstwicetime = 350;
  bool smartparam = true;
  bool notrailingspace = false;
  bool usesound = false;
  String successsound;
  String failsound;
  String alarmsound;
  double alarm = 0;  // date-time, 0 none
  String alarmmsg;
  double timer = 0;  // date-time of the end, 0 none
  String timermsg;
  int32_t priority = 2;  // 0 highest, 1 high, 2 normal, 3 low
  bool dropbuttonauto = true;
  bool listbehaveslikedropdown = false;
  bool listisolatetags = false;
  bool itemquicklaunch = true;
  bool listicons = true;
  bool listtitles = true;
  bool listbolditems = false;
  bool listinherittransparency = true;
  bool listfixedsize = true;
  bool listnoscrollbar = true;
  int32_t listrowmode = 0;
  int32_t listrowheight = 33;
  int32_t listfontsize = 9;
  String listfontname;
  bool nolisticoncache = false;
  bool nolistprogramsiconcache = false;
  bool listnetworkicons = false;
  String separator = u"||";
  bool simplebrowser = false;
  bool dontwait = false;
  bool ignorenetwork = true;
  int32_t calcdisplaystyle = 0;
  String calcformat = u"%.10g";
  bool dontsetdefaultdir = false;
  bool cleartype = true;
  String browser;
  String explore;
  String customtime;
  bool noindexrefresh = false;
  int32_t autoindex = -1;  // index refresh mode; -1 is replaced when read
  int32_t indexidle = 15;
  int32_t indexrefresh = 2;
  String indexextraitems = u"rfControlPanel,rfPersonal,rfCommonAdminTools,rfDesktop";
  String resolveindexed = u"any";
  bool cacheindex = true;
  bool indexuwp = true;
  bool fullpathmain = false;
  bool fullpathlist = false;
  bool includehidden = true;
  bool noindexhist = false;
  bool simplearrownav = false;
  bool noduplicates = true;
  bool fastesc = false;
  bool autosorteditor = false;
  bool editorpanel = true;
  bool openeditormax = false;
  bool hidekeywordpanel = true;
  String defaultfilter;
  String startup;
  int32_t center = 0;  // 0 none, 1 primary, 2 current, 3 under the mouse, 4 active window, -N display N
  bool autoexpand = false;
  bool expandf4 = true;  // default: autodropdown on or skintype above 2
  bool dimonexpand = false;
  bool diminput = false;
  bool spellcheckedit = false;
  bool lessauto = false;
  bool lockwindow = false;
  bool specialsolo = true;
  String fastsearch = u"google";
  String scandirs;  // folders to index: "path","extensions","level"| per folder
  bool clipboardsniffer = true;
  int32_t clipboardhours = 0;  // hours clipboard entries stay on disk, 0 none
  bool clipautopaste = false;
  bool noalttab = false;
  int32_t unknownlaunchtype = -1;  // Enter on unmatched text; -1 is replaced when read
  String launchignorelist = u"?,%";
  int32_t autofuzz = 0;
  int32_t autoshort = 2;
  bool autoshortalways = true;
  bool autoshortlistonly = false;
  int32_t searchtype = 1;
  String importurl;
  bool importurlfast = false;
  String calcchar = u"#";
  bool backup = true;
  int32_t shutdowns = 0;  // program exits so far
  int32_t forwardlogic = 1;
  int32_t inputfocusedworkflow = 0;
  bool shownumbersinlist = false;
  bool righttextnoalign = false;
  bool launchfromkeypad = false;
  bool numlockallow = false;
  bool launchusingalt = false;
  bool fastbrowserhide = false;
  bool commandslast = false;
  String excludelist;
  int32_t excludetype = 0;
  bool excludefilesystem = false;
  int32_t openmode = 1;
  bool addcalculationtohistory = false;
  bool autocalc = true;
  int32_t browsermode = 0;
  bool browserautoend = false;
  bool browserpreload = false;
  bool browserdot = false;
  String browserua;
  bool browserid = true;
  bool browserfocus = false;
  bool syntaxhighlight = true;
  String reminder;
  int32_t permissionlevel = 1;
  bool pin = false;
  String pinfile;
  String startpage;
  bool startf1 = false;
  bool startautoshow = false;
  bool startreload = false;
  bool notesaddbottom = false;
  bool notescleartype = false;
  String notesfontname = u"Arial";
  int32_t notesfontsize = 11;
  int32_t notesfontcharset = 0;
  int32_t notestextcolor = 15855875;
  int32_t notestextbackcolor = 5060904;
  bool notesstayontop = false;
  String notessizepos = u"x";
  String noteslocation;
  bool notesmonitor = false;
  int32_t infotextcolor = 65280;
  int32_t infobgcolor = 3750201;  // default: windowcolor
  String infosyntax = u"$ddd$";
  bool infoenabled = false;
  String infofontname;
  int32_t infofontsize = 8;
  bool infoonfocus = false;
  String infocustomtime;
  int32_t borderstyle = 0;
  bool onewindow = false;
  int32_t transactive = 255;
  int32_t transinactive = 255;
  int32_t width = 140;
  int32_t textcolor = 14268988;
  int32_t textbackcolor = 1907479;
  int32_t windowcolor = 3750201;
  int32_t listselectopacity = 150;
  int32_t inputwindowcolor = 3750201;  // default: windowcolor
  int32_t outlinecolor = 3814702;
  int32_t arrowcolor = 3814702;
  int32_t fillcolor = 1907479;
  int32_t titlecolor = 8351269;
  int32_t listtitlecolor = 8151863;
  bool showcombo = false;
  String fontname = u"Tahoma";
  int32_t fontsize = 17;
  bool fontbold = false;
  int32_t fontcharset = 0;
  int32_t expandfontsize = 0;
  String expandfontcolor;
  String toastfontcolor;
  int32_t assistfontsize = 10;
  int32_t dimamount = 82;
  int32_t failcolor = 255;
  int32_t customwidth = -1;  // -1 none
  int32_t drawmode = 3;
  int32_t darkmode = 0;
  int32_t altenter = 0;
  bool contextmenumouse = false;
  bool cefilefolders = true;
};

// The settings of the running program (main thread only). A worker gets the
// values it needs copied before it starts (TIndexBuildInput, TShellExeJob,
// TIconWarmRequest, TClipHistorySaver::PrepareWrite).
extern TSettings Settings;
// The "version" key found by the last full read (0 when absent).
extern int32_t SettingsVersion;

inline constexpr char16_t kSetupSection[] = u"Setup";
// The settings format this program writes.
inline constexpr int32_t kSettingsFormatVersion = 20404;

// One key of the table, in write order.
using TSettingMember = std::variant<std::monostate, bool TSettings::*, int32_t TSettings::*,
                                    String TSettings::*, double TSettings::*>;
struct TSettingKey {
  enum Flags : unsigned {
    kNone = 0,
    kDerived = 1,     // its default (or value) comes from other settings
    kConstant = 2,    // no variable: always written as constant
    kWithAlarm = 4,   // written only while an alarm is set
    kWithTimer = 8,   // written only while a timer runs
    kWindowLeft = 16, // written from the main window's position when known
    kWindowTop = 32,
    kScanDirs = 64,   // written from the list of folders to index when given
  };
  const char16_t* name;
  TSettingMember member;
  unsigned flags = kNone;
  const char16_t* constant = nullptr;
};
const std::vector<TSettingKey>& SetupKeys();

// What the writer takes from the running program rather than from the variables.
struct TSetupWriteExtras {
  std::optional<int32_t> posx, posy;  // the main window's current left and top
  std::optional<String> scandirs;     // the folders to index as the setting text
};

// Reads every key of section "Setup" (absent keys take their defaults) and
// applies the derived defaults, the legacy keys and the corrections.
void ReadSetup(const TCustomIniFile& ini, TSettings& s);
// Writes section "Setup" in table order.
void WriteSetup(TCustomIniFile& ini, const TSettings& s, const TSetupWriteExtras& extras = {});

// Old spellings of the list and completion source orders name "Programs";
// they become the quoted "Indexed items", which is appended when missing.
String UpgradeSourceOrder(StringView order);

// The entries of the "startup" setting's text, in order: each a line run at
// start, its first word naming the keyword.
StringList StartupEntries(StringView startup);

}  // namespace qx
