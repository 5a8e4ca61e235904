// PNG through libpng's simplified reader, JPEG through libjpeg. Both libraries
// report errors by longjmp: libpng keeps its jumps inside its own frames, and
// the JPEG side below jumps only within functions that hold no C++ objects.
#include "support/Picture.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include "support/TextFile.h"

namespace qx {

bool PictureSizeAllowed(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}

void PremultiplyAlpha(TPixels32& picture) {
  for (uint32_t& v : picture.pixels) {
    const uint32_t a = v >> 24;
    if (a == 255) continue;
    const auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    v = (a << 24) | (mul((v >> 16) & 0xFF) << 16) | (mul((v >> 8) & 0xFF) << 8) | mul(v & 0xFF);
  }
}

// --- PNG ---------------------------------------------------------------------

namespace {

// The file's bytes as libpng reads them; running out is an error.
struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t at;
};

void PngRead(png_structp png, png_bytep out, size_t length) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (length > src->size - src->at) png_error(png, "truncated");
  std::memcpy(out, src->data + src->at, length);
  src->at += length;
}

// Errors end the picture quietly: the jump back to the reader's setjmp.
[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngSource source{};
  int passes = 1;
  bool interlaced = false;
  ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// The two functions that may be jumped back into (libpng's errors end in a
// jump to the last setjmp). Neither holds an object with a destructor.
bool PngReadHeader(PngReader& r) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_set_read_fn(r.png, &r.source, PngRead);
  png_set_user_limits(r.png, kMaxPictureSide, kMaxPictureSide);
  png_read_info(r.png, r.info);
  const png_uint_32 width = png_get_image_width(r.png, r.info);
  const png_uint_32 height = png_get_image_height(r.png, r.info);
  if (!PictureSizeAllowed(width, height)) return false;
  const int depth = png_get_bit_depth(r.png, r.info);
  const int type = png_get_color_type(r.png, r.info);
  // Straight alpha, 8-bit samples in sRGB: a file without gamma information
  // is taken as sRGB at 8 and at 16 bits alike.
  png_set_alpha_mode(r.png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(r.png);
  const bool trns = png_get_valid(r.png, r.info, PNG_INFO_tRNS) != 0;
  if (trns) png_set_tRNS_to_alpha(r.png);
  if ((type & PNG_COLOR_MASK_COLOR) == 0) {
    if (depth < 8) png_set_expand_gray_1_2_4_to_8(r.png);
    png_set_gray_to_rgb(r.png);
  }
  if (depth == 16) png_set_scale_16(r.png);
  if ((type & PNG_COLOR_MASK_ALPHA) == 0 && !trns) png_set_add_alpha(r.png, 0xFF, PNG_FILLER_AFTER);
  // Bytes in memory order B, G, R, A make one 0xAARRGGBB value on a
  // little-endian machine.
  if (std::endian::native == std::endian::little)
    png_set_bgr(r.png);
  else
    png_set_swap_alpha(r.png);
  r.interlaced = png_get_interlace_type(r.png, r.info) != PNG_INTERLACE_NONE;
  r.passes = png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  return png_get_rowbytes(r.png, r.info) == static_cast<size_t>(width) * 4;
}

bool PngReadRow(PngReader& r, uint32_t* row) {
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_read_row(r.png, reinterpret_cast<png_bytep>(row), nullptr);
  return true;
}

}  // namespace

std::optional<TPixels32> DecodePng(const uint8_t* data, size_t size) {
  if (data == nullptr || size == 0) return std::nullopt;
  PngReader r;
  r.source = {data, size, 0};
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!r.png) return std::nullopt;
  r.info = png_create_info_struct(r.png);
  if (!r.info || !PngReadHeader(r)) return std::nullopt;
  TPixels32 out;
  out.width = static_cast<int>(png_get_image_width(r.png, r.info));
  out.height = static_cast<int>(png_get_image_height(r.png, r.info));
  const size_t width = static_cast<size_t>(out.width);
  // Rows are made as their data arrives, so a file that claims a large
  // picture and ends early costs only what it held. An interlaced file's
  // first pass brings one row in eight.
  try {
    for (int pass = 0; pass < r.passes; ++pass) {
      for (int y = 0; y < out.height; ++y) {
        if (pass == 0) {
          const size_t rows = r.interlaced ? std::min(static_cast<size_t>(y / 8 * 8 + 8),
                                                      static_cast<size_t>(out.height))
                                           : static_cast<size_t>(y) + 1;
          if (out.pixels.size() < rows * width) out.pixels.resize(rows * width);
        }
        if (!PngReadRow(r, out.pixels.data() + static_cast<size_t>(y) * width)) return std::nullopt;
      }
    }
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  return out;
}

// --- JPEG --------------------------------------------------------------------

