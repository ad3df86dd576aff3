// core/normalize/initialism.cpp
#include "core/normalize/initialism.hpp"

#include <algorithm>
#include <array>

#include "core/base/ascii.hpp"
#include "core/base/utf8.hpp"
#include "core/base/word_list.hpp"
#include "core/unicode/unicode.hpp"

namespace vk {
namespace {

// Skipped only at the start of a text, and every one there: "The A Team" keeps only "team".
constexpr auto kLeadingArticles = std::to_array<std::string_view>({"a", "an", "the"});
static_assert(kLeadingArticles.size() == 3);

// Dropped only as a run at the end: "Acme Co Widgets" keeps three initials, "Acme Widgets Co Inc"
// only "aw".
constexpr auto kTrailingLegalWords = std::to_array<std::string_view>(
    {"ag",   "bv",   "co",      "cv",      "kg",       "lp",          "nv",          "sa",
     "se",   "inc",  "llc",     "ltd",     "plc",      "sab",         "sas",         "spa",
     "corp", "gmbh", "company", "limited", "holdings", "corporation", "incorporated"});
static_assert(kTrailingLegalWords.size() == 23);

constexpr std::string_view kAnd = "and";
constexpr std::size_t kMinKeyLength = 2;
constexpr std::size_t kMaxKeyLength = 12;
// A token of at most this many characters counts as short in the query rules below.
constexpr std::size_t kMaxShortTokenLength = 3;

bool is_leading_article(std::string_view w) {
  return is_one_of(w, kLeadingArticles);
}
bool is_trailing_legal_word(std::string_view w) {
  return is_one_of(w, kTrailingLegalWords);
}

bool in_key_range(std::size_t length) {
  return length >= kMinKeyLength && length <= kMaxKeyLength;
}

// Bytes of the first character of a non-empty string.
std::size_t first_char_size(std::string_view s) {
  std::size_t i = 0;
  decode_utf8_at(s, i);
  return i;
}

// Calls on_word(std::string_view) for every word of `text` in order (see the header for what
// a word is). The word is assembled in `word`, which the caller may reuse across calls.
template <class OnWord>
void for_each_word(std::string_view text, std::string& word, OnWord&& on_word) {
  std::u32string lower;  // lowercase mapping of one non-ASCII character
  word.clear();
  auto end_word = [&] {
    if (word.empty()) return;
    on_word(std::string_view(word));
    word.clear();
  };
  std::size_t i = 0;
  // White space, ASCII or Unicode, ends a word. ASCII letters are lowered by setting bit 0x20 and
  // digits are kept; other characters are dropped without ending the word, so "AT&T" is the one
  // word "att". A non-ASCII alphanumeric is lowered through the Unicode mapping, which may give
  // several characters.
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      if (is_ascii_white_space(b)) {
        end_word();
      } else if (is_ascii_digit(b)) {
        word.push_back(static_cast<char>(b));
      } else if (is_ascii_letter(b)) {
        word.push_back(static_cast<char>(b | 0x20));
      }
      continue;
    }
    const char32_t c = decode_utf8_at(text, i);
    if (unicode::is_white_space(c)) {
      end_word();
    } else if (unicode::is_alphanumeric(c)) {
      lower.clear();
      unicode::append_lowercase(std::u32string_view(&c, 1), lower);
      for (char32_t l : lower) append_utf8(word, l);
    }
  }
  end_word();
}

std::string concatenate(std::span<const std::string> tokens) {
  std::string out;
  for (const std::string& t : tokens) out += t;
  return out;
}

// text_initials of an ASCII text, read in one pass without assembling its words: only a word
// of at most kLongestListedWord characters can be an article or a legal word, so no more of a
// word is kept than that and its first character.
constexpr std::size_t kLongestListedWord = 12;  // "incorporated"

