#include "core/pipeline/lookup_tables.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>

#include "core/base/hash_table.hpp"
#include "core/base/parallel.hpp"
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
  if (index_.empty() && !texts_.empty())
    for (const std::string& kept : texts_) index_.insert(lookup_key(kept));
  const auto found = index_.find(lookup_key(text));
  if (found != index_.end()) return std::string_view(found->data(), found->size());
  const std::string_view kept = texts_.emplace_back(text);
  index_.insert(lookup_key(kept));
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

  // A pair to file, its texts already in the tables' store.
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
  std::array<HashMap<std::string, HashSet<Code>>, LookupTables::kMapCount> long_lists_;
  // Views into the (read-only) ExactMatchTable keys and AliasIndex texts.
  HashMap<absl::string_view, std::uint64_t> normal_form_ids_;
  HashMap<absl::string_view, std::uint64_t> alias_ids_;
};

TablesBuilder::Code TablesBuilder::code_of(std::size_t map, const LookupPair& p) const {
  const std::uint64_t form = normal_form_ids_.at(as_key(p.normal_form));
  if (!p.alias) return {form, kAliasAbsent};
  if (map >= kApostrophe && map <= kTransliteration) return {form, kAliasIsKey};
  return {form, kFirstAliasId + alias_ids_.at(as_key(*p.alias))};
}

void TablesBuilder::file(std::size_t map, std::string_view key, const Filed& pair) {
  std::vector<LookupPair>& list = maps_[map]->try_emplace(as_key(key)).first->second;
  if (list.size() < kScanLength) {
    for (const LookupPair& p : list)
      if (p.normal_form == pair.normal_form && p.alias == pair.alias) return;
  } else {
    HashSet<Code>& seen = long_lists_[map].try_emplace(as_key(key)).first->second;
    if (seen.empty())
      for (const LookupPair& p : list) seen.insert(code_of(map, p));
    if (!seen.insert(pair.code).second) return;
  }
  list.push_back(LookupPair{pair.normal_form, pair.alias});
}

// The keys made for one filed text (and, for a normal form, its values' variants), in filing
// order.
struct MadeKey {
  std::size_t map;
  bool variant;  // a variant of a canonical value, filed with itself as the alias
  std::string key;
};
using MadeKeys = std::vector<MadeKey>;

// Below this many items the keys are made on the calling thread alone.
constexpr std::size_t kParallelItems = 4096;
// Items whose keys are made before they are filed, to bound the keys held at once.
constexpr std::size_t kBatchItems = 16384;

// Calls make(i, keys) for every item i in [0, n), then file(i, keys) for one item after the
// other in order, then flush(team), a batch of items at a time. Making the keys (the key
// functions and variant generators, which read only their text) is most of the work and is done
// side by side, on one team for all batches (none for few items: `team` is then null).
template <class Make, class File, class Flush>
void make_then_file(std::size_t n, Make make, File file, Flush flush) {
  const std::size_t threads = n >= kParallelItems ? task_threads() : 1;
  std::optional<TaskTeam> team;
  if (threads > 1) team.emplace(threads);
  std::vector<MadeKeys> made;
  std::vector<std::function<void()>> tasks;
  for (std::size_t begin = 0; begin < n; begin += kBatchItems) {
    const std::size_t end = std::min(n, begin + kBatchItems);
    made.assign(end - begin, MadeKeys());
    if (team) {
      const std::size_t parts = 4 * threads;
      const std::size_t step = (end - begin + parts - 1) / parts;
      tasks.clear();
      for (std::size_t from = begin; from < end; from += step) {
        tasks.emplace_back([&, from] {
          for (std::size_t i = from; i < std::min(end, from + step); ++i) make(i, made[i - begin]);
        });
      }
      team->run(tasks);
    } else {
      for (std::size_t i = begin; i < end; ++i) make(i, made[i - begin]);
    }
    for (std::size_t i = begin; i < end; ++i) file(i, made[i - begin]);
    flush(team ? &*team : nullptr);
  }
}

