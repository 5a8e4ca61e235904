/*
 * Moves whole files between disk and memory and converts their bytes to and from UTF-16 text.
 * Reading runs from path to bytes to DecodeText, and writing runs the other way through
 * EncodeText, so the disk routines never look at encodings. Failures come back as false or nullopt
 * from the file routines. The only lasting state is the pair of ANSI conversion hooks and the
 * counter behind temporary names.
 */
#include "support/TextFile.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace qx {

namespace fs = std::filesystem;

fs::path ToFsPath(const String& p) {
#ifdef _WIN32
  return fs::path(std::wstring(p.begin(), p.end()));
#else
  String q = p;
  for (auto& c : q)
    if (c == u'\\') c = u'/';
  return fs::path(ToUtf8(q));
#endif
}

// Natively the separators stay as they are, so a path given to ToFsPath as "a\b" comes back as
// "a/b".
String FromFsPath(const fs::path& p) {
#ifdef _WIN32
  const std::wstring w = p.wstring();
  return String(w.begin(), w.end());
#else
  return FromUtf8(p.string());
#endif
}

namespace {

// Windows-1252 bytes 0x80..0x9F; the rest of the code page is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

String BuiltinAnsiDecode(std::string_view bytes) {
  String out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    out.push_back(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
  }
  return out;
}

std::string BuiltinAnsiEncode(StringView text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    char b = '?';
    for (int i = 0; i < 32; ++i)
      if (kCp1252High[i] == c) b = static_cast<char>(0x80 + i);
    out.push_back(b);
  }
  return out;
}

// Null means that the built-in Windows-1252 conversion is used.
std::atomic<AnsiDecodeFn> g_ansiDecode{nullptr};
std::atomic<AnsiEncodeFn> g_ansiEncode{nullptr};

}  // namespace

void SetPlatformAnsiCodePage(AnsiDecodeFn decode, AnsiEncodeFn encode) {
  g_ansiDecode = decode;
  g_ansiEncode = encode;
}

String AnsiToString(std::string_view bytes) {
  // One load serves both the test and the call, so a hook changed in between cannot turn the call
  // into a null one.
  if (auto fn = g_ansiDecode.load()) return fn(bytes);
  return BuiltinAnsiDecode(bytes);
}

std::string StringToAnsi(StringView text) {
  if (auto fn = g_ansiEncode.load()) return fn(text);
  return BuiltinAnsiEncode(text);
}

String DecodeText(std::string_view b, TextEncoding* found) {
  auto set = [&](TextEncoding e) {
    if (found) *found = e;
  };
  if (b.size() >= 3 && b.substr(0, 3) == "\xEF\xBB\xBF") {
    set(TextEncoding::Utf8Bom);
    return FromUtf8(b.substr(3));
  }
  if (b.size() >= 2 && (b.substr(0, 2) == "\xFF\xFE" || b.substr(0, 2) == "\xFE\xFF")) {
    const bool le = b[0] == '\xFF';
    set(le ? TextEncoding::Utf16LE : TextEncoding::Utf16BE);
    String out;
    out.reserve(b.size() / 2);
    // Starts after the mark and takes whole pairs, so an odd last byte is dropped. Big-endian FE
    // FF 20 AC gives hi 0x20 and lo 0xAC, hence U+20AC.
    for (size_t i = 2; i + 1 < b.size(); i += 2) {
      const auto lo = static_cast<unsigned char>(b[le ? i : i + 1]);
      const auto hi = static_cast<unsigned char>(b[le ? i + 1 : i]);
      out.push_back(static_cast<char16_t>(lo | (hi << 8)));
    }
    return out;
  }
  set(TextEncoding::Ansi);
  return AnsiToString(b);
}

