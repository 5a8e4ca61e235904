#include "settings/Notes.h"

#include "settings/Md5.h"
#include "support/TextFile.h"

namespace qx {

namespace {

size_t LastSeparator(StringView path) { return path.find_last_of(u"\\/"); }

String FolderPart(StringView path) {
  const size_t i = LastSeparator(path);
  return i == StringView::npos ? String() : String(path.substr(0, i + 1));
}

String NamePart(StringView path) {
  const size_t i = LastSeparator(path);
  return String(i == StringView::npos ? path : path.substr(i + 1));
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view b) {
  size_t i = 0;
  while (i < b.size()) {
    const auto c = static_cast<unsigned char>(b[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int n;
    unsigned min;
    unsigned cp;
    if ((c & 0xE0) == 0xC0) {
      n = 1, min = 0x80, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2, min = 0x800, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3, min = 0x10000, cp = c & 0x07;
    } else {
      return false;
    }
    if (i + static_cast<size_t>(n) >= b.size()) return false;
    for (int k = 1; k <= n; ++k) {
      const auto d = static_cast<unsigned char>(b[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<size_t>(n) + 1;
  }
  return true;
}

}  // namespace

// --- Pure rules -------------------------------------------------------------

std::optional<String> ReadNotesFile(const String& path) {
  const auto bytes = ReadFileBytes(path);
  if (!bytes) return std::nullopt;
  const std::string_view b = *bytes;
  const bool bom = (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") ||
                   (b.size() >= 2 && (b.substr(0, 2) == "\xFF\xFE" || b.substr(0, 2) == "\xFE\xFF"));
  // Without a mark, UTF-8 is far more likely today than the ANSI code page;
  // reading it as ANSI would garble it and the next save would keep the damage.
  if (!bom && IsValidUtf8(b)) return FromUtf8(b);
  return DecodeText(b);
}

bool WriteNotesFile(const String& path, StringView text) {
  // Beside the target first: a folder monitor never reads a half-written file.
  return WriteFileAtomic(path, EncodeText(JoinLines(SplitLines(text)), TextEncoding::Utf8Bom));
}

String NotesMemoText(StringView fileText) { return Join(SplitLines(fileText), u"\r\n"); }

String NotesTextHash(StringView text) { return Md5Hex(ToUtf8(text)); }

String AddNoteLine(StringView memoText, StringView s, bool addBottom) {
  StringList lines = SplitLines(memoText);
  if (addBottom)
    lines.emplace_back(s);
  else
    lines.insert(lines.begin(), String(s));
  return Join(lines, u"\r\n");
}

std::optional<TNotesGeometry> ParseNotesSizePos(StringView text) {
  if (text.empty() || text == u"x") return std::nullopt;
  const StringList parts = Split(text, u",");
  if (parts.size() != 4) return std::nullopt;
  int v[4];
  for (int i = 0; i < 4; ++i) {
    const auto n = TryStrToInt(Trim(parts[static_cast<size_t>(i)]));
    if (!n) return std::nullopt;
    v[i] = *n;
  }
  if (v[0] < 1 || v[1] < 1) return std::nullopt;
  return TNotesGeometry{v[0], v[1], v[2], v[3]};
}

String FormatNotesSizePos(const TNotesGeometry& g) {
  return IntToStr(g.width) + u"," + IntToStr(g.height) + u"," + IntToStr(g.top) + u"," + IntToStr(g.left);
}

TNotesGeometry DefaultNotesPosition(TNotesGeometry w, int launcherTop, int launcherLeft, int screenWidth,
                                    int screenHeight) {
  w.top = launcherTop;
  w.left = launcherLeft;
  if (w.top + w.height > screenHeight) w.top = screenHeight - w.height - 50;
  if (w.left + w.width > screenWidth) w.left = screenWidth - w.width - 20;
  return w;
}

TNotesFindResult FindInNotes(TNotesFindState& state, StringView memoText, StringView findText, bool fnext) {
  if (findText != state.lastText || !fnext) state.nextStart = 1;
  state.lastText = String(findText);
  TNotesFindResult r;
  const String hay = LowerCase(memoText);
  const String needle = LowerCase(findText);
  const size_t from = static_cast<size_t>(state.nextStart - 1);
  const size_t p = needle.empty() || from > hay.size() ? String::npos : hay.find(needle, from);
  if (p == String::npos) {
    r.message = kFindNotFound;
    state.nextStart = 1;
    return r;
  }
  r.caret = static_cast<int>(p);
  state.nextStart = static_cast<int>(p) + 2;  // 1-based hit + 1
  if (hay.find(needle, p + 1) != String::npos) {
    r.message = kFindMore;
  } else {
    r.message = kFindNoMore;
    state.nextStart = 1;
  }
  return r;
}

TNotesDesign NotesDesignOf(const TSettings& s) {
  return TNotesDesign{s.notescleartype, s.notestextcolor, s.notestextbackcolor,
                      s.notesfontname,  s.notesfontsize,  s.notesfontcharset};
}

// --- The notes ------------------------------------------------------------

TNotes::TNotes(TSettings& settings, NotesHostPort& host) : settings_(settings), host_(host) {}

TNotes::~TNotes() {
  // Destroying the window deactivates it; with window_ already empty its
  // save-on-deactivate finds nothing to do instead of a half-destroyed window.
  auto window = std::move(window_);
}

String TNotes::GetNotesLocation() const {
  if (!settings_.noteslocation.empty()) return host_.ExpandPathVariables(settings_.noteslocation);
  return host_.DataFolder() + kNotesFileName;
}

void TNotes::LoadMemo() {
  const auto text = ReadNotesFile(GetNotesLocation());
  const String memo = text ? NotesMemoText(*text) : String();
  window_->SetMemoText(memo);
  memoHash_ = NotesTextHash(memo);
  fileHash_ = text ? memoHash_ : String();
}

bool TNotes::MemoEdited() const { return window_ && NotesTextHash(window_->MemoText()) != memoHash_; }

bool TNotes::FileChangedElsewhere(const std::optional<String>& fileText) const {
  const String h = fileText ? NotesTextHash(NotesMemoText(*fileText)) : String();
  return h != fileHash_;
}

void TNotes::CreateNotesForm() {
  window_ = host_.CreateNotesWindow(*this);
  NotesDefaultPosition();
  LoadMemo();
  MonitorNotesStart(GetNotesLocation());
  undoText_ = window_->MemoText();
  window_->SetStayOnTopChecked(settings_.notesstayontop);
  NotesReadSizePos();
  window_->SetFindResult(String());
}

void TNotes::OpenNotes(const String& s) {
  if (!window_) CreateNotesForm();
  if (!window_) return;
  if (!s.empty()) {
    // Another program may have changed the file since we read it; adding to
    // the old text would silently throw those changes away.
    if (!MemoEdited()) {
      const String loc = GetNotesLocation();
      const auto text = ReadNotesFile(loc);
      if (text && FileChangedElsewhere(text)) LoadMemo();
    }
    window_->SetMemoText(AddNoteLine(window_->MemoText(), s, settings_.notesaddbottom));
    SaveNotes();
    host_.ShowInInput(kNotesUpdatedText);
    return;
  }
  window_->ShowNotes();
  if (window_->StayOnTopChecked()) window_->SetTopmost(true);
  UpdateNotesDesign();
}

// The notes file as another program left it, when it changed since it was read
// or written here while the window held typing of its own: it is kept beside
// the notes ("notes.txt.other", then "notes.txt.other2", ...) before the
// window's text replaces it, and the user is told where.
void TNotes::KeepTextChangedElsewhere() {
  const String loc = GetNotesLocation();
  const auto onDisk = ReadNotesFile(loc);
  if (!onDisk || !FileChangedElsewhere(onDisk)) return;
  for (int n = 1; n < 1000; ++n) {
    const String kept = loc + u".other" + (n == 1 ? String() : IntToStr(n));
    if (FileExists(kept)) continue;
    if (WriteNotesFile(kept, NotesMemoText(*onDisk))) host_.ShowInInput(NotesKeptElsewhereText(kept));
    return;
  }
}

bool TNotes::SaveNotes() {
  if (!window_) return true;
  bool ok = true;
  const String text = window_->MemoText();
  const String h = NotesTextHash(text);
  if (h != memoHash_ || fileHash_.empty()) {
    KeepTextChangedElsewhere();
    if (WriteNotesFile(GetNotesLocation(), text)) {
      memoHash_ = h;
      fileHash_ = NotesTextHash(NotesMemoText(text));
    } else {
      ok = false;
    }
  }
  NotesWriteSizePos();
  return ok;
}

void TNotes::UpdateNotesDesign() {
  if (window_) window_->ApplyDesign(NotesDesignOf(settings_));
}

void TNotes::NotesReadSizePos() {
  if (!window_) return;
  if (const auto g = ParseNotesSizePos(settings_.notessizepos)) window_->SetGeometry(*g);
}

void TNotes::NotesWriteSizePos() {
  if (settings_.notessizepos.empty() || !window_) return;
  settings_.notessizepos = FormatNotesSizePos(window_->Geometry());
}

void TNotes::NotesDefaultPosition() {
  if (!window_) return;
  window_->SetGeometry(DefaultNotesPosition(window_->Geometry(), host_.LauncherTop(), host_.LauncherLeft(),
                                            host_.ScreenWidth(), host_.ScreenHeight()));
}

void TNotes::FindText(bool fnext) {
  if (!window_) return;
  const TNotesFindResult r = FindInNotes(find_, window_->MemoText(), window_->FindBoxText(), fnext);
  if (r.caret >= 0) window_->PlaceCaret(r.caret);
  window_->SetFindResult(r.message);
}

void TNotes::MonitorNotesStart(const String& f) {
  if (!settings_.notesmonitor || !window_) return;
  window_->StartFolderMonitor(FolderPart(f));
}

void TNotes::MonitorNotesStop() {
  if (window_) window_->StopFolderMonitor();
}

void TNotes::NotesFolderChanged(const String& name) {
  if (!window_) return;
  const String loc = GetNotesLocation();
  if (name != NamePart(loc)) return;
  const auto text = ReadNotesFile(loc);
  // A vanished or unreadable file keeps what the memo shows; our own writes
  // leave the file as we last wrote it and change nothing.
  if (!text || !FileChangedElsewhere(text)) return;
  // Unsaved typing is kept rather than replaced by the other program's text.
  if (MemoEdited()) return;
  const String undo = undoText_;
  LoadMemo();
  undoText_ = undo;
}

void TNotes::UndoClick() {
  if (!window_) return;
  if (host_.ConfirmYesNo(kNotesUndoQuestion)) window_->SetMemoText(undoText_);
}

void TNotes::StayOnTopClick(bool checked) {
  if (window_) window_->SetTopmost(checked);
  settings_.notesstayontop = checked;
}

std::optional<int> TNotes::MemoLineCount() const {
  if (!window_) return std::nullopt;
  return window_->MemoLineCount();
}

// --- The "Notes" page ---------------------------------------------------------

void TNotes::ResetWindowPosition() {
  NotesDefaultPosition();
  if (!settings_.notessizepos.empty()) settings_.notessizepos = u"x";
}

void TNotes::MonitorBoxClick(bool checked) {
  settings_.notesmonitor = checked;
  if (!window_) return;
  if (checked)
    MonitorNotesStart(GetNotesLocation());
  else
    MonitorNotesStop();
}

void TNotes::DefaultLocationBoxClick(bool checked) {
  MonitorNotesStop();
  if (checked && !settings_.noteslocation.empty()) {
    SaveNotes();
    // An unreadable custom file must not replace the default notes with nothing.
    if (const auto text = ReadNotesFile(GetNotesLocation()))
      WriteNotesFile(host_.DataFolder() + kNotesFileName, *text);
  }
  settings_.noteslocation.clear();
  if (window_) MonitorNotesStart(GetNotesLocation());
}

String TNotes::ChangeDialogStartFolder() const {
  if (settings_.noteslocation.empty()) return String();
  const String folder = FolderPart(GetNotesLocation());
  return !folder.empty() && DirectoryExists(folder) ? folder : String();
}

bool TNotes::ChangeLocation(const String& chosenFile, TNotesLocationChoice choice) {
  if (choice == TNotesLocationChoice::Cancel || chosenFile.empty()) return false;
  MonitorNotesStop();
  const String oldLocation = GetNotesLocation();
  auto giveUp = [&] {
    if (window_) MonitorNotesStart(oldLocation);
    return false;
  };

  if (choice == TNotesLocationChoice::Discard) {
    settings_.noteslocation = chosenFile;
  } else {
    SaveNotes();
    // A notes file that exists but cannot be read, or (for Merge) a chosen
    // file that cannot be read, stops the change: writing on would destroy text.
    const auto current = ReadNotesFile(oldLocation);
    if (!current && FileExists(oldLocation)) return giveUp();
    String text = current ? NotesMemoText(*current) : String();
    if (choice == TNotesLocationChoice::Merge) {
      const auto former = ReadNotesFile(chosenFile);
      if (!former && FileExists(chosenFile)) return giveUp();
      text += u"\r\n";
      text += former.value_or(String());
    }
    if (!WriteNotesFile(chosenFile, text)) return giveUp();
    settings_.noteslocation = chosenFile;
  }
  if (window_) {
    LoadMemo();
    MonitorNotesStart(GetNotesLocation());
  }
  return true;
}

}  // namespace qx
