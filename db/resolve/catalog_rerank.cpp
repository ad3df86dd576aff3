#include "db/resolve/catalog_rerank.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>

#include "core/base/hash_table.hpp"
#include "core/base/sampled_hash.hpp"
#include "core/base/stable_sort.hpp"
#include "core/normalize/identifier.hpp"
#include "core/normalize/normalize.hpp"
#include "core/scoring/conflicts.hpp"
#include "core/scoring/hits.hpp"
#include "core/unicode/unicode.hpp"
#include "db/resolve/catalog_text.hpp"
#include "db/resolve/long_values.hpp"

namespace vk::db {
namespace {

// Words of a field name that make it the name-bearing field of its table.
constexpr auto kNameKindWords = std::to_array<std::string_view>(
    {"name",    "fund",    "team",     "item",     "plan",     "title",    "label",   "venue",
     "player",  "vendor",  "module",   "entity",   "company",  "account",  "product", "service",
     "package", "advisor", "customer", "offering", "facility", "procedure"});
static_assert(kNameKindWords.size() == 22);

// Words of a field name that give the field a role beside the table's name field.
constexpr auto kContextRoleWords = std::to_array<std::string_view>(
    {"home", "away", "city", "type", "tier", "state", "issuer", "region", "league", "sector",
     "family", "status", "country", "opponent", "province", "division", "industry", "category",
     "conference"});
static_assert(kContextRoleWords.size() == 19);

// A kind of thing a field can hold: named by one of `names` inside the field's (or table's)
// identifier form, and recognised in a text by one of `tokens`.
struct KindGroup {
  std::span<const std::string_view> names;
  std::span<const std::string_view> tokens;
};

constexpr auto kVenueNames = std::to_array<std::string_view>({"venue"});
constexpr auto kVenueTokens =
    std::to_array<std::string_view>({"arena", "stadium", "venue", "park", "garden"});
constexpr auto kFundNames = std::to_array<std::string_view>({"fund"});
constexpr auto kFundTokens = std::to_array<std::string_view>({"fund", "etf", "trust"});
constexpr auto kTeamNames = std::to_array<std::string_view>({"team"});
constexpr auto kTeamTokens = std::to_array<std::string_view>({"team", "club", "fc"});
constexpr auto kPlayerNames = std::to_array<std::string_view>({"player"});
constexpr auto kPlayerTokens = std::to_array<std::string_view>({"player", "athlete"});
constexpr auto kOfferingNames =
    std::to_array<std::string_view>({"product", "offering", "item", "service", "procedure"});
constexpr auto kOfferingTokens = std::to_array<std::string_view>(
    {"product", "offering", "item", "service", "procedure", "package", "plan", "module"});

constexpr std::array<KindGroup, 5> kKindGroups = {{
    {kVenueNames, kVenueTokens},
    {kFundNames, kFundTokens},
    {kTeamNames, kTeamTokens},
    {kPlayerNames, kPlayerTokens},
    {kOfferingNames, kOfferingTokens},
}};

bool names_contain(std::string_view ident, const KindGroup& group) {
  return std::any_of(group.names.begin(), group.names.end(),
                     [&](std::string_view w) { return ident.find(w) != std::string_view::npos; });
}

bool has_kind_token(const std::vector<std::string_view>& text_tokens, const KindGroup& group) {
  return std::any_of(text_tokens.begin(), text_tokens.end(),
                     [&](std::string_view t) { return is_one_of(t, group.tokens); });
}

bool has_role_word_ident(std::string_view ident) {
  for (std::string_view t : normal_form_tokens(ident)) {
    if (is_one_of(t, kContextRoleWords)) return true;
  }
  return false;
}

bool names_related_ident(SemanticType type, std::string_view table_ident,
                         std::string_view field_ident) {
  if (type != SemanticType::kEntityName || has_role_word_ident(field_ident)) return false;
  const std::vector<std::string_view> field_tokens = normal_form_tokens(field_ident);
  for (std::string_view t : field_tokens) {
    if (is_one_of(t, kNameKindWords)) return true;
  }
  for (std::string_view t : collect_content_tokens(table_ident)) {
    if (std::find(field_tokens.begin(), field_tokens.end(), t) != field_tokens.end()) return true;
  }
  return false;
}

// value_matches_kind (no table) and values_match_kind over a normalised text and identifier
// forms.
bool kind_match(std::string_view text_norm, const std::string_view* table_ident,
                std::string_view field_ident) {
  if (table_ident != nullptr && contains_phrase(text_norm, *table_ident)) return true;
  if (contains_phrase(text_norm, field_ident)) return true;
  const std::vector<std::string_view> tokens = normal_form_tokens(text_norm);
  for (const KindGroup& group : kKindGroups) {
    const bool named = names_contain(field_ident, group) ||
                       (table_ident != nullptr && names_contain(*table_ident, group));
    if (named && has_kind_token(tokens, group)) return true;
  }
  return false;
}

std::size_t token_count(std::string_view text) {
  return unicode::whitespace_tokens(text).size();
}

// is_whole_hit and is_partial_hit over the normal forms of the value and the matched text.
bool whole_hit(const CatalogCandidate& c, std::string_view value_norm,
               std::string_view matched_norm) {
  if (matched_norm.empty()) return false;
  if (value_norm == matched_norm) return true;
  const std::optional<std::string>& alias = c.resolver_candidate.matched_alias;
  return alias && normalize_text(*alias) == matched_norm;
}

// `part` is a run of whole tokens of `whole` and shorter than it; both are normal forms, whose
// tokens are separated by single spaces.
bool is_proper_token_run(std::string_view part, std::string_view whole) {
  if (part.empty() || part.size() >= whole.size()) return false;
  for (std::size_t at = whole.find(part); at != std::string_view::npos;
       at = whole.find(part, at + 1)) {
    const std::size_t end = at + part.size();
    if ((at == 0 || whole[at - 1] == ' ') && (end == whole.size() || whole[end] == ' ')) {
      return true;
    }
  }
  return false;
}

// The candidate was reached through an alias cut from its own value: 'Japan' of 'Ainu (Japan)',
// 'Sao Paulo' of 'America/Sao_Paulo'.
bool alias_within_value(const CatalogCandidate& c, std::string_view value_norm) {
  const std::optional<std::string>& alias = c.resolver_candidate.matched_alias;
  return alias && is_proper_token_run(normalize_text(*alias), value_norm);
}

bool partial_hit(const CatalogCandidate& c, std::string_view value_norm,
                 std::string_view matched_norm) {
  const ResolverCandidate& r = c.resolver_candidate;
  return r.matched_alias && r.features.exact == 1.0 && r.features.initialism == 1.0 &&
         !whole_hit(c, value_norm, matched_norm) &&
         reads_as_initials(matched_norm, *r.matched_alias);
}

// What the rules read of a candidate's value, from its long value's facts when it has them.
bool latin_script(const CatalogCandidate& c) {
  return c.long_value != nullptr ? c.long_value->latin_script
                                 : is_latin_script_value(c.resolver_candidate.name);
}
std::size_t stored_token_count(const CatalogCandidate& c) {
  return c.long_value != nullptr ? c.long_value->stored_token_count
                                 : token_count(c.resolver_candidate.name);
}
std::size_t normal_form_token_count(const CatalogCandidate& c, std::string_view value_norm) {
  return c.long_value != nullptr ? c.long_value->tokens.whitespace_token_count()
                                 : normal_form_tokens(value_norm).size();
}
std::size_t shared_tokens(const CatalogCandidate& c) {
  return c.long_value != nullptr ? shared_token_count(c.matched_text, c.long_value->tokens)
                                 : shared_token_count(c.matched_text, c.resolver_candidate.name);
}

// What the rules read of one field, computed once per (table, field) of the list.
struct FieldFacts {
  std::string table_ident;
  std::string field_ident;
  bool names_related = false;
  bool role_word = false;  // has_context_role_word(field)
};

// What the rules read of one candidate.
struct CandidateFacts {
  const FieldFacts* field = nullptr;
  std::string own_value_norm;  // unless a long value's is viewed
  std::string_view value_norm;
  std::string matched_norm;
  std::size_t matched_tokens = 0;
  bool partial_name_match = false;
  bool name_field_twin = false;
  // An alias hit whose matched text is the value of a name field's candidate (rule E through
  // the matched text, docs/design.md, item 19).
  bool named_text_twin = false;
  bool exact_code_match = false;
};

}  // namespace

bool has_context_role_word(std::string_view text) {
  return has_role_word_ident(normalize_identifier(text));
}

bool names_related(SemanticType type, std::string_view table, std::string_view field) {
  if (type != SemanticType::kEntityName) return false;
  return names_related_ident(type, normalize_identifier(table), normalize_identifier(field));
}

bool value_matches_kind(std::string_view text, std::string_view field) {
  return kind_match(normalize_text(text), nullptr, normalize_identifier(field));
}

bool values_match_kind(std::string_view text, std::string_view table, std::string_view field) {
  const std::string table_ident = normalize_identifier(table);
  const std::string_view table_view = table_ident;
  return kind_match(normalize_text(text), &table_view, normalize_identifier(field));
}

std::size_t shared_token_count(std::string_view a, const TokenTally& b) {
  const std::string a_norm = normalize_text(a);
  const std::vector<std::string_view> a_tokens = split_tokens(a_norm);
  const std::vector<std::string_view>& tokens = b.distinct();
  // The distinct tokens of b that some token of a shares, by position: equal to it, a byte
  // prefix of it, or beginning with it (the last two 4 bytes long at the least).
  HashSet<std::size_t> shared;
  const auto find = [&](std::string_view t) {
    return static_cast<std::size_t>(std::lower_bound(tokens.begin(), tokens.end(), t) -
                                    tokens.begin());
  };
  for (std::string_view x : a_tokens) {
    if (const std::size_t at = find(x); at < tokens.size() && tokens[at] == x) shared.insert(at);
    if (x.size() < 4) continue;
    for (std::size_t k = 4; k < x.size(); ++k) {
      const std::size_t at = find(x.substr(0, k));
      if (at < tokens.size() && tokens[at] == x.substr(0, k)) shared.insert(at);
    }
    for (std::size_t at = find(x); at < tokens.size() && tokens[at].starts_with(x); ++at) {
      shared.insert(at);
    }
  }
  std::size_t count = 0;
  for (const std::size_t at : shared) count += b.counts()[at];
  return count;
}

std::size_t shared_token_count(std::string_view a, std::string_view b) {
  const std::string a_norm = normalize_text(a);
  const std::vector<std::string_view> a_tokens = split_tokens(a_norm);
  if (a_tokens.empty()) return 0;
  const std::string b_norm = normalize_text(b);
  std::size_t count = 0;
  for (std::string_view y : split_tokens(b_norm)) {
    count += std::any_of(a_tokens.begin(), a_tokens.end(), [y](std::string_view x) {
      if (x == y) return true;
      return x.size() >= 4 && y.size() >= 4 && (x.starts_with(y) || y.starts_with(x));
    });
  }
  return count;
}

bool is_alias_of_named_value(const CatalogCandidate& c, const CatalogCandidate& named) {
  if (!c.resolver_candidate.matched_alias ||
      !names_related(named.semantic_type, named.table, named.field)) {
    return false;
  }
  const std::string matched = normalize_text(c.matched_text);
  std::string value_storage;
  const std::string_view value = value_normal_form(c, value_storage);
  std::string named_storage;
  if (matched != value_normal_form(named, named_storage) || matched == value) return false;
  if (!names_related(c.semantic_type, c.table, c.field)) return true;
  return (c.table != named.table || c.field != named.field) && alias_within_value(c, value);
}

bool is_whole_hit(const CatalogCandidate& c) {
  std::string storage;
  return whole_hit(c, value_normal_form(c, storage), normalize_text(c.matched_text));
}

bool is_partial_hit(const CatalogCandidate& c) {
  std::string storage;
  return partial_hit(c, value_normal_form(c, storage), normalize_text(c.matched_text));
}

bool compare_catalog_candidates(const CatalogCandidate& a, const CatalogCandidate& b) {
  const std::array<std::pair<double, double>, 3> scores = {{
      {a.ranking_score, b.ranking_score},
      {a.resolver_candidate.raw_score, b.resolver_candidate.raw_score},
      {a.resolver_candidate.confidence, b.resolver_candidate.confidence},
  }};
  for (const auto& [x, y] : scores) {
    if (x > y) return true;
    if (x < y) return false;
  }
  if (a.table != b.table) return a.table < b.table;
  if (a.field != b.field) return a.field < b.field;
  return a.resolver_candidate.name < b.resolver_candidate.name;
}

namespace {

// Rule F, on the scores the other rules left: a partial hit goes kPartialHitGap below the lowest
// whole hit of its text. Its score claims an exact match that only the alias's initials made,
// and its field's evidence (an alias seen in many rows, a preference) can lift it further; so
// it is placed by the whole hits' final scores, not lowered by a fixed amount. A whole hit
// whose score is not a number places nothing.
void lower_partial_hits(std::vector<CatalogCandidate>& candidates,
                        const std::vector<CandidateFacts>& facts) {
  std::vector<std::size_t> partial;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (partial_hit(candidates[i], facts[i].value_norm, facts[i].matched_norm)) {
      partial.push_back(i);
    }
  }
  if (partial.empty()) return;
  HashMap<std::string_view, double> lowest_whole;  // matched text -> ranking score
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const double score = candidates[i].ranking_score;
    if (std::isnan(score) ||
        !whole_hit(candidates[i], facts[i].value_norm, facts[i].matched_norm)) {
      continue;
    }
    const auto [it, added] = lowest_whole.try_emplace(facts[i].matched_norm, score);
    if (!added) it->second = std::min(it->second, score);
  }
  for (std::size_t i : partial) {
    const auto it = lowest_whole.find(facts[i].matched_norm);
    if (it == lowest_whole.end()) continue;
    const double cap = it->second - kPartialHitGap;
    // Also a score that is not a number: it would let the raw score decide the order.
    if (!(candidates[i].ranking_score <= cap)) candidates[i].ranking_score = cap;
  }
}

