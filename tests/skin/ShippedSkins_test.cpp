// The skins and pictures that the build puts beside the programs, read the way
// the launcher reads them: every key is one the reader knows, nothing stops the
// reading early, every picture a skin names exists and decodes, and each
// picture fits the layout that the skin's own numbers give.
#include <gtest/gtest.h>

#include "common/ProgramFolder.h"
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "skin/Design.h"
#include "skin/Skin.h"
#include "support/MyIniFiles.h"
#include "support/TextFile.h"
#include "support/tools.h"

namespace qx {
namespace {

using qxtest::ProgramFolder;

// --- Pictures, decoded here so that these checks stand on their own ---------------

struct TImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // top row first
  // Does no bounds check, so x and y must lie within the picture; BadPixels leaves that check to
  // its callers. Widening y before the multiplication keeps the index out of int arithmetic.
  uint8_t Alpha(int x, int y) const { return rgba[4 * (size_t(y) * width + x) + 3]; }
  // As the settings hold colours: red in the low byte.
  uint32_t Color(int x, int y) const {
    const uint8_t* p = &rgba[4 * (size_t(y) * width + x)];
    return p[0] | p[1] << 8 | p[2] << 16;
  }
};

// PNG fields are big-endian. Each char goes through uint8_t because a signed char above 0x7F would
// spread its sign bit over the higher bytes, and the top byte is widened first so that the shift
// stays unsigned. The caller must know that four bytes exist at `at`.
uint32_t Be32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint8_t(b[at + 1]) << 16 | uint8_t(b[at + 2]) << 8 | uint8_t(b[at + 3]);
}
// BMP and ICO fields are little-endian; otherwise the same rules hold as for Be32.
uint32_t Le32(const std::string& b, size_t at) {
  return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t Le16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

const std::string kPngSignature("\x89PNG\r\n\x1a\n", 8);

// 8-bit RGB or RGBA, not interlaced; every chunk's CRC checked.
std::optional<TImage> DecodePng(const std::string& b, std::string& why) {
  // A file shorter than eight bytes compares unequal here too. The comma form used throughout the
  // decoders stores the reason in `why` and returns an empty result in one statement.
  if (b.compare(0, 8, kPngSignature) != 0) return why = "no PNG signature", std::nullopt;
  TImage img;
  int bpp = 0;
  std::string idat;
  bool ended = false;
  // Twelve bytes are the smallest chunk: a four-byte length, a four-byte type and a four-byte CRC
  // around no data. Anything after IEND is left unread.
  for (size_t at = 8; at + 12 <= b.size() && !ended;) {
    const uint32_t len = Be32(b, at);
    if (at + 12 + len > b.size()) return why = "chunk runs past the end", std::nullopt;
    const std::string type = b.substr(at + 4, 4);
    const auto* typeAndData = reinterpret_cast<const Bytef*>(b.data() + at + 4);
    // The CRC covers the type and the data but not the length, so it runs over 4 + len bytes from
    // at + 4 and is stored right behind them, at at + 8 + len.
    if (crc32(0, typeAndData, 4 + len) != Be32(b, at + 8 + len)) return why = "bad CRC in " + type, std::nullopt;
    if (type == "IHDR") {
      // The size must be settled before the fields are read, since the offsets up to at + 20 are
      // the last of exactly 13 data bytes.
      if (len != 13) return why = "IHDR size", std::nullopt;
      img.width = int(Be32(b, at + 8));
      img.height = int(Be32(b, at + 12));
      const int depth = uint8_t(b[at + 16]), colourType = uint8_t(b[at + 17]);
      // Colour type 2 is RGB and 6 is RGBA. The last three bytes are compression, filter method
      // and interlacing; an interlaced picture would need a different row layout from the one
      // decoded below.
      if (depth != 8 || (colourType != 2 && colourType != 6) || b[at + 18] || b[at + 19] || b[at + 20])
        return why = "unexpected IHDR fields", std::nullopt;
      bpp = colourType == 6 ? 4 : 3;
    } else if (type == "IDAT") {
      // The IDAT chunks are pieces of one zlib stream and may be split anywhere, so they are
      // joined first and inflated once.
      idat += b.substr(at + 8, len);
    } else if (type == "IEND") {
      ended = true;
    }
    at += 12 + len;
  }
  // bpp is still 0 if no IHDR was seen, so this also guards the stride and the buffer sizes
  // computed next.
  if (bpp == 0 || !ended || img.width <= 0 || img.height <= 0) return why = "IHDR or IEND missing", std::nullopt;
  const size_t stride = size_t(img.width) * bpp;
  // Each row is stored with one filter byte in front. An RGBA picture 10 pixels wide has a stride
  // of 40 and takes 41 bytes a row.
  std::vector<uint8_t> raw(img.height * (stride + 1));
  uLongf rawSize = uLongf(raw.size());
  // uncompress fails when the data needs more room than the buffer has, and lowers rawSize when it
  // needs less, so both too much and too little image data are caught.
  if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(idat.data()), uLong(idat.size())) != Z_OK ||
      rawSize != raw.size())
    return why = "image data does not inflate to its size", std::nullopt;
  // The filters treat the row above the first one as zeros, which is why prev starts out cleared.
  std::vector<uint8_t> cur(stride), prev(stride, 0);
  img.rgba.resize(size_t(img.width) * img.height * 4);
  for (int y = 0; y < img.height; ++y) {
    const uint8_t* in = &raw[y * (stride + 1)];
    const int filter = in[0];
    if (filter > 4) return why = "unknown row filter", std::nullopt;
    for (size_t i = 0; i < stride; ++i) {
      // The neighbours are bytes of the same channel: `a` one pixel to the left, `up` in the row
      // above, `c` above and to the left. They come from rows already decoded, not from the
      // filtered input, and count as 0 left of the first pixel.
      const int a = i >= size_t(bpp) ? cur[i - bpp] : 0, up = prev[i], c = i >= size_t(bpp) ? prev[i - bpp] : 0;
      int p = 0;
      if (filter == 1) p = a;
      if (filter == 2) p = up;
      if (filter == 3) p = (a + up) / 2;
      // Paeth filter: takes the neighbour closest to a + up - c, with ties going to a, then up,
      // then c. For a = 10, up = 20, c = 12 the distances are pa = 8, pb = 2, pc = 6, so up is
      // chosen. Another order of the comparisons would decode ties wrongly.
      if (filter == 4) {
        const int pa = std::abs(up - c), pb = std::abs(a - c), pc = std::abs(a + up - 2 * c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? up : c;
      }
      // The sum is meant to wrap at 256: a stored 250 with a prediction of 10 gives 4.
      cur[i] = uint8_t(in[1 + i] + p);
    }
    // RGB pictures have no fourth byte, so their alpha is filled with 255 and callers can treat
    // both kinds alike.
    for (int x = 0; x < img.width; ++x)
      for (int ch = 0; ch < 4; ++ch)
        img.rgba[4 * (size_t(y) * img.width + x) + ch] = ch < bpp ? cur[x * bpp + ch] : 255;
    // The finished row becomes the row above for the next pass. The buffer handed back to cur
    // holds old bytes, but each one is overwritten before it is read as a left neighbour.
    prev.swap(cur);
  }
  return img;
}

