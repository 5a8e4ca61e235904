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
#include <tuple>
#include <utility>
#include <vector>

#include "store/ExeWord.h"
#include "store/IdentityCodec.h"
#include "store/PreparedNames.h"
#include "support/BigBlocks.h"
#include "support/MyShellCtrlsCore.h"
#include "support/Text.h"

namespace qx {

// Ids 0, 1, 2, ... found by hash, for a builder's interning: open addressing
// over id + 1 with the hash's upper half beside it, which places an id and
// tells most others apart without looking at what the id stands for.
class THashIds {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  // slots: the room it starts with.
  explicit THashIds(size_t slots = 1024) : first_(slots) { Clear(); }

  // The id of hash for which same(id) holds, or kNone; slot is where it
  // would be inserted.
  template <class Same>
  uint32_t Find(uint64_t hash, Same&& same, size_t& slot) const {
    const uint32_t tag = static_cast<uint32_t>(hash >> 32);
    const size_t size = slots_.size();
    for (slot = Home(tag); slots_[slot].id; slot = slot + 1 == size ? 0 : slot + 1)
      if (slots_[slot].tag == tag && same(slots_[slot].id - 1)) return slots_[slot].id - 1;
    return kNone;
  }
  // Gives the next id to hash at the slot Find gave.
  uint32_t Insert(size_t slot, uint64_t hash) { return Put(slot, hash, static_cast<uint32_t>(count_)); }
  // Puts id, which the caller numbers, at the slot Find gave for hash.
  uint32_t Put(size_t slot, uint64_t hash, uint32_t id);
  // Room for ids without growing step by step.
  void Reserve(size_t ids);
  // Starts fetching the slot where hash is looked for first.
  void Prefetch(uint64_t hash) const { __builtin_prefetch(&slots_[Home(static_cast<uint32_t>(hash >> 32))]); }
  void Clear();
  // Takes every id out, keeping the room.
  void Empty();

 private:
  struct Slot {
    uint32_t tag = 0;
    uint32_t id = 0;  // id + 1; 0: empty
  };
  // The tag scaled to the table, whatever its size: a table reserved ahead
  // is as large as its ids need, not the next power of two.
  size_t Home(uint32_t tag) const { return static_cast<size_t>((uint64_t{tag} * slots_.size()) >> 32); }
  void Grow(size_t slots);

  TBigVector<Slot> slots_;
  size_t first_;
  size_t count_ = 0;
};

// How much each of a store's blocks holds: what a builder reserves ahead when
// it builds the next index, which is mostly the size of the one before.
struct TIndexStoreSizes {
  size_t items = 0;
  size_t nameChars = 0;
  size_t poolChars = 0;
  size_t texts = 0;
  size_t nodes = 0;
  size_t psBytes = 0;
  size_t preparedChars = 0;
  size_t runs = 0;
  size_t preparedEntries = 0;
};

class TIndexStore;
class TIndexStoreBuilder;

// A share of an index: a range of its items with everything they need, ids
// local to it. It never changes once made, and every store holding the same
// items at some place shares it: a refresh that finds a range of the index
// shown unchanged takes that range's chunk over instead of holding a copy.
class TIndexChunk {
 public:
  TIndexChunk() { prepared_.rawNames = &names_; }
  TIndexChunk(const TIndexChunk&) = delete;
  TIndexChunk& operator=(const TIndexChunk&) = delete;

  size_t Count() const { return records_.size(); }
  bool HasItem(size_t i) const { return !(prepared_.flags[i] & TPreparedNames::kSkipped); }
  const TNameBlock& Names() const { return names_; }
  const TPreparedNames& Prepared() const { return prepared_; }
  // True when both hold the same items, block by block.
  bool SameAs(const TIndexChunk& other) const;

 private:
  friend class TIndexStore;
  friend class TIndexStoreBuilder;
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  static constexpr uint32_t kWholePath = 0x80000000u;  // a path node with this bit is the whole path
  // A ps start with this bit holds the identity's kind and its ID list's
  // bytes in the identity codec's form (store/IdentityCodec.h); without it,
  // the text as it came (one that does not read back the same).
  static constexpr uint32_t kRawIdentity = 0x80000000u;

