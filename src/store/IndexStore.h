// The file index in memory: every item's strings in shared blocks (one pool
// of names, one of folders, roots and titles stored once each, one of shell
// identities), the names prepared for matching, built together on the index
// worker and handed over as one object.
// A full TMyShellItem is made only for an item that is shown, taken or
// launched.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/ExeWord.h"
#include "store/PreparedNames.h"
#include "support/MyShellCtrlsCore.h"
#include "support/Text.h"

namespace qx {

// How much each of a store's blocks holds: what a builder reserves ahead when
// it builds the next index, which is mostly the size of the one before.
struct TIndexStoreSizes {
  size_t items = 0;
  size_t nameChars = 0;
  size_t poolChars = 0;
  size_t texts = 0;
  size_t psBytes = 0;
  size_t preparedChars = 0;
};

class TIndexStore {
 public:
  TIndexStore();
  TIndexStore(const TIndexStore&) = delete;
  TIndexStore& operator=(const TIndexStore&) = delete;

  size_t Count() const { return records_.size(); }
  // False for an entry without item (a cache line that is no item line).
  bool HasItem(size_t i) const { return records_[i].group != kNone; }
  StringView Name(size_t i) const { return names_.Name(i); }
  String Path(size_t i) const;
  StringView Root(size_t i) const { return HasItem(i) ? Text(groups_[records_[i].group].root) : StringView(); }
  StringView Title(size_t i) const { return HasItem(i) ? Text(groups_[records_[i].group].title) : StringView(); }
  std::string_view Ps(size_t i) const;
  // The item as an object of its own; none for an entry without item.
  std::unique_ptr<TMyShellItem> Item(size_t i) const;

  // Every name as it is, in one block, and prepared for scoring, in item
  // order; an entry without item has an empty name.
  const TNameBlock& Names() const { return names_; }
  const TPreparedNames& Prepared() const { return prepared_; }
  // Different for every store made in this run: what a cache of anything
  // derived from a store compares.
  uint64_t Serial() const { return serial_; }
  TIndexStoreSizes Sizes() const;

 private:
  friend class TIndexStoreBuilder;
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  static constexpr uint32_t kWholePath = 0x80000000u;  // a path id with this bit is the whole path's text

  struct Record {
    uint32_t path = kNone;   // text id of the folder (path = folder + "\" + name) or, with kWholePath, of the path
    uint32_t group = kNone;  // in groups_; kNone: an entry without item
    uint32_t ps = 0;         // start in ps_; it ends where the next one starts
  };
  // What the items of a folder mostly share, stored once for all of them.
  struct Group {
    uint32_t root = kNone;
    uint32_t title = kNone;
    int32_t largeIcon = -2;
    int32_t smallIcon = -2;
    bool operator==(const Group&) const = default;
  };

  StringView Text(uint32_t id) const {
    if (id >= kWholePath) return {};
    return StringView(pool_.data() + textStarts_[id], textStarts_[id + 1] - textStarts_[id]);
  }

  TNameBlock names_;
  std::vector<char16_t> pool_;            // folders, roots, titles and odd paths
  std::vector<uint32_t> textStarts_{0};   // text id i is pool_[textStarts_[i], textStarts_[i + 1])
  std::string ps_;
  std::vector<Record> records_;
  std::vector<Group> groups_;
  TPreparedNames prepared_;
  uint64_t serial_ = 0;
};

// Collects one index, as the scanners' output or from the cache, and gives
// the finished store. Keys are compared ignoring case; the first item of a key
// stays. The keys live only while the store is built.
class TIndexStoreBuilder final : public ScanSink {
 public:
  TIndexStoreBuilder();
  ~TIndexStoreBuilder() override;

  bool Contains(StringView key) const override;
  bool Add(StringView key, const TScannedItem& item) override;
  // Sizes every block for an index about as large as expected (mostly the
  // index before), so that the blocks are not grown and copied step by step.
  void Reserve(const TIndexStoreSizes& expected);
  // An entry as the cache holds it, without key test; null for an entry
  // without item.
  void AddLoaded(const TMyShellItem* item);
  size_t Count() const { return store_->Count(); }
  // The store with everything added; the builder is empty afterwards.
  std::unique_ptr<TIndexStore> Finish();

 private:
  void Append(StringView name, StringView path, StringView root, StringView title, std::string_view ps,
              int32_t largeIcon, int32_t smallIcon, bool hasItem);
  uint32_t Intern(StringView text);
  uint32_t AddText(StringView text);
  // Folds key into foldScratch_ and returns its hash.
  uint64_t FoldKey(StringView key) const;
  // The slot of the folded key in foldScratch_, empty or holding it.
  size_t FindKeySlot(uint64_t hash) const;
  void GrowKeys();
  void GrowInterned();
  uint32_t InternGroup(const TIndexStore::Group& group);
  void GrowGroups();

  std::unique_ptr<TIndexStore> store_;
  String scratch_;
  // Interned texts by hash: open addressing over text ids + 1.
  std::vector<uint32_t> internSlots_;
  std::vector<uint64_t> internHashes_;  // by text id
  std::vector<uint32_t> internedIds_;
  // Groups by hash: open addressing over group ids + 1.
  std::vector<uint32_t> groupSlots_;
  std::vector<uint64_t> groupHashes_;  // by group id
  // Keys folded to upper case, end to end; their hashes; open addressing.
  std::vector<char16_t> keyText_;
  std::vector<uint32_t> keyStarts_{0};
  std::vector<uint64_t> keyHashes_;
  std::vector<uint32_t> keySlots_;
  mutable String foldScratch_;
  // The last key Contains looked up, while nothing was added since.
  struct Asked {
    String key;
    uint64_t hash = 0;
    size_t slot = 0;
    bool valid = false;
  };
  mutable Asked asked_;
};

}  // namespace qx
