/*
 * Provides the small helpers for text, lists, command lines, paths, colours, key names, times,
 * passwords and paste delays, and keeps a folder of app shortcuts up to date. Most functions
 * depend on their arguments alone; what needs the machine is asked of ToolsSystem(). The program
 * file path is shared state: SetProgramFilePath has to run before ExpandPathTokens can fill in its
 * tokens. RefreshUwpApps is the longest path, joining the index, CSV, file-name and link helpers
 * under one lock. Failure mostly shows as an empty string, an empty optional or an unchanged text,
 * and errors while deleting files are ignored.
 */
#include "support/tools.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "support/TextFile.h"
#include "support/TextFile.h"

namespace qx {

namespace fs = std::filesystem;

namespace {

bool IsDigitChar(char16_t c) { return c >= u'0' && c <= u'9'; }

// Optional sign and at least one decimal digit, nothing else; small enough
// that no time or colour figure can overflow.
std::optional<int> StrictInt(StringView s) {
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) neg = s[i++] == u'-';
  // Nine digits reach 999,999,999 at most, below the int limit of 2,147,483,647, so the loop needs
  // no overflow test. A lone sign is refused here too, as i then equals the size.
  if (i == s.size() || s.size() - i > 9) return std::nullopt;
  int v = 0;
  for (; i < s.size(); ++i) {
    if (!IsDigitChar(s[i])) return std::nullopt;
    v = v * 10 + (s[i] - u'0');
  }
  return neg ? -v : v;
}

// An empty folder gives the bare name rather than a path that starts at the root.
String JoinPath(const String& folder, StringView name) {
  String r = folder;
  if (!r.empty() && r.back() != u'\\' && r.back() != u'/') r += u'\\';
  r += name;
  return r;
}

// Files (not folders) directly inside a folder. Refuses an empty folder name,
// which would otherwise mean the current directory.
std::vector<fs::path> FilesIn(const String& folder) {
  std::vector<fs::path> files;
  if (Trim(folder).empty()) return files;
  std::error_code ec;
  // An error ends the walk and what was gathered so far is returned; a missing folder gives an
  // empty list. The list is complete before a caller deletes anything, so removals cannot disturb
  // the iteration.
  for (fs::directory_iterator it(ToFsPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    if (it->is_regular_file(ec2) && !ec2) files.push_back(it->path());
  }
  return files;
}

}  // namespace

// --- Text ------------------------------------------------------------------

bool HasDigit(StringView text) { return std::any_of(text.begin(), text.end(), IsDigitChar); }

String FirstWord(StringView text) {
  const size_t p = text.find(u' ');
  return String(p == npos ? text : text.substr(0, p));
}

// Cuts at the first blank only, so further blanks stay: "a  b" gives " b". A text without a blank
// has no rest and gives an empty string.
String AfterFirstWord(StringView text) {
  const size_t p = text.find(u' ');
  return p == npos ? String() : String(text.substr(p + 1));
}

int CountChar(StringView text, char16_t ch) {
  return static_cast<int>(std::count(text.begin(), text.end(), ch));
}

// An empty part counts as not contained, although find would report it at offset 0.
bool ContainsTextOf(StringView text, StringView part) {
  return !part.empty() && UpperCase(text).find(UpperCase(part)) != npos;
}

bool ContainsAnyText(StringView text, std::initializer_list<StringView> parts) {
  // Folded once here, so that each part costs one search and not another conversion of the whole
  // text.
  const String up = UpperCase(text);
  for (StringView part : parts)
    if (!part.empty() && up.find(UpperCase(part)) != npos) return true;
  return false;
}

String RemoveText(StringView text, StringView part) { return ReplaceAllText(text, part, u""); }

String AddQuotes(StringView text) {
  String r(text);
  if (r.empty() || r.front() != u'"') r.insert(r.begin(), u'"');
  if (r.back() != u'"') r += u'"';
  return r;
}

// Takes at most one quote from each end, and each end by itself. The second emptiness test is
// needed because a lone quote leaves nothing after the first line.
String RemoveQuotes(StringView text) {
  if (!text.empty() && text.front() == u'"') text.remove_prefix(1);
  if (!text.empty() && text.back() == u'"') text.remove_suffix(1);
  return String(text);
}

// --- Comma lists -----------------------------------------------------------

TCommaListMatcher::TCommaListMatcher(StringView text, bool contains) : contains_(contains) {
  // Folded as StartsText and ContainsText fold the text, so that each test
  // below is theirs.
  if (contains) {
    folded_ = UpperCase(text);
  } else {
    folded_.reserve(text.size());
    for (const char16_t c : text) folded_ += UpperChar(c);
  }
}

// The list must already be folded in the same way as the constructor folds the wanted text for
// this mode. Returns the offset of the first matching piece: for "AB,CD" and the prefix "CD" that
// is 3, with length 2. When nothing matches the result is npos and length is left as it was.
size_t TCommaListMatcher::FindFolded(StringView foldedList, size_t& length) const {
  const StringView wanted = folded_;
  for (size_t start = 0;;) {
    const size_t comma = foldedList.find(u',', start);
    const StringView piece = foldedList.substr(start, comma == npos ? npos : comma - start);
    const bool hit = contains_ ? piece.find(wanted) != npos
                               : piece.size() >= wanted.size() && SameChars(piece.substr(0, wanted.size()), wanted);
    if (hit) {
      length = piece.size();
      return start;
    }
    if (comma == npos) return npos;
    start = comma + 1;
  }
}

// Expects i on the opening quote and leaves it just after the closing one, or at the end if that
// is missing. A doubled quote stands for one: from "a""b",c the item is a"b and i ends on the
// comma.
String ReadQuotedItem(StringView s, size_t& i) {
  String item;
  const size_t n = s.size();
  ++i;
  while (i < n) {
    if (s[i] == u'"') {
      if (i + 1 < n && s[i + 1] == u'"') {
        item += u'"';
        i += 2;
        continue;
      }
      ++i;
      break;
    }
    item += s[i++];
  }
  return item;
}

// Outside quotes a blank separates items just as a comma does: a b,"c d" gives the three items a,
// b and c d. Two commas in a row enclose an empty item.
StringList SplitCommaText(StringView s) {
  StringList items;
  const size_t n = s.size();
  // A null character is not counted as a space, so the skipping stops on it and the test at the
  // end of the loop can see it.
  auto isSpace = [&](size_t i) { return i < n && s[i] >= 1 && s[i] <= u' '; };
  size_t i = 0;
  while (isSpace(i)) ++i;
  while (i < n) {
    String item;
    if (s[i] == u'"') {
      item = ReadQuotedItem(s, i);
    } else {
      while (i < n && s[i] > u' ' && s[i] != u',') item += s[i++];
    }
    items.push_back(std::move(item));
    while (isSpace(i)) ++i;
    if (i < n && s[i] == u',') {
      // The outer loop ends at the end of the text and would miss the item behind a final comma,
      // so it is added here: "a," gives "a" and an empty item.
      if (i + 1 == n) items.emplace_back();
      do {
        ++i;
      } while (isSpace(i));
    } else if (i < n && s[i] == 0) {
      break;  // an embedded null ends the text, as it would a C string
    }
  }
  return items;
}

// --- Tokens and markers ----------------------------------------------------

namespace {

// Offsets into the searched text; it counts as found only if both start and stop differ from npos.
struct TStretch {
  size_t start = npos;  // of the start marker
  size_t argBegin = 0;
  size_t stop = npos;   // of the stop marker
};

TStretch FindStretch(StringView text, StringView start, StringView stop) {
  TStretch r;
  if (start.empty()) return r;
  r.start = text.find(start);
  if (r.start == npos) return r;
  r.argBegin = r.start + start.size();
  // The search begins after the start marker, so both markers may be the same text: "%" and "%"
  // enclose the x in "%x%".
  if (!stop.empty()) r.stop = text.find(stop, r.argBegin);
  return r;
}

String GetIn(StringView text, const TStretch& s) {
  if (s.start == npos || s.stop == npos) return {};
  return String(text.substr(s.argBegin, s.stop - s.argBegin));
}

// Cuts by content, not by position: the stretch with both its markers is handed to ReplaceAll as
// the text to remove. If either marker is missing, the text comes back unchanged.
String RemoveIn(StringView text, const TStretch& s, size_t stopLen) {
  if (s.start == npos || s.stop == npos) return String(text);
  const String stretch(text.substr(s.start, s.stop + stopLen - s.start));
  return ReplaceAll(text, stretch, u"");
}

}  // namespace

// "a[b]c" with "[" and "]" gives "b". A missing marker gives an empty string, the same as two
// adjacent markers, so the result cannot tell these cases apart.
String GetBetween(StringView text, StringView start, StringView stop) {
  return GetIn(text, FindStretch(text, start, stop));
}

String RemoveBetween(StringView text, StringView start, StringView stop) {
  return RemoveIn(text, FindStretch(text, start, stop), stop.size());
}

// --- Command lines -----------------------------------------------------------

String GetNextParam(StringView s, size_t& pos) {
  const size_t n = s.size();
  size_t p = std::min(pos, n);
  // Blanks and empty quote pairs are both skipped ahead of a parameter. An empty result therefore
  // means that the line is used up, which ParamStrOf relies on to stop.
  for (;;) {
    while (p < n && s[p] <= u' ') ++p;
    if (p + 1 < n && s[p] == u'"' && s[p + 1] == u'"')
      p += 2;
    else
      break;
  }
  String out;
  // Quotes group but are not kept, and may begin in the middle of a parameter: a"b c"d gives ab
  // cd. A quote left open runs to the end of the line.
  while (p < n && s[p] > u' ') {
    if (s[p] == u'"') {
      ++p;
      while (p < n && s[p] != u'"') out += s[p++];
      if (p < n) ++p;
    } else {
      out += s[p++];
    }
  }
  // Handing the offset back lets the caller fetch the next parameter with the same variable.
  pos = p;
  return out;
}

// Index 0 is the first parameter on the line. Each call scans from the start, and an index past
// the last parameter gives an empty string.
String ParamStrOf(int index, StringView commandLine) {
  if (index < 0) return {};
  size_t pos = 0;
  for (;;) {
    String r = GetNextParam(commandLine, pos);
    if (index == 0 || r.empty()) return r;
    --index;
  }
}

String GetParamsAfterSwitch(StringView commandLine, StringView programPath, StringView sw) {
  if (sw.empty()) return {};
  String s(commandLine);
  // The program's path is cut out first, so that a switch text occurring in a folder name is not
  // taken for the switch.
  if (!programPath.empty())
    if (const size_t p = s.find(programPath); p != npos) s.erase(p, programPath.size());
  // The blank is part of the search, so a switch at the very end of the line yields nothing. With
  // "/run", the line "x.exe /run a b" gives "a b".
  const String key = String(sw) + u" ";
  const size_t p = s.find(key);
  return p == npos ? String() : s.substr(p + key.size());
}

// --- Paths -------------------------------------------------------------------

bool IsLocalPathLike(StringView text) {
  const String s = !text.empty() && text.front() == u'"' ? RemoveQuotes(text) : String(text);
  if (s.find(u':') == 1 || s.find(u'\\') == 1 || s.find(u'%') == 1) return true;
  if (StartsWith(s, u"\\\\")) return true;
  if (IsWindowsSettingsUri(s)) return true;
  return StartsWith(s, u"\\");
}

bool IsFileSystemPath(StringView text) {
  const String s = !text.empty() && text.front() == u'"' ? RemoveQuotes(text) : String(text);
  // The length test keeps out a bare drive root: "C:\" has 3 characters, "C:\a" has 4.
  if (s.find(u":\\") == 1 && s.size() > 3) return true;
  return StartsWith(s, u"\\");  // UNC or root-relative
}

// The text is tested first, so that the system is not asked about something that cannot be a local
// path, such as a web address.
bool IsDirectoryPath(const String& text) {
  return IsLocalPathLike(text) && ToolsSystem().DirectoryExistsQuiet(text);
}

bool IsUncPath(StringView text) { return StartsWith(text, u"\\\\"); }

// A single leading backslash means the root of a drive not named, so one is put in front. Network
// paths start with two and stay as they are.
String AddHomeDrive(const String& text) {
  if (StartsWith(text, u"\\") && !StartsWith(text, u"\\\\"))
    return ExpandEnvVars(u"%homedrive%") + text;
  return text;
}

String ExpandEnvVars(const String& text) {
  // When the expansion gives no result the original text is returned, so a failure cannot empty a
  // path.
  return ToolsSystem().ExpandEnvironment(text).value_or(text);
}

String ExpandEnvVarsIfAny(const String& text) {
  return !text.empty() && text.find(u'%') != npos ? ExpandEnvVars(text) : text;
}

namespace {

// Written by SetProgramFilePath and read by ExpandPathTokens without a lock, so set it before
// other threads use the tokens. While it is empty, both tokens expand to nothing.
String g_programFile;

// The drive part of a path: "C:" or the "\\server\share" of a network path.
String DrivePart(StringView path) {
  if (path.size() >= 2 && path[1] == u':') return String(path.substr(0, 2));
  if (StartsWith(path, u"\\\\")) {
    // The second search finds the end of the share: in "\\srv\share\dir" the backslashes are at 5
    // and 11, and the first 11 characters are "\\srv\share". Without a further backslash the whole
    // path is the drive part.
    size_t p = path.find(u'\\', 2);
    if (p != npos) p = path.find(u'\\', p + 1);
    return String(path.substr(0, p));
  }
  return {};
}

// Separators at the end of the result are removed as well, so "C:\x.exe" gives "C:" and "$H$\y"
// expands to "C:\y" with a single backslash.
String FolderPart(StringView path) {
  const size_t p = path.find_last_of(u"\\/");
  if (p == npos) return {};
  String folder(path.substr(0, p));
  while (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  return folder;
}

}  // namespace

void SetProgramFilePath(const String& path) { g_programFile = path; }

String ExpandPathTokens(StringView text) {
  // Variables are expanded before the tokens, so a token inside a variable's value is replaced
  // too.
  String s = ExpandEnvVarsIfAny(String(text));
  if (s.find(u'$') != npos) {
    s = ReplaceAll(s, u"$d$", u"$D$");
    if (s.find(u"$D$") != npos) s = ReplaceAll(s, u"$D$", DrivePart(g_programFile));
    s = ReplaceAll(s, u"$h$", u"$H$");
    if (s.find(u"$H$") != npos) s = ReplaceAll(s, u"$H$", FolderPart(g_programFile));
  }
  return s;
}


bool SafeFileExists(const String& path) { return ToolsSystem().FileExistsQuiet(path); }
bool SafeDirectoryExists(const String& path) { return ToolsSystem().DirectoryExistsQuiet(path); }
bool PathExists(const String& path) { return SafeDirectoryExists(path) || SafeFileExists(path); }
int64_t FileSize64(const String& path) { return ToolsSystem().FileSize(path); }

String ResolveShortcut(const String& path) {
  // A path that is not a link is its own target and is returned without asking the system.
  if (!EndsText(u".lnk", path)) return path;
  return ToolsSystem().ResolveShortcutTarget(path);
}

// A dot anywhere counts as an extension: "calc" becomes "calc.exe", "setup.msi" stays.
String EnsureExeExt(StringView name) {
  return name.find(u'.') == npos ? String(name) + u".exe" : String(name);
}

String GetAppPath(const String& programName) { return ToolsSystem().AppPath(programName); }

// The result keeps its markers: "shell:::{AB}\x" gives "::{AB}". Without a closing brace it is
// empty.
String ExtractClsidPart(StringView text) {
  const size_t p = text.find(u"::{");
  if (p == npos) return {};
  const size_t e = text.find(u'}', p + 3);
  return e == npos ? String() : String(text.substr(p, e - p + 1));
}

// --- URLs and links ----------------------------------------------------------

bool IsWebAddress(StringView text) {
  return StartsText(u"http:", text) || StartsText(u"www.", text) || StartsText(u"https:", text);
}

bool IsMailto(StringView text) { return StartsText(u"mailto:", text); }

bool IsWindowsSettingsUri(StringView text) {
  return ContainsText(text, u"ms-settings:") || ContainsText(text, u"ms-taskswitcher:");
}

String WindowsUriCaption(StringView text) {
  return ContainsText(text, u"ms-settings:") ? u"Windows settings" : u"Windows functionality";
}

// A guess from the spelling alone, with no lookup: "example.org" passes, while paths, mail links,
// texts with a scheme and dotted number addresses do not. The size test ahead of front() and
// back() also ensures that there is a character to read.
bool LooksLikeDomain(StringView s) {
  if (s.find(u' ') != npos || s.find(u'.') == npos) return false;
  if (s.size() <= 4 || StringView(u".#\\/ ?\"").find(s.front()) != npos) return false;
  if (s.back() == u'.' || IsMailto(s)) return false;
  if (s.find(u":/") != npos || s.find(u":\\") != npos) return false;
  if (StartsText(u"www.", s)) return false;
  return NotIPv4(s);
}

bool NotIPv4(StringView s) {
  size_t dots[3];
  int nd = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'.') {
      if (nd == 3) return true;
      dots[nd++] = i + 1;  // positions from 1
    } else if (!IsDigitChar(s[i])) {
      return true;
    }
  }
  if (nd != 3) return true;
  const size_t p1 = dots[0], p2 = dots[1], p3 = dots[2];
  // Demands one to three digits in each of the first three groups, by the distance between
  // neighbouring dots. The last group has no dot behind it and is checked below.
  if (p1 < 2 || p2 < p1 + 2 || p3 < p2 + 2 || p1 > 4 || p2 > p1 + 4 || p3 > p2 + 4) return true;
  if (p3 == s.size()) return true;
  const StringView groups[4] = {s.substr(0, p1 - 1), s.substr(p1, p2 - p1 - 1),
                                s.substr(p2, p3 - p2 - 1), s.substr(p3)};
  if (groups[0].front() == u'0') return true;
  for (int g = 0; g < 4; ++g) {
    // Leading zeros beyond 3 digits cannot hide a small value: any group that
    // long is either all zeros or too big.
    StringView d = groups[g];
    size_t k = 0;
    while (k < d.size() && d[k] == u'0') ++k;
    const StringView sig = d.substr(k);
    // At most three significant digits remain, so v stays below 1000 and cannot overflow however
    // long the last group is.
    if (sig.size() > 3) return true;
    int v = 0;
    for (char16_t c : sig) v = v * 10 + (c - u'0');
    if (g > 0 && v != 0 && d.front() == u'0') return true;
    if (v > 255) return true;
  }
  return false;
}

