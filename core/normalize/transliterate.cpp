/*
 * Romanises Cyrillic and Greek values so they can match Latin queries. A byte prefilter first
 * rejects text that cannot hold a table letter. Each piece is then decoded code point by code
 * point: table letters are replaced through constexpr direct-lookup indexes built from the header
 * tables, and everything else is copied byte for byte. The romanisation and its
 * single-substitution alternatives are normalised, and they are kept in a VariantSet only when
 * they differ from the value's normal form and pass is_acceptable.
 */
#include "core/normalize/transliterate.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "core/base/ascii.hpp"
#include "core/base/utf8.hpp"
#include "core/normalize/key_variants.hpp"
#include "core/normalize/legal_forms.hpp"
#include "core/normalize/normalize.hpp"
#include "core/normalize/punctuation_variants.hpp"
#include "core/normalize/trim.hpp"

namespace vk {
namespace {

// Direct lookup: the row of each code point of a script's block, -1 for none.
template <char32_t First, char32_t Last, std::size_t Rows>
struct LetterIndex {
  std::array<std::int8_t, Last - First + 1> rows{};
  std::size_t letters = 0;

  constexpr explicit LetterIndex(const std::array<LatinLetter, Rows>& table) {
    for (auto& row : rows) row = -1;
    for (std::size_t r = 0; r < Rows; ++r) {
      for (char32_t c : table[r].letters) {
        rows[c - First] = static_cast<std::int8_t>(r);
        ++letters;
      }
    }
  }
  constexpr int row_of(char32_t c) const { return c < First || c > Last ? -1 : rows[c - First]; }
};

constexpr LetterIndex<0x0401, 0x0491, kCyrillicLatinTable.size()> kCyrillicIndex(
    kCyrillicLatinTable);
constexpr LetterIndex<0x0386, 0x03CE, kGreekLatinTable.size()> kGreekIndex(kGreekLatinTable);
// 74 is two forms for each of the 37 Cyrillic rows, and 69 is the sum of the Greek rows' forms.
// Editing a table means updating these totals.
static_assert(kCyrillicIndex.letters == 74);
static_assert(kGreekIndex.letters == 69);

// `base` with every occurrence of `from` (found left to right, without overlap) replaced by
// `to`; nothing when `from` does not occur.
std::optional<std::string> replace_all(std::string_view base, std::string_view from,
                                       std::string_view to) {
  // The search resumes after each match, so matches never overlap. Replacing "kh" by "h" in
  // "khokhlov" finds 0 and then 3 and gives "hohlov", and "ksks" with "ks" -> "x" gives "xx".
  std::size_t at = base.find(from);
  if (at == std::string_view::npos) return std::nullopt;
  std::string out;
  out.reserve(base.size());
  std::size_t copied = 0;
  while (at != std::string_view::npos) {
    out.append(base.substr(copied, at - copied));
    out.append(to);
    copied = at + from.size();
    at = base.find(from, copied);
  }
  out.append(base.substr(copied));
  return out;
}

// One token of at least 3 characters or with a digit; or two or more tokens, at least one of
// them longer than one character.
bool is_acceptable(std::string_view candidate) {
  detail::TokenCursor cursor(candidate);
  const std::string_view first = cursor.next();
  if (first.empty()) return false;
  std::string_view token = cursor.next();
  // With one token, "ab" is rejected and "abc" and "a2" pass. With more tokens, "a b" is rejected
  // and "a bc" passes.
  if (token.empty())
    return utf8_length(first) >= 3 || std::any_of(first.begin(), first.end(), is_ascii_digit);
  if (utf8_length(first) > 1) return true;
  for (; !token.empty(); token = cursor.next())
    if (utf8_length(token) > 1) return true;
  return false;
}

void add_candidate(std::string_view candidate, std::string_view normal_form, VariantSet& variants) {
  std::string normalised = normalize_text(candidate);
  // The comparison is made after normalising, so a candidate equal to the value's own normal form
  // adds nothing and is dropped.
  if (normalised != normal_form && is_acceptable(normalised))
    variants.insert(std::move(normalised));
}

void romanise_piece(std::string_view piece, std::string_view normal_form, VariantSet& variants) {
  std::string base;
  base.reserve(piece.size());
  std::size_t cyrillic = 0;
  std::size_t greek = 0;
  std::size_t i = 0;
  while (i < piece.size()) {
    const std::size_t start = i;
    // decode_utf8_at advances i past the character. The else branch copies exactly the bytes it
    // consumed, so characters outside both tables keep their original bytes.
    const char32_t c = decode_utf8_at(piece, i);
    if (const int row = kCyrillicIndex.row_of(c); row >= 0) {
      base.append(kCyrillicLatinTable[static_cast<std::size_t>(row)].latin);
      ++cyrillic;
    } else if (const int row = kGreekIndex.row_of(c); row >= 0) {
      base.append(kGreekLatinTable[static_cast<std::size_t>(row)].latin);
      ++greek;
    } else {
      base.append(piece.substr(start, i - start));
    }
  }
  // A piece without a table letter adds nothing, not even its unchanged text.
  if (cyrillic == 0 && greek == 0) return;
  add_candidate(base, normal_form, variants);
  struct Replacement {
    std::string_view from, to;
  };
  static constexpr auto kCyrillicAlternatives =
      std::to_array<Replacement>({{"ks", "x"}, {"kh", "h"}, {"yo", "e"}});
  static_assert(kCyrillicAlternatives.size() == 3);
  // Each alternative is applied alone to the base and is never combined with another. It runs over
  // the whole base, so Latin letters the piece already held are rewritten too. For example,
  // "Хохлов" romanises to "khokhlov", and "kh" -> "h" adds "hohlov".
  if (cyrillic > 0)
    for (const auto& [from, to] : kCyrillicAlternatives)
      if (const auto alternative = replace_all(base, from, to))
        add_candidate(*alternative, normal_form, variants);
  // Greek ου romanises letter by letter to "oy", so "Μουσείο" gives "moyseio" and the alternative
  // "mouseio".
  if (greek > 0)
    if (const auto alternative = replace_all(base, "oy", "ou"))
      add_candidate(*alternative, normal_form, variants);
}

// Whether the text may hold a letter of either table: U+0386..U+03CE and U+0401..U+0491 are
// encoded with the lead bytes 0xCE to 0xD2 and no other character is.
bool may_hold_table_letter(std::string_view text) {
  for (unsigned char byte : text)
    if (byte >= 0xCE && byte <= 0xD2) return true;
  return false;
}

}  // namespace

std::vector<std::string> transliterate_to_latin(std::string_view text) {
  if (!may_hold_table_letter(text)) return {};
  const std::string normal_form = normalize_text(text);
  return transliterate_to_latin(value_forms_without_variants(text, normal_form));
}

std::vector<std::string> transliterate_to_latin(const ValueForms& forms) {
  const std::string_view text = forms.text;
  if (!may_hold_table_letter(text)) return {};
  const std::string_view normal_form = forms.normal_form;
  VariantSet variants;
  // Parenthetical pieces, when present, are romanised each on its own. Otherwise the trimmed text
  // is the single piece, and text that is all white space adds nothing.
  if (auto pieces = parenthetical_variants(text)) {
    for (const std::string& piece : *pieces) romanise_piece(piece, normal_form, variants);
  } else if (const std::string_view piece = trim_white_space(text); !piece.empty()) {
    romanise_piece(piece, normal_form, variants);
  }
  return variants.take_sorted(normal_form);
}

}  // namespace vk
