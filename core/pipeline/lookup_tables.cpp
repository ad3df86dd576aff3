#include "core/pipeline/lookup_tables.hpp"

#include <algorithm>
#include <tuple>

#include "absl/container/flat_hash_set.h"
#include "core/base/utf8.hpp"
#include "core/normalize/key_variants.hpp"
#include "core/normalize/legal_forms.hpp"
#include "core/normalize/name_variants.hpp"
#include "core/normalize/punctuation_variants.hpp"
#include "core/normalize/qualifier_numbers.hpp"
#include "core/normalize/transliterate.hpp"

namespace vk {

bool lookup_pair_less(const LookupPair& a, const LookupPair& b) noexcept {
  if (a.normal_form != b.normal_form) return a.normal_form < b.normal_form;
  if (a.alias.has_value() != b.alias.has_value()) return !a.alias.has_value();
  return a.alias.has_value() && *a.alias < *b.alias;
}

void sort_lookup_pairs(std::vector<LookupPair>& pairs) {
  std::sort(pairs.begin(), pairs.end(), lookup_pair_less);
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
}

namespace {

template <class Tables>
auto maps_of(Tables& t) noexcept {
  return std::array{&t.code_token_map,          &t.word_order_map,        &t.apostrophe_variant_map,
                    &t.punctuation_variant_map, &t.ampersand_variant_map, &t.legal_form_variant_map,
                    &t.value_alias_variant_map, &t.dba_phrase_map,        &t.transliteration_map,
                    &t.qualifier_number_map,    &t.alphanumeric_code_map, &t.zero_stripped_code_map,
                    &t.zero_stripped_token_map};
}

}  // namespace

std::array<const LookupMap*, LookupTables::kMapCount> LookupTables::maps() const noexcept {
  return maps_of(*this);
}

std::array<LookupMap*, LookupTables::kMapCount> LookupTables::maps() noexcept {
  return maps_of(*this);
}

LookupTables::LookupTables(const LookupTables& other) {
  const auto from = other.maps();
  const auto to = maps();
  for (std::size_t i = 0; i < kMapCount; ++i) {
    *to[i] = *from[i];
    for (auto& [key, pairs] : *to[i]) {
      for (LookupPair& p : pairs) {
        p.normal_form = texts.intern(p.normal_form);
        if (p.alias) p.alias = texts.intern(*p.alias);
      }
    }
  }
  texts.drop_index();
}

LookupTables& LookupTables::operator=(const LookupTables& other) {
  if (this != &other) *this = LookupTables(other);
  return *this;
}

bool operator==(const LookupTables& a, const LookupTables& b) {
  const auto left = a.maps();
  const auto right = b.maps();
  for (std::size_t i = 0; i < LookupTables::kMapCount; ++i)
    if (*left[i] != *right[i]) return false;
  return true;
}

std::string_view LookupTexts::intern(std::string_view text) {
  if (index_.empty() && !texts_.empty()) index_.insert(texts_.begin(), texts_.end());
  const auto found = index_.find(text);
  if (found != index_.end()) return *found;
  const std::string_view kept = texts_.emplace_back(text);
  index_.insert(kept);
  return kept;
}

namespace {

// Positions of the maps in LookupTables::maps().
enum MapIndex : std::size_t {
  kCodeToken = 0,
  kWordOrder = 1,
  kApostrophe = 2,
  kPunctuation = 3,
  kAmpersand = 4,
  kLegalForm = 5,
  kValueAlias = 6,
  kDbaPhrase = 7,
  kTransliteration = 8,
  kQualifierNumber = 9,
  kAlphanumericCode = 10,
  kZeroStrippedCode = 11,
  kZeroStrippedToken = 12,
};

// Heterogeneous lookups in the string-keyed hash maps take abseil's own string_view.
absl::string_view as_key(std::string_view s) noexcept {
  return {s.data(), s.size()};
}

// Calls file(map index, key) for every key variant of `key_text`, in filing order.
template <class File>
void for_each_lookup_key(std::string_view key_text, File&& file) {
  if (std::optional<std::string> key = sorted_token_key(key_text)) file(kWordOrder, *key);
  for (const std::string& token : code_tokens(key_text)) {
    file(kCodeToken, token);
    if (utf8_length(token) >= 4) {
      if (std::optional<std::string> stripped = strip_leading_zeros(token))
        file(kZeroStrippedToken, *stripped);
    }
  }
  if (std::optional<std::string> key = alphanumeric_code_key(key_text))
    file(kAlphanumericCode, *key);
  if (std::optional<std::string> key = canonicalize_qualifier_numbers(key_text))
    file(kQualifierNumber, *key);
  if (std::optional<std::string> key = zero_stripped_code_key(key_text))
    file(kZeroStrippedCode, *key);
}

// Calls emit(map index, variant text) for every text the seven variant generators return for
// a canonical value, generators and results in order.
template <class Emit>
void for_each_value_variant(std::string_view value, Emit&& emit) {
  if (std::optional<std::string> v = apostrophe_dropped_variant(value)) emit(kApostrophe, *v);
  if (std::optional<std::string> v = punctuation_joined_variant(value)) emit(kPunctuation, *v);
  if (std::optional<std::string> v = ampersand_to_and_variant(value)) emit(kAmpersand, *v);
  for (const std::string& v : legal_form_variants(value)) emit(kLegalForm, v);
  for (const std::string& v : value_alias_variants(value)) emit(kValueAlias, v);
  for (const std::string& v : split_dba_phrases(value)) emit(kDbaPhrase, v);
  for (const std::string& v : transliterate_to_latin(value)) emit(kTransliteration, v);
}

// The plain filing rule: append unless the list already holds an equal pair (linear scan).
// The pair's texts are views of the tables' store.
void file_plain(LookupMap& map, std::string_view key, const LookupPair& pair) {
  std::vector<LookupPair>& list = map.try_emplace(as_key(key)).first->second;
  for (const LookupPair& p : list)
    if (p == pair) return;
  list.push_back(pair);
}

// Builds the tables with the plain filing rule's result, without its quadratic cost for keys
// shared by many pairs. Every pair is also given a code of two integers that is equal for two
// pairs of one list exactly when the pairs are equal: the id of its normal form (its position
// in the ExactMatchTable walk) and an alias code (0 absent, 1 the list's own key, which is the
// alias of every pair in maps 3 to 9, 2 + the interned id of an alias text otherwise). Lists
// up to kScanLength pairs are scanned; a longer list gets a side set of codes, filled from the
// list the first time it is needed and dropped with the builder.
class TablesBuilder {
 public:
  LookupTables build(const CompositeIndex& index, const ExactMatchTable& table);

