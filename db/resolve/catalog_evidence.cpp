/*
 * Computes the evidence records and score boosts that say how well a catalog field and value fit
 * what the caller supplied: a preferred table, field and type, a list of context values, the words
 * of the surrounding text, and recorded alias counts. Join paths are always asked for through a
 * JoinPathTexts callback, so callers choose between a direct schema lookup (join_path_text) and a
 * per-call memo (JoinPathCache). FieldContextValues splits the context-value work: its constructor
 * does everything that depends only on the field, and for_value adds the one term that depends on
 * the candidate value. The convenience overloads taking a CoreCatalog wrap join_path_text in a
 * lambda and delegate to the callback forms.
 */
#include "db/resolve/catalog_evidence.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/ner/schema/join_paths.hpp"
#include "core/normalize/identifier.hpp"
#include "core/normalize/normalize.hpp"
#include "core/unicode/unicode.hpp"
#include "db/resolve/catalog_text.hpp"

namespace vk::db {
namespace {

// A cue earns `amount` only when a cue word appears in the context text and a role word appears
// among the tokens of the field or table name; one without the other earns nothing.
struct RoleCue {
  std::span<const std::string_view> cue_words;   // in the text
  std::span<const std::string_view> role_words;  // in the table or field name
  double amount;
};

constexpr auto kOpponentCues =
    std::to_array<std::string_view>({"opponent", "opponents", "against", "versus", "vs"});
static_assert(kOpponentCues.size() == 5);
constexpr auto kOpponentRoles = std::to_array<std::string_view>({"opponent", "opp"});
static_assert(kOpponentRoles.size() == 2);
constexpr auto kHomeCues = std::to_array<std::string_view>({"home", "host", "hosting"});
static_assert(kHomeCues.size() == 3);
constexpr auto kHomeRoles = std::to_array<std::string_view>({"home", "host"});
static_assert(kHomeRoles.size() == 2);
constexpr auto kAwayCues = std::to_array<std::string_view>({"away", "road", "visitor", "visiting"});
static_assert(kAwayCues.size() == 4);
constexpr auto kAwayRoles = std::to_array<std::string_view>({"away", "road", "visitor"});
static_assert(kAwayRoles.size() == 3);
constexpr auto kVenueWords =
    std::to_array<std::string_view>({"venue", "arena", "stadium", "facility", "site"});
static_assert(kVenueWords.size() == 5);
constexpr auto kVendorWords =
    std::to_array<std::string_view>({"vendor", "supplier", "seller", "merchant"});
static_assert(kVendorWords.size() == 4);
constexpr auto kCustomerWords =
    std::to_array<std::string_view>({"customer", "client", "buyer", "account"});
static_assert(kCustomerWords.size() == 4);
constexpr auto kIssuerWords =
    std::to_array<std::string_view>({"issuer", "security", "securities", "holding", "holdings"});
static_assert(kIssuerWords.size() == 5);
constexpr auto kAssigneeWords =
    std::to_array<std::string_view>({"assignee", "owner", "rep", "representative"});
static_assert(kAssigneeWords.size() == 4);

// Tried in this order; the largest amount that applies wins.
const std::array<RoleCue, 8> kRoleCues = {{
    {kOpponentCues, kOpponentRoles, 1.25},
    {kHomeCues, kHomeRoles, 1.15},
    {kAwayCues, kAwayRoles, 1.15},
    {kVenueWords, kVenueWords, 1.1},
    {kVendorWords, kVendorWords, 1.05},
    {kCustomerWords, kCustomerWords, 1.05},
    {kIssuerWords, kIssuerWords, 1.05},
    {kAssigneeWords, kAssigneeWords, 1.05},
}};

constexpr auto kEntityNameWords = std::to_array<std::string_view>(
    {"name", "company", "vendor", "customer", "account", "product", "team", "player", "fund",
     "facility", "venue", "offering", "item", "service", "procedure", "module", "package", "plan"});
static_assert(kEntityNameWords.size() == 18);
constexpr auto kLocationWords = std::to_array<std::string_view>(
    {"location", "loc", "geo", "country", "nation", "city", "town", "state", "province", "region",
     "territory", "county", "district", "market", "locale", "address"});
static_assert(kLocationWords.size() == 16);
constexpr auto kCategoryWords =
    std::to_array<std::string_view>({"category", "type", "status", "sector", "industry"});
static_assert(kCategoryWords.size() == 5);
constexpr auto kCodeWordsOfKind =
    std::to_array<std::string_view>({"code", "ticker", "symbol", "sku", "abbr", "abbrev", "iso"});
static_assert(kCodeWordsOfKind.size() == 7);

// The words of the text that name the kind a semantic type holds, and the amount the kind term
// adds when one appears.
struct KindWords {
  std::span<const std::string_view> words;
  double amount = 0.0;
};

// Types without a list get an empty span and 0.0, which query_context_boost_normalized reads as no
// kind term at all.
KindWords kind_words(SemanticType type) {
  switch (type) {
    case SemanticType::kEntityName:
      return {kEntityNameWords, 0.6};
    case SemanticType::kLocation:
      return {kLocationWords, 0.65};
    case SemanticType::kCategory:
      return {kCategoryWords, 0.5};
    case SemanticType::kCode:
      return {kCodeWordsOfKind, 0.8};
    default:
      return {};
  }
}

// Picks an amount by hop count; 3 or more hops all take `more`. Callers pass only the size of a
// non-empty path.
double join_amount(std::size_t edges, double one, double two, double more) {
  return edges == 1 ? one : edges == 2 ? two : more;
}

// Callers pass only n > 0. Repeats past the fourth add nothing: for n = 5 with 1.25 and 0.25,
// min(4, 3) = 3 gives 1.25 + 0.75 = 2.0.
double repeat_term(std::uint64_t n, double first, double each) {
  return first + each * static_cast<double>(std::min<std::uint64_t>(n - 1, 3));
}

}  // namespace

// The extra 6 bytes cover the two "." separators and the four bytes of " -> ".
std::string join_edge_text(std::string_view table, std::string_view column,
                           std::string_view referenced_table, std::string_view referenced_column) {
  std::string out;
  out.reserve(table.size() + column.size() + referenced_table.size() + referenced_column.size() +
              6);
  out.append(table).append(".").append(column).append(" -> ");
  out.append(referenced_table).append(".").append(referenced_column);
  return out;
}

std::vector<std::string> join_path_text(const CoreCatalog& core, std::string_view from,
                                        std::string_view to) {
  std::vector<std::string> texts;
  // With no path the result stays empty, which every caller reads as "not joined".
  if (const std::optional<JoinPath> path = first_join_path(core, from, to)) {
    texts.reserve(path->size());
    for (const JoinEdge& e : *path) {
      texts.push_back(join_edge_text(e.table, e.column, e.referenced_table, e.referenced_column));
    }
  }
  return texts;
}

// The key copies both names so the map owns them. A miss stores the result even when it is empty,
// so a table with no path is asked about only once. Each call returns a copy of the stored texts.
std::vector<std::string> JoinPathCache::operator()(std::string_view from,
                                                   std::string_view to) const {
  auto key = std::make_pair(std::string(from), std::string(to));
  auto it = paths_.find(key);
  if (it == paths_.end()) {
    it = paths_.emplace(std::move(key), join_path_text(*core_, from, to)).first;
  }
  return it->second;
}

// Only one trailing "s" is tolerated in either direction. For example, "vs" in the list also
// matches the word "v", and "team" matches "teams".
bool plural_insensitive_eq(std::string_view word, std::span<const std::string_view> words) {
  for (std::string_view w : words) {
    if (w == word) return true;
    if (word.size() == w.size() + 1 && word.back() == 's' && word.starts_with(w)) return true;
    if (w.size() == word.size() + 1 && w.back() == 's' && w.starts_with(word)) return true;
  }
  return false;
}

// Tokens of `a` are tried before those of `b`. The result is true as soon as any token of either
// one matches.
bool any_token_in(std::string_view a, std::string_view b, std::span<const std::string_view> words) {
  for (std::string_view token : unicode::whitespace_tokens(a)) {
    if (plural_insensitive_eq(token, words)) return true;
  }
  for (std::string_view token : unicode::whitespace_tokens(b)) {
    if (plural_insensitive_eq(token, words)) return true;
  }
  return false;
}

// Cases: with no preferred table, a field match gives 12. With the field's own table preferred, it
// gives 4 when no field is preferred, 20 when the preferred field matches, and 0 otherwise. With
// another table preferred, a join path from it is recorded and earns 2.0, 1.25 or 0.75 only when
// no field is preferred. A matching type then adds 0.75, so a table two joins away plus the type
// gives 2.0.
PreferenceEvidence preference_boost(const CatalogPreferences& preferences,
                                    JoinPathTexts join_path_texts, std::string_view table_name,
                                    std::string_view field_name, SemanticType type) {
  PreferenceEvidence ev;
  const std::optional<std::string>& p = preferences.preferred_table;
  const std::optional<std::string>& q = preferences.preferred_field;
  // The preferences already hold identifier forms, so only the field's names are normalised before
  // the byte comparison.
  ev.preferred_table_match = p && *p == normalize_identifier(table_name);
  ev.preferred_field_match = q && *q == normalize_identifier(field_name);
  double boost = 0.0;
  if (!p) {
    boost = ev.preferred_field_match ? 12.0 : 0.0;
  } else if (ev.preferred_table_match) {
    boost = !q ? 4.0 : ev.preferred_field_match ? 20.0 : 0.0;
  } else {
    // The preferred table's identifier form and the field's raw table name are passed as given;
    // resolving both is left to the join lookup.
    std::vector<std::string> path = join_path_texts(*p, table_name);
    if (!path.empty()) {
      const std::size_t hops = path.size();
      ev.preferred_table_join_match = true;
      ev.preferred_table_join_hops = hops;
      ev.preferred_table_join_path = std::move(path);
      boost = q ? 0.0 : join_amount(hops, 2.0, 1.25, 0.75);
    }
  }
  if (preferences.preferred_semantic_type && *preferences.preferred_semantic_type == type) {
    boost += 0.75;
    ev.preferred_semantic_type_match = true;
  }
  ev.context_preference_boost = boost;
  return ev;
}

// Only a pointer to `context_values` is kept, and for_value reads through it, so the vector must
// outlive this object. An empty list leaves every count and the boost at zero.
FieldContextValues::FieldContextValues(const std::vector<ContextValue>& context_values,
                                       JoinPathTexts join_path_texts, std::string_view table_name,
                                       std::string_view field_name, SemanticType type)
    : context_values_(&context_values) {
  ContextValueEvidence& ev = field_part_;
  if (context_values.empty()) return;
  const std::string table = normalize_identifier(table_name);
  const std::string field = normalize_identifier(field_name);
  ev.context_value_count = context_values.size();
  double boost = 0.0;
  for (const ContextValue& entry : context_values) {
    if (entry.table) {
      if (*entry.table == table) {
        ++ev.context_value_table_matches;
      } else {
        // Each entry naming another joined table adds its own hop amount with no cap. Its edge
        // texts are merged into the recorded paths without duplicates, first seen first.
        std::vector<std::string> path = join_path_texts(*entry.table, table_name);
        if (!path.empty()) {
          ++ev.context_value_table_join_matches;
          boost += join_amount(path.size(), 0.65, 0.4, 0.25);
          for (std::string& text : path) {
            auto& paths = ev.context_value_table_join_paths;
            if (std::find(paths.begin(), paths.end(), text) == paths.end()) {
              paths.push_back(std::move(text));
            }
          }
        }
      }
    }
    if (entry.field && *entry.field == field) ++ev.context_value_field_matches;
    if (entry.semantic_type && *entry.semantic_type == type) {
      ++ev.context_value_semantic_type_matches;
    }
  }
  // Repeated table matches saturate: 5 matches give 1.25 + 0.25 * 3 = 2.0, the same as 4.
  if (const std::uint64_t n = ev.context_value_table_matches; n > 0) {
    boost += repeat_term(n, 1.25, 0.25);
  }
  if (const std::uint64_t n = ev.context_value_field_matches; n > 0) {
    boost += repeat_term(n, 0.75, 0.15);
  }
  if (const std::uint64_t n = ev.context_value_semantic_type_matches; n > 0) {
    boost += repeat_term(n, 0.25, 0.05);
  }
  ev.context_value_boost = boost;
}

// Starts from the per-field record and counts entries whose value equals `value_norm`, which must
// already be in normal form. Any number of matches adds the same 0.15.
ContextValueEvidence FieldContextValues::for_value(std::string_view value_norm) const {
  ContextValueEvidence ev = field_part_;
  for (const ContextValue& entry : *context_values_) {
    if (entry.value && *entry.value == value_norm) ++ev.context_value_exact_value_matches;
  }
  // The value term comes last in the sum, so adding it here keeps the order.
  if (ev.context_value_exact_value_matches > 0) ev.context_value_boost += 0.15;
  return ev;
}

PreferenceEvidence preference_boost(const CatalogPreferences& preferences, const CoreCatalog& core,
                                    std::string_view table_name, std::string_view field_name,
                                    SemanticType type) {
  // The lambda outlives the FunctionRef built from it, because both last until the end of this
  // full expression.
  return preference_boost(
      preferences,
      [&](std::string_view from, std::string_view to) { return join_path_text(core, from, to); },
      table_name, field_name, type);
}

ContextValueEvidence context_value_boost(const std::vector<ContextValue>& context_values,
                                         const CoreCatalog& core, std::string_view table_name,
                                         std::string_view field_name, SemanticType type,
                                         std::string_view value) {
  return context_value_boost(
      context_values,
      [&](std::string_view from, std::string_view to) { return join_path_text(core, from, to); },
      table_name, field_name, type, value);
}

ContextValueEvidence context_value_boost(const std::vector<ContextValue>& context_values,
                                         JoinPathTexts join_path_texts, std::string_view table_name,
                                         std::string_view field_name, SemanticType type,
                                         std::string_view value) {
  // Builds the per-field part for a single value. Scoring many values of one field through
  // FieldContextValues directly avoids redoing the join lookups for each value.
  const FieldContextValues field(context_values, join_path_texts, table_name, field_name, type);
  return field.for_value(normalize_text(value));
}

QueryContextEvidence query_context_boost(std::string_view context_text, std::string_view table_name,
                                         std::string_view field_name, SemanticType type) {
  return query_context_boost_normalized(normalize_text(context_text), table_name, field_name, type);
}

QueryContextEvidence query_context_boost_normalized(std::string_view context_norm,
                                                    std::string_view table_name,
                                                    std::string_view field_name,
                                                    SemanticType type) {
  QueryContextEvidence ev;
  // An empty normal form yields the default record: no matches, no cues and a boost of 0.
  if (context_norm.empty()) return ev;
  const std::string table = normalize_identifier(table_name);
  const std::string field = normalize_identifier(field_name);
  const std::vector<std::string_view> words = normal_form_tokens(context_norm);
  const auto text_has = [&](auto&& test) { return std::any_of(words.begin(), words.end(), test); };

  // Table and field names count only when they appear as phrases in the normalised text.
  ev.query_context_table_match = contains_phrase(context_norm, table);
  ev.query_context_field_match = contains_phrase(context_norm, field);

  double role = 0.0;
  // Every cue is tested and only the largest applicable amount is kept, so several cues do not add
  // up. Opponent at 1.25 beats home at 1.15.
  for (const RoleCue& cue : kRoleCues) {
    if (text_has([&](std::string_view w) { return plural_insensitive_eq(w, cue.cue_words); }) &&
        any_token_in(field, table, cue.role_words)) {
      role = std::max(role, cue.amount);
    }
  }
  ev.query_context_role_match = role > 0.0;

  const KindWords kind = kind_words(type);
  double kind_amount = 0.0;
  // Kind words must match exactly via is_one_of; unlike role cues, a plural form does not count.
  if (!kind.words.empty() &&
      text_has([&](std::string_view w) { return is_one_of(w, kind.words); })) {
    kind_amount = kind.amount;
    ev.query_context_semantic_type_match = true;
  }

  double code = 0.0;
  if (type == SemanticType::kEntityName || type == SemanticType::kLocation ||
      type == SemanticType::kCategory || type == SemanticType::kCode) {
    // A code word in the text rewards a Code field with 0.4 and costs the other three kinds 0.2.
    // Types outside these four are unaffected.
    if (text_has([](std::string_view w) { return is_one_of(w, kCodeWords); })) {
      code = type == SemanticType::kCode ? 0.4 : -0.2;
    }
  }

  // The terms are summed in this fixed order. Floating-point addition is not associative, so
  // reordering could shift the last bits of a score. For example, kind 0.6 + role 1.15 + field
  // name 1.0 gives 2.75.
  double boost = (kind_amount + role) + code;
  if (ev.query_context_table_match) boost += 0.35;
  if (ev.query_context_field_match) boost += 1.0;
  ev.query_context_boost = boost;

  // Cues are appended in the order the header lists them, and at most one of the two code cues can
  // appear.
  if (ev.query_context_table_match) ev.query_context_cues.emplace_back(kTableNameCue);
  if (ev.query_context_field_match) ev.query_context_cues.emplace_back(kFieldNameCue);
  if (ev.query_context_role_match) ev.query_context_cues.emplace_back(kFieldRoleCue);
  if (ev.query_context_semantic_type_match) ev.query_context_cues.emplace_back(kSemanticTypeCue);
  if (code > 0.0) ev.query_context_cues.emplace_back(kCodeContextCue);
  if (code < 0.0) ev.query_context_cues.emplace_back(kCodeContextMismatchCue);
  return ev;
}

std::vector<FieldAlias> lookup_matched_alias_evidence(
    const FieldIndexEntry& entry, std::string_view value,
    std::optional<std::string_view> matched_alias) {
  if (!matched_alias) return {};
  const std::string value_norm = normalize_text(value);
  const std::string alias_norm = normalize_text(*matched_alias);
  if (value_norm.empty() || alias_norm.empty()) return {};
  // The lookup uses a view over the two local normal forms instead of building an owning key.
  const auto it = entry.alias_evidence.find(AliasEvidenceKeyHash::View(value_norm, alias_norm));
  if (it == entry.alias_evidence.end()) return {};
  return it->second;
}

// Counts below 2 earn nothing. For 100 the boost is 0.12 * ln 100 ≈ 0.553; the 0.65 cap is first
// reached at a count of 226.
double alias_count_boost(std::uint64_t count) {
  if (count < 2) return 0.0;
  return std::min(0.12 * std::log(static_cast<double>(count)), 0.65);
}

// An empty normal form of the matched text returns 0 before any record is read.
double alias_evidence_boost(const std::vector<FieldAlias>& records, std::string_view matched_text) {
  const std::string matched = normalize_text(matched_text);
  if (matched.empty()) return 0.0;
  std::optional<std::uint64_t> count;
  for (const FieldAlias& record : records) {
    if (normalize_text(record.alias) != matched) continue;
    // Keeps the largest count among the records whose normalised alias is the matched text. With
    // no such record, `count` stays empty and the boost is 0.
    if (!count || record.count >= *count) count = record.count;
  }
  return count ? alias_count_boost(*count) : 0.0;
}

}  // namespace vk::db
