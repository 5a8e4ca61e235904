// Picture decoding: exact pixels of our PNG fixtures, a JPEG within its
// tolerance, damaged and oversized data refused, premultiplication.
#include "support/Picture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include <jpeglib.h>
#include <zlib.h>

#include "common/TempDir.h"
#include "support/TextFile.h"

using namespace qx;
using qxtest::TestData;

namespace {

// The largest single block the program asks for while a watch is open.
std::atomic<bool> gWatching{false};
std::atomic<size_t> gLargestBlock{0};

void* WatchedAlloc(std::size_t n) {
  if (gWatching.load(std::memory_order_relaxed)) {
    size_t seen = gLargestBlock.load();
    while (n > seen && !gLargestBlock.compare_exchange_weak(seen, n)) {
    }
  }
  void* p = std::malloc(n == 0 ? 1 : n);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

// Every block of this test program comes through here, so that the picture
// tests can see how much the decoders ask for at once.
void* operator new(std::size_t n) { return WatchedAlloc(n); }
void* operator new[](std::size_t n) { return WatchedAlloc(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::string Fixture(const char* name) {
  auto bytes = ReadFileBytes(TestData(u"pictures/" + FromAscii(name)));
  EXPECT_TRUE(bytes.has_value()) << name;
  return bytes.value_or(std::string());
}

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// A valid grey PNG of any size at one bit per pixel, all black: a few kilobytes
// even for a picture of millions of pixels.
std::string BlackPng(uint32_t width, uint32_t height) {
  const auto chunk = [](const char* kind, const std::string& body) {
    std::string out;
    for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((body.size() >> s) & 0xFF);
    const std::string typed = kind + body;
    out += typed;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size());
    for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((crc >> s) & 0xFF);
    return out;
  };
  std::string ihdr;
  for (uint32_t v : {width, height})
    for (int s = 24; s >= 0; s -= 8) ihdr += static_cast<char>((v >> s) & 0xFF);
  ihdr += std::string("\x01\x00\x00\x00\x00", 5);  // 1 bit, grey, no interlace
  const std::string raw(static_cast<size_t>((width + 7) / 8 + 1) * height, '\0');
  std::string packed(compressBound(raw.size()), '\0');
  uLongf packedSize = packed.size();
  compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
           reinterpret_cast<const Bytef*>(raw.data()), raw.size());
  packed.resize(packedSize);
  return "\x89PNG\r\n\x1a\n" + chunk("IHDR", ihdr) + chunk("IDAT", packed) + chunk("IEND", "");
}

// A valid grey JPEG of any size, all one shade or (textured) a pattern whose
// scan data is long enough to be cut in the middle.
std::string GreyJpeg(int width, int height, bool textured = false, bool progressive = false) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* mem = nullptr;
  unsigned long memSize = 0;
  jpeg_mem_dest(&info, &mem, &memSize);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::string row(width, '\x80');
  while (info.next_scanline < info.image_height) {
    if (textured)
      for (int x = 0; x < width; ++x) row[x] = static_cast<char>((x * 37) ^ (info.next_scanline * 91));
    JSAMPROW rows[1] = {reinterpret_cast<JSAMPLE*>(row.data())};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  std::string out(reinterpret_cast<char*>(mem), memSize);
  jpeg_destroy_compress(&info);
  std::free(mem);
  return out;
}

// A complete progressive colour JPEG of any size in a few kilobytes: its one
// scan brings the DC values (all zero) of the blue-difference component, the
// others keep their zero coefficients. The luma component is sampled
// lumaFactor times as finely as the two colour components, so its
// coefficients (128 bytes a block) cost lumaFactor squared times as much as
// those the file carries.
std::string ProgressiveJpeg(int width, int height, int lumaFactor) {
  const auto segment = [](uint8_t marker, const std::string& body) {
    const size_t length = body.size() + 2;
    return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                       static_cast<char>(length & 0xFF)} +
           body;
  };
  const auto be16 = [](int v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; };
  const std::string dqt = segment(0xDB, std::string(1, '\0') + std::string(64, '\1'));
  const char sampling = static_cast<char>(lumaFactor << 4 | lumaFactor);
  const std::string sof2 = segment(0xC2, std::string(1, '\x08') + be16(height) + be16(width) +
                                             std::string{'\x03', '\x01', sampling, '\0', '\x02',
                                                         '\x11', '\0', '\x03', '\x11', '\0'});
  // DC table 0: one code of one bit, for a difference of 0.
  std::string dhtBody(1, '\0');
  dhtBody += '\x01';
  dhtBody += std::string(15, '\0');
  dhtBody += '\0';
  const std::string dht = segment(0xC4, dhtBody);
  const std::string sos = segment(0xDA, std::string{'\x01', '\x02', '\0', '\0', '\0', '\0'});
  const auto blocks = [lumaFactor](int side) { return ((side + lumaFactor - 1) / lumaFactor + 7) / 8; };
  const size_t bits = static_cast<size_t>(blocks(width)) * static_cast<size_t>(blocks(height));
  return "\xFF\xD8" + dqt + sof2 + dht + sos + std::string((bits + 7) / 8, '\0') + "\xFF\xD9";
}

struct LargestBlockWatch {
  LargestBlockWatch() {
    gLargestBlock = 0;
    gWatching = true;
  }
  ~LargestBlockWatch() { gWatching = false; }
  size_t Largest() const { return gLargestBlock.load(); }
};

void ExpectNear(uint32_t got, uint32_t want, int tolerance) {
  for (int shift : {24, 16, 8, 0}) {
    const int g = (got >> shift) & 0xFF, w = (want >> shift) & 0xFF;
    EXPECT_NEAR(g, w, tolerance) << std::hex << "got 0x" << got << " want 0x" << want;
  }
}

}  // namespace