// A device-independent bitmap: colour rows, bottom-up unless the height is
// negative; for icons (`andMask`) the height counts the mask too.
std::optional<TImage> DecodeDib(const std::string& b, size_t header, size_t pixels, bool andMask, std::string& why) {
  // `header` and `pixels` are both offsets from the start of `b`, so the same code serves a BMP
  // file, whose DIB starts at 14, and an icon entry, whose DIB starts at 0.
  if (header + 40 > b.size()) return why = "short DIB header", std::nullopt;
  const uint32_t headerSize = Le32(b, header);
  const int w = int(Le32(b, header + 4));
  int h = int(Le32(b, header + 8));
  const int bits = Le16(b, header + 14);
  const uint32_t compression = Le32(b, header + 16);
  // A 32-pixel icon states a height of 64. Halving comes before the size check and the row
  // arithmetic, which both need the height of the picture alone.
  if (andMask) h /= 2;
  const bool topDown = h < 0;
  h = std::abs(h);
  if (w <= 0 || h == 0 || Le16(b, header + 12) != 1 || (bits != 24 && bits != 32))
    return why = "unexpected DIB size or depth", std::nullopt;
  bool alpha = false;
  if (compression == 3) {
    // Bit fields: the masks of a 32-bit BGRA picture, the alpha mask after them.
    if (bits != 32 || headerSize < 56 || Le32(b, header + 40) != 0xFF0000 || Le32(b, header + 44) != 0xFF00 ||
        Le32(b, header + 48) != 0xFF)
      return why = "unexpected bit fields", std::nullopt;
    // The alpha byte counts only if its mask says so; with another mask the picture is taken as
    // opaque.
    alpha = Le32(b, header + 52) == 0xFF000000u;
  } else if (compression != 0) {
    return why = "compressed DIB", std::nullopt;
  }
  // A 32-bit icon carries alpha without bit fields. A plain 32-bit bitmap with compression 0 does
  // not get this treatment, and its fourth byte is ignored.
  alpha = alpha || (andMask && bits == 32);
  // Rows are padded to a multiple of four bytes. Five pixels at 24 bits are 120 bits, and (120 +
  // 31) / 32 * 4 gives 16 bytes for the 15 in use.
  const size_t stride = (size_t(w) * bits + 31) / 32 * 4;
  if (pixels + stride * h > b.size()) return why = "pixel rows run past the end", std::nullopt;
  TImage img{w, h, std::vector<uint8_t>(size_t(w) * h * 4)};
  for (int y = 0; y < h; ++y) {
    // TImage wants the top row first, so for a bottom-up picture of height 32 output row 0 is read
    // from stored row 31.
    const size_t row = pixels + stride * (topDown ? y : h - 1 - y);
    for (int x = 0; x < w; ++x) {
      const auto* p = reinterpret_cast<const uint8_t*>(b.data() + row + x * bits / 8);
      uint8_t* o = &img.rgba[4 * (size_t(y) * w + x)];
      // The file holds blue, green, red; TImage holds red, green, blue.
      o[0] = p[2], o[1] = p[1], o[2] = p[0], o[3] = alpha ? p[3] : 255;
    }
  }
  return img;
}

