#include "core/index/edit_search.hpp"

namespace vk {
namespace {

// A walk within a small distance examines a fifth of the nodes or more, through a layout made
// for it; measuring candidates costs more per node (each is a random access), so the filter
// gives way to the walk above one candidate in kWalkShare nodes.
constexpr std::size_t kWalkShare = 8;

}  // namespace

TextPairing pair_texts(const BkTree& tree, const TrigramIndex& trigrams) {
  const std::vector<BkNode>& nodes = tree.nodes();
  const std::vector<std::string>& texts = trigrams.values();
  if (nodes.size() != texts.size()) return {};
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].text != texts[i]) return {};
  return TextPairing{true};
}

std::vector<BkHit> search_edit_distance(const BkTree& tree, const TrigramIndex& trigrams,
                                        TextPairing pairing, const SharedTrigrams& shared,
                                        std::string_view query, std::uint32_t max_distance) {
  const std::uint64_t need = edit_filter_need(shared, max_distance);
  if (need == 0 || need < shared.least_shared || !pairing.paired || !tree.reports_every_node() ||
      !trigrams.postings_exact() || tree.size() != trigrams.size()) {
    return tree.search(query, max_distance);
  }
  std::vector<std::uint32_t> candidates;
  for (const SharedTrigrams::Entry& e : shared.entries)
    if (e.shared >= need) candidates.push_back(e.id);
  if (candidates.size() > tree.size() / kWalkShare) return tree.search(query, max_distance);
  return tree.search_among(candidates, query, max_distance);
}

}  // namespace vk
