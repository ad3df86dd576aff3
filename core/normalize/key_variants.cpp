/*
 * Computes lookup keys from a text: the text itself, a digit string without leading zeros, a
 * word-order key, two letter-and-digit code keys, and the list of code-like tokens. Each key is
 * built by an append function that writes into a caller's buffer and reports whether the text has
 * the key. The optional-returning functions wrap those through key_of, with a fresh string. Tokens
 * come from detail::TokenCursor, which walks White_Space boundaries without allocating; only
 * non-ASCII characters reach the Unicode property, through is_white_space_slow.
 */
#include "core/normalize/key_variants.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include "core/base/ascii.hpp"
#include "core/base/utf8.hpp"
#include "core/unicode/unicode.hpp"

namespace vk {

std::optional<std::string> identity_key(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

std::optional<std::string> strip_leading_zeros(std::string_view text) {
  std::string out;
  if (!append_stripped_leading_zeros(text, out)) return std::nullopt;
  return out;
}

bool append_stripped_leading_zeros(std::string_view text, std::string& out) {
  // all_of is true on an empty range, so the explicit empty test is what gives "" no key. For
  // example "007" appends "7" and "000" appends "0".
  if (text.empty() || !std::all_of(text.begin(), text.end(), is_ascii_digit)) return false;
  out.append(detail::without_leading_zeros(text));
  return true;
}

bool append_sorted_token_key(std::string_view text, std::string& out) {
  // A digit lies in some token (it is no white space, nor a byte of a longer UTF-8 sequence),
  // and a token with a digit gives no key: a text with a digit is settled before it is split.
  if (std::any_of(text.begin(), text.end(), is_ascii_digit)) return false;
  // Room for the 8 tokens the key allows; a ninth kept token returns false at once instead of
  // growing anything.
  std::array<std::string_view, 8> tokens;
  std::size_t count = 0;
  std::size_t total = 0;
  detail::TokenCursor cursor(text);
  for (std::string_view token = cursor.next(); !token.empty(); token = cursor.next()) {
    // "the" is skipped before the count and length checks, so it neither counts toward the 2..8
    // tokens nor fails the 2-character rule.
    if (token == "the") continue;
    if (count == tokens.size()) return false;
    // One short token, such as "a", rejects the whole text, not just itself.
    if (utf8_length(token) < 2) return false;
    if (std::any_of(token.begin(), token.end(), is_ascii_digit)) return false;
    tokens[count++] = token;
    // Each token plus one separator: one byte more than the key needs, used only to reserve.
    total += token.size() + 1;
  }
  if (count < 2) return false;
  // Byte-wise order of the views makes "stones rolling" and "the rolling stones" give the same
  // key, "rolling stones".
  for (std::size_t i = 1; i < count; ++i)  // insertion sort: at most 8 tokens
    for (std::size_t j = i; j > 0 && tokens[j] < tokens[j - 1]; --j)
      std::swap(tokens[j], tokens[j - 1]);
  out.reserve(out.size() + total);
  for (std::size_t i = 0; i < count; ++i) {
    // Separators go only between tokens of this key; anything already in out is left before it
    // unchanged.
    if (i > 0) out.push_back(' ');
    out.append(tokens[i]);
  }
  return true;
}

bool append_alphanumeric_code_key(std::string_view text, std::string& out) {
  // Bytes of multi-byte UTF-8 sequences are all >= 0x80, so a byte-wise walk sees exactly the
  // ASCII letters and digits of the text.
  std::size_t letters = 0;
  std::size_t digits = 0;
  for (char c : text) {
    if (is_ascii_digit(c))
      ++digits;
    else if (is_ascii_letter(c))
      ++letters;
  }
  // "A123" (1 letter, 3 digits) gives "a123"; "AB-12" has only 2 digits and gives nothing.
  if (letters == 0 || digits < 3 || letters + digits < 4) return false;
  std::size_t at = out.size();
  // The second loop visits exactly the bytes counted by the first, so it fills every slot reserved
  // here.
  out.resize(at + letters + digits);
  for (char c : text)
    if (is_ascii_digit(c) || is_ascii_letter(c)) out[at++] = ascii_lower(c);
  return true;
}

bool append_zero_stripped_code_key(std::string_view text, std::string& out) {
  // Most texts have no letter or no run of 4 digits; find out before building anything.
  bool letter = false;
  bool long_run = false;
  std::size_t run = 0;
  for (char c : text) {
    // Any non-digit byte resets the run, so "12-34" has no run of 4.
    run = is_ascii_digit(c) ? run + 1 : 0;
    long_run = long_run || run >= 4;
    letter = letter || is_ascii_letter(c);
  }
  if (!letter || !long_run) return false;

  const std::size_t start_size = out.size();
  bool has_letter = false;
  bool has_long_run = false;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    if (is_ascii_digit(c)) {
      const std::size_t start = i;
      while (i < n && is_ascii_digit(text[i])) ++i;
      const std::string_view run = text.substr(start, i - start);
      if (run.size() >= 4) has_long_run = true;
      // "X-0042" appends "x" then "42"; the run's length of 4 was counted before stripping.
      out.append(detail::without_leading_zeros(run));
      continue;
    }
    if (is_ascii_letter(c)) {
      has_letter = true;
      out.push_back(ascii_lower(c));
    }
    ++i;
  }
  // The length test applies after stripping: "a0000" builds "a0", 2 characters, so out is cut back
  // to its old size and the caller's buffer is as before.
  if (!has_letter || !has_long_run || out.size() - start_size < 4) {
    out.resize(start_size);
    return false;
  }
  return true;
}

bool is_code_like_token(std::string_view token) noexcept {
  std::size_t digits = 0;
  bool has_letter = false;
  for (char c : token) {
    if (is_ascii_digit(c))
      ++digits;
    else if (is_ascii_letter(c))
      has_letter = true;
  }
  // "1234" is code-like by digits alone; "ab12" (4 characters, 2 digits, a letter) is, "a12" (3
  // characters) is not.
  if (digits > 3) return true;
  return digits >= 2 && has_letter && utf8_length(token) > 3;
}

CodeTokenViews code_token_views(std::string_view text) {
  CodeTokenViews found;
  detail::TokenCursor cursor(text);
  for (std::string_view token = cursor.next(); !token.empty(); token = cursor.next())
    if (is_code_like_token(token)) found.push_back(token);
  // The views point into text, so the result is valid only while text lives.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

std::vector<std::string> code_tokens(std::string_view text) {
  const CodeTokenViews found = code_token_views(text);
  // Owned copies, so this result outlives text.
  return std::vector<std::string>(found.begin(), found.end());
}

namespace {

// A key function made of its appending form.
std::optional<std::string> key_of(std::string_view text,
                                  bool (*append)(std::string_view, std::string&)) {
  // Built into an empty string, so a false from append leaves nothing to undo.
  std::string key;
  if (!append(text, key)) return std::nullopt;
  return key;
}

}  // namespace

std::optional<std::string> sorted_token_key(std::string_view text) {
  return key_of(text, append_sorted_token_key);
}

std::optional<std::string> alphanumeric_code_key(std::string_view text) {
  return key_of(text, append_alphanumeric_code_key);
}

std::optional<std::string> zero_stripped_code_key(std::string_view text) {
  return key_of(text, append_zero_stripped_code_key);
}

namespace detail {

bool is_white_space_slow(std::string_view text, std::size_t& i) noexcept {
  return unicode::is_white_space(decode_utf8_at(text, i));
}

}  // namespace detail

}  // namespace vk