std::optional<TImage> DecodeBmp(const std::string& b, std::string& why) {
  // 54 bytes are the 14-byte file header and the smallest DIB header that DecodeDib accepts, so
  // the fields read below are present.
  if (b.size() < 54 || b.compare(0, 2, "BM") != 0) return why = "no BMP signature", std::nullopt;
  if (Le32(b, 2) != b.size()) return why = "file size field differs from the file", std::nullopt;
  // The field at offset 10 gives the start of the pixel rows, counted from the start of the file.
  return DecodeDib(b, 14, Le32(b, 10), false, why);
}

// Every image of an icon file, each checked against its directory entry.
std::vector<TImage> DecodeIco(const std::string& b, std::string& why) {
  std::vector<TImage> images;
  // Failure is an empty vector with the reason in `why`. One bad entry discards the images already
  // decoded, so a caller never gets a partial set.
  if (b.size() < 6 || Le16(b, 0) != 0 || Le16(b, 2) != 1) return why = "no icon header", images;
  const int count = Le16(b, 4);
  for (int i = 0; i < count; ++i) {
    // The header takes 6 bytes and each directory entry 16, so entry 1 starts at 22.
    const size_t e = 6 + 16 * size_t(i);
    if (e + 16 > b.size()) return why = "short icon directory", std::vector<TImage>{};
    // The size is a single byte in which 0 stands for 256. Only the width byte is read; the
    // comparison of both dimensions with it further down means that just square images pass.
    const int size = uint8_t(b[e]) == 0 ? 256 : uint8_t(b[e]);
    const uint32_t bytes = Le32(b, e + 8), at = Le32(b, e + 12);
    // The sum is formed in 64 bits, since two 32-bit fields could otherwise wrap and pass the
    // check.
    if (at + uint64_t(bytes) > b.size()) return why = "icon image runs past the end", std::vector<TImage>{};
    const std::string data = b.substr(at, bytes);
    std::optional<TImage> img;
    // An icon entry may hold a whole PNG file or a bare DIB without the BMP file header; the
    // signature tells them apart.
    if (data.compare(0, 8, kPngSignature) == 0) {
      img = DecodePng(data, why);
    } else {
      // The colour rows follow the header directly, so the header's own size serves as the pixel
      // offset. With a 40-byte header, a 32-pixel entry must then take 40 + 4096 + 128 = 4264
      // bytes; the four bytes per pixel in that sum rule out 24-bit entries.
      img = DecodeDib(data, 0, Le32(data, 0), true, why);
      // Colour rows and the one-bit mask fill the entry exactly.
      if (img && Le32(data, 0) + size_t(size) * size * 4 + (size_t(size) + 31) / 32 * 4 * size != bytes)
        return why = "icon entry size", std::vector<TImage>{};
    }
    // The decoder has already put its reason into `why`.
    if (!img) return {};
    if (img->width != size || img->height != size) return why = "icon entry differs from its image", std::vector<TImage>{};
    images.push_back(*img);
  }
  return images;
}

