#include "core/index/trigram_index.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>

#include "absl/hash/hash.h"
#include "core/base/ascii.hpp"
#include "core/base/core_error.hpp"
#include "core/base/utf8.hpp"
#include "core/unicode/unicode.hpp"

namespace vk {
namespace {

// Whether `text` is valid UTF-8 and equal to its full lower-case form, so that its trigrams are
// the byte windows of the text itself.
bool is_own_lowercase(std::string_view text) {
  if (is_ascii(text)) {
    for (char c : text)
      if (is_ascii_upper(c)) return false;
    return true;
  }
  return validate_utf8(text).ok && unicode::to_lowercase(text) == text;
}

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

// What from_parts learns of one text: the size of trigram_set(text), without allocating for
// short texts; and, for the postings check, whether the text is its own lower-case form and a
// digest of its distinct windows. A window is new unless it equals an earlier one; a 256-bit
// filter of the windows seen so far rules that out for most windows, and only a window whose
// filter bit is already set is compared with the earlier ones.
struct TextTrigrams {
  std::size_t count = 0;
  std::uint64_t digest = 0;
  bool own_lowercase = false;
};

// The digest of a set of trigrams: the sum of a hash seeded per process, so bytes made without
// knowing the seed cannot give two different sets one digest but by a chance of about 2^-64.
std::uint64_t trigram_digest(Trigram t) noexcept {
  return absl::Hash<Trigram>{}(t);
}

// `kCheck`: also the digest and whether the text is its own lower-case form.
template <bool kCheck>
TextTrigrams text_trigrams(std::string_view text) {
  TextTrigrams out;
  if constexpr (kCheck) out.own_lowercase = is_own_lowercase(text);
  constexpr std::size_t kInline = 128;
  std::array<Trigram, kInline> windows;
  std::uint64_t seen[4] = {0, 0, 0, 0};
  std::size_t n = 0;
  for_each_window(text, [&](Trigram t) {
    if (n < kInline) {
      const std::uint32_t bit = (t * 2654435761u) >> 24;
      std::uint64_t& word = seen[bit >> 6];
      const std::uint64_t mask = std::uint64_t{1} << (bit & 63);
      if ((word & mask) == 0 ||
          std::find(windows.begin(), windows.begin() + n, t) == windows.begin() + n) {
        ++out.count;
        if constexpr (kCheck) out.digest += trigram_digest(t);
      }
      word |= mask;
      windows[n] = t;
    }
    ++n;
  });
  if (n > kInline) {
    const std::vector<Trigram> set = trigram_set(text);
    out.count = set.size();
    out.digest = 0;
    if constexpr (kCheck)
      for (Trigram t : set) out.digest += trigram_digest(t);
  }
  return out;
}

// A counting scratch: one shared-trigram counter per id of the largest index it has served
// (4 bytes an id, a small share of what the index itself holds), all zero between searches (a
// search zeroes the ones it touched, also when it stops with an error), and room for the ids a
// search meets, each once, in the order first met.
struct CountScratch {
  std::vector<std::uint32_t> counts;
  std::vector<std::uint32_t> touched;
};

// The scratches of the process, one per search running at once: a search takes one, or makes
// one when none is free, and gives it back when it ends. (Not thread-local data: a thread's
// first touch of that allocates a block whose failure the C library does not report; see
// core/base/worker_group.hpp.)
class ScratchPool {
 public:
  // A scratch with at least `ids` counters and `touched` places, given back on destruction.
  class Lease {
   public:
    Lease(ScratchPool& pool, std::size_t ids, std::size_t touched)
        : pool_(pool), scratch_(pool.take()) {
      if (scratch_->counts.size() < ids) scratch_->counts.resize(ids, 0);
      if (scratch_->touched.size() < touched) scratch_->touched.resize(touched);
    }
    ~Lease() { pool_.give_back(std::move(scratch_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    CountScratch& get() const noexcept { return *scratch_; }

   private:
    ScratchPool& pool_;
    std::unique_ptr<CountScratch> scratch_;
  };

 private:
  std::unique_ptr<CountScratch> take() {
    {
      const std::lock_guard lock(mutex_);
      if (!free_.empty()) {
        std::unique_ptr<CountScratch> scratch = std::move(free_.back());
        free_.pop_back();
        return scratch;
      }
    }
    return std::make_unique<CountScratch>();
  }

  // Keeps `scratch` for a later search, or drops it when there is no room to keep it.
  void give_back(std::unique_ptr<CountScratch> scratch) noexcept {
    const std::lock_guard lock(mutex_);
    try {
      free_.push_back(std::move(scratch));
    } catch (const std::bad_alloc&) {
    }
  }

  std::mutex mutex_;
  std::vector<std::unique_ptr<CountScratch>> free_;
};

ScratchPool& count_scratches() {
  static ScratchPool pool;
  return pool;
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

std::size_t trigram_set_size(std::string_view text) {
  return text_trigrams<false>(text).count;
}

TrigramIndex TrigramIndex::from_parts(TrigramPostings postings, TextList values) {
  std::vector<std::uint64_t> counts;
  counts.reserve(values.texts().size());
  for (const std::string& value : values.texts()) counts.push_back(trigram_set_size(value));
  return from_parts(std::move(postings), std::move(values), std::move(counts));
}

TrigramIndex TrigramIndex::from_parts(TrigramPostings postings, TextList values,
                                      std::vector<std::uint64_t> trigram_counts) {
  if (trigram_counts.size() != values.texts().size())
    return from_parts(std::move(postings), std::move(values));
  TrigramIndex index;
  index.postings_ = std::move(postings);
  index.values_ = std::move(values);
  index.trigram_counts_ = std::move(trigram_counts);
  index.decoded_ = true;
  return index;
}

TrigramIndex TrigramIndex::from_parts(TrigramPostings postings, TextList values,
                                      std::vector<std::uint64_t> trigram_counts,
                                      bool postings_exact) {
  TrigramIndex index =
      from_parts(std::move(postings), std::move(values), std::move(trigram_counts));
  index.checked_exact_.get_or_compute([&] { return postings_exact; });
  return index;
}

bool TrigramIndex::postings_exact() const {
  if (!decoded_) return filled_exact_;
  return checked_exact_.get_or_compute([&] { return check_postings(); });
}

TrigramSummary summarize_trigrams(std::string_view text) {
  const TextTrigrams t = text_trigrams<true>(text);
  return TrigramSummary{t.count, t.digest, t.own_lowercase};
}

PostingsTally tally_postings(const TrigramPostings& postings, std::size_t texts) {
  PostingsTally tally;
  tally.lists.assign(texts, 0);
  tally.digests.assign(texts, 0);
  for (const auto& [trigram, ids] : postings) {
    const std::uint64_t digest = trigram_digest(trigram);
    std::uint64_t next = 0;  // the least id the list may hold next
    for (const std::uint32_t id : ids) {
      if (id < next || id >= texts) {
        tally.in_order = false;
        return tally;
      }
      next = std::uint64_t{id} + 1;
      ++tally.lists[id];
      tally.digests[id] += digest;
    }
  }
  return tally;
}

bool postings_ascending(const TrigramPostings& postings) noexcept {
  for (const auto& [trigram, ids] : postings)
    if (std::adjacent_find(ids.begin(), ids.end(), std::greater_equal<>()) != ids.end())
      return false;
  return true;
}

void tally_postings_part(std::span<const TrigramPostings::value_type* const> entries,
                         std::size_t first, std::size_t last, PostingsTally& tally) noexcept {
  for (const TrigramPostings::value_type* entry : entries) {
    const IdList& ids = entry->second;
    const std::uint64_t digest = trigram_digest(entry->first);
    for (auto id = std::lower_bound(ids.begin(), ids.end(), first); id != ids.end() && *id < last;
         ++id) {
      ++tally.lists[*id];
      tally.digests[*id] += digest;
    }
  }
}

bool postings_match(const PostingsTally& tally, std::span<const std::uint64_t> counts,
                    std::span<const std::uint64_t> digests, bool all_lowercase) {
  if (!all_lowercase || !tally.in_order || counts.size() != tally.lists.size() ||
      digests.size() != tally.digests.size())
    return false;
  for (std::size_t id = 0; id < counts.size(); ++id)
    if (tally.lists[id] != counts[id] || tally.digests[id] != digests[id]) return false;
  return true;
}

// The postings are exact when every text is its own lower-case form and, for every id, the
// trigrams listing it have the count and the digest of its text's own windows, each list
// ascending (so no id twice in one list).
bool TrigramIndex::check_postings() const {
  const std::vector<std::string>& texts = values();
  const std::size_t n = texts.size();
  if (trigram_counts_.size() != n) return false;
  std::vector<std::uint64_t> digests(n, 0);
  for (std::size_t id = 0; id < n; ++id) {
    const TextTrigrams t = text_trigrams<true>(texts[id]);
    if (!t.own_lowercase || t.count != trigram_counts_[id]) return false;
    digests[id] = t.digest;
  }
  return postings_match(tally_postings(postings_, n), trigram_counts_, digests,
                        /*all_lowercase=*/true);
}

void TrigramIndex::reserve(std::size_t texts) {
  values_.to_change().reserve(texts);
  trigram_counts_.reserve(texts);
}

void TrigramIndex::shrink_to_fit() {
  shrink_lists(postings_);
}

std::uint32_t TrigramIndex::insert(std::string_view text) {
  std::vector<std::string>& values = values_.to_change();
  const auto id = static_cast<std::uint32_t>(values.size());
  filled_exact_ = postings_exact() && is_own_lowercase(text);
  decoded_ = false;
  checked_exact_.reset();
  values.emplace_back(text);
  const std::vector<Trigram> set = trigram_set(text);
  trigram_counts_.push_back(set.size());
  for (Trigram t : set) postings_[t].push_back(id);
  return id;
}

std::uint64_t edit_filter_need(const SharedTrigrams& shared, std::uint32_t max_distance) noexcept {
  if (!shared.query_lowercase) return 0;
  const std::uint64_t touched = std::uint64_t{max_distance} * shared.query_edit_windows;
  return shared.query_trigrams > touched ? shared.query_trigrams - touched : 0;
}

std::vector<TrigramHit> TrigramIndex::search(std::string_view query, double min_similarity) const {
  return hits(count_shared(query, min_similarity, std::nullopt), min_similarity);
}

namespace {

// The least count of shared trigrams that gives a similarity of at least `floor` against a
// query of `query_size` trigrams, when no text shares more trigrams than it has: the union is
// then at least query_size, and shared / union <= shared / query_size (division is monotonic in
// its divisor). query_size + 1 when no count does; at least 1 (ids sharing nothing are never
// hits).
std::uint64_t least_shared_for(double floor, std::size_t query_size) {
  const double q = static_cast<double>(query_size);
  for (std::size_t s = 1; s <= query_size; ++s)
    if (static_cast<double>(s) / q >= floor) return s;
  return query_size + 1;
}

}  // namespace

SharedTrigrams TrigramIndex::count_shared(std::string_view query, double min_similarity,
                                          std::optional<std::uint32_t> max_distance) const {
  SharedTrigrams out;
  const std::vector<Trigram> q = trigram_set(query);
  out.query_trigrams = q.size();
  out.query_lowercase = is_own_lowercase(query);
  std::uint32_t widest = 0;  // the longest character of the query, in bytes
  for (std::size_t i = 0; i < query.size();) {
    const std::size_t start = i;
    decode_utf8_at(query, i);
    widest = std::max(widest, static_cast<std::uint32_t>(i - start));
  }
  out.query_edit_windows = 2 + widest;
  if (q.empty() || postings_.empty()) return out;

  std::vector<const IdList*> lists;
  lists.reserve(q.size());
  for (Trigram t : q) {
    auto it = postings_.find(t);
    if (it != postings_.end() && !it->second.empty()) lists.push_back(&it->second);
  }
  if (lists.empty()) return out;

  // Which ids the callers need: with exact postings (every list ascending, no text sharing more
  // trigrams than it has), only those sharing at least `least` trigrams, the smaller of what a
  // trigram hit and an edit-distance hit need. An id sharing that many appears in at least one
  // of the m - least + 1 shortest lists, so those are counted in full and the longer ones only
  // probed for the ids found, where that is cheaper than reading them. Otherwise every id.
  std::uint64_t least = 1;
  if (postings_exact()) {
    least = least_shared_for(min_similarity, q.size());
    if (max_distance) {
      const std::uint64_t need = edit_filter_need(out, *max_distance);
      if (need > 0) least = std::min(least, need);
    }
    least = std::max<std::uint64_t>(least, 1);
    out.least_shared = least;
    if (least > lists.size()) return out;  // no id can share that many
    std::stable_sort(lists.begin(), lists.end(),
                     [](const IdList* a, const IdList* b) { return a->size() < b->size(); });
  }
  const std::size_t counted = lists.size() - static_cast<std::size_t>(least) + 1;
  std::size_t total = 0;
  for (std::size_t i = 0; i < counted; ++i) total += lists[i]->size();

  const std::size_t limit = values().size();
  auto check_id = [limit](std::uint32_t id) {
    if (id >= limit) [[unlikely]]
      throw InternalError("trigram posting id " + std::to_string(id) + " is not below the " +
                          std::to_string(limit) + " indexed texts");
  };

  // Shared trigrams are counted in a scratch's dense counters, one per id; every id met is
  // checked to be below the number of texts before its counter is touched. The scratch goes
  // back to the pool after `reset` has zeroed the counters this search touched.
  const ScratchPool::Lease lease(count_scratches(), limit, std::min(total, limit) + 1);
  CountScratch& scratch = lease.get();
  std::uint32_t* const counts = scratch.counts.data();
  std::uint32_t* const touched = scratch.touched.data();
  std::size_t distinct = 0;
  const struct Reset {
    std::uint32_t* counts;
    const std::uint32_t* touched;
    const std::size_t& distinct;
    ~Reset() {
      for (std::size_t i = 0; i < distinct; ++i) counts[touched[i]] = 0;
    }
  } reset{counts, touched, distinct};
  for (std::size_t i = 0; i < counted; ++i)
    for (const std::uint32_t id : *lists[i]) {
      check_id(id);
      touched[distinct] = id;
      distinct += counts[id]++ == 0;
    }
  // The longer lists: each probed by binary search for every id found, or read in full when
  // that is cheaper (ids first met there are not counted: they share too few).
  for (std::size_t i = counted; i < lists.size(); ++i) {
    const IdList& list = *lists[i];
    const std::size_t probes =
        distinct * (1 + static_cast<std::size_t>(std::bit_width(list.size())));
    if (probes < list.size()) {
      for (std::size_t t = 0; t < distinct; ++t)
        if (std::binary_search(list.begin(), list.end(), touched[t])) ++counts[touched[t]];
    } else {
      for (const std::uint32_t id : list) {
        check_id(id);
        counts[id] += counts[id] != 0;
      }
    }
  }
  out.entries.reserve(distinct);
  for (std::size_t t = 0; t < distinct; ++t) {
    const std::uint32_t shared = counts[touched[t]];
    if (shared >= least) out.entries.push_back(SharedTrigrams::Entry{touched[t], shared});
  }
  return out;
}

std::vector<TrigramHit> TrigramIndex::hits(const SharedTrigrams& shared, double min_similarity,
                                           ShortTexts short_texts) const {
  // A text of at most two characters lower-cases to at most 8 bytes, so it has at most 10
  // trigrams; only such ids need their text's length read.
  constexpr std::uint64_t kMostShortTextTrigrams = 10;
  // With exact postings no id shares more trigrams than it has, so an id sharing fewer than a
  // similarity of min_similarity needs is no hit, whatever its own size (which is not read).
  const std::uint64_t least =
      postings_exact() ? least_shared_for(min_similarity, shared.query_trigrams) : 0;
  std::vector<TrigramHit> out;
  const double query_size = static_cast<double>(shared.query_trigrams);
  for (const SharedTrigrams::Entry& e : shared.entries) {
    if (e.shared < least) continue;
    // Every id counted is below values().size() == trigram_counts_.size() (count_shared stops
    // at any other), so the cached size always applies.
    const std::uint64_t count = trigram_counts_[e.id];
    const double uni = static_cast<double>(count) + query_size - e.shared;
    if (uni == 0) continue;
    const double similarity = e.shared / uni;
    if (!(similarity >= min_similarity)) continue;  // a NaN floor keeps nothing
    if (short_texts == ShortTexts::kSkip && count <= kMostShortTextTrigrams &&
        utf8_length(values()[e.id]) < 3)
      continue;
    out.push_back(TrigramHit{e.id, similarity});
  }
  std::stable_sort(out.begin(), out.end(), [](const TrigramHit& a, const TrigramHit& b) {
    return a.similarity > b.similarity;
  });
  return out;
}

}  // namespace vk
