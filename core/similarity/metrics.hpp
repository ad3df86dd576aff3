// core/similarity/metrics.hpp
//
// The twelve similarity measures of a query against a candidate. Both texts are taken as they
// are (resolvers pass normal forms; nothing is normalised here). Every measure lies in [0, 1].
// Lengths and positions count Unicode scalar values; equality of texts and tokens is byte
// equality. Tokens are the maximal runs of non-White_Space characters.
//
//   exact                1 when the texts are byte-equal
//   levenshtein          1 - d / max length (1 when both are empty)
//   jaro_winkler         Jaro-Winkler, boost scale 0.1 over at most 4 prefix characters, only
//                        when the Jaro similarity exceeds 0.7
//   token_overlap        max(positional, Dice): positional is 0.3 for equal first tokens plus
//                        0.7 for equal last tokens; Dice is 2|A∩B| / (|A| + |B|) over the sets
//                        of distinct tokens; 0 when either text has no token
//   trigram              Jaccard of the character-trigram sets (windows of three code points,
//                        no padding); both sets empty: 1 if the texts are equal, else 0
//   phonetic             Double Metaphone of the last tokens: 1 for equal primaries, 0.5 when
//                        one primary equals the other's alternate, else 0 (0 without tokens)
//   soundex              1 when both whole texts have the same non-empty Soundex code
//   initialism           1 when a query initialism key is among the candidate's keys
//   damerau_levenshtein  1 - d / max length with the unrestricted Damerau-Levenshtein distance
//   lcs_ratio            longest common subsequence / max length (1 when both are empty)
//   ngram_cosine         dot / (sqrt(nb) * sqrt(na)) of the trigram count vectors, clamped to
//                        [0, 1]; the product of two roots, so "abcd" against itself gives
//                        0.9999999999999998; both empty: 1 if the texts are equal, else 0
//   prefix_suffix        (common prefix + common suffix) / (2 * max length), the suffix limited
//                        so that the two never overlap in the shorter text; 1 when equal
//
// A resolve scores one query against many candidates, so the query side is prepared once
// (PreparedQuery: code points, tokens, trigram counts, last-token codes, Soundex code,
// initialism keys, bit masks for the distances) and each candidate is then decoded, tokenised
// and cut into trigrams in one reading, in stack scratch when it is short (up to 256 bytes) and
// otherwise in buffers sized by what it holds (its scalar values, its tokens, its distinct
// trigrams), never by a multiple of its bytes. For a query of at most 64 characters the
// longest common subsequence is found first and stops once it spans the query; when it does,
// the two edit distances are the difference of the lengths and are not computed.
//
// A candidate that many queries meet (a resolver's long text, core/scoring/long_texts.hpp) is
// read once as well (PreparedCandidate: its code points when it is not ASCII, tokens, trigram
// counts, last-token codes, Soundex code, the head of its initials, and where each character
// first and last stands). A comparison with it then reads the text only where a sequence
// measure must: the longest common subsequence until it spans the query, the edit distances
// when it does not, the common prefix and suffix, and Jaro's matches, each found from the
// previous match of its character onwards (not by a window of flags over the whole text). Its
// results equal those of compute_metrics with the text (tests/cpp compares them).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/hash_table.hpp"
#include "core/normalize/initialism.hpp"
#include "core/phonetic/double_metaphone.hpp"

namespace vk {

namespace detail {
class PatternMatchVector;
}  // namespace detail

class PreparedCandidate;

inline constexpr std::size_t kMetricCount = 12;

// The metrics in vector order. This is the one place that fixes the order: the names (also the
// keys reported for each metric) and the members of any record with one double per metric,
// such as MetricVector and the weights of the raw score.
inline constexpr auto kMetricNames = std::to_array<std::string_view>(
    {"exact", "levenshtein", "jaro_winkler", "token_overlap", "trigram", "phonetic", "soundex",
     "initialism", "damerau_levenshtein", "lcs_ratio", "ngram_cosine", "prefix_suffix"});
static_assert(kMetricNames.size() == kMetricCount);

template <class Record>
constexpr std::array<double Record::*, kMetricCount> metric_members() noexcept {
  return {&Record::exact,         &Record::levenshtein,  &Record::jaro_winkler,
          &Record::token_overlap, &Record::trigram,      &Record::phonetic,
          &Record::soundex,       &Record::initialism,   &Record::damerau_levenshtein,
          &Record::lcs_ratio,     &Record::ngram_cosine, &Record::prefix_suffix};
}

// The twelve members of `record` in metric order.
template <class Record>
constexpr std::array<double, kMetricCount> metric_values(const Record& record) noexcept {
  std::array<double, kMetricCount> out{};
  constexpr auto members = metric_members<Record>();
  for (std::size_t i = 0; i < kMetricCount; ++i) out[i] = record.*members[i];
  return out;
}

struct MetricVector {
  double exact = 0.0;
  double levenshtein = 0.0;
  double jaro_winkler = 0.0;
  double token_overlap = 0.0;
  double trigram = 0.0;
  double phonetic = 0.0;
  double soundex = 0.0;
  double initialism = 0.0;
  double damerau_levenshtein = 0.0;
  double lcs_ratio = 0.0;
  double ngram_cosine = 0.0;
  double prefix_suffix = 0.0;

