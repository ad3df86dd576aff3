#include "core/index/edit_search.hpp"

#include <algorithm>

#include "core/base/utf8.hpp"
#include "core/similarity/distances.hpp"

namespace vk {
namespace {

// A walk within a small distance examines a fifth of the nodes or more, through a layout made
// for it; measuring candidates costs more per node (each is a random access), so the filter
// gives way to the walk above one candidate in kWalkShare nodes. The length scan reads its
// window's signatures in sequence, 12 to 30 times faster per text than the filter measures a
// candidate (a random access), and measures only the few texts that pass; the filter gives way
// to it above one candidate in kScanShare texts of the window.
constexpr std::size_t kWalkShare = 8;
constexpr std::size_t kScanShare = 16;

// The two signatures of a text. Every character of one text that the other lacks, counted with
// its repeats, costs an edit of its own (a deletion, an insertion or one side of a
// substitution), so neither text has more than k such characters when the two lie within k
// edits. Both signatures count them in coarser classes, which can only count fewer:
//
// - `present`: bit b is set when a character of class b occurs (64 classes: each letter and
//   digit its own, every other character one of the remaining 28 by a multiplicative hash).
//   The distinct classes one text has and the other lacks are at most k.
// - `counts`: sixteen 4-bit fields, field f the number of characters of class f, at most 7
//   (letters by (c - 'a') mod 16, digits into fields 10 to 15, every other character field 15);
//   bit 3 of each field stays clear. The sum over the fields of the excess of one text's count
//   over the other's is at most k.
struct Signed {
  std::uint64_t present = 0;
  std::uint64_t counts = 0;
  std::size_t length = 0;  // in scalar values
};

constexpr unsigned present_class(char32_t c) noexcept {
  if (c >= U'a' && c <= U'z') return static_cast<unsigned>(c - U'a');
  if (c >= U'0' && c <= U'9') return 26 + static_cast<unsigned>(c - U'0');
  return 36 + static_cast<unsigned>((static_cast<std::uint32_t>(c) * 2654435761u) >> 16) % 28;
}

constexpr unsigned count_field(char32_t c) noexcept {
  if (c >= U'a' && c <= U'z') return static_cast<unsigned>(c - U'a') % 16;
  if (c >= U'0' && c <= U'9') return 10 + static_cast<unsigned>(c - U'0') % 6;
  return 15;
}

Signed sign(std::string_view text) noexcept {
  Signed out;
  for (std::size_t i = 0; i < text.size(); ++out.length) {
    char32_t c = static_cast<unsigned char>(text[i]);
    if (c < 0x80)
      ++i;
    else
      c = decode_utf8_at(text, i);
    out.present |= std::uint64_t{1} << present_class(c);
    const unsigned shift = 4 * count_field(c);
    if (((out.counts >> shift) & 0xF) < 7) out.counts += std::uint64_t{1} << shift;
  }
  return out;
}

// Appends to `out` the positions p in [begin, end) where neither `query` nor present[p] has
// more than k bits the other lacks. kBound is k when it is known at compile time (the common
// small bounds, each a loop of its own), else -1 and `k` holds it.
template <int kBound>
void scan_present(const std::uint64_t* present, std::uint64_t begin, std::uint64_t end,
                  std::uint64_t query, std::uint64_t k, std::vector<std::uint64_t>& out) {
  const std::uint64_t steps = kBound >= 0 ? static_cast<std::uint64_t>(kBound) : k;
  for (std::uint64_t p = begin; p < end; ++p) {
    // Clearing the lowest set bit `steps` times leaves nothing exactly when at most `steps`
    // bits were set.
    std::uint64_t x = query & ~present[p];
    std::uint64_t y = present[p] & ~query;
    for (std::uint64_t i = 0; i < steps; ++i) {
      x &= x - 1;
      y &= y - 1;
    }
    if ((x | y) == 0) out.push_back(p);
  }
}

// The sum over the sixteen fields of max(0, a_f - b_f), for fields of 0 to 7 with bit 3 clear:
// a field of (a | 8) - b holds 8 + a_f - b_f (never below 1, so no borrow crosses fields), its
// bit 3 set exactly when a_f >= b_f.
std::uint64_t count_excess(std::uint64_t a, std::uint64_t b) noexcept {
  constexpr std::uint64_t kHigh = 0x8888888888888888u;
  constexpr std::uint64_t kLowNibbles = 0x0F0F0F0F0F0F0F0Fu;
  const std::uint64_t x = (a | kHigh) - b;
  const std::uint64_t excess = x & (((x & kHigh) >> 3) * 7);
  const std::uint64_t pairs = (excess & kLowNibbles) + ((excess >> 4) & kLowNibbles);
  return (pairs * 0x0101010101010101u) >> 56;
}

}  // namespace

LengthScan::LengthScan(const BkTree& tree) : node_count_(tree.size()) {
  const std::vector<BkNode>& nodes = tree.nodes();
  std::vector<Signed> signed_texts;
  signed_texts.reserve(nodes.size());
  std::vector<std::uint64_t> counts(kMaxLength + 2, 0);
  for (const BkNode& node : nodes) {
    const Signed s = sign(node.text);
    signed_texts.push_back(s);
    if (s.length <= kMaxLength) ++counts[s.length + 1];
  }
  for (std::size_t l = 1; l < counts.size(); ++l) counts[l] += counts[l - 1];
  starts_ = counts;
  present_.resize(starts_.back());
  nodes_.resize(starts_.back());
  char_counts_.resize(starts_.back());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Signed& s = signed_texts[i];
    if (s.length > kMaxLength) continue;
    const std::uint64_t position = counts[s.length]++;
    present_[position] = s.present;
    nodes_[position] = static_cast<std::uint32_t>(i);
    char_counts_[position] = s.counts;
  }
}

