#include "store/IndexStore.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <iterator>

#include "store/IdentityCodec.h"
#include "support/tools.h"

namespace qx {

namespace {

// Stores are made on the index worker or the main thread and freed on threads
// of their own.
std::atomic<uint64_t> NextSerial{1};
std::atomic<int> LiveStores{0};

// The folder part of a path ending in a backslash and name; false otherwise.
bool SplitNameTail(StringView path, StringView name, StringView& folder) {
  if (name.empty() || path.size() <= name.size() || !SameChars(path.substr(path.size() - name.size()), name)) return false;
  const size_t sep = path.size() - name.size() - 1;
  if (path[sep] != u'\\') return false;
  folder = path.substr(0, sep);
  return true;
}

}  // namespace

TIndexStore::TIndexStore() : serial_(NextSerial.fetch_add(1)) { LiveStores.fetch_add(1); }

TIndexStore::~TIndexStore() { LiveStores.fetch_sub(1); }

int TIndexStore::Live() { return LiveStores.load(); }

void TIndexChunk::AppendText(uint32_t node, String& out) const {
  // The chain from the node up, then its pieces from the top down.
  uint32_t chain[64];
  size_t depth = 0;
  for (uint32_t n = node; n != kNone; n = nodes_[n].parent) {
    if (depth == std::size(chain)) {
      AppendText(n, out);  // deeper than the chain holds: the upper part first
      out += u'\\';
      break;
    }
    chain[depth++] = n;
  }
  while (depth > 0) {
    const Node& n = nodes_[chain[--depth]];
    out.append(Piece(n.piece));
    if (depth > 0) out += u'\\';
  }
}

bool TIndexChunk::IsText(uint32_t node, StringView text) const {
  // The pieces from the node up, each against the end of what is left.
  size_t end = text.size();
  for (uint32_t n = node;;) {
    const Node& at = nodes_[n];
    const StringView piece = Piece(at.piece);
    if (piece.size() > end || !SameChars(text.substr(end - piece.size(), piece.size()), piece)) return false;
    end -= piece.size();
    if (at.parent == kNone) return end == 0;
    if (end == 0 || text[end - 1] != u'\\') return false;
    --end;
    n = at.parent;
  }
}

const TIndexChunk::Run& TIndexChunk::RunOf(size_t i) const {
  const auto after = std::upper_bound(runs_.begin(), runs_.end(), static_cast<uint32_t>(i),
                                      [](uint32_t item, const Run& run) { return item < run.first; });
  return *(after - 1);
}

String TIndexChunk::Path(size_t i) const {
  const Run& r = RunOf(i);
  if (r.path == kNone) return String();
  String path;
  if (r.path & kWholePath) {
    AppendText(r.path & ~kWholePath, path);
    return path;
  }
  AppendText(r.path, path);
  path += u'\\';
  path.append(Name(i));
  return path;
}

std::string TIndexChunk::Ps(size_t i) const {
  const uint32_t start = records_[i].ps & ~kRawIdentity;
  const uint32_t end =
      i + 1 < records_.size() ? records_[i + 1].ps & ~kRawIdentity : static_cast<uint32_t>(ps_.size());
  const std::string_view block(ps_.data(), ps_.size());
  if (!(records_[i].ps & kRawIdentity) || start == end) return std::string(block.substr(start, end - start));
  const TIdentityList list = DecodeIdentity(block, start, end, Name(i));
  return ShellIdentityText(list.kind, list.bytes);
}

std::unique_ptr<TMyShellItem> TIndexChunk::Item(size_t i) const {
  if (!HasItem(i)) return nullptr;
  auto item = std::make_unique<TMyShellItem>();
  item->name = Name(i);
  item->root = Root(i);
  item->path = Path(i);
  item->title = Title(i);
  item->ps = Ps(i);
  const Icons& icons = icons_[records_[i].icons];
  item->liconid = icons.large;
  item->siconid = icons.small;
  return item;
}

namespace {

// Calls f with the blocks of a and b at the same place, each pair in turn.
template <class F, class A, class B, size_t... I>
void Pairwise(F&& f, const A& a, const B& b, std::index_sequence<I...>) {
  (f(std::get<I>(a), std::get<I>(b)), ...);
}
template <class F, class A, class B>
void Pairwise(F&& f, const A& a, const B& b) {
  Pairwise(f, a, b, std::make_index_sequence<std::tuple_size_v<A>>());
}

}  // namespace

bool TIndexChunk::SameAs(const TIndexChunk& other) const {
  bool same = true;
  Pairwise(
      [&](const auto& a, const auto& b) {
        same = same && a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
      },
      Blocks(), other.Blocks());
  return same;
}

void TIndexChunk::Clear() {
  std::apply([](auto&... block) { (block.clear(), ...); }, Blocks());
  names_.starts.push_back(0);
  names_.wideStarts.push_back(0);
  textStarts_.push_back(0);
}

TIndexStoreSizes TIndexStore::Sizes() const {
  TIndexStoreSizes n;
  for (const auto& c : chunks_) {
    n.items += c->records_.size();
    n.nameChars += c->names_.text.size();
    n.poolChars += c->pool_.size();
    n.texts += c->textStarts_.size() - 1;
    n.nodes += c->nodes_.size();
    n.psBytes += c->ps_.size();
    n.preparedChars += c->prepared_.text.size();
    n.runs += c->runs_.size();
    n.preparedEntries += c->prepared_.entries.size();
  }
  return n;
}

std::vector<std::pair<const char*, size_t>> TIndexStore::Footprint() const {
  const auto bytes = [](const auto& block) { return HeldBigVectorBytes(block); };
  std::vector<std::pair<const char*, size_t>> all = {
      {"names", 0},         {"name_starts", 0},   {"pieces", 0},          {"nodes", 0},
      {"identities", 0},    {"records", 0},       {"groups_icons", 0},    {"prepared_text", 0},
      {"prepared_entries", 0}, {"prepared_masks_flags", 0}, {"chunks", 0}};
  for (const auto& c : chunks_) {
    const TPreparedNames& p = c->prepared_;
    const size_t each[] = {c->names_.Footprint() - bytes(c->names_.starts),
                           bytes(c->names_.starts),
                           bytes(c->pool_) + bytes(c->textStarts_),
                           bytes(c->nodes_),
                           bytes(c->ps_),
                           bytes(c->records_) + bytes(c->runs_),
                           bytes(c->groups_) + bytes(c->icons_),
                           bytes(p.text),
                           bytes(p.entries) + bytes(p.heads),
                           bytes(p.masks) + bytes(p.flags) + bytes(p.held) + bytes(p.heldBefore),
                           sizeof(TIndexChunk) + sizeof(chunks_[0]) + sizeof(starts_[0])};
    for (size_t k = 0; k < all.size(); ++k) all[k].second += each[k];
  }
  return all;
}

namespace {

// Some room beyond the expected size, so that an index that grew a little
// still fits.
size_t WithRoom(size_t n) { return n + n / 32 + 64; }

}  // namespace

// --- Building -------------------------------------------------------------------------

namespace {

constexpr uint64_t kHashStart = 14695981039346656037ull;
uint64_t HashStep(uint64_t h, char16_t c) { return (h ^ c) * 1099511628211ull; }
// Spreads a running hash over all its bits, the upper ones above all.
uint64_t Mixed(uint64_t h) {
  h ^= h >> 31;
  h *= 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 29);
}
uint64_t HashText(StringView text) {
  uint64_t h = kHashStart;
  for (const char16_t c : text) h = HashStep(h, c);
  return Mixed(h);
}
uint64_t HashPair(uint32_t a, uint32_t b) { return Mixed((uint64_t{a} << 32 | b) * 0xC2B2AE3D27D4EB4Full + a); }

}  // namespace