// Places each candidate `lowered` picks kPartialHitGap below the lowest score among those
// `above` picks; nothing moves where none of those has a score that is a number. A lowered score
// that is not a number is placed too: it would let the raw score decide the order.
template <class Above, class Lowered>
void place_below(std::vector<CatalogCandidate>& candidates, Above above, Lowered lowered) {
  std::optional<double> lowest;
  for (const CatalogCandidate& c : candidates) {
    if (!above(c) || std::isnan(c.ranking_score)) continue;
    lowest = lowest ? std::min(*lowest, c.ranking_score) : c.ranking_score;
  }
  if (!lowest) return;
  const double cap = *lowest - kPartialHitGap;
  for (CatalogCandidate& c : candidates)
    if (lowered(c) && !(c.ranking_score <= cap)) c.ranking_score = cap;
}

// Rule G, last: in a span search, a value kept only through a number read without the word after
// it, which may be its letters ('Unit 4' for 'where is unit 4 abc'), goes kPartialHitGap below
// the lowest value that writes such a word after its number as letters ('Unit 4ABC'), which a
// whole match of the shorter span would otherwise put after it. A value whose score is not a
// number places nothing.
void lower_values_without_letters(std::vector<CatalogCandidate>& candidates) {
  place_below(
      candidates,
      [](const CatalogCandidate& c) { return c.letters_read == LettersRead::kWritesLetters; },
      [](const CatalogCandidate& c) { return c.letters_read == LettersRead::kWithoutLetters; });
}

