/*
 * Implements the distance and similarity functions and the two prepared-query classes over detail
 * kernels, handing each kernel a Seq view of bytes or code points. For a pair of UTF-8 texts,
 * with_sequences takes the byte path only when both are ASCII; otherwise it decodes each into a
 * DecodedText scratch array. The query classes decode their pattern once and then pass each text
 * through with_text, which reuses the object's mutable decoded_ vector. Similarities come from
 * distances through similarity_from_distance, always in scalar-value lengths.
 */
#include "core/similarity/distances.hpp"

#include <algorithm>
#include <memory>
#include <type_traits>

#include "core/base/ascii.hpp"
#include "core/base/utf8.hpp"
#include "core/similarity/distance_kernels.hpp"

namespace vk {
namespace {

using detail::Seq;

Seq<char32_t> seq(std::u32string_view s) noexcept {
  return {s.data(), s.size()};
}

Seq<unsigned char> ascii_seq(std::string_view s) noexcept {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// Code points of one UTF-8 text in a buffer that is inline for up to 256 of them.
class DecodedText {
 public:
  // Sizing the buffer by byte count is enough because every code point takes at least one byte;
  // decode_utf8_at advances i, so "héllo" (6 bytes) fills 5 slots and size_ ends at 5.
  explicit DecodedText(std::string_view s) : buffer_(s.size()) {
    std::size_t i = 0;
    while (i < s.size()) buffer_[size_++] = decode_utf8_at(s, i);
  }
  Seq<char32_t> seq() noexcept { return {buffer_.data(), size_}; }

 private:
  detail::ScratchArray<char32_t, 256> buffer_;
  std::size_t size_ = 0;
};

// Runs f over both texts as bytes when both are ASCII, else over their code points.
template <class F>
auto with_sequences(std::string_view a, std::string_view b, F&& f) {
  // When even one text is not ASCII, both are decoded, so the kernel always compares like with
  // like. Both branches return the same type, which the auto return deduction requires.
  if (is_ascii(a) && is_ascii(b)) return f(ascii_seq(a), ascii_seq(b));
  DecodedText da(a);
  DecodedText db(b);
  return f(da.seq(), db.seq());
}

// is_ascii() without the early exit, which the compiler turns into wide loads: the texts a
// prepared query reads are short, and most are ASCII.
bool all_ascii(std::string_view s) noexcept {
  // Any byte with its high bit set leaves bits at or above 0x80. An empty text gives 0 and counts
  // as ASCII.
  unsigned char bits = 0;
  for (const char c : s) bits |= static_cast<unsigned char>(c);
  return bits < 0x80;
}

// Runs f over `text` as bytes when it is ASCII, else over its code points, decoded into
// `buffer`.
template <class F>
auto with_text(std::string_view text, std::vector<char32_t>& buffer, F&& f) {
  if (all_ascii(text)) return f(ascii_seq(text));
  // clear() keeps the vector's capacity, so repeated texts stop allocating once it has grown.
  buffer.clear();
  for (std::size_t i = 0; i < text.size();) buffer.push_back(decode_utf8_at(text, i));
  return f(Seq<char32_t>(buffer.data(), buffer.size()));
}

// Lengths must be in the same units as d. For example, d=2 with lengths 4 and 5 gives 1 - 2/5 =
// 0.6; both empty gives 1 rather than dividing by zero.
double similarity_from_distance(std::size_t d, std::size_t len_a, std::size_t len_b) noexcept {
  const std::size_t longest = std::max(len_a, len_b);
  if (longest == 0) return 1.0;
  return 1.0 - static_cast<double>(d) / static_cast<double>(longest);
}

}  // namespace

std::size_t levenshtein(std::u32string_view a, std::u32string_view b) {
  return detail::levenshtein_distance(seq(a), seq(b));
}

std::size_t levenshtein(std::string_view a, std::string_view b) {
  return with_sequences(a, b, [](auto x, auto y) { return detail::levenshtein_distance(x, y); });
}

std::size_t damerau_levenshtein(std::u32string_view a, std::u32string_view b) {
  return detail::damerau_levenshtein_distance(seq(a), seq(b));
}

std::size_t damerau_levenshtein(std::string_view a, std::string_view b) {
  return with_sequences(a, b,
                        [](auto x, auto y) { return detail::damerau_levenshtein_distance(x, y); });
}

std::size_t optimal_string_alignment(std::u32string_view a, std::u32string_view b) {
  return detail::osa_distance(seq(a), seq(b));
}

std::size_t optimal_string_alignment(std::string_view a, std::string_view b) {
  return with_sequences(a, b, [](auto x, auto y) { return detail::osa_distance(x, y); });
}

namespace {

// Skips the equal prefix, so identical texts return true. Otherwise the first difference must be a
// crossed pair followed by an equal rest: for "uint" vs "unit", i=1, a[1]==b[2]=='i',
// a[2]==b[1]=='n', and "t"=="t".
template <class Text>
bool one_swap_apart_in(const Text& a, const Text& b) {
  if (a.size() != b.size()) return false;
  std::size_t i = 0;
  while (i < a.size() && a[i] == b[i]) ++i;
  if (i == a.size()) return true;
  return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
         a.substr(i + 2) == b.substr(i + 2);
}

// The character left out is the first one that differs (or the last); the first one itself is kept.
template <class Text>
bool one_letter_short_in(const Text& shorter, const Text& word) {
  if (shorter.size() + 1 != word.size()) return false;
  std::size_t i = 0;
  while (i < shorter.size() && shorter[i] == word[i]) ++i;
  // i > 0 keeps the first character: "partment" vs "apartment" stops at i=0 and fails. For
  // "apartmnt", i=6 and "nt" equals word.substr(7). When shorter is a whole prefix, both tails are
  // empty and the last character is the one dropped.
  return i > 0 && shorter.substr(i) == word.substr(i + 1);
}

}  // namespace

bool one_letter_short(std::string_view shorter, std::string_view word) {
  if (shorter.size() >= word.size()) return false;  // one character less is fewer bytes
  if (is_ascii(shorter) && is_ascii(word)) return one_letter_short_in(shorter, word);
  // Both templates compare sizes again in code points, since equal byte counts do not imply equal
  // character counts.
  const std::u32string x = decode_utf8(shorter);
  const std::u32string y = decode_utf8(word);
  return one_letter_short_in(std::u32string_view(x), std::u32string_view(y));
}

bool one_swap_apart(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;  // a swap keeps the bytes
  if (is_ascii(a) && is_ascii(b)) return one_swap_apart_in(a, b);
  const std::u32string x = decode_utf8(a);
  const std::u32string y = decode_utf8(b);
  return one_swap_apart_in(std::u32string_view(x), std::u32string_view(y));
}

std::size_t lcs_length(std::u32string_view a, std::u32string_view b) {
  return detail::lcs_length(seq(a), seq(b));
}

std::size_t lcs_length(std::string_view a, std::string_view b) {
  return with_sequences(a, b, [](auto x, auto y) { return detail::lcs_length(x, y); });
}

double jaro_winkler(std::u32string_view a, std::u32string_view b) {
  return detail::jaro_winkler_similarity(seq(a), seq(b));
}

double jaro_winkler(std::string_view a, std::string_view b) {
  return with_sequences(a, b, [](auto x, auto y) { return detail::jaro_winkler_similarity(x, y); });
}

double levenshtein_similarity(std::u32string_view a, std::u32string_view b) {
  // a.size() and b.size() are code-point counts here, matching the distance's units.
  return similarity_from_distance(levenshtein(a, b), a.size(), b.size());
}

double levenshtein_similarity(std::string_view a, std::string_view b) {
  return with_sequences(a, b, [](auto x, auto y) {
    return similarity_from_distance(detail::levenshtein_distance(x, y), x.size(), y.size());
  });
}

LevenshteinQuery::LevenshteinQuery(std::string_view query) {
  assign(query);
}

// Guarantees that overwriting single_ with construct_at, without running a destructor first, leaks
// nothing.
static_assert(std::is_trivially_destructible_v<detail::PatternMatchVector>);

// A zero-length query builds no masks; measure then relies on length_ alone, so stale masks from
// an earlier query are never read.
void LevenshteinQuery::assign(std::string_view query) {
  const auto build = [&](auto chars) {
    length_ = chars.size();
    if (length_ == 0) return;
    if (length_ <= detail::kBitParallelMax) {
      // The masks hold plain arrays only, so a new pattern is built over the old one in place.
      if (single_) {
        std::construct_at(single_.get(), chars);
      } else {
        single_ = std::make_unique<detail::PatternMatchVector>(chars);
      }
    } else {
      blocks_ = std::make_unique<detail::BlockPatternMatchVector>(chars);
      // Two words of working state per block; resize reuses capacity when a later query needs
      // fewer blocks.
      scratch_.resize(2 * blocks_->blocks());
    }
  };
  if (is_ascii(query)) {
    build(ascii_seq(query));
  } else {
    DecodedText decoded(query);
    build(decoded.seq());
  }
}

LevenshteinQuery::~LevenshteinQuery() = default;

std::size_t LevenshteinQuery::distance(std::string_view text) const {
  return distance(text, detail::kNoCutoff);
}

template <class Sequence>
std::size_t LevenshteinQuery::measure(Sequence chars, std::uint64_t cutoff) const {
  // Dispatch follows length_, not which pointer is set, because the other pointer may still hold
  // an older query's masks.
  if (length_ != 0 && length_ <= detail::kBitParallelMax)
    return detail::levenshtein_hyyro2003(*single_, length_, chars, cutoff);
  if (length_ != 0)
    return detail::levenshtein_myers1999(*blocks_, length_, chars, scratch_.data(), cutoff);
  // Against an empty query the distance is the text's length, capped as the cutoff requires.
  return static_cast<std::size_t>(
      std::min<std::uint64_t>(chars.size(), detail::capped_distance(cutoff)));
}

std::size_t LevenshteinQuery::ascii_distance(std::string_view text, std::uint64_t cutoff) const {
  // Skips both the ASCII check and the byte-length bound that the other overload applies.
  return measure(ascii_seq(text), cutoff);
}

std::size_t LevenshteinQuery::distance(std::string_view text, std::uint64_t cutoff) const {
  // A scalar value takes one to four bytes, so the byte length alone bounds the text's length
  // and with it the distance: a text that the cutoff rules out is settled without being read.
  const std::uint64_t fewest = (text.size() + 3) / 4;
  const std::uint64_t most = text.size();
  if ((fewest > length_ && fewest - length_ > cutoff) ||
      (length_ > most && length_ - most > cutoff)) {
    return static_cast<std::size_t>(detail::capped_distance(cutoff));
  }
  // decoded_ is mutable so that a const call can reuse it, which is why one object serves one
  // thread at a time.
  return with_text(text, decoded_, [&](auto chars) { return measure(chars, cutoff); });
}

// The query is always decoded into its own string. Masks exist only for 1 to kBitParallelMax code
// points.
DamerauQuery::DamerauQuery(std::string_view query) : code_points_(decode_utf8(query)) {
  if (!code_points_.empty() && code_points_.size() <= detail::kBitParallelMax)
    masks_ = std::make_unique<detail::PatternMatchVector>(seq(code_points_));
}

DamerauQuery::~DamerauQuery() = default;

template <class Sequence>
std::size_t DamerauQuery::measure(Sequence chars) const {
  // A null masks_ covers both the empty query and the long one; the general kernel handles both.
  if (masks_) return detail::damerau_bit_parallel(*masks_, code_points_.size(), chars);
  return detail::damerau_levenshtein_distance(seq(code_points_), chars);
}

std::size_t DamerauQuery::distance(std::string_view text) const {
  return with_text(text, decoded_, [&](auto chars) { return measure(chars); });
}

double DamerauQuery::similarity(std::string_view text) const {
  return with_text(text, decoded_, [&](auto chars) {
    // chars.size() counts code points, or bytes for an ASCII text, which are the same count.
    return similarity_from_distance(measure(chars), code_points_.size(), chars.size());
  });
}

double damerau_levenshtein_similarity(std::u32string_view a, std::u32string_view b) {
  return similarity_from_distance(damerau_levenshtein(a, b), a.size(), b.size());
}

double damerau_levenshtein_similarity(std::string_view a, std::string_view b) {
  return with_sequences(a, b, [](auto x, auto y) {
    return similarity_from_distance(detail::damerau_levenshtein_distance(x, y), x.size(), y.size());
  });
}

}  // namespace vk