namespace {

// The decoder's own memory apart from the pixels it hands over: enough for a
// progressive picture the size of a 4K screen, four colour components at full
// resolution.
constexpr long kJpegWorkingMemory = 96L << 20;

struct JpegErrors {
  jpeg_error_mgr pub;  // first, so that the library's pointer is ours
  std::jmp_buf jump;
};

[[noreturn]] void JpegFail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// The library's warnings are mostly about damaged image data, which it would
// paper over with grey; those fail the picture. A few concern only headers.
void JpegMessage(j_common_ptr info, int level) {
  if (level >= 0) return;  // trace output
  switch (info->err->msg_code) {
    case JWRN_ADOBE_XFORM:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_JFIF_MAJOR:
    case JWRN_BOGUS_ICC:
      return;
    default:
      JpegFail(info);
  }
}

void JpegSilence(j_common_ptr) {}

struct JpegReader {
  jpeg_decompress_struct info{};
  JpegErrors errors{};
  // Safe on a zeroed or half-created decompressor as well.
  ~JpegReader() { jpeg_destroy_decompress(&info); }
};

// JpegReadHeader, JpegStart and JpegReadRow may be jumped back into. None
// holds an object with a destructor, and after a jump none reads a local it
// changed.
bool JpegReadHeader(JpegReader& r, const uint8_t* data, size_t size) {
  r.info.err = jpeg_std_error(&r.errors.pub);
  r.errors.pub.error_exit = JpegFail;
  r.errors.pub.emit_message = JpegMessage;
  r.errors.pub.output_message = JpegSilence;
  if (setjmp(r.errors.jump)) return false;
  jpeg_create_decompress(&r.info);
  // A picture that needs more than this (a large progressive or multi-scan
  // picture, whose coefficients are all held until the last scan) fails in
  // jpeg_start_decompress instead of being read into memory whole.
  r.info.mem->max_memory_to_use = kJpegWorkingMemory;
  jpeg_mem_src(&r.info, data, static_cast<unsigned long>(size));
  return jpeg_read_header(&r.info, TRUE) == JPEG_HEADER_OK;
}

void PackRow(const JSAMPLE* row, int width, bool cmyk, bool adobe, uint32_t* out) {
  for (int x = 0; x < width; ++x) {
    uint32_t r, g, b;
    if (cmyk) {
      const JSAMPLE* p = row + 4 * x;
      // Adobe's files store the inks inverted.
      const uint32_t c = adobe ? p[0] : 255 - p[0], m = adobe ? p[1] : 255 - p[1],
                     y = adobe ? p[2] : 255 - p[2], k = adobe ? p[3] : 255 - p[3];
      r = (c * k + 127) / 255;
      g = (m * k + 127) / 255;
      b = (y * k + 127) / 255;
    } else {
      const JSAMPLE* p = row + 3 * x;
      r = p[0];
      g = p[1];
      b = p[2];
    }
    out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
  }
}

bool JpegStart(JpegReader& r, bool cmyk, const TPixels32& out) {
  if (setjmp(r.errors.jump)) return false;
  jpeg_start_decompress(&r.info);
  return r.info.output_components == (cmyk ? 4 : 3) &&
         r.info.output_width == static_cast<JDIMENSION>(out.width) &&
         r.info.output_height == static_cast<JDIMENSION>(out.height);
}

bool JpegReadRow(JpegReader& r, JSAMPLE* row) {
  if (setjmp(r.errors.jump)) return false;
  JSAMPROW rows[1] = {row};
  return jpeg_read_scanlines(&r.info, rows, 1) == 1;
}

}  // namespace

std::optional<TPixels32> DecodeJpeg(const uint8_t* data, size_t size) {
  if (data == nullptr || size == 0 || size > ULONG_MAX) return std::nullopt;
  JpegReader r;
  if (!JpegReadHeader(r, data, size)) return std::nullopt;
  if (!PictureSizeAllowed(r.info.image_width, r.info.image_height)) return std::nullopt;
  const bool cmyk = r.info.jpeg_color_space == JCS_CMYK || r.info.jpeg_color_space == JCS_YCCK;
  r.info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  TPixels32 out;
  out.width = static_cast<int>(r.info.image_width);
  out.height = static_cast<int>(r.info.image_height);
  const size_t width = static_cast<size_t>(out.width);
  try {
    std::vector<JSAMPLE> row(width * 4);
    if (!JpegStart(r, cmyk, out)) return std::nullopt;
    // Rows are made as they are decoded, so a file that ends early costs
    // only what it held.
    while (r.info.output_scanline < r.info.output_height) {
      const size_t y = r.info.output_scanline;
      if (!JpegReadRow(r, row.data())) return std::nullopt;
      out.pixels.resize((y + 1) * width);
      PackRow(row.data(), out.width, cmyk, r.info.saw_Adobe_marker, out.pixels.data() + y * width);
    }
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  // Every pixel has been read; what may follow the last scan (or its absence)
  // changes none of them, so the decompressor is destroyed without finishing.
  return out;
}

// --- Files -------------------------------------------------------------------

std::optional<TPixels32> DecodePictureFile(const String& path) {
  const bool png = EndsText(u".png", path);
  const bool jpeg = EndsText(u".jpg", path) || EndsText(u".jpeg", path);
  if (!png && !jpeg) return std::nullopt;
  const auto bytes = ReadFileBytes(path);
  if (!bytes) return std::nullopt;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes->data());
  return png ? DecodePng(p, bytes->size()) : DecodeJpeg(p, bytes->size());
}

}  // namespace qx
