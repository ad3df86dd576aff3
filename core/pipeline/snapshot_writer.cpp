// Writes resolver snapshots (the format and its ordering rules are in snapshot.hpp).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/pipeline/snapshot.hpp"
#include "core/similarity/metrics.hpp"

namespace vk {
namespace {

// ---------------------------------------------------------------------------------------------
// Writing
//
// One set of writers serves both the size and the bytes: each is a template over the encoder,
// run first with a SizeCounter and then into a string of exactly that size (BufferSink).
//
// Map entries are written in byte order of their keys, so that the bytes are a function of the
// resolver's content: hash-map iteration order depends on per-process seeds, and two builds of
// one input in two processes would otherwise write different files. A count only needs the
// entries, not their order, so counting skips the sort.

// Sorts `order` (positions into `high`) by the numbers `high[position]`, keeping the order of
// equal numbers: an LSD radix sort over the eight bytes, skipping bytes that all numbers share.
// One pass counts every byte position at once; byte digits keep the counts in the first-level
// cache, where 16-bit digits spent more on clearing and summing 65,536 counts per pass than on
// the entries of a map of some thousands.
void radix_sort_positions(const std::vector<std::uint64_t>& high,
                          std::vector<std::uint32_t>& order) {
  constexpr std::size_t kDigits = 8, kValues = 256;
  std::vector<std::uint32_t> counts(kDigits * kValues);
  for (std::uint32_t position : order) {
    const std::uint64_t number = high[position];
    for (std::size_t d = 0; d < kDigits; ++d) ++counts[d * kValues + ((number >> (8 * d)) & 0xFF)];
  }
  std::vector<std::uint32_t> buffer(order.size());
  for (std::size_t d = 0; d < kDigits; ++d) {
    std::uint32_t* const digit_counts = counts.data() + d * kValues;
    const unsigned shift = static_cast<unsigned>(8 * d);
    if (digit_counts[(high[order[0]] >> shift) & 0xFF] == order.size()) continue;
    std::uint32_t sum = 0;
    for (std::size_t v = 0; v < kValues; ++v) sum += std::exchange(digit_counts[v], sum);
    for (std::uint32_t position : order)
      buffer[digit_counts[(high[position] >> shift) & 0xFF]++] = position;
    order.swap(buffer);
  }
}

// Calls write_entry(key, value elements) for every entry of a map from a string to a vector,
// in byte order of the keys.
//
// The entries are gathered in one pass over the map, each with views of its key and value and
// its first sixteen key bytes as two big-endian numbers. They are ordered by the first number
// (a radix sort for long maps), then runs that share it by the second number and the rest of
// the key. Writing then reads neither the map's slots again (a key of at most sixteen bytes is
// written from the numbers) nor anything the hash order would not.
template <class Map, class WriteEntry>
void for_each_in_key_order(const Map& map, WriteEntry write_entry) {
  using Element = typename Map::mapped_type::value_type;
  struct Entry {
    std::uint64_t low;
    std::string_view key;
    std::span<const Element> value;
  };
  const std::size_t n = map.size();
  std::vector<std::uint64_t> high;
  std::vector<Entry> entries;
  high.reserve(n);
  entries.reserve(n);
  for (const auto& [key, value] : map) {
    unsigned char head[16] = {};
    std::memcpy(head, key.data(), std::min<std::size_t>(key.size(), 16));
    std::uint64_t h = 0, l = 0;
    for (std::size_t i = 0; i < 8; ++i) h = (h << 8) | head[i];
    for (std::size_t i = 8; i < 16; ++i) l = (l << 8) | head[i];
    high.push_back(h);
    entries.push_back(Entry{l, key, std::span<const Element>(value.data(), value.size())});
  }
  std::vector<std::uint32_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
  const auto rest_less = [&](std::uint32_t x, std::uint32_t y) {
    const Entry& a = entries[x];
    const Entry& b = entries[y];
    if (a.low != b.low) return a.low < b.low;
    return a.key.substr(std::min<std::size_t>(a.key.size(), 16)) <
           b.key.substr(std::min<std::size_t>(b.key.size(), 16));
  };
  if (n < 1024) {
    std::sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
      return high[x] != high[y] ? high[x] < high[y] : rest_less(x, y);
    });
  } else {
    radix_sort_positions(high, order);
    for (std::size_t i = 0; i < n;) {
      std::size_t j = i + 1;
      while (j < n && high[order[j]] == high[order[i]]) ++j;
      if (j - i > 1) std::sort(order.begin() + i, order.begin() + j, rest_less);
      i = j;
    }
  }
  // In key order the entries' heap blocks lie anywhere, and writing waits on reading them more
  // than it copies: the value list of an entry a few places ahead is fetched, and then its first
  // text (lists of texts) and long key, while this one is written.
  constexpr std::size_t kListAhead = 16, kTextAhead = 8;
  char head[16];
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kListAhead < n) __builtin_prefetch(entries[order[i + kListAhead]].value.data());
    if (i + kTextAhead < n) {
      const Entry& ahead = entries[order[i + kTextAhead]];
      if (ahead.key.size() > 16) __builtin_prefetch(ahead.key.data());
      if constexpr (std::is_same_v<Element, std::string>) {
        if (!ahead.value.empty()) __builtin_prefetch(ahead.value.front().data());
      }
    }
    const std::uint32_t position = order[i];
    const Entry& e = entries[position];
    std::string_view key = e.key;
    if (key.size() <= 16) {
      const std::uint64_t h = high[position];
      for (std::size_t i = 0; i < 8; ++i) head[i] = static_cast<char>(h >> (56 - 8 * i));
      for (std::size_t i = 0; i < 8; ++i) head[8 + i] = static_cast<char>(e.low >> (56 - 8 * i));
      key = std::string_view(head, key.size());
    }
    write_entry(key, e.value);
  }
}

