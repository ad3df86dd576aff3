/*
 * Classifies a profiled column and decides whether it gets a resolver. is_identifier_column_name
 * tests a name against word lists, neighbouring pairs, whole names and suffixes.
 * decide_semantic_type calls it inside an ordered cascade of name, declared-type and statistics
 * tests and returns the type of the first test that holds. decide_eligibility takes that type with
 * the primary-key flag, sample error and statistics and builds a FieldEligibility, calling
 * stats_flags last to append warning words.
 */
#include "db/profile/semantic_type.hpp"

#include <array>

#include "core/base/ascii.hpp"
#include "core/base/word_list.hpp"
#include "core/normalize/identifier.hpp"
#include "core/unicode/unicode.hpp"
#include "db/profile/column_names.hpp"
#include "db/profile/text_util.hpp"

namespace vk::db {
namespace {

// clang-format off
constexpr auto kIdentifierNameWords = std::to_array<std::string_view>({
    "ip", "fax", "url", "uri", "ssn", "ipv4", "ipv6", "hash", "email", "phone", "token", "e-mail",
    "mobile", "secret", "cookie", "website", "webpage", "password", "checksum", "telephone",
    "fingerprint",
});
// Pins the single-word list at 21 entries, the count the header gives for rule 5.
static_assert(kIdentifierNameWords.size() == 21);

using profile_text::WordPair;
constexpr auto kIdentifierNamePairs = std::to_array<WordPair>({
    {"e", "mail"}, {"ip", "address"}, {"email", "address"}, {"phone", "number"},
    {"mobile", "number"}, {"social", "security"}, {"telephone", "number"},
});
static_assert(kIdentifierNamePairs.size() == 7);

// These are matched against the whole lower-cased name, unlike the token lists above.
constexpr auto kIdentifierNames = std::to_array<std::string_view>({"id", "pk", "uuid", "guid"});
// Tested on the lower-cased name as a whole, so "user_id" matches through "_id".
constexpr auto kIdentifierSuffixes = std::to_array<std::string_view>({"_id", "_uuid", "_guid"});
// clang-format on

constexpr double kEntityNameScore = 0.9;
constexpr double kLocationScore = 0.88;
constexpr double kCodeScore = 0.86;
constexpr double kCategoryScore = 0.78;
// For "dominant_value", one value must reach this share of the sampled rows: 80 of 100 rows flags
// the field, 79 does not.
constexpr double kDominantValueFrequency = 0.8;
constexpr std::uint64_t kSparseMinRows = 10;
// With kSparseMinRows, 100 rows with 20 non-empty give 0.2 and are flagged as sparse. With 21
// non-empty they are not, and no column under 10 rows is flagged.
constexpr double kSparseMaxShare = 0.2;

// Comparisons written so that a NaN on either side gives false.
bool at_least(double value, double threshold) noexcept {
  return value >= threshold;
}
bool above(double value, double limit) noexcept {
  return value > limit;
}

// Any one of the three shares reaching its own threshold is enough; both callers use this only
// when d >= 2.
bool entity_share_reached(const FieldStats& s, const CatalogBuildConfig& c) noexcept {
  return at_least(s.entity_like_ratio, c.entity_like_ratio_threshold) ||
         at_least(s.person_like_ratio, c.person_like_ratio_threshold) ||
         at_least(s.named_thing_like_ratio, c.named_thing_like_ratio_threshold);
}

// Every refusal carries score 0.0 and exactly one reason word.
FieldEligibility not_resolvable(std::string reason) {
  return {false, 0.0, {std::move(reason)}};
}

}  // namespace

bool is_identifier_column_name(std::string_view name) {
  // A secret is read from the name as stored, which still shows its camelCase words.
  if (is_secret_column_name(name)) return true;
  // The lower-cased name is kept because the whole-name and suffix tests below read this form
  // rather than the tokens.
  const std::string lower_name = ascii_lower(name);
  const std::string normal = normalize_identifier(lower_name);
  const std::vector<std::string_view> tokens = unicode::whitespace_tokens(normal);
  for (std::string_view t : tokens) {
    // One listed token is enough wherever it stands, so a name with "email" among other words
    // matches.
    if (is_one_of(t, kIdentifierNameWords)) return true;
  }
  // Pairs count only as neighbours in the stated order: "phone" followed by "number" matches,
  // "number" then "phone" does not.
  if (profile_text::has_adjacent_pair(tokens, kIdentifierNamePairs)) return true;
  // The word and pair tests above run first, so a code-like name that holds "email" is still an
  // identifier. Only the id-shaped tests below are skipped.
  if (is_code_like_name(lower_name)) return false;  // a code column is never an identifier
  if (is_one_of(lower_name, kIdentifierNames)) return true;
  for (std::string_view suffix : kIdentifierSuffixes) {
    if (lower_name.ends_with(suffix)) return true;
  }
  // The guard matters because a name that yields no tokens has no back() to read.
  return !tokens.empty() && is_id_like_column_name(tokens.back());
}

SemanticType decide_semantic_type(bool is_primary_key, std::string_view lower_type,
                                  std::string_view name, const FieldStats& s,
                                  const CatalogBuildConfig& c) {
  const std::uint64_t d = s.sampled_distinct_values;
  const std::string lower_name = ascii_lower(name);
  using enum SemanticType;
  // Order is the rule: a column that several tests accept gets the type of the earliest. For
  // example, a primary key is an Identifier even when its name or values look temporal.
  if (is_primary_key) return kIdentifier;
  if (is_boolean_column(lower_type, lower_name)) return kBoolean;
  // The total distinct count must be known. If every sampled value is boolean-like and the total
  // is 2, the column is Boolean; a total of 3, or an unknown total, falls through.
  if (d >= 1 && at_least(s.boolean_like_ratio, 1.0) && s.total_distinct_values &&
      *s.total_distinct_values < 3) {
    return kBoolean;
  }
  if (is_temporal_column(lower_type, lower_name)) return kTemporal;
  if (is_identifier_column_name(name)) return kIdentifier;
  if (at_least(s.identifier_like_ratio, c.identifier_like_ratio_threshold)) return kIdentifier;
  if (is_code_like_name(lower_name)) return kCode;
  // d >= 2 keeps a column with a single sampled value, such as one repeated date, from being typed
  // by its values. The share must be a full 1.0.
  if (d >= 2 && at_least(s.temporal_like_ratio, 1.0)) return kTemporal;
  if (d >= 2 && at_least(s.numeric_like_ratio, 1.0)) return kNumeric;
  if (is_location_column_name(lower_name)) return kLocation;
  if (at_least(s.code_like_ratio, c.code_like_ratio_threshold)) return kCode;
  // The declared numeric type comes after the location-name and code-share rules, so a numeric
  // column that is_location_column_name accepts still ends as Location.
  if (is_numeric_type(lower_type)) return kNumeric;
  if (d >= 2 && at_least(s.location_like_ratio, c.location_like_ratio_threshold)) {
    return kLocation;
  }
  if (is_long_text_column_name(lower_name)) return kLongText;
  if (d >= 1 && (above(s.avg_chars, c.max_avg_chars) || above(s.avg_tokens, c.max_avg_tokens))) {
    return kLongText;
  }
  if (is_category_column_name(lower_name)) return kCategory;
  if (has_entity_name_word(lower_name)) return kEntityName;
  if (d >= 2 && entity_share_reached(s, c)) return kEntityName;
  // With category_distinct_threshold at 50, a column of 30 sampled distinct values becomes
  // Category, and one of 200 falls to EntityName on the next line.
  if (d >= 1 && d <= c.category_distinct_threshold) return kCategory;
  if (d >= 1) return kEntityName;
  return kUnknown;
}

FieldEligibility decide_eligibility(SemanticType type, bool is_primary_key,
                                    const std::optional<std::string>& sample_error,
                                    const FieldStats& s, const CatalogBuildConfig& c) {
  // Checked in this order, so a primary key whose sample failed reports "sample_error:" followed
  // by the error text, not "primary_key".
  if (sample_error) return not_resolvable("sample_error:" + *sample_error);
  if (is_primary_key) return not_resolvable("primary_key");
  // Comparing the optional with a value is false when the total is unknown, so only a known count
  // of exactly 1 refuses the field here.
  if (s.total_distinct_values == std::uint64_t{1}) return not_resolvable("constant_value");
  using enum SemanticType;
  // Every enumerator is listed, so the six refusals return here and only the four resolvable types
  // reach the distinct-count test.
  switch (type) {
    case kIdentifier:
      return not_resolvable("identifier_like");
    case kNumeric:
      return not_resolvable("numeric_type");
    case kTemporal:
      return not_resolvable("temporal_type");
    case kBoolean:
      return not_resolvable("boolean_type");
    case kLongText:
      return not_resolvable("long_text_like");
    case kUnknown:
      return not_resolvable("unknown_or_unprofiled");
    case kEntityName:
    case kLocation:
    case kCode:
    case kCategory:
      break;
  }
  const std::uint64_t d = s.sampled_distinct_values;
  // The distinct-count floor comes after the type gate, so an identifier column with few values
  // still reports "identifier_like".
  if (d < c.min_distinct_values) return not_resolvable("too_few_distinct_values");

  FieldEligibility e{true, 0.0, {}};
  std::vector<std::string>& r = e.reasons;
  switch (type) {
    case kEntityName:
      e.score = kEntityNameScore;
      r.emplace_back("entity_name_like");
      // Value reasons are added only when d >= 2, as in rule 18.
      if (d >= 2) {
        if (at_least(s.entity_like_ratio, c.entity_like_ratio_threshold)) {
          r.emplace_back("entity_value_like");
        }
        if (at_least(s.person_like_ratio, c.person_like_ratio_threshold)) {
          r.emplace_back("person_value_like");
        }
        if (at_least(s.named_thing_like_ratio, c.named_thing_like_ratio_threshold)) {
          r.emplace_back("named_thing_value_like");
        }
      }
      if (s.high_cardinality) r.emplace_back("high_cardinality");
      break;
    case kLocation:
      e.score = kLocationScore;
      r.emplace_back("location_like");
      if (d >= 2 && at_least(s.location_like_ratio, c.location_like_ratio_threshold)) {
        r.emplace_back("location_value_like");
      }
      if (s.high_cardinality) r.emplace_back("high_cardinality");
      break;
    case kCode:
      e.score = kCodeScore;
      r.emplace_back("code_like");
      if (s.high_cardinality) r.emplace_back("high_cardinality");
      break;
    default:  // kCategory: never "high_cardinality"
      e.score = kCategoryScore;
      r.emplace_back("categorical_value_like");
      break;
  }
  // Warning words go after the type reasons, so reasons[0] always names the type.
  stats_flags(r, s);
  return e;
}

void stats_flags(std::vector<std::string>& reasons, const FieldStats& s) {
  if (s.normalized_collision_count != 0) reasons.emplace_back("normalized_value_collisions");
  if (s.token_signature_collision_count != 0) reasons.emplace_back("token_signature_collisions");
  // Each optional is tested before it is read, so a missing frequency never flags the field.
  if (!s.truncated && s.sampled_distinct_values >= 2 && s.max_value_frequency &&
      at_least(*s.max_value_frequency, kDominantValueFrequency)) {
    reasons.emplace_back("dominant_value");
  }
  // A column with 0 non-empty rows, or with every row non-empty, is never flagged; 50 rows with 8
  // non-empty give 0.16 and are flagged.
  if (s.row_count && s.non_empty_row_count && *s.row_count >= kSparseMinRows &&
      *s.non_empty_row_count != 0 && *s.non_empty_row_count < *s.row_count &&
      static_cast<double>(*s.non_empty_row_count) / static_cast<double>(*s.row_count) <=
          kSparseMaxShare) {
    reasons.emplace_back("sparse_values");
  }
}

}  // namespace vk::db
