#include "store/IndexStore.h"

#include <atomic>
#include <initializer_list>

namespace qx {

namespace {

std::atomic<uint64_t> NextSerial{1};

uint64_t HashText(StringView text) {
  uint64_t h = 14695981039346656037ull;
  for (const char16_t c : text) h = (h ^ c) * 1099511628211ull;
  return h ^ (h >> 29);
}

// The folder part of a path ending in a backslash and name; false otherwise.
bool SplitNameTail(StringView path, StringView name, StringView& folder) {
  if (name.empty() || path.size() <= name.size() || !SameChars(path.substr(path.size() - name.size()), name)) return false;
  const size_t sep = path.size() - name.size() - 1;
  if (path[sep] != u'\\') return false;
  folder = path.substr(0, sep);
  return true;
}

}  // namespace

TIndexStore::TIndexStore() : serial_(NextSerial.fetch_add(1)) {}

String TIndexStore::Path(size_t i) const {
  const Record& r = records_[i];
  if (r.path == kNone) return String();
  if (r.path & kWholePath) return String(Text(r.path & ~kWholePath));
  const StringView folder = Text(r.path);
  const StringView name = Name(i);
  String path;
  path.reserve(folder.size() + 1 + name.size());
  path.append(folder);
  path += u'\\';
  path.append(name);
  return path;
}

std::string_view TIndexStore::Ps(size_t i) const {
  const uint32_t end = i + 1 < records_.size() ? records_[i + 1].ps : static_cast<uint32_t>(ps_.size());
  return std::string_view(ps_).substr(records_[i].ps, end - records_[i].ps);
}

std::unique_ptr<TMyShellItem> TIndexStore::Item(size_t i) const {
  if (!HasItem(i)) return nullptr;
  auto item = std::make_unique<TMyShellItem>();
  item->name = String(Name(i));
  item->root = String(Root(i));
  item->path = Path(i);
  item->title = String(Title(i));
  item->ps = std::string(Ps(i));
  const Group& g = groups_[records_[i].group];
  item->liconid = g.largeIcon;
  item->siconid = g.smallIcon;
  return item;
}

TIndexStoreSizes TIndexStore::Sizes() const {
  return TIndexStoreSizes{records_.size(),        names_.text.size(), pool_.size(),
                          textStarts_.size() - 1, ps_.size(),         prepared_.text.size()};
}

namespace {

// Some room beyond the expected size, so that an index that grew a little
// still fits.
size_t WithRoom(size_t n) { return n + n / 32 + 64; }

// Gives back a block's spare room when it is large; room that was reserved
// ahead and mostly used is kept rather than copied.
template <class Block>
void ShrinkIfLoose(Block& block) {
  if (block.capacity() - block.size() > block.size() / 16 + 1024) block.shrink_to_fit();
}

}  // namespace

// --- Building -------------------------------------------------------------------------

TIndexStoreBuilder::TIndexStoreBuilder() : store_(std::make_unique<TIndexStore>()) {
  internSlots_.assign(1024, 0);
  groupSlots_.assign(1024, 0);
  keySlots_.assign(1024, 0);
}

TIndexStoreBuilder::~TIndexStoreBuilder() = default;

uint32_t TIndexStoreBuilder::AddText(StringView text) {
  TIndexStore& s = *store_;
  s.pool_.insert(s.pool_.end(), text.begin(), text.end());
  s.textStarts_.push_back(static_cast<uint32_t>(s.pool_.size()));
  internHashes_.push_back(0);
  return static_cast<uint32_t>(s.textStarts_.size() - 2);
}

uint32_t TIndexStoreBuilder::Intern(StringView text) {
  const uint64_t hash = HashText(text);
  const size_t mask = internSlots_.size() - 1;
  size_t slot = static_cast<size_t>(hash) & mask;
  while (const uint32_t held = internSlots_[slot]) {
    const uint32_t id = held - 1;
    if (internHashes_[id] == hash && SameChars(store_->Text(id), text)) return id;
    slot = (slot + 1) & mask;
  }
  const uint32_t id = AddText(text);
  internHashes_[id] = hash;
  internSlots_[slot] = id + 1;
  internedIds_.push_back(id);
  if (internedIds_.size() * 2 > internSlots_.size()) GrowInterned();
  return id;
}

void TIndexStoreBuilder::GrowInterned() {
  std::vector<uint32_t> slots(internSlots_.size() * 2, 0);
  const size_t bigger = slots.size() - 1;
  for (const uint32_t held : internedIds_) {
    size_t at = static_cast<size_t>(internHashes_[held]) & bigger;
    while (slots[at]) at = (at + 1) & bigger;
    slots[at] = held + 1;
  }
  internSlots_.swap(slots);
}

uint32_t TIndexStoreBuilder::InternGroup(const TIndexStore::Group& group) {
  std::vector<TIndexStore::Group>& groups = store_->groups_;
  if (!groups.empty() && groups.back() == group) return static_cast<uint32_t>(groups.size() - 1);
  const uint64_t hash =
      ((uint64_t{group.root} << 32 | group.title) * 0x9E3779B97F4A7C15ull) ^
      ((uint64_t{static_cast<uint32_t>(group.largeIcon)} << 32 | static_cast<uint32_t>(group.smallIcon)) * 0xC2B2AE3D27D4EB4Full);
  const size_t mask = groupSlots_.size() - 1;
  size_t slot = static_cast<size_t>(hash >> 20) & mask;
  while (const uint32_t held = groupSlots_[slot]) {
    if (groupHashes_[held - 1] == hash && groups[held - 1] == group) return held - 1;
    slot = (slot + 1) & mask;
  }
  groups.push_back(group);
  groupHashes_.push_back(hash);
  groupSlots_[slot] = static_cast<uint32_t>(groups.size());
  if (groups.size() * 2 > groupSlots_.size()) GrowGroups();
  return static_cast<uint32_t>(groups.size() - 1);
}

void TIndexStoreBuilder::GrowGroups() {
  std::vector<uint32_t> slots(groupSlots_.size() * 2, 0);
  const size_t mask = slots.size() - 1;
  for (size_t g = 0; g < groupHashes_.size(); ++g) {
    size_t slot = static_cast<size_t>(groupHashes_[g] >> 20) & mask;
    while (slots[slot]) slot = (slot + 1) & mask;
    slots[slot] = static_cast<uint32_t>(g + 1);
  }
  groupSlots_.swap(slots);
}

void TIndexStoreBuilder::Reserve(const TIndexStoreSizes& expected) {
  TIndexStore& s = *store_;
  const size_t items = WithRoom(expected.items);
  s.records_.reserve(items);
  s.names_.starts.reserve(items + 1);
  s.names_.text.reserve(WithRoom(expected.nameChars));
  s.pool_.reserve(WithRoom(expected.poolChars));
  s.textStarts_.reserve(WithRoom(expected.texts) + 1);
  s.ps_.reserve(WithRoom(expected.psBytes));
  s.prepared_.entries.reserve(items);
  s.prepared_.text.reserve(WithRoom(expected.preparedChars));
  internHashes_.reserve(WithRoom(expected.texts));
  internedIds_.reserve(WithRoom(expected.texts));
  keyStarts_.reserve(items + 1);
  keyHashes_.reserve(items);
  // The key text is about a name, a separator and a folder name an item.
  keyText_.reserve(WithRoom(expected.nameChars + expected.items * 12));
  while (internSlots_.size() < 2 * WithRoom(expected.texts)) GrowInterned();
  while (keySlots_.size() < 2 * items) GrowKeys();
}

uint64_t TIndexStoreBuilder::FoldKey(StringView key) const {
  foldScratch_.assign(key);
  for (char16_t& c : foldScratch_) c = UpperChar(c);
  return HashText(foldScratch_);
}

size_t TIndexStoreBuilder::FindKeySlot(uint64_t hash) const {
  const size_t mask = keySlots_.size() - 1;
  size_t slot = static_cast<size_t>(hash) & mask;
  while (const uint32_t held = keySlots_[slot]) {
    const uint32_t k = held - 1;
    if (keyHashes_[k] == hash &&
        SameChars(StringView(keyText_.data() + keyStarts_[k], keyStarts_[k + 1] - keyStarts_[k]), foldScratch_))
      return slot;
    slot = (slot + 1) & mask;
  }
  return slot;
}

void TIndexStoreBuilder::GrowKeys() {
  std::vector<uint32_t> slots(keySlots_.size() * 2, 0);
  const size_t mask = slots.size() - 1;
  for (size_t k = 0; k < keyHashes_.size(); ++k) {
    size_t slot = static_cast<size_t>(keyHashes_[k]) & mask;
    while (slots[slot]) slot = (slot + 1) & mask;
    slots[slot] = static_cast<uint32_t>(k + 1);
  }
  keySlots_.swap(slots);
  asked_.valid = false;
}

bool TIndexStoreBuilder::Contains(StringView key) const {
  // A scan asks before it adds the same key: the look-up is kept for Add.
  asked_.key.assign(key);
  asked_.hash = FoldKey(key);
  asked_.slot = FindKeySlot(asked_.hash);
  asked_.valid = true;
  return keySlots_[asked_.slot] != 0;
}

bool TIndexStoreBuilder::Add(StringView key, const TScannedItem& item) {
  uint64_t hash;
  size_t slot;
  if (asked_.valid && SameChars(asked_.key, key)) {
    hash = asked_.hash;  // foldScratch_ still holds the folded key
    slot = asked_.slot;
  } else {
    hash = FoldKey(key);
    slot = FindKeySlot(hash);
  }
  asked_.valid = false;
  if (keySlots_[slot]) return false;
  keyText_.insert(keyText_.end(), foldScratch_.begin(), foldScratch_.end());
  keyStarts_.push_back(static_cast<uint32_t>(keyText_.size()));
  keyHashes_.push_back(hash);
  keySlots_[slot] = static_cast<uint32_t>(keyHashes_.size());
  if (keyHashes_.size() * 2 > keySlots_.size()) GrowKeys();
  Append(item.name, item.path, item.root, item.title, item.ps, item.largeIcon, item.smallIcon, true);
  return true;
}

void TIndexStoreBuilder::AddLoaded(const TMyShellItem* item) {
  if (!item) {
    Append({}, {}, {}, {}, {}, -2, -2, false);
    return;
  }
  Append(item->name, item->path, item->root, item->title, item->ps, item->liconid, item->siconid, true);
}

void TIndexStoreBuilder::Append(StringView name, StringView path, StringView root, StringView title,
                                std::string_view ps, int32_t largeIcon, int32_t smallIcon, bool hasItem) {
  TIndexStore& s = *store_;
  TIndexStore::Record r;
  if (hasItem) {
    // A scan adds a folder's items one after another: folder, root and title
    // mostly repeat those of the item before.
    const TIndexStore::Record* before = s.records_.empty() ? nullptr : &s.records_.back();
    const TIndexStore::Group* beforeGroup =
        before && before->group != TIndexStore::kNone ? &s.groups_[before->group] : nullptr;
    const uint32_t beforeFolder = before && !(before->path & TIndexStore::kWholePath) ? before->path : TIndexStore::kNone;
    const auto intern = [&](StringView text, std::initializer_list<uint32_t> recent) {
      for (const uint32_t id : recent)
        if (id < TIndexStore::kWholePath && SameChars(s.Text(id), text)) return id;
      return Intern(text);
    };
    TIndexStore::Group g;
    StringView folder;
    uint32_t folderId = TIndexStore::kNone;
    if (SplitNameTail(path, name, folder)) {
      folderId = intern(folder, {beforeFolder});
      r.path = folderId;
    } else {
      r.path = AddText(path) | TIndexStore::kWholePath;
    }
    g.root = intern(root, {folderId, beforeGroup ? beforeGroup->root : TIndexStore::kNone});
    g.title = intern(title, {beforeGroup ? beforeGroup->title : TIndexStore::kNone});
    g.largeIcon = largeIcon;
    g.smallIcon = smallIcon;
    r.group = InternGroup(g);
  }
  r.ps = static_cast<uint32_t>(s.ps_.size());
  s.ps_.append(ps);
  s.names_.Add(name);
  s.records_.push_back(r);
  s.prepared_.Add(name, !hasItem, scratch_);
}

std::unique_ptr<TIndexStore> TIndexStoreBuilder::Finish() {
  std::unique_ptr<TIndexStore> done = std::move(store_);
  // Blocks grown step by step keep up to twice their size; the store is kept
  // for long, so it gives the rest back.
  ShrinkIfLoose(done->names_.text);
  ShrinkIfLoose(done->names_.starts);
  ShrinkIfLoose(done->pool_);
  ShrinkIfLoose(done->textStarts_);
  ShrinkIfLoose(done->ps_);
  ShrinkIfLoose(done->records_);
  ShrinkIfLoose(done->groups_);
  ShrinkIfLoose(done->prepared_.text);
  ShrinkIfLoose(done->prepared_.entries);
  store_ = std::make_unique<TIndexStore>();
  internSlots_.assign(1024, 0);
  groupSlots_.assign(1024, 0);
  groupHashes_ = {};
  internHashes_ = {};
  internedIds_ = {};
  keyText_ = {};
  keyStarts_.assign(1, 0);
  keyHashes_ = {};
  keySlots_.assign(1024, 0);
  asked_.valid = false;
  return done;
}

}  // namespace qx
