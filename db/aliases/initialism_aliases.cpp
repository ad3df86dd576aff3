/*
 * Proposes the capitalised initials of a value as its alias. initialism_alias_candidate takes the
 * initials of the value's initialism tokens and keeps them at 3 to 12 characters;
 * initialism_candidate_map collects one candidate per value with a non-empty normal form, and the
 * generators drain the collector with take_unambiguous_aliases.
 */
#include "db/aliases/initialism_aliases.hpp"

#include "core/base/ascii.hpp"
#include "core/base/utf8.hpp"
#include "core/normalize/initialism.hpp"
#include "db/profile/text_util.hpp"

namespace vk::db {
namespace {

// Counted in UTF-8 characters, not bytes: two initials, or more than twelve, propose nothing.
constexpr std::size_t kMinInitials = 3;
constexpr std::size_t kMaxInitials = 12;

}  // namespace

std::optional<std::string> initialism_alias_candidate(std::string_view value) {
  // The longest initialism key is the whole initials (when they have 2 or more characters).
  std::string alias = initials(initialism_tokens(value));
  const std::size_t length = utf8_length(alias);
  if (length < kMinInitials || length > kMaxInitials) return std::nullopt;
  // Only ASCII lower-case bytes are shifted up by 32 ("ibm" -> "IBM"); bytes of multi-byte UTF-8
  // characters stay as they are.
  for (char& c : alias) {
    if (is_ascii_lower(c)) c = static_cast<char>(c - ('a' - 'A'));
  }
  return alias;
}

std::vector<GeneratedAlias> generate_initialism_aliases(std::span<const ValueCount> value_counts) {
  return generate_initialism_aliases(value_counts, ValueSet(value_counts));
}

AliasCollector initialism_candidate_map(std::span<const ValueCount> value_counts,
                                        const ValueSet& value_set) {
  check_value_set_input(value_set, value_counts.size());
  // No value test and no value set, so an initialism equal to another value is still proposed.
  AliasCollector collector(ValueTest::kNone, nullptr);
  for (std::size_t i = 0; i < value_counts.size(); ++i) {
    const std::string_view normal = value_set.normal_form(i);
    if (normal.empty()) continue;
    // One candidate per value, so the per-value seen set never holds a second form.
    const std::string_view value = value_counts[i].value;
    if (std::optional<std::string> alias = initialism_alias_candidate(value)) {
      collector.add(value, normal, *alias);
    }
  }
  return collector;
}

std::vector<GeneratedAlias> generate_initialism_aliases(std::span<const ValueCount> value_counts,
                                                        const ValueSet& value_set) {
  return initialism_candidate_map(value_counts, value_set).take_unambiguous_aliases();
}

}  // namespace vk::db
