// The notes: one text file edited in the notes window. This unit holds what
// the window does with the file and the settings (open, add a line, save only
// when changed, reload after other programs' writes, find, geometry, the
// "Notes" page's location changes); the window itself is a port.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "store/Setup.h"
#include "support/Text.h"

namespace qx {

inline constexpr char16_t kNotesFileName[] = u"notes.txt";
inline constexpr char16_t kNotesUpdatedText[] = u"Notes updated";
inline String NotesKeptElsewhereText(const String& file) {
  return u"Another program changed the notes while you typed; its text was kept in " + file;
}
inline constexpr char16_t kNotesUndoQuestion[] = u"Do you want to restore notes from last Quorelix startup?";
inline constexpr char16_t kFindPlaceholder[] = u"Find.. [Ctrl+F, F3 next result]";
inline constexpr char16_t kFindNotFound[] = u"Not found.";
inline constexpr char16_t kFindMore[] = u"Found, and more results exist (press F3 for next).";
inline constexpr char16_t kFindNoMore[] = u"Found, and no more results found.";
inline constexpr char16_t kChangeNotesCaption[] = u"Change Notes location";
inline constexpr char16_t kChangeNotesPrompt[] =
    u"Click \"Overwrite\" if want to overwrite the new selected file with current notes.\r\n"
    u"Click \"Discard\" if you want to discard current notes and load content of the new selected file.\r\n"
    u"Click \"Merge\" to merge the current notes with content of the new file.\r\n"
    u"Click \"Cancel\" to not change location.";

// --- Pure rules -------------------------------------------------------------
// Reads a notes file: a byte-order mark decides; without one, text that is
// valid UTF-8 is read as UTF-8 and anything else in the ANSI code page.
std::optional<String> ReadNotesFile(const String& path);
// Writes the lines of text, each followed by CR LF, as UTF-8 with a BOM.
bool WriteNotesFile(const String& path, StringView text);
// The memo's text for a file's text: its lines joined by CR LF.
String NotesMemoText(StringView fileText);
// The hash the notes compare texts by: MD5 of the text's UTF-8 bytes.
String NotesTextHash(StringView text);

// The memo's text with s added as a new last line (addBottom) or first line.
String AddNoteLine(StringView memoText, StringView s, bool addBottom);

struct TNotesGeometry {
  int width = 0;
  int height = 0;
  int top = 0;
  int left = 0;
  bool operator==(const TNotesGeometry&) const = default;
};
// "width,height,top,left" as stored in "notessizepos"; nullopt for empty, "x",
// a count other than four, a part that is no whole number, or a width or
// height below 1 (then the window keeps its default place).
std::optional<TNotesGeometry> ParseNotesSizePos(StringView text);
String FormatNotesSizePos(const TNotesGeometry& g);
// The default place: at the launcher's top left, pulled back onto the screen.
TNotesGeometry DefaultNotesPosition(TNotesGeometry window, int launcherTop, int launcherLeft,
                                    int screenWidth, int screenHeight);

// The find box's search: the last searched text and the 1-based position the
// next search starts at.
struct TNotesFindState {
  String lastText;
  int nextStart = 1;
};
struct TNotesFindResult {
  int caret = -1;   // 0-based position of the hit, -1 when none
  String message;   // the result label
};
TNotesFindResult FindInNotes(TNotesFindState& state, StringView memoText, StringView findText, bool fnext);

// What the font and colour settings make of the memo.
struct TNotesDesign {
  bool clearType = false;
  int32_t textColor = 0;
  int32_t backColor = 0;
  String fontName;
  int32_t fontSize = 0;
  int32_t charset = 0;  // 0 = keep the font's own
};
TNotesDesign NotesDesignOf(const TSettings& s);

// --- Ports -----------------------------------------------------------------
// The notes window as the notes logic drives it.
struct NotesWindowPort {
  virtual ~NotesWindowPort() = default;
  virtual String MemoText() = 0;
  virtual void SetMemoText(const String& text) = 0;
  virtual int MemoLineCount() = 0;
  virtual void ShowNotes() = 0;  // show and bring to the front
  virtual void SetTopmost(bool topmost) = 0;
  virtual bool StayOnTopChecked() = 0;
  virtual void SetStayOnTopChecked(bool checked) = 0;
  virtual TNotesGeometry Geometry() = 0;
  virtual void SetGeometry(const TNotesGeometry& g) = 0;
  virtual void SetFindResult(const String& text) = 0;
  virtual String FindBoxText() = 0;
  // Focuses the memo with the caret at pos (0-based) and nothing selected.
  virtual void PlaceCaret(int pos) = 0;
  virtual void ApplyDesign(const TNotesDesign& design) = 0;
  // The folder monitor: last-write changes of folder, without sub-folders;
  // starting again moves it to the new folder.
  virtual void StartFolderMonitor(const String& folder) = 0;
  virtual void StopFolderMonitor() = 0;
};

class TNotes;

// What the notes need from the rest of the program.
struct NotesHostPort {
  virtual ~NotesHostPort() = default;
  virtual std::unique_ptr<NotesWindowPort> CreateNotesWindow(TNotes& notes) = 0;
  virtual String DataFolder() = 0;  // ends with a separator
  virtual String ExpandPathVariables(const String& text) = 0;
  // The input line shows text, selected.
  virtual void ShowInInput(const String& text) = 0;
  virtual bool ConfirmYesNo(const String& text) = 0;
  virtual int LauncherTop() = 0;
  virtual int LauncherLeft() = 0;
  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;
};

enum class TNotesLocationChoice { Overwrite, Discard, Merge, Cancel };

// --- The notes ------------------------------------------------------------
class TNotes {
 public:
  TNotes(TSettings& settings, NotesHostPort& host);
  ~TNotes();
  TNotes(const TNotes&) = delete;
  TNotes& operator=(const TNotes&) = delete;

