/*
 * Turns dates and times into text and back by format settings, and keeps an INI file in memory as
 * one block of text with tables of line positions into it. The typed readers and writers go
 * through ReadString and WriteString, so their text forms work for whatever store lies below.
 * TMemIniFile loads its file when constructed, answers from memory, and touches the file again
 * only on ReloadFromFile or UpdateFile, which writes the whole text anew. The fast kind skips the
 * loading, collects written lines in order and answers reads with defaults. Names ignore case, and
 * where one occurs twice the last is found.
 */
#include "support/MyIniFiles.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "support/Calendar.h"
#include "support/TextFile.h"

namespace qx {

// ===========================================================================
// Date and time text

namespace {

std::mutex g_formatMutex;
TFormatSettings g_format;  // guarded by g_formatMutex

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, since it indexes the table; TryStrToDate tests the month first and
// relies on || stopping there.
int DaysInMonth(int y, int m) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// The defaults are day 0 of TDateTime, 1899-12-30 at midnight, which Decode returns for a value
// that is no valid date.
struct DateParts {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0;
};

DateParts Decode(TDateTime v) {
  DateParts p;
  if (!IsValidDateTime(v)) return p;  // no date: the origin, not a day count out of range
  // The whole part is cut toward zero and the fraction taken without its sign, so -1.25 is
  // 1899-12-29 at 06:00, not 18:00 of the day before.
  const double whole = std::trunc(v);
  int64_t ms = std::llround(std::fabs(v - whole) * kMsPerDay);
  // A fraction just below one can round up to a full day, which would show as hour 24; it is held
  // at the day's last millisecond instead.
  if (ms >= kMsPerDay) ms = kMsPerDay - 1;
  // The offset moves the day count from the TDateTime origin to 1970-01-01, the origin
  // CivilFromDays counts from; EncodeDate adds it back.
  CivilFromDays(static_cast<int64_t>(whole) - kUnixDaysOffset, p.year, p.month, p.day);
  p.hour = static_cast<int>(ms / 3600000);
  p.minute = static_cast<int>(ms / 60000 % 60);
  p.second = static_cast<int>(ms / 1000 % 60);
  return p;
}

TDateTime EncodeDate(int y, int m, int d) {
  return static_cast<double>(DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) +
                             kUnixDaysOffset);
}

// The result is a fraction of a day: 6, 0, 0 gives 21600 / 86400 = 0.25. The ranges are the
// caller's to check.
TDateTime EncodeTime(int h, int n, int s) { return (h * 3600.0 + n * 60.0 + s) / 86400.0; }

// A date and a time of day joined the TDateTime way: before the origin the
// time still counts forward from the day's start.
TDateTime Combine(TDateTime date, TDateTime time) { return date < 0 ? date - time : date + time; }

// Only short numbers are filled up: 7 in width 2 gives 07, while 2024 in width 2 stays 2024. A
// negative number would get its zeros before the sign.
String Padded(int v, int width) {
  String s = IntToStr(v);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), u'0');
  return s;
}

bool IsAmPmAt(StringView fmt, size_t i) { return SameText(fmt.substr(i, 4), u"AMPM"); }

// Reads the format in runs of one letter, ignoring case; the run's length chooses the padding.
// With "." as separator, d/m/yyyy writes 2024-02-29 as 29.2.2024. Minutes have their own letter n,
// so m is the month wherever it stands.
String FormatParts(StringView fmt, const DateParts& p, const TFormatSettings& fs) {
  // The whole format is searched first, because the marker usually stands behind the hour whose
  // form it decides.
  bool twelveHour = false;
  for (size_t i = 0; i < fmt.size(); ++i)
    if (IsAmPmAt(fmt, i)) twelveHour = true;
  String out;
  for (size_t i = 0; i < fmt.size();) {
    const char16_t c = fmt[i];
    if (c == u'"' || c == u'\'') {
      const size_t end = fmt.find(c, i + 1);
      // A quote that is not closed runs to the end of the format.
      const size_t stop = end == StringView::npos ? fmt.size() : end;
      out.append(fmt.substr(i + 1, stop - i - 1));
      i = stop == fmt.size() ? stop : stop + 1;
      continue;
    }
    // This test comes before the runs are read; otherwise the M letters of the marker would be
    // written as the month.
    if (IsAmPmAt(fmt, i)) {
      out += p.hour < 12 ? fs.TimeAMString : fs.TimePMString;
      i += 4;
      continue;
    }
    const char16_t lc = LowerAZ(c);
    size_t run = 1;
    while (i + run < fmt.size() && LowerAZ(fmt[i + run]) == lc) ++run;
    switch (lc) {
      case u'y': out += run >= 3 ? Padded(p.year, 4) : Padded(p.year % 100, 2); break;
      case u'm': out += Padded(p.month, run >= 2 ? 2 : 1); break;
      case u'd': out += Padded(p.day, run >= 2 ? 2 : 1); break;
      case u'h': {
        int h = p.hour;
        // On the twelve-hour clock 0 and 12 both show as 12, and 13 shows as 1.
        if (twelveHour) h = h % 12 == 0 ? 12 : h % 12;
        out += Padded(h, run >= 2 ? 2 : 1);
        break;
      }
      case u'n': out += Padded(p.minute, run >= 2 ? 2 : 1); break;
      case u's': out += Padded(p.second, run >= 2 ? 2 : 1); break;
      case u'/': out.append(run, fs.DateSeparator); break;
      case u':': out.append(run, fs.TimeSeparator); break;
      default: out.append(run, c); break;
    }
    i += run;
  }
  return out;
}

// The field letters of a format in order ('y', 'm', 'd' or 'h', 'n', 's').
String FieldOrder(StringView fmt, StringView letters) {
  // Each letter counts once, at its first place: dd/mm/yyyy gives dmy.
  String order;
  for (size_t i = 0; i < fmt.size(); ++i) {
    const char16_t lc = LowerAZ(fmt[i]);
    if (letters.find(lc) != StringView::npos && order.find(lc) == String::npos) order += lc;
  }
  return order;
}

