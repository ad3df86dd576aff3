/*
 * Maps a status word to the other words of its synonym groups. status_synonyms normalises the
 * value and requires it to look like a status. It then returns, in table order, every other word
 * of each group that holds it, with duplicates removed by normal form, as views into
 * kStatusGroups. status_candidate_map passes that function to unambiguous_candidate_map, and
 * generate_status_aliases drains the result with take_unambiguous_aliases.
 */
#include "db/aliases/status_aliases.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "core/base/ascii.hpp"
#include "core/base/utf8.hpp"
#include "core/normalize/normalize.hpp"
#include "core/unicode/unicode.hpp"
#include "db/aliases/key_index.hpp"
#include "db/profile/alias_text.hpp"
#include "db/profile/text_util.hpp"
#include "db/profile/value_shapes.hpp"

namespace vk::db {
namespace {

using StatusGroup = std::array<std::string_view, 6>;  // unused places at the end are empty

// clang-format off
constexpr auto kStatusGroups = std::to_array<StatusGroup>({
    {"active", "enabled", "current", "open", "live"},
    {"inactive", "disabled", "retired", "archived"},
    {"pending", "awaiting", "waiting", "queued"},
    {"in progress", "processing", "underway", "ongoing"},
    {"closed", "resolved", "complete", "completed", "done", "finished"},
    {"cancelled", "canceled", "voided"},
    {"failed", "error", "errored", "unsuccessful"},
    {"approved", "accepted", "authorized"},
    {"rejected", "declined", "denied"},
    {"blocked", "stalled", "held"},
    {"shipped", "sent", "dispatched"},
    {"delivered", "received"},
    {"draft", "unpublished"},
    {"published", "released"},
});
// clang-format on

constexpr std::size_t count_words() {
  std::size_t n = 0;
  for (const StatusGroup& group : kStatusGroups) {
    // A group whose used places are not packed at the front makes this return 0, so the assertion
    // below fails to compile.
    if (!detail::is_packed(group)) return 0;
    n += detail::used_size(group);
  }
  return n;
}
static_assert(kStatusGroups.size() == 14);
// The total is 5+4+4+4+6+3+4+3+3+3+3+2+2+2 = 48.
static_assert(count_words() == 48);

}  // namespace

bool is_status_like_value(std::string_view text) {
  std::size_t words = 0;
  std::size_t alphanumeric = 0;
  bool in_word = false;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = decode_utf8_at(text, i);
    const bool white = unicode::is_white_space(c);
    // A word starts at each white-space-to-other transition; white space itself adds nothing.
    if (!white && !in_word) ++words;
    in_word = !white;
    if (white) continue;
    // Any non-ASCII character or ASCII non-letter, digits included, rejects the text at once;
    // `alphanumeric` counts only letters.
    if (c >= 0x80 || !is_ascii_letter(static_cast<char>(c))) return false;
    ++alphanumeric;
  }
  // 'done' passes with 4 letters, while 'sent!' fails on '!' above. 'in progress' passes as 2
  // words.
  if (words < 1 || words > 3 || alphanumeric < 4) return false;
  return !is_boolean_like_value(text) && !is_numeric_like_value(text) &&
         !is_temporal_like_value(text);
}

std::vector<std::string_view> status_synonyms(std::string_view value) {
  std::vector<std::string_view> result;
  const std::string normal = normalize_text(value);
  // The status shape test runs on the normal form, so case and spacing in the stored value do not
  // matter.
  if (normal.empty() || !is_status_like_value(normal)) return result;
  std::vector<std::string> returned;  // normal forms already returned
  for (const StatusGroup& group : kStatusGroups) {
    // The span covers only the used places, so the empty places at the end of a group are never
    // compared.
    const std::span<const std::string_view> words(group.data(), detail::used_size(group));
    // Table words are compared with the whole normal form; a group that does not hold it is
    // skipped.
    if (std::find(words.begin(), words.end(), normal) == words.end()) continue;
    for (const std::string_view word : words) {
      std::string key = normalize_text(word);
      // The looked-up word itself is left out, but a different spelling such as "canceled" for
      // "cancelled" stays.
      if (key.empty() || key == normal) continue;
      if (!is_alias_worthy(word) || !is_status_like_value(key)) continue;
      // A word found in an earlier group is not returned twice.
      if (std::find(returned.begin(), returned.end(), key) != returned.end()) continue;
      returned.push_back(std::move(key));
      result.push_back(word);
    }
  }
  return result;
}

AliasCollector status_candidate_map(std::span<const ValueCount> value_counts,
                                    const ValueSet& value_set) {
  return unambiguous_candidate_map(value_counts, value_set, status_synonyms);
}

std::vector<GeneratedAlias> generate_status_aliases(std::span<const ValueCount> value_counts,
                                                    const ValueSet& value_set) {
  return status_candidate_map(value_counts, value_set).take_unambiguous_aliases();
}

std::vector<GeneratedAlias> generate_status_aliases(std::span<const ValueCount> value_counts) {
  return generate_status_aliases(value_counts, ValueSet(value_counts));
}

}  // namespace vk::db