uint32_t THashIds::Put(size_t slot, uint64_t hash, uint32_t id) {
  slots_[slot] = Slot{static_cast<uint32_t>(hash >> 32), id + 1};
  ++count_;
  if (count_ * 4 > slots_.size() * 3) Grow(slots_.size() * 2);
  return id;
}

void THashIds::Reserve(size_t ids) {
  // Filled to three quarters at most, in whole pages of slots.
  const size_t perPage = 4096 / sizeof(Slot);
  const size_t slots = (ids * 4 / 3 + perPage) / perPage * perPage;
  if (slots > slots_.size()) Grow(slots);
}

void THashIds::Empty() {
  std::fill(slots_.begin(), slots_.end(), Slot{});
  count_ = 0;
}

void THashIds::Clear() {
  TBigVector<Slot>(first_).swap(slots_);  // a large table's room goes back
  count_ = 0;
}

void THashIds::Grow(size_t slots) {
  TBigVector<Slot> held(slots);
  held.swap(slots_);
  const size_t size = slots_.size();
  for (const Slot& s : held) {
    if (!s.id) continue;
    size_t at = Home(s.tag);
    while (slots_[at].id) at = at + 1 == size ? 0 : at + 1;
    slots_[at] = s;
  }
}

TIndexStoreBuilder::TIndexStoreBuilder(TIndexShares shown, TIndexChunking chunking)
    : store_(std::make_unique<TIndexStore>()),
      chunk_(std::make_unique<TIndexChunk>()),
      shown_(std::move(shown)),
      chunking_(chunking),
      upper_(UpperCharTable()) {
  chunking_.least = std::max<size_t>(chunking_.least, 1);
  chunking_.most = std::max(chunking_.most, chunking_.least);
}