String ExtractDomain(StringView url, bool dropWww) {
  String s(url);
  if (dropWww) s = ReplaceAllText(s, u"://www.", u"://");
  s = Trim(s);
  if (s.empty()) return {};
  s += u'/';
  if (const size_t p = s.find(u"://"); p != npos) s.erase(0, p + 3);
  return LowerCase(StringView(s).substr(0, s.find(u'/')));
}

// --- Pixel arithmetic ----------------------------------------------------------

int MulDivNearest(int v, int num, int den) {
  // -1 stands for a zero divisor and for a result outside int, but it is also an ordinary result,
  // as for -1 * 1 / 1.
  if (den == 0) return -1;
  // Widened before multiplying, since the product of two ints can need 63 bits.
  int64_t p = int64_t(v) * num;
  int64_t d = den;
  if (d < 0) {
    p = -p;
    d = -d;
  }
  // Rounds halves away from zero: 5/2 gives (5 + 1) / 2 = 3, and -5/2 gives -3. Negative products
  // are negated first because integer division cuts towards zero; d is positive by now.
  const int64_t q = p >= 0 ? (p + d / 2) / d : -((-p + d / 2) / d);
  if (q > INT32_MAX || q < INT32_MIN) return -1;
  return static_cast<int>(q);
}

// --- Colours -------------------------------------------------------------------