// Rule H, after G: a value that the text writes whole (CatalogCandidate::written_whole: each of
// its numbered parts under its word) goes before the values that share one of its parts and have
// fewer parts, or a part the text does not write: each of those goes kPartialHitGap below the
// lowest such value, whatever the whole matches of shorter spans gave it. So 'flat 12a in block
// 6' gives 'Block 6 Flat 12A' before 'Block 6' and 'Flat 12A', as 'block 6 flat 12a' does;
// 'cabin 10c in zones 7' gives 'Zone 7 Cabin 10C' before 'Zone 7 Seat 6', and 'where is unit 4b'
// 'Unit 4B' before 'Building 2 Unit 4B'. Parts are compared as written_parts reads them: the same
// word and number, and the same letters or, where the whole value's part has none, any ('Suite
// 31B' beside 'Sector 1 Suite 31' for 'suite 31 in sector 1', which names the first only through
// its part without letters); a long value is none. A value whose score is not a number places
// nothing.
void lower_single_parts(std::vector<CatalogCandidate>& candidates,
                        const std::vector<CandidateFacts>& facts) {
  if (std::none_of(candidates.begin(), candidates.end(),
                   [](const CatalogCandidate& c) { return c.written_whole; })) {
    return;
  }
  // A part's word (or kAnyWord, for any word) and number, and its letters or, for any letters,
  // none with a mark.
  static constexpr std::string_view kAnyWord = "*";
  const auto key = [](std::string_view word, const WrittenPart& p, bool any_letters) {
    std::string out(word);
    out += ' ' + p.number + (any_letters ? std::string(" *") : ' ' + p.letters);
    return out;
  };
  // A part's key -> the counts of parts of the whole values holding it.
  HashMap<std::string, std::vector<std::size_t>> wholes;
  std::vector<std::vector<WrittenPart>> parts(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const CatalogCandidate& c = candidates[i];
    if (c.long_value != nullptr) continue;
    parts[i] = written_parts(facts[i].value_norm, false);
    if (!c.written_whole || std::isnan(c.ranking_score)) continue;
    for (const WrittenPart& p : parts[i]) {
      for (const std::string_view word : {std::string_view(p.word), kAnyWord}) {
        std::vector<std::size_t>& counts = wholes[key(word, p, p.letters.empty())];
        if (std::find(counts.begin(), counts.end(), parts[i].size()) == counts.end())
          counts.push_back(parts[i].size());
      }
    }
  }
  // Every whole value's count of parts and score: a value that yields goes below all those of
  // more parts than its own, not only below the one it shares a part with, so that the addresses
  // a sentence names come before the parts of any of them.
  std::vector<std::pair<std::size_t, double>> all_wholes;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const CatalogCandidate& c = candidates[i];
    if (c.written_whole && c.long_value == nullptr && !std::isnan(c.ranking_score))
      all_wholes.emplace_back(parts[i].size(), c.ranking_score);
  }
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    CatalogCandidate& c = candidates[i];
    if (c.long_value != nullptr) continue;
    // A whole value yields to a whole one of more parts that holds its part; another to any
    // whole one that writes its part's number and letters, under whatever word.
    const std::size_t fewer_than = c.written_whole ? parts[i].size() : 0;
    bool yields = false;
    for (const WrittenPart& part : parts[i]) {
      for (const std::string_view word : {std::string_view(part.word), kAnyWord}) {
        if (c.written_whole && word == kAnyWord) continue;
        for (const bool any_letters : {false, true}) {
          const auto it = wholes.find(key(word, part, any_letters));
          if (it == wholes.end()) continue;
          yields = yields || std::any_of(it->second.begin(), it->second.end(),
                                         [&](std::size_t count) { return count > fewer_than; });
        }
      }
    }
    if (!yields) continue;
    for (const auto& [count, score] : all_wholes) {
      if (count <= fewer_than) continue;
      const double cap = score - kPartialHitGap;
      // Also a score that is not a number: it would let the raw score decide the order.
      if (!(c.ranking_score <= cap)) c.ranking_score = cap;
    }
  }
}

