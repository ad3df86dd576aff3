// core/similarity/distances.hpp
//
// String distances over sequences of Unicode scalar values. Each function has two forms: one
// over decoded code points and one over UTF-8 text, which reads two ASCII texts byte by byte and
// decodes any other text first (malformed bytes count as U+FFFD, one per maximal subpart).
// Neither form allocates when the texts are short (the shorter side at most 64 code points and
// the UTF-8 text at most 256); longer texts take heap scratch.
//
// Algorithms, after the common prefix and suffix are stripped:
//   levenshtein          Hyyrö's bit-parallel method (2003) when the shorter side has at most
//                        64 code points, Myers' block form of it (1999) otherwise.
//   damerau_levenshtein  the unrestricted (true) distance: when the shorter side has at most 64
//                        code points, bit-parallel (Hyyrö's transposition form, 2003, extended
//                        to Lowrance and Wagner's transpositions with edits between the swapped
//                        characters; see distance_kernels.hpp); otherwise Lowrance-Wagner in
//                        the linear-space form of Zhao and Sahni (2019). "ca" vs "abc" is 2,
//                        where the optimal string alignment distance would be 3.
//   optimal_string_alignment  the restricted Damerau-Levenshtein distance: Hyyrö's
//                        bit-parallel method (2003, its transposition form) when the shorter
//                        side has at most 64 code points, a three-row DP otherwise.
//   lcs_length           Hyyrö's bit-parallel LCS (2004) for at most 64 code points on the
//                        shorter side, stopping once the whole shorter side is matched; the
//                        row programme with 64-bit counters otherwise.
//   jaro_winkler         greedy Jaro matching in order of `a` (bit masks when `b` has at most
//                        64 code points); boost scale 0.1, prefix at most 4, applied only when
//                        the Jaro similarity exceeds 0.7. Not symmetric in general.
// All of them equal the textbook definitions; tests/cpp/core/similarity checks each against a plain
// reference on many random inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vk {
namespace detail {
class PatternMatchVector;
class BlockPatternMatchVector;
}  // namespace detail

// Unit-cost insertions, deletions and substitutions.
std::size_t levenshtein(std::u32string_view a, std::u32string_view b);
std::size_t levenshtein(std::string_view a, std::string_view b);

// Unit-cost insertions, deletions, substitutions and adjacent transpositions, with further
// edits allowed between transposed characters.
std::size_t damerau_levenshtein(std::u32string_view a, std::u32string_view b);
std::size_t damerau_levenshtein(std::string_view a, std::string_view b);

// Unit-cost insertions, deletions, substitutions and adjacent transpositions, where no
// character is edited again once transposed: "ab" vs "ba" is 1, "ca" vs "abc" 3.
std::size_t optimal_string_alignment(std::u32string_view a, std::u32string_view b);
std::size_t optimal_string_alignment(std::string_view a, std::string_view b);

// Whether b is a, or a with two neighbouring characters swapped ('uint' and 'unit'): the one
// edit a typing hand makes that seldom leaves a real word, where a character wrong, missing or
// extra often does ('knit', 'unite').
bool one_swap_apart(std::string_view a, std::string_view b);

// Whether `shorter` is `word` with one character left out after its first ('apartmnt' of
// 'apartment', 'termnal' of 'terminal'; not 'partment', nor 'apartment' itself).
bool one_letter_short(std::string_view shorter, std::string_view word);

// Length of the longest common subsequence.
std::size_t lcs_length(std::u32string_view a, std::u32string_view b);
std::size_t lcs_length(std::string_view a, std::string_view b);

// Jaro-Winkler similarity in [0, 1]: both empty gives 1, exactly one empty gives 0.
double jaro_winkler(std::u32string_view a, std::u32string_view b);
double jaro_winkler(std::string_view a, std::string_view b);

// 1 - d / max(|a|, |b|) with d the distance above; 1 when both are empty.
double levenshtein_similarity(std::u32string_view a, std::u32string_view b);
double levenshtein_similarity(std::string_view a, std::string_view b);
double damerau_levenshtein_similarity(std::u32string_view a, std::u32string_view b);
double damerau_levenshtein_similarity(std::string_view a, std::string_view b);

// The Levenshtein distance from one query to many texts, both UTF-8. The query is decoded and
// its bit masks built once (one 64-character block, or Myers' blocks for a longer query); each
// text is then read as bytes when it is ASCII, else decoded into a buffer the object keeps, so
// no text costs an allocation once the buffers have grown. One object serves one thread at a
// time. No affixes are stripped (the pattern is fixed); results equal levenshtein().
class LevenshteinQuery {
 public:
  explicit LevenshteinQuery(std::string_view query);
  ~LevenshteinQuery();
  LevenshteinQuery(const LevenshteinQuery&) = delete;
  LevenshteinQuery& operator=(const LevenshteinQuery&) = delete;

  // Prepares another query in this object, reusing its buffers (a caller measuring many
  // queries, each against a few texts, allocates only when a query outgrows them).
  void assign(std::string_view query);

  std::size_t distance(std::string_view text) const;
  // min(distance, cutoff + 1): exact whenever the distance is at most `cutoff`. Stops as soon as
  // the distance is sure to exceed the cutoff, and reads nothing of a text whose byte length
  // alone (one to four bytes per scalar value) puts it that far from the query.
  std::size_t distance(std::string_view text, std::uint64_t cutoff) const;
  // The same for a text the caller knows to be ASCII, which is then not checked again.
  std::size_t ascii_distance(std::string_view text, std::uint64_t cutoff) const;

  // Query length in scalar values.
  std::size_t length() const noexcept { return length_; }

 private:
  template <class Sequence>
  std::size_t measure(Sequence chars, std::uint64_t cutoff) const;

  std::size_t length_ = 0;
  // The query's masks: single_ for 1 to 64 characters, blocks_ for more (the other may hold an
  // earlier query's).
  std::unique_ptr<detail::PatternMatchVector> single_;
  std::unique_ptr<detail::BlockPatternMatchVector> blocks_;
  mutable std::vector<char32_t> decoded_;       // the current text, when not ASCII
  mutable std::vector<std::uint64_t> scratch_;  // working vectors of the blocks
};

// The Damerau-Levenshtein distance (and similarity) from one query to many texts, both UTF-8.
// The query is decoded and, when it has 1 to 64 scalar values, its bit masks built once, so each
// text costs one bit-parallel pass (texts read as bytes when ASCII, else decoded into a buffer the
// object keeps); a longer query takes damerau_levenshtein for each text. One object serves one
// thread at a time. Results equal damerau_levenshtein() and damerau_levenshtein_similarity().
class DamerauQuery {
 public:
  explicit DamerauQuery(std::string_view query);
  ~DamerauQuery();
  DamerauQuery(const DamerauQuery&) = delete;
  DamerauQuery& operator=(const DamerauQuery&) = delete;

  std::size_t distance(std::string_view text) const;
  // 1 - distance / max(query length, text length) in scalar values; 1 when both are empty.
  double similarity(std::string_view text) const;

 private:
  template <class Sequence>
  std::size_t measure(Sequence chars) const;

  std::u32string code_points_;
  std::unique_ptr<detail::PatternMatchVector> masks_;  // for 1 to 64 code points
  mutable std::vector<char32_t> decoded_;              // the current text, when not ASCII
};

}  // namespace vk