std::optional<TImage> DecodePicture(const String& file, std::string& why) {
  const auto bytes = ReadFileBytes(file);
  if (!bytes) return why = "cannot read " + ToUtf8(file), std::nullopt;
  if (EndsText(u".png", file)) return DecodePng(*bytes, why);
  if (EndsText(u".bmp", file)) return DecodeBmp(*bytes, why);
  return why = "not a launcher picture: " + ToUtf8(file), std::nullopt;
}

// --- The shipped skins --------------------------------------------------------------

struct TShipped {
  const char16_t* name;     // as the settings store it, relative to the program
  // The value expected in settings.skintype after reading. It also selects the skins for the tests
  // of types 2 and 3.
  int type;
  const char16_t* picture;  // the launcher picture, or none
};
// The scale skin must stay first, because the icon test takes it as kShipped[0]. A null picture is
// an expectation too: reading that skin must not ask for any picture.
const TShipped kShipped[] = {
    {u"skins\\scale_dark.skn", 4, u"scale_dark_tile.png"},
    {u"skins\\alpha_large.skn", 3, u"alpha_large.png"},
    {u"skins\\alpha_fancy.skn", 3, u"alpha_fancy.png"},
    {u"skins\\retro\\medium_metal_big.skn", 2, u"medium_metal_big.bmp"},
    {u"skins\\retro\\medium_simpler.skn", 2, nullptr},
    {u"skins\\retro\\small_blue.skn", 1, nullptr},
    {u"skins\\retro\\mini_cyan.skn", 0, nullptr},
};

// Every key the skin reader knows.
const std::set<String> kKnownKeys = {
    u"skintype", u"windowcolor", u"inputwindowcolor", u"textcolor", u"textbackcolor", u"buttonfillcolor",
    u"buttonarrowcolor", u"buttonoutlinecolor", u"listtitlecolor", u"titletextcolor", u"showicon", u"showtitle",
    u"iconpixelsoffset", u"showcombo", u"fontname", u"fontsize", u"fontbold", u"transactive", u"transinactive",
    u"listitems", u"listfontname", u"listfontsize", u"listrowheight", u"failcolor", u"message",
    u"listtilepictureposition", u"listtilepicture", u"skintilepicture", u"skintilepictureposition", u"skinpicture",
    u"editwidth", u"editwidthnoicon", u"editleft", u"edittop", u"editheight", u"paddingright", u"paddingtop",
    u"paddingbottom", u"titlealign", u"transparentcontrols", u"listwidth", u"listleft", u"listtop", u"iconleft",
    u"icontop", u"iconsmall", u"titleleft", u"titletop", u"titlewidth", u"titleenabled", u"titlefontsize",
    u"titlefontname", u"titleprefix", u"listfocustextcolor", u"listfocusbgcolor", u"listtextcolor",
    u"listlargeiconpaddingleft", u"listlargeiconpaddingright", u"listpicture", u"icondefault", u"bordersizewindow",
    u"bordersizelist", u"bordertweaks", u"minimumwidth", u"listfillmode",
};

