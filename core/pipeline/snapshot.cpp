#include "core/pipeline/snapshot.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>
#include <type_traits>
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
    VK_ASSIGN_OR_RETURN(const std::string_view s, in.read_string_view());
    list.emplace_back(s);
  }
  // Long lists grew past their capped reservation; drop the growth slack.
  list.shrink_to_fit();
  return list;
}

// The text lists of one pipeline that a reader has decoded, each with the bytes it came from.
// A list whose bytes equal those of a list decoded before is not decoded again: the indexes
// share the decoded list. Equal bytes decode to equal texts and end at the same offset, so
// sharing gives what decoding them again would, and every text is decoded and checked once.
class TextLists {
 public:
  CodecResult<TextList> read(Decoder& in) {
    const std::string_view rest = in.data().substr(in.position());
    for (const Decoded& d : decoded_) {
      if (rest.starts_with(d.bytes)) {
        static_cast<void>(in.read_raw(d.bytes.size()));
        return d.list;
      }
    }
    const std::size_t start = in.position();
    VK_ASSIGN_OR_RETURN(std::vector<std::string> texts, read_strings(in));
    TextList list(std::move(texts));
    decoded_.push_back(Decoded{in.data().substr(start, in.position() - start), list});
    return list;
  }

 private:
  struct Decoded {
    std::string_view bytes;
    TextList list;
  };
  std::vector<Decoded> decoded_;
};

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

CodecResult<TrigramPostings> read_trigram_postings(Decoder& in) {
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
  return postings;
}

