// core/unicode/unicode.hpp
//
// Unicode 16.0 character properties, normalisation forms and the full lowercase mapping, over
// the tables generated from the Unicode Character Database (see tables.hpp). No system Unicode
// library is used, so results do not depend on the platform's Unicode version.
//
// Functions taking char32_t accept any value; values that are not scalar values (surrogates,
// anything above U+10FFFF) have no properties, do not decompose and map to themselves.
// ASCII characters take fast paths throughout.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/ascii.hpp"
#include "core/base/utf8.hpp"
#include "core/unicode/tables.hpp"

namespace vk::unicode {

// ---- Properties ----------------------------------------------------------------------------

// White_Space: U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028,
// U+2029, U+202F, U+205F, U+3000.
inline bool is_white_space(char32_t c) noexcept {
  if (c < 0x80) return is_ascii_white_space(c);
  return (detail::char_flags(c) & detail::kWhiteSpace) != 0;
}

// Alphabetic (DerivedCoreProperties).
inline bool is_alphabetic(char32_t c) noexcept {
  if (c < 0x80) return is_ascii_letter(c);
  return (detail::char_flags(c) & detail::kAlphabetic) != 0;
}

// General_Category Nd, Nl or No.
inline bool is_numeric(char32_t c) noexcept {
  if (c < 0x80) return is_ascii_digit(c);
  return (detail::char_flags(c) & detail::kNumeric) != 0;
}

// ASCII letter or digit, Alphabetic, or General_Category Nd, Nl or No.
inline bool is_alphanumeric(char32_t c) noexcept {
  if (c < 0x80) return is_ascii_alnum(c);
  return (detail::char_flags(c) & (detail::kAlphabetic | detail::kNumeric)) != 0;
}

// Uppercase (DerivedCoreProperties): Lu and Other_Uppercase, so U+216B ROMAN NUMERAL TWELVE
// and the circled capitals are uppercase, while titlecase letters such as U+01C5 are not.
inline bool is_uppercase(char32_t c) noexcept {
  if (c < 0x80) return c - U'A' < 26;
  return (detail::char_record(c).case_flags & detail::kUppercase) != 0;
}

// Cased and Case_Ignorable (DerivedCoreProperties), the contexts of Final_Sigma.
inline bool is_cased(char32_t c) noexcept {
  return (detail::char_flags(c) & detail::kCased) != 0;
}
inline bool is_case_ignorable(char32_t c) noexcept {
  return (detail::char_flags(c) & detail::kCaseIgnorable) != 0;
}

// Canonical_Combining_Class.
inline std::uint8_t canonical_combining_class(char32_t c) noexcept {
  if (c < detail::kFirstNonStarter) return 0;
  return detail::combining_class(c);
}

// ---- Lowercase -----------------------------------------------------------------------------

// The full lowercase mapping, language-independent: each character becomes its lowercase
// mapping (UnicodeData plus the unconditional SpecialCasing entries, so U+0130 becomes U+0069
// U+0307), and U+03A3 becomes U+03C2 when it ends a word and U+03C3 otherwise. A sigma ends a
// word when, skipping case-ignorable characters, a cased character precedes it and none
// follows it. The UTF-8 form turns malformed input into U+FFFD.
std::u32string to_lowercase(std::u32string_view text);
std::string to_lowercase(std::string_view text);

// What surrounds a piece of a longer text, as Final_Sigma sees it: whether the nearest
// character before (after) the piece that is not case-ignorable exists and is cased.
struct CaseContext {
  bool cased_before = false;
  bool cased_after = false;
};

// Appends the full lowercase mapping of `text` to `out` (for callers that reuse buffers). With
// a context, `text` is lowercased as the piece of a longer text that the context describes.
void append_lowercase(std::u32string_view text, std::u32string& out, CaseContext context = {});

// ---- Uppercase -----------------------------------------------------------------------------

// Appends the full uppercase mapping of one character, language-independent: the
// unconditional SpecialCasing entry where there is one (U+00DF becomes "SS", U+0149 "ʼN"),
// else the simple mapping of UnicodeData, else the character itself. One to three characters.
void append_uppercase(char32_t c, std::u32string& out);

// ---- Normalisation forms (UAX #15) ---------------------------------------------------------

std::u32string nfd(std::u32string_view text);
std::u32string nfkd(std::u32string_view text);
std::u32string nfc(std::u32string_view text);
std::u32string nfkc(std::u32string_view text);

// Building blocks of the forms above, for normalisers that work between the steps.
enum class Decomposition : bool { kCanonical, kCompatibility };

// Appends the full decomposition of `c` (Hangul syllables into conjoining jamo). The result
// still needs canonical_order.
void append_decomposition(char32_t c, Decomposition kind, std::u32string& out);

// Canonical ordering: sorts every run of non-starters by combining class, stable.
void canonical_order(std::u32string& text);

// Canonical composition of a canonically decomposed and ordered text, in place. On such a
// text the result is its NFC (or NFKC, after compatibility decomposition).
void canonical_compose(std::u32string& text);

// ---- Tokens --------------------------------------------------------------------------------

// Whether some character of `text` is White_Space (malformed UTF-8 is not).
inline bool has_white_space(std::string_view text) noexcept {
  for (std::size_t i = 0; i < text.size();) {
    if (is_white_space(decode_utf8_at(text, i))) return true;
  }
  return false;
}

// The maximal runs of characters that are not White_Space, in order, as views into `text`.
// Malformed UTF-8 counts as non-White_Space.
std::vector<std::string_view> whitespace_tokens(std::string_view text);

// Calls f(std::string_view) with each token of whitespace_tokens(text), in order, without
// building the list.
template <class F>
void for_each_whitespace_token(std::string_view text, F&& f) {
  std::size_t i = 0;
  std::size_t start = 0;
  bool in_token = false;
  while (i < text.size()) {
    const std::size_t at = i;
    const auto byte = static_cast<unsigned char>(text[i]);
    const char32_t c = byte < 0x80 ? (++i, byte) : decode_utf8_at(text, i);
    if (is_white_space(c)) {
      if (in_token) f(text.substr(start, at - start));
      in_token = false;
    } else if (!in_token) {
      start = at;
      in_token = true;
    }
  }
  if (in_token) f(text.substr(start));
}

}  // namespace vk::unicode
