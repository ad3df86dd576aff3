#include "core/similarity/distances.hpp"

#include <algorithm>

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
  if (is_ascii(a) && is_ascii(b)) return f(ascii_seq(a), ascii_seq(b));
  DecodedText da(a);
  DecodedText db(b);
  return f(da.seq(), db.seq());
}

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
  return similarity_from_distance(levenshtein(a, b), a.size(), b.size());
}

double levenshtein_similarity(std::string_view a, std::string_view b) {
  return with_sequences(a, b, [](auto x, auto y) {
    return similarity_from_distance(detail::levenshtein_distance(x, y), x.size(), y.size());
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
