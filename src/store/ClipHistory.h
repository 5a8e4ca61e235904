// Clipboard history: the capture rules for texts that reach the clipboard, the
// history file "c.dat", clearing, and the actions of the entries' context menu.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "store/GlobalLists.h"
#include "store/KeywordList.h"
#include "store/Workers.h"
#include "support/MyIniFiles.h"
#include "support/Text.h"

namespace qx {

inline constexpr char16_t kClipFileName[] = u"c.dat";

// --- Hex codec of the file ---------------------------------------------------
// Four upper-case digits per UTF-16 code unit, low byte first ("a" -> "6100").
String StrToHexText(StringView text);
// The inverse. Digits that do not complete a code unit are ignored; decoding
// stops before the first group that holds a character that is no hex digit.
String HexTextToStr(StringView hex);

// --- Capture times -------------------------------------------------------------
// The user's date-time settings with the date written "yyyy-mm-dd"; the time
// keeps the user's long time format.
TFormatSettings ClipTimeFormat(const TFormatSettings& user);
// Date, blank, time; the time is left out at exactly midnight.
String ClipTimeText(TDateTime ts, const TFormatSettings& clipFormat);
// Reads a time text written under clipFormat, or, when the user's settings
// have changed since, under a 24-hour "hh:nn:ss" clock.
std::optional<TDateTime> ParseClipTime(StringView text, const TFormatSettings& clipFormat);
// An entry captured at ts is still kept after hours hours at now.
bool ClipEntryAlive(TDateTime ts, int32_t hours, TDateTime now);

// --- The file ---------------------------------------------------------------------
struct TClipEntry {
  String clipb;  // line breaks encoded as "{BR}"
  TDateTime ts = 0;
};
using TClipSnapshot = std::vector<TClipEntry>;

// A copy of the history for a writer on another thread.
TClipSnapshot SnapshotClipHistory(const TClipList& history);

// Writes the entries still alive as sections "C0", "C1", ... in order; an
// empty snapshot writes an empty file. False when the file could not be written.
bool WriteClipFile(const String& path, const TClipSnapshot& entries, int32_t hours, TDateTime now,
                   const TFormatSettings& clipFormat);
// Appends the file's entries that are still alive to history and returns how
// many were appended. Reading stops at the first missing (or empty) section;
// an entry whose time cannot be read is dropped.
int ReadClipFile(const String& path, TClipList& history, int32_t hours, TDateTime now,
                 const TFormatSettings& clipFormat);

// The history file of the data folder. Writes may come from the saver thread;
// clearing the history must win over a write that started before it, or the
// file would come back after the user was told it was deleted.
class TClipHistoryFile {
 public:
  explicit TClipHistoryFile(String path) : path_(std::move(path)) {}
  const String& Path() const { return path_; }

  // Taken together with the snapshot on the main thread.
  uint64_t Generation() const { return generation_.load(); }
  // Writes unless the history was cleared after generation was taken.
  // Nothing to do (and true) unless (sniffer on and hours above 0) or force.
  bool Write(const TClipSnapshot& entries, uint64_t generation, bool sniffer, int32_t hours, bool force,
             TDateTime now, const TFormatSettings& clipFormat);
  int Read(TClipList& history, bool sniffer, int32_t hours, TDateTime now, const TFormatSettings& clipFormat) const;
  // Makes every copy taken before now out of date, so that a saver still
  // writing one leaves the file alone; the generation of what is written next.
  uint64_t Supersede();
  // Forgets every entry and deletes the file; returns the number of entries.
  int Clear(TClipList& history);

 private:
  String path_;
  // Bumped by Clear on the main thread, under write_; the saver compares it
  // under write_ too, so a clear and a write never interleave.
  std::atomic<uint64_t> generation_{0};
  std::mutex write_;  // the main thread's writes and clears, and the saver's writes
};

// Writes the clipboard history file from the saver worker's copy of the
// entries, with the settings and the clear generation taken on the main
// thread as the copy was made.
class TClipHistorySaver final : public ClipSaverPort {
 public:
  TClipHistorySaver(TClipHistoryFile& file, std::function<TDateTime()> now) : file_(file), now_(std::move(now)) {}
  void PrepareWrite() override;
  void WriteClipHistory(const std::vector<TMyClipItem>& entries, bool forc) override;

