/*
 * Implements the shared text tests of a catalog resolve: token filters and flags, spelling
 * comparisons, part extraction and the fuzzy token similarity. Most functions split on whitespace
 * tokens. Where they compare words, they run each token through normalize_text and match its
 * normal-form words one for one against the caller's list. TokenTally and FuzzyTokens read a text
 * once for many questions. The FuzzyTokens overload of fuzzy_token_similarity bounds the score
 * from equality and lengths, measures distinct tokens most frequent first, then sums in A's order.
 * It returns 0 as soon as a bound falls short.
 */
#include "db/resolve/catalog_text.hpp"

#include <algorithm>
#include <cstddef>

#include "core/base/ascii.hpp"
#include "core/base/sort_distinct.hpp"
#include "core/base/utf8.hpp"
#include "core/index/postings.hpp"
#include "core/normalize/function_words.hpp"
#include "core/normalize/key_variants.hpp"
#include "core/normalize/normalize.hpp"
#include "core/similarity/distances.hpp"
#include "core/unicode/unicode.hpp"

namespace vk::db {
namespace {

// The largest 1 - d / max(x, y) that two unequal tokens of x and y characters (x + y > 0) can
// reach: d is at least the difference of the lengths, and at least 1.
double unequal_bound(std::size_t x, std::size_t y) noexcept {
  // Example: 5 and 7 characters give 1 − 2/7 ≈ 0.714. Equal lengths of 4 still count one edit,
  // giving 1 − 1/4 = 0.75, since the tokens differ.
  const std::size_t longer = std::max(x, y);
  const std::size_t gap = std::max<std::size_t>(longer - std::min(x, y), 1);
  return 1.0 - static_cast<double>(gap) / static_cast<double>(longer);
}

std::size_t common_prefix_chars(std::string_view a, std::string_view b) noexcept {
  // Each decode_utf8_at call moves its index past the character it reads, so i and j advance
  // independently through characters of different byte lengths. The count is in characters, not
  // bytes.
  std::size_t i = 0;
  std::size_t j = 0;
  std::size_t chars = 0;
  while (i < a.size() && j < b.size()) {
    if (decode_utf8_at(a, i) != decode_utf8_at(b, j)) break;
    ++chars;
  }
  return chars;
}

template <class Keep>
std::vector<std::string_view> filtered_tokens(std::string_view text, Keep keep) {
  // `keep` is true for tokens to retain; the erase-remove pass keeps the survivors in text order.
  std::vector<std::string_view> tokens = unicode::whitespace_tokens(text);
  tokens.erase(
      std::remove_if(tokens.begin(), tokens.end(), [&](std::string_view t) { return !keep(t); }),
      tokens.end());
  return tokens;
}

}  // namespace

bool contains_phrase(std::string_view text, std::string_view phrase) {
  // Example: the phrase 'new york' is not found whole in 'york, new', but 'new' and 'york' each
  // are, so the result is true. A phrase made only of short tokens, such as 'ny', ends with `any`
  // false.
  if (phrase.empty()) return false;
  if (text.find(phrase) != std::string_view::npos) return true;
  bool any = false;
  for (std::string_view token : unicode::whitespace_tokens(phrase)) {
    if (utf8_length(token) < 3) continue;
    // Tokens are searched as substrings, so 'york' also counts inside 'yorkshire'.
    if (text.find(token) == std::string_view::npos) return false;
    any = true;
  }
  return any;
}

bool is_numeric_like(std::string_view text) {
  const std::vector<std::string_view> tokens = unicode::whitespace_tokens(text);
  if (tokens.empty() || tokens.size() > 2) return false;
  // The digit-or-punctuation test looks at the whole text. Example: 'ab cd' has 4 characters and
  // passes, 'hello world' has 10 and fails, and 'item 42' passes on its digits.
  if (text.find_first_of("0123456789#-./_") != std::string_view::npos) return true;
  std::size_t chars = 0;
  for (std::string_view t : tokens) chars += utf8_length(t);
  return chars < 6;
}

bool is_common_word(std::string_view word) {
  return names_nothing_alone(word) || is_word_of_two_languages(word);
}

bool is_written_in_capitals(std::string_view text) {
  // Non-ASCII letters are ignored both ways, so a text with no ASCII letter is never written in
  // capitals.
  return std::none_of(text.begin(), text.end(), [](char c) { return is_ascii_lower(c); }) &&
         std::any_of(text.begin(), text.end(), [](char c) { return is_ascii_upper(c); });
}

bool written_as_code(std::string_view token, absl::FunctionRef<bool(std::string_view)> is_value) {
  if (!is_written_in_capitals(token)) return false;
  char letter = 0;  // the token's one ASCII letter, where it holds no other
  // The capitals test guarantees an ASCII capital, so the loop sets `letter` at least once. A
  // second letter means two or more capitals, which reads as a code at once: 'US,' stops at 'S'.
  for (const char c : token) {
    if (!is_ascii_letter(c)) continue;
    if (letter != 0) return true;
    letter = ascii_lower(c);
  }
  // A lone capital counts as a code only where is_value accepts it lower-cased: 'A' asks about
  // "a".
  return is_value(std::string_view(&letter, 1));
}

std::vector<char> words_as_codes(std::string_view text, const std::vector<std::string_view>& words,
                                 absl::FunctionRef<bool(std::string_view)> is_value) {
  // A text all in capitals gives an empty result before any token is looked at.
  if (is_written_in_capitals(text)) return {};
  std::vector<char> out;
  out.reserve(words.size());
  bool any = false;
  for (std::string_view token : unicode::whitespace_tokens(text)) {
    const bool code = written_as_code(token, is_value);
    any = any || code;
    const std::string norm = normalize_text(token);
    // A token whose normal form holds several words marks each of them with that token's flag. Any
    // word that breaks the one-for-one match with `words` empties the result.
    for (std::string_view word : normal_form_tokens(norm)) {
      if (out.size() >= words.size() || words[out.size()] != word) return {};
      out.push_back(code);
    }
  }
  // The result is also empty when no token was a code or when the text ran out before `words` did.
  if (!any || out.size() != words.size()) return {};
  return out;
}

std::vector<char> words_after_commas(std::string_view text,
                                     const std::vector<std::string_view>& words) {
  std::vector<char> out;
  out.reserve(words.size());
  bool any = false;
  bool after = false;
  for (std::string_view token : unicode::whitespace_tokens(text)) {
    const std::string norm = normalize_text(token);
    bool first = true;
    for (std::string_view word : normal_form_tokens(norm)) {
      if (out.size() >= words.size() || words[out.size()] != word) return {};
      // Only a token's first word can follow a comma. `after` comes from the previous raw token's
      // last byte and is set only after that token's words are marked.
      out.push_back(first && after);
      any = any || (first && after);
      first = false;
    }
    after = token.ends_with(',') || token.ends_with(';');
  }
  if (!any || out.size() != words.size()) return {};
  return out;
}

bool is_acronym_token(std::string_view token) noexcept {
  std::size_t letters = 0;
  // A small ASCII letter rejects the token at once, and other bytes are skipped. 'USA' has 3
  // capitals and passes, 'A' has 1 and fails, and 'AB-12' passes on its 2.
  for (char c : token) {
    if (is_ascii_lower(c)) return false;
    letters += is_ascii_upper(c);
  }
  return letters >= 2 && letters <= 8;
}

bool has_acronym_token(std::string_view text, std::string_view key) {
  for (std::string_view token : unicode::whitespace_tokens(text)) {
    // The token is normalised only after the cheaper acronym test passes.
    if (is_acronym_token(token) && normalize_text(token) == key) return true;
  }
  return false;
}

bool has_alias_marker(std::string_view text) {
  for (std::string_view token : unicode::whitespace_tokens(text)) {
    if (is_one_of(token, kAliasMarkerWords)) return true;
  }
  return false;
}

std::string token_initialism(const std::vector<std::string_view>& tokens) {
  std::string out;
  for (std::string_view token : tokens) {
    if (token.empty()) continue;
    std::size_t i = 0;
    // Each token's first character is decoded from index 0 and appended back as UTF-8, so a
    // multi-byte first letter is kept whole.
    append_utf8(out, decode_utf8_at(token, i));
  }
  return out;
}

std::vector<std::string_view> tokenize_small(std::string_view text) {
  return filtered_tokens(text, [](std::string_view t) { return !is_one_of(t, kSmallStopTokens); });
}

std::vector<std::string_view> split_tokens(std::string_view text) {
  return filtered_tokens(text, [](std::string_view t) { return !is_one_of(t, kArticles); });
}

std::vector<std::string_view> collect_content_tokens(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::string_view token : unicode::whitespace_tokens(text)) {
    // Only a final ASCII 's' is cut, and only once. 'cats' gives 'cat', while 'bus' gives 'bu' and
    // is dropped at 2 characters.
    if (token.back() == 's') token.remove_suffix(1);
    if (utf8_length(token) >= 3) out.push_back(token);
  }
  return out;
}

