/*
 * Turns a skin request into a skin file on disk that can be read. ResolveSkinRequest maps the
 * request to a path, downloading a web address first; PrepareSkinFile then checks that path and
 * hands a ZIP to ExtractSkinZip. There ReadDirectory lists the entries and EntryData unpacks and
 * verifies each one before it is written. File names taken from an address or an archive pass
 * through SafeRelativePath before they are joined to a folder.
 */
#include "skin/SkinPackage.h"

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/TextFile.h"
#include "support/tools.h"

namespace qx {

namespace {


// A relative path that stays below its folder: no drive, root, ".." or
// control characters. Returned with backslashes; empty when refused.
String SafeRelativePath(StringView name) {
  if (name.empty() || IsPathSep(name.front())) return {};
  String out;
  for (const String& part : Split(ReplaceAll(name, u"/", u"\\"), u"\\")) {
    // Empty and "." parts are dropped, so "a//./b.skn" gives "a\b.skn". A trailing separator
    // vanishes too, which is why ExtractSkinZip looks at the original name to recognise a folder.
    if (part.empty() || part == u".") continue;
    if (part == u".." || part.find_first_of(u":*?\"<>|") != String::npos) return {};
    for (char16_t c : part)
      if (c < 0x20) return {};
    if (!out.empty()) out += u'\\';
    out += part;
  }
  return out;
}

}  // namespace

String SkinFileNameFromUrl(StringView url) {
  const size_t slash = url.find_last_of(u'/');
  StringView name = slash == StringView::npos ? url : url.substr(slash + 1);
  const size_t stop = name.find_first_of(u"?#");
  if (stop != StringView::npos) name = name.substr(0, stop);
  const String safe = SafeRelativePath(name);
  // A backslash left in the result means several parts, which is no plain file name. For example,
  // "a/dark.skn?v=2" comes down to "dark.skn".
  return safe.find(u'\\') == String::npos ? safe : String();
}

String SkinDialogFolder(const String& skinName, const String& exeFolder) {
  const String current = ExpandSkinPath(skinName, exeFolder);
  const size_t sep = current.find_last_of(u"\\/");
  if (sep != String::npos && DirectoryExists(current.substr(0, sep))) return current.substr(0, sep + 1);
  if (DirectoryExists(exeFolder + u"skins")) return exeFolder + u"skins\\";
  return {};
}

String ResolveSkinRequest(const String& param, const String& dialogFolder, const String& exeFolder,
                          const String& downloadFolder, ISkinDownloader& downloader) {
  if (IsWebAddress(param)) {
    const String name = SkinFileNameFromUrl(param);
    if (name.empty()) return {};
    const String file = downloadFolder + name;
    // The old file has to go first: success is judged below by the file's existence, and a
    // leftover would pass for a finished download.
    if (FileExists(file)) DeleteFileAt(file);
    ForceDirectories(downloadFolder);
    downloader.Download(param, file);
    return FileExists(file) ? file : String();
  }
  String p = param;
  if (!EndsText(u".skn", p) && !EndsText(u".zip", p)) p += u".skn";
  // A full path is returned unchecked; PrepareSkinFile reports it if the file is missing.
  if (p.find(u":\\") != String::npos) return p;
  const String inFolder = dialogFolder + p;
  // A plain name stays in the dialog folder even when it is missing there, so the later error
  // message shows that path.
  if (FileExists(inFolder) || p.find_first_of(u"\\/$") == String::npos) return inFolder;
  const String stored = ExpandSkinPath(p, exeFolder);
  return FileExists(stored) ? stored : inFolder;
}

String SkinNotFoundMessage(const String& name) { return u"The .skn skin file not found (" + name + u")."; }
String SkinUnreadableMessage(const String& name) { return u"The skin file could not be read (" + name + u")."; }

TSkinZipResult PrepareSkinFile(const String& file, const String& downloadFolder) {
  TSkinZipResult r;
  if (!FileExists(file)) {
    r.error = SkinNotFoundMessage(file);
    return r;
  }
  if (EndsText(u".zip", file)) {
    r = ExtractSkinZip(file, downloadFolder);
    if (!r.error.empty()) return r;
  } else {
    r.skinFile = file;
  }
  // Reads the whole file just to learn whether it can be read; the bytes are not kept.
  if (!ReadFileBytes(r.skinFile)) {
    r.error = SkinUnreadableMessage(r.skinFile);
    r.skinFile.clear();
  }
  return r;
}

// --- ZIP ------------------------------------------------------------------------

namespace {

// Skin packages are a few pictures and a text file; anything far larger is
// no skin and is not unpacked.
constexpr uint64_t kMaxEntryBytes = 64ull << 20;
// Counted against the sizes declared in the directory, including those of entries that later fail
// to unpack.
constexpr uint64_t kMaxTotalBytes = 256ull << 20;

// Goes through uint8_t because a signed char would spread its sign bit: bytes 34 12 (hex) give
// 0x1234. There is no range check, so callers must make sure the bytes exist.
uint32_t Le16(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8;
}
uint32_t Le32(const std::string& b, size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }

struct TZipEntry {
  String name;
  uint32_t flags = 0, method = 0, crc = 0;
  uint64_t packed = 0, size = 0, localOffset = 0;
};

std::optional<std::vector<TZipEntry>> ReadDirectory(const std::string& z) {
  if (z.size() < 22) return std::nullopt;
  // The end record sits at the end, after a comment of at most 65535 bytes.
  size_t end = std::string::npos;
  // 22 is the size of the end record without its comment. In a file of 100000 bytes the search
  // covers offsets 99978 down to 34443.
  const size_t lowest = z.size() > 22 + 65535 ? z.size() - 22 - 65535 : 0;
  // The test decrements i before the body runs, so the first offset tried is size - 22, and the
  // unsigned index stops at lowest without wrapping.
  for (size_t i = z.size() - 22 + 1; i-- > lowest;)
    if (Le32(z, i) == 0x06054b50) {
      end = i;
      break;
    }
  if (end == std::string::npos) return std::nullopt;
  const uint32_t count = Le16(z, end + 10);
  size_t at = Le32(z, end + 16);
  std::vector<TZipEntry> entries;
  for (uint32_t n = 0; n < count; ++n) {
    // Checks that the fixed 46 bytes exist before reading the fields. One bad record rejects the
    // whole archive.
    if (at + 46 > z.size() || Le32(z, at) != 0x02014b50) return std::nullopt;
    TZipEntry e;
    e.flags = Le16(z, at + 8);
    e.method = Le16(z, at + 10);
    e.crc = Le32(z, at + 16);
    e.packed = Le32(z, at + 20);
    e.size = Le32(z, at + 24);
    const size_t nameLen = Le16(z, at + 28), extraLen = Le16(z, at + 30), commentLen = Le16(z, at + 32);
    e.localOffset = Le32(z, at + 42);
    if (at + 46 + nameLen > z.size()) return std::nullopt;
    const std::string raw = z.substr(at + 46, nameLen);
    // Flag bit 0x800 marks a UTF-8 name; other names are taken as ANSI.
    e.name = (e.flags & 0x800) ? FromUtf8(raw) : AnsiToString(raw);
    entries.push_back(std::move(e));
    at += 46 + nameLen + extraLen + commentLen;
  }
  return entries;
}

std::optional<std::string> EntryData(const std::string& z, const TZipEntry& e) {
  if (e.flags & 1) return std::nullopt;  // encrypted
  // Checked before the output buffer is sized from this number.
  if (e.size > kMaxEntryBytes) return std::nullopt;
  const size_t at = static_cast<size_t>(e.localOffset);
  if (at + 30 > z.size() || Le32(z, at) != 0x04034b50) return std::nullopt;
  // The local header has its own name and extra lengths, which may differ from the directory's.
  // With the header at 0, 8 name bytes and no extra field, the data starts at 38.
  const size_t data = at + 30 + Le16(z, at + 26) + Le16(z, at + 28);
  // Subtracting after the first test avoids an overflow that adding the packed size could cause.
  if (data > z.size() || e.packed > z.size() - data) return std::nullopt;
  std::string out;
  if (e.method == 0) {
    if (e.packed != e.size) return std::nullopt;
    out = z.substr(data, static_cast<size_t>(e.packed));
  } else if (e.method == 8) {
    out.resize(static_cast<size_t>(e.size));
    z_stream s{};
    // Negative window bits select raw deflate, since ZIP data carries no zlib header.
    if (inflateInit2(&s, -MAX_WBITS) != Z_OK) return std::nullopt;
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(z.data() + data));
    s.avail_in = static_cast<uInt>(e.packed);
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    // One call is enough because input and output are both complete. The buffer has exactly the
    // declared size, so a longer stream does not reach its end and is rejected, and a shorter one
    // fails the total_out test.
    const int rc = inflate(&s, Z_FINISH);
    const bool done = rc == Z_STREAM_END && s.total_out == e.size;
    inflateEnd(&s);
    if (!done) return std::nullopt;
  } else {
    return std::nullopt;
  }
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size()));
  if (crc != e.crc) return std::nullopt;
  return out;
}

}  // namespace