// Where each colour key lands after a reading.
using ColorOf = std::function<uint32_t(const TSettings&, const TSkinState&)>;
// The field names differ from the keys in places, such as buttonfillcolor and fillcolor, so each
// key is tied to its field by hand. The three listfocus and listtext colours land in the skin
// state, the others in the settings.
const std::vector<std::pair<String, ColorOf>> kColorKeys = {
    {u"windowcolor", [](const TSettings& s, const TSkinState&) { return uint32_t(s.windowcolor); }},
    {u"inputwindowcolor", [](const TSettings& s, const TSkinState&) { return uint32_t(s.inputwindowcolor); }},
    {u"textcolor", [](const TSettings& s, const TSkinState&) { return uint32_t(s.textcolor); }},
    {u"textbackcolor", [](const TSettings& s, const TSkinState&) { return uint32_t(s.textbackcolor); }},
    {u"buttonfillcolor", [](const TSettings& s, const TSkinState&) { return uint32_t(s.fillcolor); }},
    {u"buttonarrowcolor", [](const TSettings& s, const TSkinState&) { return uint32_t(s.arrowcolor); }},
    {u"buttonoutlinecolor", [](const TSettings& s, const TSkinState&) { return uint32_t(s.outlinecolor); }},
    {u"listtitlecolor", [](const TSettings& s, const TSkinState&) { return uint32_t(s.listtitlecolor); }},
    {u"titletextcolor", [](const TSettings& s, const TSkinState&) { return uint32_t(s.titlecolor); }},
    {u"listfocustextcolor", [](const TSettings&, const TSkinState& st) { return st.listFocusTextColor; }},
    {u"listfocusbgcolor", [](const TSettings&, const TSkinState& st) { return st.listFocusBgColor; }},
    {u"listtextcolor", [](const TSettings&, const TSkinState& st) { return st.listTextColor; }},
};

// "#RRGGBB" exactly: the reader takes shorter texts too, as other colours.
std::optional<uint32_t> SixDigitColor(const String& text) {
  if (text.size() != 7 || text[0] != u'#') return std::nullopt;
  uint32_t v = 0;
  for (size_t i = 1; i < 7; ++i) {
    const int d = HexDigitValue(text[i]);
    if (d < 0) return std::nullopt;
    v = v << 4 | uint32_t(d);
  }
  // Swaps red and blue into the settings' order, with green staying in the middle: #FF8000 is read
  // as 0xFF8000 and returned as 0x0080FF.
  return (v >> 16) | (v & 0xFF00) | (v & 0xFF) << 16;
}

// Text height of Tahoma at `points` on a 96-DPI screen, rounded up: its ascent
// and descent together come to about 1.21 em.
int TahomaPixelHeight(int points) {
  // Adding 36 rounds the em size to the nearest pixel, and adding 99 below rounds the height up.
  // Ten points give 996 / 72 = 13 pixels and then 1672 / 100 = 16.
  const int em = (points * 96 + 36) / 72;
  return (em * 121 + 99) / 100;
}

// Stands in for the launcher while a skin is read. `loads` and `premultiplied` grow together, so
// the same index in both describes one request. A note or a message from the reader fails the
// running test without ending it.
struct RecordingHost : ISkinHost {
  StringList loads;
  std::vector<bool> premultiplied;
  bool LoadLauncherPicture(const String& file, bool premultipliedPng) override {
    loads.push_back(file);
    premultiplied.push_back(premultipliedPng);
    // Answers from the file's presence alone; whether the picture decodes is checked separately by
    // the tests.
    return FileExists(file);
  }
  void ShowSkinNote(const String& text) override { ADD_FAILURE() << "skin note: " << ToUtf8(text); }
  void ShowMessage(const String& text) override { ADD_FAILURE() << "message: " << ToUtf8(text); }
};

// One shipped skin read as a newly chosen skin by an unscaled program.
struct TReading {
  // settings must stay declared before state, whose initialiser reads it; members are initialised
  // in the order of declaration.
  TSettings settings;
  TSkinState state = DefaultSkinState(settings);
  TSkinLayout layout;
  RecordingHost host;
  bool result = false;

  explicit TReading(const TShipped& skin) {
    // The reader works on this object's own members, so after construction settings, state and
    // host.loads hold what the skin file brought about.
    TSkinReadContext ctx{settings, state, host, ProgramFolder(), false, false, false};
    result = ReadSkinFile(u"$H$\\" + String(skin.name), true, layout, ctx);
  }