// Numbers separated by exactly one separator; nullopt on anything else.
std::optional<std::vector<int>> SplitNumbers(StringView s, char16_t sep) {
  std::vector<int> nums;
  size_t i = 0;
  while (true) {
    size_t start = i;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') ++i;
    // An empty field fails, and so do empty text, a doubled separator and one at the end, as in
    // "12/". The limit of four digits keeps years to 9999 and the conversion far from overflow.
    if (i == start || i - start > 4) return std::nullopt;
    nums.push_back(StrToIntDef(s.substr(start, i - start), 0));
    if (i == s.size()) return nums;
    if (s[i] != sep) return std::nullopt;
    ++i;
  }
}

}  // namespace

// Returns a copy, so the lock is held only for the copying and a caller's formatting keeps one
// consistent set even if SetFormatSettings runs meanwhile.
TFormatSettings FormatSettings() {
  std::lock_guard<std::mutex> lock(g_formatMutex);
  return g_format;
}

void SetFormatSettings(const TFormatSettings& fs) {
  std::lock_guard<std::mutex> lock(g_formatMutex);
  g_format = fs;
}

String DateToStr(TDateTime v, const TFormatSettings& fs) {
  return FormatParts(fs.ShortDateFormat, Decode(v), fs);
}

namespace {

// One system picture in our letters; its first separator (a character that is
// no letter and no blank, outside quotes) becomes the separator token.
String FromPicture(StringView picture, bool time, char16_t& separator) {
  // For example, the date picture dd.MM.yyyy becomes dd/mm/yyyy with "." handed back, and the time
  // picture HH:mm becomes hh:nn. The separator is reset first, so it stays 0 when the picture has
  // none and the caller can fall back.
  String out;
  separator = 0;
  for (size_t i = 0; i < picture.size();) {
    const char16_t c = picture[i];
    if (c == u'\'') {
      const size_t end = picture.find(u'\'', i + 1);
      const size_t stop = end == StringView::npos ? picture.size() : end;
      // Quoted text changes to double quotes and is copied as it is, so its letters are not taken
      // for fields or its signs for the separator.
      out += u'"' + String(picture.substr(i + 1, stop - i - 1)) + u'"';
      i = stop == picture.size() ? stop : stop + 1;
      continue;
    }
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    // Only the first separator becomes the token. A different one later is copied literally, and
    // TryStrToDate or TryStrToTime will then refuse the written text.
    if (!letter && c != u' ' && (separator == 0 || c == separator)) {
      separator = c;
      out.append(run, time ? u':' : u'/');
    } else if (time && (c == u'H' || c == u'h')) {
      out.append(run, u'h');
    } else if (time && c == u'm') {
      out.append(run, u'n');
    } else if (time && c == u't') {
      // The marker is written once however long the run is, since FormatParts knows a single form
      // of it.
      out += u"AMPM";
    } else if (!time && c == u'M') {
      out.append(run, u'm');
    } else if (c == u'g') {
      // The era is not written.
    } else {
      out.append(run, c);
    }
    i += run;
  }
  return out;
}

}  // namespace

// Takes over the system's pictures only where this unit can read back what it writes with them.
// Date and time are tested apart, so a date picture that fails leaves the built-in date form but
// does not cost the time form.
TFormatSettings FormatSettingsFromLocale(StringView shortDatePicture, StringView timePicture, StringView am,
                                         StringView pm) {
  const TFormatSettings builtIn;
  TFormatSettings fs;
  fs.TimeAMString = am.empty() ? builtIn.TimeAMString : String(am);
  fs.TimePMString = pm.empty() ? builtIn.TimePMString : String(pm);

  char16_t separator = 0;
  TFormatSettings date = fs;
  date.ShortDateFormat = FromPicture(shortDatePicture, false, separator);
  date.DateSeparator = separator ? separator : builtIn.DateSeparator;
  // Written dates must read back: a leap day late in a year of four digits.
  const TDateTime sample = 45351;  // 2024-02-29
  const String dateText = DateToStr(sample, date);
  // The day 29 cannot pass for a month, so a mixed-up order shows. A picture such as "d. M. yyyy"
  // writes "29. 2. 2024", which SplitNumbers refuses for its blanks, and the built-in form stays.
  if (TryStrToDate(dateText, date) == sample && dateText.find_first_of(u"0123456789") != String::npos) {
    fs.ShortDateFormat = date.ShortDateFormat;
    fs.DateSeparator = date.DateSeparator;
  }

  TFormatSettings time = fs;
  time.LongTimeFormat = FromPicture(timePicture, true, separator);
  time.TimeSeparator = separator ? separator : builtIn.TimeSeparator;
  bool timeReadsBack = true;
  // The samples are 13:45:56 and 01:02:03, one in each half of the day. If the AM and PM texts
  // were equal, the first would come back as 01:45 and the picture would be turned down.
  for (const TDateTime t : {13 / 24.0 + 45 / 1440.0 + 56 / 86400.0, 1 / 24.0 + 2 / 1440.0 + 3 / 86400.0}) {
    const auto back = TryStrToTime(TimeToStr(t, time), time);
    // To the minute: a picture may leave the seconds out.
    timeReadsBack = timeReadsBack && back && std::floor(*back * 1440 + 1e-7) == std::floor(t * 1440 + 1e-7);
  }
  if (timeReadsBack) {
    fs.LongTimeFormat = time.LongTimeFormat;
    fs.TimeSeparator = time.TimeSeparator;
  }
  return fs;
}

String TimeToStr(TDateTime v, const TFormatSettings& fs) {
  return FormatParts(fs.LongTimeFormat, Decode(v), fs);
}

