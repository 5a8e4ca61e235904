/*
 * Follows clipboard texts through capture, storage on disk and the menu actions on them.
 * RecordClipboardChange() is fed from a scripted clipboard and adds to a TClipList, while the file
 * tests pass texts with their times through WriteClipFile() and ReadClipFile(), both of which drop
 * entries older than the hours kept. TClipHistoryFile adds a generation number, which decides
 * whether a write is still current after a clear or a newer copy. The menu tests log the calls
 * made to a fake host, so the order of effects is checked as well as their content.
 */
#include "store/ClipHistory.h"

#include <gtest/gtest.h>

#include <deque>

#include "common/TempDir.h"
#include "support/TextFile.h"

namespace qx {
namespace {

// Built-in formats: "yyyy/mm/dd" dates and a 24-hour "hh:nn:ss" clock.
TDateTime At(const char16_t* text) {
  // A text that does not parse marks the test as failed but does not stop it; value_or(0) then
  // avoids reading an empty optional.
  const auto t = TryStrToDateTime(text, TFormatSettings{});
  EXPECT_TRUE(t) << ToUtf8(text);
  return t.value_or(0);
}
constexpr double kHour = 1.0 / 24.0;
const TFormatSettings kClipFs = ClipTimeFormat(TFormatSettings{});

TEST(ClipHex, EncodesEachCodeUnitLowByteFirst) {
  struct Case { const char16_t* text; const char16_t* hex; };
  // Each UTF-16 unit becomes four digits with the low byte first: "a" is 0x0061 and gives 6100.
  // U+1F600 needs the surrogate pair D83D DE00, hence 3DD8 followed by 00DE.
  const Case cases[] = {
      {u"abc", u"610062006300"}, {u"", u""}, {u"\u20AC", u"AC20"},
      {u"\U0001F600", u"3DD800DE"}, {u"\r\n", u"0D000A00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrToHexText(c.text), c.hex);
    EXPECT_EQ(HexTextToStr(c.hex), c.text);
  }
  // Decoding takes lower-case digits too, although encoding writes upper-case ones.
  EXPECT_EQ(HexTextToStr(u"ac20"), u"\u20AC");
  EXPECT_EQ(HexTextToStr(u"61006200630"), u"ab");  // an incomplete unit is ignored
  EXPECT_EQ(HexTextToStr(u"6100ZZ006300"), u"a");  // damaged: decoded up to the bad group
  // Four characters are there, but the blank is no hex digit, so the very first group is bad and
  // nothing is decoded.
  EXPECT_EQ(HexTextToStr(u"61 0"), u"");
}

TEST(ClipTime, DateWithDashesAndMidnightWithoutTime) {
  EXPECT_EQ(ClipTimeText(At(u"2024/03/05 15:04:05"), kClipFs), u"2024-03-05 15:04:05");
  // A time of exactly midnight is written as the date alone, so the parser has to take a text
  // without a clock part as midnight.
  EXPECT_EQ(ClipTimeText(At(u"2024/03/05"), kClipFs), u"2024-03-05");
  EXPECT_EQ(ParseClipTime(u"2024-03-05", kClipFs), At(u"2024/03/05"));
  EXPECT_EQ(ParseClipTime(u"2024-03-05 15:04:05", kClipFs), At(u"2024/03/05 15:04:05"));
  // The user's time format changed since the file was written.
  TFormatSettings changed = kClipFs;
  // The stored text keeps its colons while the settings now name a dot, and it must still parse to
  // the same time.
  changed.TimeSeparator = u'.';
  EXPECT_EQ(ParseClipTime(u"2024-03-05 15:04:05", changed), At(u"2024/03/05 15:04:05"));
  EXPECT_FALSE(ParseClipTime(u"yesterday", kClipFs));
}

class ClipFileTest : public ::testing::Test {
 protected:
  qxtest::TempDir dir;
  // Initialised from dir, so dir has to stay declared before it.
  String path = dir.file(u"c.dat");
  TDateTime now = At(u"2024/03/05 12:00:00");

  static TClipSnapshot Entries(std::initializer_list<std::pair<const char16_t*, TDateTime>> list) {
    TClipSnapshot s;
    for (const auto& [text, ts] : list) s.push_back({text, ts});
    return s;
  }
};

TEST_F(ClipFileTest, WritesLiveEntriesInOrderAndReadsThemBack) {
  const TDateTime midnight = At(u"2024/03/05");
  // With 24 hours kept and noon as the current time, "old" is 25 hours old and is dropped, while
  // the other two are 12 hours and 1 hour old and stay.
  const auto entries = Entries({{u"old", now - 25 * kHour}, {u"abc", midnight}, {u"x{BR}y", now - kHour}});
  ASSERT_TRUE(WriteClipFile(path, entries, 24, now, kClipFs));

  const auto bytes = ReadFileBytes(path);
  ASSERT_TRUE(bytes);
  // Sections are numbered by what is written, not by position in the snapshot: the dropped first
  // entry leaves no gap and "abc" becomes C0. A gap would end the reading early. The midnight
  // entry stores only its date.
  const std::string expected = "\xEF\xBB\xBF[C0]\r\ntxt=610062006300\r\ntime=" + ToUtf8(StrToHexText(u"2024-03-05")) +
                               "\r\n\r\n[C1]\r\ntxt=" + ToUtf8(StrToHexText(u"x{BR}y")) + "\r\ntime=" +
                               ToUtf8(StrToHexText(u"2024-03-05 11:00:00")) + "\r\n\r\n";
  EXPECT_EQ(*bytes, expected);

  TClipList history;
  EXPECT_EQ(ReadClipFile(path, history, 24, now, kClipFs), 2);
  ASSERT_EQ(history.Count(), 2);
  EXPECT_EQ(history.Strings(0), u"abc");
  EXPECT_EQ(history.Objects(0)->ts, midnight);
  EXPECT_EQ(history.Objects(1)->clipb, u"x{BR}y");
  // The time has been through text with whole seconds and back, so it is compared with a tolerance
  // for rounding.
  EXPECT_DOUBLE_EQ(history.Objects(1)->ts, now - kHour);

  // With 12 hours kept, an hour later the midnight entry has expired.
  TClipList later;
  // At 13:00 the midnight entry is 13 hours old and over the limit of 12, while the one from 11:00
  // is only 2 hours old. Expiry is thus applied on reading too, not just when the file is written.
  EXPECT_EQ(ReadClipFile(path, later, 12, now + kHour, kClipFs), 1);
  EXPECT_EQ(later.Strings(0), u"x{BR}y");

  // Nothing alive: an empty file.
  ASSERT_TRUE(WriteClipFile(path, entries, 1, now + 10, kClipFs));
  // Times count in days, so "now + 10" is ten days later and every entry is past the one-hour
  // limit. The file is still created and holds just the UTF-8 byte order mark.
  EXPECT_EQ(ReadFileBytes(path).value_or("?"), "\xEF\xBB\xBF");
}

TEST_F(ClipFileTest, ReadingSkipsBadTimesAndStopsAtTheFirstMissingSection) {
  // One hour before the fixture's noon, so entries with this time are within the 2 hours kept
  // below.
  const String t = StrToHexText(u"2024-03-05 11:00:00");
  ASSERT_TRUE(WriteTextFile(path, u"[C0]\r\ntxt=6100\r\ntime=" + t + u"\r\n"
                                  u"[C1]\r\ntxt=6200\r\ntime=" + StrToHexText(u"garbage") + u"\r\n"
                                  u"[C2]\r\ntxt=6300\r\n"
                                  u"[C3]\r\ntxt=6400\r\ntime=" + t + u"\r\n"
                                  u"[C4]\r\n"
                                  u"[C5]\r\ntxt=6500\r\ntime=" + t + u"\r\n"));
  TClipList history;
  // C1 has an unreadable time and C2 has none, so both are skipped and reading goes on to C3. C4
  // has a heading but no keys, which ends the reading, and C5 is not reached although it is valid.
  EXPECT_EQ(ReadClipFile(path, history, 2, now, kClipFs), 2);
  ASSERT_EQ(history.Count(), 2);
  EXPECT_EQ(history.Strings(0), u"a");
  EXPECT_EQ(history.Strings(1), u"d");
}

TEST_F(ClipFileTest, HistoryFileHonoursTheSettingsAndClearingWinsOverAStaleWrite) {
  TClipHistoryFile file(path);
  const auto entries = Entries({{u"a", now}});
  struct Case { bool sniffer; int hours; bool force; bool written; };
  // Without force a file needs both the sniffer and a number of hours above zero. The last case
  // shows force overriding both at once.
  const Case cases[] = {{true, 2, false, true}, {false, 2, false, false}, {true, 0, false, false}, {false, 0, true, true}};
  for (const Case& c : cases) {
    // Removed before each case, so that the file's existence afterwards tells what this one write
    // did.
    DeleteFileAt(path);
    // Write() reports success also when the settings make it write nothing. The time passed is an
    // hour before the entry's own, so the entry has not expired even with 0 hours kept, and the
    // forced last case leaves one entry for the reads below.
    EXPECT_TRUE(file.Write(entries, file.Generation(), c.sniffer, c.hours, c.force, now - kHour, kClipFs));
    EXPECT_EQ(FileExists(path), c.written) << c.sniffer << c.hours << c.force;
  }

  TClipList history;
  EXPECT_EQ(file.Read(history, true, 0, now, kClipFs), 0);  // hours 0: nothing is read
  EXPECT_EQ(file.Read(history, false, 2, now, kClipFs), 0);
  EXPECT_EQ(file.Read(history, true, 2, now, kClipFs), 1);

  // Together with the entry just read these make the three that Clear() has to report.
  history.Add(u"b", std::make_unique<TMyClipItem>());
  history.Add(u"c", std::make_unique<TMyClipItem>());
  // Taken before the clear, as a saver would do along with its snapshot; Clear() makes this number
  // stale.
  const uint64_t before = file.Generation();
  EXPECT_EQ(file.Clear(history), 3);
  EXPECT_TRUE(history.IsEmpty());
  EXPECT_FALSE(FileExists(path));
  EXPECT_EQ(ClearedMessage(3), u"Quorelix's clipboard history cleared from memory and disk (3 items).");
  // A saver that took its snapshot before the clear must not bring the file back.
  EXPECT_TRUE(file.Write(entries, before, true, 2, false, now, kClipFs));
  EXPECT_FALSE(FileExists(path));
  // With the current generation even an empty list creates the file, so it was the stale number
  // that held back the write above.
  EXPECT_TRUE(file.Write({}, file.Generation(), true, 2, false, now, kClipFs));
  EXPECT_TRUE(FileExists(path));

  // The close's final copy supersedes a saver's older one, which then writes nothing.
  const uint64_t saverCopy = file.Generation();
  ASSERT_TRUE(file.Write(entries, file.Supersede(), true, 2, false, now, kClipFs));
  const std::string final = ReadFileBytes(path).value_or("");
  EXPECT_TRUE(file.Write({}, saverCopy, true, 2, false, now, kClipFs));
  // The refused write carried an empty list; had it gone through, only the byte order mark would
  // be left here.
  EXPECT_EQ(ReadFileBytes(path).value_or(""), final);
}

// A clipboard that hands out a scripted sequence of contents.
struct FakeClipboard : IClipboardSource {
  struct Content {
    std::optional<String> text;  // nullopt: no text format
    bool unreadable = false;
    bool excluded = false;
  };
  std::deque<Content> queue;
  Content current;
  std::vector<int> pauses;
  // Needs a non-empty queue, since front() on an empty deque is undefined; the capture loop checks
  // for that first.
  void Next() {
    current = queue.front();
    queue.pop_front();
  }
  bool HasText() override { return current.text.has_value(); }
  // The pause is noted before the outcome is decided, so failed reads are checked for their pause
  // as well.
  std::optional<String> ReadTextRetry(int pauseMs) override {
    pauses.push_back(pauseMs);
    if (current.unreadable) return std::nullopt;
    return current.text;
  }
  bool ExcludedFromHistory() override { return current.excluded; }
};

TEST(ClipCapture, RecordsChangedTextsOnly) {
  using C = FakeClipboard::Content;
  struct Case {
    const char* name;
    std::vector<C> changes;
    TClipCaptureOptions options;
    StringList recorded;
    const char16_t* lastText;
  };
  // A text that could be read becomes the last text even when it is not recorded, as with
  // incognito, the sniffer off or an owner that opted out. No text, or a clipboard that stays
  // unreadable, leaves the last text empty.
  const Case cases[] = {
      {"same text twice", {C{u"A"}, C{u"A"}}, {}, {u"A"}, u"A"},
      {"A B A", {C{u"A"}, C{u"B"}, C{u"A"}}, {}, {u"A", u"B", u"A"}, u"A"},
      {"case counts", {C{u"a"}, C{u"A"}}, {}, {u"a", u"A"}, u"A"},
      {"empty text", {C{u""}}, {}, {u""}, u""},
      {"line breaks", {C{u"x\r\ny\nz"}}, {}, {u"x{BR}y{BR}z"}, u"x{BR}y{BR}z"},
      {"incognito", {C{u"A"}}, {true, true}, {}, u"A"},
      {"sniffer off", {C{u"A"}}, {false, false}, {}, u"A"},
      {"owner opted out", {C{u"secret", false, true}}, {}, {}, u"secret"},
      {"no text", {C{std::nullopt}}, {}, {}, u""},
      {"held open", {C{u"A", true}}, {}, {}, u""},
  };
  for (const Case& c : cases) {
    FakeClipboard clip;
    clip.queue.assign(c.changes.begin(), c.changes.end());
    TClipList history;
    TClipboardTracking tracking;
    TDateTime now = 100;
    int appended = 0;
    while (!clip.queue.empty()) {
      clip.Next();
      // The clock moves on by one for each change, so the check on LastClipboardChange below shows
      // that the last change was counted even if it had no readable text.
      appended += RecordClipboardChange(clip, history, tracking, c.options, now += 1) ? 1 : 0;
    }
    ASSERT_EQ(history.Count(), int(c.recorded.size())) << c.name;
    EXPECT_EQ(appended, history.Count()) << c.name;
    for (int i = 0; i < history.Count(); ++i) {
      EXPECT_EQ(history.Strings(i), c.recorded[i]) << c.name;
      EXPECT_EQ(history.Objects(i)->clipb, c.recorded[i]) << c.name;
    }
    EXPECT_EQ(tracking.LastClipboardText, c.lastText) << c.name;
    EXPECT_EQ(tracking.LastClipboardChange, now) << c.name;
    for (int p : clip.pauses) EXPECT_EQ(p, kClipReadPauseMs);
  }
}

TEST(ClipCapture, TimesOfChangesWithAndWithoutText) {
  FakeClipboard clip;
  TClipList history;
  TClipboardTracking tracking;
  clip.current = {u"A"};
  RecordClipboardChange(clip, history, tracking, {}, 5);
  EXPECT_EQ(history.Objects(0)->ts, 5);
  clip.current = {std::nullopt};
  RecordClipboardChange(clip, history, tracking, {}, 7);
  EXPECT_EQ(tracking.LastClipboardChange, 7);
  // The change without text moved only the time of the last change; the last text and its time
  // still belong together.
  EXPECT_EQ(tracking.LastClipboardTextTime, 5);
  EXPECT_EQ(tracking.LastClipboardText, u"A");
}

TEST(ClipMenu, RegexItemsComeFromEnabledTextRuleKeywords) {
  TKeywordList words;
  auto add = [&](const char16_t* names, const char16_t* command, const char16_t* params, const char16_t* comment,
                 bool disabled) {
    auto w = std::make_unique<TExeWord>();
    w->keywords = names;
    w->command = command;
    w->parameters = params;
    w->comment = comment;
    w->disabled = disabled;
    words.Add(std::move(w));
  };
  add(u"upper,up", u"$TEXTREGEX$", u"/a/b/", u"", false);
  add(u"plain", u"notepad.exe", u"", u"", false);
  add(u"lower", u"$textregex rules$", u"/x/y/", u"tidy", false);
  add(u"off", u"$TEXTREGEX$", u"/z/", u"", true);
  // The command is matched ignoring case and may carry more text before the closing "$". "plain"
  // is no text rule and "off" is disabled, so two of the four words remain. The caption uses only
  // the first keyword, "upper" out of "upper,up".
  const auto items = RegexMenuItems(words);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].caption, u"RegEx: upper -> /a/b/");
  EXPECT_EQ(items[0].hint, u"/a/b/");
  EXPECT_EQ(items[1].caption, u"RegEx: lower -> /x/y/ (tidy)");
}

struct FakeMenuHost : IClipMenuHost {
  // All host calls share this one log, so comparing it also checks the order between different
  // kinds of call.
  StringList log;
  bool shift = false;
  bool clipboardTakes = true;
  bool SetClipboardText(const String& text) override {
    log.push_back(u"clip:" + text);
    return clipboardTakes;
  }
  void TransformClipboard(const String& rules) override { log.push_back(u"rules:" + rules); }
  String GrabTextFor(const String& text, const String& mode) override {
    log.push_back(u"grab:" + mode + u":" + text);
    // The brackets mark the text as processed, so the log shows that the grabbed result is
    // executed and not the original text.
    return u"<" + text + u">";
  }
  void DoExecute(const String& line, bool elevated) override {
    log.push_back(u"exec:" + line + (elevated ? u":runas" : u""));
  }
  bool ShiftHeld() override { return shift; }
  void SetInputTextSelected(const String& text) override { log.push_back(u"input:" + text); }
};

// "Copy to Clipboard" of an older entry makes it the newest, as a fresh copy
// of its text would; a clipboard that refused the text leaves the order.
TEST(ClipMenu, CopyToClipboardMakesTheEntryTheNewest) {
  TClipList history;
  for (const char16_t* text : {u"old", u"middle", u"new"}) {
    auto item = std::make_unique<TMyClipItem>();
    item->clipb = text;
    history.Add(text, std::move(item));
  }
  auto order = [&] {
    StringList out;
    for (int i = 0; i < history.Count(); ++i) out.push_back(history.Objects(i)->clipb);
    return out;
  };
  FakeMenuHost host;
  host.clipboardTakes = false;
  ClipCopyToClipboard(history.Objects(0), history, host);
  EXPECT_EQ(order(), (StringList{u"old", u"middle", u"new"}));
  host.clipboardTakes = true;
  // The refused copy left the order alone, so index 0 is still "old"; this time it moves to the
  // end, where the newest entry stands.
  ClipCopyToClipboard(history.Objects(0), history, host);
  EXPECT_EQ(order(), (StringList{u"middle", u"new", u"old"}));
  EXPECT_EQ(host.log.back(), u"clip:old");
}

TEST(ClipMenu, ActionsRestoreLineBreaksAndOnlyActOnClipEntries) {
  TMyClipItem clip;
  clip.clipb = u"one{BR}two";
  TMySimpleItem other;
  FakeMenuHost host;

  TClipList history;
  // The history is empty, so the entry is not part of it; its text must still reach the clipboard.
  ClipCopyToClipboard(&clip, history, host);
  ClipCopyToClipboard(&other, history, host);
  ClipCopyToClipboard(nullptr, history, host);
  ClipApplyRegexItem(&clip, u"/o/0/", host);
  // An item that is no clip entry puts nothing on the clipboard, yet the rules still run on
  // whatever is there. For the clip entry above, its text is put there first.
  ClipApplyRegexItem(&other, u"/t/T/", host);
  // Launching removes the line break marks and trims the ends, giving "gothere", where copying
  // turns the marks into real line breaks. ClipSelect() below leaves them as they are.
  ClipLaunch(u"  go{BR}there  ", host);
  host.shift = true;
  ClipLaunch(u"x", host);
  ClipSelect(u"one{BR}two", host);
  const StringList expected = {
      u"clip:one\r\ntwo", u"clip:one\r\ntwo", u"rules:/o/0/", u"rules:/t/T/",
      u"grab:cliplaunch:gothere", u"exec:<gothere>", u"grab:cliplaunch:x", u"exec:<x>:runas",
      u"input:one{BR}two",
  };
  EXPECT_EQ(host.log, expected);
}

}  // namespace
}  // namespace qx
