#include "core/normalize/punctuation_variants.hpp"

#include <algorithm>

#include "core/base/ascii.hpp"
#include "core/base/utf8.hpp"
#include "core/normalize/key_variants.hpp"
#include "core/normalize/normalize.hpp"
#include "core/normalize/trim.hpp"
#include "core/unicode/unicode.hpp"

namespace vk {
namespace {

inline bool is_alphanumeric(char32_t c) {
  if (c < 0x80) {
    const char ascii = static_cast<char>(c);
    return is_ascii_digit(ascii) || is_ascii_letter(ascii);
  }
  return unicode::is_alphanumeric(c);
}

template <std::size_t N>
constexpr bool contains(const std::array<char32_t, N>& set, char32_t c) {
  return std::find(set.begin(), set.end(), c) != set.end();
}

// The first UTF-8 byte of every member of a character set, for a quick scan.
template <std::size_t N>
constexpr std::array<bool, 256> lead_bytes_of(const std::array<char32_t, N>& set) {
  std::array<bool, 256> lead{};
  for (char32_t c : set) {
    const std::size_t byte = c < 0x80 ? c : c < 0x800 ? 0xC0 | (c >> 6) : 0xE0 | (c >> 12);
    lead[byte] = true;
  }
  return lead;
}
static_assert(kJoiningPunctuation.back() < 0x10000);  // lead_bytes_of covers up to 3-byte forms

// Decodes one character at text[i] and advances i; ASCII without the general decoder.
inline char32_t next_char(std::string_view text, std::size_t& i) noexcept {
  const auto byte = static_cast<unsigned char>(text[i]);
  if (byte < 0x80) {
    ++i;
    return byte;
  }
  return decode_utf8_at(text, i);
}

// Copies the text, leaving out every character of `set` that stands between two alphanumerics
// of the input. Nothing when no character was left out; the copy is made only once the first
// character is left out.
template <const auto& kSet>
std::optional<std::string> drop_between_alphanumerics(std::string_view text) {
  static constexpr std::array<bool, 256> kLeadBytes = lead_bytes_of(kSet);
  // Most texts hold no member of the set at all.
  const std::size_t first = static_cast<std::size_t>(
      std::find_if(text.begin(), text.end(),
                   [](char c) { return kLeadBytes[static_cast<unsigned char>(c)]; }) -
      text.begin());
  if (first == text.size()) return std::nullopt;

  std::optional<std::string> out;
  const std::size_t n = text.size();
  std::size_t copied = 0;  // bytes of the input already accounted for in `out`
  bool has_prev = false;
  char32_t prev = 0;
  std::size_t i = 0;
  while (i < n) {
    const std::size_t start = i;
    const char32_t c = next_char(text, i);
    const std::size_t end = i;
    if (has_prev && end < n && contains(kSet, c) && is_alphanumeric(prev)) {
      std::size_t j = end;
      if (is_alphanumeric(next_char(text, j))) {
        if (!out) {
          out.emplace();
          out->reserve(n);
        }
        out->append(text.substr(copied, start - copied));
        copied = end;
      }
    }
    prev = c;
    has_prev = true;
  }
  if (out) out->append(text.substr(copied));
  return out;
}

std::optional<std::string> non_empty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// The normalised joined text, unless the normal form of the input is served by a code key.
std::optional<std::string> joined_unless_code(std::string_view joined,
                                              std::string_view normal_form) {
  if (alphanumeric_code_key(normal_form) || zero_stripped_code_key(normal_form))
    return std::nullopt;
  return non_empty(normalize_text(joined));
}

}  // namespace

std::optional<std::string> apostrophe_dropped_variant(std::string_view text) {
  const auto dropped = drop_between_alphanumerics<kApostrophes>(text);
  if (!dropped) return std::nullopt;
  return non_empty(normalize_text(*dropped));
}

std::optional<std::string> punctuation_joined_variant(std::string_view text) {
  const auto joined = drop_between_alphanumerics<kJoiningPunctuation>(text);
  if (!joined) return std::nullopt;
  return joined_unless_code(*joined, normalize_text(text));
}

std::optional<std::string> punctuation_joined_variant(std::string_view text,
                                                      std::string_view normal_form) {
  const auto joined = drop_between_alphanumerics<kJoiningPunctuation>(text);
  if (!joined) return std::nullopt;
  return joined_unless_code(*joined, normal_form);
}

std::optional<std::string> ampersand_to_and_variant(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::nullopt;
  std::string spelled;
  spelled.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '&')
      spelled.append(" and ");
    else
      spelled.push_back(c);
  }
  return non_empty(normalize_text(spelled));
}

namespace detail {

TokenList split_tokens(std::string_view text) {
  TokenList tokens;
  TokenCursor cursor(text);
  for (std::string_view token = cursor.next(); !token.empty(); token = cursor.next())
    tokens.push_back(token);
  return tokens;
}

}  // namespace detail

ValueForms value_forms(std::string_view text, std::string_view normal_form) {
  return ValueForms{text,
                    normal_form,
                    apostrophe_dropped_variant(text),
                    punctuation_joined_variant(text, normal_form),
                    ampersand_to_and_variant(text),
                    detail::split_tokens(normal_form)};
}

ValueForms value_forms_without_variants(std::string_view text, std::string_view normal_form) {
  return ValueForms{text, normal_form, {}, {}, {}, detail::split_tokens(normal_form)};
}

std::optional<std::vector<std::string>> parenthetical_variants(std::string_view text) {
  // Without a "(" no group opens: the walk would end with nothing (or stop at a ")").
  if (text.find('(') == std::string_view::npos) return std::nullopt;
  // "(" and ")" are ASCII and never occur inside a multi-byte UTF-8 sequence, so a byte-wise
  // walk sees exactly the parenthesis characters.
  std::string outside;
  std::string inside;
  std::vector<std::string> parts;
  std::size_t depth = 0;
  bool opened = false;
  for (char c : text) {
    if (c == '(') {
      if (depth == 0) {
        opened = true;
        inside.clear();
      } else {
        inside.push_back('(');
      }
      ++depth;
    } else if (c == ')') {
      if (depth == 0) return std::nullopt;
      if (depth == 1) {
        const std::string_view part = trim_white_space(inside);
        if (!part.empty()) parts.emplace_back(part);
        inside.clear();
      } else {
        inside.push_back(')');
      }
      --depth;
    } else if (depth > 0) {
      inside.push_back(c);
    } else {
      outside.push_back(c);
    }
  }
  if (depth != 0 || !opened || parts.empty()) return std::nullopt;
  std::vector<std::string> pieces;
  pieces.reserve(parts.size() + 1);
  const std::string_view rest = trim_white_space(outside);
  if (!rest.empty()) pieces.emplace_back(rest);
  for (auto& part : parts) pieces.push_back(std::move(part));
  return pieces;
}

}  // namespace vk