namespace {

// Red is the lowest byte, as in a Windows COLORREF, so 0x0000FF is pure red. HTML text has the
// opposite order, which the two conversions below account for.
int Red(uint32_t c) { return int(c & 0xFF); }
int Green(uint32_t c) { return int((c >> 8) & 0xFF); }
int Blue(uint32_t c) { return int((c >> 16) & 0xFF); }
uint32_t Rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

// Default rounding mode: to nearest, halves to even.
int RoundChannel(double v) { return int(std::nearbyint(std::clamp(v, 0.0, 255.0))); }

}  // namespace

// The low byte of a system colour is an index, not a red value, so such a colour must be resolved
// before its channels are read. Other colours pass unchanged.
uint32_t ResolveColor(uint32_t color) {
  return IsSystemColor(color) ? ToolsSystem().SystemColor(int(color & 0xFF)) & 0xFFFFFF : color;
}

String ColorToHtml(uint32_t color) {
  const uint32_t c = ResolveColor(color);
  return u"#" + IntToHex(uint32_t(Red(c)), 2) + IntToHex(uint32_t(Green(c)), 2) +
         IntToHex(uint32_t(Blue(c)), 2);
}

// The digits form one number of which the low 24 bits are used. In eight digits the first two are
// ignored: "80FF0000" is red. Fewer digits fill up from the right, so "F00" is read as 000F00, a
// dark green, and not as a shorthand.
std::optional<uint32_t> TryHtmlToColor(StringView text) {
  if (!text.empty() && text.front() == u'#') text.remove_prefix(1);
  if (text.empty() || text.size() > 8) return std::nullopt;
  uint32_t v = 0;
  for (char16_t c : text) {
    const int d = HexDigitValue(c);
    if (d < 0) return std::nullopt;
    v = v << 4 | uint32_t(d);
  }
  return Rgb(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
}

uint32_t AdjustBrightness(uint32_t color, bool lighter, double amount) {
  // The amount is scaled by 100/255, so 51 moves each channel by 20. RoundChannel stops the sum at
  // 0 and 255. Channels are taken from the raw value, so system colours must be resolved by the
  // caller, as ContrastShade does.
  const double step = (lighter ? 1 : -1) * amount / 255.0 * 100.0;
  return Rgb(RoundChannel(Red(color) + step), RoundChannel(Green(color) + step),
             RoundChannel(Blue(color) + step));
}

uint32_t BlendColors(uint32_t color1, uint32_t color2, double factor) {
  // NaN has to be caught separately, because clamp lets it through and converting it to int is
  // undefined. Factor 0 gives the first colour and 1 the second; from 100 to 200, a factor of 0.25
  // gives 125.
  factor = std::isnan(factor) ? 0.0 : std::clamp(factor, 0.0, 1.0);
  const uint32_t a = ResolveColor(color1), b = ResolveColor(color2);
  auto mix = [&](int x, int y) { return RoundChannel(x + (y - x) * factor); };
  return Rgb(mix(Red(a), Red(b)), mix(Green(a), Green(b)), mix(Blue(a), Blue(b)));
}

// One bright channel is enough, so pure blue counts as light.
bool IsLightColor(uint32_t color) {
  return Red(color) > 180 || Green(color) > 180 || Blue(color) > 180;
}

// Moves away from the colour's own side: light colours get darker, dark ones lighter.
uint32_t ContrastShade(uint32_t color, double amount) {
  const uint32_t c = ResolveColor(color);
  return AdjustBrightness(c, !IsLightColor(c), amount);
}

// --- Keys --------------------------------------------------------------------

String KeyToText(int vk, unsigned shiftState) {
  // Indexed by key code minus 0x20, so the order must follow the codes 0x20 to 0x28.
  static constexpr const char16_t* kNames0x20[] = {u"Space", u"PgUp", u"PgDn", u"End",  u"Home",
                                                  u"Left",  u"Up",   u"Right", u"Down"};
  // Returns before the modifiers are looked at, so this key is named without any prefix.
  if (vk == 19) return u"Pause";
  // Digit and letter keys have their character as their code. 0x60 to 0x69 are named as plain
  // digits, and 0x70 to 0x87 become F1 to F24. What the chain does not cover up to 0xFF is asked
  // of the system.
  String name;
  if (vk == 0x08) name = u"BkSp";
  else if (vk == 0x09) name = u"Tab";
  else if (vk == 0x0D) name = u"Enter";
  else if (vk == 0x1B) name = u"Esc";
  else if (vk >= 0x20 && vk <= 0x28) name = kNames0x20[vk - 0x20];
  else if (vk == 0x2D) name = u"Ins";
  else if (vk == 0x2E) name = u"Del";
  else if (vk >= 0x30 && vk <= 0x39) name = String(1, char16_t(vk));
  else if (vk >= 0x41 && vk <= 0x5A) name = String(1, char16_t(vk));
  else if (vk >= 0x60 && vk <= 0x69) name = String(1, char16_t(u'0' + vk - 0x60));
  else if (vk >= 0x70 && vk <= 0x87) name = u"F" + IntToStr(vk - 0x6F);
  else if (vk > 0 && vk <= 0xFF) name = ToolsSystem().KeyName(vk);
  // An unknown key gives an empty text, not a prefix such as "Ctrl+" with nothing behind it.
  if (name.empty()) return {};
  String r;
  if (shiftState & kShiftStateShift) r += u"Shift+";
  if (shiftState & kShiftStateCtrl) r += u"Ctrl+";
  if (shiftState & kShiftStateAlt) r += u"Alt+";
  return r + name;
}

String HotKeyToText(unsigned modifiers, int vk) {
  if (vk == -1) return u"None";
  String r;
  if (modifiers & kHotKeyWin) r += u"WIN+";
  if (modifiers & kHotKeyAlt) r += u"ALT+";
  if (modifiers & kHotKeyCtrl) r += u"CTRL+";
  if (modifiers & kHotKeyShift) r += u"SHIFT+";
  // The modifiers are already written from the hot-key bits, which are separate from the
  // shift-state bits; hence the 0.
  return r + KeyToText(vk, 0);
}

// --- Time and system figures -------------------------------------------------

TTimeOfDay ParseTimeText(StringView text) {
  // Brings the text to the form hour, separator, minute, optional P or A, and then reads it
  // strictly. "9" becomes "9:00", "9 30" becomes "9:30" and "11pm" becomes "11:00pm", which is
  // 23:00. Text that does not fit returns a default TTimeOfDay.
  String s(text);
  if (s.empty()) s = u"00:00";
  if (s.size() < 3) s += u":00";
  char16_t sep = s.find(u':') != npos ? u':' : s.find(u'.') != npos ? u'.' : u' ';
  if (sep == u' ') {
    if (s.size() > 2)
      for (size_t i = 0; i < 3; ++i)
        if (s[i] == u' ') {
          s[i] = u':';
          sep = u':';
        }
    // With no separator at all, the full hour is inserted ahead of the P or A. Without such a
    // letter no colon appears and the search below fails, so "1130" is refused.
    if (s.find(u':') == npos) {
      size_t p = PosText(u"P", s);
      if (p == npos) p = PosText(u"A", s);
      if (p != npos) s.insert(p, u":00");
      sep = u':';
    }
  }
  const size_t sp = s.find(sep);
  if (sp == npos) return {};
  std::optional<int> hour = StrictInt(StringView(s).substr(0, sp)), minute;
  const size_t pm = PosText(u"P", s), am = PosText(u"A", s);
  if (pm != npos || am != npos) {
    const size_t marker = pm != npos ? pm : am;
    // The letter must follow the separator, otherwise the length of the minute text below would
    // wrap around.
    if (marker <= sp) return {};
    minute = StrictInt(StringView(s).substr(sp + 1, marker - sp - 1));
    // On the twelve-hour clock 12 PM stays 12 and 12 AM is 0. The range check comes after this
    // shift, so "13:00pm" becomes 25 and is refused.
    if (hour) {
      if (pm != npos)
        hour = *hour == 12 ? 12 : *hour + 12;
      else if (*hour == 12)
        hour = 0;
    }
  } else {
    minute = StrictInt(StringView(s).substr(sp + 1));
  }
  if (!hour || !minute || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59) return {};
  return {*hour, *minute, true};
}

uint32_t IdleTimeFrom(uint32_t tickCount, uint32_t lastInputTick) {
  if (tickCount >= lastInputTick) return tickCount - lastInputTick;
  // The 32-bit counter starts again at 0 after its top value, so a count below the last input's
  // means it has wrapped. This adds the ticks left up to the top to those counted since.
  return (0xFFFFFFFFu - lastInputTick) + tickCount;
}

// The codes are the program's own numbering, not Windows version numbers, and 1 stands for any
// pair not listed. In major version 6, all minor versions from 2 on share code 20.
int WindowsVersionCodeOf(TPlatformFamily family, unsigned major, unsigned minor) {
  if (family == TPlatformFamily::Win9x) {
    if (major == 3) return 2;
    if (major == 4) return minor == 0 ? 2 : minor == 10 ? 3 : 4;
    return 1;
  }
  if (family == TPlatformFamily::NT) {
    if (major == 5) {
      if (minor == 0) return 6;
      if (minor == 1) return 7;
      if (minor == 2) return 11;
      return 1;
    }
    if (major == 6) return minor == 0 ? 12 : minor == 1 ? 16 : 20;
  }
  return 1;
}

int WindowsVersionCode() { return ToolsSystem().WindowsVersionCode(); }

// --- Item-ID-list text ---------------------------------------------------------

namespace {
// A character's position is its six-bit value, and Index64 is the inverse: digits from 0, capitals
// from 10, small letters from 36. Change both together; this order differs from that of standard
// Base64, so the two cannot read each other's text.
constexpr char16_t kAlphabet64[] =
    u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_";

int Index64(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
  if (c >= u'a' && c <= u'z') return c - u'a' + 36;
  if (c == u'-') return 62;
  if (c == u'_') return 63;
  return -1;
}
}  // namespace

void AppendEncode64(std::string& out, std::string_view bytes) {
  // Three bytes give four characters; a tail of one or two bytes gives two
  // or three (no padding).
  const size_t start = out.size();
  // Rounds the bit count up to whole characters: 1, 2 and 3 bytes give 13/6 = 2, 21/6 = 3 and 29/6
  // = 4.
  out.resize(start + (bytes.size() * 8 + 5) / 6);
  // Taken after the resize, which may move the buffer.
  char* to = out.data() + start;
  // Read as unsigned, since a plain char above 0x7F could be negative and its sign bits would
  // spill into the neighbouring bytes.
  const auto* from = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  for (; n >= 3; n -= 3, from += 3) {
    const uint32_t v = uint32_t(from[0]) << 16 | uint32_t(from[1]) << 8 | from[2];
    *to++ = static_cast<char>(kAlphabet64[v >> 18]);
    *to++ = static_cast<char>(kAlphabet64[(v >> 12) & 0x3F]);
    *to++ = static_cast<char>(kAlphabet64[(v >> 6) & 0x3F]);
    *to++ = static_cast<char>(kAlphabet64[v & 0x3F]);
  }
  // Missing low bits are filled with zeros, which Decode64 drops again. The byte 0x01 gives the
  // values 0 and 16, written "0G".
  if (n == 1) {
    *to++ = static_cast<char>(kAlphabet64[from[0] >> 2]);
    *to++ = static_cast<char>(kAlphabet64[(from[0] & 0x03) << 4]);
  } else if (n == 2) {
    const uint32_t v = uint32_t(from[0]) << 8 | from[1];
    *to++ = static_cast<char>(kAlphabet64[v >> 10]);
    *to++ = static_cast<char>(kAlphabet64[(v >> 4) & 0x3F]);
    *to++ = static_cast<char>(kAlphabet64[(v << 2) & 0x3F]);
  }
}

// Stops at the first character outside the alphabet and returns the bytes complete by then, so a
// damaged text gives a shorter result and no error. Fewer than eight bits left at the end are
// discarded: "0G" is 12 bits, one byte and four spare zeros.
std::string Decode64(StringView text) {
  std::string out;
  out.reserve(text.size() * 6 / 8);
  uint32_t acc = 0;
  int bits = 0;
  for (char16_t c : text) {
    const int v = Index64(c);
    if (v < 0) break;
    acc = acc << 6 | uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
    // Clears the bits already written, so that acc holds just the remainder and cannot overflow on
    // long texts.
    acc &= (1u << bits) - 1;
  }
  return out;
}

// --- Programs ------------------------------------------------------------------

// --- Passwords -----------------------------------------------------------------

namespace {

// A uniform draw from [0, n) out of the system's strong random source;
// rejection keeps it free of modulo bias.
std::optional<uint32_t> RandomBelow(uint32_t n) {
  // The largest multiple of n that fits; draws from there up are repeated. For n = 10 the limit is
  // 4294967290, and the six values above it would otherwise favour the remainders 0 to 5. n must
  // not be 0.
  const uint32_t limit = UINT32_MAX - UINT32_MAX % n;
  for (;;) {
    uint8_t b[4];
    if (!ToolsSystem().RandomBytes(b, sizeof b)) return std::nullopt;
    const uint32_t v = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                       uint32_t(b[3]) << 24;
    if (v < limit) return v % n;
  }
}

}  // namespace

std::optional<String> GeneratePassword(int length, unsigned classes) {
  static constexpr StringView kSets[4] = {u"abcdefghijklmnopqrstuvwxyz",
                                          u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", u"0123456789",
                                          u"_.!#$%"};
  // Each of up to four classes claims a slot of its own, so with fewer than four slots the search
  // for a free one below might never end.
  if (length <= 3 || (classes & 15) == 0) return std::nullopt;
  // A blank marks a free slot, which works because no character set contains one.
  String pw(size_t(length), u' ');
  for (int k = 0; k < 4; ++k) {
    if (!(classes & (1u << k))) continue;
    // Draws positions until a free one comes up, so that each requested class appears at least
    // once and at a random place. A failing random source abandons the password; there is no
    // weaker fallback.
    for (;;) {
      const auto pos = RandomBelow(uint32_t(length));
      if (!pos) return std::nullopt;
      if (pw[*pos] != u' ') continue;
      const auto pick = RandomBelow(uint32_t(kSets[k].size()));
      if (!pick) return std::nullopt;
      pw[*pos] = kSets[k][*pick];
      break;
    }
  }
  // The remaining slots draw from all letters and digits, whichever classes were requested; signs
  // join only with their bit. The other class bits thus guarantee a character but do not restrict
  // the rest.
  String pool = String(kSets[0]) + String(kSets[1]) + String(kSets[2]);
  if (classes & kPasswordSigns) pool += kSets[3];
  for (auto& c : pw) {
    if (c != u' ') continue;
    const auto pick = RandomBelow(uint32_t(pool.size()));
    if (!pick) return std::nullopt;
    c = pool[*pick];
  }
  return pw;
}

// --- Volume and pasting --------------------------------------------------------

void SetMasterVolume(double level) {
  // A level out of range is ignored, not clamped. NaN fails both comparisons and is ignored as
  // well.
  if (level >= 0.0 && level <= 1.0) ToolsSystem().SetMasterVolume(level);
}

double GetMasterVolume() { return ToolsSystem().GetMasterVolume(); }

TPasteDelays TakePasteDelays(String& text) {
  // Every tag is taken out, so that none is ever pasted; the first of a kind
  // sets the delay.
  auto take = [&](StringView tag) -> std::optional<int> {
    std::optional<int> value;
    // After an erase the following text has moved to p, so the search resumes there and not behind
    // it.
    for (size_t p = text.find(tag); p != npos; p = text.find(tag, p)) {
      const size_t from = p + tag.size();
      const size_t close = text.find(u'}', from);
      // A tag without a closing brace extends to the end of the text, and all of that is removed.
      const size_t argEnd = close == npos ? text.size() : close;
      // Only the first tag of a kind is read. An argument that is no number counts as 0, which the
      // callers below raise to their minimum.
      if (!value) value = StrToIntDef(StringView(text).substr(from, argEnd - from), 0);
      text.erase(p, (close == npos ? text.size() : close + 1) - p);
    }
    return value;
  };
  // A delay holds the program for its length, so none is longer than the
  // longest pause a keystroke script may ask for.
  const auto within = [](int v, int least) { return std::clamp(v, least, static_cast<int>(kMaxPasteDelayMs)); };
  TPasteDelays d;
  if (auto v = take(u"{aapause")) d.final = within(*v, 0);
  if (auto v = take(u"{apause")) d.after = within(*v, 30);
  // Both spellings are taken out before one is chosen, so that "{pause" tags disappear from the
  // text even when "{bpause" sets the delay.
  const auto b = take(u"{bpause");
  const auto p = take(u"{pause");
  if (b) d.before = within(*b, 10);
  else if (p) d.before = within(*p, 10);
  return d;
}

void PasteText(const String& text, bool pressEnter) {
  // Works on a copy, because TakePasteDelays removes the tags from the string it is given.
  String body = text;
  const TPasteDelays delays = TakePasteDelays(body);
  ToolsSystem().PasteText(body, delays, pressEnter);
}

// --- File helpers and the packaged-app folder ------------------------------------

void DeleteFilesIn(const String& folder) {
  // Subfolders and their contents stay. A file that cannot be removed is skipped and the others
  // are still tried.
  for (const auto& f : FilesIn(folder)) {
    std::error_code ec;
    fs::remove(f, ec);
  }
}

namespace {

// A line without "=" is all name, just as LoadIndex reads it.
String NameOfLine(const String& line) {
  const size_t eq = line.find(u'=');
  return eq == npos ? line : line.substr(0, eq);
}

bool HasName(const StringList& names, StringView name) {
  return std::any_of(names.begin(), names.end(),
                     [&](const String& n) { return SameText(n, name); });
}

}  // namespace

// Expects index lines of the form name=id and compares them with the file names, ignoring case. An
// empty index matches nothing, so all .lnk files directly in the folder are then removed; other
// files are left alone.
void DeleteStaleLinks(const String& folder, const StringList& index) {
  StringList names;
  for (const String& line : index) names.push_back(NameOfLine(line));
  for (const auto& f : FilesIn(folder)) {
    const String file = FromFsPath(f.filename());
    if (!EndsText(u".lnk", file)) continue;
    if (HasName(names, StringView(file).substr(0, file.size() - 4))) continue;
    std::error_code ec;
    fs::remove(f, ec);
  }
}

void DeleteFolderSilent(const String& folder) {
  if (Trim(folder).empty()) return;
  const fs::path p = ToFsPath(folder);
  // Never a drive or file-system root, whatever the caller passed.
  if (p == p.root_path()) return;
  std::error_code ec;
  // Read-only files go too, as with the shell's silent delete.
  for (fs::recursive_directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec)) {
    // Setting permissions follows a symbolic link, so links are passed over to leave the targets
    // outside this folder unchanged.
    std::error_code ec2;
    if (!it->is_symlink(ec2)) fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec2);
  }
  // The walk may have ended early on an error; the removal is tried regardless.
  ec.clear();
  fs::remove_all(p, ec);
}