  // A folder, root, title or odd path: the text of its parent node, a
  // backslash and its piece; a node without parent is its piece alone. The
  // folders of a tree share their upper parts, and the pieces are stored once.
  struct Node {
    uint32_t parent = kNone;
    uint32_t piece = 0;  // text id in pool_
  };
  struct Record {
    uint32_t ps = 0;         // start in ps_ (kRawIdentity aside); it ends where the next one starts
    uint32_t icons = 0;      // in icons_
  };
  // Items that follow one another with the same path node and group (the
  // items of a folder, as a scan adds them) share one run.
  struct Run {
    uint32_t first = 0;      // the run's first item; it ends where the next run starts
    uint32_t path = kNone;   // node of the folder (path = folder + "\" + name) or, with kWholePath, of the path
    uint32_t group = kNone;  // in groups_; kNone: entries without item
  };
  const Run& RunOf(size_t i) const;
  // What the items of a folder share, stored once for all of them.
  struct Group {
    uint32_t root = kNone;   // nodes
    uint32_t title = kNone;
    bool operator==(const Group&) const = default;
  };
  struct Icons {
    int32_t large = kIconNotLookedUp;
    int32_t small = kIconNotLookedUp;
    bool operator==(const Icons&) const = default;
  };

  String Name(size_t i) const { return names_.Name(i); }
  StringView Name(size_t i, String& buf) const { return names_.Name(i, buf); }
  String Path(size_t i) const;
  String Root(size_t i) const { return HasItem(i) ? Text(groups_[RunOf(i).group].root) : String(); }
  String Title(size_t i) const { return HasItem(i) ? Text(groups_[RunOf(i).group].title) : String(); }
  std::string Ps(size_t i) const;
  std::unique_ptr<TMyShellItem> Item(size_t i) const;
  StringView Piece(uint32_t id) const {
    return StringView(pool_.data() + textStarts_[id], textStarts_[id + 1] - textStarts_[id]);
  }
  void AppendText(uint32_t node, String& out) const;
  // Whether the text of node is text, as AppendText would give it.
  bool IsText(uint32_t node, StringView text) const;
  String Text(uint32_t node) const {
    String text;
    AppendText(node, text);
    return text;
  }
  // Every block, for what goes through them all alike.
  auto Blocks() {
    return std::tie(names_.text, names_.starts, names_.wideItems, names_.wideText, names_.wideStarts, pool_,
                    textStarts_, nodes_, ps_, records_, runs_, groups_, icons_, prepared_.text, prepared_.entries,
                    prepared_.masks, prepared_.flags, prepared_.heads, prepared_.held, prepared_.heldBefore);
  }
  auto Blocks() const { return const_cast<TIndexChunk*>(this)->Blocks(); }
  // Empties every block, keeping its room.
  void Clear();

  TNameBlock names_;
  TBigVector<char16_t> pool_;            // the pieces of the nodes
  TBigVector<uint32_t> textStarts_{0};   // text id i is pool_[textStarts_[i], textStarts_[i + 1])
  TBigVector<Node> nodes_;
  TBigVector<char> ps_;
  TBigVector<Record> records_;
  TBigVector<Run> runs_;
  TBigVector<Group> groups_;
  TBigVector<Icons> icons_;
  TPreparedNames prepared_;
};

// The chunks of a store, held for a builder that builds the next index: a
// chunk it builds again with the same items is taken from here.
struct TIndexShares {
  std::vector<std::shared_ptr<const TIndexChunk>> chunks;
};

class TIndexStore {
 public:
  TIndexStore();
  ~TIndexStore();
  TIndexStore(const TIndexStore&) = delete;
  TIndexStore& operator=(const TIndexStore&) = delete;

  size_t Count() const { return starts_.back(); }
  // False for an entry without item (a cache line that is no item line).
  bool HasItem(size_t i) const {
    const auto [c, k] = At(i);
    return c.HasItem(k);
  }
  String Name(size_t i) const {
    const auto [c, k] = At(i);
    return c.Name(k);
  }
  // Name i through buf, as TNameBlock::Name gives it.
  StringView Name(size_t i, String& buf) const {
    const auto [c, k] = At(i);
    return c.Name(k, buf);
  }
  String Path(size_t i) const {
    const auto [c, k] = At(i);
    return c.Path(k);
  }
  String Root(size_t i) const {
    const auto [c, k] = At(i);
    return c.Root(k);
  }
  String Title(size_t i) const {
    const auto [c, k] = At(i);
    return c.Title(k);
  }
  // The shell identity text.
  std::string Ps(size_t i) const {
    const auto [c, k] = At(i);
    return c.Ps(k);
  }
  // The item as an object of its own; none for an entry without item.
  std::unique_ptr<TMyShellItem> Item(size_t i) const {
    const auto [c, k] = At(i);
    return c.Item(k);
  }