TEST(Picture, PngPixelsComeOutAsStraightArgb) {
  struct Case {
    const char* file;
    int width, height;
    std::vector<uint32_t> pixels;
  };
  const Case cases[] = {
      // RGBA: half and fully transparent pixels keep their own colour values.
      {"alpha.png", 3, 2,
       {0xFFFF0000u, 0x8000FF00u, 0x000000FFu, 0xFF0A141Eu, 0x40C86432u, 0xFFFFFFFFu}},
      // Two-bit palette whose tRNS chunk makes one entry clear and one half.
      {"palette.png", 2, 2, {0xFFFF0000u, 0x0000FF00u, 0x800000FFu, 0xFFFF0000u}},
      // 16-bit grey without alpha: scaled to 8 bits, opaque.
      {"grey16.png", 3, 1, {0xFF000000u, 0xFF808080u, 0xFFFFFFFFu}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string data = Fixture(c.file);
    const auto pic = DecodePng(Bytes(data), data.size());
    ASSERT_TRUE(pic.has_value());
    EXPECT_EQ(pic->width, c.width);
    EXPECT_EQ(pic->height, c.height);
    ASSERT_EQ(pic->pixels.size(), c.pixels.size());
    for (size_t i = 0; i < c.pixels.size(); ++i)
      EXPECT_EQ(pic->pixels[i], c.pixels[i]) << std::hex << "pixel " << i;
  }
}

TEST(Picture, JpegPixelsAreOpaqueAndCloseToTheSource) {
  const std::string data = Fixture("picture.jpg");
  const auto pic = DecodeJpeg(Bytes(data), data.size());
  ASSERT_TRUE(pic.has_value());
  EXPECT_EQ(pic->width, 16);
  EXPECT_EQ(pic->height, 8);
  ExpectNear(pic->At(3, 3), 0xFFC86432u, 4);   // left half rgb(200,100,50)
  ExpectNear(pic->At(12, 4), 0xFF143CDCu, 4);  // right half rgb(20,60,220)
  for (uint32_t p : pic->pixels) ASSERT_EQ(p >> 24, 0xFFu);

  const std::string grey = GreyJpeg(5, 3);
  const auto g = DecodeJpeg(Bytes(grey), grey.size());
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->width, 5);
  ExpectNear(g->At(4, 2), 0xFF808080u, 2);
}