// Rule I, after every other: in a span search, a value found only through an ordinary word of the
// sentence (CatalogCandidate::through_ordinary_word: 'FLY' through 'fly' of 'we fly from Boston
// or Chicago') goes kPartialHitGap below the lowest of the other values, and its confidence to
// kOrdinaryWordConfidence at most: the sentence more likely uses the word as a word. Where
// nothing else is named, it keeps its place ('SEA' of 'flights from sea to lax'). A value whose
// score is not a number places nothing.
void place_ordinary_word_readings_last(std::vector<CatalogCandidate>& candidates) {
  for (CatalogCandidate& c : candidates) {
    double& confidence = c.resolver_candidate.confidence;
    // Also a confidence that is not a number.
    if (c.through_ordinary_word && !(confidence <= kOrdinaryWordConfidence))
      confidence = kOrdinaryWordConfidence;
  }
  place_below(
      candidates, [](const CatalogCandidate& c) { return !c.through_ordinary_word; },
      [](const CatalogCandidate& c) { return c.through_ordinary_word; });
}

// Rule K: in a whole text that writes a designator or a number with letters, a value with a
// part whose word no word of the text names (CatalogCandidate::leaves_a_part: 'Row C' of 'Row C
// Seat 21I' for 'where is seat 21i', 'Suite' of 'Suite 4B' for 'where is unit 4b') goes
// kPartialHitGap below the lowest value that writes no such part, whatever the fuzzy passes gave
// the longer value for the words around the designator. A value whose score is not a number places
// nothing.
void lower_values_leaving_parts(std::vector<CatalogCandidate>& candidates) {
  place_below(
      candidates, [](const CatalogCandidate& c) { return !c.leaves_a_part; },
      [](const CatalogCandidate& c) { return c.leaves_a_part; });
}