// Writes the entry count, then each entry (key, value elements) in byte order of the keys. A
// count only needs the entries, not their order, so counting skips the sort.
template <class Out, class Map, class WriteEntry>
void write_map(Out& out, const Map& map, WriteEntry write_entry) {
  using Element = typename Map::mapped_type::value_type;
  out.write_u64(map.size());
  if constexpr (Out::kCountsOnly) {
    for (const auto& [key, value] : map)
      write_entry(std::string_view(key), std::span<const Element>(value.data(), value.size()));
  } else {
    for_each_in_key_order(map, write_entry);
  }
}

template <class Out>
void write_ids(Out& out, std::span<const std::uint32_t> ids) {
  out.write_u64(ids.size());
  out.write_u32_run(ids.data(), ids.size());
}

// Texts and child lists are heap blocks of their own: the writers fetch those of an element a few
// places ahead while writing the current one (counting reads only their sizes).
constexpr std::size_t kFetchAhead = 8;

template <class Out>
void write_strings(Out& out, std::span<const std::string> list) {
  out.write_u64(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    if constexpr (!Out::kCountsOnly) {
      if (i + kFetchAhead < list.size()) __builtin_prefetch(list[i + kFetchAhead].data());
    }
    out.write_string(list[i]);
  }
}

template <class Out>
void write_string_postings(Out& out, const StringPostings& map) {
  write_map(out, map, [&](std::string_view key, std::span<const std::uint32_t> ids) {
    out.write_string(key);
    write_ids(out, ids);
  });
}
template <class Out>
void write_bk_tree(Out& out, const BkTree& tree) {
  out.write_u64(tree.size());
  const std::vector<BkNode>& nodes = tree.nodes();
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if constexpr (!Out::kCountsOnly) {
      if (i + kFetchAhead < nodes.size()) {
        __builtin_prefetch(nodes[i + kFetchAhead].text.data());
        __builtin_prefetch(nodes[i + kFetchAhead].children.data());
      }
    }
    const BkNode& node = nodes[i];
    out.write_string(node.text);
    out.write_u32(node.value_id);
    out.write_u64(node.children.size());
    for (const BkChild& child : node.children) {
      out.write_u32(child.edge);
      out.write_u64(child.node);
    }
  }
}

template <class Out>
void write_trigram_index(Out& out, const TrigramIndex& index) {
  out.write_u64(index.postings().size());
  const auto write_entry = [&](const TrigramPostings::value_type& entry) {
    const auto bytes = unpack_trigram(entry.first);
    for (unsigned char b : bytes) out.write_u8(b);
    write_ids(out, entry.second);
  };
  if constexpr (Out::kCountsOnly) {
    for (const auto& entry : index.postings()) write_entry(entry);
  } else {
    // Packed trigrams hold their first byte lowest; the number with the bytes reversed sorts
    // in byte order (radix-sorted, its five zero bytes skipped). Trigrams are distinct keys.
    const std::size_t n = index.postings().size();
    std::vector<const TrigramPostings::value_type*> entries;
    std::vector<std::uint64_t> keys;
    entries.reserve(n);
    keys.reserve(n);
    for (const auto& entry : index.postings()) {
      const auto b = unpack_trigram(entry.first);
      entries.push_back(&entry);
      keys.push_back((std::uint64_t{b[0]} << 16) | (std::uint64_t{b[1]} << 8) | b[2]);
    }
    std::vector<std::uint32_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
    if (n != 0) radix_sort_positions(keys, order);
    for (std::uint32_t position : order) write_entry(*entries[position]);
  }
  write_strings(out, index.values());
}

template <class Out>
void write_initialism_index(Out& out, const InitialismIndex& index) {
  write_string_postings(out, index.keys());
  write_strings(out, index.values());
}

template <class Out>
void write_optional_year(Out& out, const std::optional<std::int32_t>& year) {
  out.write_optional(year, [&](std::int32_t y) { out.write_i32(y); });
}

