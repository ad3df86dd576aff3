#include "core/pipeline/lookup_tables.hpp"

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>

#include "core/base/hash_table.hpp"
#include "core/base/parallel.hpp"
#include "core/base/utf8.hpp"
#include "core/normalize/key_variants.hpp"
#include "core/normalize/legal_forms.hpp"
#include "core/normalize/name_variants.hpp"
#include "core/normalize/normalize.hpp"
#include "core/normalize/punctuation_variants.hpp"
#include "core/normalize/qualifier_numbers.hpp"
#include "core/normalize/transliterate.hpp"

namespace vk {

bool lookup_pair_less(const LookupPair& a, const LookupPair& b) noexcept {
  if (a.normal_form != b.normal_form) return a.normal_form < b.normal_form;
  if (a.alias.has_value() != b.alias.has_value()) return !a.alias.has_value();
  return a.alias.has_value() && *a.alias < *b.alias;
}

LookupPair* LookupList::copied(const LookupPair* from, std::size_t count, std::size_t capacity) {
  if (capacity > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  LookupPair* block = std::allocator<LookupPair>().allocate(capacity);
  std::uninitialized_copy_n(from, count, block);
  return block;
}

LookupList::LookupList(const LookupList& other) : size_(other.size_), capacity_(other.size_) {
  // A copy holds exactly its pairs, as a copied vector does.
  if (capacity_ > 1) {
    many_ = copied(other.many_, size_, size_);
  } else {
    one_ = *other.begin();
  }
}

void LookupList::push_back(const LookupPair& pair) {
  if (capacity_ == 0) {
    one_ = pair;
    size_ = capacity_ = 1;
    return;
  }
  if (size_ == capacity_) {
    // Doubles, as a vector grows (from one pair in place to two on the heap).
    LookupPair* block = copied(begin(), size_, std::size_t{2} * capacity_);
    if (capacity_ > 1) std::allocator<LookupPair>().deallocate(many_, capacity_);
    many_ = block;
    capacity_ *= 2;
  }
  std::construct_at(many_ + size_++, pair);
}

LookupMap::LookupMap(const LookupMap& other) {
  for (std::size_t s = 0; s < kShards; ++s) {
    shard(s).reserve(other.shard(s).size());
    for (const auto& [key, pairs] : other.shard(s)) {
      const std::string_view copy = keys_[s].store(std::string_view(key.data(), key.size()));
      shard(s).emplace(lookup_key(copy), pairs);
    }
  }
}

LookupList& LookupMap::list_in(std::size_t s, const HashedText& key) {
  TextArena& keys = keys_[s];
  const std::string_view copy = keys.store(key);
  try {
    const auto [at, added] = shard(s).try_emplace(HashedText{lookup_key(copy), key.hash});
    if (!added) keys.take_back(copy);
    return at->second;
  } catch (...) {
    keys.take_back(copy);
    throw;
  }
}

void sort_lookup_pairs(std::vector<LookupPair>& pairs) {
  std::sort(pairs.begin(), pairs.end(), lookup_pair_less);
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
}

namespace {

template <class Tables>
auto maps_of(Tables& t) noexcept {
  return std::array{&t.code_token_map,          &t.word_order_map,        &t.apostrophe_variant_map,
                    &t.punctuation_variant_map, &t.ampersand_variant_map, &t.legal_form_variant_map,
                    &t.value_alias_variant_map, &t.dba_phrase_map,        &t.transliteration_map,
                    &t.qualifier_number_map,    &t.alphanumeric_code_map, &t.zero_stripped_code_map,
                    &t.zero_stripped_token_map};
}

}  // namespace

std::array<const LookupMap*, LookupTables::kMapCount> LookupTables::maps() const noexcept {
  return maps_of(*this);
}

std::array<LookupMap*, LookupTables::kMapCount> LookupTables::maps() noexcept {
  return maps_of(*this);
}

LookupTables::LookupTables(const LookupTables& other) {
  const auto from = other.maps();
  const auto to = maps();
  for (std::size_t i = 0; i < kMapCount; ++i) {
    *to[i] = *from[i];
    for (auto& [key, pairs] : *to[i]) {
      for (LookupPair& p : pairs) {
        p.normal_form = texts.intern(p.normal_form);
        if (p.alias) p.alias = texts.intern(*p.alias);
      }
    }
  }
  texts.drop_index();
}

LookupTables& LookupTables::operator=(const LookupTables& other) {
  if (this != &other) *this = LookupTables(other);
  return *this;
}

bool operator==(const LookupTables& a, const LookupTables& b) {
  const auto left = a.maps();
  const auto right = b.maps();
  for (std::size_t i = 0; i < LookupTables::kMapCount; ++i)
    if (*left[i] != *right[i]) return false;
  return true;
}

std::string_view LookupTexts::intern(std::string_view text) {
  if (index_.empty()) for_each([&](const std::string& kept) { index_.insert(lookup_key(kept)); });
  const auto found = index_.find(lookup_key(text));
  if (found != index_.end()) return std::string_view(found->data(), found->size());
  const std::string_view kept = texts_.emplace_back(text);
  index_.insert(lookup_key(kept));
  return kept;
}

namespace {

// Positions of the maps in LookupTables::maps().
enum MapIndex : std::size_t {
  kCodeToken = 0,
  kWordOrder = 1,
  kApostrophe = 2,
  kPunctuation = 3,
  kAmpersand = 4,
  kLegalForm = 5,
  kValueAlias = 6,
  kDbaPhrase = 7,
  kTransliteration = 8,
  kQualifierNumber = 9,
  kAlphanumericCode = 10,
  kZeroStrippedCode = 11,
  kZeroStrippedToken = 12,
};

// Appends every key variant of `key_text` to `keys`, in filing order, calling filed(map index,
// position) after each: the key is the bytes of `keys` from that position on.
template <class Filed>
void append_lookup_keys(std::string_view key_text, std::string& keys, Filed&& filed) {
  std::size_t at = keys.size();
  if (append_sorted_token_key(key_text, keys)) filed(kWordOrder, at);
  for (const std::string_view token : code_token_views(key_text)) {
    at = keys.size();
    keys.append(token);
    filed(kCodeToken, at);
    at = keys.size();
    if (utf8_length(token) >= 4 && append_stripped_leading_zeros(token, keys))
      filed(kZeroStrippedToken, at);
  }
  at = keys.size();
  if (append_alphanumeric_code_key(key_text, keys)) filed(kAlphanumericCode, at);
  at = keys.size();
  if (append_canonical_qualifier_numbers(key_text, keys)) filed(kQualifierNumber, at);
  at = keys.size();
  if (append_zero_stripped_code_key(key_text, keys)) filed(kZeroStrippedCode, at);
}

// Calls emit(map index, variant text) for every text the seven variant generators return for
// a canonical value filed under `normal_form`, generators and results in order. The generators
// start from the value's normal form, which is the table key in every pipeline built here;
// decoded bytes need not say so, and a key that is not the value's normal form is not used.
template <class Emit>
void for_each_value_variant(std::string_view value, std::string_view normal_form, Emit&& emit) {
  std::string own_form;
  if (!is_normal_form_of(value, normal_form)) {
    own_form = normalize_text(value);
    normal_form = own_form;
  }
  const ValueForms forms = value_forms(value, normal_form);
  if (forms.apostrophe_dropped) emit(kApostrophe, *forms.apostrophe_dropped);
  if (forms.punctuation_joined) emit(kPunctuation, *forms.punctuation_joined);
  if (forms.ampersand_to_and) emit(kAmpersand, *forms.ampersand_to_and);
  for (const std::string& v : legal_form_variants(forms)) emit(kLegalForm, v);
  for (const std::string& v : value_alias_variants(forms)) emit(kValueAlias, v);
  for (const std::string& v : split_dba_phrases(forms)) emit(kDbaPhrase, v);
  for (const std::string& v : transliterate_to_latin(forms)) emit(kTransliteration, v);
}

// The plain filing rule: append unless the list already holds an equal pair (linear scan).
// The pair's texts are views of the tables' store.
void file_plain(LookupMap& map, std::string_view key, const LookupPair& pair) {
  LookupList& list = map[key];
  for (const LookupPair& p : list)
    if (p == pair) return;
  list.push_back(pair);
}

// Where each shard's items start once items are sorted by shard (the last entry is their end).
using ShardStarts = std::array<std::size_t, LookupMap::kShards + 1>;

// Copies `items` into `sorted` ordered by shard(item), keeping the order of each shard's items
// (a counting sort), and returns where each shard's items start.
template <class T, class Shard>
ShardStarts sort_by_shard(const std::vector<T>& items, Shard shard, std::vector<T>& sorted) {
  ShardStarts starts{};
  for (const T& item : items) ++starts[shard(item) + 1];
  for (std::size_t s = 1; s <= LookupMap::kShards; ++s) starts[s] += starts[s - 1];
  ShardStarts next = starts;
  sorted.resize(items.size());
  for (const T& item : items) sorted[next[shard(item)]++] = item;
  return starts;
}

// Builds the tables with the plain filing rule's result, faster:
//
// - The filed texts are items in filing order: the ExactMatchTable entries in its iteration
//   order, then the AliasIndex positions. Their keys and variants (the
//   key functions and generators read only their text, and are most of the work) are made on
//   several threads, a batch of items at a time, into one byte buffer per part of a batch.
// - A pair's normal form is a view of the ExactMatchTable key; an alias or variant text is the
//   key it equals, else a copy stored once, by one task at a time. Two pairs are then equal
//   exactly when their views point to the same texts, so the duplicate test compares addresses.
// - Each map receives its keys in the order one thread would file them. The maps are filled
//   side by side, a batch at a time, while the keys of the next batch are made; a map with many
//   keys in a batch is filed by several tasks, each taking the keys of a range of its shards
//   (a key's shard is found when the key is made).
//
// Lists up to kScanLength pairs are scanned for an equal pair; a longer list gets a side set of
// pair addresses, filled from the list the first time it is needed and dropped with the builder.
class TablesBuilder {
 public:
  TablesBuilder(const CompositeIndex& index, const ExactMatchTable& table);
  LookupTables build() &&;

 private:
  static constexpr std::size_t kScanLength = 16;
  // Items whose keys are made before they are filed, bounding the keys held at once; below
  // kParallelItems items in all, everything runs on the calling thread.
  static constexpr std::size_t kBatchItems = 32768;
  static constexpr std::size_t kParallelItems = 4096;
  // The fewest keys of a map in a batch for which filing them is split into another task.
  static constexpr std::size_t kKeysPerTask = 2048;
  // The fewest keys of a map in the first batch for which its shards are grown ahead.
  static constexpr std::size_t kGrowAheadKeys = 4096;

  // One key made for an item: its bytes in the part's buffer and, for a variant of a canonical
  // value (maps 3 to 9), the stored copy of the variant, which is also the pair's alias.
  struct MadeKey {
    std::size_t offset;
    std::size_t size;
    std::uint32_t item;  // position in the batch
    std::size_t hash;    // of the key, under the maps' TextHash
    std::string_view variant;

    std::size_t shard() const noexcept { return LookupMap::shard_of_hash(hash); }
  };
  // The keys of a run of items of one batch, by map, each map's ordered by shard and in
  // filing order within a shard.
  struct Part {
    std::size_t begin = 0, end = 0;  // items of the batch
    std::string bytes;
    std::array<std::vector<MadeKey>, LookupTables::kMapCount> keys;
    // Where each shard's keys start in keys[map].
    std::array<ShardStarts, LookupTables::kMapCount> shard_starts;
    std::vector<MadeKey> scratch;
  };
  // A batch of items with its keys and, per item, the texts of the pair it files (the alias
  // absent for a normal form; an item with no form files nothing).
  struct Batch {
    std::size_t begin = 0, end = 0;  // items in filing order
    // The first part_count parts; the others keep their buffers for a later batch.
    std::vector<Part> parts;
    std::size_t part_count = 0;
    std::span<Part> used() { return {parts.data(), part_count}; }
    std::span<const Part> used() const { return {parts.data(), part_count}; }
    std::vector<std::string_view> forms;
    std::vector<std::optional<std::string_view>> aliases;
  };
  using Code = std::pair<const char*, const char*>;

  std::size_t item_count() const { return table_.size() + alias_items_; }

  void make_keys(Batch& batch, Part& part);
  void store_texts(Batch& batch);
  std::array<std::size_t, LookupTables::kMapCount> shares_ahead(
      const std::array<std::size_t, LookupTables::kMapCount>& first_keys,
      std::size_t first_items) const;
  void file_batch(const Batch& batch, std::size_t map, std::size_t first_shard,
                  std::size_t end_shard);
  void file(std::size_t map, const HashedText& key, const LookupPair& pair);
  std::string_view stored(std::string_view text);

  const CompositeIndex& index_;
  const ExactMatchTable& table_;
  // The table's entries in its iteration order.
  std::vector<const ExactMatchTable::value_type*> entries_;
  std::size_t alias_items_ = 0;
  LookupTables tables_;
  std::array<LookupMap*, LookupTables::kMapCount> maps_ = tables_.maps();
  // Per map, the keys each shard is given room for ahead once the first batch is filed
  // (shares_ahead), or 0.
  std::array<std::size_t, LookupTables::kMapCount> shares_{};
  // The stored texts, by content.
  HashSet<absl::string_view> other_texts_;
  // Side sets of the long lists, by map, shard and key.
  std::vector<HashMap<std::string, HashSet<Code>>> long_lists_ =
      std::vector<HashMap<std::string, HashSet<Code>>>(LookupTables::kMapCount *
                                                       LookupMap::kShards);
};

TablesBuilder::TablesBuilder(const CompositeIndex& index, const ExactMatchTable& table)
    : index_(index), table_(table) {
  // An alias is filed only for a value whose normal form is a table key.
  if (!table.empty()) {
    alias_items_ =
        std::min(index.alias_index.alias_texts().size(), index.alias_index.owner_ids().size());
  }
}

std::string_view TablesBuilder::stored(std::string_view text) {
  const auto form = table_.find(lookup_key(text));
  if (form != table_.end()) return form->first;
  const auto other = other_texts_.find(lookup_key(text));
  if (other != other_texts_.end()) return std::string_view(other->data(), other->size());
  const std::string_view kept = tables_.texts.append(text);
  other_texts_.insert(lookup_key(kept));
  return kept;
}

void TablesBuilder::make_keys(Batch& batch, Part& part) {
  // A key of the item at part.bytes[at ..]; a variant, appended first.
  const auto made = [&](std::size_t item) {
    return [&, item](std::size_t map, std::size_t at) {
      const std::size_t size = part.bytes.size() - at;
      const std::size_t hash =
          LookupMap::hash(lookup_key(std::string_view(part.bytes).substr(at, size)));
      part.keys[map].push_back(
          MadeKey{at, size, static_cast<std::uint32_t>(item - batch.begin), hash, {}});
    };
  };
  const auto made_variant = [&](std::size_t item) {
    return [&, item](std::size_t map, std::string_view variant) {
      const std::size_t at = part.bytes.size();
      part.bytes.append(variant);
      made(item)(map, at);
    };
  };
  // The table's entries lie wherever the table put them, and their texts elsewhere again: an
  // entry a few items ahead is fetched, then its texts, then its first value's text.
  constexpr std::size_t kEntryAhead = 12, kTextsAhead = 8, kValueAhead = 4;
  const std::size_t end = std::min(batch.begin + part.end, entries_.size());
  for (std::size_t item = batch.begin + part.begin; item < batch.begin + part.end; ++item) {
    const std::size_t at = item - batch.begin;
    if (item < entries_.size()) {
      if (item + kEntryAhead < end) __builtin_prefetch(entries_[item + kEntryAhead]);
      if (item + kTextsAhead < end) {
        const auto& [form, values] = *entries_[item + kTextsAhead];
        __builtin_prefetch(form.data());
        __builtin_prefetch(values.data());
      }
      if (item + kValueAhead < end) {
        const std::vector<std::string>& values = entries_[item + kValueAhead]->second;
        if (!values.empty()) __builtin_prefetch(values.front().data());
      }
      const auto& [normal_form, values] = *entries_[item];
      batch.forms[at] = normal_form;
      append_lookup_keys(normal_form, part.bytes, made(item));
      for (const std::string& value : values)
        for_each_value_variant(value, normal_form, made_variant(item));
      continue;
    }
    // An alias position: filed for its owner's normal form, skipped without one.
    const std::size_t position = item - entries_.size();
    const std::uint32_t owner = index_.alias_index.owner_ids()[position];
    const std::vector<BkNode>& nodes = index_.bk_tree.nodes();
    if (owner >= nodes.size()) continue;
    const auto form = table_.find(lookup_key(nodes[owner].text));
    if (form == table_.end()) continue;
    batch.forms[at] = form->first;
    append_lookup_keys(index_.alias_index.alias_texts()[position], part.bytes, made(item));
  }
  for (std::size_t map = 0; map < LookupTables::kMapCount; ++map) {
    part.shard_starts[map] = sort_by_shard(
        part.keys[map], [](const MadeKey& k) { return k.shard(); }, part.scratch);
    part.keys[map].swap(part.scratch);
  }
}

// The stored copies of the batch's alias texts and variants, in filing order. The only task
// that adds texts to the store.
void TablesBuilder::store_texts(Batch& batch) {
  for (Part& part : batch.used()) {
    for (std::size_t at = part.begin; at < part.end; ++at) {
      const std::size_t item = batch.begin + at;
      if (item >= entries_.size() && batch.forms[at].data() != nullptr)
        batch.aliases[at] = stored(index_.alias_index.alias_texts()[item - entries_.size()]);
    }
    for (std::size_t map = kApostrophe; map <= kTransliteration; ++map) {
      for (MadeKey& k : part.keys[map])
        k.variant = stored(std::string_view(part.bytes).substr(k.offset, k.size));
    }
  }
}

// After the first batch, which holds values only, is filed: for each map whose keys in that batch
// were all distinct, the keys a shard is taken to reach, 49/50 of its share of what all values
// give at that rate (0 for the other maps). A shard grown in steps moves its keys and takes new
// memory at each step, the last step most; given room at once, it ends with the room it would
// have grown to by itself, as long as its keys stay as distinct. The first batch is the first
// entries in the table's order, which follows a hash: a sample of the values whose rate lies
// well within a fiftieth of the whole's, as does a shard's share of a map's keys. Keys of the
// aliases only add to a map.
std::array<std::size_t, LookupTables::kMapCount> TablesBuilder::shares_ahead(
    const std::array<std::size_t, LookupTables::kMapCount>& first_keys,
    std::size_t first_items) const {
  std::array<std::size_t, LookupTables::kMapCount> shares{};
  if (first_items == 0 || entries_.size() <= first_items) return shares;
  for (std::size_t map = 0; map < LookupTables::kMapCount; ++map) {
    const std::size_t filed = maps_[map]->size();
    if (filed != first_keys[map] || filed < kGrowAheadKeys) continue;
    shares[map] = filed * (entries_.size() / LookupMap::kShards) / first_items * 49 / 50;
  }
  return shares;
}

// Files the batch's keys of `map` that fall in shards [first_shard, end_shard), in filing order.
void TablesBuilder::file_batch(const Batch& batch, std::size_t map, std::size_t first_shard,
                               std::size_t end_shard) {
  const bool variants = map >= kApostrophe && map <= kTransliteration;
  if (shares_[map] > 0) {
    for (std::size_t s = first_shard; s < end_shard; ++s)
      maps_[map]->shard(s).reserve(shares_[map]);
  }
  // A map of many keys spreads over memory that caches do not hold: the slots of a key a few
  // places ahead are fetched while the current one is filed.
  constexpr std::size_t kAhead = 8;
  for (const Part& part : batch.used()) {
    const std::string_view bytes = part.bytes;
    const std::vector<MadeKey>& made = part.keys[map];
    const auto key_of = [&](const MadeKey& k) {
      return HashedText{lookup_key(bytes.substr(k.offset, k.size)), k.hash};
    };
    const std::size_t end = part.shard_starts[map][end_shard];
    for (std::size_t i = part.shard_starts[map][first_shard]; i < end; ++i) {
      if (i + kAhead < end) {
        const MadeKey& ahead = made[i + kAhead];
        maps_[map]->shard(ahead.shard()).prefetch(key_of(ahead));
      }
      const MadeKey& k = made[i];
      LookupPair pair{batch.forms[k.item], batch.aliases[k.item]};
      if (variants) pair.alias = k.variant;
      file(map, key_of(k), pair);
    }
  }
}

void TablesBuilder::file(std::size_t map, const HashedText& key, const LookupPair& pair) {
  const std::size_t shard = LookupMap::shard_of_hash(key.hash);
  const auto code = [](const LookupPair& p) {
    return Code{p.normal_form.data(), p.alias ? p.alias->data() : nullptr};
  };
  LookupList& list = maps_[map]->list_in(shard, key);
  if (list.size() < kScanLength) {
    for (const LookupPair& p : list)
      if (code(p) == code(pair)) return;
  } else {
    HashSet<Code>& seen =
        long_lists_[map * LookupMap::kShards + shard].try_emplace(key.text).first->second;
    if (seen.empty())
      for (const LookupPair& p : list) seen.insert(code(p));
    if (!seen.insert(code(pair)).second) return;
  }
  list.push_back(pair);
}

LookupTables TablesBuilder::build() && {
  if (table_.empty()) return std::move(tables_);
  const std::size_t n = item_count();
  const std::size_t threads = n >= kParallelItems ? task_threads() : 1;
  // One team for every round, so that its threads start once.
  std::optional<TaskTeam> team;
  if (threads > 1) team.emplace(threads);
  // Round r makes the keys of batch r, stores the texts of batch r - 1 (one task, the only one
  // that adds to the store) and files the keys of batch r - 2. The first batch holds values
  // only.
  std::array<Batch, 3> batches;
  // At least two batches, so that filing the first overlaps making the keys of the second.
  const std::size_t batch_items = std::min(kBatchItems, (n + 1) / 2);
  const auto next_begin = [&](std::size_t begin) {
    const std::size_t end = std::min(n, begin + batch_items);
    return begin == 0 ? std::min(end, entries_.size()) : end;
  };
  const std::size_t parts = threads > 1 ? 4 * threads : 1;
  std::vector<std::function<void()>> tasks;
  const auto run_round = [&] {
    if (team) {
      team->run(tasks);
    } else {
      for (const auto& task : tasks) task();
    }
  };
  // Tasks that each take a range of the shards: one per kKeysPerTask keys, at most one per
  // thread.
  const auto add_shard_ranges = [&](std::size_t keys, const auto& task) {
    const std::size_t ranges = std::clamp<std::size_t>(keys / kKeysPerTask, 1, threads);
    for (std::size_t r = 0; r < ranges; ++r) {
      const std::size_t first = r * LookupMap::kShards / ranges;
      const std::size_t end = (r + 1) * LookupMap::kShards / ranges;
      tasks.emplace_back([task, first, end] { task(first, end); });
    }
  };
  entries_.reserve(table_.size());
  for (const auto& entry : table_) entries_.push_back(&entry);
  // The keys each map is given by the first batch, and its items.
  std::array<std::size_t, LookupTables::kMapCount> first_keys{};
  std::size_t first_items = 0;
  std::size_t begin = 0;
  for (std::size_t round = 0;; ++round) {
    Batch& making = batches[round % 3];
    Batch& storing = batches[(round + 2) % 3];  // made in the round before (none in round 0)
    Batch& filing = batches[(round + 1) % 3];   // made two rounds before (none in rounds 0, 1)
    tasks.clear();
    if (round >= 1 && storing.part_count > 0)
      tasks.emplace_back([this, &storing] { store_texts(storing); });
    if (round == 2) {
      first_items = filing.end - filing.begin;
      for (std::size_t map = 0; map < LookupTables::kMapCount; ++map)
        for (const Part& part : filing.used()) first_keys[map] += part.keys[map].size();
    }
    if (round >= 2) {
      for (std::size_t map = 0; map < LookupTables::kMapCount; ++map) {
        std::size_t keys = 0;
        for (const Part& part : filing.used()) keys += part.keys[map].size();
        if (keys == 0) continue;
        add_shard_ranges(keys, [this, &filing, map](std::size_t first, std::size_t end) {
          file_batch(filing, map, first, end);
        });
      }
    }
    // A batch's buffers are kept for the batch three rounds on.
    making.begin = making.end = begin;
    making.part_count = 0;
    if (begin < n) {
      making.end = next_begin(begin);
      const std::size_t items = making.end - making.begin;
      making.forms.assign(items, {});
      making.aliases.assign(items, std::nullopt);
      const std::size_t step = (items + parts - 1) / parts;
      for (std::size_t from = 0; from < items; from += step) {
        if (making.part_count == making.parts.size()) making.parts.emplace_back();
        Part& part = making.parts[making.part_count++];
        part.begin = from;
        part.end = std::min(items, from + step);
        part.bytes.clear();
        for (std::vector<MadeKey>& keys : part.keys) keys.clear();
      }
      for (Part& part : making.used()) tasks.emplace_back([&] { make_keys(making, part); });
      begin = making.end;
    }
    if (tasks.empty()) break;
    run_round();
    if (round == 2) shares_ = shares_ahead(first_keys, first_items);
  }
  tables_.texts.drop_index();
  return std::move(tables_);
}

}  // namespace

void insert_lookup_keys(LookupTables& tables, std::string_view key_text,
                        std::string_view normal_form, std::optional<std::string_view> alias) {
  const auto maps = tables.maps();
  LookupPair pair{tables.texts.intern(normal_form), std::nullopt};
  if (alias) pair.alias = tables.texts.intern(*alias);
  std::string keys;
  append_lookup_keys(key_text, keys, [&](std::size_t map, std::size_t at) {
    file_plain(*maps[map], std::string_view(keys).substr(at), pair);
  });
}

LookupTables build_lookup_tables(const CompositeIndex& index, const ExactMatchTable& table) {
  return TablesBuilder(index, table).build();
}

const LookupTables& lookup_tables(const MappingPipeline& pipeline) {
  return pipeline.lookup_tables.get_or_build(
      [&] { return build_lookup_tables(pipeline.index, pipeline.exact_match_table); });
}

}  // namespace vk