String DateTimeToStr(TDateTime value, const TFormatSettings& fs) {
  // An invalid value is replaced before the fraction is taken, so that the date and the test for a
  // time below both work on day 0.
  const TDateTime v = IsValidDateTime(value) ? value : 0;
  const DateParts p = Decode(v);
  String s = FormatParts(fs.ShortDateFormat, p, fs);
  // A time that rounds to zero milliseconds is left out: midnight is written as the date alone,
  // which TryStrToDateTime reads back as the same value.
  if (std::llround(std::fabs(v - std::trunc(v)) * kMsPerDay) != 0) s += u" " + FormatParts(fs.LongTimeFormat, p, fs);
  return s;
}

std::optional<TDateTime> TryStrToDate(StringView s, const TFormatSettings& fs) {
  const String order = FieldOrder(fs.ShortDateFormat, u"ymd");
  const auto nums = SplitNumbers(Trim(s), fs.DateSeparator);
  if (order.size() != 3 || !nums || nums->size() != 3) return std::nullopt;
  int y = 0, m = 0, d = 0;
  // The format's order says which variable each number goes to: with dmy, 29.2.2024 sets d, m and
  // y in turn.
  for (size_t i = 0; i < 3; ++i) (order[i] == u'y' ? y : order[i] == u'm' ? m : d) = (*nums)[i];
  // Years below 100 get a century: 49 becomes 2049 and 50 becomes 1950.
  if (y < 100) y += y < 50 ? 2000 : 1900;
  if (m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return std::nullopt;
  return EncodeDate(y, m, d);
}

std::optional<TDateTime> TryStrToTime(StringView s, const TFormatSettings& fs) {
  String t = Trim(s);
  enum { kNone, kAm, kPm } half = kNone;
  // The marker is cut off before the numbers are split, because SplitNumbers accepts nothing but
  // digits and separators. An empty marker text is skipped, as it would match the end of every
  // input.
  if (!fs.TimeAMString.empty() && EndsText(fs.TimeAMString, t)) {
    half = kAm;
    t = Trim(StringView(t).substr(0, t.size() - fs.TimeAMString.size()));
  } else if (!fs.TimePMString.empty() && EndsText(fs.TimePMString, t)) {
    half = kPm;
    t = Trim(StringView(t).substr(0, t.size() - fs.TimePMString.size()));
  }
  const auto nums = SplitNumbers(t, fs.TimeSeparator);
  if (!nums || nums->size() < 2 || nums->size() > 3) return std::nullopt;
  int h = (*nums)[0];
  // Seconds may be missing and then count as 0.
  const int n = (*nums)[1], sec = nums->size() == 3 ? (*nums)[2] : 0;
  if (half != kNone) {
    // With a marker the hour must be 1 to 12. The remainder turns 12 AM into 0 and 12 PM into 12,
    // while 1 PM becomes 13.
    if (h < 1 || h > 12) return std::nullopt;
    h = h % 12 + (half == kPm ? 12 : 0);
  }
  if (h > 23 || n > 59 || sec > 59) return std::nullopt;
  return EncodeTime(h, n, sec);
}

std::optional<TDateTime> TryStrToDateTime(StringView s, const TFormatSettings& fs) {
  const String t = Trim(s);
  // The whole text is tried as a date first, since DateTimeToStr leaves out a midnight time.
  // Without a blank it can then only be a time.
  if (auto d = TryStrToDate(t, fs)) return d;
  const size_t blank = t.find(u' ');
  if (blank == String::npos) return TryStrToTime(t, fs);
  // The split is at the first blank, so a blank before an AM or PM marker stays with the time:
  // "29.2.2024 1:45 PM" gives "29.2.2024" and "1:45 PM". Both halves must be valid.
  const auto d = TryStrToDate(StringView(t).substr(0, blank), fs);
  const auto tm = TryStrToTime(StringView(t).substr(blank + 1), fs);
  if (!d || !tm) return std::nullopt;
  return Combine(*d, *tm);
}

// ===========================================================================
// TCustomIniFile: typed values built on ReadString and WriteString

int32_t IniInteger(StringView s, int32_t def) {
  // Hexadecimal text in the 0x form is passed on with a leading "$", so 0x1F goes to TryStrToInt
  // as $1F. Empty text and text that does not convert give the default.
  if (s.empty()) return def;
  if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X'))
    return TryStrToInt(u"$" + String(s.substr(2))).value_or(def);
  return TryStrToInt(s).value_or(def);
}

int32_t TCustomIniFile::ReadInteger(StringView section, StringView ident, int32_t def) const {
  return IniInteger(ReadString(section, ident, u""), def);
}

void TCustomIniFile::WriteInteger(StringView section, StringView ident, int32_t value) {
  WriteString(section, ident, IntToStr(value));
}

// Any number but 0 is true. Text that is no number gives the default, which passes through
// ReadInteger as 1 or 0.
bool TCustomIniFile::ReadBool(StringView section, StringView ident, bool def) const {
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(StringView section, StringView ident, bool value) {
  WriteString(section, ident, value ? u"1" : u"0");
}

// Writes the bytes into the stream from its Position on, over existing data first and then at the
// end, and returns their number without moving Position. Reading stops at the first pair that is
// not hexadecimal, and a single last digit is ignored: 0A1 yields the one byte 10.
size_t TCustomIniFile::ReadBinaryStream(StringView section, StringView ident, TBytesStream& value) const {
  const String text = ReadString(section, ident, u"");
  size_t pos = value.Position, count = 0;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const int hi = HexDigitValue(text[i]), lo = HexDigitValue(text[i + 1]);
    if (hi < 0 || lo < 0) break;
    const char byte = static_cast<char>(hi * 16 + lo);
    if (pos < value.Data.size())
      value.Data[pos] = byte;
    else
      value.Data.push_back(byte);
    ++pos;
    ++count;
  }
  return count;
}

// Only the bytes from Position to the end are written, two hexadecimal digits each; a stream
// standing at its end writes an empty value.
void TCustomIniFile::WriteBinaryStream(StringView section, StringView ident, const TBytesStream& value) {
  String hex;
  for (size_t i = value.Position; i < value.Data.size(); ++i)
    hex += IntToHex(static_cast<unsigned char>(value.Data[i]), 2);
  WriteString(section, ident, hex);
}

namespace {
// A missing key, an empty value and one that parse refuses all give the default, so a caller
// cannot tell them apart.
template <class Parse>
double ReadTyped(const TCustomIniFile& ini, StringView section, StringView ident, double def, Parse parse) {
  const String s = ini.ReadString(section, ident, u"");
  if (s.empty()) return def;
  return parse(s).value_or(def);
}
}  // namespace

TDateTime TCustomIniFile::ReadDate(StringView section, StringView ident, TDateTime def) const {
  return ReadTyped(*this, section, ident, def, [](const String& s) { return TryStrToDate(s); });
}

TDateTime TCustomIniFile::ReadDateTime(StringView section, StringView ident, TDateTime def) const {
  return ReadTyped(*this, section, ident, def, [](const String& s) { return TryStrToDateTime(s); });
}

double TCustomIniFile::ReadFloat(StringView section, StringView ident, double def) const {
  return ReadTyped(*this, section, ident, def, [](const String& s) { return TryStrToFloat(s); });
}

TDateTime TCustomIniFile::ReadTime(StringView section, StringView ident, TDateTime def) const {
  return ReadTyped(*this, section, ident, def, [](const String& s) { return TryStrToTime(s); });
}

void TCustomIniFile::WriteDate(StringView section, StringView ident, TDateTime value) {
  WriteString(section, ident, DateToStr(value));
}

void TCustomIniFile::WriteDateTime(StringView section, StringView ident, TDateTime value) {
  WriteString(section, ident, DateTimeToStr(value));
}

void TCustomIniFile::WriteFloat(StringView section, StringView ident, double value) {
  WriteString(section, ident, FloatToStr(value));
}

void TCustomIniFile::WriteTime(StringView section, StringView ident, TDateTime value) {
  WriteString(section, ident, TimeToStr(value));
}

// Lists the section's names and compares them one by one, so a key with an empty value counts as
// existing, which ReadString with an empty default could not show.
bool TCustomIniFile::ValueExists(StringView section, StringView ident) const {
  StringList names;
  ReadSection(section, names);
  for (const auto& n : names)
    if (SameText(n, ident)) return true;
  return false;
}

// ===========================================================================
// TMemIniFile

namespace {

bool HasLineBreak(StringView s) {
  for (char16_t c : s)
    if (c == u'\r' || c == u'\n') return true;
  return false;
}

// A CR or LF inside a written name or value would end its line in the file and
// let the rest be read as further keys or sections: each line break (CR LF,
// CR or LF) becomes one blank.
void AppendOneLine(String& out, StringView s) {
  if (!HasLineBreak(s)) {
    out.append(s);
    return;
  }
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
      out += u' ';
    } else {
      out += c;
    }
  }
}