TIndexStoreBuilder::~TIndexStoreBuilder() = default;

uint32_t TIndexStoreBuilder::InternPiece(StringView text) {
  TIndexChunk& s = *chunk_;
  const uint64_t hash = HashText(text);
  size_t slot;
  const uint32_t found = pieceIds_.Find(hash, [&](uint32_t id) { return SameChars(s.Piece(id), text); }, slot);
  if (found != THashIds::kNone) return found;
  s.pool_.append(text.data(), text.size());
  s.textStarts_.push_back(static_cast<uint32_t>(s.pool_.size()));
  return pieceIds_.Insert(slot, hash);
}

namespace {
// How many characters a and b start with alike: four at a time, then the
// first that differs found from the bits.
size_t CommonLength(StringView a, StringView b) {
  const size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    uint64_t x, y;
    std::memcpy(&x, a.data() + i, sizeof x);
    std::memcpy(&y, b.data() + i, sizeof y);
    if (x != y) {
      if constexpr (std::endian::native == std::endian::little) return i + std::countr_zero(x ^ y) / 16;
      break;
    }
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}
}  // namespace

uint32_t TIndexStoreBuilder::InternNode(StringView text) {
  for (const Recent& r : caches_.recent)
    if (r.node != TIndexChunk::kNone && SameChars(r.text, text)) return r.node;

  TIndexChunk& s = *chunk_;
  // The parts this text shares with the last one are that one's, nodes
  // and all; the hash goes on from the last of them.
  const size_t common = CommonLength(text, caches_.lastText);
  parts_.clear();
  uint64_t h = kHashStart;
  size_t i = 0;
  for (const TextPart& p : caches_.lastParts) {
    if (p.end > common || (p.end < text.size() && text[p.end] != u'\\')) break;
    parts_.push_back(p);
    h = p.state;
    i = p.end;
  }
  const size_t known = parts_.size();
  if (known > 0 && i < text.size()) h = HashStep(h, text[i++]);  // the backslash after them
  // The hash of each further part before a backslash (the backslash that
  // may start a text ends no part), and of the whole text.
  for (; i < text.size(); ++i) {
    if (text[i] == u'\\' && i > 0) parts_.push_back(TextPart{i, h, Mixed(h), TIndexChunk::kNone});
    h = HashStep(h, text[i]);
  }
  if (parts_.empty() || parts_.back().end != text.size())
    parts_.push_back(TextPart{text.size(), h, Mixed(h), TIndexChunk::kNone});
  const auto find = [&](size_t part, size_t& slot) {
    return nodeIds_.Find(
        parts_[part].hash, [&](uint32_t id) { return s.IsText(id, text.substr(0, parts_[part].end)); }, slot);
  };
  // The longest part that is a node already; the parts after it are made,
  // each below the one before.
  size_t slot;
  size_t part = parts_.size();
  uint32_t node = TIndexChunk::kNone;
  while (part > known && node == TIndexChunk::kNone) node = find(--part, slot);
  if (node != TIndexChunk::kNone) {
    // The parts before the one found are its folders, up the chain.
    parts_[part].node = node;
    for (size_t k = part; k-- > known;) parts_[k].node = s.nodes_[parts_[k + 1].node].parent;
    ++part;
  } else if (known > 0) {
    node = parts_[known - 1].node;
  }
  for (; part < parts_.size(); ++part) {
    const size_t begin = part == 0 ? 0 : parts_[part - 1].end + 1;
    const uint32_t piece = InternPiece(text.substr(begin, parts_[part].end - begin));
    find(part, slot);
    s.nodes_.push_back(TIndexChunk::Node{node, piece});
    node = nodeIds_.Insert(slot, parts_[part].hash);
    parts_[part].node = node;
  }
  // A text of one part (a folder's name as a title) leaves the path kept.
  if (parts_.size() > 1) {
    caches_.lastParts.swap(parts_);
    caches_.lastText.assign(text);
  }
  Recent& r = caches_.recent[caches_.nextRecent];
  caches_.nextRecent = (caches_.nextRecent + 1) % std::size(caches_.recent);
  r.text.assign(text);
  r.node = node;
  return node;
}

