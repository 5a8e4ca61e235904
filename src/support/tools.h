// Free routines that classify typed texts (paths, web addresses, domains),
// cut texts into words, comma items and token arguments, format colours,
// hotkeys and times, and keep the packaged-app shortcut folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "support/SystemPorts.h"
#include "support/Text.h"

namespace qx {

// --- Text ------------------------------------------------------------------
bool HasDigit(StringView text);
String FirstWord(StringView text);       // before the first blank, or all
String AfterFirstWord(StringView text);  // after the first blank, or empty
int CountChar(StringView text, char16_t ch);
// Ignoring case; an empty part is never contained.
bool ContainsTextOf(StringView text, StringView part);
bool ContainsAnyText(StringView text, std::initializer_list<StringView> parts);
String RemoveText(StringView text, StringView part);  // every occurrence, ignoring case
String AddQuotes(StringView text);
String RemoveQuotes(StringView text);

// --- Comma lists -----------------------------------------------------------
// One text against many comma lists: the first piece that starts with the
// text (or, with contains, holds it), ignoring case; an empty text matches
// the first piece. The text is folded once.
class TCommaListMatcher {
 public:
  TCommaListMatcher(StringView text, bool contains);
  // The test on a list already folded by UpperChar character by character:
  // the start of the first matching piece (its length in length), npos when
  // none matches. The piece is found at the same place in the list as
  // written.
  size_t FindFolded(StringView foldedList, size_t& length) const;

