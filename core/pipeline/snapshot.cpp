#include "core/pipeline/snapshot.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>
#include <utility>

#include "core/base/parallel.hpp"
#include "core/similarity/distances.hpp"
#include "core/similarity/metrics.hpp"

namespace vk {
namespace {

constexpr std::uint32_t kThreeValued = 3;

// ---------------------------------------------------------------------------------------------
// Writing
//
// One set of writers serves both the size and the bytes: each is a template over the encoder,
// run first with a SizeCounter and then into a string reserved to that size.
//
// Map entries are written in byte order of their keys, so that the bytes are a function of the
// resolver's content: hash-map iteration order depends on per-process seeds, and two builds of
// one input in two processes would otherwise write different files. A count only needs the
// entries, not their order, so counting skips the sort.

// Sorts `order` (positions into `high`) by the numbers `high[position]`, keeping the order of
// equal numbers: an LSD radix sort over 16-bit digits, skipping digits that all numbers share.
void radix_sort_positions(const std::vector<std::uint64_t>& high,
                          std::vector<std::uint32_t>& order) {
  std::vector<std::uint32_t> buffer(order.size());
  std::vector<std::uint32_t> counts(std::size_t{1} << 16);
  for (int shift = 0; shift < 64; shift += 16) {
    std::fill(counts.begin(), counts.end(), 0);
    for (std::uint32_t position : order) ++counts[(high[position] >> shift) & 0xFFFF];
    if (counts[(high[order[0]] >> shift) & 0xFFFF] == order.size()) continue;
    std::uint32_t sum = 0;
    for (std::uint32_t& c : counts) sum += std::exchange(c, sum);
    for (std::uint32_t position : order)
      buffer[counts[(high[position] >> shift) & 0xFFFF]++] = position;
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
  char head[16];
  for (std::uint32_t position : order) {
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

template <class Out>
void write_strings(Out& out, std::span<const std::string> list) {
  out.write_u64(list.size());
  for (const std::string& s : list) out.write_string(s);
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
  for (const BkNode& node : tree.nodes()) {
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
    // in byte order.
    std::vector<std::pair<std::uint32_t, const TrigramPostings::value_type*>> entries;
    entries.reserve(index.postings().size());
    for (const auto& entry : index.postings()) {
      const auto b = unpack_trigram(entry.first);
      entries.emplace_back((std::uint32_t{b[0]} << 16) | (std::uint32_t{b[1]} << 8) | b[2], &entry);
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [order, entry] : entries) write_entry(*entry);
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
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(counter.sink().bytes()));
  Encoder out(bytes);
  write(out);
  return bytes;
}

// ---------------------------------------------------------------------------------------------
// Reading

CodecError invalid(std::string what) {
  return CodecError{"invalid value: " + std::move(what)};
}

// The load checks of ids, positions and child indices. A failed check is noted and reading goes
// on, so that bytes which do not decode report the decoder's own error (the first element that
// fails to decode); the first noted failure counts only once everything has decoded.
class LoadChecks {
 public:
  void note(CodecResult<void> check) {
    if (!check && !first_) first_ = std::move(check).error();
  }
  CodecResult<void> result() && {
    if (first_) return std::move(*first_);
    return {};
  }

 private:
  std::optional<CodecError> first_;
};

// A list of u32: fixed width, so the whole run is checked against the input at once.
CodecResult<IdList> read_ids(Decoder& in) {
  VK_ASSIGN_OR_RETURN(const std::uint64_t n, in.read_u64());
  IdList ids;
  if (n <= in.remaining() / 4) ids.reserve(Decoder::reserve_for(n, sizeof(std::uint32_t)));
  VK_TRY(in.read_u32_run(n, ids));
  return ids;
}

CodecResult<std::vector<std::string>> read_strings(Decoder& in) {
  VK_ASSIGN_OR_RETURN(const std::uint64_t n, in.read_u64());
  std::vector<std::string> list;
  list.reserve(Decoder::reserve_for(n, sizeof(std::string)));
  for (std::uint64_t i = 0; i < n; ++i) {
    VK_ASSIGN_OR_RETURN(std::string s, in.read_string());
    list.push_back(std::move(s));
  }
  // Long lists grew past their capped reservation; drop the growth slack.
  list.shrink_to_fit();
  return list;
}

CodecResult<StringPostings> read_string_postings(Decoder& in) {
  VK_ASSIGN_OR_RETURN(const std::uint64_t n, in.read_u64());
  StringPostings map;
  map.reserve(Decoder::reserve_for(n, sizeof(StringPostings::value_type)));
  for (std::uint64_t i = 0; i < n; ++i) {
    VK_ASSIGN_OR_RETURN(std::string key, in.read_string());
    VK_ASSIGN_OR_RETURN(IdList ids, read_ids(in));
    map.insert_or_assign(std::move(key), std::move(ids));
  }
  return map;
}

// Checks every id of `map` against `limit`.
CodecResult<void> check_ids(const StringPostings& map, std::uint64_t limit, const char* what) {
  for (const auto& [key, ids] : map)
    for (std::uint32_t id : ids)
      if (id >= limit)
        return invalid("id `" + std::to_string(id) + "` in the " + what +
                       ", expected an id below " + std::to_string(limit));
  return {};
}

// Sorts links by edge, keeping the order of equal edges. A node has few children: those are
// sorted in place (std::stable_sort would take a buffer from the heap for each node).
void stable_sort_by_edge(std::vector<std::pair<std::uint32_t, std::uint64_t>>& links) {
  const auto by_edge = [](const auto& a, const auto& b) { return a.first < b.first; };
  if (links.size() > 32) {
    std::stable_sort(links.begin(), links.end(), by_edge);
    return;
  }
  for (std::size_t i = 1; i < links.size(); ++i) {
    const auto link = links[i];
    std::size_t j = i;
    for (; j > 0 && by_edge(link, links[j - 1]); --j) links[j] = links[j - 1];
    links[j] = link;
  }
}

// Checks that every child hangs under the edge equal to the distance between its text and its
// parent's. A search trusts the edges to prune whole subtrees, so a wrong one could hide a hit.
CodecResult<void> check_edges(const std::vector<BkNode>& nodes, std::size_t begin,
                              std::size_t end) {
  for (std::size_t i = begin; i < end; ++i) {
    const BkNode& node = nodes[i];
    if (node.children.empty()) continue;
    const LevenshteinQuery parent(node.text);
    for (const BkChild& child : node.children) {
      const std::string& text = nodes[child.node].text;
      if (parent.distance(text, child.edge) == child.edge) continue;
      return invalid("edge `" + std::to_string(child.edge) + "` from BK-tree node " +
                     std::to_string(i) + " to node " + std::to_string(child.node) +
                     ", expected the distance of their texts, " +
                     std::to_string(levenshtein(node.text, text)));
    }
  }
  return {};
}

// Reads nodes [first, last) of a tree of `n` nodes into their places in `nodes`; the links that
// remain must point to later nodes below n.
CodecResult<void> read_bk_nodes(Decoder& in, std::size_t first, std::size_t last, std::uint64_t n,
                                std::vector<BkNode>& nodes, LoadChecks& checks) {
  // One buffer for the links of every node, reused.
  std::vector<std::pair<std::uint32_t, std::uint64_t>> links;
  for (std::size_t i = first; i < last; ++i) {
    BkNode& node = nodes[i];
    VK_ASSIGN_OR_RETURN(node.text, in.read_string());
    VK_ASSIGN_OR_RETURN(node.value_id, in.read_u32());
    VK_ASSIGN_OR_RETURN(const std::uint64_t children, in.read_u64());
    // Child indices are checked once the node count is known; until then keep them in 64 bits.
    links.clear();
    links.reserve(Decoder::reserve_for(children, sizeof(links[0])));
    for (std::uint64_t c = 0; c < children; ++c) {
      VK_ASSIGN_OR_RETURN(const std::uint32_t edge, in.read_u32());
      VK_ASSIGN_OR_RETURN(const std::uint64_t index, in.read_u64());
      links.emplace_back(edge, index);
    }
    // A repeated edge keeps the later child; the links that remain must point to later nodes.
    stable_sort_by_edge(links);
    for (std::size_t l = 0; l < links.size(); ++l) {
      if (l + 1 < links.size() && links[l + 1].first == links[l].first) continue;
      const auto [edge, index] = links[l];
      if (index <= i || index >= n || index > UINT32_MAX) {
        checks.note(invalid("child index `" + std::to_string(index) + "` of BK-tree node " +
                            std::to_string(i) + ", expected a later node below " +
                            std::to_string(n)));
        continue;
      }
      node.children.push_back(BkChild{edge, static_cast<std::uint32_t>(index)});
    }
  }
  return {};
}

// The checks of a whole decoded tree on nodes [begin, end): value ids below the node count,
// edges equal to the distances of the texts.
void check_bk_nodes(const std::vector<BkNode>& nodes, std::size_t begin, std::size_t end,
                    LoadChecks& checks) {
  for (std::size_t i = begin; i < end; ++i)
    if (nodes[i].value_id >= nodes.size())
      checks.note(invalid("value id `" + std::to_string(nodes[i].value_id) + "` of BK-tree node " +
                          std::to_string(i) + ", expected an id below " +
                          std::to_string(nodes.size())));
  checks.note(check_edges(nodes, begin, end));
}

CodecResult<BkTree> read_bk_tree(Decoder& in, LoadChecks& checks) {
  VK_ASSIGN_OR_RETURN(const std::uint64_t n, in.read_u64());
  std::vector<BkNode> nodes;
  // Grown by at most 1 MiB of nodes ahead of the bytes that fill them.
  while (nodes.size() < n) {
    const std::size_t first = nodes.size();
    nodes.resize(first + Decoder::reserve_for(n - first, sizeof(BkNode)));
    VK_TRY(read_bk_nodes(in, first, nodes.size(), n, nodes, checks));
  }
  check_bk_nodes(nodes, 0, nodes.size(), checks);
  nodes.shrink_to_fit();
  return BkTree::from_nodes(std::move(nodes));
}

CodecResult<TrigramIndex> read_trigram_index(Decoder& in, LoadChecks& checks) {
  VK_ASSIGN_OR_RETURN(const std::uint64_t n, in.read_u64());
  TrigramPostings postings;
  postings.reserve(Decoder::reserve_for(n, sizeof(TrigramPostings::value_type)));
  for (std::uint64_t i = 0; i < n; ++i) {
    VK_ASSIGN_OR_RETURN(const std::string_view bytes, in.read_raw(3));
    VK_ASSIGN_OR_RETURN(IdList ids, read_ids(in));
    postings.insert_or_assign(
        pack_trigram(static_cast<unsigned char>(bytes[0]), static_cast<unsigned char>(bytes[1]),
                     static_cast<unsigned char>(bytes[2])),
        std::move(ids));
  }
  VK_ASSIGN_OR_RETURN(std::vector<std::string> values, read_strings(in));
  for (const auto& [trigram, ids] : postings)
    for (std::uint32_t id : ids)
      if (id >= values.size())
        checks.note(invalid("id `" + std::to_string(id) + "` in the trigram postings, expected " +
                            "an id below " + std::to_string(values.size())));
  return TrigramIndex::from_parts(std::move(postings), std::move(values));
}

CodecResult<PhoneticIndex> read_phonetic_index(Decoder& in, LoadChecks& checks) {
  VK_ASSIGN_OR_RETURN(StringPostings primary, read_string_postings(in));
  VK_ASSIGN_OR_RETURN(StringPostings alternate, read_string_postings(in));
  VK_ASSIGN_OR_RETURN(StringPostings soundex, read_string_postings(in));
  VK_ASSIGN_OR_RETURN(std::vector<std::string> values, read_strings(in));
  checks.note(check_ids(primary, values.size(), "primary code postings"));
  checks.note(check_ids(alternate, values.size(), "alternate code postings"));
  checks.note(check_ids(soundex, values.size(), "soundex code postings"));
  return PhoneticIndex::from_parts(std::move(primary), std::move(alternate), std::move(soundex),
                                   std::move(values));
}

CodecResult<InitialismIndex> read_initialism_index(Decoder& in, LoadChecks& checks) {
  VK_ASSIGN_OR_RETURN(StringPostings keys, read_string_postings(in));
  VK_ASSIGN_OR_RETURN(std::vector<std::string> values, read_strings(in));
  checks.note(check_ids(keys, values.size(), "initialism postings"));
  return InitialismIndex::from_parts(std::move(keys), std::move(values));
}

// Owner ids are checked by the caller, against the value count of the composite index.
CodecResult<AliasIndex> read_alias_index(Decoder& in, LoadChecks& checks) {
  VK_ASSIGN_OR_RETURN(StringPostings positions, read_string_postings(in));
  VK_ASSIGN_OR_RETURN(BkTree bk_tree, read_bk_tree(in, checks));
  VK_ASSIGN_OR_RETURN(TrigramIndex trigram_index, read_trigram_index(in, checks));
  VK_ASSIGN_OR_RETURN(InitialismIndex initialism_index, read_initialism_index(in, checks));
  VK_ASSIGN_OR_RETURN(IdList owner_ids, read_ids(in));
  VK_ASSIGN_OR_RETURN(std::vector<std::string> alias_texts, read_strings(in));
  checks.note(
      check_ids(positions, std::min(owner_ids.size(), alias_texts.size()), "alias positions"));
  return AliasIndex::from_parts(std::move(positions), std::move(bk_tree), std::move(trigram_index),
                                std::move(initialism_index), std::move(owner_ids),
                                std::move(alias_texts));
}

CodecResult<ExactMatchTable> read_exact_match_table(Decoder& in) {
  VK_ASSIGN_OR_RETURN(const std::uint64_t n, in.read_u64());
  ExactMatchTable table;
  table.reserve(Decoder::reserve_for(n, sizeof(ExactMatchTable::value_type)));
  for (std::uint64_t i = 0; i < n; ++i) {
    VK_ASSIGN_OR_RETURN(std::string key, in.read_string());
    VK_ASSIGN_OR_RETURN(std::vector<std::string> values, read_strings(in));
    table.insert_or_assign(std::move(key), std::move(values));
  }
  return table;
}

CodecResult<ResolverConfig> read_settings(Decoder& in) {
  ResolverConfig c;
  VK_ASSIGN_OR_RETURN(c.query.max_edit_distance, in.read_u32());
  VK_ASSIGN_OR_RETURN(c.query.min_trigram_similarity, in.read_f64());
  VK_ASSIGN_OR_RETURN(c.query.max_candidates, in.read_u64());
  VK_ASSIGN_OR_RETURN(const std::uint32_t reserved, in.read_variant_index(kThreeValued));
  c.reserved_mode = static_cast<std::uint8_t>(reserved);
  MappingWeights& w = c.weights;
  for (double MappingWeights::*member : metric_members<MappingWeights>()) {
    VK_ASSIGN_OR_RETURN(w.*member, in.read_f64());
  }
  VK_ASSIGN_OR_RETURN(w.multi_signal_bonus, in.read_f64());
  VK_ASSIGN_OR_RETURN(c.calibrated_scoring, in.read_bool());
  ScoreCalibration& k = c.calibration;
  for (double* v : {&k.logistic_scale, &k.logistic_midpoint, &k.edit_sound_weight,
                    &k.shape_token_weight, &k.trigram_subsequence_weight}) {
    VK_ASSIGN_OR_RETURN(*v, in.read_f64());
  }
  VK_ASSIGN_OR_RETURN(c.default_include_explanations, in.read_bool());
  VK_ASSIGN_OR_RETURN(const bool has_floor, in.read_tag());
  if (has_floor) {
    VK_ASSIGN_OR_RETURN(c.min_raw_score, in.read_f64());
  }
  VK_ASSIGN_OR_RETURN(c.abstention.enabled, in.read_bool());
  VK_ASSIGN_OR_RETURN(c.abstention.require_meaningful_token_evidence, in.read_bool());
  VK_ASSIGN_OR_RETURN(c.abstention.reject_numeric_mismatch, in.read_bool());
  VK_ASSIGN_OR_RETURN(c.abstention.min_fuzzy_token_similarity, in.read_f64());
  return c;
}

CodecResult<std::optional<std::int32_t>> read_optional_year(Decoder& in) {
  VK_ASSIGN_OR_RETURN(const bool present, in.read_tag());
  if (!present) return std::optional<std::int32_t>{};
  VK_ASSIGN_OR_RETURN(const std::int32_t year, in.read_i32());
  return std::optional<std::int32_t>{year};
}

CodecResult<std::optional<std::string>> read_optional_string(Decoder& in) {
  VK_ASSIGN_OR_RETURN(const bool present, in.read_tag());
  if (!present) return std::optional<std::string>{};
  VK_ASSIGN_OR_RETURN(std::string s, in.read_string());
  return std::optional<std::string>{std::move(s)};
}

CodecResult<std::vector<Prior>> read_priors(Decoder& in) {
  VK_ASSIGN_OR_RETURN(const std::uint64_t n, in.read_u64());
  std::vector<Prior> priors;
  priors.reserve(Decoder::reserve_for(n, sizeof(Prior)));
  for (std::uint64_t i = 0; i < n; ++i) {
    Prior p;
    VK_ASSIGN_OR_RETURN(p.value, in.read_string());
    VK_ASSIGN_OR_RETURN(p.score, in.read_f64());
    VK_ASSIGN_OR_RETURN(p.valid_from_year, read_optional_year(in));
    VK_ASSIGN_OR_RETURN(p.valid_to_year, read_optional_year(in));
    priors.push_back(std::move(p));
  }
  return priors;
}

CodecResult<std::vector<AliasEvidence>> read_alias_evidence(Decoder& in) {
  VK_ASSIGN_OR_RETURN(const std::uint64_t n, in.read_u64());
  std::vector<AliasEvidence> list;
  list.reserve(Decoder::reserve_for(n, sizeof(AliasEvidence)));
  for (std::uint64_t i = 0; i < n; ++i) {
    AliasEvidence e;
    VK_ASSIGN_OR_RETURN(e.value, in.read_string());
    VK_ASSIGN_OR_RETURN(e.alias, in.read_string());
    VK_ASSIGN_OR_RETURN(e.source_field, in.read_string());
    VK_ASSIGN_OR_RETURN(e.count, in.read_u64());
    VK_ASSIGN_OR_RETURN(e.valid_from_year, read_optional_year(in));
    VK_ASSIGN_OR_RETURN(e.valid_to_year, read_optional_year(in));
    list.push_back(std::move(e));
  }
  return list;
}

CodecResult<void> check_owner_ids(const IdList& owners, std::uint64_t value_count) {
  for (std::size_t position = 0; position < owners.size(); ++position)
    if (owners[position] >= value_count)
      return invalid("owner id `" + std::to_string(owners[position]) + "` at alias position " +
                     std::to_string(position) + ", expected a value id below " +
                     std::to_string(value_count));
  return {};
}

CodecResult<MappingPipeline> read_pipeline_serially(Decoder& in, LoadChecks& checks) {
  MappingPipeline p;
  CompositeIndex& index = p.index;
  VK_ASSIGN_OR_RETURN(index.bk_tree, read_bk_tree(in, checks));
  VK_ASSIGN_OR_RETURN(index.trigram_index, read_trigram_index(in, checks));
  VK_ASSIGN_OR_RETURN(index.phonetic_index, read_phonetic_index(in, checks));
  VK_ASSIGN_OR_RETURN(index.initialism_index, read_initialism_index(in, checks));
  VK_ASSIGN_OR_RETURN(index.alias_index, read_alias_index(in, checks));
  VK_ASSIGN_OR_RETURN(const std::uint32_t mode, in.read_variant_index(kThreeValued));
  index.candidate_mode = static_cast<CandidateMode>(mode);
  index.values_paired = pair_texts(index.bk_tree, index.trigram_index);
  checks.note(check_owner_ids(index.alias_index.owner_ids(), index.bk_tree.size()));
  VK_ASSIGN_OR_RETURN(p.exact_match_table, read_exact_match_table(in));
  VK_ASSIGN_OR_RETURN(p.config, read_settings(in));
  return p;
}

// ----- The same, element by element on several threads
//
// The elements of a pipeline are independent once each one's offset is known. One pass over
// the length and count fields, which decodes and copies nothing, finds where each starts; the
// elements are then decoded side by side (run_tasks), each with the trigram set sizes, the
// BK-tree layout and the load checks of its own. Any failure on that road, a decoding error or a
// failed load check, hands the pipeline to the serial reader, so every error a caller sees is
// the serial reader's, text for text.

// Pipelines shorter than this are read serially: starting threads would cost more.
constexpr std::size_t kParallelBytes = std::size_t{1} << 18;

enum Element : std::size_t {
  kValueTree,
  kValueTrigrams,
  kPhonetic,
  kInitialism,
  kAliasPositions,
  kAliasTree,
  kAliasTrigrams,
  kAliasInitialism,
  kOwnerIds,
  kAliasTexts,
  kCandidateMode,
  kExactTable,
  kSettings,
  kElements,
};

// A BK-tree is decoded in pieces of this many nodes, side by side.
constexpr std::size_t kTreeChunk = 8192;

struct TreeChunks {
  std::uint64_t nodes = 0;          // the stored node count, which the bytes were found to hold
  std::vector<std::size_t> starts;  // offset of node kTreeChunk * i
  std::size_t end = 0;              // offset after the last node
};

// Passes over elements without decoding them; false when the bytes end first.
class Skipper {
 public:
  explicit Skipper(Decoder& in) : in_(in) {}

  bool bytes(std::uint64_t n) { return n <= in_.remaining() && in_.read_raw(n).has_value(); }
  bool count(std::uint64_t& n) {
    auto v = in_.read_u64();
    if (!v) return false;
    n = *v;
    return true;
  }
  bool string() {
    std::uint64_t n;
    return count(n) && bytes(n);
  }
  bool ids() {
    std::uint64_t n;
    return count(n) && n <= in_.remaining() / 4 && bytes(4 * n);
  }
  // A count, then that many elements, each passed by `element` (which reads at least a byte,
  // so a count beyond the bytes fails when they end).
  template <class Element>
  bool each(Element element) {
    std::uint64_t n;
    if (!count(n)) return false;
    for (std::uint64_t i = 0; i < n; ++i)
      if (!element()) return false;
    return true;
  }
  bool strings() {
    return each([&] { return string(); });
  }
  bool string_postings() {
    return each([&] { return string() && ids(); });
  }
  // `chunks` gets the node count and where every kTreeChunk-th node starts.
  bool bk_tree(TreeChunks& chunks) {
    std::uint64_t n;
    if (!count(n)) return false;
    chunks.nodes = n;
    for (std::uint64_t i = 0; i < n; ++i) {
      if (i % kTreeChunk == 0) chunks.starts.push_back(in_.position());
      std::uint64_t children;
      if (!string() || !bytes(4) || !count(children) || children > in_.remaining() / 12 ||
          !bytes(12 * children))
        return false;
    }
    return true;
  }
  bool trigram_index() {
    return each([&] { return bytes(3) && ids(); }) && strings();
  }
  bool initialism_index() { return string_postings() && strings(); }
  bool phonetic_index() {
    return string_postings() && string_postings() && string_postings() && strings();
  }
  bool exact_table() {
    return each([&] { return string() && strings(); });
  }

 private:
  Decoder& in_;
};

// The offset of every element but the settings, and of the settings; nothing on bytes that end
// too soon.
struct PipelineLayout {
  std::array<std::size_t, kElements> at{};  // where each element starts
  TreeChunks value_tree, alias_tree;
};

std::optional<PipelineLayout> element_offsets(std::string_view data, std::size_t start) {
  PipelineLayout layout;
  auto& at = layout.at;
  Decoder in(data, start);
  Skipper skip(in);
  const auto mark = [&](Element e) {
    at[e] = in.position();
    return true;
  };
  const bool ok = mark(kValueTree) && skip.bk_tree(layout.value_tree) && mark(kValueTrigrams) &&
                  skip.trigram_index() && mark(kPhonetic) && skip.phonetic_index() &&
                  mark(kInitialism) && skip.initialism_index() && mark(kAliasPositions) &&
                  skip.string_postings() && mark(kAliasTree) && skip.bk_tree(layout.alias_tree) &&
                  mark(kAliasTrigrams) && skip.trigram_index() && mark(kAliasInitialism) &&
                  skip.initialism_index() && mark(kOwnerIds) && skip.ids() && mark(kAliasTexts) &&
                  skip.strings() && mark(kCandidateMode) && skip.bytes(4) && mark(kExactTable) &&
                  skip.exact_table() && mark(kSettings);
  if (!ok) return std::nullopt;
  layout.value_tree.end = at[kValueTrigrams];
  layout.alias_tree.end = at[kAliasTrigrams];
  return layout;
}

// The pipeline at in's position, its elements decoded side by side; nothing when anything fails
// (the caller then reads serially). On success in stands after the pipeline.
std::optional<MappingPipeline> read_pipeline_in_parallel(Decoder& in) {
  const std::string_view data = in.data();
  const std::optional<PipelineLayout> layout = element_offsets(data, in.position());
  if (!layout) return std::nullopt;
  const auto* const at = &layout->at;

  struct Parts {
    std::vector<BkNode> value_nodes, alias_nodes;
    std::optional<TrigramIndex> value_trigrams, alias_trigrams;
    std::optional<PhoneticIndex> phonetic;
    std::optional<InitialismIndex> initialism, alias_initialism;
    std::optional<StringPostings> alias_positions;
    std::optional<IdList> owner_ids;
    std::optional<std::vector<std::string>> alias_texts;
    std::optional<ExactMatchTable> exact_table;
  } parts;
  std::atomic<bool> failed{false};
  // Decodes element `e` with `read(decoder, checks)` into `out`; the element must end where the
  // next one starts and pass its own checks.
  const auto task = [&](Element e, auto& out, auto read) {
    return std::function<void()>([&, e, read] {
      Decoder element(data, (*at)[e]);
      LoadChecks checks;
      auto result = read(element, checks);
      if (!result || element.position() != (*at)[e + 1] || !std::move(checks).result()) {
        failed = true;
        return;
      }
      out.emplace(std::move(result).value());
    });
  };
  const auto unchecked = [](auto read) {
    return [read](Decoder& d, LoadChecks&) { return read(d); };
  };
  // A BK-tree in pieces of kTreeChunk nodes, each from where the layout pass found it. The
  // node count was found to fit the bytes, so the node list is sized to it at once.
  std::vector<std::function<void()>> tasks;
  const auto tree_tasks = [&](const TreeChunks& chunks, std::vector<BkNode>& nodes) {
    nodes.resize(static_cast<std::size_t>(chunks.nodes));
    for (std::size_t c = 0; c < chunks.starts.size(); ++c) {
      tasks.emplace_back([&, c] {
        const std::size_t first = c * kTreeChunk;
        const std::size_t last = std::min(nodes.size(), first + kTreeChunk);
        const std::size_t end = c + 1 < chunks.starts.size() ? chunks.starts[c + 1] : chunks.end;
        Decoder piece(data, chunks.starts[c]);
        LoadChecks checks;
        if (!read_bk_nodes(piece, first, last, chunks.nodes, nodes, checks) ||
            piece.position() != end || !std::move(checks).result())
          failed = true;
      });
    }
  };
  // The largest first, so that the last to finish are short.
  tree_tasks(layout->value_tree, parts.value_nodes);
  tree_tasks(layout->alias_tree, parts.alias_nodes);
  for (std::function<void()> t : {
           task(kValueTrigrams, parts.value_trigrams, read_trigram_index),
           task(kAliasTrigrams, parts.alias_trigrams, read_trigram_index),
           task(kExactTable, parts.exact_table, unchecked(read_exact_match_table)),
           task(kPhonetic, parts.phonetic, read_phonetic_index),
           task(kInitialism, parts.initialism, read_initialism_index),
           task(kAliasInitialism, parts.alias_initialism, read_initialism_index),
           task(kAliasTexts, parts.alias_texts, unchecked(read_strings)),
           task(kAliasPositions, parts.alias_positions, unchecked(read_string_postings)),
           task(kOwnerIds, parts.owner_ids, unchecked(read_ids)),
       })
    tasks.push_back(std::move(t));
  run_tasks(tasks);
  if (failed) return std::nullopt;

  // The checks that need a whole tree (edges read the texts of other pieces), piece by piece.
  tasks.clear();
  for (const std::vector<BkNode>* nodes : {&parts.value_nodes, &parts.alias_nodes}) {
    for (std::size_t first = 0; first < nodes->size(); first += kTreeChunk) {
      tasks.emplace_back([&, nodes, first] {
        LoadChecks checks;
        check_bk_nodes(*nodes, first, std::min(nodes->size(), first + kTreeChunk), checks);
        if (!std::move(checks).result()) failed = true;
      });
    }
  }
  run_tasks(tasks);
  if (failed) return std::nullopt;

  MappingPipeline p;
  Decoder rest(data, (*at)[kCandidateMode]);
  auto mode = rest.read_variant_index(kThreeValued);
  if (!mode) return std::nullopt;
  Decoder settings_in(data, (*at)[kSettings]);
  auto settings = read_settings(settings_in);
  if (!settings) return std::nullopt;
  if (!check_ids(*parts.alias_positions,
                 std::min(parts.owner_ids->size(), parts.alias_texts->size()), "alias positions") ||
      !check_owner_ids(*parts.owner_ids, parts.value_nodes.size()))
    return std::nullopt;

  CompositeIndex& index = p.index;
  index.bk_tree = BkTree::from_nodes(std::move(parts.value_nodes));
  index.trigram_index = std::move(*parts.value_trigrams);
  index.phonetic_index = std::move(*parts.phonetic);
  index.initialism_index = std::move(*parts.initialism);
  index.alias_index = AliasIndex::from_parts(
      std::move(*parts.alias_positions), BkTree::from_nodes(std::move(parts.alias_nodes)),
      std::move(*parts.alias_trigrams), std::move(*parts.alias_initialism),
      std::move(*parts.owner_ids), std::move(*parts.alias_texts));
  index.candidate_mode = static_cast<CandidateMode>(*mode);
  index.values_paired = pair_texts(index.bk_tree, index.trigram_index);
  p.exact_match_table = std::move(*parts.exact_table);
  p.config = std::move(settings).value();
  in = settings_in;
  return p;
}

CodecResult<MappingPipeline> read_pipeline(Decoder& in, LoadChecks& checks) {
  if (in.remaining() >= kParallelBytes && task_threads() > 1) {
    if (std::optional<MappingPipeline> p = read_pipeline_in_parallel(in)) return std::move(*p);
  }
  return read_pipeline_serially(in, checks);
}

// Elements 2 to 5, 6 or 7 of a snapshot, from offset 4.
CodecResult<MappingPipelineSnapshot> read_snapshot(std::string_view bytes, std::uint32_t version,
                                                   bool with_priors, bool with_evidence) {
  Decoder in(bytes, 4);
  LoadChecks checks;
  MappingPipelineSnapshot s;
  s.version = version;
  VK_ASSIGN_OR_RETURN(s.table, read_optional_string(in));
  VK_ASSIGN_OR_RETURN(s.column, read_optional_string(in));
  VK_ASSIGN_OR_RETURN(s.persisted_value_count, in.read_u64());
  VK_ASSIGN_OR_RETURN(s.pipeline, read_pipeline(in, checks));
  if (with_priors) {
    VK_ASSIGN_OR_RETURN(s.priors, read_priors(in));
  }
  if (with_evidence) {
    VK_ASSIGN_OR_RETURN(s.alias_evidence, read_alias_evidence(in));
  }
  VK_TRY(std::move(checks).result());
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

std::uint64_t encoded_pipeline_core_size(const MappingPipeline& pipeline) {
  SizeCounter counter;
  write_pipeline(counter, pipeline);
  return counter.sink().bytes();
}

void encode_pipeline_core(const MappingPipeline& pipeline, Encoder& out) {
  write_pipeline(out, pipeline);
}

CodecResult<MappingPipeline> read_pipeline_core(Decoder& in) {
  LoadChecks checks;
  VK_ASSIGN_OR_RETURN(MappingPipeline p, read_pipeline(in, checks));
  VK_TRY(std::move(checks).result());
  return p;
}

CodecResult<MappingPipeline> detail::read_pipeline_core_serially(Decoder& in) {
  LoadChecks checks;
  VK_ASSIGN_OR_RETURN(MappingPipeline p, read_pipeline_serially(in, checks));
  VK_TRY(std::move(checks).result());
  return p;
}

std::string resolver_to_bytes(const MappingPipeline& pipeline) {
  return encode_exactly([&](auto& out) { write_pipeline(out, pipeline); });
}

core::Result<MappingPipeline> decode_pipeline_core(std::string_view bytes) {
  Decoder in(bytes);
  auto result = read_pipeline_core(in);
  if (!result) return CoreError::serialization(std::move(result.error().text));
  return std::move(result).value();
}

std::string MappingPipelineSnapshot::to_bytes(const MappingPipelineSnapshot& s) {
  return MappingPipelineSnapshotRef{s.version,  s.table,  s.column,        s.persisted_value_count,
                                    s.pipeline, s.priors, s.alias_evidence}
      .to_bytes();
}

std::string MappingPipelineSnapshotRef::to_bytes() const {
  return encode_exactly([&](auto& out) { write_snapshot(out, *this); });
}

core::Result<MappingPipelineSnapshot> MappingPipelineSnapshot::from_bytes(std::string_view bytes) {
  Decoder head(bytes);
  auto version = head.read_u32();
  if (!version) return CoreError::serialization(std::move(version.error().text));
  CodecResult<MappingPipelineSnapshot> result = CodecError{};
  switch (*version) {
    case 1:
      result = read_snapshot(bytes, 1, false, false);
      break;
    case 2:
      result = read_snapshot(bytes, 2, true, true);
      if (!result) result = read_snapshot(bytes, 2, true, false);
      break;
    default:
      return CoreError::pipeline("unsupported mapping pipeline snapshot version " +
                                 std::to_string(*version));
  }
  if (!result) return CoreError::serialization(std::move(result.error().text));
  return std::move(result).value();
}

}  // namespace vk
