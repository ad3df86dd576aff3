#include "core/similarity/metrics.hpp"

#include <absl/strings/string_view.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "core/base/ascii.hpp"
#include "core/base/hash_table.hpp"
#include "core/base/utf8.hpp"
#include "core/normalize/initialism.hpp"
#include "core/phonetic/double_metaphone.hpp"
#include "core/phonetic/soundex.hpp"
#include "core/similarity/distance_kernels.hpp"
#include "core/unicode/unicode.hpp"

namespace vk {
namespace {

using detail::PackedTrigram;
using detail::PatternMatchVector;
using detail::ScratchArray;
using detail::Seq;
using detail::TrigramCount;

// ---- Reading one text ----------------------------------------------------------------------

struct TokenSummary {
  std::string_view first;
  std::string_view last;
  const std::string_view* distinct = nullptr;  // sorted byte-wise
  std::size_t distinct_count = 0;
  std::size_t count = 0;
};

template <class CharT>
PackedTrigram pack(CharT a, CharT b, CharT c) noexcept {
  return (static_cast<PackedTrigram>(a) << 42) | (static_cast<PackedTrigram>(b) << 21) |
         static_cast<PackedTrigram>(c);
}

CharTrigram unpack(PackedTrigram t) noexcept {
  constexpr PackedTrigram kMask = (PackedTrigram{1} << 21) - 1;
  return {static_cast<char32_t>(t >> 42), static_cast<char32_t>((t >> 21) & kMask),
          static_cast<char32_t>(t & kMask)};
}

// Open addressing over the distinct trigrams: slot (hash >> shift), then the following slots,
// each holding an index into the distinct list or kNoTrigram. At most half of the slots are
// used, so a probe ends after a slot or two.
inline constexpr std::uint32_t kNoTrigram = 0xFFFFFFFF;

inline std::size_t trigram_slot(PackedTrigram t, int shift) noexcept {
  return static_cast<std::size_t>((t * 0x9E3779B97F4A7C15ull) >> shift);
}

// Slots for up to `windows` distinct trigrams: a power of two, at least twice as many.
inline std::size_t trigram_slot_count(std::size_t windows) noexcept {
  return std::bit_ceil(std::max<std::size_t>(2 * windows, 2));
}

struct TrigramSummary {
  const TrigramCount* counts = nullptr;  // distinct trigrams in order of first occurrence
  std::size_t size = 0;
  double norm_squared = 0.0;  // sum of the squared counts
  const std::uint32_t* slots = nullptr;
  std::size_t slot_mask = 0;
  int shift = 64;

  double count_of(PackedTrigram t) const noexcept {
    for (std::size_t i = trigram_slot(t, shift);; i = (i + 1) & slot_mask) {
      const std::uint32_t at = slots[i];
      if (at == kNoTrigram) return 0.0;
      if (counts[at].trigram == t) return counts[at].count;
    }
  }
};

// The distinct trigrams of one text with their counts, in order of first occurrence, and an
// open-addressing index into them. A short text (up to kInlineWindows windows) is counted in
// arrays held inline, with at least twice as many slots as windows (as many as its bytes allow:
// sparser tables probe faster); a longer one in heap tables that grow with the distinct
// trigrams, so memory follows what the text holds, not its length. `bytes` is the text's byte
// length.
class TrigramCounter {
 public:
  template <class CharT>
  TrigramCounter(Seq<CharT> s, std::size_t bytes) {
    const std::size_t windows = s.size() < 3 ? 0 : s.size() - 2;
    if (windows <= kInlineWindows) {
      counts_ = inline_counts_.data();
      use_slots(inline_slots_.data(),
                trigram_slot_count(std::max(windows, std::min(bytes, kInlineWindows))));
    } else {
      heap_counts_.resize(kFirstHeapSlots / 2);
      heap_slots_.resize(kFirstHeapSlots);
      counts_ = heap_counts_.data();
      use_slots(heap_slots_.data(), kFirstHeapSlots);
    }
    for (std::size_t w = 0; w < windows; ++w) add(pack(s[w], s[w + 1], s[w + 2]));
  }
  TrigramCounter(const TrigramCounter&) = delete;
  TrigramCounter& operator=(const TrigramCounter&) = delete;

