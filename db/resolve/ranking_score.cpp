/*
 * Computes the ranking score of a resolver candidate by layering per-call, per-text and per-field
 * preparations under a per-candidate sum. A ScoringContext is built once from the call's context
 * text. Each ScoringText (matched text) and ScoringField (field) is built against that context,
 * and the text keeps a pointer to it, so the context must outlive both. score_catalog_candidate
 * then adds the value-dependent terms, reading tallied tokens from a LongValue when one is given,
 * else tokenising the value's normal form. The context caches its side of the fuzzy term per
 * value, so repeated spans reuse it.
 */
#include "db/resolve/ranking_score.hpp"

#include <algorithm>

#include "core/base/ascii.hpp"
#include "core/base/utf8.hpp"
#include "core/index/postings.hpp"
#include "core/normalize/identifier.hpp"
#include "core/normalize/normalize.hpp"
#include "core/unicode/unicode.hpp"
#include "db/resolve/catalog_text.hpp"
#include "db/resolve/long_values.hpp"

namespace vk::db {
namespace {

bool has_ascii_lower(std::string_view text) noexcept {
  return std::any_of(text.begin(), text.end(), [](char c) { return is_ascii_lower(c); });
}
bool has_ascii_upper(std::string_view text) noexcept {
  return std::any_of(text.begin(), text.end(), [](char c) { return is_ascii_upper(c); });
}

// Counts leading code points on which the decoded `a` and the UTF-8 `b` agree, so the result is in
// characters like the utf8_length it is divided by: 'café' against 'cafe' gives 3.
std::size_t common_prefix(std::u32string_view a, std::string_view b) noexcept {
  std::size_t chars = 0;
  std::size_t j = 0;
  while (chars < a.size() && j < b.size() && a[chars] == decode_utf8_at(b, j)) ++chars;
  return chars;
}

// The alias token term w of an alias match.
double alias_token_term(const ScoringText& text, std::string_view alias_norm) {
  // No alias term when either side is empty or the alias normalises to the matched text itself.
  if (text.matched_norm.empty() || alias_norm.empty() || text.matched_norm == alias_norm) {
    return 0.0;
  }
  const std::vector<std::string>& t1 = text.matched_small_tokens;
  std::vector<std::string_view> t2 = normal_form_tokens(alias_norm);
  // Stop tokens are dropped from the alias side only; the matched side is already tokenize_small
  // output.
  std::erase_if(t2, [](std::string_view t) { return is_one_of(t, kSmallStopTokens); });
  if (t1.empty() || t2.empty()) return 0.0;
  std::size_t m = 0;
  // m counts alias tokens present among the matched tokens, each repeat in the alias counted
  // again.
  for (std::string_view t : t2) m += std::find(t1.begin(), t1.end(), t) != t1.end();
  if (m == t2.size()) return 0.0;
  // No alias token matched and the alias has several: the large penalty applies only when the
  // matched text is no longer in tokens and its joined tokens equal the alias's token_initialism;
  // e.g. one matched token against a three-token alias passes the size test.
  if (m == 0 && t2.size() != 1) {
    return t1.size() <= t2.size() && token_initialism(t2) == text.matched_small_joined ? -14.0
                                                                                       : 0.0;
  }
  // Partial cover of a longer alias, e.g. matched 'york' against alias 'new york': m=1, 1<2,
  // giving -0.45. A one-token alias with no match also lands here and gives 0.
  return m > 0 && t1.size() < t2.size() ? -0.45 : 0.0;
}

// The token term o, from the value tokens that are among the matched text's split tokens
// (`found`, repeats counted), their number and the first of them.
double token_term(const ScoringText& text, std::size_t found, std::size_t value_tokens,
                  std::string_view first_value_token) {
  if (text.matched_split_tokens.empty() || value_tokens == 0) return 0.0;
  const std::size_t p = common_prefix(text.matched_first_split_token, first_value_token);
  // Both lengths are in code points, so the prefix ratio stays within 0 to 1.
  const std::size_t longer =
      std::max(text.matched_first_split_token.size(), utf8_length(first_value_token));
  // E.g. 1 of 2 value tokens found and first tokens 'cafe' and 'cafeteria': 0.25×1/2 + 0.12×4/9 ≈
  // 0.178.
  const double share = 0.25 * static_cast<double>(found) / static_cast<double>(value_tokens);
  const double prefix =
      longer == 0 ? 0.0 : 0.12 * static_cast<double>(p) / static_cast<double>(longer);
  return share + prefix;
}

}  // namespace

ScoringContext::ScoringContext(std::string_view context_text)
    : norm(normalize_text(context_text)), fuzzy(split_tokens(norm)) {
  token_count = normal_form_tokens(norm).size();
  code_word = has_code_word(context_text);
  // Judged on the raw context, since normalisation loses case.
  lower_case_only = has_ascii_lower(context_text) && !has_ascii_upper(context_text);
  for (std::string_view token : unicode::whitespace_tokens(context_text)) {
    if (is_acronym_token(token)) acronym_keys.insert(normalize_text(token));
  }
}

double ScoringContext::context_fuzzy_term(std::string_view value_norm,
                                          const std::vector<std::string_view>& value_tokens) const {
  // Fewer than two tokens on either side give 0 at once.
  if (fuzzy.size() < 2 || value_tokens.size() < 2) return 0.0;
  // try_emplace inserts 0.0 and computes only on first insertion, so later spans scoring the same
  // value read the cached similarity.
  const auto [it, added] = context_fuzzy_terms_.try_emplace(lookup_key(value_norm), 0.0);
  if (added) it->second = fuzzy_token_similarity(fuzzy, value_tokens);
  return it->second;
}

double ScoringContext::context_fuzzy_term(const LongValue& value) const {
  if (fuzzy.size() < 2 || value.tokens.size() < 2) return 0.0;
  // Keyed by address: the LongValue must stay where it is while this context is in use.
  const auto [it, added] = long_fuzzy_terms_.try_emplace(&value, 0.0);
  if (added) it->second = fuzzy_token_similarity(fuzzy, value.tokens);
  return it->second;
}

ScoringText::ScoringText(std::string_view matched_text, const ScoringContext& context)
    : context(&context),
      matched(matched_text),
      matched_norm(normalize_text(matched_text)),
      matched_fuzzy(split_tokens(matched_norm)) {
  matched_token_count = unicode::whitespace_tokens(matched_text).size();
  matched_norm_token_count = normal_form_tokens(matched_norm).size();
  context_acronym = !matched_norm.empty() && context.acronym_keys.contains(matched_norm);

  const bool numeric_like = is_numeric_like(matched_text);
  double k = numeric_like ? 1.15 : 0.7;
  // Compares the normal form of the context with the matched text as given; a lower-case numeric
  // text that is the whole context brings k from 1.15 to 0, and a code word subtracts a further
  // 0.7.
  if (context.norm == matched_text && numeric_like && context.lower_case_only) k = k - 1.15;
  if (context.code_word) k = k - 0.7;
  alias_kind_term = k;

  for (std::string_view t : tokenize_small(matched_norm)) {
    matched_small_tokens.emplace_back(t);
    matched_small_joined += t;
  }
  const std::vector<std::string_view> split = split_tokens(matched_norm);
  matched_split_tokens.assign(split.begin(), split.end());
  if (!split.empty()) matched_first_split_token = decode_utf8(split[0]);
  // When equal, the context's fuzzy similarity would repeat the matched one, so the scorer skips
  // it.
  context_fuzzy_is_matched = context.fuzzy == matched_fuzzy;
}

ScoringField::ScoringField(const ScoringContext& context, SemanticType type,
                           std::string_view table_name, std::string_view field_name)
    : type(type) {
  const bool entity = type == SemanticType::kEntityName;
  const bool location = type == SemanticType::kLocation;
  const bool category = type == SemanticType::kCategory;
  // Other semantic types keep every field term at its zero default.
  if (!entity && !location && !category) return;
  const std::string table = normalize_identifier(table_name);
  const std::string field = normalize_identifier(field_name);
  const std::vector<std::string_view> field_tokens = normal_form_tokens(field);

  if (entity) {
    bool shared = false;
    for (std::string_view t : collect_content_tokens(table)) {
      // shared becomes true once any content token of the table name appears among the field's
      // tokens.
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
  // Spaces are removed so that a multi-word field name can match the one-word forms in
  // kAliasFieldWords.
  std::erase(squeezed, ' ');
  const bool alias_field =
      is_one_of(std::string_view(squeezed), kAliasFieldWords) || has_alias_marker(field);
  if (alias_field && !contains_phrase(context.norm, field) && !has_alias_marker(context.norm)) {
    alias_field_term = -0.55;
  }

  if (category) {
    const bool class_word = std::any_of(field_tokens.begin(), field_tokens.end(),
                                        [](auto t) { return is_one_of(t, kCategoryClassWords); });
    category_span_term = context.token_count >= 2 && class_word &&
                         !contains_phrase(context.norm, field) &&
                         !contains_phrase(context.norm, table);
  }
}

double score_catalog_candidate(const ScoringText& text, const ScoringField& field,
                               const ResolverCandidate& candidate, std::string_view value_norm,
                               std::string_view alias_norm, const RankingBoosts& boosts,
                               const LongValue* long_value) {
  double score = candidate.raw_score;
  if (!candidate.matched_alias) {
    // Compares against the matched text as given, not its normal form, so only a text already
    // written in normal form gains the bonus.
    if (value_norm == text.matched) score = score + 0.25;
    if (field.type == SemanticType::kEntityName && text.context_acronym &&
        (long_value != nullptr ? long_value->has_acronym(text.matched_norm)
                               : has_acronym_token(candidate.name, text.matched_norm))) {
      score = score + 1.5;
    }
  } else {
    const bool kind =
        field.type == SemanticType::kEntityName || field.type == SemanticType::kLocation;
    const double k = kind ? text.alias_kind_term : 0.0;
    score = score - 0.1 + k + alias_token_term(text, alias_norm);
  }

  // E.g. an eight-token matched text counts as 6, giving 0.18.
  const double n = static_cast<double>(std::min<std::size_t>(text.matched_token_count, 6));
  double o = 0.0;
  double f = 0.0;
  if (long_value != nullptr) {
    // The matched text's distinct split tokens, each counted as often as the value holds it.
    const TokenTally& tally = long_value->tokens;
    // Deduplicated so each distinct matched token adds the value's full count of it once, however
    // often the matched text repeats it.
    std::vector<std::string_view> s(text.matched_split_tokens.begin(),
                                    text.matched_split_tokens.end());
    std::sort(s.begin(), s.end());
    s.erase(std::unique(s.begin(), s.end()), s.end());
    std::size_t found = 0;
    for (std::string_view t : s) found += tally.count(t);
    o = token_term(text, found, tally.size(), tally.first());
    f = fuzzy_token_similarity(text.matched_fuzzy, tally);
    if (!text.context_fuzzy_is_matched) {
      f = std::max(f, text.context->context_fuzzy_term(*long_value));
    }
  } else {
    std::vector<std::string_view> value_tokens = normal_form_tokens(value_norm);
    // Articles are dropped from the value tokens on this path only.
    std::erase_if(value_tokens, [](std::string_view t) { return is_one_of(t, kArticles); });
    const std::vector<std::string>& s = text.matched_split_tokens;
    std::size_t found = 0;
    // Each value token counts once per occurrence in the value, whether the matched text holds it
    // once or more.
    for (std::string_view t : value_tokens) found += std::find(s.begin(), s.end(), t) != s.end();
    o = token_term(text, found, value_tokens.size(),
                   value_tokens.empty() ? std::string_view() : value_tokens[0]);
    f = fuzzy_token_similarity(text.matched_fuzzy, value_tokens);
    if (!text.context_fuzzy_is_matched) {
      f = std::max(f, text.context->context_fuzzy_term(value_norm, value_tokens));
    }
  }

  double u = 0.0;
  const std::size_t fc = text.context->token_count;
  const std::size_t ps = text.matched_norm_token_count;
  // ps<fc keeps fc-ps positive; e.g. fc=5, ps=2 gives u = -(8×3/5+8) = -12.8.
  if (field.category_span_term && ps >= 1 && ps < 3 && ps < fc) {
    u = -(8.0 * static_cast<double>(fc - ps) / static_cast<double>(fc) + 8.0);
  }

  // The grouping must stay as written: regrouping these additions can change the last bits callers
  // compare.
  return ((((((((f + ((score + 0.03 * n) + o)) + field.naming_term) + field.alias_field_term) + u) +
             boosts.context_preference_boost) +
            boosts.context_value_boost) +
           boosts.query_context_boost) +
          boosts.alias_evidence_boost);
}

double score_catalog_candidate(const ResolverCandidate& candidate, SemanticType type,
                               std::string_view table_name, std::string_view field_name,
                               const RankingBoosts& boosts, std::string_view matched_text,
                               std::string_view context_text) {
  // Prepares context, text and field afresh for this one candidate, so nothing is shared or cached
  // across calls.
  const ScoringContext context(context_text);
  const ScoringText text(matched_text, context);
  const ScoringField field(context, type, table_name, field_name);
  const std::string value_norm = normalize_text(candidate.name);
  const std::string alias_norm =
      candidate.matched_alias ? normalize_text(*candidate.matched_alias) : std::string();
  return score_catalog_candidate(text, field, candidate, value_norm, alias_norm, boosts);
}

}  // namespace vk::db
