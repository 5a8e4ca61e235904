// PNG through libpng's simplified reader, JPEG through libjpeg. Both libraries
// report errors by longjmp: libpng keeps its jumps inside its own frames, and
// the JPEG side below jumps only within functions that hold no C++ objects.
#include "support/Picture.h"

#include <bit>
#include <climits>
#include <csetjmp>
#include <cstdio>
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

std::optional<TPixels32> DecodePng(const uint8_t* data, size_t size) {
  if (data == nullptr || size == 0) return std::nullopt;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // On failure the begin and finish calls free the image themselves.
  if (!png_image_begin_read_from_memory(&image, data, size)) return std::nullopt;
  if (!PictureSizeAllowed(image.width, image.height)) {
    png_image_free(&image);
    return std::nullopt;
  }
  // Without gamma information the reader would take 16-bit samples as linear
  // light; a picture file means the same brightness at 8 and 16 bits.
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  // Bytes in memory order B, G, R, A make one 0xAARRGGBB value on a
  // little-endian machine.
  image.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
  TPixels32 out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  try {
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  } catch (const std::bad_alloc&) {
    png_image_free(&image);
    return std::nullopt;
  }
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) return std::nullopt;
  return out;
}

// --- JPEG --------------------------------------------------------------------

namespace {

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

// The two functions that may be jumped back into. Neither holds an object
// with a destructor, and after a jump neither reads a local it changed.
bool JpegReadHeader(JpegReader& r, const uint8_t* data, size_t size) {
  r.info.err = jpeg_std_error(&r.errors.pub);
  r.errors.pub.error_exit = JpegFail;
  r.errors.pub.emit_message = JpegMessage;
  r.errors.pub.output_message = JpegSilence;
  if (setjmp(r.errors.jump)) return false;
  jpeg_create_decompress(&r.info);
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

bool JpegReadPixels(JpegReader& r, JSAMPLE* row, bool cmyk, TPixels32& out) {
  if (setjmp(r.errors.jump)) return false;
  jpeg_start_decompress(&r.info);
  if (r.info.output_components != (cmyk ? 4 : 3) ||
      r.info.output_width != static_cast<JDIMENSION>(out.width) ||
      r.info.output_height != static_cast<JDIMENSION>(out.height))
    return false;
  while (r.info.output_scanline < r.info.output_height) {
    const JDIMENSION y = r.info.output_scanline;
    JSAMPROW rows[1] = {row};
    if (jpeg_read_scanlines(&r.info, rows, 1) != 1) return false;
    PackRow(row, out.width, cmyk, r.info.saw_Adobe_marker,
            out.pixels.data() + static_cast<size_t>(y) * out.width);
  }
  // Every pixel has been read; what may follow the last scan (or its absence)
  // changes none of them, so the decompressor is destroyed without finishing.
  return true;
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
  std::vector<JSAMPLE> row;
  try {
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    row.resize(static_cast<size_t>(out.width) * 4);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  if (!JpegReadPixels(r, row.data(), cmyk, out)) return std::nullopt;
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