  TrigramSummary summary() const noexcept {
    TrigramSummary out;
    out.counts = counts_;
    out.size = distinct_;
    for (std::size_t k = 0; k < distinct_; ++k)
      out.norm_squared += counts_[k].count * counts_[k].count;
    out.slots = slots_;
    out.slot_mask = slot_mask_;
    out.shift = shift_;
    return out;
  }

 private:
  static constexpr std::size_t kInlineWindows = 256;
  static constexpr std::size_t kFirstHeapSlots = 1024;

  void use_slots(std::uint32_t* slots, std::size_t count) noexcept {
    slots_ = slots;
    slot_mask_ = count - 1;
    shift_ = 64 - std::countr_zero(count);
    std::fill(slots, slots + count, kNoTrigram);
  }

  void add(PackedTrigram t) {
    std::size_t i = trigram_slot(t, shift_);
    while (slots_[i] != kNoTrigram && counts_[slots_[i]].trigram != t) i = (i + 1) & slot_mask_;
    if (slots_[i] != kNoTrigram) {
      counts_[slots_[i]].count += 1.0;
      return;
    }
    // Only the heap tables fill up: the inline ones have a slot pair per window.
    if (2 * (distinct_ + 1) > slot_mask_ + 1) {
      grow();
      add(t);
      return;
    }
    slots_[i] = static_cast<std::uint32_t>(distinct_);
    counts_[distinct_++] = {t, 1.0};
  }

  void grow() {
    heap_counts_.resize(heap_slots_.size());
    heap_slots_.assign(2 * heap_slots_.size(), kNoTrigram);
    counts_ = heap_counts_.data();
    use_slots(heap_slots_.data(), heap_slots_.size());
    for (std::size_t k = 0; k < distinct_; ++k) {
      std::size_t i = trigram_slot(counts_[k].trigram, shift_);
      while (slots_[i] != kNoTrigram) i = (i + 1) & slot_mask_;
      slots_[i] = static_cast<std::uint32_t>(k);
    }
  }

  std::array<TrigramCount, kInlineWindows> inline_counts_;
  std::array<std::uint32_t, 2 * kInlineWindows> inline_slots_;
  std::vector<TrigramCount> heap_counts_;
  std::vector<std::uint32_t> heap_slots_;
  TrigramCount* counts_ = nullptr;
  std::uint32_t* slots_ = nullptr;
  std::size_t slot_mask_ = 0;
  int shift_ = 64;
  std::size_t distinct_ = 0;
};

// The number of scalar values and of tokens of a text, read once before a long text is
// decoded, so that its buffers are sized by what it holds.
struct TextCounts {
  std::size_t code_points = 0;
  std::size_t tokens = 0;
};

TextCounts count_text(std::string_view text, bool ascii) {
  TextCounts out;
  bool in_token = false;
  for (std::size_t i = 0; i < text.size();) {
    bool space;
    if (ascii) {
      space = is_ascii_white_space(static_cast<unsigned char>(text[i++]));
    } else {
      space = unicode::is_white_space(decode_utf8_at(text, i));
    }
    ++out.code_points;
    out.tokens += !space && !in_token;
    in_token = !space;
  }
  return out;
}

// One text read once: its code points (left as bytes when the text is ASCII), its tokens and
// its trigram counts, in scratch that stays on the stack for short texts. Longer texts are
// counted first and take heap buffers of those sizes.
class TextReader {
 public:
  explicit TextReader(std::string_view text) : TextReader(text, is_ascii(text)) {}

