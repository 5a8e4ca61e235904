/*
 * Translates between the system's folder-notification format and the program's own types.
 * ChangeFilterBits turns a set of change types into the filter word, and ParseFolderChanges turns
 * a raw buffer into a list of named actions. Neither keeps state.
 */
#include "support/FolderChanges.h"


namespace qx {

uint32_t ChangeFilterBits(TChangeTypes types) {
  // A table rather than a shift by the enum value, because the bits have a gap: ctSecurityAttr has
  // value 7 but needs 0x100, not 0x80.
  static constexpr struct {
    TChangeType type;
    uint32_t bit;
  } kBits[] = {
      {TChangeType::ctFileName, 0x1},        {TChangeType::ctDirName, 0x2},
      {TChangeType::ctAttr, 0x4},            {TChangeType::ctSize, 0x8},
      {TChangeType::ctLastWriteTime, 0x10},  {TChangeType::ctLastAccessTime, 0x20},
      {TChangeType::ctCreationTime, 0x40},   {TChangeType::ctSecurityAttr, 0x100},
  };
  uint32_t filter = 0;
  for (const auto& b : kBits)
    if (types.Contains(b.type)) filter |= b.bit;
  return filter;
}

namespace {
uint32_t ReadU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
}  // namespace

std::vector<TFolderItemInfo> ParseFolderChanges(const void* buffer, size_t size) {
  constexpr size_t kHeader = 12;  // offset, action, name length
  std::vector<TFolderItemInfo> out;
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  size_t pos = 0;
  // Testing pos <= size first keeps size - pos from wrapping when the last offset led past the
  // end.
  while (buffer && pos <= size && size - pos >= kHeader) {
    const unsigned char* rec = bytes + pos;
    const uint32_t next = ReadU32(rec);
    const uint32_t action = ReadU32(rec + 4);
    const uint32_t nameBytes = ReadU32(rec + 8);
    if (action < 1 || action > 5 || nameBytes > size - pos - kHeader) break;
    TFolderItemInfo info;
    info.Action = static_cast<TFolderAction>(action - 1);
    // Two bytes make one character, so an odd trailing byte is dropped.
    info.Name.resize(nameBytes / 2);
    for (size_t i = 0; i < info.Name.size(); ++i)
      info.Name[i] = static_cast<char16_t>(rec[kHeader + 2 * i] | rec[kHeader + 2 * i + 1] << 8);
    out.push_back(std::move(info));
    if (next == 0) break;
    pos += next;
  }
  return out;
}

}  // namespace qx