using NamedByValue = HashMap<std::string_view, std::vector<std::size_t>>;

// Rule E through the matched text: the alias hit i yields to j, a name field's candidate whose
// value is i's matched text, unless j is i or, when i is itself a name field's hit, j is of the
// same field.
bool yields_to(const std::vector<CatalogCandidate>& candidates, const std::vector<char>& related,
               std::size_t i, std::size_t j) {
  if (j == i) return false;
  if (!related[i]) return true;
  return candidates[j].table != candidates[i].table || candidates[j].field != candidates[i].field;
}

// Rule E's last step, on the scores the penalties left: an alias hit whose matched text is a
// name field's value ends at least kNameFieldTwinGap below the lowest value it yields to. The
// penalty alone may not do it, since an alias hit of a short text earns the alias kind term
// and its alias evidence on top of the value's own exact hit. The gap is within the ambiguity
// margin, so the rule orders the answer without making it look certain. A value whose score
// is not a number places nothing.
void place_below_named_values(std::vector<CatalogCandidate>& candidates,
                              const std::vector<CandidateFacts>& facts,
                              const std::vector<char>& related,
                              const NamedByValue& named_by_value) {
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (!facts[i].named_text_twin) continue;
    std::optional<double> lowest;
    for (std::size_t j : named_by_value.at(facts[i].matched_norm)) {
      const double score = candidates[j].ranking_score;
      if (std::isnan(score) || !yields_to(candidates, related, i, j)) continue;
      lowest = lowest ? std::min(*lowest, score) : score;
    }
    if (!lowest) continue;
    const double cap = *lowest - kNameFieldTwinGap;
    // Also a score that is not a number: it would let the raw score decide the order.
    if (!(candidates[i].ranking_score <= cap)) candidates[i].ranking_score = cap;
  }
}