  // The items in chunks, in order: chunk c holds items ChunkStart(c) on, its
  // names as they are and prepared for scoring, by the item's place in the
  // chunk; an entry without item has an empty name.
  size_t Chunks() const { return chunks_.size(); }
  size_t ChunkStart(size_t c) const { return starts_[c]; }
  const TIndexChunk& Chunk(size_t c) const { return *chunks_[c]; }
  const TNameBlock& Names(size_t c) const { return chunks_[c]->Names(); }
  const TPreparedNames& Prepared(size_t c) const { return chunks_[c]->Prepared(); }
  // The chunks, for the builder of the next index.
  TIndexShares Shares() const { return TIndexShares{chunks_}; }
  // Different for every store made in this run: what a cache of anything
  // derived from a store compares.
  uint64_t Serial() const { return serial_; }
  TIndexStoreSizes Sizes() const;
  // The bytes each of the store's blocks holds, room included, by block.
  std::vector<std::pair<const char*, size_t>> Footprint() const;
  // Stores that exist in this process, on any thread.
  static int Live();

 private:
  friend class TIndexStoreBuilder;
  // The chunk holding item i and the item's place in it.
  std::pair<const TIndexChunk&, size_t> At(size_t i) const {
    size_t c = 0;
    for (size_t n = starts_.size() - 1; n > 1;) {  // the last start at or before i
      const size_t half = n / 2;
      if (starts_[c + half] <= i) c += half;
      n -= half;
    }
    return {*chunks_[c], i - starts_[c]};
  }

  std::vector<std::shared_ptr<const TIndexChunk>> chunks_;
  std::vector<size_t> starts_{0};  // chunk c holds items starts_[c] to starts_[c + 1]
  uint64_t serial_ = 0;
};

// Collects one index, as the scanners' output or from the cache, and gives
// the finished store. Keys are compared ignoring case; the first item of a key
// stays. The keys live only while the store is built.
// Where a builder cuts its chunks: at the start of a folder whose hash ends
// in kCutBits zero bits, once a chunk holds least items, and anywhere at
// most. The cuts follow the items alone, so that an index built again with
// a few items changed is cut in the same places around them.
struct TIndexChunking {
  size_t least = 48 * 1024;
  size_t most = 128 * 1024;
  int cutBits = 3;
};

class TIndexStoreBuilder final : public ScanSink {
 public:
  // shown: the chunks of the index shown, of which the fresh index takes over
  // those it builds again unchanged.
  explicit TIndexStoreBuilder(TIndexShares shown = {}, TIndexChunking chunking = {});
  ~TIndexStoreBuilder() override;

  bool Add(const TScanKey& key, const TScannedItem& item) override;
  // Hashes the key ahead of its look-up and fetches its place: the key table
  // is far larger than the processor's caches.
  void Expect(const TScanKey& key, uint64_t listing) override;
  // Sizes every block for an index about as large as expected (mostly the
  // index before), so that the blocks are not grown and copied step by step.
  void Reserve(const TIndexStoreSizes& expected);
  // An entry as the cache holds it, without key test: its item's name, or
  // for an entry without item (null) the text given.
  void AddLoaded(const TMyShellItem* item, StringView text = {});
  size_t Count() const { return store_->Count() + chunk_->Count(); }
  // The store with everything added; the builder is empty afterwards.
  std::unique_ptr<TIndexStore> Finish();
  // Chunks the stores finished so far took over from the shown index.
  size_t SharedChunks() const { return sharedChunks_; }