 private:
  TClipHistoryFile& file_;  // the main form's; written from both threads under its lock
  std::function<TDateTime()> now_;  // called on the saver
  // Written by PrepareWrite on the main thread before a saver starts, read by
  // that saver; the next PrepareWrite waits for its posted end.
  uint64_t generation_ = 0;
  bool sniffer_ = false;
  int32_t hours_ = 0;
  TFormatSettings clipFormat_;
};

inline String ClearedMessage(int count) {
  return u"Quorelix's clipboard history cleared from memory and disk (" + IntToStr(count) + u" items).";
}

// --- Capture ------------------------------------------------------------------------
// What the last clipboard changes were; the engine's text grabbing waits for
// these to move. Main thread only.
struct TClipboardTracking {
  TDateTime LastClipboardChange = 0;
  TDateTime LastClipboardTextTime = 0;
  String LastClipboardText;  // line breaks encoded as "{BR}"
};
extern TClipboardTracking ClipboardTracking;

// The clipboard as the capture sees it.
struct IClipboardSource {
  virtual ~IClipboardSource() = default;
  virtual bool HasText() = 0;
  // The text, read with up to 5 attempts and pause ms between them; nullopt
  // when the clipboard stayed unreadable.
  virtual std::optional<String> ReadTextRetry(int pauseMs) = 0;
  // The owner marked the content as not for monitors or history (password
  // managers do).
  virtual bool ExcludedFromHistory() = 0;
};

inline constexpr int kClipReadPauseMs = 30;

struct TClipCaptureOptions {
  bool clipboardsniffer = true;
  bool incognitoClip = false;  // incognito code "c" applies
};

// One clipboard change: updates the tracking and, when the text is to be kept
// and differs from the newest entry, appends it. True when an entry was
// appended (the caller then starts the saver).
bool RecordClipboardChange(IClipboardSource& clipboard, TClipList& history, TClipboardTracking& tracking,
                           const TClipCaptureOptions& options, TDateTime now);

// --- The entries' context menu ---------------------------------------------------------
inline constexpr int kClipRegexItemTag = 8;

struct TRegexMenuItem {
  String caption;  // "RegEx: name -> rules (comment)"
  String hint;     // the rules
};
// The keyword entries of the clipboard-entry menu and of the command window's
// editor menu: one item per enabled keyword whose command begins with
// "$TEXTREGEX", in list order.
std::vector<TRegexMenuItem> RegexMenuItems(const TKeywordList& keywords);

// What the menu actions need from the windows and the command engine.
struct IClipMenuHost {
  virtual ~IClipMenuHost() = default;
  // False when the clipboard did not take the text.
  virtual bool SetClipboardText(const String& text) = 0;
  // Applies text rules to the clipboard text.
  virtual void TransformClipboard(const String& rules) = 0;
  virtual String GrabTextFor(const String& text, const String& mode) = 0;
  virtual void DoExecute(const String& line, bool elevated) = 0;
  virtual bool ShiftHeld() = 0;
  virtual void SetInputTextSelected(const String& text) = 0;
};

// An entry the program itself put back on the clipboard becomes the newest, as
// a fresh copy of its text would (the program's own writes are not captured).
void MakeClipEntryNewest(TClipList& history, const String& clipb);

// The context item is the object of the entry whose menu was opened.
void ClipCopyToClipboard(const TListObject* contextItem, TClipList& history, IClipMenuHost& host);
void ClipApplyRegexItem(const TListObject* contextItem, const String& rules, IClipMenuHost& host);
void ClipLaunch(const String& contextItemText, IClipMenuHost& host);
void ClipSelect(const String& contextItemText, IClipMenuHost& host);

}  // namespace qx