  // The twelve values in the order of kMetricNames.
  std::array<double, kMetricCount> values() const noexcept { return metric_values(*this); }
  static MetricVector from_values(const std::array<double, kMetricCount>& v) noexcept {
    MetricVector m;
    constexpr auto members = metric_members<MetricVector>();
    for (std::size_t i = 0; i < kMetricCount; ++i) m.*members[i] = v[i];
    return m;
  }

  friend bool operator==(const MetricVector&, const MetricVector&) = default;
};

namespace detail {

// Three code points packed into 63 bits (21 bits each).
using PackedTrigram = std::uint64_t;

struct TrigramCount {
  PackedTrigram trigram;
  double count;
};

// What both prepared sides keep of a text's tokens and trigrams (views into the text).
struct HeldText {
  std::string_view first_token;
  std::string_view last_token;
  std::size_t token_count = 0;
  std::vector<std::string_view> distinct_tokens;  // sorted byte-wise
  std::vector<TrigramCount> trigrams;             // distinct, in order of first occurrence
  std::vector<std::uint32_t> trigram_slots;       // open-addressing index into trigrams
  double trigram_norm_squared = 0.0;              // sum of the squared counts
};

}  // namespace detail

// The query side of compute_metrics, computed once. Holds its own copy of the text. Immutable
// after construction, so one prepared query may be used from several threads.
class PreparedQuery {
 public:
  explicit PreparedQuery(std::string_view query);
  ~PreparedQuery();
  PreparedQuery(PreparedQuery&&) noexcept;
  PreparedQuery& operator=(PreparedQuery&&) noexcept;
  PreparedQuery(const PreparedQuery&) = delete;
  PreparedQuery& operator=(const PreparedQuery&) = delete;

  std::string_view text() const noexcept { return {text_.get(), size_}; }

 private:
  friend MetricVector compute_metrics(const PreparedQuery& query, std::string_view candidate);
  friend MetricVector compute_metrics(const PreparedQuery& query,
                                      const PreparedCandidate& candidate);

  // The text lives in a heap block that does not move with the object, so the token views
  // below stay valid when a PreparedQuery is moved.
  std::unique_ptr<char[]> text_;
  std::size_t size_ = 0;
  bool ascii_ = true;
  std::u32string code_points_;
  // Bit masks of the code points, set when there are 1 to 64 of them.
  std::unique_ptr<detail::PatternMatchVector> masks_;
  detail::HeldText held_;
  std::string phonetic_primary_;
  std::string phonetic_alternate_;
  std::string soundex_;
  std::vector<std::string> initialism_keys_;  // query_initialism_keys of the text
};

// The candidate side of compute_metrics, computed once. Views the text, which must outlive it;
// immutable after construction, so it may be read from several threads.
class PreparedCandidate {
 public:
  explicit PreparedCandidate(std::string_view candidate);
  ~PreparedCandidate();
  PreparedCandidate(const PreparedCandidate&) = delete;
  PreparedCandidate& operator=(const PreparedCandidate&) = delete;

 private:
  friend MetricVector compute_metrics(const PreparedQuery& query,
                                      const PreparedCandidate& candidate);

  // Where a character first and last stands (code point positions).
  struct Place {
    char32_t c;
    std::size_t first;
    std::size_t last;
  };

  std::string_view text_;
  bool ascii_ = true;
  std::u32string code_points_;  // only for a text that is not ASCII
  detail::HeldText held_;
  DoubleMetaphoneCodes phonetic_;  // of the last token
  std::string soundex_;
  InitialsHead initials_;
  std::vector<Place> places_;  // sorted by character
};

MetricVector compute_metrics(const PreparedQuery& query, std::string_view candidate);

// Same result as compute_metrics(query, text) with the text the candidate was made from.
MetricVector compute_metrics(const PreparedQuery& query, const PreparedCandidate& candidate);

// Same result as compute_metrics(PreparedQuery(query), candidate).
MetricVector compute_metrics(std::string_view query, std::string_view candidate);

// ---- The measures one at a time ------------------------------------------------------------

using CharTrigram = std::array<char32_t, 3>;

HashSet<CharTrigram> char_trigram_set(std::string_view text);
HashMap<CharTrigram, double> char_trigram_counts(std::string_view text);

double token_overlap(std::string_view a, std::string_view b);
double trigram_similarity(std::string_view a, std::string_view b);
double phonetic_similarity(std::string_view a, std::string_view b);
double soundex_similarity(std::string_view a, std::string_view b);
double lcs_ratio(std::string_view a, std::string_view b);
double ngram_cosine(std::string_view a, std::string_view b);
double prefix_suffix_similarity(std::string_view a, std::string_view b);

}  // namespace vk
