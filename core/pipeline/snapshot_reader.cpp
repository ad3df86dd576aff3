// Reads resolver snapshots: the serial reader, its checks, and the choice between it and the
// parallel reader of snapshot_parallel_reader.cpp (format and checks in snapshot.hpp).

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/parallel.hpp"
#include "core/pipeline/snapshot.hpp"
#include "core/pipeline/snapshot_internal.hpp"
#include "core/similarity/distances.hpp"
#include "core/similarity/metrics.hpp"

namespace vk {
namespace snapshot_internal {

// Every load-check message starts with the same "invalid value: " prefix, so a caller can tell a
// failed check from a decoding error by its text.
CodecError invalid(std::string what) {
  return CodecError{"invalid value: " + std::move(what)};
}

CodecResult<IdList> read_ids(Decoder& in) {
  VK_ASSIGN_OR_RETURN(const std::uint64_t n, in.read_u64());
  IdList ids;
  // Reserve only when the stored count fits in the bytes left at 4 bytes an id. With 40 bytes
  // left, n = 10 reserves and n = 11 does not; read_u32_run then fails when the bytes run out, so
  // no memory is taken for a count the data cannot hold.
  if (n <= in.remaining() / 4) ids.reserve(Decoder::reserve_for(n, sizeof(std::uint32_t)));
  VK_TRY(in.read_u32_run(n, ids));
  return ids;
}

// A count, then that many length-prefixed texts, each read as a view and copied. The first text
// that fails ends the read with its error, and the partial list is dropped.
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
  // Each earlier list's byte span is compared as a prefix of what is left, in the order the lists
  // were first decoded. On a match the decoder skips exactly those bytes and the same TextList is
  // returned. The stored spans are views into the decoder's data, so a TextLists must not outlive
  // those bytes.
  CodecResult<TextList> read(Decoder& in) {
    const std::string_view rest = in.data().substr(in.position());
    for (const Decoded& d : decoded_) {
      if (rest.starts_with(d.bytes)) {
        // The result can be ignored: starts_with has just shown that these bytes are present.
        static_cast<void>(in.read_raw(d.bytes.size()));
        return d.list;
      }
    }
    const std::size_t start = in.position();
    VK_ASSIGN_OR_RETURN(std::vector<std::string> texts, read_strings(in));
    TextList list(std::move(texts));
    // Record the span from the list's count to its last text, so a later list with equal bytes is
    // matched in full.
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

// insert_or_assign makes a repeated key keep the ids of its later entry. Ids are not bounded here;
// each caller checks them against its own text count with check_ids.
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

// Each key is three raw bytes packed into one trigram value. A repeated trigram keeps its later id
// list, as with string postings.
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

// Sorts links by edge, keeping the order of equal edges. A node has few children: those are
// sorted in place (std::stable_sort would take a buffer from the heap for each node).
void stable_sort_by_edge(std::vector<std::pair<std::uint32_t, std::uint64_t>>& links) {
  const auto by_edge = [](const auto& a, const auto& b) { return a.first < b.first; };
  // Above 32 links the standard stable sort is used; at or below that, the insertion sort that
  // follows.
  if (links.size() > 32) {
    std::stable_sort(links.begin(), links.end(), by_edge);
    return;
  }
  for (std::size_t i = 1; i < links.size(); ++i) {
    const auto link = links[i];
    std::size_t j = i;
    // The shift continues only while the link's edge is strictly smaller, so a link never passes
    // an equal edge. For edges [3a, 1, 3b] this gives [1, 3a, 3b].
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
  // Links are listed node by node, so all links of one parent are adjacent. The parent's query is
  // then prepared once per parent, not once per link.
  std::vector<Link> links;
  for (std::size_t i = begin; i < end; ++i)
    for (const BkChild& child : nodes[i].children)
      links.push_back(Link{static_cast<std::uint32_t>(i), child.node, child.edge});
  constexpr std::size_t kNodeAhead = 16, kTextAhead = 8;
  LevenshteinQuery parent("");
  // No node index equals nodes.size(), so the first link always prepares its parent's query.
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
    // With the edge as cutoff, the result equals the edge only when the true distance equals it;
    // any other result is a wrong edge. The message recomputes the full distance because the
    // cut-off result may have stopped early.
    if (parent.distance(text, link.edge) == link.edge) continue;
    return invalid("edge `" + std::to_string(link.edge) + "` from BK-tree node " +
                   std::to_string(link.parent) + " to node " + std::to_string(link.child) +
                   ", expected the distance of their texts, " +
                   std::to_string(levenshtein(nodes[link.parent].text, text)));
  }
  return {};
}

// Fills nodes[first, last), which the caller must already have sized; n is the whole tree's node
// count and bounds the child indices. A decoding error is returned at once. A bad child index is
// only noted in checks and dropped, so the decoder still ends where the element ends.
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
    // Count distinct edges: a link counts when it is the last of its run of equal edges. For edges
    // [1, 2, 2, 5] that is 3, and bit_ceil(3) reserves 4.
    for (std::size_t l = 0; l < links.size(); ++l)
      edges += l + 1 == links.size() || links[l + 1].first != links[l].first;
    if (edges != 0) node.children.reserve(std::bit_ceil(edges));
    for (std::size_t l = 0; l < links.size(); ++l) {
      // Skip all but the last link of each equal-edge run; after the stable sort, that last link
      // is the child stored later.
      if (l + 1 < links.size() && links[l + 1].first == links[l].first) continue;
      const auto [edge, index] = links[l];
      // Requiring index > i makes every child point forward, so the tree has no cycle or
      // self-link. The UINT32_MAX test keeps the narrowing cast exact. For i = 5 and n = 10,
      // indices 5 and 10 are both noted.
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

// Notes every node in [begin, end) whose value id is not below the node count, then checks the
// edges of that range. Problems are noted, not returned, so a caller may run it on separate ranges
// and still gather every failure.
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
  // The stored node count; nodes are decoded in steps, each step sized by reserve_for before
  // read_bk_nodes fills it.
  VK_ASSIGN_OR_RETURN(const std::uint64_t n, in.read_u64());
  std::vector<BkNode> nodes;
  // Grown by at most 1 MiB of nodes ahead of the bytes that fill them.
  while (nodes.size() < n) {
    const std::size_t first = nodes.size();
    nodes.resize(first + Decoder::reserve_for(n - first, sizeof(BkNode)));
    VK_TRY(read_bk_nodes(in, first, nodes.size(), n, nodes, checks));
  }
  // Run only after every node is read, because an edge check reads the text of a child that may
  // lie in any later step.
  check_bk_nodes(nodes, 0, nodes.size(), checks);
  nodes.shrink_to_fit();
  return BkTree::from_nodes(std::move(nodes));
}

// Postings come before their text list in the stored order. The ids are checked against that
// list's length, with a failure noted rather than returned.
CodecResult<TrigramIndex> read_trigram_index(Decoder& in, TextLists& lists, LoadChecks& checks) {
  VK_ASSIGN_OR_RETURN(TrigramPostings postings, read_trigram_postings(in));
  VK_ASSIGN_OR_RETURN(TextList values, lists.read(in));
  checks.note(check_ids(postings, values.texts().size(), kTrigramPostings));
  return TrigramIndex::from_parts(std::move(postings), std::move(values));
}

// The three maps are stored back to back in this order: primary, alternate, soundex.
CodecResult<PhoneticCodes> read_phonetic_codes(Decoder& in) {
  PhoneticCodes codes;
  VK_ASSIGN_OR_RETURN(codes.primary, read_string_postings(in));
  VK_ASSIGN_OR_RETURN(codes.alternate, read_string_postings(in));
  VK_ASSIGN_OR_RETURN(codes.soundex, read_string_postings(in));
  return codes;
}

// Stops at the first map with an id not below limit, so only that map's error is reported.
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

CodecResult<InitialismIndex> read_initialism_index(Decoder& in, TextLists& lists,
                                                   LoadChecks& checks) {
  VK_ASSIGN_OR_RETURN(StringPostings keys, read_string_postings(in));
  VK_ASSIGN_OR_RETURN(TextList values, lists.read(in));
  checks.note(check_ids(keys, values.texts().size(), kInitialismPostings));
  return InitialismIndex::from_parts(std::move(keys), std::move(values));
}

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

// Writes into the caller's key and values, so the parallel reader can fill entries it has already
// sized, in place.
CodecResult<void> read_exact_entry(Decoder& in, std::string& key,
                                   std::vector<std::string>& values) {
  VK_ASSIGN_OR_RETURN(const std::string_view k, in.read_string_view());
  key.assign(k);
  VK_ASSIGN_OR_RETURN(values, read_strings(in));
  return {};
}

// Entries are filed in stored order, so a repeated key keeps its later values.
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

// Fields are read in fixed order, and the weights in the order metric_members lists them. Any
// field that fails ends the read with its error.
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
  // min_raw_score is read only when the tag is set; otherwise it keeps the value a default
  // ResolverConfig gives it.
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

// A presence tag, then a 32-bit year only when the tag is set.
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

// Each prior is a value, a score, then two optional years, read in that order.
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

// Returns on the first owner id not below value_count: with 3 values, an owner id of 3 at any
// position fails.
CodecResult<void> check_owner_ids(const IdList& owners, std::uint64_t value_count) {
  for (std::size_t position = 0; position < owners.size(); ++position)
    if (owners[position] >= value_count)
      return invalid("owner id `" + std::to_string(owners[position]) + "` at alias position " +
                     std::to_string(position) + ", expected a value id below " +
                     std::to_string(value_count));
  return {};
}

// The scan is computed once, through get_or_compute. A scan built in advance is moved in;
// otherwise one is built from the tree. If the pairing already holds a scan, the argument is
// dropped.
void settle_length_scan(const TextPairing& pairing, const BkTree& tree,
                        std::optional<LengthScan> scan) {
  static_cast<void>(
      pairing.by_length.get_or_compute([&] { return scan ? std::move(*scan) : LengthScan(tree); }));
}

// Reads the elements in stored order, with one TextLists so that equal lists are shared across
// indexes. Decoding errors are returned at once; failed load checks are only noted in checks, for
// the caller to report.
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
  // Needs both the value tree and the trigram index, so it must follow both reads.
  index.values_paired = pair_texts(index.bk_tree, index.trigram_index);
  // Owner ids can be checked only now, once the value tree's size is known.
  checks.note(check_owner_ids(index.alias_index.owner_ids(), index.bk_tree.size()));
  VK_ASSIGN_OR_RETURN(p.exact_match_table, read_exact_match_table(in));
  VK_ASSIGN_OR_RETURN(p.config, read_settings(in));
  // What searches derive from the indexes is settled here, as the parallel reader does, so
  // that the first query after a load finds it ready.
  const CompositeIndex& read = index;
  // Sealing here, with the length scans and postings flags below, leaves nothing to compute on the
  // first query.
  for (const BkTree* tree : {&read.bk_tree, &read.alias_index.bk_tree()})
    static_cast<void>(tree->sealed());
  settle_length_scan(read.values_paired, read.bk_tree);
  settle_length_scan(read.alias_index.texts_paired(), read.alias_index.bk_tree());
  for (const TrigramIndex* trigrams : {&read.trigram_index, &read.alias_index.trigram_index()})
    static_cast<void>(trigrams->postings_exact());
  return p;
}

}  // namespace snapshot_internal

using namespace snapshot_internal;

namespace {

CodecResult<MappingPipeline> read_pipeline(Decoder& in, LoadChecks& checks) {
  // The parallel reader sets `in` only when it succeeds, so after a nullopt the serial reader
  // starts from the same position. It reads the same bytes and reports its own error.
  if (in.remaining() >= kParallelBytes && task_threads() > 1) {
    if (std::optional<MappingPipeline> p = read_pipeline_in_parallel(in)) return std::move(*p);
  }
  return read_pipeline_serially(in, checks);
}

// Elements 2 to 5, 6 or 7 of a snapshot, from offset 4.
CodecResult<MappingPipelineSnapshot> read_snapshot(std::string_view bytes, std::uint32_t version,
                                                   bool with_priors, bool with_evidence) {
  // Offset 4 skips the version that from_bytes has already read.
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
  // Reached only when every element decoded, so a decoding error always takes precedence over a
  // noted load check.
  VK_TRY(std::move(checks).result());
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

CodecResult<MappingPipeline> read_pipeline_core(Decoder& in) {
  // Unlike read_snapshot, only the pipeline is read; its noted checks turn into an error only
  // after it decodes.
  LoadChecks checks;
  VK_ASSIGN_OR_RETURN(MappingPipeline p, read_pipeline(in, checks));
  VK_TRY(std::move(checks).result());
  return p;
}

// Always takes the serial path, whatever the data size or thread count.
CodecResult<MappingPipeline> detail::read_pipeline_core_serially(Decoder& in) {
  LoadChecks checks;
  VK_ASSIGN_OR_RETURN(MappingPipeline p, read_pipeline_serially(in, checks));
  VK_TRY(std::move(checks).result());
  return p;
}

core::Result<MappingPipeline> decode_pipeline_core(std::string_view bytes) {
  Decoder in(bytes);
  auto result = read_pipeline_core(in);
  // Any codec error, decoding or load check, is reported as a serialization error with the same
  // text.
  if (!result) return CoreError::serialization(std::move(result.error().text));
  return std::move(result).value();
}

core::Result<MappingPipelineSnapshot> MappingPipelineSnapshot::from_bytes(std::string_view bytes) {
  Decoder head(bytes);
  auto version = head.read_u32();
  if (!version) return CoreError::serialization(std::move(version.error().text));
  // Every case that reaches the check below has overwritten this placeholder.
  CodecResult<MappingPipelineSnapshot> result = CodecError{};
  switch (*version) {
    case 1:
      // Version 1 holds neither priors nor alias evidence.
      result = read_snapshot(bytes, 1, false, false);
      break;
    case 2:
      result = read_snapshot(bytes, 2, true, true);
      // A version 2 snapshot may lack alias evidence. When the full read fails for any reason, the
      // read is retried without it, and the error reported is the retry's.
      if (!result) result = read_snapshot(bytes, 2, true, false);
      break;
    default:
      // Unknown versions are a pipeline error, not a serialization error.
      return CoreError::pipeline("unsupported mapping pipeline snapshot version " +
                                 std::to_string(*version));
  }
  if (!result) return CoreError::serialization(std::move(result.error().text));
  return std::move(result).value();
}

}  // namespace vk
