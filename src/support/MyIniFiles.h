// The one reader and writer of every INI-like file (settings, clipboard history,
// skins, keyword exchange files, the report): sections of lines held in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/Text.h"

namespace qx {

// Days since 1899-12-30; the fraction is the time of day.
using TDateTime = double;

// Date and time text of the typed INI values. The Windows layer installs the
// user's formats; the built-in ones are year-first with a 24-hour clock.
// Format tokens: d dd m mm yy yyyy h hh n nn s ss AMPM, "/" and ":" stand for
// the separators, text in quotes is literal.
struct TFormatSettings {
  char16_t DateSeparator = u'/';
  char16_t TimeSeparator = u':';
  String ShortDateFormat = u"yyyy/mm/dd";
  String LongTimeFormat = u"hh:nn:ss";
  String TimeAMString = u"AM";
  String TimePMString = u"PM";
};
TFormatSettings FormatSettings();
void SetFormatSettings(const TFormatSettings& fs);
// The formats for the user's locale, from its short-date and long-time
// pictures (the system's letters: d M y, H h m s t, text in single quotes)
// and its AM and PM texts. A picture whose dates or times would not read back
// what was written (names of months or days, text between the numbers) keeps
// the built-in format for that part.
TFormatSettings FormatSettingsFromLocale(StringView shortDatePicture, StringView timePicture, StringView am,
                                         StringView pm);

String DateToStr(TDateTime v, const TFormatSettings& fs = FormatSettings());
String TimeToStr(TDateTime v, const TFormatSettings& fs = FormatSettings());
// Date, a blank and the time; the time is left out when it is exactly midnight.
String DateTimeToStr(TDateTime v, const TFormatSettings& fs = FormatSettings());
std::optional<TDateTime> TryStrToDate(StringView s, const TFormatSettings& fs = FormatSettings());
std::optional<TDateTime> TryStrToTime(StringView s, const TFormatSettings& fs = FormatSettings());
std::optional<TDateTime> TryStrToDateTime(StringView s, const TFormatSettings& fs = FormatSettings());

// A byte buffer with a position, the target and source of the binary values.
struct TBytesStream {
  std::string Data;
  size_t Position = 0;
};

// An integer value as ReadInteger reads it ("0x" for hexadecimal).
int32_t IniInteger(StringView s, int32_t def);

class TCustomIniFile {
 public:
  explicit TCustomIniFile(String fileName) : FFileName(std::move(fileName)) {}
  virtual ~TCustomIniFile() = default;
  TCustomIniFile(const TCustomIniFile&) = delete;
  TCustomIniFile& operator=(const TCustomIniFile&) = delete;

  const String& FileName() const { return FFileName; }

  virtual String ReadString(StringView section, StringView ident, StringView def) const = 0;
  virtual void WriteString(StringView section, StringView ident, StringView value) = 0;
  virtual int32_t ReadInteger(StringView section, StringView ident, int32_t def) const;
  virtual void WriteInteger(StringView section, StringView ident, int32_t value);
  virtual bool ReadBool(StringView section, StringView ident, bool def) const;
  virtual void WriteBool(StringView section, StringView ident, bool value);
  // Decodes the hex value into the stream at its position, which is kept;
  // returns the number of bytes decoded.
  virtual size_t ReadBinaryStream(StringView section, StringView ident, TBytesStream& value) const;
  virtual TDateTime ReadDate(StringView section, StringView ident, TDateTime def) const;
  virtual TDateTime ReadDateTime(StringView section, StringView ident, TDateTime def) const;
  virtual double ReadFloat(StringView section, StringView ident, double def) const;
  virtual TDateTime ReadTime(StringView section, StringView ident, TDateTime def) const;
  // Writes the bytes from the stream's position to its end.
  virtual void WriteBinaryStream(StringView section, StringView ident, const TBytesStream& value);
  virtual void WriteDate(StringView section, StringView ident, TDateTime value);
  virtual void WriteDateTime(StringView section, StringView ident, TDateTime value);
  virtual void WriteFloat(StringView section, StringView ident, double value);
  virtual void WriteTime(StringView section, StringView ident, TDateTime value);
  virtual void ReadSection(StringView section, StringList& strings) const = 0;
  virtual void ReadSections(StringList& strings) const = 0;
  virtual void ReadSectionValues(StringView section, StringList& strings) const = 0;
  virtual void EraseSection(StringView section) = 0;
  virtual void DeleteKey(StringView section, StringView ident) = 0;
  // Saves the whole file; false when it could not be written (the old file,
  // if any, is then left as it was).
  [[nodiscard]] virtual bool UpdateFile() = 0;

  bool ValueExists(StringView section, StringView ident) const;

 protected:
  String FFileName;
};

// Normal mode: loads a file and supports lookups. Every lookup by name, of a
// section or of a key, ignores case and finds the LAST one of that name.
// Fast-write mode: an append-only writer that produces a whole file in one pass.
class TMemIniFile : public TCustomIniFile {
 public:
  explicit TMemIniFile(String fileName);
  static std::unique_ptr<TMemIniFile> Create(String fileName);
  static std::unique_ptr<TMemIniFile> CreateFast(String fileName);
  ~TMemIniFile() override;

  bool FastWrite() const { return FFastWrite; }
  // False when the named file exists but could not be read.
  bool LoadOk() const { return FLoadOk; }
  // What the text just loaded holds: nothing but blanks, settings, or text that is no settings
  // (no section in it, or a NUL character: a file of another kind read as text). Meaningful only
  // before the first change of the store.
  enum class TLoadedKind { Empty, Settings, NotSettings };
  TLoadedKind LoadedKind() const;

