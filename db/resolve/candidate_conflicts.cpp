#include "db/resolve/candidate_conflicts.hpp"

#include <algorithm>
#include <cstddef>

#include "core/base/ascii.hpp"
#include "core/base/utf8.hpp"
#include "core/normalize/identifier.hpp"
#include "core/normalize/key_variants.hpp"
#include "core/normalize/normalize.hpp"
#include "core/normalize/qualifier_numbers.hpp"
#include "core/scoring/evidence_words.hpp"
#include "core/similarity/distances.hpp"
#include "db/resolve/catalog_text.hpp"

namespace vk::db {
namespace {

constexpr auto kEntityNameKindWords = std::to_array<std::string_view>(
    {"name", "team", "fund", "item", "plan", "venue", "vendor", "player", "module", "company",
     "account", "product", "service", "package", "customer", "facility", "offering", "opponent",
     "procedure"});
static_assert(kEntityNameKindWords.size() == 19);

constexpr auto kLocationKindWords = std::to_array<std::string_view>(
    {"city", "town", "state", "nation", "region", "county", "market", "locale", "country",
     "address", "location", "province", "district", "territory"});
static_assert(kLocationKindWords.size() == 14);

constexpr auto kCategoryKindWords = std::to_array<std::string_view>(
    {"type", "tier", "class", "status", "sector", "category", "industry"});
static_assert(kCategoryKindWords.size() == 7);

constexpr auto kCodeKindWords =
    std::to_array<std::string_view>({"code", "abbr", "ticker", "symbol", "abbrev", "identifier"});
static_assert(kCodeKindWords.size() == 6);

bool has_ascii_digit(std::string_view text) noexcept {
  return std::any_of(text.begin(), text.end(), [](char c) { return is_ascii_digit(c); });
}

std::size_t common_prefix_chars(std::string_view a, std::string_view b) noexcept {
  std::size_t i = 0;
  std::size_t j = 0;
  std::size_t chars = 0;
  while (i < a.size() && j < b.size()) {
    if (decode_utf8_at(a, i) != decode_utf8_at(b, j)) break;
    ++chars;
  }
  return chars;
}

bool is_stop_word(std::string_view token) noexcept {
  return is_one_of(token, kConflictStopWords);
}

bool is_significant(std::string_view token) {
  if (utf8_length(token) < 3 && !is_one_of(token, kShortSignificantTokens)) return false;
  return !is_stop_word(token);
}

std::vector<std::string> owned(const std::vector<std::string_view>& views) {
  return {views.begin(), views.end()};
}

bool contains(const std::vector<std::string_view>& tokens, std::string_view token) noexcept {
  return std::find(tokens.begin(), tokens.end(), token) != tokens.end();
}

}  // namespace

std::span<const std::string_view> uncovered_kind_words(SemanticType type) {
  switch (type) {
    case SemanticType::kEntityName:
      return kEntityNameKindWords;
    case SemanticType::kLocation:
      return kLocationKindWords;
    case SemanticType::kCategory:
      return kCategoryKindWords;
    case SemanticType::kCode:
      return kCodeKindWords;
    default:
      return {};
  }
}

std::vector<std::string_view> content_tokens(std::string_view normal_form) {
  std::vector<std::string_view> tokens = normal_form_tokens(normal_form);
  std::erase_if(tokens, [](std::string_view t) { return is_one_of(t, kArticles); });
  return tokens;
}

std::vector<std::string_view> significant_tokens(std::string_view normal_form) {
  std::vector<std::string_view> tokens = content_tokens(normal_form);
  std::erase_if(tokens, [](std::string_view t) { return !is_significant(t); });
  return tokens;
}

bool names_similar(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (a.starts_with(b) || b.starts_with(a)) return true;
  const std::size_t a_chars = utf8_length(a);
  const std::size_t b_chars = utf8_length(b);
  const double longer = static_cast<double>(std::max(a_chars, b_chars));
  const bool both_long = a_chars >= 4 && b_chars >= 4;
  if (both_long && static_cast<double>(common_prefix_chars(a, b)) / longer >= 0.7) return true;
  if (a.empty() || b.empty() || is_ascii_digits(a) || is_ascii_digits(b)) return false;
  if (!both_long) return false;
  // The distance is at least the difference of the lengths; when that alone keeps the
  // similarity below 0.8 the distance cannot lift it (both sides round the same way).
  const double shorter = static_cast<double>(std::min(a_chars, b_chars));
  if (1.0 - (longer - shorter) / longer < 0.8) return false;
  return 1.0 - static_cast<double>(levenshtein(a, b)) / longer >= 0.8;
}

bool query_token_covered(std::string_view token, const std::vector<std::string_view>& value_tokens,
                         const std::vector<std::string_view>& alias_tokens) {
  if (utf8_length(token) < 3) return contains(value_tokens, token);
  for (std::string_view t : value_tokens) {
    if (names_similar(token, t)) return true;
  }
  for (std::string_view t : alias_tokens) {
    if (names_similar(token, t)) return true;
  }
  return false;
}

ConflictText::ConflictText(std::string_view matched_text, std::string_view context_text)
    : matched(normalize_text(matched_text)),
      context(normalize_text(context_text)),
      matched_query(matched),
      context_query(context) {
  const std::vector<std::string_view> matched_tokens = normal_form_tokens(matched);
  if (!matched_tokens.empty() && matched_tokens.size() <= 2) {
    // The normal form joins its tokens with single spaces, so the concatenation is the text
    // without its spaces.
    const std::size_t chars = utf8_length(matched) - (matched_tokens.size() - 1);
    matched_short_code_shape = has_ascii_digit(matched) || chars < 6;
  }
  pair_test_live = !matched_query.pairs.empty() || !matched_query.numbers.empty();
  numeric_test_live = !context_query.numbers.empty();
  designator_test_live = !context_query.designators.empty();
  qualifier_test_live = !context_query.pairs.empty();
  for (std::string& run : digit_runs(context)) {
    if (run.size() < 2 || run[0] != '0') continue;
    std::string stripped(detail::without_leading_zeros(run));
    zero_runs.emplace_back(std::move(run), std::move(stripped));
  }
  matched_significant = owned(significant_tokens(matched));
  context_significant = owned(significant_tokens(context));
}

ConflictField::ConflictField(const ConflictText& text, SemanticType type,
                             std::string_view field_name)
    : code_field(type == SemanticType::kCode) {
  const std::string ident = normalize_identifier(field_name);
  const std::vector<std::string_view> name_tokens = normal_form_tokens(ident);
  if (type == SemanticType::kCategory) {
    bare_qualifier_test = std::any_of(name_tokens.begin(), name_tokens.end(),
                                      [](auto t) { return is_one_of(t, kCategoryClassWords); });
  }
  if (text.context_significant.size() < 2) return;
  const std::span<const std::string_view> kind_words = uncovered_kind_words(type);
  for (const std::string& token : text.context_significant) {
    if (contains(name_tokens, token) || is_one_of(token, kind_words)) continue;
    must_cover.push_back(token);
  }
}

bool candidate_conflicts_with_query(const ConflictText& text, const ConflictField& field,
                                    std::string_view value_norm, bool has_matched_alias) {
  const std::string& context = text.context;
  if (text.pair_test_live && qualifier_pair_conflict(text.matched_query, value_norm)) return true;
  const bool short_code = has_matched_alias && text.matched_short_code_shape;
  if (!short_code) {
    if (text.designator_test_live && meaningful_token_conflict(text.context_query, value_norm)) {
      return true;
    }
    if (text.numeric_test_live && numeric_token_conflict(context, value_norm)) return true;
  }
  if (field.code_field && !text.zero_runs.empty()) {
    const std::vector<std::string> value_runs = digit_runs(value_norm);
    for (const auto& [run, stripped] : text.zero_runs) {
      if (std::find(value_runs.begin(), value_runs.end(), run) != value_runs.end()) continue;
      for (const std::string& v : value_runs) {
        if (detail::without_leading_zeros(v) == stripped) return true;
      }
    }
  }
  if (text.qualifier_test_live && qualifier_number_mismatch(context, value_norm)) return true;
  if (field.bare_qualifier_test) {
    return text.qualifier_test_live && bare_qualifier_conflict(context, value_norm);
  }
  return false;
}

bool has_uncovered_query_token(const ConflictText& text, const ConflictField& field,
                               std::string_view value_norm,
                               std::optional<std::string_view> alias_norm) {
  if (field.must_cover.empty() || text.matched.empty() || value_norm.empty()) return false;
  const std::vector<std::string_view> value_tokens = content_tokens(value_norm);
  const std::vector<std::string_view> alias_tokens =
      alias_norm ? content_tokens(*alias_norm) : std::vector<std::string_view>{};
  if (value_tokens.empty() && alias_tokens.empty()) return false;
  const bool explains_matched = std::any_of(
      text.matched_significant.begin(), text.matched_significant.end(),
      [&](const std::string& t) { return query_token_covered(t, value_tokens, alias_tokens); });
  if (!explains_matched) return false;
  for (const std::string& token : field.must_cover) {
    if (!query_token_covered(token, value_tokens, alias_tokens)) return true;
  }
  return false;
}

bool candidate_conflicts_with_query(std::string_view matched_text, std::string_view context_text,
                                    std::string_view value, bool has_matched_alias,
                                    SemanticType type, std::string_view field_name) {
  const ConflictText text(matched_text, context_text);
  const ConflictField field(text, type, field_name);
  return candidate_conflicts_with_query(text, field, normalize_text(value), has_matched_alias);
}

bool has_uncovered_query_token(std::string_view matched_text, std::string_view context_text,
                               std::string_view value, SemanticType type,
                               std::string_view field_name,
                               std::optional<std::string_view> matched_alias) {
  const ConflictText text(matched_text, context_text);
  const ConflictField field(text, type, field_name);
  std::optional<std::string> alias_norm;
  if (matched_alias) alias_norm = normalize_text(*matched_alias);
  return has_uncovered_query_token(
      text, field, normalize_text(value),
      alias_norm ? std::optional<std::string_view>(*alias_norm) : std::nullopt);
}

}  // namespace vk::db