template <class Out>
void write_settings(Out& out, const ResolverConfig& c) {
  out.write_u32(c.query.max_edit_distance);
  out.write_f64(c.query.min_trigram_similarity);
  out.write_u64(c.query.max_candidates);
  out.write_u32(c.reserved_mode);
  const MappingWeights& w = c.weights;
  for (double v : metric_values(w)) out.write_f64(v);
  out.write_f64(w.multi_signal_bonus);
  out.write_bool(c.calibrated_scoring);
  const ScoreCalibration& k = c.calibration;
  for (double v : {k.logistic_scale, k.logistic_midpoint, k.edit_sound_weight, k.shape_token_weight,
                   k.trigram_subsequence_weight})
    out.write_f64(v);
  out.write_bool(c.default_include_explanations);
  out.write_optional(c.min_raw_score, [&](double v) { out.write_f64(v); });
  out.write_bool(c.abstention.enabled);
  out.write_bool(c.abstention.require_meaningful_token_evidence);
  out.write_bool(c.abstention.reject_numeric_mismatch);
  out.write_f64(c.abstention.min_fuzzy_token_similarity);
}

template <class Out>
void write_pipeline(Out& out, const MappingPipeline& p) {
  const CompositeIndex& index = p.index;
  write_bk_tree(out, index.bk_tree);
  write_trigram_index(out, index.trigram_index);
  write_string_postings(out, index.phonetic_index.primary_codes());
  write_string_postings(out, index.phonetic_index.alternate_codes());
  write_string_postings(out, index.phonetic_index.soundex_codes());
  write_strings(out, index.phonetic_index.values());
  write_initialism_index(out, index.initialism_index);
  const AliasIndex& alias = index.alias_index;
  write_string_postings(out, alias.alias_positions());
  write_bk_tree(out, alias.bk_tree());
  write_trigram_index(out, alias.trigram_index());
  write_initialism_index(out, alias.initialism_index());
  write_ids(out, alias.owner_ids());
  write_strings(out, alias.alias_texts());
  out.write_u32(static_cast<std::uint32_t>(index.candidate_mode));

  write_map(out, p.exact_match_table,
            [&](std::string_view normal_form, std::span<const std::string> values) {
              out.write_string(normal_form);
              write_strings(out, values);
            });
  write_settings(out, p.config);
}

// `Snapshot`: a MappingPipelineSnapshot or a MappingPipelineSnapshotRef.
template <class Out, class Snapshot>
void write_snapshot(Out& out, const Snapshot& s) {
  out.write_u32(s.version);
  auto write_name = [&](const std::optional<std::string>& name) {
    out.write_optional(name, [&](const std::string& v) { out.write_string(v); });
  };
  write_name(s.table);
  write_name(s.column);
  out.write_u64(s.persisted_value_count);
  write_pipeline(out, s.pipeline);
  out.write_u64(s.priors.size());
  for (const Prior& prior : s.priors) {
    out.write_string(prior.value);
    out.write_f64(prior.score);
    write_optional_year(out, prior.valid_from_year);
    write_optional_year(out, prior.valid_to_year);
  }
  out.write_u64(s.alias_evidence.size());
  for (const AliasEvidence& e : s.alias_evidence) {
    out.write_string(e.value);
    out.write_string(e.alias);
    out.write_string(e.source_field);
    out.write_u64(e.count);
    write_optional_year(out, e.valid_from_year);
    write_optional_year(out, e.valid_to_year);
  }
}

// The bytes of write(encoder), in a string allocated once at their exact size.
template <class Write>
std::string encode_exactly(Write write) {
  SizeCounter counter;
  write(counter);
  std::string bytes(static_cast<std::size_t>(counter.sink().bytes()), '\0');
  BasicEncoder<BufferSink> out(bytes.data(), bytes.size());
  write(out);
  if (out.sink().room() != 0) throw InternalError("snapshot writer wrote fewer bytes than counted");
  return bytes;
}

}  // namespace

std::uint64_t encoded_pipeline_core_size(const MappingPipeline& pipeline) {
  SizeCounter counter;
  write_pipeline(counter, pipeline);
  return counter.sink().bytes();
}

void encode_pipeline_core(const MappingPipeline& pipeline, Encoder& out) {
  write_pipeline(out, pipeline);
}

std::string resolver_to_bytes(const MappingPipeline& pipeline) {
  return encode_exactly([&](auto& out) { write_pipeline(out, pipeline); });
}

std::string MappingPipelineSnapshot::to_bytes(const MappingPipelineSnapshot& s) {
  return MappingPipelineSnapshotRef{s.version,  s.table,  s.column,        s.persisted_value_count,
                                    s.pipeline, s.priors, s.alias_evidence}
      .to_bytes();
}

std::string MappingPipelineSnapshotRef::to_bytes() const {
  return encode_exactly([&](auto& out) { write_snapshot(out, *this); });
}

}  // namespace vk
