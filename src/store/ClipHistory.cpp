/*
 * Captures clipboard texts into a history list, keeps that list in a file and carries out the menu
 * actions on its entries. A capture appends to the end of the list, so the last entry is the
 * newest. For saving, the entries are copied and go with a generation number to TClipHistoryFile,
 * which writes them only if that number is still current. Expired entries are dropped both when
 * writing and when reading. Texts stay with encoded line breaks in the list and the file, and are
 * converted back when an action puts them on the clipboard or runs them.
 */
#include "store/ClipHistory.h"

#include <memory>

#include "store/SettingsFile.h"
#include "store/Setup.h"
#include "support/TextFile.h"

namespace qx {

TClipboardTracking ClipboardTracking;

// --- Hex codec ------------------------------------------------------------------

String StrToHexText(StringView text) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  String out;
  out.reserve(text.size() * 4);
  for (char16_t u : text) {
    // Each code unit is split into bytes and the low one goes first, so 0x20AC becomes "AC20".
    const unsigned lo = u & 0xFFu, hi = u >> 8;
    out += kDigits[lo >> 4];
    out += kDigits[lo & 15];
    out += kDigits[hi >> 4];
    out += kDigits[hi & 15];
  }
  return out;
}

String HexTextToStr(StringView hex) {
  String out;
  out.reserve(hex.size() / 4);
  // Takes four digits at a time, so a remainder of one to three is never read. On a bad digit the
  // units decoded so far are returned.
  for (size_t i = 0; i + 4 <= hex.size(); i += 4) {
    int d[4];
    for (int k = 0; k < 4; ++k) {
      d[k] = HexDigitValue(hex[i + k]);
      if (d[k] < 0) return out;
    }
    out += static_cast<char16_t>((d[0] << 4 | d[1]) | (d[2] << 4 | d[3]) << 8);
  }
  return out;
}

// --- Times ------------------------------------------------------------------------

TFormatSettings ClipTimeFormat(const TFormatSettings& user) {
  TFormatSettings fs = user;
  fs.DateSeparator = u'-';
  // The slash in the pattern stands for DateSeparator, so with '-' set above the date comes out
  // with dashes.
  fs.ShortDateFormat = u"yyyy/mm/dd";
  return fs;
}

String ClipTimeText(TDateTime ts, const TFormatSettings& clipFormat) { return DateTimeToStr(ts, clipFormat); }

std::optional<TDateTime> ParseClipTime(StringView text, const TFormatSettings& clipFormat) {
  // The current format is tried first; the fixed clock is a second chance for texts written under
  // other time settings.
  if (auto t = TryStrToDateTime(text, clipFormat)) return t;
  TFormatSettings fixed = clipFormat;
  fixed.TimeSeparator = u':';
  fixed.LongTimeFormat = u"hh:nn:ss";
  return TryStrToDateTime(text, fixed);
}

bool ClipEntryAlive(TDateTime ts, int32_t hours, TDateTime now) {
  // Times count in days, so 12 hours add 0.5. The comparison is strict: an entry that expires
  // exactly at now is gone, and with 0 hours so is one captured at now.
  return ts + double(hours) * 60.0 / 1440.0 > now;
}

// --- File -------------------------------------------------------------------------

TClipSnapshot SnapshotClipHistory(const TClipList& history) {
  TClipSnapshot out;
  out.reserve(static_cast<size_t>(history.Count()));
  for (int i = 0; i < history.Count(); ++i) {
    const TMyClipItem* item = history.Objects(i);
    // An entry without an object has no capture time and gets 0.0, which WriteClipFile treats as
    // long expired under ordinary hours.
    out.push_back({item ? item->clipb : history.Strings(i), item ? item->ts : 0.0});
  }
  return out;
}

