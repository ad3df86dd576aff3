#include "core/normalize/key_variants.hpp"

#include <algorithm>

#include "core/base/utf8.hpp"
#include "core/unicode/unicode.hpp"

namespace vk {

std::optional<std::string> identity_key(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

std::optional<std::string> strip_leading_zeros(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (!detail::is_ascii_digit(c)) return std::nullopt;
  return std::string(detail::without_leading_zeros(text));
}

std::optional<std::string> sorted_token_key(std::string_view text) {
  std::vector<std::string_view> tokens = unicode::whitespace_tokens(text);
  std::erase(tokens, std::string_view("the"));
  if (tokens.size() < 2 || tokens.size() > 8) return std::nullopt;
  std::size_t total = 0;
  for (std::string_view token : tokens) {
    if (utf8_length(token) < 2) return std::nullopt;
    if (std::any_of(token.begin(), token.end(), detail::is_ascii_digit)) return std::nullopt;
    total += token.size() + 1;
  }
  std::sort(tokens.begin(), tokens.end());
  std::string key;
  key.reserve(total);
  for (std::string_view token : tokens) {
    if (!key.empty()) key.push_back(' ');
    key.append(token);
  }
  return key;
}

std::optional<std::string> alphanumeric_code_key(std::string_view text) {
  // Bytes of multi-byte UTF-8 sequences are all >= 0x80, so a byte-wise walk sees exactly the
  // ASCII letters and digits of the text.
  std::size_t letters = 0;
  std::size_t digits = 0;
  for (char c : text) {
    if (detail::is_ascii_digit(c)) ++digits;
    else if (detail::is_ascii_letter(c)) ++letters;
  }
  if (letters == 0 || digits < 3 || letters + digits < 4) return std::nullopt;
  std::string key;
  key.reserve(letters + digits);
  for (char c : text)
    if (detail::is_ascii_digit(c) || detail::is_ascii_letter(c)) key.push_back(detail::ascii_lower(c));
  return key;
}

std::optional<std::string> zero_stripped_code_key(std::string_view text) {
  std::string key;
  bool has_letter = false;
  bool has_long_run = false;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    if (detail::is_ascii_digit(c)) {
      const std::size_t start = i;
      while (i < n && detail::is_ascii_digit(text[i])) ++i;
      const std::string_view run = text.substr(start, i - start);
      if (run.size() >= 4) has_long_run = true;
      key.append(detail::without_leading_zeros(run));
      continue;
    }
    if (detail::is_ascii_letter(c)) {
      has_letter = true;
      key.push_back(detail::ascii_lower(c));
    }
    ++i;
  }
  if (!has_letter || !has_long_run || key.size() < 4) return std::nullopt;
  return key;
}

bool is_code_like_token(std::string_view token) noexcept {
  std::size_t digits = 0;
  bool has_letter = false;
  for (char c : token) {
    if (detail::is_ascii_digit(c)) ++digits;
    else if (detail::is_ascii_letter(c)) has_letter = true;
  }
  if (digits > 3) return true;
  return digits >= 2 && has_letter && utf8_length(token) > 3;
}

std::vector<std::string> code_tokens(std::string_view text) {
  std::vector<std::string_view> found;
  for (std::string_view token : unicode::whitespace_tokens(text))
    if (is_code_like_token(token)) found.push_back(token);
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return std::vector<std::string>(found.begin(), found.end());
}

}  // namespace vk