bool has_code_word(std::string_view text) {
  const std::string norm = normalize_text(text);
  for (std::string_view token : normal_form_tokens(norm)) {
    if (is_one_of(token, kCodeWords)) return true;
  }
  return false;
}

bool is_latin_script_value(std::string_view value) {
  std::size_t i = 0;
  while (i < value.size()) {
    const char32_t c = decode_utf8_at(value, i);
    // ASCII and non-alphabetic characters are skipped, and the first alphabetic character outside
    // the two Latin ranges gives false. An empty value gives true.
    if (c < 0x80 || !unicode::is_alphabetic(c)) continue;
    const bool latin = (c >= 0xC0 && c <= 0x24F) || (c >= 0x1E00 && c <= 0x1EFF);
    if (!latin) return false;
  }
  return true;
}

namespace {

// names_similar past its first two rules: a long common prefix, or a near spelling.
bool similar_spelling(std::string_view a, std::string_view b) {
  const std::size_t a_chars = utf8_length(a);
  const std::size_t b_chars = utf8_length(b);
  const double longer = static_cast<double>(std::max(a_chars, b_chars));
  const bool both_long = a_chars >= 4 && b_chars >= 4;
  // Example: 'manhattan' and 'manhatten' share 7 of 9 characters as a prefix, about 0.78 ≥ 0.7, so
  // they pass before any distance is computed. This test runs before the digit test.
  if (both_long && static_cast<double>(common_prefix_chars(a, b)) / longer >= 0.7) return true;
  if (a.empty() || b.empty() || is_ascii_digits(a) || is_ascii_digits(b)) return false;
  if (!both_long) return false;
  // The distance is at least the difference of the lengths; when that alone keeps the
  // similarity below 0.8 the distance cannot lift it (both sides round the same way).
  const double shorter = static_cast<double>(std::min(a_chars, b_chars));
  // Example: 4 and 6 characters give 1 − 2/6 ≈ 0.67 < 0.8, so no distance is computed.
  if (1.0 - (longer - shorter) / longer < 0.8) return false;
  // An adjacent swap counts as one edit, as in the other word comparisons (docs/design.md,
  // item 18).
  return 1.0 - static_cast<double>(optimal_string_alignment(a, b)) / longer >= 0.8;
}

}  // namespace