// Makes one valid file name out of any text: "a/b:c." gives "a_b_c". The result may be empty, for
// instance for "..", and the caller has to check for that.
String SafeFileNameComponent(StringView name) {
  String r;
  r.reserve(name.size());
  for (char16_t c : name)
    r += (c < 0x20 || StringView(u"<>:\"/\\|?*").find(c) != npos) ? u'_' : c;
  // Windows drops trailing dots and blanks from names; "." and ".." vanish here.
  while (!r.empty() && (r.back() == u'.' || r.back() == u' ')) r.pop_back();
  r = TrimLeft(r);
  // The limit leaves room for a "_" in front and ".lnk" behind: 250 + 1 + 4 is 255, the longest
  // name NTFS takes. The cut can expose a dot or blank at the end, so the stripping is repeated
  // after it.
  if (r.size() > 250) r.resize(250);
  while (!r.empty() && (r.back() == u'.' || r.back() == u' ')) r.pop_back();
  if (r.empty()) return r;
  // Device names stay devices with any extension: "CON.lnk" is no file.
  const String base = UpperAZ(StringView(r).substr(0, r.find(u'.')));
  static constexpr StringView kDevices[] = {u"CON", u"PRN", u"AUX", u"NUL"};
  bool device = std::find(std::begin(kDevices), std::end(kDevices), StringView(Trim(base))) !=
                std::end(kDevices);
  // Covers COM1 to COM9 and LPT1 to LPT9; a longer name such as "COM10" is an ordinary file.
  if (base.size() == 4 && (StartsWith(base, u"COM") || StartsWith(base, u"LPT")) &&
      base[3] >= u'1' && base[3] <= u'9')
    device = true;
  if (device) r.insert(r.begin(), u'_');
  return r;
}