  bool WindowExists() const { return window_ != nullptr; }
  NotesWindowPort* Window() const { return window_.get(); }

  // With s: adds it as a line and saves, without showing the window; empty:
  // shows the window. Creates the window on first use.
  void OpenNotes(const String& s);
  // Writes the memo when its text differs from what the file last held, then
  // remembers the geometry. Only while the window exists. False when a write
  // was due and failed (the next trigger tries again).
  bool SaveNotes();
  String GetNotesLocation() const;
  void UpdateNotesDesign();
  void NotesReadSizePos();
  void NotesWriteSizePos();
  void NotesDefaultPosition();

  // The window's handlers.
  void FindText(bool fnext);
  void MonitorNotesStart(const String& f);
  void MonitorNotesStop();
  // A change the folder monitor reported for the item named name.
  void NotesFolderChanged(const String& name);
  void UndoClick();
  void StayOnTopClick(bool checked);

  // Readers elsewhere.
  bool StayOnTopChecked() const { return window_ && window_->StayOnTopChecked(); }
  std::optional<int> MemoLineCount() const;

  // The "Notes" page of the settings dialog.
  void ResetWindowPosition();
  void MonitorBoxClick(bool checked);
  void DefaultLocationBoxClick(bool checked);
  // The folder the "Change" open dialog starts in: the folder of the custom
  // location when it exists, else empty.
  String ChangeDialogStartFolder() const;
  // Carries out the user's choice for the chosen file; true when the location
  // changed (the page then shows the file and unchecks the default box).
  bool ChangeLocation(const String& chosenFile, TNotesLocationChoice choice);

  const String& UndoText() const { return undoText_; }

 private:
  void CreateNotesForm();
  // Loads the notes file into the memo (empty when it is missing).
  void LoadMemo();
  // The memo differs from what was last read from or written to the file.
  bool MemoEdited() const;
  // The file's text (as the memo would show it) differs from what we last
  // read or wrote: another program changed it.
  bool FileChangedElsewhere(const std::optional<String>& fileText) const;
  void KeepTextChangedElsewhere();

  TSettings& settings_;
  NotesHostPort& host_;
  std::unique_ptr<NotesWindowPort> window_;
  String undoText_;
  // The memo's text when it was last loaded or saved, by hash.
  String memoHash_;
  // The file's text (in memo form) when we last read or wrote it, by hash;
  // empty when there was no file, so that the first save creates it.
  String fileHash_;
  TNotesFindState find_;
};

}  // namespace qx
