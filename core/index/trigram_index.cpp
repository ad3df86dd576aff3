#include "core/index/trigram_index.hpp"

#include <algorithm>
#include <array>

#include "core/base/ascii.hpp"
#include "core/base/core_error.hpp"
#include "core/base/utf8.hpp"
#include "core/unicode/unicode.hpp"

namespace vk {
namespace {

// Calls f with every window of three bytes of "  " + lowercase(text) + "  ", packed, in order.
template <class F>
void for_each_window(std::string_view text, F&& f) {
  // ASCII text is lower-cased byte by byte below; other text through the full mapping first.
  const bool ascii = is_ascii(text);
  std::string lowered;
  if (!ascii) {
    lowered = unicode::to_lowercase(text);
    text = lowered;
  }
  // Roll the bytes through a 24-bit window, first byte lowest.
  Trigram window = pack_trigram(0, ' ', ' ');
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    if (ascii && is_ascii_upper(b)) b = static_cast<unsigned char>(b + 32);
    window = (window >> 8) | (static_cast<Trigram>(b) << 16);
    f(window);
  }
  for (int i = 0; i < 2; ++i) {
    window = (window >> 8) | (Trigram{' '} << 16);
    f(window);
  }
}

// Size of trigram_set(text), without allocating for short texts. A window is new unless it
// equals an earlier one; a 256-bit filter of the windows seen so far rules that out for most
// windows, and only a window whose filter bit is already set is compared with the earlier ones.
std::size_t trigram_count(std::string_view text) {
  constexpr std::size_t kInline = 128;
  std::array<Trigram, kInline> windows;
  std::uint64_t seen[4] = {0, 0, 0, 0};
  std::size_t n = 0;
  std::size_t distinct = 0;
  for_each_window(text, [&](Trigram t) {
    if (n < kInline) {
      const std::uint32_t bit = (t * 2654435761u) >> 24;
      std::uint64_t& word = seen[bit >> 6];
      const std::uint64_t mask = std::uint64_t{1} << (bit & 63);
      if ((word & mask) == 0 ||
          std::find(windows.begin(), windows.begin() + n, t) == windows.begin() + n)
        ++distinct;
      word |= mask;
      windows[n] = t;
    }
    ++n;
  });
  if (n > kInline) return trigram_set(text).size();
  return distinct;
}

// Shared-trigram counters of the calling thread, at least `n` of them, all zero between searches
// (a search zeroes the ones it touched, also when it stops with an error).
std::vector<std::uint32_t>& thread_counters(std::size_t n) {
  thread_local std::vector<std::uint32_t> counters;
  if (counters.size() < n) counters.resize(n, 0);
  return counters;
}

}  // namespace

std::vector<Trigram> trigram_set(std::string_view text) {
  std::vector<Trigram> set;
  set.reserve(text.size() + 2);
  for_each_window(text, [&](Trigram t) { set.push_back(t); });
  std::sort(set.begin(), set.end());
  set.erase(std::unique(set.begin(), set.end()), set.end());
  return set;
}

TrigramIndex TrigramIndex::from_parts(TrigramPostings postings, std::vector<std::string> values) {
  TrigramIndex index;
  index.postings_ = std::move(postings);
  index.values_ = std::move(values);
  index.trigram_counts_.reserve(index.values_.size());
  for (const std::string& value : index.values_)
    index.trigram_counts_.push_back(trigram_count(value));
  return index;
}

void TrigramIndex::reserve(std::size_t texts) {
  values_.reserve(texts);
  trigram_counts_.reserve(texts);
}

void TrigramIndex::shrink_to_fit() {
  shrink_lists(postings_);
}

std::uint32_t TrigramIndex::insert(std::string_view text) {
  const auto id = static_cast<std::uint32_t>(values_.size());
  values_.emplace_back(text);
  const std::vector<Trigram> set = trigram_set(text);
  trigram_counts_.push_back(set.size());
  for (Trigram t : set) postings_[t].push_back(id);
  return id;
}

std::vector<TrigramHit> TrigramIndex::search(std::string_view query, double min_similarity) const {
  std::vector<TrigramHit> hits;
  const std::vector<Trigram> q = trigram_set(query);
  if (q.empty() || postings_.empty()) return hits;

  std::vector<const IdList*> lists;
  lists.reserve(q.size());
  std::size_t total = 0;
  for (Trigram t : q) {
    auto it = postings_.find(t);
    if (it == postings_.end()) continue;
    lists.push_back(&it->second);
    total += it->second.size();
  }
  if (total == 0) return hits;

  const double query_size = static_cast<double>(q.size());
  auto consider = [&](std::uint32_t id, std::uint32_t shared) {
    // Every id of a posting list is below values_.size() == trigram_counts_.size() (checked when
    // an index is decoded), so the cached size always applies.
    const double uni = static_cast<double>(trigram_counts_[id]) + query_size - shared;
    if (uni == 0) return;
    const double similarity = shared / uni;
    if (similarity >= min_similarity) hits.push_back(TrigramHit{id, similarity});
  };
  const std::size_t limit = values_.size();
  auto check_id = [limit](std::uint32_t id) {
    if (id >= limit) [[unlikely]]
      throw InternalError("trigram posting id " + std::to_string(id) + " is not below the " +
                          std::to_string(limit) + " indexed texts");
  };

  // Count shared trigrams per id: the thread's dense counters when the postings touch a good
  // share of the ids, a hash map otherwise.
  if (total * 8 >= limit) {
    std::uint32_t* const counts = thread_counters(limit).data();
    // Each id once, in the order first met; written ahead, kept when its count was zero.
    std::vector<std::uint32_t> touched(std::min(total, limit) + 1);
    std::size_t distinct = 0;
    struct Reset {
      std::uint32_t* counts;
      const std::uint32_t* touched;
      const std::size_t& distinct;
      ~Reset() {
        for (std::size_t i = 0; i < distinct; ++i) counts[touched[i]] = 0;
      }
    } reset{counts, touched.data(), distinct};
    for (const IdList* list : lists)
      for (std::uint32_t id : *list) {
        check_id(id);
        touched[distinct] = id;
        distinct += counts[id]++ == 0;
      }
    touched.resize(distinct);
    for (std::uint32_t id : touched) consider(id, counts[id]);
  } else {
    absl::flat_hash_map<std::uint32_t, std::uint32_t> counts;
    counts.reserve(total);
    for (const IdList* list : lists)
      for (std::uint32_t id : *list) {
        check_id(id);
        ++counts[id];
      }
    for (const auto& [id, shared] : counts) consider(id, shared);
  }
  std::stable_sort(hits.begin(), hits.end(), [](const TrigramHit& a, const TrigramHit& b) {
    return a.similarity > b.similarity;
  });
  return hits;
}

}  // namespace vk