bool names_similar(std::string_view a, std::string_view b) {
  if (a == b) return true;
  // Prefixes count in either direction with no length limit, so an empty token is a prefix of
  // every token.
  if (a.starts_with(b) || b.starts_with(a)) return true;
  return similar_spelling(a, b);
}

bool spelt_alike(std::string_view a, std::string_view b) {
  if (a == b) return true;
  // Example: 'vega' and 'vegas' differ by 1 character and pass here. 'san' and 'sanve' differ by 2
  // and fall through to similar_spelling, whose prefix test needs 4 characters on both sides.
  if ((a.starts_with(b) || b.starts_with(a)) &&
      std::max(utf8_length(a), utf8_length(b)) - std::min(utf8_length(a), utf8_length(b)) <= 1) {
    return true;
  }
  return similar_spelling(a, b);
}

TokenTally::TokenTally(std::string_view normal_form) {
  // Articles count toward whitespace_tokens_ but not toward size_, first_ or the counts. The hash
  // map only gathers counts; distinct_ is then sorted byte-wise so count() can binary-search it.
  // counts_ is filled in the same order, so index k of both describes one token.
  HashMap<std::string_view, std::size_t> counts;
  unicode::for_each_whitespace_token(normal_form, [&](std::string_view token) {
    ++whitespace_tokens_;
    if (is_one_of(token, kArticles)) return;
    if (size_++ == 0) first_ = token;
    ++counts[token];
  });
  distinct_.reserve(counts.size());
  for (const auto& entry : counts) distinct_.push_back(entry.first);
  std::sort(distinct_.begin(), distinct_.end());
  counts_.reserve(distinct_.size());
  for (std::string_view token : distinct_) counts_.push_back(counts.at(token));
}

std::size_t TokenTally::count(std::string_view token) const {
  // A miss, or a neighbouring token found by lower_bound, gives 0.
  const auto it = std::lower_bound(distinct_.begin(), distinct_.end(), token);
  if (it == distinct_.end() || *it != token) return 0;
  return counts_[static_cast<std::size_t>(it - distinct_.begin())];
}

double fuzzy_token_similarity(std::string_view x, std::string_view y) {
  const std::string a = normalize_text(x);
  const std::string b = normalize_text(y);
  // a and b hold the normal forms that the token views point into, and they live until the call
  // returns.
  return fuzzy_token_similarity(FuzzyTokens(split_tokens(a)), split_tokens(b));
}