TEST(Picture, DamagedDataGivesNothing) {
  const std::string png = Fixture("alpha.png");
  const std::string jpg = Fixture("picture.jpg");
  std::string badCrc = png;
  badCrc[png.find("IDAT") + 6] ^= 0x55;  // inside the compressed data
  const std::string textured = GreyJpeg(64, 64, true);
  const size_t scan = textured.find("\xFF\xDA");
  ASSERT_NE(scan, std::string::npos);
  ASSERT_GT(textured.size() - scan, 1000u);
  ASSERT_TRUE(DecodeJpeg(Bytes(textured), textured.size()).has_value());  // whole, it is fine
  const std::string garbage = "\x13\x37 not a picture at all \xFF\xD8\x89PNG";
  struct Case {
    const char* what;
    bool isPng;
    std::string data;
  };
  const Case cases[] = {
      {"empty png", true, ""},
      {"png signature only", true, png.substr(0, 8)},
      {"png cut in its header", true, png.substr(0, 20)},
      {"png cut in its data", true, png.substr(0, png.find("IDAT") + 10)},
      {"png with a damaged data chunk", true, badCrc},
      {"garbage as png", true, garbage},
      {"jpeg as png", true, jpg},
      {"empty jpeg", false, ""},
      {"jpeg start marker only", false, jpg.substr(0, 2)},
      {"jpeg cut in its quantisation tables", false, jpg.substr(0, 60)},
      {"jpeg cut in its Huffman tables", false, jpg.substr(0, jpg.size() - 40)},
      {"jpeg cut in its scan", false, textured.substr(0, scan + (textured.size() - scan) / 2)},
      {"garbage as jpeg", false, garbage},
      {"png as jpeg", false, png},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A copy of exactly the given length, so that a read past the end is seen.
    const std::vector<uint8_t> exact(c.data.begin(), c.data.end());
    const uint8_t* p = exact.empty() ? nullptr : exact.data();
    EXPECT_FALSE((c.isPng ? DecodePng(p, exact.size()) : DecodeJpeg(p, exact.size())).has_value());
  }
}