TSkinZipResult ExtractSkinZip(const String& zipFile, const String& downloadFolder) {
  TSkinZipResult result;
  const String noSkin = u"Could not find a \".skn\" skin file inside the zip file (" + zipFile + u").";
  const auto bytes = ReadFileBytes(zipFile);
  const auto entries = bytes ? ReadDirectory(*bytes) : std::nullopt;
  if (!entries) {
    result.error = noSkin;
    return result;
  }
  String skin;
  // Looks for a skin before anything is written, so a package without one leaves no files behind.
  for (const TZipEntry& e : *entries) {
    const String rel = SafeRelativePath(e.name);
    if (!rel.empty() && EndsText(u".skn", rel) && !IsPathSep(e.name.back())) skin = rel;
  }
  if (skin.empty()) {
    result.error = noSkin;
    return result;
  }
  ForceDirectories(downloadFolder);
  uint64_t total = 0;
  StringList unpackedSkins;
  for (const TZipEntry& e : *entries) {
    const String rel = SafeRelativePath(e.name);
    if (rel.empty()) continue;
    const String target = downloadFolder + rel;
    if (IsPathSep(e.name.back())) {
      ForceDirectories(target);
      continue;
    }
    // Going over the total ends the unpacking, but files already written stay and may still supply
    // the skin.
    if ((total += e.size) > kMaxTotalBytes) break;
    const auto data = EntryData(*bytes, e);
    if (!data) continue;
    // An archive may list a file without an entry for its folder, so the folder is created here.
    const size_t cut = target.find_last_of(u"\\/");
    if (cut != String::npos) ForceDirectories(target.substr(0, cut));
    if (WriteFileBytes(target, *data)) {
      ++result.extracted;
      if (EndsText(u".skn", rel)) unpackedSkins.push_back(rel);
    }
  }
  // The skin named is the last one that was unpacked: an entry that failed
  // (damaged, over the size limit) must not leave an older file of its name
  // in use.
  if (unpackedSkins.empty()) {
    result.error = noSkin;
    return result;
  }
  // With several skins the last one unpacked in directory order wins: "a.skn" followed by "b.skn"
  // gives "b.skn", or "a.skn" if the second fails.
  result.skinFile = downloadFolder + unpackedSkins.back();
  return result;
}

}  // namespace qx
