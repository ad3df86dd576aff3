// Reads a resolver pipeline element by element on several threads (serial reader and checks in
// snapshot_reader.cpp).
//
// The elements of a pipeline are independent once each one's offset is known. One pass over
// the length and count fields, which decodes and copies nothing, finds where each starts, and
// where every kPieceItems-th item of the long ones starts (BK-tree nodes, texts of a text list,
// entries of the exact-match table). Text lists with equal bytes are decoded once and shared,
// as the serial reader does. The elements are then decoded side by side (a TaskTeam), the long
// ones in pieces, each with the load checks of its own; a second round runs the checks that
// need a whole tree and files the exact-match table. Any failure on that road, a decoding error
// or a failed load check, hands the pipeline to the serial reader, so every error a caller
// sees is the serial reader's, text for text.

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/parallel.hpp"
#include "core/pipeline/snapshot_internal.hpp"

namespace vk::snapshot_internal {
namespace {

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

}  // namespace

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
    std::vector<std::size_t> exact_hashes;  // of each entry's key, under the table's hash
    PostingsTally value_tally, alias_tally;
  } parts;
  std::atomic<bool> failed{false};

  // The lists that pieces are decoded into, sized side by side first: sizing them touches most
  // of the new memory of a load for the first time, which costs more than the sizing itself.
  TaskTeam team(task_threads());
  std::vector<std::function<void()>> sizing;
  sizing.emplace_back([&] { parts.value_nodes.resize(layout->value_tree.count); });
  sizing.emplace_back([&] { parts.alias_nodes.resize(layout->alias_tree.count); });
  sizing.emplace_back([&] {
    parts.exact_entries.resize(layout->exact_table.count);
    parts.exact_hashes.resize(layout->exact_table.count);
  });
  for (std::size_t l = 0; l < kTextLists.size(); ++l) {
    if (source[l] != l) continue;
    sizing.emplace_back([&, l] {
      texts[l].resize(layout->texts[l].count);
      if (counted[l]) {
        counts[l].resize(texts[l].size());
        digests[l].resize(texts[l].size());
      }
    });
  }
  team.run(sizing);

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
  // A BK-tree: the node count was found to fit the bytes, so the list was sized to it at once.
  const auto tree_tasks = [&](const Pieces& pieces, std::vector<BkNode>& nodes) {
    piece_tasks(pieces, [&pieces, &nodes](Decoder& d, std::size_t first, std::size_t last) {
      LoadChecks checks;
      return read_bk_nodes(d, first, last, pieces.count, nodes, checks).has_value() &&
             std::move(checks).result().has_value();
    });
  };
  // The exact-match table's entries, decoded side by side, each key hashed while it is at hand;
  // the next round files them.
  const Pieces& table = layout->exact_table;
  const auto decode_table_piece = [&](std::size_t c) {
    Decoder d(data, table.starts[c]);
    for (std::size_t i = table.first(c); i < table.last(c); ++i) {
      auto& [key, values] = parts.exact_entries[i];
      if (!read_exact_entry(d, key, values)) {
        failed = true;
        return;
      }
      parts.exact_hashes[i] = TextHash{}(key);
    }
    if (d.position() != table.end_of(c)) failed = true;
  };
  const auto alias_positions_ok = [&](const StringPostings& map) {
    const std::uint64_t owners = (at[kAliasTexts] - at[kOwnerIds] - 8) / 4;
    return check_ids(map, std::min(owners, layout->texts[kAliasTextList].count),
                     kAliasPositionNames)
        .has_value();
  };
  // Trigram postings are tallied for their index's postings check in the next round, by ranges
  // of ids side by side, when their lists are ascending (else the tally says only that).
  const auto checked = [&](std::size_t list, PostingsTally& tally) {
    return [&, list](const TrigramPostings& postings) {
      const std::uint64_t n = layout->texts[list].count;
      if (!check_ids(postings, n, kTrigramPostings)) return false;
      tally.in_order = postings_ascending(postings);
      if (tally.in_order) {
        tally.lists.assign(static_cast<std::size_t>(n), 0);
        tally.digests.assign(static_cast<std::size_t>(n), 0);
      }
      return true;
    };
  };
  // The elements decoded whole first (the value postings take the longest), then the pieces,
  // the largest first, so that the last to finish are short.
  for (std::function<void()> t : {
           task(kValuePostings, parts.value_postings, read_trigram_postings,
                checked(kValueList, parts.value_tally)),
           task(kAliasPostings, parts.alias_postings, read_trigram_postings,
                checked(kAliasTrigramList, parts.alias_tally)),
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
  tree_tasks(layout->value_tree, parts.value_nodes);
  for (std::size_t l = 0; l < kTextLists.size(); ++l) {
    if (source[l] != l) continue;
    const Pieces& pieces = layout->texts[l];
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
  team.run(tasks);
  if (failed) return std::nullopt;

  // The filing of the exact-match table, the checks that need a whole tree (edges read the
  // texts of other pieces), piece by piece, whether the value tree holds the value texts in
  // order, and the search layouts of the trees (the longest tasks, so the first).
  tasks.clear();
  // The exact-match table, filed by one task in stored order (a repeated key keeps the later
  // entry); the slots of the next entries are fetched while one is filed.
  ExactMatchTable exact_table;
  tasks.emplace_back([&] {
    auto& entries = parts.exact_entries;
    const std::vector<std::size_t>& hashes = parts.exact_hashes;
    exact_table.reserve(entries.size());
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i + kAhead < entries.size())
        exact_table.prefetch(HashedString{entries[i + kAhead].first, hashes[i + kAhead]});
      exact_table.insert_or_assign(HashedString{entries[i].first, hashes[i]},
                                   std::move(entries[i].second));
    }
  });
  // The postings tallies, by ranges of ids.
  std::array<std::vector<const TrigramPostings::value_type*>, 2> postings_entries;
  const std::array<std::pair<const TrigramPostings*, PostingsTally*>, 2> tallies = {
      {{&*parts.value_postings, &parts.value_tally}, {&*parts.alias_postings, &parts.alias_tally}}};
  for (std::size_t p = 0; p < tallies.size(); ++p) {
    const auto [postings, tally] = tallies[p];
    if (!tally->in_order) continue;
    std::vector<const TrigramPostings::value_type*>& entries = postings_entries[p];
    entries.reserve(postings->size());
    for (const auto& entry : *postings) entries.push_back(&entry);
    const std::size_t ids = tally->lists.size();
    const std::size_t ranges = std::min<std::size_t>(task_threads(), ids / kPieceItems + 1);
    for (std::size_t r = 0; r < ranges; ++r) {
      tasks.emplace_back(
          [&entries, tally = tally, first = ids * r / ranges, last = ids * (r + 1) / ranges] {
            tally_postings_part(entries, first, last, *tally);
          });
    }
  }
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
  team.run(tasks);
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

}  // namespace vk::snapshot_internal