  // Computes the layout from the members as they are now, so a test may change a setting, read
  // again and ask once more. A null picture stands for a launcher picture that did not load.
  TDesignLayout Layout(const TImage* picture) const {
    TDesignInput in;
    in.displayType = settings.skintype;
    in.dpi = TDpi{false, 96};
    in.settings = &settings;
    in.skin = &state;
    in.layout = layout;
    in.fontPixelHeight = TahomaPixelHeight(settings.fontsize);
    in.pictureLoaded = picture != nullptr;
    in.pictureWidth = picture ? picture->width : 0;
    in.pictureHeight = picture ? picture->height : 0;
    return LayoutFor(in);
  }
};

std::string Describe(const TBox& b) {
  return "(" + std::to_string(b.left) + "," + std::to_string(b.top) + " " + std::to_string(b.width) + "x" +
         std::to_string(b.height) + ")";
}

// Right and Bottom are exclusive edges, so a box may end exactly at the picture's width or height.
// Empty boxes are refused; BadPixels would count nothing in them and let them pass.
bool Inside(const TBox& b, int width, int height) {
  return b.left >= 0 && b.top >= 0 && b.width > 0 && b.height > 0 && b.Right() <= width && b.Bottom() <= height;
}

// Pixels of `box` that are not fully opaque, or (with `color`) not that colour.
int BadPixels(const TImage& img, const TBox& box, std::optional<uint32_t> color) {
  // The box must have passed Inside for this picture, as the pixel access checks no bounds.
  // Without `color` only the opacity counts.
  int bad = 0;
  for (int y = box.top; y < box.Bottom(); ++y)
    for (int x = box.left; x < box.Right(); ++x)
      if (img.Alpha(x, y) != 255 || (color && img.Color(x, y) != *color)) ++bad;
  return bad;
}

TEST(ShippedSkins, KeysAreKnownAndEveryValueIsReadToTheEnd) {
  for (const TShipped& skin : kShipped) {
    SCOPED_TRACE(ToUtf8(skin.name));
    const String file = LocateSkinFile(u"$H$\\" + String(skin.name), ProgramFolder());
    // An ASSERT leaves the whole test, so the skins after a failing one are not checked in that
    // run; an EXPECT lets the loop go on.
    ASSERT_FALSE(file.empty()) << "not beside the programs";
    const auto ini = TMemIniFile::Create(file);
    StringList keys;
    ini->ReadSection(kSkinSection, keys);
    // Keeps a missing or nearly empty section from passing, since the loop below would then have
    // little or nothing to check.
    ASSERT_GE(keys.size(), 10u);
    std::set<String> seen;
    for (const String& key : keys) {
      // The known keys are spelled in lower case and must stay so, because the lookup lowers the
      // file's key first.
      EXPECT_TRUE(kKnownKeys.count(LowerAZ(key))) << "unknown key " << ToUtf8(key);
      EXPECT_TRUE(seen.insert(LowerAZ(key)).second) << "key given twice: " << ToUtf8(key);
    }

    const TReading r(skin);
    EXPECT_EQ(r.settings.skintype, skin.type);
    // The first table was read to its end, and every colour of both tables
    // (where a malformed value would stop the reading) holds the file's value.
    EXPECT_EQ(r.settings.skinname, u"$H$\\" + String(skin.name));
    for (const auto& [key, colorOf] : kColorKeys) {
      // A skin may leave colours out; only those it gives are compared.
      if (!ini->ValueExists(kSkinSection, key)) continue;
      const auto expected = SixDigitColor(Trim(ini->ReadString(kSkinSection, key, u"")));
      ASSERT_TRUE(expected) << ToUtf8(key) << " is no #RRGGBB colour";
      EXPECT_EQ(colorOf(r.settings, r.state), *expected) << ToUtf8(key);
    }
    // The fonts are ones that Windows and Wine both bring.
    EXPECT_EQ(r.settings.fontname, u"Tahoma");
    for (const String& font : {r.state.listFontName, r.state.titleFontName})
      EXPECT_TRUE(font.empty() || font == u"Tahoma") << ToUtf8(font);
  }
}