// Gives the same result as text_initials for ASCII text. Each word adds its first byte, but `kept`
// moves past it only for a word that is not a legal word, so the final resize cuts just the
// trailing run of legal words. "The Acme Widget Co Inc": "the" is skipped, then a and w (kept 2),
// then c and i, and the result is resized to "aw".
std::string ascii_text_initials(std::string_view text) {
  std::string initials;
  std::size_t kept = 0;  // size of `initials` before the current run of trailing legal words
  bool leading = true;
  std::array<char, kLongestListedWord + 1> word;
  std::size_t length = 0;  // of the current word, which may run past `word`
  const auto end_word = [&] {
    if (length == 0) return;
    // A word longer than the buffer gives a thirteen-byte view, longer than any listed word, so it
    // matches neither list.
    const std::string_view w(word.data(), std::min(length, word.size()));
    length = 0;
    // `leading` stays true across consecutive articles and turns false at the first other word.
    if (leading && is_leading_article(w)) return;
    leading = false;
    initials.push_back(w[0]);
    if (!is_trailing_legal_word(w)) kept = initials.size();
  };
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if (is_ascii_white_space(b)) {
      end_word();
    } else if (is_ascii_digit(b) || is_ascii_letter(b)) {
      // Bytes past the buffer are only counted. The first byte, the only one an initial uses, is
      // always stored.
      if (length < word.size())
        word[length] = is_ascii_letter(b) ? static_cast<char>(b | 0x20) : ch;
      ++length;
    }
  }
  end_word();
  initials.resize(kept);
  return initials;
}

}  // namespace

// Non-ASCII text goes through for_each_word and takes each word's whole first character, which may
// be several bytes.
std::string text_initials(std::string_view text) {
  if (is_ascii(text)) return ascii_text_initials(text);
  std::string initials;
  std::size_t kept = 0;  // size of `initials` before the current run of trailing legal words
  bool leading = true;
  std::string word;
  for_each_word(text, word, [&](std::string_view w) {
    if (leading && is_leading_article(w)) return;
    leading = false;
    initials.append(w.substr(0, first_char_size(w)));
    if (!is_trailing_legal_word(w)) kept = initials.size();
  });
  initials.resize(kept);
  return initials;
}

// A key fits when it is a byte prefix of the initials, does not stop inside a multi-byte character
// (the next byte would be a continuation byte, 10xxxxxx), and is at least two characters long.
// "ab" and "abc" fit "abc"; "a" and "" do not.
bool is_initialism_key_of(std::string_view key, std::string_view initials) {
  if (!initials.starts_with(key)) return false;
  if (key.size() < initials.size() &&
      (static_cast<unsigned char>(initials[key.size()]) & 0xC0) == 0x80)
    return false;  // ends inside a character
  return utf8_length(key) >= kMinKeyLength;
}

InitialsHead::InitialsHead(std::string_view text) : head_(text_initials(text)) {
  if (head_.size() > kBytes) head_.resize(kBytes);
}

// For a key shorter than kBytes, the prefix and the byte after it both lie within the head, so the
// answer equals the full one. A longer key recomputes the initials from `text`, expected to be the
// text the head was built from.
bool InitialsHead::has_key(std::string_view key, std::string_view text) const {
  if (key.size() < kBytes) return is_initialism_key_of(key, head_);
  return is_initialism_key_of(key, text_initials(text));
}

std::vector<std::string> initialism_words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for_each_word(text, word, [&](std::string_view w) { words.emplace_back(w); });
  return words;
}

// Strips all leading articles and the trailing run of legal words, keeping the words between.
std::vector<std::string> initialism_tokens(std::string_view text) {
  std::vector<std::string> tokens = initialism_words(text);
  const auto first_kept = std::find_if_not(
      tokens.begin(), tokens.end(), [](const std::string& t) { return is_leading_article(t); });
  tokens.erase(tokens.begin(), first_kept);
  while (!tokens.empty() && is_trailing_legal_word(tokens.back())) tokens.pop_back();
  return tokens;
}

std::string initials(std::span<const std::string> tokens) {
  std::string out;
  for (const std::string& t : tokens)
    if (!t.empty()) out.append(t, 0, first_char_size(t));
  return out;
}

