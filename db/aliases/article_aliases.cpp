#include "db/aliases/article_aliases.hpp"

#include <array>

#include "core/base/utf8.hpp"
#include "core/normalize/normalize.hpp"
#include "core/unicode/unicode.hpp"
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
  if (!first || !profile_text::is_one_of(kArticles, normalize_text(*first))) return std::nullopt;
  std::string alias;
  std::size_t tokens = 1;
  while (const std::optional<std::string_view> token = next_article_token(cursor)) {
    if (++tokens > kMaxTokens) return std::nullopt;
    if (!alias.empty()) alias += ' ';
    alias += *token;
  }
  if (tokens < kMinTokens) return std::nullopt;

  std::string normal = normalize_text(alias);
  if (normal.empty() || normal == normalized_value) return std::nullopt;
  std::size_t chars = 0;
  std::size_t alphanumeric = 0;
  for (std::size_t i = 0; i < normal.size(); ++chars) {
    alphanumeric += unicode::is_alphanumeric(decode_utf8_at(normal, i));
  }
  if (chars < kMinAliasChars || alphanumeric < kMinAlphanumericChars) return std::nullopt;
  bool all_determiners = true;
  for (std::string_view word : unicode::whitespace_tokens(normal)) {
    all_determiners = all_determiners && is_determiner_word(word);
  }
  if (all_determiners) return std::nullopt;
  return NormalizedCandidate{std::move(alias), std::move(normal)};
}

std::vector<GeneratedAlias> generate_article_aliases(std::span<const ValueCount> value_counts) {
  return generate_article_aliases(value_counts, ValueSet(value_counts));
}

std::vector<GeneratedAlias> generate_article_aliases(std::span<const ValueCount> value_counts,
                                                     const ValueSet& value_set) {
  check_value_set_input(value_set, value_counts.size());
  AliasCollector collector(ValueTest::kWider, &value_set);
  for (std::size_t i = 0; i < value_counts.size(); ++i) {
    const std::string_view normal = value_set.normal_form(i);
    if (normal.empty()) continue;
    const std::string_view value = value_counts[i].value;
    if (const auto candidate = article_alias_candidate(value, normal)) {
      collector.add_normalized(value, normal, candidate->text, candidate->normal);
    }
  }
  return collector.take_unambiguous_aliases();
}

}  // namespace vk::db