uint32_t TIndexStoreBuilder::InternGroup(const TIndexChunk::Group& group) {
  TBigVector<TIndexChunk::Group>& groups = chunk_->groups_;
  if (!groups.empty() && groups.back() == group) return static_cast<uint32_t>(groups.size() - 1);
  const uint64_t hash = HashPair(group.root, group.title);
  size_t slot;
  const uint32_t found = groupIds_.Find(hash, [&](uint32_t id) { return groups[id] == group; }, slot);
  if (found != THashIds::kNone) return found;
  groups.push_back(group);
  return groupIds_.Insert(slot, hash);
}

uint32_t TIndexStoreBuilder::InternIcons(const TIndexChunk::Icons& icons) {
  TBigVector<TIndexChunk::Icons>& all = chunk_->icons_;
  const TBigVector<TIndexChunk::Record>& records = chunk_->records_;
  if (!records.empty() && chunk_->runs_.back().group != TIndexChunk::kNone && all[records.back().icons] == icons)
    return records.back().icons;
  const uint64_t hash = HashPair(static_cast<uint32_t>(icons.large), static_cast<uint32_t>(icons.small));
  size_t slot;
  const uint32_t found = iconIds_.Find(hash, [&](uint32_t id) { return all[id] == icons; }, slot);
  if (found != THashIds::kNone) return found;
  all.push_back(icons);
  return iconIds_.Insert(slot, hash);
}

void TIndexStoreBuilder::Reserve(const TIndexStoreSizes& expected) {
  // A chunk holds a share of the items at most.
  const size_t most = WithRoom(chunking_.most);
  const auto share = [&](size_t n) {
    return expected.items <= most ? n : static_cast<size_t>(static_cast<double>(n) * most / expected.items);
  };
  room_.items = std::min(WithRoom(expected.items), most);
  room_.runs = WithRoom(share(expected.runs));
  room_.nameChars = WithRoom(share(expected.nameChars));
  room_.poolChars = WithRoom(share(expected.poolChars));
  room_.texts = WithRoom(share(expected.texts));
  room_.nodes = WithRoom(share(expected.nodes));
  room_.psBytes = WithRoom(share(expected.psBytes));
  room_.preparedEntries = WithRoom(share(expected.preparedEntries));
  room_.preparedChars = WithRoom(share(expected.preparedChars));
  roomExpected_ = expected.items > 0;
  ReserveChunk();
  pieceIds_.Reserve(room_.texts);
  nodeIds_.Reserve(room_.nodes);
  keyIds_.Reserve(WithRoom(expected.items));
  keyFolders_.reserve(WithRoom(expected.items));
  // A key's folder part names a folder that holds items, each a node of
  // the chunk that holds them: there are fewer than nodes.
  folderIds_.Reserve(WithRoom(expected.nodes));
}

void TIndexStoreBuilder::ReserveChunk() {
  TIndexChunk& s = *chunk_;
  const size_t items = room_.items;
  s.records_.reserve(items);
  s.runs_.reserve(room_.runs);
  s.names_.starts.reserve(items + 1);
  s.names_.text.reserve(room_.nameChars);
  s.pool_.reserve(room_.poolChars);
  s.textStarts_.reserve(room_.texts + 1);
  s.nodes_.reserve(room_.nodes);
  s.ps_.reserve(room_.psBytes);
  s.prepared_.entries.reserve(room_.preparedEntries);
  s.prepared_.masks.reserve(items);
  s.prepared_.flags.reserve(items);
  s.prepared_.heads.reserve(items);
  s.prepared_.held.reserve(items / 64 + 1);
  s.prepared_.heldBefore.reserve(items / 64 + 1);
  s.prepared_.text.reserve(room_.preparedChars);
}