std::string EncodeText(StringView text, TextEncoding enc) {
  switch (enc) {
    case TextEncoding::Utf8Bom: return "\xEF\xBB\xBF" + ToUtf8(text);
    // No mark is written here, so DecodeText would take these bytes for ANSI when they are read
    // back.
    case TextEncoding::Utf8: return ToUtf8(text);
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
      const bool le = enc == TextEncoding::Utf16LE;
      std::string out = le ? "\xFF\xFE" : "\xFE\xFF";
      for (char16_t c : text) {
        const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        out.push_back(le ? lo : hi);
        out.push_back(le ? hi : lo);
      }
      return out;
    }
    case TextEncoding::Ansi: return StringToAnsi(text);
  }
  return {};
}

std::optional<std::string> ReadFileBytes(const String& path) {
  if (path.empty()) return std::nullopt;
  // Opening at the end makes tellg the file size; the seek to 0 must come before the read.
  std::ifstream in(ToFsPath(path), std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  const std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  std::string data(static_cast<size_t>(size), '\0');
  in.seekg(0);
  // An empty file skips the read and yields an empty string, which differs from nullopt; a short
  // read counts as failure.
  if (size > 0 && !in.read(data.data(), size)) return std::nullopt;
  return data;
}

bool WriteFileBytes(const String& path, std::string_view bytes) {
  if (path.empty()) return false;
  // Truncation empties an existing target before the first byte is written, which is why
  // WriteFileAtomic passes a temporary name.
  std::ofstream out(ToFsPath(path), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Buffered bytes must go out before the stream state is tested, or a late write error would be
  // missed.
  out.flush();
  return static_cast<bool>(out);
}

namespace {
constexpr int kReplaceRetries = 20;
constexpr int kReplaceRetryMs = 50;
}  // namespace

bool WriteFileAtomic(const String& path, std::string_view bytes) {
  if (path.empty()) return false;
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  // The random part and the shared counter keep concurrent writers apart: 48213 and 0 give
  // "a.txt.482130.tmp" for "a.txt".
  const String tmp = path + u"." + IntToStr(rd() % 100000) + IntToStr(counter++) + u".tmp";
  if (!WriteFileBytes(tmp, bytes)) {
    DeleteFileAt(tmp);
    return false;
  }
  // A program that has the file open at this moment (a virus scanner, a
  // backup, an editor reading it) keeps it from being replaced for a short
  // while: try again for about a second before giving up.
  bool renamed = RenameFile(tmp, path);
  for (int attempt = 0; !renamed && attempt < kReplaceRetries; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kReplaceRetryMs));
    renamed = RenameFile(tmp, path);
  }
  if (!renamed) {
    DeleteFileAt(tmp);
    return false;
  }
  return true;
}

// When the read fails, found keeps its earlier value.
std::optional<String> ReadTextFile(const String& path, TextEncoding* found) {
  auto bytes = ReadFileBytes(path);
  if (!bytes) return std::nullopt;
  return DecodeText(*bytes, found);
}

bool WriteTextFile(const String& path, StringView text, TextEncoding enc) {
  return WriteFileBytes(path, EncodeText(text, enc));
}

bool FileExists(const String& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(ToFsPath(path), ec);
}

bool DirectoryExists(const String& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(ToFsPath(path), ec);
}

// False also when nothing was there to delete, since remove reports whether it removed something.
bool DeleteFileAt(const String& path) {
  std::error_code ec;
  return !path.empty() && fs::remove(ToFsPath(path), ec) && !ec;
}

bool RenameFile(const String& from, const String& to) {
  std::error_code ec;
  fs::rename(ToFsPath(from), ToFsPath(to), ec);
  return !ec;
}

bool CopyFileTo(const String& from, const String& to) {
  // The library's copy cannot replace an existing file on every platform;
  // copying through an atomic write replaces it and never leaves half a file.
  const auto bytes = ReadFileBytes(from);
  // An unreadable source stops here with the target untouched; an empty one still counts as read
  // and is copied.
  return bytes && WriteFileAtomic(to, *bytes);
}

bool ForceDirectories(const String& path) {
  std::error_code ec;
  if (path.empty()) return false;
  fs::create_directories(ToFsPath(path), ec);
  // The result is whether the directory exists now, because create_directories also returns false
  // for one that was already there.
  return DirectoryExists(path);
}

}  // namespace qx