FuzzyTokens::FuzzyTokens(const std::vector<std::string_view>& tokens) {
  order_.reserve(tokens.size());
  // Repeats share one distinct_ slot found through index_. Each occurrence raises that slot's
  // count, appends the slot to order_ and counts once under its length in characters.
  HashMap<std::size_t, std::size_t> lengths;
  for (std::string_view t : tokens) {
    const auto [it, added] = index_.try_emplace(lookup_key(t), distinct_.size());
    if (added) distinct_.push_back({decode_utf8(t), 0});
    Distinct& d = distinct_[it->second];
    ++d.count;
    order_.push_back(it->second);
    ++lengths[d.chars.size()];
  }
  // lengths_ ends up sorted by character count. by_count_ is stable-sorted, so tokens of equal
  // frequency keep their first-occurrence order.
  lengths_.assign(lengths.begin(), lengths.end());
  std::sort(lengths_.begin(), lengths_.end());
  by_count_.resize(distinct_.size());
  for (std::size_t i = 0; i < by_count_.size(); ++i) by_count_[i] = i;
  std::stable_sort(by_count_.begin(), by_count_.end(), [&](std::size_t x, std::size_t y) {
    return distinct_[x].count > distinct_[y].count;
  });
}

std::size_t FuzzyTokens::count(std::string_view token) const {
  const auto it = index_.find(lookup_key(token));
  return it == index_.end() ? 0 : distinct_[it->second].count;
}

bool operator==(const FuzzyTokens& a, const FuzzyTokens& b) {
  // Equality compares the token sequence in order, as decoded characters, with every repeat
  // compared.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a.distinct_[a.order_[i]].chars != b.distinct_[b.order_[i]].chars) return false;
  }
  return true;
}

double fuzzy_token_similarity(const FuzzyTokens& a, const std::vector<std::string_view>& b) {
  return fuzzy_token_similarity(a, b, b.size());
}

double fuzzy_token_similarity(const FuzzyTokens& a, const TokenTally& b) {
  // A tally passes its distinct tokens with its full split-token count.
  return fuzzy_token_similarity(a, b.distinct(), b.size());
}

