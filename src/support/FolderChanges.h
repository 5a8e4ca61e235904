// The change kinds a folder monitor watches and the change records the system
// reports, read from the raw notification buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "support/Text.h"

namespace qx {

enum class TChangeType : uint8_t {
  ctFileName,
  ctDirName,
  ctAttr,
  ctSize,
  ctLastWriteTime,
  ctLastAccessTime,
  ctCreationTime,
  ctSecurityAttr,
};

// A set of change types.
class TChangeTypes {
 public:
  TChangeTypes() = default;
  TChangeTypes(std::initializer_list<TChangeType> types) {
    for (TChangeType t : types) Include(t);
  }
  void Include(TChangeType t) { bits_ |= Bit(t); }
  void Exclude(TChangeType t) { bits_ &= static_cast<uint8_t>(~Bit(t)); }
  bool Contains(TChangeType t) const { return (bits_ & Bit(t)) != 0; }
  bool Empty() const { return bits_ == 0; }
  bool operator==(const TChangeTypes&) const = default;

 private:
  static uint8_t Bit(TChangeType t) { return static_cast<uint8_t>(1u << static_cast<unsigned>(t)); }
  uint8_t bits_ = 0;
};

// The system's change-notification filter bits for the set.
uint32_t ChangeFilterBits(TChangeTypes types);

enum class TFolderAction : uint8_t { faNew, faRemoved, faModified, faRenamedOld, faRenamedNew };

struct TFolderItemInfo {
  String Name;  // relative to the watched folder
  TFolderAction Action = TFolderAction::faNew;
  bool operator==(const TFolderItemInfo&) const = default;
};

// Reads the records of a notification buffer (each: next-entry offset, action,
// name length in bytes, UTF-16 name; all little-endian, 4-byte aligned) in
// order. Stops at a record that does not fit the buffer or whose action is not
// one of the five known, and at a next-entry offset of 0.
std::vector<TFolderItemInfo> ParseFolderChanges(const void* buffer, size_t size);

}  // namespace qx