// Every prefix of the initials from two characters up to kMaxStoredInitialismKeyLength, cut at
// character boundaries. Initials "abcd" give "ab", "abc" and "abcd" when the limit allows four.
std::vector<std::string> initialism_keys(std::string_view text) {
  // Prefixes of one string in order of length are already sorted byte-wise and distinct.
  const std::string initials = text_initials(text);
  std::vector<std::string> keys;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < initials.size() && chars < kMaxStoredInitialismKeyLength;) {
    decode_utf8_at(initials, i);
    if (++chars >= kMinKeyLength) keys.emplace_back(initials, 0, i);
  }
  return keys;
}

// "and" is dropped only when at least two tokens remain and all are short. "R and D" gives r, d;
// "Research and Development" keeps all three.
std::vector<std::string> query_initialism_tokens(std::string_view text) {
  std::vector<std::string> tokens = initialism_tokens(text);
  std::vector<std::string> without_and;
  for (const std::string& t : tokens)
    if (t != kAnd) without_and.push_back(t);
  const bool all_short =
      std::all_of(without_and.begin(), without_and.end(),
                  [](const std::string& t) { return utf8_length(t) <= kMaxShortTokenLength; });
  if (without_and.size() >= 2 && all_short) return without_and;
  return tokens;
}

// A single token must itself be two to twelve characters ("usa" from "U.S.A.", the dots dropped).
// Several tokens must each be at most three characters, with at least one of a single character,
// and must join to two to twelve: "R and D" gives "rd", "New York" nothing.
std::optional<std::string> query_initialism(std::string_view text) {
  std::vector<std::string> q = query_initialism_tokens(text);
  if (q.empty()) return std::nullopt;
  if (q.size() == 1) {
    if (!in_key_range(utf8_length(q.front()))) return std::nullopt;
    return std::move(q.front());
  }
  bool any_single = false;
  for (const std::string& t : q) {
    const std::size_t n = utf8_length(t);
    if (n > kMaxShortTokenLength) return std::nullopt;
    any_single = any_single || n == 1;
  }
  if (!any_single) return std::nullopt;
  std::string joined = concatenate(q);
  if (!in_key_range(utf8_length(joined))) return std::nullopt;
  return joined;
}

// No short-token rule here. Several tokens offer both their concatenation and their first
// characters, sorted and deduplicated, each bounded by byte size. "New York" gives "newyork" and
// "ny"; "R and D" just "rd".
std::vector<std::string> query_initialism_keys(std::string_view text) {
  std::vector<std::string> q = query_initialism_tokens(text);
  std::vector<std::string> keys;
  if (q.size() == 1) {
    if (in_key_range(q.front().size())) keys.push_back(std::move(q.front()));
    return keys;
  }
  if (q.empty()) return keys;
  std::string joined = concatenate(q);
  if (in_key_range(joined.size())) keys.push_back(std::move(joined));
  std::string first_letters = initials(q);
  if (in_key_range(first_letters.size())) keys.push_back(std::move(first_letters));
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

// "UN" against "United Nations" has query initialism "un" and text initials "un", so it grades 1.
std::uint8_t initialism_match_grade(std::string_view query, std::string_view text) {
  if (query == text) return 2;
  const std::optional<std::string> q = query_initialism(query);
  return q && is_initialism_key_of(*q, text_initials(text)) ? 1 : 0;
}

bool initialism_metric(std::string_view query, std::string_view candidate) {
  const std::vector<std::string> keys = query_initialism_keys(query);
  return initialism_metric(keys, candidate);
}

// True when any query key fits the candidate's initials; no keys means no match.
bool initialism_metric(std::span<const std::string> query_keys, std::string_view candidate) {
  if (query_keys.empty()) return false;
  const std::string initials = text_initials(candidate);
  for (const std::string& key : query_keys)
    if (is_initialism_key_of(key, initials)) return true;
  return false;
}

}  // namespace vk