String OneLine(StringView s) {
  String out;
  AppendOneLine(out, s);
  return out;
}

// Sections this small are searched line by line; larger ones get an index.
constexpr size_t kLinearKeySearch = 24;
// Replaced lines' text is given back once it is this large and more than half
// of all text.
constexpr size_t kCompactAfter = 64 * 1024;
// Line positions are 32 bits: a text this large is refused.
constexpr size_t kLargestText = 0x7FFFFFFF;

}  // namespace

// ---------------------------------------------------------------------------
// Names that ignore case

uint32_t TMemIniFile::NameTable::Hash(StringView name) {
  uint32_t h = 2166136261u;
  for (const char16_t c : name) {
    h ^= UpperChar(c);
    h *= 16777619u;
  }
  return h;
}

// Probes slot after slot from the hash's place. The mask works because the table size is a power
// of two, and the loop ends because Set keeps some slots empty. Slots marked kGone are stepped
// over, since a name stored behind them must still be found. The stored hash spares most name
// comparisons. The pointer holds only until the table grows or is cleared.
template <class NameOf>
TMemIniFile::NameTable::Slot* TMemIniFile::NameTable::Find(StringView name, uint32_t hash, NameOf nameOf) const {
  if (FSlots.empty()) return nullptr;
  const size_t mask = FSlots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = FSlots[i];
    if (slot.value == kEmpty) return nullptr;
    if (slot.value != kGone && slot.hash == hash && SameText(nameOf(slot.value), name)) return &slot;
  }
}

template <class NameOf>
void TMemIniFile::NameTable::Set(StringView name, uint32_t value, NameOf nameOf) {
  const uint32_t hash = Hash(name);
  if (Slot* slot = Find(name, hash, nameOf)) {
    slot->value = value;
    return;
  }
  // FUsed counts the filled and the kGone slots, as both lengthen a search. With 16 slots the
  // thirteenth entry makes the table grow (13 * 4 > 48); an empty table grows at its first entry.
  if ((FUsed + 1) * 4 > FSlots.size() * 3) Grow();
  const size_t mask = FSlots.size() - 1;
  size_t i = hash & mask;
  while (FSlots[i].value != kEmpty && FSlots[i].value != kGone) i = (i + 1) & mask;
  // A kGone slot was counted when it was first filled, so taking it over leaves FUsed as it is.
  if (FSlots[i].value == kEmpty) ++FUsed;
  FSlots[i] = Slot{hash, value};
}

