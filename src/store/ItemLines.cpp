/*
 * Turns shell items into one line of tagged text and back, and takes apart or builds the delimited
 * strings that settings use. ShellItemToTags and ShellItemFromTags mirror each other through
 * AppendTag and GetTagValue, so both must agree on the tag names. Likewise FormatScanDirs writes
 * the bar-terminated entries that ParseScanDirs reads. The functions share no state, and text that
 * doesn't fit the expected form mostly gives an empty result instead of an error.
 */
#include "store/ItemLines.h"

#include "support/TextFile.h"
#include "support/tools.h"

namespace qx {

// An absent tag and an empty value both give an empty string, so a caller can't tell them apart.
String GetTagValue(StringView tag, StringView text) {
  const String open = u"<" + String(tag) + u">";
  const String close = u"</" + String(tag) + u">";
  const size_t start = text.find(open);
  if (start == StringView::npos) return {};
  // The closing tag is looked for in the whole text, as the line was written
  // without escaping.
  const size_t end = text.find(close);
  // A closing tag ahead of the value would make the length below wrap around, as it is unsigned.
  if (end == StringView::npos || end < start + open.size()) return {};
  return String(text.substr(start + open.size(), end - start - open.size()));
}

void AppendTag(StringView tag, StringView value, String& text) {
  text += u"<";
  text += tag;
  text += u">";
  text += value;
  text += u"</";
  text += tag;
  text += u">";
}

// The cast gives null for a null obj or another kind of object, and the line is then empty.
String ShellItemToTags(const TListObject* obj) {
  const auto* item = dynamic_cast<const TMyShellItem*>(obj);
  if (!item) return {};
  String line;
  AppendTag(u"exet", u"1", line);
  AppendTag(u"exe1", item->name, line);
  AppendTag(u"exe2", item->root, line);
  AppendTag(u"exe3", item->path, line);
  AppendTag(u"exe4", AnsiToString(item->ps), line);
  return line;
}

namespace {

// Values are written without escaping, so a value that holds a tag of the
// line was cut from a damaged line; an item made of it would be written back
// longer on every save.
bool HoldsTag(StringView value) { return value.find(u"<exe") != StringView::npos || value.find(u"</exe") != StringView::npos; }

}  // namespace

std::unique_ptr<TMyShellItem> ShellItemFromTags(StringView line) {
  if (GetTagValue(u"exet", line) != u"1") return nullptr;
  auto item = std::make_unique<TMyShellItem>();
  item->name = GetTagValue(u"exe1", line);
  item->root = GetTagValue(u"exe2", line);
  item->path = GetTagValue(u"exe3", line);
  const String ps = GetTagValue(u"exe4", line);
  // For example, "<exe1>a<exe2>b</exe1>" gives the name "a<exe2>b", and the whole line is refused.
  if (HoldsTag(item->name) || HoldsTag(item->root) || HoldsTag(item->path) || HoldsTag(ps)) return nullptr;
  item->ps = StringToAnsi(ps);
  return item;
}

namespace {

String UpperToken(StringView token, StringView text) {
  return ReplaceAll(text, LowerCase(token), UpperCase(token));
}

}  // namespace

// With the token "%k%", "ab%k%12%k%cd" gives "12": the second search starts behind the first
// token, so it can't find that one again.
String GetDelimitedValue(StringView token, StringView text) {
  if (token.empty()) return {};
  const String t = UpperToken(token, text);
  const String tok = UpperCase(token);
  const size_t first = t.find(tok);
  if (first == String::npos) return {};
  const size_t second = t.find(tok, first + tok.size());
  if (second == String::npos) return {};
  return t.substr(first + tok.size(), second - first - tok.size());
}

// Both tokens go along with the value between them. Without a pair, the text comes back with its
// tokens still upper-cased by UpperToken.
String RemoveDelimitedValue(StringView token, StringView text) {
  if (token.empty()) return String(text);
  const String t = UpperToken(token, text);
  const String tok = UpperCase(token);
  const size_t first = t.find(tok);
  if (first == String::npos) return t;
  const size_t second = t.find(tok, first + tok.size());
  if (second == String::npos) return t;
  return t.substr(0, first) + t.substr(second + tok.size());
}

// "EXE;lnk" becomes ".exe.lnk", while a lone "*" gives an empty mask.
String ExtensionsToMask(StringView extensions) {
  String mask;
  for (const String& piece : Split(extensions, u";")) mask += u"." + piece;
  mask = LowerCase(mask);
  if (mask == u"." || mask == u".*") return {};
  return mask;
}

std::vector<TMyScanItem> ParseScanDirs(StringView setting) {
  std::vector<TMyScanItem> items;
  String rest(setting);
  for (size_t bar = rest.find(u'|'); bar != String::npos; bar = rest.find(u'|')) {
    const String entry = LowerCase(rest.substr(0, bar));
    rest.erase(0, bar + 1);
    TMyScanItem item;
    if (entry.find(u',') == String::npos) {
      // An entry without a comma fills all three fields with the same text.
      item.path = item.extensions = item.level = entry;
    } else {
      const StringList parts = SplitCommaText(entry);
      item.path = parts.size() > 0 ? parts[0] : String();
      item.extensions = parts.size() > 1 ? parts[1] : String();
      item.level = parts.size() > 2 ? parts[2] : String();
    }
    items.push_back(std::move(item));
  }
  // A last entry without its closing "|" is not taken.
  return items;
}

String FormatScanDirs(const std::vector<TMyScanItem>& items) {
  String out;
  for (const auto& item : items) {
    // A bar inside a value would end the entry early when ParseScanDirs reads it, so bars are
    // dropped; the quotes keep a comma within its part.
    out += u"\"" + ReplaceAll(item.path, u"|", u"") + u"\",\"" + ReplaceAll(item.extensions, u"|", u"") +
           u"\",\"" + ReplaceAll(item.level, u"|", u"") + u"\"|";
  }
  return out;
}

}  // namespace qx