// Checks every id of `map` against `limit`. The greatest id is the one reported: the first one
// met would depend on the map's iteration order, which differs between two decodes of the same
// bytes (per-table hash salt), so two reads could name different ids.
template <class Postings>
CodecResult<void> check_ids(const Postings& map, std::uint64_t limit, const char* what) {
  std::uint32_t greatest = 0;
  bool any = false;
  for (const auto& [key, ids] : map) {
    for (std::uint32_t id : ids) greatest = std::max(greatest, id);
    any = any || !ids.empty();
  }
  if (!any || greatest < limit) return {};
  return invalid("id `" + std::to_string(greatest) + "` in the " + what +
                 ", expected an id below " + std::to_string(limit));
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
// One prepared query serves every parent in turn; each child is measured with the edge as
// cutoff, which stops as soon as the distance is sure to exceed it.
//
// A child lies anywhere in the node list and its text elsewhere on the heap, so the check waits
// on memory more than it computes: the links are listed first, and the node and then the text of
// a link a few places ahead are fetched while the current one is measured.
CodecResult<void> check_edges(const std::vector<BkNode>& nodes, std::size_t begin,
                              std::size_t end) {
  struct Link {
    std::uint32_t parent, child, edge;
  };
  std::vector<Link> links;
  for (std::size_t i = begin; i < end; ++i)
    for (const BkChild& child : nodes[i].children)
      links.push_back(Link{static_cast<std::uint32_t>(i), child.node, child.edge});
  constexpr std::size_t kNodeAhead = 16, kTextAhead = 8;
  LevenshteinQuery parent("");
  std::size_t prepared = nodes.size();
  for (std::size_t l = 0; l < links.size(); ++l) {
    if (l + kNodeAhead < links.size()) __builtin_prefetch(&nodes[links[l + kNodeAhead].child]);
    if (l + kTextAhead < links.size()) {
      __builtin_prefetch(nodes[links[l + kTextAhead].child].text.data());
      __builtin_prefetch(nodes[links[l + kTextAhead].parent].text.data());
    }
    const Link link = links[l];
    if (link.parent != prepared) {
      parent.assign(nodes[link.parent].text);
      prepared = link.parent;
    }
    const std::string& text = nodes[link.child].text;
    if (parent.distance(text, link.edge) == link.edge) continue;
    return invalid("edge `" + std::to_string(link.edge) + "` from BK-tree node " +
                   std::to_string(link.parent) + " to node " + std::to_string(link.child) +
                   ", expected the distance of their texts, " +
                   std::to_string(levenshtein(nodes[link.parent].text, text)));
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
    VK_ASSIGN_OR_RETURN(const std::string_view text, in.read_string_view());
    node.text.assign(text);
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
    // One allocation, of the capacity that adding the children one by one reaches (a built
    // tree's, which the memory estimate counts).
    std::size_t edges = 0;
    for (std::size_t l = 0; l < links.size(); ++l)
      edges += l + 1 == links.size() || links[l + 1].first != links[l].first;
    if (edges != 0) node.children.reserve(std::bit_ceil(edges));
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

constexpr const char* kTrigramPostings = "trigram postings";

CodecResult<TrigramIndex> read_trigram_index(Decoder& in, TextLists& lists, LoadChecks& checks) {
  VK_ASSIGN_OR_RETURN(TrigramPostings postings, read_trigram_postings(in));
  VK_ASSIGN_OR_RETURN(TextList values, lists.read(in));
  checks.note(check_ids(postings, values.texts().size(), kTrigramPostings));
  return TrigramIndex::from_parts(std::move(postings), std::move(values));
}

struct PhoneticCodes {
  StringPostings primary, alternate, soundex;
};

CodecResult<PhoneticCodes> read_phonetic_codes(Decoder& in) {
  PhoneticCodes codes;
  VK_ASSIGN_OR_RETURN(codes.primary, read_string_postings(in));
  VK_ASSIGN_OR_RETURN(codes.alternate, read_string_postings(in));
  VK_ASSIGN_OR_RETURN(codes.soundex, read_string_postings(in));
  return codes;
}

CodecResult<void> check_phonetic_ids(const PhoneticCodes& codes, std::uint64_t limit) {
  VK_TRY(check_ids(codes.primary, limit, "primary code postings"));
  VK_TRY(check_ids(codes.alternate, limit, "alternate code postings"));
  return check_ids(codes.soundex, limit, "soundex code postings");
}

CodecResult<PhoneticIndex> read_phonetic_index(Decoder& in, TextLists& lists, LoadChecks& checks) {
  VK_ASSIGN_OR_RETURN(PhoneticCodes codes, read_phonetic_codes(in));
  VK_ASSIGN_OR_RETURN(TextList values, lists.read(in));
  checks.note(check_phonetic_ids(codes, values.texts().size()));
  return PhoneticIndex::from_parts(std::move(codes.primary), std::move(codes.alternate),
                                   std::move(codes.soundex), std::move(values));
}

constexpr const char* kInitialismPostings = "initialism postings";

CodecResult<InitialismIndex> read_initialism_index(Decoder& in, TextLists& lists,
                                                   LoadChecks& checks) {
  VK_ASSIGN_OR_RETURN(StringPostings keys, read_string_postings(in));
  VK_ASSIGN_OR_RETURN(TextList values, lists.read(in));
  checks.note(check_ids(keys, values.texts().size(), kInitialismPostings));
  return InitialismIndex::from_parts(std::move(keys), std::move(values));
}

constexpr const char* kAliasPositionNames = "alias positions";

// Owner ids are checked by the caller, against the value count of the composite index.
CodecResult<AliasIndex> read_alias_index(Decoder& in, TextLists& lists, LoadChecks& checks) {
  VK_ASSIGN_OR_RETURN(StringPostings positions, read_string_postings(in));
  VK_ASSIGN_OR_RETURN(BkTree bk_tree, read_bk_tree(in, checks));
  VK_ASSIGN_OR_RETURN(TrigramIndex trigram_index, read_trigram_index(in, lists, checks));
  VK_ASSIGN_OR_RETURN(InitialismIndex initialism_index, read_initialism_index(in, lists, checks));
  VK_ASSIGN_OR_RETURN(IdList owner_ids, read_ids(in));
  VK_ASSIGN_OR_RETURN(TextList alias_texts, lists.read(in));
  checks.note(check_ids(positions, std::min(owner_ids.size(), alias_texts.texts().size()),
                        kAliasPositionNames));
  return AliasIndex::from_parts(std::move(positions), std::move(bk_tree), std::move(trigram_index),
                                std::move(initialism_index), std::move(owner_ids),
                                std::move(alias_texts));
}

// One entry of the exact-match table.
CodecResult<void> read_exact_entry(Decoder& in, std::string& key,
                                   std::vector<std::string>& values) {
  VK_ASSIGN_OR_RETURN(const std::string_view k, in.read_string_view());
  key.assign(k);
  VK_ASSIGN_OR_RETURN(values, read_strings(in));
  return {};
}

CodecResult<ExactMatchTable> read_exact_match_table(Decoder& in) {
  VK_ASSIGN_OR_RETURN(const std::uint64_t n, in.read_u64());
  ExactMatchTable table;
  table.reserve(Decoder::reserve_for(n, sizeof(ExactMatchTable::value_type)));
  for (std::uint64_t i = 0; i < n; ++i) {
    std::string key;
    std::vector<std::string> values;
    VK_TRY(read_exact_entry(in, key, values));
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

// The length scan of the edit-distance search, made now (from `scan` when given) rather than by
// the first short query.
void settle_length_scan(const TextPairing& pairing, const BkTree& tree,
                        std::optional<LengthScan> scan = std::nullopt) {
  static_cast<void>(
      pairing.by_length.get_or_compute([&] { return scan ? std::move(*scan) : LengthScan(tree); }));
}

CodecResult<MappingPipeline> read_pipeline_serially(Decoder& in, LoadChecks& checks) {
  MappingPipeline p;
  CompositeIndex& index = p.index;
  TextLists lists;
  VK_ASSIGN_OR_RETURN(index.bk_tree, read_bk_tree(in, checks));
  VK_ASSIGN_OR_RETURN(index.trigram_index, read_trigram_index(in, lists, checks));
  VK_ASSIGN_OR_RETURN(index.phonetic_index, read_phonetic_index(in, lists, checks));
  VK_ASSIGN_OR_RETURN(index.initialism_index, read_initialism_index(in, lists, checks));
  VK_ASSIGN_OR_RETURN(index.alias_index, read_alias_index(in, lists, checks));
  VK_ASSIGN_OR_RETURN(const std::uint32_t mode, in.read_variant_index(kThreeValued));
  index.candidate_mode = static_cast<CandidateMode>(mode);
  index.values_paired = pair_texts(index.bk_tree, index.trigram_index);
  checks.note(check_owner_ids(index.alias_index.owner_ids(), index.bk_tree.size()));
  VK_ASSIGN_OR_RETURN(p.exact_match_table, read_exact_match_table(in));
  VK_ASSIGN_OR_RETURN(p.config, read_settings(in));
  // What searches derive from the indexes is settled here, as the parallel reader does, so
  // that the first query after a load finds it ready.
  const CompositeIndex& read = index;
  for (const BkTree* tree : {&read.bk_tree, &read.alias_index.bk_tree()})
    static_cast<void>(tree->sealed());
  settle_length_scan(read.values_paired, read.bk_tree);
  settle_length_scan(read.alias_index.texts_paired(), read.alias_index.bk_tree());
  for (const TrigramIndex* trigrams : {&read.trigram_index, &read.alias_index.trigram_index()})
    static_cast<void>(trigrams->postings_exact());
  return p;
}

// ----- The same, element by element on several threads
//
// The elements of a pipeline are independent once each one's offset is known. One pass over
// the length and count fields, which decodes and copies nothing, finds where each starts, and
// where every kPieceItems-th item of the long ones starts (BK-tree nodes, texts of a text list,
// entries of the exact-match table). Text lists with equal bytes are decoded once and shared,
// as the serial reader does. The elements are then decoded side by side (run_tasks), the long
// ones in pieces, each with the load checks of its own; a second round runs the checks that
// need a whole tree and files the exact-match table. Any failure on that road, a decoding error
// or a failed load check, hands the pipeline to the serial reader, so every error a caller
// sees is the serial reader's, text for text.

// Pipelines shorter than this are read serially: starting threads would cost more.
constexpr std::size_t kParallelBytes = std::size_t{1} << 18;

enum Element : std::size_t {
  kValueTree,
  kValuePostings,
  kValueTexts,
  kPhoneticCodes,
  kPhoneticTexts,
  kInitialismKeys,
  kInitialismTexts,
  kAliasPositions,
  kAliasTree,
  kAliasPostings,
  kAliasTrigramTexts,
  kAliasKeys,
  kAliasInitialismTexts,
  kOwnerIds,
  kAliasTexts,
  kCandidateMode,
  kExactTable,
  kSettings,
  kElements,
};

// The text lists, in stored order; the first of each pair of equal ones is decoded.
constexpr std::array<Element, 6> kTextLists = {kValueTexts,           kPhoneticTexts,
                                               kInitialismTexts,      kAliasTrigramTexts,
                                               kAliasInitialismTexts, kAliasTexts};
constexpr std::size_t kValueList = 0, kPhoneticList = 1, kInitialismList = 2, kAliasTrigramList = 3,
                      kAliasInitialismList = 4, kAliasTextList = 5;

// Long elements are decoded in pieces of this many items, side by side.
constexpr std::size_t kPieceItems = 8192;

// Where the items of a counted element lie.
struct Pieces {
  std::uint64_t count = 0;          // the stored count, which the bytes were found to hold
  std::vector<std::size_t> starts;  // offset of item kPieceItems * i
  std::size_t end = 0;              // offset after the last item

  std::size_t first(std::size_t piece) const { return piece * kPieceItems; }
  std::size_t last(std::size_t piece) const {
    return static_cast<std::size_t>(std::min<std::uint64_t>(count, first(piece) + kPieceItems));
  }
  std::size_t end_of(std::size_t piece) const {
    return piece + 1 < starts.size() ? starts[piece + 1] : end;
  }
};

// Passes over elements without decoding them; false when the bytes end first. It reads only
// lengths and counts, with plain offsets (this pass runs alone, before any thread starts).
class Skipper {
 public:
  Skipper(std::string_view data, std::size_t position) : data_(data), pos_(position) {}

  std::size_t position() const { return pos_; }
  bool bytes(std::uint64_t n) {
    if (n > data_.size() - pos_) return false;
    pos_ += static_cast<std::size_t>(n);
    return true;
  }
  bool count(std::uint64_t& n) {
    if (data_.size() - pos_ < 8) return false;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&n, data_.data() + pos_, 8);
    } else {
      n = 0;
      for (std::size_t i = 0; i < 8; ++i)
        n |= std::uint64_t{static_cast<unsigned char>(data_[pos_ + i])} << (8 * i);
    }
    pos_ += 8;
    return true;
  }
  bool string() {
    std::uint64_t n;
    return count(n) && bytes(n);
  }
  bool ids() {
    std::uint64_t n;
    return count(n) && n <= (data_.size() - pos_) / 4 && bytes(4 * n);
  }
  // A count, then that many elements, each passed by `element` (which reads at least a byte,
  // so a count beyond the bytes fails when they end); `pieces` gets the count and where every
  // kPieceItems-th element starts.
  template <class Element>
  bool each(Element element, Pieces* pieces = nullptr) {
    std::uint64_t n;
    if (!count(n)) return false;
    if (pieces != nullptr) pieces->count = n;
    for (std::uint64_t i = 0; i < n; ++i) {
      if (pieces != nullptr && i % kPieceItems == 0) pieces->starts.push_back(pos_);
      if (!element()) return false;
    }
    return true;
  }
  bool strings(Pieces* pieces = nullptr) {
    return each([&] { return string(); }, pieces);
  }
  bool string_postings() {
    return each([&] { return string() && ids(); });
  }
  bool bk_tree(Pieces& pieces) {
    return each(
        [&] {
          std::uint64_t children;
          return string() && bytes(4) && count(children) &&
                 children <= (data_.size() - pos_) / 12 && bytes(12 * children);
        },
        &pieces);
  }
  bool trigram_postings() {
    return each([&] { return bytes(3) && ids(); });
  }
  bool phonetic_codes() { return string_postings() && string_postings() && string_postings(); }
  bool exact_table(Pieces& pieces) {
    return each([&] { return string() && strings(); }, &pieces);
  }

 private:
  std::string_view data_;
  std::size_t pos_;
};

struct PipelineLayout {
  std::array<std::size_t, kElements> at{};  // where each element starts
  Pieces value_tree, alias_tree, exact_table;
  std::array<Pieces, kTextLists.size()> texts;
};

// Where every element starts; nothing on bytes that end too soon.
std::optional<PipelineLayout> element_offsets(std::string_view data, std::size_t start) {
  PipelineLayout layout;
  auto& at = layout.at;
  Skipper skip(data, start);
  const auto mark = [&](Element e) {
    at[e] = skip.position();
    return true;
  };
  auto* const texts = layout.texts.data();
  const bool ok =
      mark(kValueTree) && skip.bk_tree(layout.value_tree) && mark(kValuePostings) &&
      skip.trigram_postings() && mark(kValueTexts) && skip.strings(&texts[kValueList]) &&
      mark(kPhoneticCodes) && skip.phonetic_codes() && mark(kPhoneticTexts) &&
      skip.strings(&texts[kPhoneticList]) && mark(kInitialismKeys) && skip.string_postings() &&
      mark(kInitialismTexts) && skip.strings(&texts[kInitialismList]) && mark(kAliasPositions) &&
      skip.string_postings() && mark(kAliasTree) && skip.bk_tree(layout.alias_tree) &&
      mark(kAliasPostings) && skip.trigram_postings() && mark(kAliasTrigramTexts) &&
      skip.strings(&texts[kAliasTrigramList]) && mark(kAliasKeys) && skip.string_postings() &&
      mark(kAliasInitialismTexts) && skip.strings(&texts[kAliasInitialismList]) &&
      mark(kOwnerIds) && skip.ids() && mark(kAliasTexts) && skip.strings(&texts[kAliasTextList]) &&
      mark(kCandidateMode) && skip.bytes(4) && mark(kExactTable) &&
      skip.exact_table(layout.exact_table) && mark(kSettings);
  if (!ok) return std::nullopt;
  layout.value_tree.end = at[kValuePostings];
  layout.alias_tree.end = at[kAliasPostings];
  layout.exact_table.end = at[kSettings];
  for (std::size_t l = 0; l < kTextLists.size(); ++l) layout.texts[l].end = at[kTextLists[l] + 1];
  return layout;
}

// The pipeline at in's position, its elements decoded side by side; nothing when anything fails
// (the caller then reads serially). On success in stands after the pipeline.
std::optional<MappingPipeline> read_pipeline_in_parallel(Decoder& in) {
  const std::string_view data = in.data();
  const std::optional<PipelineLayout> layout = element_offsets(data, in.position());
  if (!layout) return std::nullopt;
  const auto& at = layout->at;
  const auto bytes_of = [&](Element e) { return data.substr(at[e], at[e + 1] - at[e]); };

  // Each text list is decoded by the first list with the same bytes (its source).
  std::array<std::size_t, kTextLists.size()> source{};
  for (std::size_t l = 0; l < kTextLists.size(); ++l) {
    source[l] = l;
    for (std::size_t k = 0; k < l; ++k) {
      if (bytes_of(kTextLists[k]) == bytes_of(kTextLists[l])) {
        source[l] = source[k];
        break;
      }
    }
  }
  // Decoded lists, and for those that a trigram index holds, what its postings check needs of
  // each text: the trigram set sizes (the index's trigram_counts), their digests, and whether
  // every text is its own lower-case form.
  std::array<std::vector<std::string>, kTextLists.size()> texts;
  std::array<std::vector<std::uint64_t>, kTextLists.size()> counts, digests;
  std::array<std::atomic<bool>, kTextLists.size()> not_lowercase{};
  std::array<bool, kTextLists.size()> counted{};
  counted[source[kValueList]] = counted[source[kAliasTrigramList]] = true;

  struct Parts {
    std::vector<BkNode> value_nodes, alias_nodes;
    std::optional<TrigramPostings> value_postings, alias_postings;
    std::optional<PhoneticCodes> phonetic;
    std::optional<StringPostings> initialism, alias_initialism, alias_positions;
    std::optional<IdList> owner_ids;
    std::vector<std::pair<std::string, std::vector<std::string>>> exact_entries;
    PostingsTally value_tally, alias_tally;
  } parts;
  std::atomic<bool> failed{false};
  // Decodes element `e` with `read(decoder)` into `out`; the element must end where the next
  // one starts and pass `check`.
  const auto task = [&](Element e, auto& out, auto read, auto check) {
    return std::function<void()>([&, e, read, check] {
      Decoder element(data, at[e]);
      auto result = read(element);
      if (!result || element.position() != at[e + 1] || !check(*result)) {
        failed = true;
        return;
      }
      out.emplace(std::move(result).value());
    });
  };
  const auto ids_below = [&](std::size_t list, const char* what) {
    return [&, list, what](const auto& map) {
      return check_ids(map, layout->texts[list].count, what).has_value();
    };
  };
  const auto no_check = [](const auto&) { return true; };

  // The long elements in pieces, each from where the layout pass found it.
  std::vector<std::function<void()>> tasks;
  const auto piece_tasks = [&](const Pieces& pieces, auto read_piece) {
    for (std::size_t c = 0; c < pieces.starts.size(); ++c) {
      tasks.emplace_back([&, c, read_piece] {
        Decoder piece(data, pieces.starts[c]);
        if (!read_piece(piece, pieces.first(c), pieces.last(c)) ||
            piece.position() != pieces.end_of(c))
          failed = true;
      });
    }
  };
  // A BK-tree: the node count was found to fit the bytes, so the list is sized to it at once.
  const auto tree_tasks = [&](const Pieces& pieces, std::vector<BkNode>& nodes) {
    nodes.resize(static_cast<std::size_t>(pieces.count));
    piece_tasks(pieces, [&pieces, &nodes](Decoder& d, std::size_t first, std::size_t last) {
      LoadChecks checks;
      return read_bk_nodes(d, first, last, pieces.count, nodes, checks).has_value() &&
             std::move(checks).result().has_value();
    });
  };
  // The exact-match table: its pieces are decoded side by side and filed by one task in stored
  // order (a repeated key keeps the later entry) as they become ready. A piece is decoded by
  // whichever task claims it first, the filing task included, so the filing never waits for a
  // piece that no thread has started.
  const Pieces& table = layout->exact_table;
  parts.exact_entries.resize(static_cast<std::size_t>(table.count));
  enum PieceState : int { kUnclaimed, kDecoding, kDecoded, kUndecodable };
  std::vector<std::atomic<int>> table_piece(table.starts.size());
  const auto decode_table_piece = [&](std::size_t c) {
    int unclaimed = kUnclaimed;
    if (!table_piece[c].compare_exchange_strong(unclaimed, kDecoding)) return;
    Decoder d(data, table.starts[c]);
    bool ok = true;
    for (std::size_t i = table.first(c); ok && i < table.last(c); ++i) {
      auto& [key, values] = parts.exact_entries[i];
      ok = read_exact_entry(d, key, values).has_value();
    }
    ok = ok && d.position() == table.end_of(c);
    if (!ok) failed = true;
    table_piece[c].store(ok ? kDecoded : kUndecodable, std::memory_order_release);
    table_piece[c].notify_all();
  };
  ExactMatchTable exact_table;
  // The longest task, so the first.
  tasks.emplace_back([&] {
    auto& entries = parts.exact_entries;
    exact_table.reserve(entries.size());
    for (std::size_t c = 0; c < table.starts.size(); ++c) {
      decode_table_piece(c);
      int state;
      while ((state = table_piece[c].load(std::memory_order_acquire)) == kDecoding)
        table_piece[c].wait(kDecoding, std::memory_order_acquire);
      if (state != kDecoded) return;
      // The slots of the next entries are fetched while this one is filed (hashing each key
      // twice costs less than waiting for memory).
      constexpr std::size_t kAhead = 8;
      const std::size_t last = table.last(c);
      for (std::size_t i = table.first(c); i < last; ++i) {
        if (i + kAhead < last) exact_table.prefetch(entries[i + kAhead].first);
        exact_table.insert_or_assign(std::move(entries[i].first), std::move(entries[i].second));
      }
    }
  });
  // The largest first, so that the last to finish are short.
  tree_tasks(layout->value_tree, parts.value_nodes);
  for (std::size_t l = 0; l < kTextLists.size(); ++l) {
    if (source[l] != l) continue;
    const Pieces& pieces = layout->texts[l];
    texts[l].resize(static_cast<std::size_t>(pieces.count));
    if (counted[l]) {
      counts[l].resize(texts[l].size());
      digests[l].resize(texts[l].size());
    }
    std::string* const out = texts[l].data();
    std::uint64_t* const sizes = counted[l] ? counts[l].data() : nullptr;
    std::uint64_t* const sums = counted[l] ? digests[l].data() : nullptr;
    std::atomic<bool>* const upper = &not_lowercase[l];
    piece_tasks(pieces, [out, sizes, sums, upper](Decoder& d, std::size_t first, std::size_t last) {
      bool lowercase = true;
      for (std::size_t i = first; i < last; ++i) {
        auto text = d.read_string_view();
        if (!text) return false;
        out[i].assign(*text);
        if (sizes != nullptr) {
          const TrigramSummary summary = summarize_trigrams(*text);
          sizes[i] = summary.count;
          sums[i] = summary.digest;
          lowercase = lowercase && summary.own_lowercase;
        }
      }
      if (!lowercase) *upper = true;
      return true;
    });
  }
  for (std::size_t c = 0; c < table.starts.size(); ++c)
    tasks.emplace_back([&, c] { decode_table_piece(c); });
  tree_tasks(layout->alias_tree, parts.alias_nodes);
  const auto alias_positions_ok = [&](const StringPostings& map) {
    const std::uint64_t owners = (at[kAliasTexts] - at[kOwnerIds] - 8) / 4;
    return check_ids(map, std::min(owners, layout->texts[kAliasTextList].count),
                     kAliasPositionNames)
        .has_value();
  };
  // Trigram postings are tallied for their index's postings check while they are at hand.
  const auto tallied = [&](std::size_t list, PostingsTally& tally) {
    return [&, list](const TrigramPostings& postings) {
      const std::uint64_t n = layout->texts[list].count;
      if (!check_ids(postings, n, kTrigramPostings)) return false;
      tally = tally_postings(postings, static_cast<std::size_t>(n));
      return true;
    };
  };
  for (std::function<void()> t : {
           task(kValuePostings, parts.value_postings, read_trigram_postings,
                tallied(kValueList, parts.value_tally)),
           task(kAliasPostings, parts.alias_postings, read_trigram_postings,
                tallied(kAliasTrigramList, parts.alias_tally)),
           task(kPhoneticCodes, parts.phonetic, read_phonetic_codes,
                [&](const PhoneticCodes& codes) {
                  return check_phonetic_ids(codes, layout->texts[kPhoneticList].count).has_value();
                }),
           task(kInitialismKeys, parts.initialism, read_string_postings,
                ids_below(kInitialismList, kInitialismPostings)),
           task(kAliasKeys, parts.alias_initialism, read_string_postings,
                ids_below(kAliasInitialismList, kInitialismPostings)),
           task(kAliasPositions, parts.alias_positions, read_string_postings, alias_positions_ok),
           task(kOwnerIds, parts.owner_ids, read_ids, no_check),
       })
    tasks.push_back(std::move(t));
  run_tasks(tasks);
  if (failed) return std::nullopt;

  // The checks that need a whole tree (edges read the texts of other pieces), piece by piece,
  // whether the value tree holds the value texts in order, and the search layouts of the trees
  // (the longest tasks, so the first).
  tasks.clear();
  BkTree value_tree = BkTree::from_nodes(std::move(parts.value_nodes));
  BkTree alias_tree = BkTree::from_nodes(std::move(parts.alias_nodes));
  for (const BkTree* tree : {&value_tree, &alias_tree})
    tasks.emplace_back([tree] { static_cast<void>(tree->sealed()); });
  std::optional<LengthScan> value_scan, alias_scan;
  tasks.emplace_back([&] { value_scan.emplace(value_tree); });
  tasks.emplace_back([&] { alias_scan.emplace(alias_tree); });
  const std::vector<std::string>& value_texts = texts[source[kValueList]];
  std::atomic<bool> paired{value_tree.size() == value_texts.size()};
  for (const std::vector<BkNode>* nodes : {&value_tree.nodes(), &alias_tree.nodes()}) {
    const bool is_value_tree = nodes == &value_tree.nodes();
    for (std::size_t first = 0; first < nodes->size(); first += kPieceItems) {
      tasks.emplace_back([&, nodes, is_value_tree, first] {
        const std::size_t last = std::min(nodes->size(), first + kPieceItems);
        LoadChecks checks;
        check_bk_nodes(*nodes, first, last, checks);
        if (!std::move(checks).result()) failed = true;
        if (is_value_tree && paired) {
          for (std::size_t i = first; i < last; ++i) {
            if ((*nodes)[i].text != value_texts[i]) {
              paired = false;
              break;
            }
          }
        }
      });
    }
  }
  run_tasks(tasks);
  if (failed) return std::nullopt;

  MappingPipeline p;
  Decoder rest(data, at[kCandidateMode]);
  auto mode = rest.read_variant_index(kThreeValued);
  if (!mode) return std::nullopt;
  Decoder settings_in(data, at[kSettings]);
  auto settings = read_settings(settings_in);
  if (!settings) return std::nullopt;
  if (!check_owner_ids(*parts.owner_ids, value_tree.size())) return std::nullopt;

  const bool value_postings_exact =
      postings_match(parts.value_tally, counts[source[kValueList]], digests[source[kValueList]],
                     !not_lowercase[source[kValueList]]);
  const bool alias_postings_exact =
      postings_match(parts.alias_tally, counts[source[kAliasTrigramList]],
                     digests[source[kAliasTrigramList]], !not_lowercase[source[kAliasTrigramList]]);
  std::array<TextList, kTextLists.size()> lists;
  for (std::size_t l = 0; l < kTextLists.size(); ++l)
    lists[l] = source[l] == l ? TextList(std::move(texts[l])) : lists[source[l]];
  const auto trigram_index = [&](std::size_t list, TrigramPostings& postings, bool exact) {
    return TrigramIndex::from_parts(std::move(postings), lists[list],
                                    std::move(counts[source[list]]), exact);
  };
  CompositeIndex& index = p.index;
  index.bk_tree = std::move(value_tree);
  index.trigram_index = trigram_index(kValueList, *parts.value_postings, value_postings_exact);
  index.phonetic_index = PhoneticIndex::from_parts(
      std::move(parts.phonetic->primary), std::move(parts.phonetic->alternate),
      std::move(parts.phonetic->soundex), lists[kPhoneticList]);
  index.initialism_index =
      InitialismIndex::from_parts(std::move(*parts.initialism), lists[kInitialismList]);
  TrigramIndex alias_trigrams =
      trigram_index(kAliasTrigramList, *parts.alias_postings, alias_postings_exact);
  index.alias_index = AliasIndex::from_parts(
      std::move(*parts.alias_positions), std::move(alias_tree), std::move(alias_trigrams),
      InitialismIndex::from_parts(std::move(*parts.alias_initialism), lists[kAliasInitialismList]),
      std::move(*parts.owner_ids), lists[kAliasTextList]);
  index.candidate_mode = static_cast<CandidateMode>(*mode);
  index.values_paired = TextPairing{paired};
  settle_length_scan(index.values_paired, index.bk_tree, std::move(value_scan));
  settle_length_scan(index.alias_index.texts_paired(), index.alias_index.bk_tree(),
                     std::move(alias_scan));
  p.exact_match_table = std::move(exact_table);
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