// Rule J: in a whole text whose every word some value writes word for word, a value found by
// its spelling alone goes kPartialHitGap below the lowest value the text writes so.
void lower_values_by_spelling(std::vector<CatalogCandidate>& candidates) {
  place_below(
      candidates, [](const CatalogCandidate& c) { return c.written_in == WrittenIn::kWordForWord; },
      [](const CatalogCandidate& c) { return c.written_in == WrittenIn::kBySpelling; });
}

void apply_penalties(std::vector<CatalogCandidate>& candidates) {
  // Field facts, once per (table, field).
  HashMap<std::pair<std::string_view, std::string_view>, std::size_t> field_index;
  std::vector<FieldFacts> fields;
  std::vector<std::size_t> field_of(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const CatalogCandidate& c = candidates[i];
    const auto [it, added] = field_index.try_emplace(
        std::pair<std::string_view, std::string_view>(c.table, c.field), fields.size());
    if (added) {
      FieldFacts& f = fields.emplace_back();
      f.table_ident = normalize_identifier(c.table);
      f.field_ident = normalize_identifier(c.field);
      f.role_word = has_role_word_ident(f.field_ident);
    }
    field_of[i] = it->second;
  }
  std::vector<CandidateFacts> facts(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const CatalogCandidate& c = candidates[i];
    CandidateFacts& x = facts[i];
    x.field = &fields[field_of[i]];
    x.value_norm = value_normal_form(c, x.own_value_norm);
    x.matched_norm = normalize_text(c.matched_text);
    x.matched_tokens = token_count(c.matched_text);
  }
  // names_related depends on the semantic type as well; the fields of one (table, field) share
  // it in every catalog, but a list may hold any records, so it is taken per candidate.
  std::vector<char> related(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    related[i] = names_related_ident(candidates[i].semantic_type, facts[i].field->table_ident,
                                     facts[i].field->field_ident);
  }

  // The flags, from the list as handed in.
  // Normalised value -> the candidates of name fields (names_related) that hold it.
  NamedByValue named_by_value;
  HashSet<std::pair<std::string_view, std::string_view>> exact_codes;  // table, text
  std::size_t partial_count = 0;
  std::size_t longest_partial = 0;  // most matched-text tokens of a partial name match
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const CatalogCandidate& c = candidates[i];
    CandidateFacts& x = facts[i];
    x.partial_name_match = related[i] && latin_script(c) &&
                           x.matched_tokens < normal_form_token_count(c, x.value_norm) &&
                           shared_tokens(c) != 0;
    if (x.partial_name_match) {
      ++partial_count;
      longest_partial = std::max(longest_partial, x.matched_tokens);
    }
    if (related[i]) named_by_value[x.value_norm].push_back(i);
    const std::string_view table_ident = x.field->table_ident;
    x.exact_code_match = c.semantic_type == SemanticType::kCode &&
                         !c.resolver_candidate.matched_alias && x.value_norm == x.matched_norm &&
                         kind_match(x.matched_norm, &table_ident, x.field->field_ident);
    if (x.exact_code_match) exact_codes.emplace(c.table, x.matched_norm);
  }
  // The name fields' candidates whose normalised value is `text`.
  const auto named = [&](std::string_view text) -> std::span<const std::size_t> {
    const auto it = named_by_value.find(text);
    if (it == named_by_value.end()) return {};
    return it->second;
  };
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const CatalogCandidate& c = candidates[i];
    CandidateFacts& x = facts[i];
    const std::span<const std::size_t> same_value = named(x.value_norm);
    x.name_field_twin =
        std::any_of(same_value.begin(), same_value.end(), [i](std::size_t j) { return j != i; });
    // Also an alias hit whose matched text is a name field's own value; a name field's own
    // alias hit only when the alias is cut from its value, or is a code that a sentence wrote in
    // small letters (CatalogCandidate::code_alias_in_small_letters: 'yen' of 'pay in yen' beside
    // the currency 'Yen', for 'Estevan Airport' through 'YEN'), and only against another field's
    // value (docs/design.md, item 19).
    if (!c.resolver_candidate.matched_alias || x.matched_norm == x.value_norm) continue;
    if (!related[i] || alias_within_value(c, x.value_norm) || c.code_alias_in_small_letters) {
      const std::span<const std::size_t> same_text = named(x.matched_norm);
      x.named_text_twin = std::any_of(same_text.begin(), same_text.end(), [&](std::size_t j) {
        return yields_to(candidates, related, i, j);
      });
    }
    x.name_field_twin = x.name_field_twin || x.named_text_twin;
  }

  // The rules, in order, for each candidate against the others. A candidate's own flags never
  // satisfy the tests that name another candidate: an exact code match is a Code field (rule A
  // wants another type), a partial match never has more tokens than itself (rule B), and the
  // counts above leave the candidate itself out.
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    CatalogCandidate& c = candidates[i];
    const CandidateFacts& x = facts[i];
    const bool alias = c.resolver_candidate.matched_alias.has_value();
    const SemanticType type = c.semantic_type;
    const auto value_kind = [&] {
      return kind_match(x.matched_norm, nullptr, x.field->field_ident);
    };

    if (alias && type != SemanticType::kCode &&
        exact_codes.contains(
            std::pair<std::string_view, std::string_view>(c.table, x.matched_norm)) &&
        !value_kind()) {
      c.ranking_score += kCodeCollisionPenalty;
    }
    if (longest_partial > x.matched_tokens && type == SemanticType::kLocation && alias &&
        x.matched_tokens <= 2 && !value_kind()) {
      c.ranking_score += kShortPlaceAliasPenalty;
    }
    if (partial_count - (x.partial_name_match ? 1 : 0) > 0) {
      if (type != SemanticType::kCode && x.value_norm == x.matched_norm &&
          !is_numeric_like(c.matched_text) && stored_token_count(c) <= 2 &&
          (type != SemanticType::kEntityName || x.field->role_word)) {
        c.ranking_score += kShortFullValuePenalty;
      }
      if (alias) {
        const std::string_view table_ident = x.field->table_ident;
        const bool recorded = !x.matched_norm.empty() &&
                              std::any_of(c.matched_alias_evidence.begin(),
                                          c.matched_alias_evidence.end(), [&](const FieldAlias& r) {
                                            return normalize_text(r.alias) == x.matched_norm;
                                          });
        if (!recorded && !kind_match(x.matched_norm, &table_ident, x.field->field_ident)) {
          c.ranking_score +=
              shared_tokens(c) > 0 ? kUnsupportedAliasPenalty : kUnsupportedForeignAliasPenalty;
        }
      }
    }
    if (x.named_text_twin || (x.name_field_twin && x.matched_norm != x.value_norm && !related[i])) {
      c.ranking_score += kNameFieldTwinPenalty;
    }
  }
  place_below_named_values(candidates, facts, related, named_by_value);
  lower_partial_hits(candidates, facts);
  // H before G: a value read only through a number without its letters goes below every value
  // that writes them, the whole value H placed too ('Sector 1 Flat 12A' before 'Flat 12' for
  // 'flat 12 a sector 1').
  lower_single_parts(candidates, facts);
  lower_values_without_letters(candidates);
  lower_values_leaving_parts(candidates);
  lower_values_by_spelling(candidates);
  place_ordinary_word_readings_last(candidates);
}

