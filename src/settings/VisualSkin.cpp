/*
 * Settles what the visual page shows and saves without touching a window: plain functions take
 * values in and hand results back, and they share no state. WriteVisualSkin is the one with an
 * outside effect: it fills one section of the ini object it is given, group by group, and reads
 * the current skin's file when the background is wanted. The order of its blocks counts, because a
 * later block can write the same key again.
 */
#include "settings/VisualSkin.h"

#include <algorithm>

#include "skin/Skin.h"
#include "support/TextFile.h"
#include "support/tools.h"

namespace qx {

namespace {

// Both are positions in the display type list and must agree with the order of kNames in
// SkinTypeText.
constexpr int kAlphaType = 3;
constexpr int kScaleType = 4;

// Keys of the skin in use that go with its background picture, copied as text.
constexpr const char16_t* kBackgroundKeys[] = {
    u"skinpicture", u"editwidth", u"iconpixelsoffset", u"editwidthnoicon", u"editleft", u"edittop",
    u"editheight", u"paddingright", u"paddingtop", u"paddingbottom", u"listpicture", u"listfillmode",
    u"listitems", u"titleleft", u"titletop", u"titlewidth", u"titleenabled", u"titlefontname",
    u"titleprefix", u"titleheight", u"titlealign", u"listfocustextcolor", u"listfocusbgcolor", u"listtop",
    u"listwidth", u"listleft", u"listlargeiconpaddingleft", u"listlargeiconpaddingright", u"iconleft",
    u"icontop", u"icondefault",
};

// The settings hold colours as signed numbers; the cast keeps their bits for ColorToHtml, which
// takes an unsigned value.
String Html(int32_t color) { return ColorToHtml(static_cast<uint32_t>(color)); }

}  // namespace

// The tests run from the strictest rule down. Types 0 to 2 drop the skin. Alpha is kept only if it
// was already remembered: choosing 3 with 1 remembered puts the box back to 1 with a message,
// while 3 with 3 remembered passes through silently, as does scale.
TSkinTypeChoice ChooseSkinType(int chosen, int remembered, bool scaledBuild) {
  if (scaledBuild && chosen != kScaleType) return {kScaleType, kOnlyScaleMessage, false};
  if (chosen < kAlphaType) return {chosen, {}, true};
  if (chosen == kAlphaType && remembered != kAlphaType) return {remembered, kAlphaNeedsSkinMessage, false};
  return {chosen, {}, false};
}

String SkinNameHint(StringView skinFile) {
  if (skinFile.empty()) return {};
  // The colon counts as a separator too, so "C:blue.ini" gives "blue". Only the last dot ends the
  // name: "blue.v2.ini" gives "blue.v2".
  const size_t slash = skinFile.find_last_of(u"\\/:");
  StringView name = slash == StringView::npos ? skinFile : skinFile.substr(slash + 1);
  if (const size_t dot = name.rfind(u'.'); dot != StringView::npos) name = name.substr(0, dot);
  return u"Skin name: " + String(name);
}

String SkinTypeText(int type) {
  static constexpr const char16_t* kNames[] = {u"mini", u"small", u"medium", u"alpha", u"scale"};
  // A type outside 0 to 4 gives an empty text instead of reading past the names.
  return type >= 0 && type <= kScaleType ? String(kNames[type]) : String();
}

void WriteVisualSkin(TCustomIniFile& ini, const TSettings& s, uint32_t listTextColor,
                     const TVisualSaveGroups& groups, const String& currentSkin) {
  const StringView sec = kSkinSection;
  // The group numbers are positions in kVisualSaveGroups. A group left unchecked writes nothing,
  // so keys already in ini stay as they are.
  if (groups[0]) {
    ini.WriteString(sec, u"textcolor", Html(s.textcolor));
    ini.WriteString(sec, u"textbackcolor", Html(s.textbackcolor));
    ini.WriteString(sec, u"inputwindowcolor", Html(s.inputwindowcolor));
    ini.WriteString(sec, u"windowcolor", Html(s.windowcolor));
    ini.WriteString(sec, u"buttonarrowcolor", Html(s.arrowcolor));
    ini.WriteString(sec, u"buttonoutlinecolor", Html(s.outlinecolor));
    ini.WriteString(sec, u"buttonfillcolor", Html(s.fillcolor));
    ini.WriteString(sec, u"titletextcolor", Html(s.titlecolor));
    ini.WriteString(sec, u"listtextcolor", ColorToHtml(listTextColor));
    ini.WriteString(sec, u"listtitlecolor", Html(s.listtitlecolor));
  }
  if (groups[1]) ini.WriteString(sec, u"skintype", SkinTypeText(s.skintype));
  if (groups[2]) ini.WriteInteger(sec, u"editwidth", s.width);
  // A medium, alpha or scale display is nothing without its picture.
  const bool background = groups[3] || (groups[1] && s.skintype >= 2);
  // Without a skin name in the settings and an existing file the block is passed over. With them
  // the type is written even if its own group is unchecked: the background alone on an alpha
  // display gives "alpha" plus the layout keys.
  if (background && !s.skinname.empty() && !currentSkin.empty() && FileExists(currentSkin)) {
    ini.WriteString(sec, u"skintype", SkinTypeText(s.skintype));
    const TMemIniFile skin(currentSkin);
    // Keys the skin lacks are left out, not written empty. An editwidth found here replaces the
    // one from the width group above.
    for (const char16_t* key : kBackgroundKeys)
      if (skin.ValueExists(sec, key)) ini.WriteString(sec, key, skin.ReadString(sec, key, u""));
    if (skin.ValueExists(sec, u"uselist")) ini.WriteBool(sec, u"uselist", skin.ReadBool(sec, u"uselist", false));
  }
  if (groups[4]) {
    ini.WriteInteger(sec, u"transactive", s.transactive);
    ini.WriteInteger(sec, u"transinactive", s.transinactive);
  }
  if (groups[5]) ini.WriteBool(sec, u"showicon", s.showwordicon);
  if (groups[6]) ini.WriteBool(sec, u"showcombo", s.showcombo);
  if (groups[7]) {
    ini.WriteString(sec, u"fontname", s.fontname);
    ini.WriteInteger(sec, u"fontsize", s.fontsize);
    ini.WriteBool(sec, u"fontbold", s.fontbold);
  }
}

TListRows ListWizardRows(TListLayout layout, int fontHeight, TListRows start) {
  TListRows rows = start;
  // Double rows keep their start height and mode; just the count shrinks for large fonts: 22
  // pixels give 10 rows, 20 or 21 give 11, and smaller ones keep the start value.
  if (layout == TListLayout::Double) {
    if (fontHeight > 21) rows.maxVisible = 10;
    else if (fontHeight > 19) rows.maxVisible = 11;
    return rows;
  }
  // Two lines fit a row of 33 pixels; taller single lines take that row.
  const int r = fontHeight + 4 > 28 ? 33 : std::max(fontHeight + 4, 17);
  rows.rowHeight = r;
  // A 16 pixel font gives r = 20 and so 400 / 20 = 20 rows. A 25 pixel font needs 29, takes the 33
  // pixel row and gets mode 1 with 12 rows.
  if (r < 33) {
    rows.rowMode = 0;
    rows.maxVisible = 400 / r < 11 ? 10 : 400 / r;
  } else {
    rows.rowMode = 1;
    rows.maxVisible = 12;
  }
  return rows;
}

// The scan handles what TryStrToInt refuses: "12px" gives 12, "-7x" gives -7 and "abc" gives 0.
int32_t LeadingNumber(StringView text) {
  if (const auto v = TryStrToInt(text)) return *v;
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  const bool negative = i < text.size() && text[i] == u'-';
  if (negative || (i < text.size() && text[i] == u'+')) ++i;
  int64_t v = 0;
  // Stops once v reaches INT32_MAX, so the 64-bit value cannot overflow however many digits
  // follow; the next line then clamps it. The sign is applied last, so the scan's lowest result is
  // -2147483647.
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && v < INT32_MAX; ++i) v = v * 10 + (text[i] - u'0');
  v = std::min<int64_t>(v, INT32_MAX);
  return static_cast<int32_t>(negative ? -v : v);
}

}  // namespace qx