TEST(Picture, OversizedPicturesAreRefused) {
  struct Case {
    uint32_t width, height;
    bool accepted;
  };
  const Case cases[] = {{8192, 1, true}, {1, 8192, true}, {8193, 1, false}, {1, 8193, false}, {16384, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    const std::string png = BlackPng(c.width, c.height);
    const auto pic = DecodePng(Bytes(png), png.size());
    EXPECT_EQ(pic.has_value(), c.accepted);
    if (pic) {
      EXPECT_EQ(pic->At(static_cast<int>(c.width) - 1, 0), 0xFF000000u);
    }
  }
  const std::string wide = GreyJpeg(8193, 8);
  EXPECT_FALSE(DecodeJpeg(Bytes(wide), wide.size()).has_value());
  const std::string edge = GreyJpeg(8192, 8);
  EXPECT_TRUE(DecodeJpeg(Bytes(edge), edge.size()).has_value());
}

// A progressive picture is held whole as coefficients until its last scan.
// Within the size limits that is up to 8 bytes a pixel on top of the pixels'
// own 4; a picture that would need more than the decoder's bounded working
// memory is refused, one the size of a screen still decodes.
TEST(Picture, ProgressiveJpegsDecodeWithinTheDecodersMemory) {
  // Made by the library's own encoder: the same pixels as the baseline file.
  const std::string baseline = GreyJpeg(64, 48, true);
  const std::string progressive = GreyJpeg(64, 48, true, true);
  ASSERT_NE(baseline, progressive);
  const auto b = DecodeJpeg(Bytes(baseline), baseline.size());
  const auto p = DecodeJpeg(Bytes(progressive), progressive.size());
  ASSERT_TRUE(b.has_value());
  ASSERT_TRUE(p.has_value());
  ASSERT_EQ(p->pixels.size(), b->pixels.size());
  for (size_t i = 0; i < b->pixels.size(); ++i) ExpectNear(p->pixels[i], b->pixels[i], 3);

  struct Case {
    int width, height, lumaFactor;
    bool accepted;
  };
  const Case cases[] = {
      {16, 16, 1, true},
      {3840, 2160, 1, true},    // about 48 MiB of coefficients
      {8192, 8192, 4, false},   // 144 MiB
      {4096, 4096, 1, false},   // 96 MiB
      {8192, 8192, 1, false},   // 384 MiB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " luma x" << c.lumaFactor);
    const std::string data = ProgressiveJpeg(c.width, c.height, c.lumaFactor);
    ASSERT_LT(data.size(), size_t{1} << 20);
    const auto pic = DecodeJpeg(Bytes(data), data.size());
    EXPECT_EQ(pic.has_value(), c.accepted);
    if (pic) {
      EXPECT_EQ(pic->width, c.width);
      EXPECT_EQ(pic->height, c.height);
      ExpectNear(pic->At(c.width - 1, c.height - 1), 0xFF808080u, 2);  // all coefficients zero: grey
    }
  }
}

// A file that claims a large picture and ends early takes memory only for
// the rows it held, not for the picture it claimed.
TEST(Picture, TruncatedLargePicturesTakeMemoryOnlyForTheirRows) {
  const std::string png = BlackPng(8192, 8192);
  const size_t idat = png.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  const std::string jpg = GreyJpeg(8192, 2048);
  const size_t scan = jpg.find("\xFF\xDA");
  ASSERT_NE(scan, std::string::npos);
  struct Case {
    const char* what;
    bool isPng;
    std::string data;
  } cases[] = {
      {"png", true, png.substr(0, idat + 4 + 200)},
      {"jpeg", false, jpg.substr(0, scan + 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> exact(c.data.begin(), c.data.end());
    LargestBlockWatch watch;
    EXPECT_FALSE((c.isPng ? DecodePng(exact.data(), exact.size()) : DecodeJpeg(exact.data(), exact.size()))
                     .has_value());
    // The whole picture would be 256 MiB (PNG) or 64 MiB (JPEG).
    EXPECT_LT(watch.Largest(), size_t{16} << 20);
  }
}

TEST(Picture, FileExtensionChoosesTheDecoder) {
  qxtest::TempDir dir;
  const std::string png = Fixture("alpha.png");
  const std::string jpg = Fixture("picture.jpg");
  struct Case {
    const char16_t* name;
    const std::string* data;
    int width;  // 0: nothing decoded
  };
  const Case cases[] = {
      {u"upper.PNG", &png, 3},  {u"photo.JPEG", &jpg, 16}, {u"photo.Jpg", &jpg, 16},
      {u"misnamed.png", &jpg, 0}, {u"other.gif", &png, 0},  {u"noext", &png, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    ASSERT_TRUE(WriteFileBytes(dir.file(c.name), *c.data));
    const auto pic = DecodePictureFile(dir.file(c.name));
    EXPECT_EQ(pic ? pic->width : 0, c.width);
  }
  EXPECT_FALSE(DecodePictureFile(dir.file(u"missing.png")).has_value());
}

TEST(Picture, PremultiplyScalesColoursByAlpha) {
  TPixels32 pic{4, 1, {0x80C86432u, 0xFF0A141Eu, 0x005A5A5Au, 0x01FFFFFFu}};
  PremultiplyAlpha(pic);
  EXPECT_EQ(pic.pixels, (std::vector<uint32_t>{0x80643219u, 0xFF0A141Eu, 0x00000000u, 0x01010101u}));
}