// Rebuilds the table with at most a quarter of it filled: 12 live entries need 52 slots and get
// 64. The kGone slots are dropped here, and the stored hashes place the rest without asking for
// names.
void TMemIniFile::NameTable::Grow() {
  size_t live = 0;
  for (const Slot& s : FSlots) live += s.value != kEmpty && s.value != kGone;
  size_t size = 16;
  while (size < (live + 1) * 4) size *= 2;
  std::vector<Slot> old(size);
  old.swap(FSlots);
  FUsed = live;
  const size_t mask = size - 1;
  for (const Slot& s : old) {
    if (s.value == kEmpty || s.value == kGone) continue;
    size_t i = s.hash & mask;
    while (FSlots[i].value != kEmpty) i = (i + 1) & mask;
    FSlots[i] = s;
  }
}

// ---------------------------------------------------------------------------
// TMemIniFile

TMemIniFile::TMemIniFile(String fileName) : TMemIniFile(std::move(fileName), false) {}

// A constructor cannot return the result of the load, which is why ReloadFromFile also records it
// in FLoadOk.
TMemIniFile::TMemIniFile(String fileName, bool fast) : TCustomIniFile(std::move(fileName)), FFastWrite(fast) {
  ReloadFromFile();
}

std::unique_ptr<TMemIniFile> TMemIniFile::Create(String fileName) {
  return std::unique_ptr<TMemIniFile>(new TMemIniFile(std::move(fileName), false));
}

std::unique_ptr<TMemIniFile> TMemIniFile::CreateFast(String fileName) {
  return std::unique_ptr<TMemIniFile>(new TMemIniFile(std::move(fileName), true));
}

TMemIniFile::~TMemIniFile() = default;

// A file that does not exist counts as a good, empty load; one that cannot be read or is too large
// counts as failed. The store is empty either way, so the result must be looked at before
// UpdateFile writes that emptiness over a file.
bool TMemIniFile::ReloadFromFile() {
  FLoadOk = true;
  if (FFastWrite || FFileName.empty() || !FileExists(FFileName)) {
    Clear();
    return true;
  }
  auto text = ReadTextFile(FFileName);
  if (!text || text->size() > kLargestText) {
    Clear();
    FLoadOk = false;
    return false;
  }
  SetText(std::move(*text));
  return true;
}

// Judges the text as loaded, including lines that LoadText did not keep. A NUL character makes it
// NotSettings even if sections were found, and so does text without any section, such as comments
// alone. Blanks and a byte order mark count as empty.
TMemIniFile::TLoadedKind TMemIniFile::LoadedKind() const {
  const bool nul = FText.find(u'\0') != String::npos;
  if (!FSections.empty()) return nul ? TLoadedKind::NotSettings : TLoadedKind::Settings;
  const bool blank = std::all_of(FText.begin(), FText.end(), [](char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\uFEFF';
  });
  return blank ? TLoadedKind::Empty : TLoadedKind::NotSettings;
}

// Without reload the content stays, and the next UpdateFile writes it under the new name.
void TMemIniFile::Rename(String fileName, bool reload) {
  FFileName = std::move(fileName);
  if (reload) ReloadFromFile();
}

void TMemIniFile::Clear() {
  FLastSection = kNoName;
  FSections.clear();
  FSectionIndex.Clear();
  FLineTable.clear();
  FText.clear();
  FUnused = 0;
  FLines.clear();
  // Without this a writer that clears and starts again with the section it
  // wrote last would get no header, and its keys would be lost on reading.
  FFastSection.clear();
}

void TMemIniFile::SetText(String text) {
  if (FFastWrite) {
    Clear();
    FLines = SplitLines(text);
    return;
  }
  if (text.size() > kLargestText) text.resize(kLargestText);
  LoadText(std::move(text));
}

// Splits the text into lines without copying them: a Line holds the place and length of its
// trimmed text in FText, and the length of its name. Lines may end in CR LF, CR or LF.
void TMemIniFile::LoadText(String text) {
  Clear();
  FText = std::move(text);
  const size_t end = FText.size();
  // Room for every line and every header at once: a count is cheaper than
  // moving the tables as they grow.
  size_t lineCount = 1, headerCount = 1;
  for (size_t i = 0; i < end; ++i)
    if (FText[i] == u'\n') {
      ++lineCount;
      headerCount += i + 1 < end && FText[i + 1] == u'[';
    }
  FLineTable.reserve(lineCount);
  FSections.reserve(headerCount);
  uint32_t current = kNoName;
  size_t used = 0;
  size_t start = 0;
  while (start < end) {
    // FText grows by the lines that are stored otherwise than they are read.
    const char16_t* t = FText.data();
    size_t stop = start;
    while (stop < end && t[stop] != u'\r' && t[stop] != u'\n') ++stop;
    const size_t next = stop < end && t[stop] == u'\r' && stop + 1 < end && t[stop + 1] == u'\n' ? stop + 2 : stop + 1;
    size_t b = start, e = stop;
    start = next;
    while (b < e && t[b] <= u' ') ++b;
    while (e > b && t[e - 1] <= u' ') --e;
    // Blank lines, comments and lines before the first header get no Line, so Text and UpdateFile
    // no longer write them.
    if (b == e || t[b] == u';') continue;
    if (e - b >= 2 && t[b] == u'[' && t[e - 1] == u']') {
      size_t nb = b + 1, ne = e - 1;
      while (nb < ne && t[nb] <= u' ') ++nb;
      while (ne > nb && t[ne - 1] <= u' ') --ne;
      AddSection(StringView(t + nb, ne - nb));
      current = static_cast<uint32_t>(FSections.size() - 1);
      continue;
    }
    if (current == kNoName) continue;  // before the first header
    Line line{static_cast<uint32_t>(b), static_cast<uint32_t>(e - b), kNoName};
    // The first "=" divides the line, so a=b=c is the name a with the value b=c. A line without
    // "=" keeps kNoName and is written back, but FindKey does not match it.
    if (const char16_t* p = std::char_traits<char16_t>::find(t + b, e - b, u'=')) {
      const size_t eq = static_cast<size_t>(p - t);
      size_t ne = eq, vb = eq + 1;
      while (ne > b && t[ne - 1] <= u' ') --ne;
      while (vb < e && t[vb] <= u' ') ++vb;
      line.name = static_cast<uint32_t>(ne - b);
      if (ne != eq || vb != eq + 1) {
        // Blanks around "=": the line is kept without them.
        String stored;
        // The tidied line is built apart and appended to the text block, because ReadString cuts
        // the value off right behind the name and its "=": "Key = 5" is stored as "Key=5". The
        // appending may move FText, which is why t is fetched anew for each line.
        stored.reserve(ne - b + 1 + e - vb);
        stored.append(t + b, ne - b);
        stored += u'=';
        stored.append(t + vb, e - vb);
        line.at = static_cast<uint32_t>(FText.size());
        line.size = static_cast<uint32_t>(stored.size());
        FText += stored;
      }
    }
    used += line.size;
    AppendLine(FSections[current], line);
  }
  // Headers, line breaks, comments and the untidied forms of stored lines are all unused from the
  // start, and Compact counts them.
  FUnused = FText.size() - used;
}