 private:
  // Ends the chunk being built, when it holds items: the shown index's chunk
  // with the same items takes its place, and the chunk built is emptied for
  // the next; or the store takes the chunk built, its room after the items
  // given back, and the next is built in a fresh one.
  void EndChunk();
  // Gives the chunk being built the room of room_.
  void ReserveChunk();
  // Where an item is: in a folder (its path is the folder, a backslash and
  // its name), or at a whole path that is in none.
  struct Place {
    StringView folder;
    StringView path;  // when not inFolder
    bool inFolder = false;
  };
  // The place of the item name with path, or in folder when that is given.
  static Place PlaceOf(StringView name, StringView path, StringView folder);
  // Ends the chunk before the item to be added when that is where it is cut.
  // listing: the scan's listing the item came from (TScannedItem::listing).
  void CutBefore(StringView name, const Place& place, bool hasItem, uint64_t listing = 0);
  // The name of item, in the store or the chunk being built.
  template <class Read>
  decltype(auto) WithName(uint32_t item, Read&& read) const {
    if (item >= store_->Count()) return chunk_->names_.With(item - store_->Count(), read);
    const auto [c, k] = store_->At(item);
    return c.names_.With(k, read);
  }
  // Adds the item whose name the name block, and whose identity
  // AppendIdentity, took just before.
  void Append(StringView name, const Place& place, StringView root, StringView title, int32_t largeIcon,
              int32_t smallIcon, bool hasItem, uint64_t listing = 0);
  // The identity of the item Append adds next: kind and ID list, or a text.
  // narrow: the item's name as the name block took it in bytes (empty when
  // it took it in 16 bits).
  void AppendIdentity(char kind, std::string_view idList, StringView name, std::string_view narrow);
  void AppendIdentityText(std::string_view ps, StringView name, std::string_view narrow);
  uint32_t InternPiece(StringView text);
  uint32_t InternNode(StringView text);
  uint32_t InternGroup(const TIndexChunk::Group& group);
  uint32_t InternIcons(const TIndexChunk::Icons& icons);
  // A key is looked up by its folder part (from the backslash on, so that
  // "a" and "a\" part differently; empty for a key not joined) and its head,
  // both folded to upper case: the folder part is mostly the last key's, and
  // a key's hash is the folder part's hash and the head's. The folder part
  // looked up last, and where the last key goes.
  struct LookedKey {
    bool valid = false;
    String folder;  // as the key gave it
    bool joined = false;
    uint64_t listing = 0;                  // the listing that key came from
    const char16_t* folderText = nullptr;  // and where its folder text was
    uint64_t folderHash = 0;
    uint32_t folderId = THashIds::kNone;  // kNone when the folder part has no keys yet
    size_t folderSlot = 0;                // where it goes in folderIds_ then
    uint64_t hash = 0;                    // of the key
    size_t slot = 0;                      // where it goes in keyIds_
  };
  // Finds the place of key, given from listing (0 for none); true when the
  // key is there.
  bool LookUp(const TScanKey& key, uint64_t listing);
  // Makes the folder part of key, given from listing, the one looked up. The
  // items of a folder come one after the other: the folder part is mostly
  // the last one's, at the same place of the same listing.
  void LookUpFolder(const TScanKey& key, uint64_t listing) {
    LookedKey& l = keyCaches_.looked;
    if (listing && listing == l.listing && l.folderText == key.folder.data() && l.valid && l.joined == key.joined &&
        l.folder.size() == key.folder.size())
      return;
    LookUpOtherFolder(key, listing);
  }
  void LookUpOtherFolder(const TScanKey& key, uint64_t listing);
  // The hash of the head of key: one Expect made, or made now.
  uint64_t HeadHash(const TScanKey& key, uint64_t listing);
  // Whether the folder part with id is that of key.
  bool SameFolder(uint32_t folder, const TScanKey& key) const;
  // The heads Expect hashed, by the listing and the place of their text,
  // which stays the same while the listing is walked.
  struct ExpectedHead {
    uint64_t listing = 0;
    const char16_t* text = nullptr;
    size_t size = 0;
    uint64_t hash = 0;
  };
  StringView FolderText(uint32_t folder) const;