std::optional<std::uint64_t> LengthScan::window_size(const BkTree& tree, std::uint64_t length,
                                                     std::uint32_t max_distance) const {
  const std::uint64_t high = length + max_distance;
  if (high > kMaxLength || tree.size() != node_count_) return std::nullopt;
  const std::uint64_t low = length > max_distance ? length - max_distance : 0;
  return starts_[high + 1] - starts_[low];
}

std::optional<std::vector<BkHit>> LengthScan::search(const BkTree& tree, std::string_view query,
                                                     std::uint32_t max_distance) const {
  const Signed q = sign(query);
  const std::uint64_t k = max_distance;
  if (!window_size(tree, q.length, max_distance)) return std::nullopt;
  const std::uint64_t low = q.length > k ? q.length - k : 0;
  const std::uint64_t high = q.length + k;
  // The first signatures in sequence; the second ones of the positions that pass; then the
  // texts that pass both, each fetched a few ahead.
  std::vector<std::uint64_t> positions;
  const std::uint64_t begin = starts_[low];
  const std::uint64_t end = starts_[high + 1];
  switch (k) {
    case 0:
      scan_present<0>(present_.data(), begin, end, q.present, k, positions);
      break;
    case 1:
      scan_present<1>(present_.data(), begin, end, q.present, k, positions);
      break;
    case 2:
      scan_present<2>(present_.data(), begin, end, q.present, k, positions);
      break;
    case 3:
      scan_present<3>(present_.data(), begin, end, q.present, k, positions);
      break;
    default:
      // 64 steps clear every bit: with a larger bound every text passes.
      scan_present<-1>(present_.data(), begin, end, q.present, std::min<std::uint64_t>(k, 64),
                       positions);
      break;
  }
  std::vector<std::uint32_t> passed;
  for (const std::uint64_t p : positions)
    if (count_excess(q.counts, char_counts_[p]) <= k &&
        count_excess(char_counts_[p], q.counts) <= k)
      passed.push_back(nodes_[p]);
  std::vector<BkHit> hits;
  const LevenshteinQuery pattern(query);
  const std::vector<BkNode>& nodes = tree.nodes();
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < passed.size(); ++i) {
    if (i + kAhead < passed.size()) __builtin_prefetch(&nodes[passed[i + kAhead]]);
    const BkNode& node = nodes[passed[i]];
    const std::uint64_t d = pattern.distance(node.text, k);
    if (d <= k) hits.push_back(BkHit{node.value_id, static_cast<std::uint32_t>(d)});
  }
  return hits;
}

TextPairing pair_texts(const BkTree& tree, const TrigramIndex& trigrams) {
  const std::vector<BkNode>& nodes = tree.nodes();
  const std::vector<std::string>& texts = trigrams.values();
  if (nodes.size() != texts.size()) return {};
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].text != texts[i]) return {};
  return TextPairing{true};
}

std::vector<BkHit> search_edit_distance(const BkTree& tree, const TrigramIndex& trigrams,
                                        const TextPairing& pairing, const SharedTrigrams& shared,
                                        std::string_view query, std::uint32_t max_distance) {
  const bool every_node = tree.reports_every_node();
  // The length scan and the number of texts it would read, where it applies.
  const LengthScan* scan = nullptr;
  std::uint64_t window = 0;
  if (const std::uint64_t length = utf8_length(query);
      every_node && length + max_distance <= LengthScan::kMaxLength) {
    scan = &pairing.by_length.get_or_compute([&] { return LengthScan(tree); });
    const std::optional<std::uint64_t> size = scan->window_size(tree, length, max_distance);
    if (size)
      window = *size;
    else
      scan = nullptr;
  }
  const std::uint64_t need = edit_filter_need(shared, max_distance);
  if (need > 0 && need >= shared.least_shared && pairing.paired && every_node &&
      trigrams.postings_exact() && tree.size() == trigrams.size()) {
    std::vector<std::uint32_t> candidates;
    for (const SharedTrigrams::Entry& e : shared.entries)
      if (e.shared >= need) candidates.push_back(e.id);
    if (scan != nullptr ? candidates.size() <= window / kScanShare
                        : candidates.size() <= tree.size() / kWalkShare)
      return tree.search_among(candidates, query, max_distance);
  }
  if (scan != nullptr) return std::move(*scan->search(tree, query, max_distance));
  return tree.search(query, max_distance);
}

}  // namespace vk