// Returns the position of the last line with this name. The short search runs backward for that
// reason; the index is filled forward and each later line overwrites the earlier. The index is
// built at the first search that needs it, so even a const read changes the object.
std::optional<size_t> TMemIniFile::FindKey(const Section& sec, StringView ident) const {
  // A name never holds "=", so such an ident finds nothing.
  if (ident.find(u'=') != StringView::npos) return std::nullopt;
  const Line* lines = LinesOf(sec);
  const size_t count = CountOf(sec);
  if (count <= kLinearKeySearch) {
    for (size_t i = count; i-- > 0;)
      if (lines[i].name == ident.size() && SameText(NameOfLine(lines[i]), ident)) return i;
    return std::nullopt;
  }
  auto nameOf = [&](uint32_t i) { return NameOfLine(lines[i]); };
  SectionExtra& extra = sec.Extra();
  if (!extra.keysValid) {
    extra.keys.Clear();
    for (size_t i = 0; i < count; ++i)
      if (lines[i].name != kNoName) extra.keys.Set(NameOfLine(lines[i]), static_cast<uint32_t>(i), nameOf);
    extra.keysValid = true;
  }
  const auto* slot = extra.keys.Find(ident, NameTable::Hash(ident), nameOf);
  if (!slot) return std::nullopt;
  return slot->value;
}

// Copies the section's run of the shared line table into a list of its own. Inserting or erasing
// in the shared table would shift the runs of the sections behind it.
void TMemIniFile::OwnLines(Section& sec) {
  if (sec.owned) return;
  sec.Extra().own.assign(FLineTable.begin() + sec.first, FLineTable.begin() + sec.first + sec.count);
  sec.owned = true;
}

void TMemIniFile::AppendLine(Section& sec, const Line& line) {
  // A section can grow in place only while its run ends the shared table, as it does during
  // loading. If A and B are both added empty at place 10, a line for A goes to 10 and a line for B
  // then needs B's own list.
  if (!sec.owned && sec.first + sec.count == FLineTable.size()) {
    FLineTable.push_back(line);
    ++sec.count;
  } else {
    OwnLines(sec);
    sec.extra->own.push_back(line);
  }
  // A new line is the last of its name: keep a valid index current.
  if (sec.extra && sec.extra->keysValid && line.name != kNoName) {
    const Line* lines = LinesOf(sec);
    sec.extra->keys.Set(NameOfLine(line), static_cast<uint32_t>(CountOf(sec) - 1),
                 [&](uint32_t i) { return NameOfLine(lines[i]); });
  }
}

// Finds the last section of the name. The one found last is remembered with the exact spelling
// asked for, so repeated access skips hashing; whatever adds, erases or renames sections must
// reset FLastSection, or the wrong section would be returned.
TMemIniFile::Section* TMemIniFile::FindSection(StringView section) const {
  if (FLastSection != kNoName && SameChars(section, FLastSectionName))
    return const_cast<Section*>(&FSections[FLastSection]);
  const auto* slot = FSectionIndex.Find(section, NameTable::Hash(section),
                                        [&](uint32_t i) { return StringView(FSections[i].name); });
  if (!slot || slot->value == NameTable::kGone) return nullptr;
  FLastSection = slot->value;
  FLastSectionName.assign(section);
  return const_cast<Section*>(&FSections[FLastSection]);
}

TMemIniFile::Section& TMemIniFile::AddSection(StringView name) {
  FLastSection = kNoName;
  const auto index = static_cast<uint32_t>(FSections.size());
  // The new section takes over the index entry of its name and keeps the former holder in
  // previous. With [A], [B], [a] the entry leads to section 2, whose previous is 0.
  Section& sec = FSections.emplace_back();
  sec.name.assign(name);
  sec.first = static_cast<uint32_t>(FLineTable.size());
  auto nameOf = [&](uint32_t i) { return StringView(FSections[i].name); };
  if (const auto* slot = FSectionIndex.Find(name, NameTable::Hash(name), nameOf))
    sec.previous = slot->value == NameTable::kGone ? kNoName : slot->value;
  FSectionIndex.Set(name, index, nameOf);
  return sec;
}

// Needed after names have changed, since entries lie by the hash of the old name. Going through
// the sections in file order links those that now share a name, the last one in front.
void TMemIniFile::RebuildSectionIndex() {
  FLastSection = kNoName;
  FSectionIndex.Clear();
  auto nameOf = [&](uint32_t i) { return StringView(FSections[i].name); };
  for (uint32_t i = 0; i < FSections.size(); ++i) {
    Section& sec = FSections[i];
    if (sec.erased) continue;
    const auto* slot = FSectionIndex.Find(sec.name, NameTable::Hash(sec.name), nameOf);
    sec.previous = slot ? slot->value : kNoName;
    FSectionIndex.Set(sec.name, i, nameOf);
  }
}