 private:
  String folded_;  // prefix test: UpperChar of each character; contains test: UpperCase of the text
  bool contains_;
};
// Reads a double-quoted item starting at s[i] == '"': a doubled quote is one
// quote, the item ends at the next single quote (or the end of the text).
// Leaves i just after the closing quote.
String ReadQuotedItem(StringView s, size_t& i);
// Items of comma text: double quotes group (a doubled quote is one quote),
// commas and blanks separate.
StringList SplitCommaText(StringView text);

// --- Tokens and markers ----------------------------------------------------
// The text between the markers; without both markers: empty, text unchanged.
String GetBetween(StringView text, StringView start, StringView stop);
String RemoveBetween(StringView text, StringView start, StringView stop);

// --- Command lines -----------------------------------------------------------
// The next program argument from pos on; pos moves past it. Characters up to
// U+0020 separate arguments; double-quoted stretches may hold blanks and lose
// their quotes; a pair of quotes at the start of an argument is skipped.
String GetNextParam(StringView commandLine, size_t& pos);
String ParamStrOf(int index, StringView commandLine);  // 0 is the first; empty past the end
// The raw rest of a command line after `sw` + " ", once the program path has
// been taken out. Empty when the switch is absent. The Windows layer has the
// one-argument form for the process's own command line.
String GetParamsAfterSwitch(StringView commandLine, StringView programPath, StringView sw);

// --- Paths -------------------------------------------------------------------
bool IsLocalPathLike(StringView text);  // text only, never the file system
bool IsFileSystemPath(StringView text);
bool IsDirectoryPath(const String& text);
bool IsUncPath(StringView text);
String AddHomeDrive(const String& text);
String ExpandEnvVars(const String& text);  // unchanged when expansion fails
String ExpandEnvVarsIfAny(const String& text);
// The running program file, the source of "$D$" and "$H$"; set at start-up.
void SetProgramFilePath(const String& path);
// Environment variables, "$D$" (the program's drive) and "$H$" (its folder).
String ExpandPathTokens(StringView text);
bool SafeFileExists(const String& path);
bool SafeDirectoryExists(const String& path);
bool PathExists(const String& path);
int64_t FileSize64(const String& path);
String ResolveShortcut(const String& path);  // non-".lnk" paths unchanged
String EnsureExeExt(StringView name);
String GetAppPath(const String& programName);
String ExtractClsidPart(StringView text);

// --- URLs and links ----------------------------------------------------------
bool IsWebAddress(StringView text);
bool IsMailto(StringView text);
bool IsWindowsSettingsUri(StringView text);
String WindowsUriCaption(StringView text);
bool LooksLikeDomain(StringView text);
bool NotIPv4(StringView text);  // false exactly for a dotted-quad address
String ExtractDomain(StringView url, bool dropWww);

// --- Pixel arithmetic ----------------------------------------------------------
// v * num / den rounded to nearest with halves away from zero, as the
// system's MulDiv does; -1 when den is 0 or the result leaves 32 bits. Every
// size written for 96 DPI scales through it.
int MulDivNearest(int v, int num, int den);

// --- Colours -------------------------------------------------------------------
// Colour values hold red in the low byte; a value with the top byte 0xFF is a
// system colour whose low byte is the system colour index.
constexpr bool IsSystemColor(uint32_t color) { return (color >> 24) == 0xFF; }
uint32_t ResolveColor(uint32_t color);
String ColorToHtml(uint32_t color);
// "#RRGGBB" (the "#" optional); nullopt for bad text.
std::optional<uint32_t> TryHtmlToColor(StringView text);
uint32_t AdjustBrightness(uint32_t color, bool lighter, double amount);
uint32_t BlendColors(uint32_t color1, uint32_t color2, double factor);
bool IsLightColor(uint32_t color);
uint32_t ContrastShade(uint32_t color, double amount);

// --- Keys --------------------------------------------------------------------
constexpr unsigned kShiftStateShift = 1;
constexpr unsigned kShiftStateCtrl = 2;
constexpr unsigned kShiftStateAlt = 4;
// Hotkey modifier bits.
constexpr unsigned kHotKeyAlt = 1;
constexpr unsigned kHotKeyCtrl = 2;
constexpr unsigned kHotKeyShift = 4;
constexpr unsigned kHotKeyWin = 8;
// Menu shortcut text: "Shift+", "Ctrl+", "Alt+" and the key name; empty for a
// key without a name.
String KeyToText(int virtualKey, unsigned shiftState);
// "WIN+ALT+CTRL+SHIFT+" and the key name; "None" for key -1.
String HotKeyToText(unsigned modifiers, int virtualKey);

// --- Time and system figures -------------------------------------------------
struct TTimeOfDay {
  int hour = 0;
  int minute = 0;
  bool valid = false;  // false when the text was bad and 00:00 stands in for it
};
TTimeOfDay ParseTimeText(StringView text);

// Milliseconds since the last input, from two readings of the 32-bit tick count.
uint32_t IdleTimeFrom(uint32_t tickCount, uint32_t lastInputTick);

enum class TPlatformFamily { Win9x, NT, Other };
int WindowsVersionCodeOf(TPlatformFamily family, unsigned major, unsigned minor);
int WindowsVersionCode();

// --- Item-ID-list text ---------------------------------------------------------
// The 6-bit text of the bytes appended to out (its characters are all ASCII).
void AppendEncode64(std::string& out, std::string_view bytes);
std::string Decode64(StringView text);  // stops at the first foreign character

// --- Passwords -----------------------------------------------------------------
constexpr unsigned kPasswordSmall = 1;
constexpr unsigned kPasswordCapitals = 2;
constexpr unsigned kPasswordDigits = 4;
constexpr unsigned kPasswordSigns = 8;
inline constexpr char16_t kPasswordTooShortMessage[] = u"Characters must be higher than 3";
// nullopt for a length of 3 or less, no class, or a failed random source.
std::optional<String> GeneratePassword(int length, unsigned classes);

// --- Volume and pasting --------------------------------------------------------
void SetMasterVolume(double level);  // levels outside 0..1 are ignored
double GetMasterVolume();

// Takes the "{apause n}", "{bpause n}", "{pause n}" and "{aapause n}" tags out
// of the text and returns the delays they set, each at most kMaxPasteDelayMs.
inline constexpr int kMaxPasteDelayMs = 60000;
TPasteDelays TakePasteDelays(String& text);
void PasteText(const String& text, bool pressEnter);

// --- File helpers and the packaged-app folder ------------------------------------
void DeleteFilesIn(const String& folder);
// Deletes each ".lnk" whose name is not a name of the index ("name=value" lines).
void DeleteStaleLinks(const String& folder, const StringList& index);
void DeleteFolderSilent(const String& folder);

// Reduces a text to one valid file-name component; empty when nothing usable remains.
String SafeFileNameComponent(StringView name);
// Rebuilds folder\"index.dat" and one shortcut per packaged app from the
// system's start-apps list; returns the number of indexed apps.
String RefreshUwpApps(const String& folder, bool clearFirst, bool removeAll);

// A skin file name as the settings keep it ("skinname"): "$D$" and "$H$" (in
// either case) stand for the program's drive and folder, and a relative name
// is taken in the program's folder (exeFolder ends with a separator), as the
// skin page stores the shipped skins ("skins\\scale_dark.skn").
String ExpandSkinPath(const String& fileName, const String& exeFolder);

}  // namespace qx
