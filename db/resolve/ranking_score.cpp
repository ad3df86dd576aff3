#include "db/resolve/ranking_score.hpp"

#include <algorithm>

#include "core/base/ascii.hpp"
#include "core/base/utf8.hpp"
#include "core/normalize/identifier.hpp"
#include "core/normalize/normalize.hpp"
#include "core/unicode/unicode.hpp"
#include "db/resolve/catalog_text.hpp"

namespace vk::db {
namespace {

std::vector<std::u32string> decoded(const std::vector<std::string_view>& tokens) {
  std::vector<std::u32string> out;
  out.reserve(tokens.size());
  for (std::string_view t : tokens) out.push_back(decode_utf8(t));
  return out;
}

bool has_ascii_lower(std::string_view text) noexcept {
  return std::any_of(text.begin(), text.end(), [](char c) { return is_ascii_lower(c); });
}
bool has_ascii_upper(std::string_view text) noexcept {
  return std::any_of(text.begin(), text.end(), [](char c) { return is_ascii_upper(c); });
}

std::size_t common_prefix(std::u32string_view a, std::string_view b) noexcept {
  std::size_t chars = 0;
  std::size_t j = 0;
  while (chars < a.size() && j < b.size() && a[chars] == decode_utf8_at(b, j)) ++chars;
  return chars;
}

bool any_long(const std::vector<std::string>& tokens) noexcept {
  return std::any_of(tokens.begin(), tokens.end(),
                     [](const std::string& t) { return t.size() >= kFuzzyExactOnlyWhenEqual; });
}

// Whether the fuzzy term can be above 0 before the value's tokens are decoded: with short
// tokens only, it needs a value token equal to a token of the matched or the context text.
bool fuzzy_term_possible(const ScoringText& text, const std::vector<std::string_view>& value) {
  if (text.long_split_token) return true;
  for (std::string_view v : value) {
    if (v.size() >= kFuzzyExactOnlyWhenEqual) return true;
    const auto equal = [v](const std::string& t) { return t == v; };
    if (std::any_of(text.matched_split_tokens.begin(), text.matched_split_tokens.end(), equal) ||
        std::any_of(text.context_split_tokens.begin(), text.context_split_tokens.end(), equal)) {
      return true;
    }
  }
  return false;
}

// The alias token term w of an alias match.
double alias_token_term(const ScoringText& text, std::string_view alias_norm) {
  if (text.matched_norm.empty() || alias_norm.empty() || text.matched_norm == alias_norm) {
    return 0.0;
  }
  const std::vector<std::string>& t1 = text.matched_small_tokens;
  std::vector<std::string_view> t2 = normal_form_tokens(alias_norm);
  std::erase_if(t2, [](std::string_view t) { return is_one_of(t, kSmallStopTokens); });
  if (t1.empty() || t2.empty()) return 0.0;
  std::size_t m = 0;
  for (std::string_view t : t2) m += std::find(t1.begin(), t1.end(), t) != t1.end();
  if (m == t2.size()) return 0.0;
  if (m == 0 && t2.size() != 1) {
    return t1.size() <= t2.size() && token_initialism(t2) == text.matched_small_joined ? -14.0
                                                                                       : 0.0;
  }
  return m > 0 && t1.size() < t2.size() ? -0.45 : 0.0;
}

// The token term o.
double token_term(const ScoringText& text, const std::vector<std::string_view>& value_tokens) {
  const std::vector<std::string>& s = text.matched_split_tokens;
  if (s.empty() || value_tokens.empty()) return 0.0;
  std::size_t found = 0;
  for (std::string_view t : value_tokens) found += std::find(s.begin(), s.end(), t) != s.end();
  const std::size_t p = common_prefix(text.matched_first_split_token, value_tokens[0]);
  const std::size_t longer =
      std::max(text.matched_first_split_token.size(), utf8_length(value_tokens[0]));
  const double share = 0.25 * static_cast<double>(found) / static_cast<double>(value_tokens.size());
  const double prefix =
      longer == 0 ? 0.0 : 0.12 * static_cast<double>(p) / static_cast<double>(longer);
  return share + prefix;
}

}  // namespace

ScoringText::ScoringText(std::string_view matched_text, std::string_view context_text)
    : matched(matched_text),
      matched_norm(normalize_text(matched_text)),
      context_norm(normalize_text(context_text)) {
  matched_token_count = unicode::whitespace_tokens(matched_text).size();
  context_acronym = !matched_norm.empty() && has_acronym_token(context_text, matched_norm);

  const bool numeric_like = is_numeric_like(matched_text);
  double k = numeric_like ? 1.15 : 0.7;
  if (context_norm == matched_text && numeric_like && has_ascii_lower(context_text) &&
      !has_ascii_upper(context_text)) {
    k = k - 1.15;
  }
  if (has_code_word(context_text)) k = k - 0.7;
  alias_kind_term = k;

  for (std::string_view t : tokenize_small(matched_norm)) {
    matched_small_tokens.emplace_back(t);
    matched_small_joined += t;
  }
  const std::vector<std::string_view> split = split_tokens(matched_norm);
  matched_split_tokens.assign(split.begin(), split.end());
  if (!split.empty()) matched_first_split_token = decode_utf8(split[0]);
  const std::vector<std::string_view> context_split = split_tokens(context_norm);
  context_split_tokens.assign(context_split.begin(), context_split.end());
  matched_fuzzy_tokens = decoded(split);
  context_fuzzy_tokens = decoded(context_split);
  context_fuzzy_is_matched = context_fuzzy_tokens == matched_fuzzy_tokens;
  long_split_token = any_long(matched_split_tokens) || any_long(context_split_tokens);
}

ScoringField::ScoringField(const ScoringText& text, SemanticType type, std::string_view table_name,
                           std::string_view field_name)
    : type(type) {
  const bool entity = type == SemanticType::kEntityName;
  const bool location = type == SemanticType::kLocation;
  const bool category = type == SemanticType::kCategory;
  if (!entity && !location && !category) return;
  const std::string table = normalize_identifier(table_name);
  const std::string field = normalize_identifier(field_name);
  const std::vector<std::string_view> field_tokens = normal_form_tokens(field);

  if (entity) {
    bool shared = false;
    for (std::string_view t : collect_content_tokens(table)) {
      shared =
          shared || std::find(field_tokens.begin(), field_tokens.end(), t) != field_tokens.end();
    }
    if (shared) {
      naming_term = 0.18;
    } else if (field == "title" || field == "label" || field == "name") {
      naming_term = 0.08;
    }
  }

  std::string squeezed = field;
  std::erase(squeezed, ' ');
  const bool alias_field =
      is_one_of(std::string_view(squeezed), kAliasFieldWords) || has_alias_marker(field);
  if (alias_field && !contains_phrase(text.context_norm, field) &&
      !has_alias_marker(text.context_norm)) {
    alias_field_term = -0.55;
  }

  if (category) {
    const std::size_t fc = normal_form_tokens(text.context_norm).size();
    const std::size_t ps = normal_form_tokens(text.matched_norm).size();
    const bool class_word = std::any_of(field_tokens.begin(), field_tokens.end(),
                                        [](auto t) { return is_one_of(t, kCategoryClassWords); });
    if (fc >= 2 && ps >= 1 && ps < 3 && ps < fc && class_word &&
        !contains_phrase(text.context_norm, field) && !contains_phrase(text.context_norm, table)) {
      category_span_term = -(8.0 * static_cast<double>(fc - ps) / static_cast<double>(fc) + 8.0);
    }
  }
}

double score_catalog_candidate(const ScoringText& text, const ScoringField& field,
                               const ResolverCandidate& candidate, std::string_view value_norm,
                               std::string_view alias_norm, const RankingBoosts& boosts) {
  double score = candidate.raw_score;
  if (!candidate.matched_alias) {
    if (value_norm == text.matched) score = score + 0.25;
    if (field.type == SemanticType::kEntityName && text.context_acronym &&
        has_acronym_token(candidate.name, text.matched_norm)) {
      score = score + 1.5;
    }
  } else {
    const bool kind =
        field.type == SemanticType::kEntityName || field.type == SemanticType::kLocation;
    const double k = kind ? text.alias_kind_term : 0.0;
    score = score - 0.1 + k + alias_token_term(text, alias_norm);
  }

  const double n = static_cast<double>(std::min<std::size_t>(text.matched_token_count, 6));
  std::vector<std::string_view> value_tokens = normal_form_tokens(value_norm);
  std::erase_if(value_tokens, [](std::string_view t) { return is_one_of(t, kArticles); });
  const double o = token_term(text, value_tokens);

  double f = 0.0;
  if (value_tokens.size() >= 2 &&
      (text.matched_fuzzy_tokens.size() >= 2 || text.context_fuzzy_tokens.size() >= 2) &&
      fuzzy_term_possible(text, value_tokens)) {
    const std::vector<std::u32string> value_fuzzy = decoded(value_tokens);
    f = fuzzy_token_similarity(text.matched_fuzzy_tokens, value_fuzzy);
    if (!text.context_fuzzy_is_matched) {
      f = std::max(f, fuzzy_token_similarity(text.context_fuzzy_tokens, value_fuzzy));
    }
  }

  return ((((((((f + ((score + 0.03 * n) + o)) + field.naming_term) + field.alias_field_term) +
              field.category_span_term) +
             boosts.context_preference_boost) +
            boosts.context_value_boost) +
           boosts.query_context_boost) +
          boosts.alias_evidence_boost);
}

double score_catalog_candidate(const ResolverCandidate& candidate, SemanticType type,
                               std::string_view table_name, std::string_view field_name,
                               const RankingBoosts& boosts, std::string_view matched_text,
                               std::string_view context_text) {
  const ScoringText text(matched_text, context_text);
  const ScoringField field(text, type, table_name, field_name);
  const std::string value_norm = normalize_text(candidate.name);
  const std::string alias_norm =
      candidate.matched_alias ? normalize_text(*candidate.matched_alias) : std::string();
  return score_catalog_candidate(text, field, candidate, value_norm, alias_norm, boosts);
}

}  // namespace vk::db