  bool ascii() const noexcept { return ascii_; }
  std::size_t length() const noexcept { return length_; }
  Seq<unsigned char> bytes() const noexcept {
    return {reinterpret_cast<const unsigned char*>(text_.data()), text_.size()};
  }
  // For an ASCII text the bytes are widened on first use (a long one into a buffer of its own).
  Seq<char32_t> code_points() {
    if (ascii_ && !widened_) {
      char32_t* out = code_points_.data();
      if (text_.size() > kShortText) {
        widened_long_.resize(text_.size());
        out = widened_long_.data();
      }
      std::copy(text_.begin(), text_.end(), out);
      widened_ = true;
    }
    return {widened_long_.empty() ? code_points_.data() : widened_long_.data(), length_};
  }
  const TokenSummary& tokens() const noexcept { return token_summary_; }
  const TrigramSummary& trigrams() const noexcept { return trigram_summary_; }

 private:
  static constexpr std::size_t kShortText = 256;  // bytes read without counting first

  TextReader(std::string_view text, bool ascii)
      : TextReader(text, ascii,
                   text.size() <= kShortText ? TextCounts{text.size(), text.size() / 2 + 1}
                                             : count_text(text, ascii)) {}

  TextReader(std::string_view text, bool ascii, TextCounts counts)
      : text_(text),
        ascii_(ascii),
        code_points_(ascii && text.size() > kShortText ? 0 : counts.code_points),
        tokens_(counts.tokens) {
    if (ascii_) {
      length_ = text.size();
      read_ascii_tokens();
      trigrams_.emplace(bytes(), text.size());
    } else {
      read_code_points_and_tokens();
      trigrams_.emplace(code_points(), text.size());
    }
    trigram_summary_ = trigrams_->summary();
    summarise_tokens();
  }

  void read_ascii_tokens() {
    std::size_t i = 0;
    const std::size_t n = text_.size();
    while (i < n) {
      while (i < n && is_ascii_white_space(static_cast<unsigned char>(text_[i]))) ++i;
      const std::size_t start = i;
      while (i < n && !is_ascii_white_space(static_cast<unsigned char>(text_[i]))) ++i;
      if (i > start) tokens_[token_count_++] = text_.substr(start, i - start);
    }
  }

  void read_code_points_and_tokens() {
    std::size_t i = 0;
    std::size_t token_start = 0;
    bool in_token = false;
    while (i < text_.size()) {
      const std::size_t at = i;
      const char32_t c = decode_utf8_at(text_, i);
      code_points_[length_++] = c;
      const bool space = unicode::is_white_space(c);
      if (space && in_token) {
        tokens_[token_count_++] = text_.substr(token_start, at - token_start);
        in_token = false;
      } else if (!space && !in_token) {
        token_start = at;
        in_token = true;
      }
    }
    if (in_token) tokens_[token_count_++] = text_.substr(token_start);
  }

  void summarise_tokens() {
    TokenSummary& s = token_summary_;
    s.count = token_count_;
    if (token_count_ == 0) return;
    s.first = tokens_[0];
    s.last = tokens_[token_count_ - 1];
    std::string_view* begin = tokens_.data();
    std::string_view* end = begin + token_count_;
    // A long text repeats a small vocabulary many times over: its repeats go through a hash set
    // first, so the sort sees each token once.
    constexpr std::size_t kSortWhole = 1024;
    if (token_count_ > kSortWhole) {
      HashSet<absl::string_view> seen;
      end = std::remove_if(begin, end, [&](std::string_view t) {
        return !seen.insert(absl::string_view(t.data(), t.size())).second;
      });
    }
    std::sort(begin, end);
    s.distinct = begin;
    s.distinct_count = static_cast<std::size_t>(std::unique(begin, end) - begin);
  }