namespace {

// Fields of one semicolon-separated line; double quotes group, a doubled
// quote inside them is one quote.
StringList SplitCsvLine(StringView s) {
  // An empty line gives one empty field, not none. Text between a closing quote and the next
  // semicolon is added to the field: "a"b;c gives ab and c.
  StringList fields;
  size_t i = 0;
  const size_t n = s.size();
  for (;;) {
    String f;
    if (i < n && s[i] == u'"') {
      ++i;
      while (i < n) {
        if (s[i] == u'"') {
          if (i + 1 < n && s[i + 1] == u'"') {
            f += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        f += s[i++];
      }
    }
    while (i < n && s[i] != u';') f += s[i++];
    fields.push_back(std::move(f));
    // The end is tested before the semicolon is passed, so a final one starts another round: "a;"
    // gives "a" and an empty field.
    if (i >= n) break;
    ++i;
  }
  return fields;
}

struct TIndexEntry {
  String name, appId;
};

// The counterpart of IndexLines. A file that cannot be read gives an empty index, which makes the
// next refresh create all shortcuts anew. The first "=" splits the line, so the id may contain
// more of them but the name may not; RefreshUwpApps removes them from names.
std::vector<TIndexEntry> LoadIndex(const String& file) {
  std::vector<TIndexEntry> index;
  const auto text = ReadTextFile(file);
  if (!text) return index;
  for (const String& line : SplitLines(*text)) {
    if (line.empty()) continue;
    const size_t eq = line.find(u'=');
    if (eq == npos)
      index.push_back({line, u""});
    else
      index.push_back({line.substr(0, eq), line.substr(eq + 1)});
  }
  return index;
}

StringList IndexLines(const std::vector<TIndexEntry>& index) {
  StringList lines;
  lines.reserve(index.size());
  for (const auto& e : index) lines.push_back(e.name + u"=" + e.appId);
  return lines;
}

}  // namespace

// Fills the same tokens as ExpandPathTokens, but from the folder passed in, and expands no
// environment variables.
String ExpandSkinPath(const String& fileName, const String& exeFolder) {
  String f = ReplaceAll(fileName, u"$d$", u"$D$");
  const String drive = exeFolder.size() >= 2 && exeFolder[1] == u':' ? exeFolder.substr(0, 2) : String();
  f = ReplaceAll(f, u"$D$", drive);
  f = ReplaceAll(f, u"$h$", u"$H$");
  String folder = exeFolder;
  // One separator at the end is dropped, so that "$H$\skins" and the joining below do not produce
  // two in a row.
  if (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  f = ReplaceAll(f, u"$H$", folder);
  // Tested after the tokens are filled in, since a name like "$H$\a.skin" is absolute only then.
  // With the folder "C:\App\", "a.skin" becomes "C:\App\a.skin".
  const bool relative = !f.empty() && f[0] != u'\\' && f[0] != u'/' && !(f.size() >= 2 && f[1] == u':');
  return relative && !exeFolder.empty() ? folder + u"\\" + f : f;
}

// Compares a fresh export of the installed apps with the stored index, creates links for new or
// changed apps and removes those of vanished ones. Returns the number of index entries as text.
// The steps depend on their order: load the index, export, merge, prune, save, then delete stale
// links.
String RefreshUwpApps(const String& folder, bool clearFirst, bool removeAll) {
  // The index worker and the main thread (a command, the settings dialog) may
  // refresh the same folder: one refresh at a time, so that none deletes the
  // files another is writing.
  static std::mutex refreshing;
  std::lock_guard<std::mutex> hold(refreshing);
  // This removes index.dat as well, so the index loads empty and each shortcut is built again.
  if (clearFirst) DeleteFilesIn(folder);
  if (removeAll) {
    DeleteFolderSilent(folder);
    return u"0";
  }
  const String indexFile = JoinPath(folder, u"index.dat");
  const String csvFile = JoinPath(folder, u"uwp.csv");
  std::vector<TIndexEntry> index = LoadIndex(indexFile);

  ForceDirectories(folder);
  // The old export goes first, so that a file found afterwards can only come from this run.
  DeleteFileAt(csvFile);
  ToolsSystem().ExportStartApps(folder, u"uwp.csv");
  const auto csv = FileExists(csvFile) ? ReadTextFile(csvFile) : std::nullopt;
  // Without a fresh export nothing is known about the apps: the folder stays
  // as it was rather than losing every shortcut.
  if (!csv) return IntToStr(int64_t(index.size()));

  auto find = [&](StringView name) {
    return std::find_if(index.begin(), index.end(),
                        [&](const TIndexEntry& e) { return SameText(e.name, name); });
  };
  // Collects the names seen in this export; after a complete run, index entries not among them are
  // dropped. That loop runs backwards so that an erase does not shift entries still to be checked.
  StringList current;
  bool cancelled = false;
  for (const String& line : SplitLines(*csv)) {
    if (UwpRefreshCancel.load()) {
      cancelled = true;
      break;
    }
    const StringList fields = SplitCsvLine(line);
    // The id of a packaged app has the form family!app, so exactly one "!" selects these and
    // passes over header lines and ordinary programs.
    if (fields.size() < 2 || CountChar(fields[1], u'!') != 1) continue;
    // The name becomes a file name in this folder: one component, nothing
    // that could reach outside it.
    const String name = SafeFileNameComponent(Trim(ReplaceAll(fields[0], u"=", u"")));
    if (name.empty()) continue;
    const String& appId = fields[1];
    // Recorded before the check for unchanged apps, otherwise those would be missing from the list
    // and be pruned as vanished.
    current.push_back(name);
    auto it = find(name);
    if (it != index.end() && it->appId == appId) continue;
    // The name is known but its id has changed: the old entry goes and a new one is appended
    // below. The iterator is invalid after this and must not be used again.
    if (it != index.end()) index.erase(it);
    const String link = JoinPath(folder, name + u".lnk");
    if (FileExists(link)) DeleteFileAt(link);
    ToolsSystem().CreateShortcut(u"shell:AppsFolder\\" + appId, link, u"", u"");
    index.push_back({name, appId});
  }
  // A cancelled run has not seen every app: keep what it added, prune nothing.
  if (!cancelled)
    for (size_t i = index.size(); i-- > 0;)
      if (!HasName(current, index[i].name)) index.erase(index.begin() + std::ptrdiff_t(i));
  // Built after pruning, because the same lines are saved and then decide which links are stale.
  const StringList lines = IndexLines(index);
  // Saved before the stale links are deleted. If the run ends in between, leftover links are found
  // by the next complete run, which compares the folder itself with the index.
  WriteFileAtomic(indexFile, EncodeText(JoinLines(lines), TextEncoding::Utf8Bom));
  if (!cancelled) DeleteStaleLinks(folder, lines);
  return IntToStr(int64_t(index.size()));
}

}  // namespace qx