  String ReadString(StringView section, StringView ident, StringView def) const override;
  void WriteString(StringView section, StringView ident, StringView value) override;
  void ReadSection(StringView section, StringList& strings) const override;
  void ReadSections(StringList& strings) const override;
  void ReadSectionValues(StringView section, StringList& strings) const override;
  // Each line of the section as ReadSectionValues gives it, without copies;
  // the text is valid during the call only.
  void ForEachSectionValue(StringView section, const std::function<void(StringView)>& each) const;
  void EraseSection(StringView section) override;
  void DeleteKey(StringView section, StringView ident) override;
  [[nodiscard]] bool UpdateFile() override;

  // The sections in the turns of a reader that walks ReadSections' names and,
  // for each, reads the last section of that name and erases it: in file
  // order, each name's sections last first. The store is not changed; the
  // positions are for the two readers below.
  std::vector<uint32_t> SectionsInReadingTurns() const;
  StringView SectionNameAt(uint32_t section) const { return FSections[section].name; }
  // ReadString of the section at a position.
  std::optional<StringView> ValueAt(uint32_t section, StringView ident) const;

  // Loads the named file again (an empty store when there is none); false when
  // the file exists but could not be read.
  bool ReloadFromFile();
  void Rename(String fileName, bool reload);
  void Clear();
  // Replaces the whole store with the given file text, read as a file is.
  void SetText(String text);
  // The file text exactly as UpdateFile saves it.
  String Text() const;
  // Keyword sections "W0", "W1", ... are all saved as "[W]".
  void MyFlattenSections();
  // History and pinned texts: CR LF becomes "{BR}" (an existing "{BR}" then
  // becomes "{\BR}"). A lone CR or LF counts as a line break too.
  void WriteMultiLineString(StringView section, StringView ident, StringView value);

 // Normal mode: every line's text, "name=value" or a line without "=", is a
  // range of FText; sections hold their lines as ranges of FLineTable as they
  // were loaded, and a section changed later takes its own copy of them.
  // Lines hold no text of their own, so a file of many thousand sections
  // loads into a few large blocks.
  struct Line {
    uint32_t at = 0;    // in FText
    uint32_t size = 0;
    uint32_t name = 0;  // length of the name (the text before "="), kNoName without "="
  };
  static constexpr uint32_t kNoName = 0xFFFFFFFF;
  // Positions of names that ignore case, kept apart from the names: the
  // names are looked up in FText through the positions.
  class NameTable {
   public:
    static constexpr uint32_t kEmpty = 0xFFFFFFFF, kGone = 0xFFFFFFFE;
    struct Slot {
      uint32_t hash = 0;
      uint32_t value = kEmpty;
    };
    static uint32_t Hash(StringView name);
    void Clear() {
      FSlots.clear();
      FUsed = 0;
    }
    // The slot of name, or nullptr; nameOf gives the name at a stored value.
    template <class NameOf>
    Slot* Find(StringView name, uint32_t hash, NameOf nameOf) const;
    // Sets name's value, adding it when it is new.
    template <class NameOf>
    void Set(StringView name, uint32_t value, NameOf nameOf);

   private:
    void Grow();
    mutable std::vector<Slot> FSlots;
    size_t FUsed = 0;  // slots ever filled, those of removed names included
  };
  // What a section changed after loading or searched by key holds besides.
  struct SectionExtra {
    std::vector<Line> own;  // its lines, once they have left FLineTable
    NameTable keys;         // large sections only
    bool keysValid = false;
  };
  // Kept small: a settings file holds a section for each keyword.
  struct Section {
    String name;
    uint32_t first = 0, count = 0;  // lines in FLineTable while not owned
    uint32_t previous = kNoName;    // the section of the same name before this one
    bool owned = false;             // lines in extra->own instead
    bool erased = false;
    mutable std::unique_ptr<SectionExtra> extra;
    SectionExtra& Extra() const {
      if (!extra) extra = std::make_unique<SectionExtra>();
      return *extra;
    }
  };

  TMemIniFile(String fileName, bool fast);
  void LoadText(String text);
  const Line* LinesOf(const Section& sec) const {
    return sec.owned ? sec.extra->own.data() : FLineTable.data() + sec.first;
  }
  size_t CountOf(const Section& sec) const { return sec.owned ? sec.extra->own.size() : sec.count; }
  StringView TextOf(const Line& line) const { return StringView(FText).substr(line.at, line.size); }
  StringView NameOfLine(const Line& line) const {
    return StringView(FText).substr(line.at, line.name == kNoName ? 0 : line.name);
  }
  std::optional<size_t> FindKey(const Section& sec, StringView ident) const;
  void AppendLine(Section& sec, const Line& line);
  void OwnLines(Section& sec);
  Section* FindSection(StringView section) const;
  Section& AddSection(StringView name);
  void RebuildSectionIndex();
  // Puts the text of lines still in use at the start of FText again once
  // replaced lines take up most of it.
  void Compact();

  bool FFastWrite = false;
  bool FLoadOk = true;
  String FFastSection;
  String FText;
  size_t FUnused = 0;  // characters of FText no line uses any more
  std::vector<Line> FLineTable;
  std::vector<Section> FSections;  // in file order, erased ones included
  NameTable FSectionIndex;         // the last section of each name
  // The section found last and the name it was asked by: readers ask for the
  // same section many times in a row. Cleared by every change of the list.
  mutable uint32_t FLastSection = kNoName;
  mutable String FLastSectionName;
  // Fast-write mode: the output lines.
  StringList FLines;
};

String DecodeMultiLineValue(StringView text);

}  // namespace qx