bool WriteClipFile(const String& path, const TClipSnapshot& entries, int32_t hours, TDateTime now,
                   const TFormatSettings& clipFormat) {
  const auto ini = TMemIniFile::CreateFast(path);
  int n = 0;
  for (const TClipEntry& e : entries) {
    if (!ClipEntryAlive(e.ts, hours, now)) continue;
    // The number advances only for entries kept, so sections have no gaps; ReadClipFile stops at
    // the first gap and would lose what follows.
    const String section = u"C" + IntToStr(n++);
    // Hex leaves only digits and the letters A to F in the value, so no character of the text can
    // be taken for ini syntax.
    ini->WriteString(section, u"txt", StrToHexText(e.clipb));
    ini->WriteString(section, u"time", StrToHexText(ClipTimeText(e.ts, clipFormat)));
  }
  return ini->UpdateFile();
}

int ReadClipFile(const String& path, TClipList& history, int32_t hours, TDateTime now,
                 const TFormatSettings& clipFormat) {
  const auto ini = TMemIniFile::Create(path);
  int added = 0;
  for (int n = 0;; ++n) {
    const String section = u"C" + IntToStr(n);
    StringList lines;
    ini->ReadSectionValues(section, lines);
    if (lines.empty()) break;
    const auto ts = ParseClipTime(HexTextToStr(ini->ReadString(section, u"time", u"")), clipFormat);
    // A bad or expired entry is skipped without ending the loop, so later sections are still read.
    if (!ts || !ClipEntryAlive(*ts, hours, now)) continue;
    auto item = std::make_unique<TMyClipItem>();
    item->clipb = HexTextToStr(ini->ReadString(section, u"txt", u""));
    item->ts = *ts;
    // The list keeps the text as its string and the item keeps it in clipb, so it is copied before
    // the item is moved in.
    String text = item->clipb;
    history.Add(std::move(text), std::move(item));
    ++added;
  }
  return added;
}

bool TClipHistoryFile::Write(const TClipSnapshot& entries, uint64_t generation, bool sniffer, int32_t hours,
                             bool force, TDateTime now, const TFormatSettings& clipFormat) {
  // A write that is not wanted counts as success, so false is left for a file that could not be
  // written.
  if (!((sniffer && hours > 0) || force)) return true;
  std::lock_guard lock(write_);
  // The check and the write share one lock. If the copy was taken at generation 3 and Clear has
  // made it 4, the file stays untouched.
  if (generation != generation_.load()) return true;  // cleared meanwhile
  return WriteClipFile(path_, entries, hours, now, clipFormat);
}

int TClipHistoryFile::Read(TClipList& history, bool sniffer, int32_t hours, TDateTime now,
                           const TFormatSettings& clipFormat) const {
  if (!sniffer || hours <= 0 || !FileExists(path_)) return 0;
  return ReadClipFile(path_, history, hours, now, clipFormat);
}

uint64_t TClipHistoryFile::Supersede() {
  // Waits for a write in progress to finish; writes that hold an older generation then find it out
  // of date.
  std::lock_guard lock(write_);
  return ++generation_;
}

int TClipHistoryFile::Clear(TClipList& history) {
  const int count = history.Count();
  history.Clear();
  std::lock_guard lock(write_);
  // Raised before the lock is released, so a saver waiting in Write sees the new number and cannot
  // bring the deleted file back.
  ++generation_;
  if (FileExists(path_)) DeleteFileAt(path_);
  return count;
}

// --- Capture -------------------------------------------------------------------------

bool RecordClipboardChange(IClipboardSource& clipboard, TClipList& history, TClipboardTracking& tracking,
                           const TClipCaptureOptions& options, TDateTime now) {
  tracking.LastClipboardChange = now;
  // Without a text format there is nothing to record: the change is only noted.
  if (!clipboard.HasText()) return false;
  tracking.LastClipboardTextTime = now;
  // Cleared before reading, so a failed read leaves an empty text and not the previous one beside
  // the new time.
  tracking.LastClipboardText.clear();
  const auto raw = clipboard.ReadTextRetry(kClipReadPauseMs);
  if (!raw) return false;
  const String text = EncodeLineBreaks(*raw, true);
  tracking.LastClipboardText = text;
  if (!options.clipboardsniffer || options.incognitoClip || clipboard.ExcludedFromHistory()) return false;
  if (!history.IsEmpty()) {
    const int last = history.Count() - 1;
    const TMyClipItem* newest = history.Objects(last);
    // Only the newest entry is compared, so copying A, B, A gives three entries while A, A gives
    // one.
    if ((newest ? newest->clipb : history.Strings(last)) == text) return false;
  }
  auto item = std::make_unique<TMyClipItem>();
  item->clipb = text;
  item->ts = now;
  history.Add(text, std::move(item));
  return true;
}