namespace {

// A text folded by upper, hashed: four characters a step, the last step
// taking the last four (again some of the step before, when the text is not a
// multiple of four long); the step rotates so that every bit reaches the low
// ones, and the end mixes them all into the upper ones that pick a slot. A
// character folded below 0x80 is hashed without its bit 0x20, which is what
// tells the cases of a letter apart: four ASCII characters take one step
// without looking them up. A few signs hash as their pair then ("[" and "{"),
// which the compare after the hash tells apart.
uint64_t HashFolded(StringView text, const char16_t* upper) {
  const size_t n = text.size();
  const char16_t* at = text.data();
  const auto folded = [&](size_t i) -> uint64_t {
    const char16_t c = upper[at[i]];
    return c < 0x80 ? c & ~0x20 : c;
  };
  uint64_t h = kHashStart ^ n;
  const auto step = [&](size_t i) {
    uint64_t word;
    std::memcpy(&word, at + i, sizeof word);
    constexpr uint64_t kLanes = 0x0001000100010001ull;
    if (word & (0xFF80 * kLanes))
      word = folded(i) | folded(i + 1) << 16 | folded(i + 2) << 32 | folded(i + 3) << 48;
    else
      word &= ~(0x20 * kLanes);
    h = std::rotl((h ^ word) * 0x9E3779B97F4A7C15ull, 27);
  };
  if (n >= 4) {
    for (size_t i = 0; i + 4 < n; i += 4) step(i);
    step(n - 4);
    return Mixed(h);
  }
  uint64_t tail = 0;
  for (size_t i = 0; i < n; ++i) tail = tail << 16 | folded(i);
  return Mixed(h ^ tail * 0xC2B2AE3D27D4EB4Full);
}

// The hash of a key: its head's and its folder part's.
uint64_t KeyHash(uint64_t headHash, uint64_t folderHash) { return Mixed(headHash ^ folderHash * 0xC2B2AE3D27D4EB4Full); }

}  // namespace

bool TIndexStoreBuilder::SameFolder(uint32_t folder, const TScanKey& key) const {
  const StringView text = FolderText(folder);
  if (!key.joined) return text.empty();
  if (text.size() != key.folder.size() + 1 || text[0] != u'\\') return false;
  for (size_t i = 0; i < key.folder.size(); ++i)
    if (text[i + 1] != upper_[key.folder[i]]) return false;
  return true;
}

void TIndexStoreBuilder::LookUpOtherFolder(const TScanKey& key, uint64_t listing) {
  LookedKey& l = keyCaches_.looked;
  // Elsewhere the same text.
  if (l.valid && l.joined == key.joined && SameChars(l.folder, key.folder)) {
    l.listing = listing;
    l.folderText = key.folder.data();
    return;
  }
  l.valid = true;
  l.listing = listing;
  l.folderText = key.folder.data();
  l.folder.assign(key.folder);
  l.joined = key.joined;
  // "a" and "a\" part differently.
  l.folderHash = HashFolded(key.folder, upper_) ^ (key.joined ? 0x6A09E667F3BCC909ull : 0);
  l.folderId = folderIds_.Find(l.folderHash, [&](uint32_t id) { return SameFolder(id, key); }, l.folderSlot);
}

uint64_t TIndexStoreBuilder::HeadHash(const TScanKey& key, uint64_t listing) {
  if (listing) {
    for (size_t k = 0; k < std::size(keyCaches_.expected); ++k) {
      const size_t i = (keyCaches_.nextFound + k) % std::size(keyCaches_.expected);
      const ExpectedHead& e = keyCaches_.expected[i];
      if (e.listing == listing && e.text == key.head.data() && e.size == key.head.size()) {
        keyCaches_.nextFound = (i + 1) % std::size(keyCaches_.expected);
        return e.hash;
      }
    }
  }
  return HashFolded(key.head, upper_);
}

bool TIndexStoreBuilder::LookUp(const TScanKey& key, uint64_t listing) {
  LookUpFolder(key, listing);
  LookedKey& l = keyCaches_.looked;
  l.hash = KeyHash(HeadHash(key, listing), l.folderHash);
  const uint32_t folderId = l.folderId;
  if (folderId == THashIds::kNone) {
    // A folder part without keys yet: the key goes where its hash is first free.
    keyIds_.Find(l.hash, [](uint32_t) { return false; }, l.slot);
    return false;
  }
  return keyIds_.Find(
             l.hash, [&](uint32_t k) { return keyFolders_[k] == folderId && SameKeyPart(k, key.head); }, l.slot) !=
         THashIds::kNone;
}

