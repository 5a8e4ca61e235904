// The INI store: any file loads; what is saved loads back to the same sections
// and lines; a multi-line value written through the codec reads back as it
// was written wherever the format can carry it.
#include <map>

#include "FuzzSupport.h"
#include "support/MyIniFiles.h"
#include "support/TextFile.h"

using namespace qx;
using namespace qxfuzz;

namespace {

// The file keeps text as UTF-8 or UTF-16: a lone surrogate cannot survive a save.
String Storable(const String& s) { return FromUtf8(ToUtf8(s)); }

StringList Normalised(const StringList& lines) {
  StringList out;
  for (const String& l : lines) out.push_back(Storable(l));
  return out;
}

// The multi-line codec's domain: a value read back through ReadString is
// trimmed, "{\BR}" is never escaped and "{BR}" without a line break is stored
// as it is (the file format of older versions).
bool CodecCarries(const String& value) {
  String v;
  for (size_t i = 0; i < value.size(); ++i) {
    const char16_t c = value[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < value.size() && value[i + 1] == u'\n') ++i;
      v += u"\r\n";
    } else {
      v += c;
    }
  }
  if (v != value) return false;  // lone CR or LF: becomes CR LF, checked below
  if (Trim(value) != value || value.find(u"{\\BR}") != String::npos) return false;
  if (value.find(u"\r\n") == String::npos && value.find(u"{BR}") != String::npos) return false;
  // Blanks next to a line break end up at the line's edge only when they are
  // at the value's edge, which Trim has ruled out.
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const String first = Scratch() + u"first.ini", second = Scratch() + u"second.ini";
  PutFile(first, BytesOf(data, size));
  const auto ini = TMemIniFile::Create(first);
  Check(ini->LoadOk(), "an existing file loads");

  StringList lines = SplitLines(ini->Text());
  ini->Rename(second, false);
  Check(ini->UpdateFile(), "the store saves");
  const auto again = TMemIniFile::Create(second);
  StringList back = SplitLines(again->Text());
  CheckEqual(Join(Normalised(lines), u"\n"), Join(back, u"\n"), "saved lines load back unchanged");

  // Keys' values read the same from the loaded and the reloaded store (the
  // first keys of each section: a lookup is linear, and all lines were
  // compared above).
  // Names that differ only in what the file cannot keep (lone surrogates) are
  // one name after the save, and a lookup finds the first of them: those are
  // left out.
  auto stored = [](const StringList& names) {
    std::map<String, int> count;
    for (const String& n : names) ++count[LowerCase(Storable(n))];
    return count;
  };
  StringList sections;
  ini->ReadSections(sections);
  const auto sectionCount = stored(sections);
  for (const String& sec : sections) {
    if (sectionCount.at(LowerCase(Storable(sec))) != 1) continue;
    StringList names;
    ini->ReadSection(sec, names);
    const auto nameCount = stored(names);
    if (names.size() > 32) names.resize(32);
    for (const String& name : names) {
      if (nameCount.at(LowerCase(Storable(name))) != 1) continue;
      CheckEqual(Storable(ini->ReadString(sec, name, u"<none>")),
                 again->ReadString(Storable(sec), Storable(name), u"<none>"),
                 "a value reads the same after a save");
    }
  }

  // The multi-line codec, fed with the input as one value.
  const String value = TextOf(data, size);
  if (CodecCarries(value)) {
    TMemIniFile store(u"");
    store.WriteMultiLineString(u"History", u"0", value);
    StringList out = SplitLines(store.Text());
    for (const String& l : out)
      Check(l.find_first_of(u"\r\n") == String::npos, "a multi-line value stays on one line");
    CheckEqual(value, DecodeMultiLineValue(store.ReadString(u"History", u"0", u"")),
               "a multi-line value reads back as written");
  }
  return 0;
}