// Copies the lines in use into a new text block and corrects their places. With 100,000 of 150,000
// characters unused it runs; with 100,000 of 300,000 it does not, so the cost of copying stays in
// proportion. Views into the old text end here.
void TMemIniFile::Compact() {
  if (FUnused < kCompactAfter || FUnused * 2 < FText.size()) return;
  String text;
  text.reserve(FText.size() - FUnused);
  for (Section& sec : FSections) {
    if (sec.erased) continue;
    Line* lines = sec.owned ? sec.extra->own.data() : FLineTable.data() + sec.first;
    for (size_t i = 0, n = CountOf(sec); i < n; ++i) {
      const StringView old = TextOf(lines[i]);
      lines[i].at = static_cast<uint32_t>(text.size());
      text.append(old);
    }
  }
  FText = std::move(text);
  FUnused = 0;
}

String TMemIniFile::ReadString(StringView section, StringView ident, StringView def) const {
  const Section* sec = FFastWrite ? nullptr : FindSection(section);
  if (!sec) return String(def);
  const auto i = FindKey(*sec, ident);
  if (!i) return String(def);
  // FindKey matches only names as long as ident, and stored lines have no blanks around "=", so
  // the value starts one character behind that length.
  return String(TextOf(LinesOf(*sec)[*i]).substr(ident.size() + 1));
}

// Gives the sections in the order in which a reader meets them who goes through the names in file
// order and erases each section after reading it. For [A], [B], [A] that is 2, 1, 0: the first
// turn of A gets the last section of the name, the next one its previous.
std::vector<uint32_t> TMemIniFile::SectionsInReadingTurns() const {
  std::vector<uint32_t> turns;
  if (FFastWrite) return turns;
  // The next section each name's reader takes, by the name's last section.
  std::unordered_map<uint32_t, uint32_t> next;
  for (const Section& sec : FSections) {
    if (sec.erased) continue;
    const auto* slot = FSectionIndex.Find(sec.name, NameTable::Hash(sec.name),
                                          [&](uint32_t i) { return StringView(FSections[i].name); });
    if (!slot || slot->value == NameTable::kGone) continue;
    const uint32_t take = next.try_emplace(slot->value, slot->value).first->second;
    if (take == kNoName) continue;
    turns.push_back(take);
    next[slot->value] = FSections[take].previous;
  }
  return turns;
}

// The view points into FText and ends with the next write, reload or clear. The section number
// comes from SectionsInReadingTurns and must be in range.
std::optional<StringView> TMemIniFile::ValueAt(uint32_t section, StringView ident) const {
  const Section& sec = FSections[section];
  const auto i = FindKey(sec, ident);
  if (!i) return std::nullopt;
  return TextOf(LinesOf(sec)[*i]).substr(ident.size() + 1);
}

void TMemIniFile::WriteString(StringView section, StringView ident, StringView value) {
  const String sectionName = OneLine(section);
  if (FFastWrite) {
    String line;
    line.reserve(ident.size() + value.size() + 1);
    AppendOneLine(line, ident);
    line += u'=';
    AppendOneLine(line, value);
    // A header is written whenever the section changes, so A, B, A makes two blocks of A, and a
    // later load finds only the second by name. Keys of one section belong together here.
    if (sectionName != FFastSection) {
      if (!FLines.empty()) FLines.emplace_back();
      FLines.push_back(u"[" + sectionName + u"]");
      FFastSection = sectionName;
    }
    FLines.push_back(std::move(line));
    return;
  }
  // The line's text goes to the end of the text block.
  const size_t at = FText.size();
  AppendOneLine(FText, ident);
  // Measured after the copying, because a CR LF in the name shrinks to one blank and the stored
  // name can be shorter than ident.
  const size_t identLength = FText.size() - at;
  FText += u'=';
  AppendOneLine(FText, value);
  if (FText.size() > kLargestText) {
    // No line of this size can be kept; the store stays as it was.
    FText.resize(at);
    return;
  }
  // The view is taken only after the last append, as each append may move the text block.
  const StringView written = StringView(FText).substr(at);
  const Line line{static_cast<uint32_t>(at), static_cast<uint32_t>(written.size()),
                  static_cast<uint32_t>(written.find(u'='))};
  Section* sec = FindSection(sectionName);
  if (!sec) sec = &AddSection(sectionName);
  if (const auto i = FindKey(*sec, written.substr(0, identLength))) {
    // The same name, so the index stays valid.
    Line& old = sec->owned ? sec->extra->own[*i] : FLineTable[sec->first + *i];
    // The replaced text stays in the block and is only counted; Compact removes it later.
    FUnused += old.size;
    old = line;
  } else {
    AppendLine(*sec, line);
  }
  // This comes last, since it replaces FText and would leave written and the places in line
  // pointing at nothing valid.
  Compact();
}