double fuzzy_token_similarity(const FuzzyTokens& a, std::span<const std::string_view> b_text,
                              std::size_t b_size) {
  // Each token of A takes its best over B, so a repeat in B changes nothing but B's size.
  if (a.size() < 2 || b_size < 2) return 0.0;
  // n counts A's tokens with repeats, so the mean below runs over every occurrence. Example: n = 4
  // gives a floor of 3 − 0.000004, the sum a 0.75 mean needs, less the rounding margin.
  const double n = static_cast<double>(a.size());
  const double floor = 0.75 * n - 1e-6 * n;  // a bound on the sum below this gives 0

  // best[i]: the best similarity of A's distinct token i over B; negative until measured. Both
  // sides are normal forms (valid UTF-8), so tokens equal as texts are equal as characters.
  std::vector<double> best(a.distinct_.size(), -1.0);
  std::vector<std::size_t> b_lengths;  // characters
  b_lengths.reserve(b_text.size());
  std::vector<std::pair<std::size_t, std::size_t>> equal;  // (characters, tokens) of A equal to B's
  for (std::string_view t : b_text) {
    b_lengths.push_back(utf8_length(t));
    // A token of B equal to one of A fixes that token's best at 1 once. A later repeat in B finds
    // it already set and adds nothing more to `equal`.
    const auto it = a.index_.find(lookup_key(t));
    if (it == a.index_.end() || best[it->second] >= 0.0) continue;
    best[it->second] = 1.0;
    const FuzzyTokens::Distinct& d = a.distinct_[it->second];
    equal.emplace_back(d.chars.size(), d.count);
  }
  // The best an unequal token of `length` characters can reach over B.
  const auto reach = [&](std::size_t length) {
    // Example: for a 5-character token against B lengths 3 and 6, the caps are 1 − 2/5 = 0.6 and 1
    // − 1/6 ≈ 0.833, so reach is about 0.833.
    double r = 0.0;
    for (const std::size_t y : b_lengths) r = std::max(r, unequal_bound(length, y));
    return r;
  };

  // 1. Bounds from equality and lengths.
  double bound = 0.0;
  // Each equal distinct token adds 1 per occurrence.
  for (const auto& e : equal) bound += static_cast<double>(e.second);
  bool exact_possible = !equal.empty();
  bool close_possible = false;
  for (const auto& [length, tokens] : a.lengths_) {
    std::size_t others = tokens;
    // Occurrences already counted as equal are taken out of their length's total. What remains are
    // tokens whose best is at most reach(length).
    for (const auto& [x, count] : equal) others -= x == length ? count : 0;
    if (others == 0) continue;
    const double r = reach(length);
    // An unequal token reaches 0.999 only at 1000 characters or more. Reaching 0.78 needs at least
    // 5 characters on the longer side, since 1 − 1/5 = 0.8.
    exact_possible = exact_possible || r >= 0.999;
    close_possible = close_possible || r >= 0.78;
    bound += static_cast<double>(others) * r;
  }
  // Any one of these failing proves the answer is 0 without measuring a single distance.
  if (!exact_possible || !close_possible || bound < floor) return 0.0;

  // 2. The best of each distinct token, the most frequent first, while the sum can still reach
  // the threshold.
  std::vector<std::u32string> b;
  b.reserve(b_text.size());
  for (std::string_view t : b_text) b.push_back(decode_utf8(t));
  // Tokens already at 1 are skipped. Every remaining token is unequal to each token of B, so
  // unequal_bound is a valid cap on its similarity.
  for (const std::size_t i : a.by_count_) {
    if (best[i] >= 0.0) continue;
    const FuzzyTokens::Distinct& x = a.distinct_[i];
    double m = 0.0;
    for (const std::u32string& y : b) {
      // An unequal token is at least max(1, length difference) edits away, so 1 - d / longer
      // can exceed m only when that bound does (both sides round the same way).
      if (unequal_bound(x.chars.size(), y.size()) <= m) continue;
      const double longer = static_cast<double>(std::max(x.chars.size(), y.size()));
      m = std::max(m, 1.0 - static_cast<double>(damerau_levenshtein(x.chars, y)) / longer);
    }
    best[i] = m;
    // The bound had counted this token's occurrences at reach(length). Replacing that with the
    // measured m lowers it by count × (reach − m), which is never negative because m cannot exceed
    // reach.
    bound -= static_cast<double>(x.count) * (reach(x.chars.size()) - m);
    if (bound < floor) return 0.0;
  }

  // 3. The definition's counts and sum, token by token.
  std::size_t exact = 0;
  std::size_t close = 0;
  // Repeats weigh by their counts, and a best of exactly 1 from equality counts as exact.
  for (std::size_t i = 0; i < best.size(); ++i) {
    if (best[i] >= 0.999) {
      exact += a.distinct_[i].count;
    } else if (best[i] >= 0.78) {
      close += a.distinct_[i].count;
    }
  }
  if (exact == 0 || close == 0) return 0.0;
  double sum = 0.0;
  // The sum runs over order_, one term per occurrence in A's order, so it adds the same numbers in
  // the same order as the definition.
  for (const std::size_t i : a.order_) sum += best[i];
  if (sum / n < 0.75) return 0.0;
  // Example: 4 tokens with bests 1, 1, 0.8 and 0.6 sum to 3.4. The mean is 0.85 ≥ 0.75, with exact
  // and close both non-zero, so the result is 0.4 × 0.85 = 0.34.
  return 0.4 * sum / n;
}

std::optional<std::string_view> part_follower(std::string_view token) noexcept {
  if (token.empty()) return std::nullopt;
  if (is_ascii_digit(token[0])) {
    // Digits are read from the start only, so '4b' stops after '4' and the rest of the token is
    // ignored.
    std::size_t digits = 1;
    while (digits < token.size() && is_ascii_digit(token[digits])) ++digits;
    return detail::without_leading_zeros(token.substr(0, digits));
  }
  // One or two ASCII letters are returned whole; a longer word or any other first character gives
  // nothing.
  if (token.size() <= 2 && is_ascii_letters(token)) return token;
  return std::nullopt;
}

std::vector<std::pair<std::string_view, std::string_view>> value_parts(
    std::string_view normal_form) {
  std::vector<std::pair<std::string_view, std::string_view>> out;
  const std::vector<std::string_view> tokens = normal_form_tokens(normal_form);
  // Writing i + 1 < size rather than i < size − 1 keeps an empty token list from wrapping the
  // unsigned bound. Example: in 'row a seat', 'a' before 'seat' gives nothing, since 'seat' has
  // four letters.
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    if (!is_ascii_letters(tokens[i])) continue;
    if (const std::optional<std::string_view> f = part_follower(tokens[i + 1]))
      out.emplace_back(tokens[i], *f);
  }
  // Sorting with duplicates removed means a part written twice appears once.
  sort_distinct(out);
  return out;
}

}  // namespace vk::db