// The key of the de-duplication; a long value is not hashed whole.
using Key = std::tuple<std::string_view, std::string_view, std::string_view>;
struct KeyHash {
  std::size_t operator()(const Key& k) const noexcept {
    return absl::HashOf(absl::string_view(std::get<0>(k).data(), std::get<0>(k).size()),
                        absl::string_view(std::get<1>(k).data(), std::get<1>(k).size()),
                        SampledTextHash{}(std::get<2>(k)));
  }
};

}  // namespace

void rerank_catalog_candidates(std::vector<CatalogCandidate>& candidates, std::uint64_t top_n,
                               bool rerank) {
  if (rerank && !candidates.empty()) apply_penalties(candidates);
  stable_merge_sort(candidates, compare_catalog_candidates);

  // Which candidates stay is settled before any is moved: the keys view the candidates' texts.
  // The first of a value is written whole where one of its copies is (rule H), and found through
  // an ordinary word only where each of its copies is (rule I).
  std::vector<char> first(candidates.size());
  {
    HashMap<Key, std::size_t, KeyHash> seen;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      const CatalogCandidate& c = candidates[i];
      const auto [it, added] =
          seen.try_emplace(Key(c.table, c.field, c.resolver_candidate.name), i);
      first[i] = added;
      if (added) continue;
      CatalogCandidate& kept = candidates[it->second];
      kept.written_whole = kept.written_whole || c.written_whole;
      kept.through_ordinary_word = kept.through_ordinary_word && c.through_ordinary_word;
      kept.code_alias_in_small_letters =
          kept.code_alias_in_small_letters || c.code_alias_in_small_letters;
    }
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (!first[i]) continue;
    if (kept != i) candidates[kept] = std::move(candidates[i]);
    ++kept;
  }
  const std::size_t limit = top_n < kept ? static_cast<std::size_t>(top_n) : kept;
  candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(limit), candidates.end());
}

}  // namespace vk::db