TEST(ShippedSkins, LauncherPicturesExistAndDecode) {
  for (const TShipped& skin : kShipped) {
    SCOPED_TRACE(ToUtf8(skin.name));
    const TReading r(skin);
    // Reading must report true exactly for the skins that have a launcher picture.
    EXPECT_EQ(r.result, skin.picture != nullptr);
    if (!skin.picture) {
      EXPECT_TRUE(r.host.loads.empty());
      continue;
    }
    ASSERT_EQ(r.host.loads.size(), 1u);
    const String& file = r.host.loads[0];
    // The separator in front makes the whole file name count, so a longer name with the same
    // ending does not match.
    EXPECT_TRUE(EndsText(u"\\" + String(skin.picture), file) || EndsText(u"/" + String(skin.picture), file))
        << ToUtf8(file);
    // Only type 3 skins ask for their picture with premultiplied alpha.
    EXPECT_EQ(r.host.premultiplied[0], skin.type == 3);
    std::string why;
    const auto img = DecodePicture(file, why);
    ASSERT_TRUE(img) << why;
    EXPECT_GT(img->width, 0);
  }
}

TEST(ShippedSkins, AlphaPicturesCarryInputIconAndTitle) {
  for (const TShipped& skin : kShipped) {
    if (skin.type != 3) continue;
    SCOPED_TRACE(ToUtf8(skin.name));
    const TReading r(skin);
    ASSERT_EQ(r.host.loads.size(), 1u);
    std::string why;
    const auto img = DecodePicture(r.host.loads[0], why);
    ASSERT_TRUE(img) << why;
    const int w = img->width, h = img->height;

    // Soft edges: transparent corners and a shadow of partial alpha.
    for (const auto& [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
      EXPECT_EQ(img->Alpha(x, y), 0) << x << "," << y;
    int partial = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) partial += img->Alpha(x, y) > 0 && img->Alpha(x, y) < 255;
    // A few soft corner pixels are not enough: a picture 400 wide needs at least 401 partly
    // transparent ones.
    EXPECT_GT(partial, w);

    const TDesignLayout l = r.Layout(&*img);
    ASSERT_EQ(l.displayType, 3);
    EXPECT_EQ(l.clientWidth, w);
    EXPECT_EQ(l.clientHeight, h);
    EXPECT_GE(l.input.height, TahomaPixelHeight(r.settings.fontsize)) << "the input font does not fit";
    // Input and arrow sit on a well of the input's own background.
    const auto back = uint32_t(r.settings.textbackcolor);
    std::vector<std::pair<const char*, TBox>> onWell = {{"input", l.input}};
    // A hidden arrow has no place to check.
    if (l.arrowVisible) onWell.push_back({"arrow", l.arrow});
    for (const auto& [what, box] : onWell) {
      // Must be an ASSERT: BadPixels on the next line would read outside the pixel data for a box
      // that sticks out.
      ASSERT_TRUE(Inside(box, w, h)) << what << " " << Describe(box);
      EXPECT_EQ(BadPixels(*img, box, back), 0) << what << " " << Describe(box);
    }
    // Icon and title are drawn over copies of the picture: opaque there.
    ASSERT_TRUE(r.settings.showwordicon);
    ASSERT_TRUE(r.state.titleShown);
    // The state gives a position and width but no height, so the height comes from the title's
    // font size.
    const TBox title{r.state.titleLeft, r.state.titleTop, r.state.titleWidth, TahomaPixelHeight(r.state.titleFontSize)};
    for (const auto& [what, box] : {std::pair{"icon", l.icon}, {"title", title}}) {
      ASSERT_TRUE(Inside(box, w, h)) << what << " " << Describe(box);
      // Any colour will do here, unlike on the well above; only the opacity matters.
      EXPECT_EQ(BadPixels(*img, box, std::nullopt), 0) << what << " " << Describe(box);
    }
  }
}

TEST(ShippedSkins, MediumPictureCoversThePanelAndItsControls) {
  for (const TShipped& skin : kShipped) {
    if (skin.type != 2 || !skin.picture) continue;
    SCOPED_TRACE(ToUtf8(skin.name));
    const TReading r(skin);
    ASSERT_EQ(r.host.loads.size(), 1u);
    std::string why;
    const auto img = DecodePicture(r.host.loads[0], why);
    ASSERT_TRUE(img) << why;
    const TDesignLayout l = r.Layout(&*img);
    ASSERT_EQ(l.displayType, 2);
    EXPECT_EQ(l.skinImage.width, img->width);
    EXPECT_EQ(l.skinImage.height, img->height);
    ASSERT_TRUE(r.settings.showwordicon);
    for (const auto& [what, box] : {std::pair{"input", l.input}, {"arrow", l.arrow}, {"icon", l.icon}})
      EXPECT_TRUE(Inside(box, img->width, img->height)) << what << " " << Describe(box);
    // Without the icon the input grows into its place and the panel keeps the picture's width.
    TReading noIcon(skin);
    // The flag is cleared after the constructor has read the skin, and the skin is then read again
    // under the name stored by that first reading, this time with false as the second argument.
    noIcon.settings.showwordicon = false;
    TSkinReadContext ctx{noIcon.settings, noIcon.state, noIcon.host, ProgramFolder(), false, false, false};
    ReadSkinFile(noIcon.settings.skinname, false, noIcon.layout, ctx);
    EXPECT_EQ(noIcon.Layout(&*img).panel.width, img->width);
  }
}

TEST(ShippedSkins, TilesIconsAndBadgesDecode) {
  std::string why;
  const auto tile = DecodePicture(ProgramFolder() + u"skins/scale_dark_tile.png", why);
  ASSERT_TRUE(tile) << why;
  // The box spans the whole picture, so a single pixel that is not opaque fails the check.
  EXPECT_EQ(BadPixels(*tile, {0, 0, tile->width, tile->height}, std::nullopt), 0) << "a tile is opaque";

  for (const char16_t* icon : {u"defaulticon.ico", u"skins/scale_dark.ico"}) {
    SCOPED_TRACE(ToUtf8(icon));
    const auto bytes = ReadFileBytes(ProgramFolder() + icon);
    ASSERT_TRUE(bytes);
    const std::vector<TImage> images = DecodeIco(*bytes, why);
    // Also catches a failed decoding, which returns no images, and protects the two indexed reads
    // below. The order in the file matters: 16 pixels first, then 32.
    ASSERT_EQ(images.size(), 2u) << why;
    EXPECT_EQ(images[0].width, 16);
    EXPECT_EQ(images[1].width, 32);
    for (const TImage& img : images) {
      EXPECT_EQ(img.Alpha(0, 0), 0);
      EXPECT_EQ(img.Alpha(img.width / 2, img.height / 2), 255);
    }
  }
  // The scale skin names its icon; the reader resolves it in the skin's folder.
  const TReading scale(kShipped[0]);
  EXPECT_TRUE(EndsText(u"scale_dark.ico", scale.state.defaultIcon)) << ToUtf8(scale.state.defaultIcon);

  // Round dots with see-through corners: orange for a reminder, blue for the browser.
  struct Badge { const char16_t* file; bool redder; };
  for (const Badge& badge : {Badge{u"reminder.bmp", true}, Badge{u"browseractive.bmp", false}}) {
    SCOPED_TRACE(ToUtf8(badge.file));
    const auto img = DecodePicture(ProgramFolder() + badge.file, why);
    ASSERT_TRUE(img) << why;
    // DecodeDib gives a plain bitmap an alpha of 255 everywhere, so these corners can pass only if
    // the BMP has bit fields with an alpha mask.
    EXPECT_EQ(img->Alpha(0, 0), 0);
    EXPECT_EQ(img->Alpha(img->width - 1, img->height - 1), 0);
    // A point on the vertical middle line, three quarters of the way down: (8, 12) in a 16 by 16
    // picture.
    const int cx = img->width / 2, cy = img->height * 3 / 4;
    EXPECT_EQ(img->Alpha(cx, cy), 255);
    const uint32_t c = img->Color(cx, cy);
    // Red is the low byte and blue the third, as TImage::Color packs them. Equal amounts count as
    // not redder.
    EXPECT_EQ((c & 0xFF) > (c >> 16 & 0xFF), badge.redder) << std::hex << c;
  }

  // The settings pages' banner: one line of the header strip high, opaque
  // inside, with rounded see-through corners.
  const auto banner = DecodePicture(ProgramFolder() + u"banner.png", why);
  ASSERT_TRUE(banner) << why;
  EXPECT_EQ(banner->height, 23);
  // The corner pixel may be partly covered by the smoothed edge, so it need only be less than half
  // opaque, not fully clear.
  EXPECT_LT(banner->Alpha(0, 0), 128);
  EXPECT_EQ(banner->Alpha(banner->width / 2, banner->height / 2), 255);
}

}  // namespace
}  // namespace qx