  std::string_view text_;
  bool ascii_;
  bool widened_ = false;
  std::size_t length_ = 0;
  ScratchArray<char32_t, 256> code_points_;
  std::vector<char32_t> widened_long_;
  ScratchArray<std::string_view, 64> tokens_;
  std::size_t token_count_ = 0;
  std::optional<TrigramCounter> trigrams_;
  TokenSummary token_summary_;
  TrigramSummary trigram_summary_;
};

// ---- Measures over summaries ---------------------------------------------------------------

double token_overlap_of(const TokenSummary& a, const TokenSummary& b) noexcept {
  if (a.count == 0 || b.count == 0) return 0.0;
  double positional = 0.0;
  if (a.first == b.first) positional += 0.3;
  if (a.last == b.last) positional += 0.7;
  std::size_t shared = 0;
  // A short text against a long one: each of the few tokens is looked up among the many.
  constexpr std::size_t kSearchRatio = 16;
  const TokenSummary& fewer = a.distinct_count <= b.distinct_count ? a : b;
  const TokenSummary& more = a.distinct_count <= b.distinct_count ? b : a;
  const bool search = fewer.distinct_count * kSearchRatio < more.distinct_count;
  for (std::size_t i = 0; search && i < fewer.distinct_count; ++i) {
    shared +=
        std::binary_search(more.distinct, more.distinct + more.distinct_count, fewer.distinct[i]);
  }
  for (std::size_t i = 0, j = 0; !search && i < a.distinct_count && j < b.distinct_count;) {
    const int order = a.distinct[i].compare(b.distinct[j]);
    if (order == 0) {
      ++shared;
      ++i;
      ++j;
    } else if (order < 0) {
      ++i;
    } else {
      ++j;
    }
  }
  const double dice =
      2.0 * static_cast<double>(shared) / static_cast<double>(a.distinct_count + b.distinct_count);
  return std::max(positional, dice);
}

// Calls f(count in a, count in b) for each shared trigram, walking the smaller collection and
// probing the larger one.
template <class F>
void for_each_shared_trigram(const TrigramSummary& a, const TrigramSummary& b, F&& f) {
  if (a.size <= b.size) {
    for (std::size_t i = 0; i < a.size; ++i) {
      const double count = b.count_of(a.counts[i].trigram);
      if (count != 0.0) f(a.counts[i].count, count);
    }
  } else {
    for (std::size_t j = 0; j < b.size; ++j) {
      const double count = a.count_of(b.counts[j].trigram);
      if (count != 0.0) f(count, b.counts[j].count);
    }
  }
}

struct TrigramScores {
  double jaccard = 0.0;  // the `trigram` metric
  double cosine = 0.0;   // the `ngram_cosine` metric
};

// Both trigram measures from one walk over the shared trigrams.
TrigramScores trigram_scores(const TrigramSummary& a, const TrigramSummary& b, bool equal) {
  if (a.size == 0 && b.size == 0) return equal ? TrigramScores{1.0, 1.0} : TrigramScores{};
  if (a.size == 0 || b.size == 0) return {};
  std::size_t shared = 0;
  double dot = 0.0;
  for_each_shared_trigram(a, b, [&](double ca, double cb) {
    ++shared;
    dot += ca * cb;
  });
  TrigramScores out;
  out.jaccard = static_cast<double>(shared) / static_cast<double>(a.size + b.size - shared);
  // The product of the two roots, not the root of the product.
  const double denominator = std::sqrt(b.norm_squared) * std::sqrt(a.norm_squared);
  out.cosine = denominator == 0.0 ? 0.0 : std::clamp(dot / denominator, 0.0, 1.0);
  return out;
}

double phonetic_of(std::string_view query_primary, std::string_view query_alternate,
                   const DoubleMetaphoneCodes& candidate) {
  if (query_primary == candidate.primary) return 1.0;
  if (query_primary == candidate.alternate || query_alternate == candidate.primary) return 0.5;
  return 0.0;
}

double soundex_of(std::string_view a, std::string_view b) noexcept {
  if (a.empty() || b.empty()) return 0.0;
  return a == b ? 1.0 : 0.0;
}

double ratio(std::size_t part, std::size_t longest) noexcept {
  return static_cast<double>(part) / static_cast<double>(longest);
}

template <class C1, class C2>
double prefix_suffix_of(Seq<C1> a, Seq<C2> b, bool equal) noexcept {
  if (equal) return 1.0;
  const std::size_t shorter = std::min(a.size(), b.size());
  const std::size_t p = detail::common_prefix(a, b);
  std::size_t s = 0;
  while (s < shorter - p &&
         static_cast<char32_t>(a[a.size() - 1 - s]) == static_cast<char32_t>(b[b.size() - 1 - s])) {
    ++s;
  }
  return static_cast<double>(p + s) / static_cast<double>(2 * std::max(a.size(), b.size()));
}

// The measures that look at the two character sequences. `masks` indexes q when q has 1 to 64
// elements, else it is null. `jaro_winkler(q, c)` gives detail::jaro_winkler_similarity's
// result.
template <class C1, class C2, class Jaro>
void sequence_measures(Seq<C1> q, Seq<C2> c, const PatternMatchVector* masks, bool equal,
                       MetricVector& out, Jaro&& jaro_winkler) {
  if (equal) {  // two empty texts included
    out.levenshtein = out.jaro_winkler = out.damerau_levenshtein = out.lcs_ratio = 1.0;
    out.prefix_suffix = 1.0;
    return;
  }
  const std::size_t longest = std::max(q.size(), c.size());
  const std::size_t shortest = std::min(q.size(), c.size());
  std::size_t lev = 0;
  std::size_t lcs = 0;
  std::size_t damerau = 0;
  if (masks != nullptr) {
    lcs = c.empty() ? 0 : detail::lcs_hyyro2004(*masks, q.size(), c);
    // The distance is at least the difference of the lengths, and when the shorter text is a
    // subsequence of the longer one, deleting the rest attains it: no need to read on.
    lev = lcs == shortest ? longest - shortest : detail::levenshtein_hyyro2003(*masks, q.size(), c);
    // Damerau-Levenshtein lies between the difference of the lengths and Levenshtein (and is
    // at least 1 for different texts): where those meet it is settled.
    damerau = lev <= 1 || lev == longest - shortest
                  ? lev
                  : detail::damerau_bit_parallel(*masks, q.size(), c);
  } else {
    lev = detail::levenshtein_distance(q, c);
    lcs = detail::lcs_length(q, c);
    damerau = detail::damerau_levenshtein_distance(q, c, lev);
  }
  out.levenshtein = 1.0 - ratio(lev, longest);
  out.jaro_winkler = jaro_winkler(q, c);
  out.damerau_levenshtein = 1.0 - ratio(damerau, longest);
  out.lcs_ratio = ratio(lcs, longest);
  out.prefix_suffix = prefix_suffix_of(q, c, false);
}

constexpr auto kJaroWinkler = [](auto q, auto c) { return detail::jaro_winkler_similarity(q, c); };

// Jaro's counts of a (the query) against b, a prepared candidate of more than 64 elements whose
// characters stand first and last at `places`: the same greedy matching as
// detail::jaro_counts_plain (each element of a, in order, takes the lowest unmatched equal
// element of b inside its window), without a flag per element of b. The elements of b equal to
// c that an earlier element of a took lie at increasing positions, and every one below the last
// of them is taken or below the window (whose start never falls); so the lowest unmatched one in
// the window is the first from the window's start, the place after c's last match and c's first
// place on, and is sought only up to the window's end and c's last place.
template <class C1, class C2, class Place>
detail::JaroCounts jaro_counts_prepared(Seq<C1> a, Seq<C2> b, const std::vector<Place>& places) {
  const std::size_t w = detail::jaro_window(a.size(), b.size());
  const std::size_t nb = b.size();
  HashMap<char32_t, std::size_t> next_free;  // per character: the place after its last match
  std::vector<std::size_t> taken;
  std::vector<char32_t> a_chars;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::size_t lo = i > w ? i - w : 0;
    if (lo >= nb) break;
    const std::size_t hi = std::min(i + w, nb - 1);
    const auto c = static_cast<char32_t>(a[i]);
    const auto place = std::lower_bound(places.begin(), places.end(), c,
                                        [](const Place& p, char32_t x) { return p.c < x; });
    if (place == places.end() || place->c != c) continue;
    const auto free = next_free.find(c);
    const std::size_t from =
        std::max({lo, place->first, free == next_free.end() ? std::size_t{0} : free->second});
    const std::size_t to = std::min(hi, place->last);
    if (from > to) continue;
    std::size_t at = from;
    if constexpr (sizeof(C2) == 1) {
      const void* found = std::memchr(b.data() + from, static_cast<int>(c), to - from + 1);
      if (found == nullptr) continue;
      at = static_cast<std::size_t>(static_cast<const C2*>(found) - b.data());
    } else {
      const auto found = std::find(b.begin() + static_cast<std::ptrdiff_t>(from),
                                   b.begin() + static_cast<std::ptrdiff_t>(to) + 1, c);
      if (found == b.begin() + static_cast<std::ptrdiff_t>(to) + 1) continue;
      at = static_cast<std::size_t>(found - b.begin());
    }
    next_free.insert_or_assign(c, at + 1);
    taken.push_back(at);
    a_chars.push_back(c);
  }
  std::vector<std::size_t> order(taken);
  std::sort(order.begin(), order.end());
  std::size_t mismatched = 0;
  for (std::size_t k = 0; k < order.size(); ++k)
    mismatched += static_cast<char32_t>(b[order[k]]) != a_chars[k];
  return {taken.size(), mismatched / 2};
}

// What a prepared side keeps of a reader's tokens and trigrams, and the summaries read back.
detail::HeldText hold(const TextReader& reader) {
  const TokenSummary& tokens = reader.tokens();
  const TrigramSummary& trigrams = reader.trigrams();
  detail::HeldText held;
  held.first_token = tokens.first;
  held.last_token = tokens.last;
  held.token_count = tokens.count;
  held.distinct_tokens.assign(tokens.distinct, tokens.distinct + tokens.distinct_count);
  held.trigrams.assign(trigrams.counts, trigrams.counts + trigrams.size);
  held.trigram_slots.assign(trigrams.slots, trigrams.slots + trigrams.slot_mask + 1);
  held.trigram_norm_squared = trigrams.norm_squared;
  return held;
}

TokenSummary token_summary(const detail::HeldText& held) noexcept {
  return {held.first_token, held.last_token, held.distinct_tokens.data(),
          held.distinct_tokens.size(), held.token_count};
}

TrigramSummary trigram_summary(const detail::HeldText& held) noexcept {
  const std::vector<std::uint32_t>& slots = held.trigram_slots;
  return {held.trigrams.data(), held.trigrams.size(), held.trigram_norm_squared,
          slots.data(),         slots.size() - 1,     64 - std::countr_zero(slots.size())};
}

}  // namespace

