#include "core/pipeline/memory.hpp"

#include <algorithm>
#include <limits>

#include "core/pipeline/lookup_tables.hpp"

namespace vk {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// A byte count that saturates at 2^64 - 1 instead of wrapping.
class Bytes {
 public:
  explicit Bytes(std::uint64_t start = 0) : total_(start) {}

  Bytes& add(std::uint64_t n) {
    total_ = n > kMax - total_ ? kMax : total_ + n;
    return *this;
  }
  // Adds factor x count.
  Bytes& add(std::uint64_t factor, std::uint64_t count) {
    return add(count != 0 && factor > kMax / count ? kMax : factor * count);
  }
  std::uint64_t total() const { return total_; }

 private:
  std::uint64_t total_;
};

std::uint64_t capacity(const std::string& s) {
  return s.capacity();
}

template <class T>
std::uint64_t capacity(const std::vector<T>& v) {
  return v.capacity();
}

// A lookup key is a view of its map's packed copies (core/pipeline/lookup_tables.hpp). It counts
// as the std::string made from it would: its size, and at least the 15 bytes such a string
// holds in place.
std::uint64_t capacity(absl::string_view key) {
  return std::max<std::uint64_t>(key.size(), std::string().capacity());
}

std::uint64_t capacity(const LookupList& list) {
  return list.capacity();
}

// Entries plus the entries the table takes before it must grow: abseil grows a table once it is
// 7/8 full (it never erases here, so no tombstones lower the figure).
template <class Map>
std::uint64_t slots(const Map& m) {
  const std::uint64_t slot_count = m.capacity();
  return std::max<std::uint64_t>(m.size(), slot_count - slot_count / 8);
}

// A text list that several indexes of a loaded pipeline share (core/index/text_list.hpp) counts
// in each index's share, as the per-index sums say: the estimate of a loaded pipeline stays
// comparable with that of the pipeline that was saved, whose indexes each hold their own list.
std::uint64_t text_bytes(const std::vector<std::string>& texts) {
  Bytes b;
  for (const std::string& t : texts) b.add(capacity(t));
  return b.total();
}

// Per entry of a map from a text to an id list: the text's capacity + 4 x the list's capacity.
std::uint64_t posting_entry_bytes(const StringPostings& postings) {
  Bytes b;
  for (const auto& [key, ids] : postings) b.add(capacity(key)).add(4, capacity(ids));
  return b.total();
}

std::uint64_t bk_tree_share(const BkTree& tree) {
  Bytes b;
  b.add(96, capacity(tree.nodes()));
  for (const BkNode& node : tree.nodes())
    b.add(capacity(node.text)).add(12, capacity(node.children));
  return b.total();
}

std::uint64_t trigram_share(const TrigramIndex& index) {
  Bytes b;
  b.add(27, slots(index.postings()));
  for (const auto& [trigram, ids] : index.postings()) b.add(4, capacity(ids));
  b.add(24, capacity(index.values())).add(text_bytes(index.values()));
  b.add(8, capacity(index.trigram_counts()));
  return b.total();
}

std::uint64_t initialism_share(const InitialismIndex& index) {
  Bytes b;
  b.add(48, slots(index.keys())).add(posting_entry_bytes(index.keys()));
  b.add(24, capacity(index.values())).add(text_bytes(index.values()));
  return b.total();
}

std::uint64_t exact_match_share(const ExactMatchTable& table) {
  Bytes b;
  b.add(48, slots(table));
  for (const auto& [normal_form, values] : table) {
    b.add(capacity(normal_form)).add(24, capacity(values)).add(text_bytes(values));
  }
  return b.total();
}

// No text is held once per pair (docs/design.md, item 11): a normal form is the ExactMatchTable's
// key, counted with that table, and each text of the tables' own store counts once, with its
// string record.
std::uint64_t lookup_tables_share(const LookupTables& tables) {
  Bytes b(832);
  for (const LookupMap* map : tables.maps()) {
    for (const LookupMap::Shard& shard : map->shards()) b.add(48, slots(shard));
    for (const auto& [key, pairs] : *map) b.add(capacity(key)).add(48, capacity(pairs));
  }
  tables.texts.for_each(
      [&](const std::string& text) { b.add(sizeof(std::string)).add(capacity(text)); });
  return b.total();
}

}  // namespace

std::uint64_t estimated_heap_bytes(const PhoneticIndex& index) {
  Bytes b(408);
  b.add(48, slots(index.primary_codes()))
      .add(48, slots(index.alternate_codes()))
      .add(48, slots(index.soundex_codes()));
  b.add(posting_entry_bytes(index.primary_codes()))
      .add(posting_entry_bytes(index.alternate_codes()))
      .add(posting_entry_bytes(index.soundex_codes()));
  b.add(24, capacity(index.values())).add(text_bytes(index.values()));
  return b.total();
}

std::uint64_t estimated_heap_bytes(const AliasIndex& index) {
  Bytes b(624);
  b.add(bk_tree_share(index.bk_tree()))
      .add(trigram_share(index.trigram_index()))
      .add(initialism_share(index.initialism_index()));
  b.add(4, capacity(index.owner_ids()));
  b.add(24, capacity(index.alias_texts())).add(text_bytes(index.alias_texts()));
  b.add(48, slots(index.alias_positions())).add(posting_entry_bytes(index.alias_positions()));
  return b.total();
}

std::uint64_t estimated_heap_bytes(const CompositeIndex& index) {
  Bytes b(225);
  b.add(bk_tree_share(index.bk_tree))
      .add(trigram_share(index.trigram_index))
      .add(initialism_share(index.initialism_index))
      .add(estimated_heap_bytes(index.phonetic_index))
      .add(estimated_heap_bytes(index.alias_index));
  return b.total();
}

std::uint64_t estimate_resolver_memory(const MappingPipeline& pipeline) {
  Bytes b(272);
  b.add(estimated_heap_bytes(pipeline.index)).add(exact_match_share(pipeline.exact_match_table));
  // Only tables that are already built count; asking never builds them.
  if (const LookupTables* tables = pipeline.lookup_tables.get())
    b.add(lookup_tables_share(*tables));
  return b.total();
}

std::vector<std::string> list_resolver_values(const MappingPipeline& pipeline) {
  std::vector<std::string> values;
  for (const auto& [normal_form, listed] : pipeline.exact_match_table)
    values.insert(values.end(), listed.begin(), listed.end());
  std::stable_sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

}  // namespace vk
