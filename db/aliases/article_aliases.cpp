/*
 * Proposes, for each value that begins with an English article, the rest of its tokens as an
 * alias. article_alias_candidate reads the tokens through a PieceCursor, joins everything after
 * the article and filters the result. article_candidate_map runs it over every value with the
 * wider value test, and generate_article_aliases drains that map. The one-argument overload builds
 * the ValueSet from the counts itself.
 */
#include "db/aliases/article_aliases.hpp"

#include <array>

#include "core/base/utf8.hpp"
#include "core/base/word_list.hpp"
#include "core/normalize/normalize.hpp"
#include "core/unicode/unicode.hpp"
#include "db/aliases/candidate_checks.hpp"
#include "db/aliases/trimmed_tokens.hpp"
#include "db/profile/text_util.hpp"
#include "db/profile/word_lists.hpp"

namespace vk::db {
namespace {

constexpr auto kArticles = std::to_array<std::string_view>({"a", "an", "the"});
static_assert(kArticles.size() == 3);

constexpr std::size_t kMinTokens = 2;
constexpr std::size_t kMaxTokens = 8;
constexpr std::size_t kMinAliasChars = 2;
constexpr std::size_t kMinAlphanumericChars = 4;

}  // namespace

std::optional<NormalizedCandidate> article_alias_candidate(std::string_view value,
                                                           std::string_view normalized_value) {
  PieceCursor cursor(value);
  const std::optional<std::string_view> first = next_article_token(cursor);
  // A value with no token, or whose first token's word normal form is not an article, proposes
  // nothing.
  if (!first || !is_one_of(profile_text::normal_form_of_word(*first), kArticles)) {
    return std::nullopt;
  }
  std::string alias;
  std::size_t tokens = 1;
  while (const std::optional<std::string_view> token = next_article_token(cursor)) {
    // The article counts as the first token, so 'The Rolling Stones' ends at tokens == 3. A ninth
    // token returns at once instead of waiting for the loop to finish.
    if (++tokens > kMaxTokens) return std::nullopt;
    if (!alias.empty()) alias += ' ';
    alias += *token;
  }
  // A lone article such as 'The' leaves tokens at 1 and the alias empty.
  if (tokens < kMinTokens) return std::nullopt;

  std::string normal = normalize_text(alias);
  // Equality with the value's own normal form means dropping the article changed nothing once
  // normalised.
  if (normal.empty() || normal == normalized_value) return std::nullopt;
  if (utf8_length(normal) < kMinAliasChars) return std::nullopt;  // is_alias_worthy
  if (detail::count_alphanumeric(normal).alphanumeric < kMinAlphanumericChars) return std::nullopt;
  // A single word that is not a determiner keeps the candidate; only an all-determiner normal form
  // is rejected.
  bool all_determiners = true;
  for (std::string_view word : unicode::whitespace_tokens(normal)) {
    all_determiners = all_determiners && is_determiner_word(word);
  }
  if (all_determiners) return std::nullopt;
  // The alias keeps the token text as read, and the normal form is what the collector compares.
  return NormalizedCandidate{std::move(alias), std::move(normal)};
}

std::vector<GeneratedAlias> generate_article_aliases(std::span<const ValueCount> value_counts) {
  return generate_article_aliases(value_counts, ValueSet(value_counts));
}

std::vector<GeneratedAlias> generate_article_aliases(std::span<const ValueCount> value_counts,
                                                     const ValueSet& value_set) {
  return article_candidate_map(value_counts, value_set).take_unambiguous_aliases();
}

AliasCollector article_candidate_map(std::span<const ValueCount> value_counts,
                                     const ValueSet& value_set) {
  return normalized_candidate_map(
      value_counts, value_set, ValueTest::kWider,
      [](std::size_t, auto value, auto normal, auto&& add) {
        if (const auto candidate = article_alias_candidate(value, normal)) {
          add(candidate->text, candidate->normal);
        }
      });
}

}  // namespace vk::db