  std::unique_ptr<TIndexStore> store_;
  std::unique_ptr<TIndexChunk> chunk_;  // the items after the store's
  TIndexShares shown_;
  TIndexChunking chunking_;
  // The room each block of a fresh chunk is made with: for a chunk of the
  // most items, from the sizes expected or else the last chunk built. Room
  // never written holds no memory.
  TIndexStoreSizes room_;
  bool roomExpected_ = false;
  size_t sharedChunks_ = 0;
  String lastFolder_;  // of the last item added, once the chunk may be cut
  size_t lastFolderAt_ = SIZE_MAX;  // the item lastFolder_ was set for
  // The folder, root and title of an item added, as the chunk holds them,
  // with the scan's listing it came from: the items after it from the same
  // listing share them (Append).
  struct LastFolder {
    bool valid = false;
    uint64_t listing = 0;
    size_t size = 0;  // of the folder text
    uint32_t path = TIndexChunk::kNone;
    uint32_t group = TIndexChunk::kNone;
  };
  // What the chunk holds of the folder of an item from listing whose place
  // shows it is in that folder; null when none (caches_.last when it is the
  // last item's folder).
  const LastFolder* HeldFolder(StringView name, const Place& place, uint64_t listing) const;
  uint32_t identity_ = 0;  // ps start of the item being added
  String scratch_;
  THashIds pieceIds_;
  THashIds nodeIds_;  // by the hash of the node's whole text
  THashIds groupIds_;
  THashIds iconIds_;
  // The last texts made nodes, with their nodes: the items of a folder
  // mostly repeat them.
  struct Recent {
    String text;
    uint32_t node = TIndexChunk::kNone;
  };
  // A text's parts as made nodes: where each ends (before a backslash or at
  // the end), the hash of the text up to there, unmixed and mixed, and its
  // node. Those of the last text made here are kept: the next one mostly
  // starts with them (a folder's sub-folder, or the folder after it).
  struct TextPart {
    size_t end;
    uint64_t state;
    uint64_t hash;
    uint32_t node;
  };
  std::vector<TextPart> parts_;  // scratch of the text being made nodes

  // The builder's speed caches. Each is a shortcut to an answer the builder
  // could work out again from what it holds, and is right only while what it
  // names stays as it was. That gives the one rule that keeps them right:
  // - the chunk caches name nodes, groups and places of the chunk being built,
  //   whose ids start again with every chunk: they are forgotten whenever a
  //   chunk ends (EndChunk) and when the index is finished (Finish);
  // - the key caches name keys and folder parts, whose ids hold for the whole
  //   index: they are forgotten only when it is finished.
  struct ChunkCaches {
    // The last item's folder, and a ring buffer of those of the listings
    // added from last, which a scan comes back to when it has walked the
    // folders in them.
    LastFolder last;
    LastFolder listings[16];
    size_t nextListing = 0;
    // A ring buffer of the last texts made nodes.
    Recent recent[3];
    size_t nextRecent = 0;
    // The parts of the last text made nodes.
    std::vector<TextPart> lastParts;
    String lastText;
    // The identity codec's delta-coding base and the names' last places.
    TIdentityEncoder identities;
    // Forgets everything, keeping the room of lastParts and lastText.
    void Forget();
  };
  struct KeyCaches {
    // A ring buffer of the heads Expect hashed ahead, whose places in the
    // key table it prefetched.
    ExpectedHead expected[8];
    size_t nextExpected = 0;
    // Where the next key is looked for first: after the last one found, as
    // the keys come in the order they were told.
    size_t nextFound = 0;
    LookedKey looked;  // the key looked up last
  };
  ChunkCaches caches_;
  KeyCaches keyCaches_;
  // A key's id is the item it was added with. Its head is mostly that
  // item's name, read from the store; a key whose head is not keeps it
  // folded in keyText_, its length first in two characters, listed in
  // ownKeyTexts_ by item. Both, and the key's folder part, are read only
  // when a key's hash is found again, mostly for a key that is there.
  struct ItemAndValue {
    uint32_t item;
    uint32_t value;
  };
  TBigVector<ItemAndValue> ownKeyTexts_;  // item, start in keyText_; by item
  TBigVector<char16_t> keyText_;
  TBigVector<uint32_t> keyFolders_;  // the folder part of each key, by item; kNone for no key
  // Whether the head of key, folded, is head folded.
  bool SameKeyPart(uint32_t key, StringView head) const;
  // The folder parts, folded, end to end, and the table of each.
  THashIds folderIds_;
  TBigVector<char16_t> folderText_;
  TBigVector<uint32_t> folderStarts_{0};
  // Key ids by folder part and the part before, in one table whose blocks
  // go back to the system with the builder's.
  THashIds keyIds_;
  const char16_t* upper_;
};

}  // namespace qx