 private:
  static constexpr std::size_t kScanLength = 16;
  static constexpr std::uint64_t kAliasAbsent = 0;
  static constexpr std::uint64_t kAliasIsKey = 1;
  static constexpr std::uint64_t kFirstAliasId = 2;

  using Code = std::pair<std::uint64_t, std::uint64_t>;

  // A pair to file: its normal form already in the tables' store, its alias not necessarily
  // (a variant text is stored only when it is filed).
  struct Filed {
    std::string_view normal_form;
    std::optional<std::string_view> alias;
    Code code;
  };

  void file(std::size_t map, std::string_view key, const Filed& pair);
  Code code_of(std::size_t map, const LookupPair& p) const;

  LookupTables tables_;
  std::array<LookupMap*, LookupTables::kMapCount> maps_ = tables_.maps();
  // Side sets of the long lists, by map and key.
  std::array<absl::flat_hash_map<std::string, absl::flat_hash_set<Code>>, LookupTables::kMapCount>
      long_lists_;
  // Views into the (read-only) ExactMatchTable keys and AliasIndex texts.
  absl::flat_hash_map<std::string_view, std::uint64_t> normal_form_ids_;
  absl::flat_hash_map<std::string_view, std::uint64_t> alias_ids_;
};

TablesBuilder::Code TablesBuilder::code_of(std::size_t map, const LookupPair& p) const {
  const std::uint64_t form = normal_form_ids_.at(p.normal_form);
  if (!p.alias) return {form, kAliasAbsent};
  if (map >= kApostrophe && map <= kTransliteration) return {form, kAliasIsKey};
  return {form, kFirstAliasId + alias_ids_.at(*p.alias)};
}

void TablesBuilder::file(std::size_t map, std::string_view key, const Filed& pair) {
  std::vector<LookupPair>& list = maps_[map]->try_emplace(as_key(key)).first->second;
  if (list.size() < kScanLength) {
    for (const LookupPair& p : list)
      if (p.normal_form == pair.normal_form && p.alias == pair.alias) return;
  } else {
    absl::flat_hash_set<Code>& seen = long_lists_[map].try_emplace(as_key(key)).first->second;
    if (seen.empty())
      for (const LookupPair& p : list) seen.insert(code_of(map, p));
    if (!seen.insert(pair.code).second) return;
  }
  LookupPair filed{pair.normal_form, std::nullopt};
  if (pair.alias) filed.alias = tables_.texts.intern(*pair.alias);
  list.push_back(filed);
}

LookupTables TablesBuilder::build(const CompositeIndex& index, const ExactMatchTable& table) {
  normal_form_ids_.reserve(table.size());
  for (const auto& entry : table) {
    const std::string& normal_form = entry.first;
    const std::uint64_t form = normal_form_ids_.size();
    normal_form_ids_.emplace(normal_form, form);
    const std::string_view stored_form = tables_.texts.intern(normal_form);
    const Filed own{stored_form, std::nullopt, {form, kAliasAbsent}};
    for_each_lookup_key(normal_form,
                        [&](std::size_t map, std::string_view key) { file(map, key, own); });
    for (const std::string& value : entry.second) {
      for_each_value_variant(value, [&](std::size_t map, std::string_view variant) {
        file(map, variant, Filed{stored_form, variant, {form, kAliasIsKey}});
      });
    }
  }
  if (normal_form_ids_.empty()) {
    tables_.texts.drop_index();
    return std::move(tables_);
  }

  const std::vector<std::string>& alias_texts = index.alias_index.alias_texts();
  const std::vector<std::uint32_t>& owner_ids = index.alias_index.owner_ids();
  const std::vector<BkNode>& nodes = index.bk_tree.nodes();
  for (std::size_t position = 0; position < alias_texts.size(); ++position) {
    if (position >= owner_ids.size()) break;
    const std::uint32_t owner = owner_ids[position];
    if (owner >= nodes.size()) continue;
    const std::string& owner_form = nodes[owner].text;
    const auto form = normal_form_ids_.find(owner_form);
    if (form == normal_form_ids_.end()) continue;
    const std::string& alias = alias_texts[position];
    const std::uint64_t alias_id = alias_ids_.try_emplace(alias, alias_ids_.size()).first->second;
    const Filed filed{tables_.texts.intern(form->first),
                      tables_.texts.intern(alias),
                      {form->second, kFirstAliasId + alias_id}};
    for_each_lookup_key(alias,
                        [&](std::size_t map, std::string_view key) { file(map, key, filed); });
  }
  tables_.texts.drop_index();
  return std::move(tables_);
}

}  // namespace

void insert_lookup_keys(LookupTables& tables, std::string_view key_text,
                        std::string_view normal_form, std::optional<std::string_view> alias) {
  const auto maps = tables.maps();
  LookupPair pair{tables.texts.intern(normal_form), std::nullopt};
  if (alias) pair.alias = tables.texts.intern(*alias);
  for_each_lookup_key(
      key_text, [&](std::size_t map, std::string_view key) { file_plain(*maps[map], key, pair); });
}

LookupTables build_lookup_tables(const CompositeIndex& index, const ExactMatchTable& table) {
  return TablesBuilder().build(index, table);
}

const LookupTables& lookup_tables(const MappingPipeline& pipeline) {
  return pipeline.lookup_tables.get_or_build(
      [&] { return build_lookup_tables(pipeline.index, pipeline.exact_match_table); });
}

}  // namespace vk