// --- Context menu -------------------------------------------------------------------------

std::vector<TRegexMenuItem> RegexMenuItems(const TKeywordList& keywords) {
  std::vector<TRegexMenuItem> items;
  for (const auto& w : keywords) {
    // With keyword "x", parameters "r" and comment "c", the caption becomes "RegEx: x -> r (c)";
    // an empty comment leaves out the brackets.
    if (w->disabled || !StartsText(u"$TEXTREGEX", w->command)) continue;
    String caption = u"RegEx: " + w->DefaultKeyword() + u" -> " + w->parameters;
    if (!w->comment.empty()) caption += u" (" + w->comment + u")";
    items.push_back({std::move(caption), w->parameters});
  }
  return items;
}

namespace {
// Gives null for a null object as well as for one of another type, so callers need a single test.
const TMyClipItem* AsClip(const TListObject* o) { return dynamic_cast<const TMyClipItem*>(o); }
}  // namespace

void MakeClipEntryNewest(TClipList& history, const String& clipb) {
  for (int i = 0; i < history.Count(); ++i) {
    const TMyClipItem* entry = history.Objects(i);
    if ((entry ? entry->clipb : history.Strings(i)) == clipb) {
      // Moving keeps the entry's capture time, so using it again does not extend its life. Only
      // the first match is moved.
      history.Move(i, history.Count() - 1);
      return;
    }
  }
}

void ClipCopyToClipboard(const TListObject* contextItem, TClipList& history, IClipMenuHost& host) {
  const TMyClipItem* c = AsClip(contextItem);
  if (!c) return;
  const String clipb = c->clipb;  // the entry may move under c
  // The order changes only once the clipboard has taken the text.
  if (host.SetClipboardText(EncodeLineBreaks(clipb, false))) MakeClipEntryNewest(history, clipb);
}

// When the context item is no clip, the rules are applied to whatever the clipboard already holds.
void ClipApplyRegexItem(const TListObject* contextItem, const String& rules, IClipMenuHost& host) {
  if (const TMyClipItem* c = AsClip(contextItem)) host.SetClipboardText(EncodeLineBreaks(c->clipb, false));
  host.TransformClipboard(rules);
}

void ClipLaunch(const String& contextItemText, IClipMenuHost& host) {
  // Outer blanks and breaks are trimmed first, then inner breaks are removed with nothing in their
  // place: lines "ab" and "cd" run as "abcd".
  const String line = ReplaceAll(Trim(EncodeLineBreaks(contextItemText, false)), u"\r\n", u"");
  host.DoExecute(host.GrabTextFor(line, u"cliplaunch"), host.ShiftHeld());
}

void ClipSelect(const String& contextItemText, IClipMenuHost& host) { host.SetInputTextSelected(contextItemText); }

void TClipHistorySaver::PrepareWrite() {
  // The generation goes with the copy the saver takes now: a clear after
  // this point wins over the saver's write.
  generation_ = file_.Generation();
  // Settings are copied here on the main thread, so WriteClipHistory on the saver thread works
  // from these fields and does not read the globals.
  sniffer_ = Settings.clipboardsniffer;
  hours_ = Settings.clipboardhours;
  clipFormat_ = ClipTimeFormat(FormatSettings());
}

void TClipHistorySaver::WriteClipHistory(const std::vector<TMyClipItem>& entries, bool forc) {
  TClipSnapshot snapshot;
  snapshot.reserve(entries.size());
  for (const TMyClipItem& e : entries) snapshot.push_back({e.clipb, e.ts});
  // The clock is read now and not in PrepareWrite, so expiry is judged at the time of writing,
  // while the generation is still the one taken with the copy.
  file_.Write(snapshot, generation_, sniffer_, hours_, forc, now_(), clipFormat_);
}

}  // namespace qx