// ---- PreparedQuery ---------------------------------------------------------------------------

PreparedQuery::PreparedQuery(std::string_view query)
    : text_(new char[query.size() + 1]), size_(query.size()) {
  std::copy(query.begin(), query.end(), text_.get());
  const std::string_view text = this->text();
  TextReader reader(text);
  ascii_ = reader.ascii();
  if (ascii_) {
    code_points_.assign(text.begin(), text.end());
  } else {
    const Seq<char32_t> cps = reader.code_points();
    code_points_.assign(cps.begin(), cps.end());
  }
  if (!code_points_.empty() && code_points_.size() <= detail::kBitParallelMax) {
    masks_ = std::make_unique<PatternMatchVector>(
        Seq<char32_t>(code_points_.data(), code_points_.size()));
  }
  held_ = hold(reader);
  if (held_.token_count != 0) {
    DoubleMetaphoneCodes codes = double_metaphone(held_.last_token);
    phonetic_primary_ = std::move(codes.primary);
    phonetic_alternate_ = std::move(codes.alternate);
  }
  soundex_ = soundex_code(text);
  initialism_keys_ = query_initialism_keys(text);
}

PreparedQuery::~PreparedQuery() = default;
PreparedQuery::PreparedQuery(PreparedQuery&&) noexcept = default;
PreparedQuery& PreparedQuery::operator=(PreparedQuery&&) noexcept = default;