LookupTables TablesBuilder::build(const CompositeIndex& index, const ExactMatchTable& table) {
  // The pairs of a batch by map, in filing order, and their filing: the maps are independent
  // and each map receives its pairs in the order one thread would file them, so the maps are
  // filled side by side. Everything they share (the texts of the pairs, the ids behind their
  // codes) is set before, on the calling thread.
  struct Filing {
    std::string_view key;
    Filed pair;
  };
  std::array<std::vector<Filing>, LookupTables::kMapCount> buckets;
  const auto flush = [&](TaskTeam* team) {
    std::vector<std::function<void()>> tasks;
    for (std::size_t m = 0; m < buckets.size(); ++m) {
      tasks.emplace_back([&, m] {
        for (const Filing& f : buckets[m]) file(m, f.key, f.pair);
      });
    }
    if (team != nullptr) {
      team->run(tasks);
    } else {
      for (const auto& task : tasks) task();
    }
    for (auto& bucket : buckets) bucket.clear();
  };
  // Normal forms in the table's iteration order; form id i is the i-th.
  std::vector<const ExactMatchTable::value_type*> entries;
  entries.reserve(table.size());
  for (const auto& entry : table) entries.push_back(&entry);
  normal_form_ids_.reserve(table.size());
  make_then_file(
      entries.size(),
      [&](std::size_t i, MadeKeys& keys) {
        const auto& [normal_form, values] = *entries[i];
        for_each_lookup_key(normal_form, [&](std::size_t map, std::string_view key) {
          keys.push_back(MadeKey{map, false, std::string(key)});
        });
        for (const std::string& value : values) {
          for_each_value_variant(value, [&](std::size_t map, std::string_view variant) {
            keys.push_back(MadeKey{map, true, std::string(variant)});
          });
        }
      },
      [&](std::size_t i, const MadeKeys& keys) {
        const std::string& normal_form = entries[i]->first;
        const std::uint64_t form = i;
        normal_form_ids_.emplace(as_key(normal_form), form);
        const std::string_view stored_form = tables_.texts.intern(normal_form);
        const Filed own{stored_form, std::nullopt, {form, kAliasAbsent}};
        for (const MadeKey& k : keys) {
          if (k.variant) {
            const std::string_view variant = tables_.texts.intern(k.key);
            buckets[k.map].push_back(
                Filing{k.key, Filed{stored_form, variant, {form, kAliasIsKey}}});
          } else {
            buckets[k.map].push_back(Filing{k.key, own});
          }
        }
      },
      flush);
  if (normal_form_ids_.empty()) {
    tables_.texts.drop_index();
    return std::move(tables_);
  }

  const std::vector<std::string>& alias_texts = index.alias_index.alias_texts();
  const std::vector<std::uint32_t>& owner_ids = index.alias_index.owner_ids();
  const std::vector<BkNode>& nodes = index.bk_tree.nodes();
  // The owner's entry of a position, or nothing for a position that is skipped. Reads only
  // (the map of form ids is complete and no longer changes).
  const auto owner_form =
      [&](std::size_t position) -> const std::pair<const absl::string_view, std::uint64_t>* {
    if (position >= owner_ids.size()) return nullptr;
    const std::uint32_t owner = owner_ids[position];
    if (owner >= nodes.size()) return nullptr;
    const auto form = normal_form_ids_.find(as_key(nodes[owner].text));
    return form == normal_form_ids_.end() ? nullptr : &*form;
  };
  make_then_file(
      std::min(alias_texts.size(), owner_ids.size()),
      [&](std::size_t position, MadeKeys& keys) {
        if (owner_form(position) == nullptr) return;
        for_each_lookup_key(alias_texts[position], [&](std::size_t map, std::string_view key) {
          keys.push_back(MadeKey{map, false, std::string(key)});
        });
      },
      [&](std::size_t position, const MadeKeys& keys) {
        const auto* form = owner_form(position);
        if (form == nullptr) return;
        const std::string& alias = alias_texts[position];
        const std::uint64_t alias_id =
            alias_ids_.try_emplace(as_key(alias), alias_ids_.size()).first->second;
        const Filed filed{
            tables_.texts.intern(std::string_view(form->first.data(), form->first.size())),
            tables_.texts.intern(alias),
            {form->second, kFirstAliasId + alias_id}};
        for (const MadeKey& k : keys) buckets[k.map].push_back(Filing{k.key, filed});
      },
      flush);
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