namespace {
// The entry of list (ascending by item) that holds item: the last one at or
// before it.
template <class List>
auto LastAtOrBefore(const List& list, uint32_t item) {
  return std::upper_bound(list.begin(), list.end(), item, [](uint32_t i, const auto& e) { return i < e.item; });
}
}  // namespace

bool TIndexStoreBuilder::SameKeyPart(uint32_t key, StringView head) const {
  const auto own = LastAtOrBefore(ownKeyTexts_, key);
  if (own != ownKeyTexts_.begin() && std::prev(own)->item == key) {
    const char16_t* at = keyText_.data() + std::prev(own)->value;
    const size_t length = size_t{at[0]} << 16 | at[1];
    if (length != head.size()) return false;
    for (size_t i = 0; i < length; ++i)
      if (at[2 + i] != upper_[head[i]]) return false;
    return true;
  }
  return WithName(key, [&](auto name) {
    if (name.size() != head.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
      if (upper_[CharCode(name[i])] != upper_[head[i]]) return false;
    return true;
  });
}

bool TIndexStoreBuilder::Add(const TScanKey& key, const TScannedItem& item) {
  if (LookUp(key, item.listing)) {
    // The next item's scan takes this one for the item before it.
    caches_.last.valid = false;
    lastFolderAt_ = SIZE_MAX;
    return false;
  }
  LookedKey& l = keyCaches_.looked;
  if (l.folderId == THashIds::kNone) {
    if (key.joined) folderText_.push_back(u'\\');
    for (const char16_t c : key.folder) folderText_.push_back(upper_[c]);
    folderStarts_.push_back(static_cast<uint32_t>(folderText_.size()));
    l.folderId = folderIds_.Insert(l.folderSlot, l.folderHash);
  }
  // The item's name is added below; a key whose head is not that name keeps
  // its own text.
  const uint32_t id = static_cast<uint32_t>(Count());
  const StringView head = key.head;
  bool named = item.name.size() == head.size();
  if (named && item.name.data() != head.data())
    for (size_t i = 0; named && i < head.size(); ++i) named = upper_[item.name[i]] == upper_[head[i]];
  if (!named) {
    ownKeyTexts_.push_back(ItemAndValue{id, static_cast<uint32_t>(keyText_.size())});
    keyText_.push_back(static_cast<char16_t>(head.size() >> 16));
    keyText_.push_back(static_cast<char16_t>(head.size() & 0xFFFF));
    for (const char16_t c : head) keyText_.push_back(upper_[c]);
  }
  keyFolders_.resize(id, THashIds::kNone);  // entries without key
  keyFolders_.push_back(l.folderId);
  keyIds_.Put(l.slot, l.hash, id);
  const Place place = PlaceOf(item.name, item.path, item.folder);
  CutBefore(item.name, place, true, item.listing);
  const std::string_view narrow = chunk_->names_.Add(item.name);
  if (item.idKind)
    AppendIdentity(item.idKind, item.idList, item.name, narrow);
  else
    AppendIdentityText(item.ps, item.name, narrow);
  Append(item.name, place, item.root, item.title, item.largeIcon, item.smallIcon, true, item.listing);
  return true;
}

void TIndexStoreBuilder::Expect(const TScanKey& key, uint64_t listing) {
  LookUpFolder(key, listing);
  ExpectedHead& e = keyCaches_.expected[keyCaches_.nextExpected];
  keyCaches_.nextExpected = (keyCaches_.nextExpected + 1) % std::size(keyCaches_.expected);
  e = ExpectedHead{listing, key.head.data(), key.head.size(), HashFolded(key.head, upper_)};
  keyIds_.Prefetch(KeyHash(e.hash, keyCaches_.looked.folderHash));
}

StringView TIndexStoreBuilder::FolderText(uint32_t folder) const {
  return StringView(folderText_.data() + folderStarts_[folder], folderStarts_[folder + 1] - folderStarts_[folder]);
}

void TIndexStoreBuilder::AddLoaded(const TMyShellItem* item, StringView text) {
  const Place place = item ? PlaceOf(item->name, item->path, {}) : Place{};
  CutBefore(item ? StringView(item->name) : text, place, item != nullptr);
  const std::string_view narrow = chunk_->names_.Add(item ? StringView(item->name) : text);
  if (!item) {
    AppendIdentityText({}, {}, {});
    Append(text, place, {}, {}, kIconNotLookedUp, kIconNotLookedUp, false);
    return;
  }
  AppendIdentityText(item->ps, item->name, narrow);
  Append(item->name, place, item->root, item->title, item->liconid, item->siconid, true);
  caches_.last.valid = false;
}

void TIndexStoreBuilder::AppendIdentity(char kind, std::string_view idList, StringView name,
                                        std::string_view narrow) {
  TIndexChunk& s = *chunk_;
  const size_t start = s.ps_.size();
  if (kind != 'A' && kind != 'R') {
    identity_ = static_cast<uint32_t>(start);
    const std::string text = ShellIdentityText(kind, idList);
    s.ps_.append(text.data(), text.size());
    return;
  }
  identity_ = static_cast<uint32_t>(start) | TIndexChunk::kRawIdentity;
  const std::string_view coded = caches_.identities.Encode(kind, idList, name, narrow, start);
  s.ps_.append(coded.data(), coded.size());
}

void TIndexStoreBuilder::AppendIdentityText(std::string_view ps, StringView name, std::string_view narrow) {
  TIndexChunk& s = *chunk_;
  // Kept as bytes when they give the same text back.
  if (ps.size() >= 2 && (ps[0] == 'A' || ps[0] == 'R')) {
    const std::string bytes = Decode64(FromAscii(ps.substr(1)));
    if (ShellIdentityText(ps[0], bytes) == ps) {
      AppendIdentity(ps[0], bytes, name, narrow);
      return;
    }
  }
  identity_ = static_cast<uint32_t>(s.ps_.size());
  s.ps_.append(ps.data(), ps.size());
}

void TIndexStoreBuilder::Append(StringView name, const Place& place, StringView root, StringView title,
                                int32_t largeIcon, int32_t smallIcon, bool hasItem, uint64_t listing) {
  TIndexChunk& s = *chunk_;
  TIndexChunk::Record r;
  TIndexChunk::Run run;
  run.first = static_cast<uint32_t>(s.records_.size());
  if (hasItem) {
    if (const LastFolder* held = HeldFolder(name, place, listing)) {
      run.path = held->path;
      run.group = held->group;
      if (held != &caches_.last) caches_.last = *held;
    } else {
      caches_.last.valid = place.inFolder;
      if (caches_.last.valid)
        run.path = InternNode(place.folder);
      else
        run.path = InternNode(place.path) | TIndexChunk::kWholePath;
      run.group = InternGroup(TIndexChunk::Group{InternNode(root), InternNode(title)});
      caches_.last.listing = listing;
      caches_.last.size = place.folder.size();
      caches_.last.path = run.path;
      caches_.last.group = run.group;
      if (listing && caches_.last.valid) {
        caches_.listings[caches_.nextListing] = caches_.last;
        caches_.nextListing = (caches_.nextListing + 1) % std::size(caches_.listings);
      }
    }
    r.icons = InternIcons(TIndexChunk::Icons{largeIcon, smallIcon});
  } else {
    caches_.last.valid = false;
  }
  if (s.runs_.empty() || s.runs_.back().path != run.path || s.runs_.back().group != run.group) s.runs_.push_back(run);
  r.ps = identity_;
  s.records_.push_back(r);
  s.prepared_.Add(name, !hasItem, scratch_);
}

namespace {
// Whether path is a folder of size characters, a backslash and name.
bool InFolderOfSize(StringView name, StringView path, size_t size) {
  return path.size() == size + 1 + name.size() && path[size] == u'\\' && SameChars(path.substr(size + 1), name);
}
}  // namespace

TIndexStoreBuilder::Place TIndexStoreBuilder::PlaceOf(StringView name, StringView path, StringView folder) {
  Place place;
  if (!folder.empty()) {
    place.folder = folder;
    place.inFolder = true;
  } else {
    place.path = path;
    place.inFolder = SplitNameTail(path, name, place.folder);
  }
  return place;
}

const TIndexStoreBuilder::LastFolder* TIndexStoreBuilder::HeldFolder(StringView name, const Place& place,
                                                                    uint64_t listing) const {
  if (!listing) return nullptr;
  const LastFolder* held = &caches_.last;
  if (held->listing != listing) {
    held = nullptr;
    for (const LastFolder& f : caches_.listings)
      if (f.listing == listing) held = &f;
    if (!held) return nullptr;
  }
  if (!held->valid) return nullptr;
  // The items of a listing are in the same folder: one of the same size is
  // that folder.
  const bool inHeld = place.inFolder ? place.folder.size() == held->size : InFolderOfSize(name, place.path, held->size);
  return inHeld ? held : nullptr;
}

void TIndexStoreBuilder::ChunkCaches::Forget() {
  last = LastFolder{};
  for (LastFolder& f : listings) f = LastFolder{};
  nextListing = 0;
  for (Recent& r : recent) r = Recent{};
  nextRecent = 0;
  lastParts.clear();
  lastText.clear();
  identities.Reset();
}

void TIndexStoreBuilder::CutBefore(StringView name, const Place& place, bool hasItem, uint64_t listing) {
  const size_t held = chunk_->Count();
  if (held + 1 < chunking_.least) return;
  const size_t at = Count();
  if (lastFolderAt_ + 1 == at && HeldFolder(name, place, listing) == &caches_.last) {
    // lastFolder_ is the folder of this item too: the chunk is cut here only
    // when it is full.
    if (held >= chunking_.most) {
      EndChunk();
      if (chunking_.least > 1) return;
    }
    lastFolderAt_ = at;
    return;
  }
  // The folder of the item, or its whole path when it is not in one.
  const StringView folder = !hasItem ? StringView() : place.inFolder ? place.folder : place.path;
  if (held >= chunking_.most ||
      (held >= chunking_.least && !SameChars(folder, lastFolder_) &&
       (HashText(folder) & ((uint64_t{1} << chunking_.cutBits) - 1)) == 0)) {
    EndChunk();
    if (chunking_.least > 1) return;
  }
  lastFolder_.assign(folder);
  lastFolderAt_ = at;
}

void TIndexStoreBuilder::EndChunk() {
  TIndexChunk& built = *chunk_;
  if (built.Count() == 0) return;
  std::shared_ptr<const TIndexChunk> done;
  for (const auto& shown : shown_.chunks) {
    if (shown->Count() == built.Count() && shown->ps_.size() == built.ps_.size() &&
        shown->names_.text.size() == built.names_.text.size() && shown->SameAs(built)) {
      done = shown;
      ++sharedChunks_;
      break;
    }
  }
  if (done) {
    built.Clear();
  } else {
    if (!roomExpected_) {
      // Room for the next chunk as this one would need at the most items.
      const double scale = static_cast<double>(chunking_.most) / static_cast<double>(built.Count());
      const auto scaled = [&](size_t n) { return WithRoom(static_cast<size_t>(static_cast<double>(n) * scale)); };
      room_.items = WithRoom(chunking_.most);
      room_.runs = scaled(built.runs_.size());
      room_.nameChars = scaled(built.names_.text.size());
      room_.poolChars = scaled(built.pool_.size());
      room_.texts = scaled(built.textStarts_.size());
      room_.nodes = scaled(built.nodes_.size());
      room_.psBytes = scaled(built.ps_.size());
      room_.preparedEntries = scaled(built.prepared_.entries.size());
      room_.preparedChars = scaled(built.prepared_.text.size());
    }
    std::apply([](auto&... block) { (TrimBigVector(block), ...); }, built.Blocks());
    done = std::move(chunk_);
    chunk_ = std::make_unique<TIndexChunk>();
    ReserveChunk();
  }
  const size_t count = done->Count();
  store_->chunks_.push_back(std::move(done));
  store_->starts_.push_back(store_->starts_.back() + count);
  // Every id and identity base starts again with the next chunk.
  caches_.Forget();
  pieceIds_.Empty();
  nodeIds_.Empty();
  groupIds_.Empty();
  iconIds_.Empty();
}

std::unique_ptr<TIndexStore> TIndexStoreBuilder::Finish() {
  EndChunk();
  std::unique_ptr<TIndexStore> done = std::move(store_);
  chunk_ = std::make_unique<TIndexChunk>();
  shown_ = {};
  store_ = std::make_unique<TIndexStore>();
  caches_.Forget();
  lastFolderAt_ = SIZE_MAX;
  pieceIds_.Clear();
  nodeIds_.Clear();
  groupIds_.Clear();
  iconIds_.Clear();
  keyText_ = {};
  ownKeyTexts_ = {};
  folderIds_.Clear();
  folderText_ = {};
  folderStarts_.assign(1, 0);
  keyIds_.Clear();
  keyFolders_ = {};
  keyCaches_ = KeyCaches{};
  return done;
}

}  // namespace qx