// ---- compute_metrics ---------------------------------------------------------------------------

MetricVector compute_metrics(const PreparedQuery& query, std::string_view candidate) {
  MetricVector out;
  const std::string_view text = query.text();
  const bool equal = text == candidate;
  out.exact = equal ? 1.0 : 0.0;

  TextReader reader(candidate);
  if (query.ascii_ && reader.ascii()) {
    const Seq<unsigned char> q(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    sequence_measures(q, reader.bytes(), query.masks_.get(), equal, out, kJaroWinkler);
  } else {
    const Seq<char32_t> q(query.code_points_.data(), query.code_points_.size());
    sequence_measures(q, reader.code_points(), query.masks_.get(), equal, out, kJaroWinkler);
  }

  const TokenSummary& candidate_tokens = reader.tokens();
  out.token_overlap = token_overlap_of(token_summary(query.held_), candidate_tokens);

  const TrigramScores trigrams =
      trigram_scores(trigram_summary(query.held_), reader.trigrams(), equal);
  out.trigram = trigrams.jaccard;
  out.ngram_cosine = trigrams.cosine;

  if (query.held_.token_count != 0 && candidate_tokens.count != 0) {
    // Equal last tokens have equal codes; only different ones need coding.
    out.phonetic = query.held_.last_token == candidate_tokens.last
                       ? 1.0
                       : phonetic_of(query.phonetic_primary_, query.phonetic_alternate_,
                                     double_metaphone(candidate_tokens.last));
  }
  if (!query.soundex_.empty()) {
    out.soundex = equal ? 1.0 : soundex_of(query.soundex_, soundex_code(candidate));
  }
  if (!query.initialism_keys_.empty()) {
    out.initialism = initialism_metric(query.initialism_keys_, candidate) ? 1.0 : 0.0;
  }
  return out;
}

MetricVector compute_metrics(std::string_view query, std::string_view candidate) {
  return compute_metrics(PreparedQuery(query), candidate);
}

// ---- PreparedCandidate -----------------------------------------------------------------------

PreparedCandidate::PreparedCandidate(std::string_view candidate) : text_(candidate) {
  TextReader reader(candidate);
  ascii_ = reader.ascii();
  if (!ascii_) {
    const Seq<char32_t> cps = reader.code_points();
    code_points_.assign(cps.begin(), cps.end());
  }
  held_ = hold(reader);
  if (held_.token_count != 0) phonetic_ = double_metaphone(held_.last_token);
  soundex_ = soundex_code(candidate);
  initials_ = InitialsHead(candidate);
  // Where each character first and last stands.
  const auto record = [&](auto chars) {
    HashMap<char32_t, std::size_t> index;
    for (std::size_t i = 0; i < chars.size(); ++i) {
      const auto c = static_cast<char32_t>(chars[i]);
      const auto [it, added] = index.try_emplace(c, places_.size());
      if (added) {
        places_.push_back(Place{c, i, i});
      } else {
        places_[it->second].last = i;
      }
    }
  };
  if (ascii_) {
    record(reader.bytes());
  } else {
    record(Seq<char32_t>(code_points_.data(), code_points_.size()));
  }
  std::sort(places_.begin(), places_.end(),
            [](const Place& a, const Place& b) { return a.c < b.c; });
}

PreparedCandidate::~PreparedCandidate() = default;

MetricVector compute_metrics(const PreparedQuery& query, const PreparedCandidate& candidate) {
  MetricVector out;
  const std::string_view text = query.text();
  const std::string_view other = candidate.text_;
  const bool equal = text == other;
  out.exact = equal ? 1.0 : 0.0;

  const auto jaro_winkler = [&](auto q, auto c) {
    if (q.empty() || c.size() <= detail::kBitParallelMax) {
      return detail::jaro_winkler_similarity(q, c);
    }
    return detail::jaro_winkler_from_counts(jaro_counts_prepared(q, c, candidate.places_), q, c);
  };
  const Seq<unsigned char> c_bytes(reinterpret_cast<const unsigned char*>(other.data()),
                                   other.size());
  const Seq<char32_t> q_chars(query.code_points_.data(), query.code_points_.size());
  if (query.ascii_ && candidate.ascii_) {
    const Seq<unsigned char> q(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    sequence_measures(q, c_bytes, query.masks_.get(), equal, out, jaro_winkler);
  } else if (candidate.ascii_) {
    // Compared as scalar values: an ASCII byte is its own.
    sequence_measures(q_chars, c_bytes, query.masks_.get(), equal, out, jaro_winkler);
  } else {
    const Seq<char32_t> c(candidate.code_points_.data(), candidate.code_points_.size());
    sequence_measures(q_chars, c, query.masks_.get(), equal, out, jaro_winkler);
  }

  out.token_overlap = token_overlap_of(token_summary(query.held_), token_summary(candidate.held_));

  const TrigramScores trigrams =
      trigram_scores(trigram_summary(query.held_), trigram_summary(candidate.held_), equal);
  out.trigram = trigrams.jaccard;
  out.ngram_cosine = trigrams.cosine;

  if (query.held_.token_count != 0 && candidate.held_.token_count != 0) {
    out.phonetic =
        query.held_.last_token == candidate.held_.last_token
            ? 1.0
            : phonetic_of(query.phonetic_primary_, query.phonetic_alternate_, candidate.phonetic_);
  }
  if (!query.soundex_.empty()) {
    out.soundex = equal ? 1.0 : soundex_of(query.soundex_, candidate.soundex_);
  }
  if (!query.initialism_keys_.empty()) {
    const auto is_key = [&](const std::string& key) {
      return candidate.initials_.has_key(key, other);
    };
    out.initialism =
        std::any_of(query.initialism_keys_.begin(), query.initialism_keys_.end(), is_key) ? 1.0
                                                                                          : 0.0;
  }
  return out;
}

// ---- The measures one at a time ------------------------------------------------------------

HashSet<CharTrigram> char_trigram_set(std::string_view text) {
  TextReader reader(text);
  const TrigramSummary& t = reader.trigrams();
  HashSet<CharTrigram> out;
  out.reserve(t.size);
  for (std::size_t i = 0; i < t.size; ++i) out.insert(unpack(t.counts[i].trigram));
  return out;
}

HashMap<CharTrigram, double> char_trigram_counts(std::string_view text) {
  TextReader reader(text);
  const TrigramSummary& t = reader.trigrams();
  HashMap<CharTrigram, double> out;
  out.reserve(t.size);
  for (std::size_t i = 0; i < t.size; ++i)
    out.emplace(unpack(t.counts[i].trigram), t.counts[i].count);
  return out;
}

double token_overlap(std::string_view a, std::string_view b) {
  TextReader ra(a);
  TextReader rb(b);
  return token_overlap_of(ra.tokens(), rb.tokens());
}

double trigram_similarity(std::string_view a, std::string_view b) {
  TextReader ra(a);
  TextReader rb(b);
  return trigram_scores(ra.trigrams(), rb.trigrams(), a == b).jaccard;
}

double ngram_cosine(std::string_view a, std::string_view b) {
  TextReader ra(a);
  TextReader rb(b);
  return trigram_scores(ra.trigrams(), rb.trigrams(), a == b).cosine;
}

double phonetic_similarity(std::string_view a, std::string_view b) {
  TextReader ra(a);
  TextReader rb(b);
  if (ra.tokens().count == 0 || rb.tokens().count == 0) return 0.0;
  const DoubleMetaphoneCodes codes = double_metaphone(ra.tokens().last);
  return phonetic_of(codes.primary, codes.alternate, double_metaphone(rb.tokens().last));
}

double soundex_similarity(std::string_view a, std::string_view b) {
  return soundex_of(soundex_code(a), soundex_code(b));
}

double lcs_ratio(std::string_view a, std::string_view b) {
  TextReader ra(a);
  TextReader rb(b);
  const std::size_t longest = std::max(ra.length(), rb.length());
  if (longest == 0) return 1.0;
  const std::size_t lcs = ra.ascii() && rb.ascii()
                              ? detail::lcs_length(ra.bytes(), rb.bytes())
                              : detail::lcs_length(ra.code_points(), rb.code_points());
  return ratio(lcs, longest);
}

double prefix_suffix_similarity(std::string_view a, std::string_view b) {
  TextReader ra(a);
  TextReader rb(b);
  if (ra.ascii() && rb.ascii()) return prefix_suffix_of(ra.bytes(), rb.bytes(), a == b);
  return prefix_suffix_of(ra.code_points(), rb.code_points(), a == b);
}

}  // namespace vk
