#include "db/resolve/catalog_text.hpp"

#include <algorithm>
#include <cstddef>

#include "core/base/ascii.hpp"
#include "core/base/utf8.hpp"
#include "core/index/postings.hpp"
#include "core/normalize/normalize.hpp"
#include "core/similarity/distances.hpp"
#include "core/unicode/unicode.hpp"

namespace vk::db {
namespace {

// The largest 1 - d / max(x, y) that two tokens of x and y characters can reach: d is at least
// the difference of the lengths.
double length_bound(std::size_t x, std::size_t y) noexcept {
  const double longer = static_cast<double>(std::max(x, y));
  const double shorter = static_cast<double>(std::min(x, y));
  return 1.0 - (longer - shorter) / longer;
}

template <class Keep>
std::vector<std::string_view> filtered_tokens(std::string_view text, Keep keep) {
  std::vector<std::string_view> tokens = unicode::whitespace_tokens(text);
  tokens.erase(
      std::remove_if(tokens.begin(), tokens.end(), [&](std::string_view t) { return !keep(t); }),
      tokens.end());
  return tokens;
}

}  // namespace

std::vector<std::string_view> normal_form_tokens(std::string_view normal_form) {
  std::vector<std::string_view> tokens;
  std::size_t start = 0;
  while (start < normal_form.size()) {
    std::size_t end = normal_form.find(' ', start);
    if (end == std::string_view::npos) end = normal_form.size();
    if (end > start) tokens.push_back(normal_form.substr(start, end - start));
    start = end + 1;
  }
  return tokens;
}

bool contains_phrase(std::string_view text, std::string_view phrase) {
  if (phrase.empty()) return false;
  if (text.find(phrase) != std::string_view::npos) return true;
  bool any = false;
  for (std::string_view token : unicode::whitespace_tokens(phrase)) {
    if (utf8_length(token) < 3) continue;
    if (text.find(token) == std::string_view::npos) return false;
    any = true;
  }
  return any;
}

bool is_numeric_like(std::string_view text) {
  const std::vector<std::string_view> tokens = unicode::whitespace_tokens(text);
  if (tokens.empty() || tokens.size() > 2) return false;
  if (text.find_first_of("0123456789#-./_") != std::string_view::npos) return true;
  std::size_t chars = 0;
  for (std::string_view t : tokens) chars += utf8_length(t);
  return chars < 6;
}

bool is_acronym_token(std::string_view token) noexcept {
  std::size_t letters = 0;
  for (char c : token) {
    if (is_ascii_lower(c)) return false;
    letters += is_ascii_upper(c);
  }
  return letters >= 2 && letters <= 8;
}

bool has_acronym_token(std::string_view text, std::string_view key) {
  for (std::string_view token : unicode::whitespace_tokens(text)) {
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

double fuzzy_token_similarity(std::string_view x, std::string_view y) {
  const std::string a = normalize_text(x);
  const std::string b = normalize_text(y);
  return fuzzy_token_similarity(FuzzyTokens(split_tokens(a)), split_tokens(b));
}

FuzzyTokens::FuzzyTokens(const std::vector<std::string_view>& tokens) {
  tokens_.reserve(tokens.size());
  HashMap<std::size_t, std::size_t> lengths;
  for (std::string_view t : tokens) {
    tokens_.push_back(decode_utf8(t));
    ++counts_[std::string(t)];
    ++lengths[tokens_.back().size()];
    any_long_ = any_long_ || tokens_.back().size() >= kFuzzyExactOnlyWhenEqual;
  }
  lengths_.assign(lengths.begin(), lengths.end());
  std::sort(lengths_.begin(), lengths_.end());
}

std::size_t FuzzyTokens::count(std::string_view token) const {
  const auto it = counts_.find(lookup_key(token));
  return it == counts_.end() ? 0 : it->second;
}

double fuzzy_token_similarity(const FuzzyTokens& a, const std::vector<std::string_view>& b_text) {
  if (a.size() < 2 || b_text.size() < 2) return 0.0;
  const double n = static_cast<double>(a.size());
  const auto b_long = [](std::string_view t) { return t.size() >= kFuzzyExactOnlyWhenEqual; };
  if (!a.any_long() && std::none_of(b_text.begin(), b_text.end(), b_long)) {
    // Below that length only equal tokens reach 0.999. So without an equal pair the answer is 0,
    // and the length bounds of the other tokens decide whether a close token and the mean are
    // within reach before any distance is computed: tokens of A equal to a token of B reach 1,
    // the others at most the best length bound over B. (A token of fewer than
    // kFuzzyExactOnlyWhenEqual bytes has fewer characters too.)
    std::size_t equal = 0;
    for (std::size_t i = 0; i < b_text.size(); ++i) {
      const auto earlier = b_text.begin() + static_cast<std::ptrdiff_t>(i);
      if (std::find(b_text.begin(), earlier, b_text[i]) == earlier) equal += a.count(b_text[i]);
    }
    if (equal == 0) return 0.0;
    std::vector<std::pair<std::size_t, std::size_t>> b_tokens;  // (characters, equal A tokens)
    b_tokens.reserve(b_text.size());
    for (std::size_t i = 0; i < b_text.size(); ++i) {
      const auto earlier = b_text.begin() + static_cast<std::ptrdiff_t>(i);
      const bool repeated = std::find(b_text.begin(), earlier, b_text[i]) != earlier;
      b_tokens.emplace_back(utf8_length(b_text[i]), repeated ? 0 : a.count(b_text[i]));
    }
    bool close_possible = false;
    double bound_sum = static_cast<double>(equal);
    for (const auto& [length, count] : a.lengths_) {
      std::size_t others = count;
      double bound = 0.0;
      for (const auto& [y, equal_tokens] : b_tokens) {
        if (y == length) others -= equal_tokens;
        bound = std::max(bound, length_bound(length, y));
      }
      if (others == 0) continue;
      close_possible = close_possible || bound >= 0.78;
      bound_sum += static_cast<double>(others) * bound;
    }
    // The margin covers rounding: the sum of the bests never exceeds the sum of the bounds.
    if (!close_possible || bound_sum < 0.75 * n - 1e-9 * n) return 0.0;
  }
  std::vector<std::u32string> b;
  b.reserve(b_text.size());
  for (std::string_view t : b_text) b.push_back(decode_utf8(t));
  std::size_t exact = 0;
  std::size_t close = 0;
  double sum = 0.0;
  for (const std::u32string& x : a.tokens()) {
    double best = 0.0;
    for (const std::u32string& y : b) {
      if (x == y) {
        best = 1.0;
        break;
      }
      // The distance is at least the length difference, so 1 - d / longer can exceed best only
      // when 1 - (longer - shorter) / longer does (both sides round the same way).
      if (length_bound(x.size(), y.size()) <= best) continue;
      const double longer = static_cast<double>(std::max(x.size(), y.size()));
      const double similarity = 1.0 - static_cast<double>(damerau_levenshtein(x, y)) / longer;
      best = std::max(best, similarity);
    }
    if (best >= 0.999) {
      ++exact;
    } else if (best >= 0.78) {
      ++close;
    }
    sum += best;
  }
  if (exact == 0 || close == 0 || sum / n < 0.75) return 0.0;
  return 0.4 * sum / n;
}

}  // namespace vk::db