void TMemIniFile::WriteMultiLineString(StringView section, StringView ident, StringView value) {
  // Lone CR and LF are line breaks as well: made CR LF they are encoded below
  // instead of splitting the line in the file.
  String v;
  if (value.find_first_of(u"\r\n") != StringView::npos) {
    v.reserve(value.size() + 8);
    for (size_t i = 0; i < value.size(); ++i) {
      const char16_t c = value[i];
      if (c == u'\r' || c == u'\n') {
        if (c == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n') ++i;
        v += u"\r\n";
      } else {
        v += c;
      }
    }
  } else {
    v = String(value);
  }
  if (v.find(u"\r\n") != String::npos) {
    // A literal {BR} is masked before the line breaks become {BR}; in the other order the new
    // marks would be masked too. The value {BR}, a break and x is stored as {\BR}{BR}x.
    if (v.find(u"{BR}") != String::npos) v = ReplaceAll(v, u"{BR}", u"{\\BR}");
    v = ReplaceAll(v, u"\r\n", u"{BR}");
  }
  WriteString(section, ident, v);
}

// Undoes the two steps in reverse order, so that an unmasked {BR} is not turned into a line break.
// WriteMultiLineString masks only when there is a break to encode, so text without {BR} holds
// nothing to undo.
String DecodeMultiLineValue(StringView text) {
  if (text.find(u"{BR}") == StringView::npos) return String(text);
  return ReplaceAll(ReplaceAll(text, u"{BR}", u"\r\n"), u"{\\BR}", u"{BR}");
}

void TMemIniFile::ReadSection(StringView section, StringList& strings) const {
  strings.clear();
  const Section* sec = FFastWrite ? nullptr : FindSection(section);
  if (!sec) return;
  const Line* lines = LinesOf(*sec);
  const size_t count = CountOf(*sec);
  strings.reserve(count);
  for (size_t i = 0; i < count; ++i) strings.emplace_back(NameOfLine(lines[i]));
}

// A name that occurs in several sections is listed once for each of them.
void TMemIniFile::ReadSections(StringList& strings) const {
  strings.clear();
  if (FFastWrite) return;
  strings.reserve(FSections.size());
  for (const auto& sec : FSections)
    if (!sec.erased) strings.push_back(sec.name);
}

void TMemIniFile::ReadSectionValues(StringView section, StringList& strings) const {
  strings.clear();
  const Section* sec = FFastWrite ? nullptr : FindSection(section);
  if (!sec) return;
  const Line* lines = LinesOf(*sec);
  const size_t count = CountOf(*sec);
  strings.reserve(count);
  for (size_t i = 0; i < count; ++i) strings.emplace_back(TextOf(lines[i]));
}

// The lines are handed out as views into the store without copying, so the callback must not
// change the store while this runs.
void TMemIniFile::ForEachSectionValue(StringView section, const std::function<void(StringView)>& each) const {
  const Section* sec = FFastWrite ? nullptr : FindSection(section);
  if (!sec) return;
  const Line* lines = LinesOf(*sec);
  for (size_t i = 0, n = CountOf(*sec); i < n; ++i) each(TextOf(lines[i]));
}

void TMemIniFile::EraseSection(StringView section) {
  if (FFastWrite) return;
  auto* slot = FSectionIndex.Find(section, NameTable::Hash(section),
                                  [&](uint32_t i) { return StringView(FSections[i].name); });
  if (!slot || slot->value == NameTable::kGone) return;
  FFastSection.clear();
  FLastSection = kNoName;
  // The last section of the name goes; the one before it is found next.
  Section& victim = FSections[slot->value];
  // If no earlier section has this name, the entry becomes kGone rather than empty, so that
  // searches still reach the names stored behind it.
  slot->value = victim.previous == kNoName ? NameTable::kGone : victim.previous;
  const Line* lines = LinesOf(victim);
  for (size_t i = 0, n = CountOf(victim); i < n; ++i) FUnused += lines[i].size;
  // The section keeps its place in FSections, because the index and previous refer to sections by
  // number. Its text is only counted as unused, and the next WriteString may compact it away.
  victim.erased = true;
  victim.owned = false;
  victim.count = 0;
  victim.extra.reset();
}

// Only the last line of the name goes: after a=1 and a=2, deleting a leaves a=1 to be read.
void TMemIniFile::DeleteKey(StringView section, StringView ident) {
  Section* sec = FFastWrite ? nullptr : FindSection(section);
  if (!sec) return;
  if (const auto i = FindKey(*sec, ident)) {
    OwnLines(*sec);
    std::vector<Line>& own = sec->extra->own;
    FUnused += own[*i].size;
    own.erase(own.begin() + static_cast<std::ptrdiff_t>(*i));
    // The lines behind the erased one have moved up, so the positions in the index are wrong until
    // FindKey builds it again.
    sec->extra->keysValid = false;
  }
}

// Sections such as W1 and W2 all become W but stay separate, each with its own lines. By name only
// the last is then found; SectionsInReadingTurns reaches the others.
void TMemIniFile::MyFlattenSections() {
  if (FFastWrite) {
    for (auto& line : FLines)
      if (StartsWith(line, u"[W")) line = u"[W]";
    return;
  }
  bool renamed = false;
  for (auto& sec : FSections)
    if (!sec.erased && StartsWith(sec.name, u"W") && sec.name != u"W") {
      sec.name = u"W";
      renamed = true;
    }
  if (renamed) RebuildSectionIndex();
}

// Writes what the store holds, in UTF-8 with a byte order mark, and returns whether that
// succeeded. The content in memory stays as it is.
bool TMemIniFile::UpdateFile() { return WriteFileAtomic(FFileName, EncodeText(Text(), TextEncoding::Utf8Bom)); }

String TMemIniFile::Text() const {
  // The text is built in one piece: a settings file can hold many thousand lines.
  String text;
  size_t size = 0;
  if (FFastWrite) {
    for (const auto& line : FLines) size += line.size() + 2;
    text.reserve(size + 2);
    for (const auto& line : FLines) {
      text += line;
      text += u"\r\n";
    }
    if (!FLines.empty()) text += u"\r\n";
  } else {
    for (const auto& sec : FSections) {
      if (sec.erased) continue;
      // The six characters are the two brackets, the header's line break and the blank line behind
      // the section, two for each break. The sum must match what is appended below for one
      // allocation to be enough.
      size += sec.name.size() + 6;
      const Line* lines = LinesOf(sec);
      for (size_t i = 0, n = CountOf(sec); i < n; ++i) size += lines[i].size + 2;
    }
    text.reserve(size);
    for (const auto& sec : FSections) {
      if (sec.erased) continue;
      text += u'[';
      text += sec.name;
      text += u"]\r\n";
      const Line* lines = LinesOf(sec);
      for (size_t i = 0, n = CountOf(sec); i < n; ++i) {
        text += TextOf(lines[i]);
        text += u"\r\n";
      }
      text += u"\r\n";
    }
  }
  return text;
}

}  // namespace qx
