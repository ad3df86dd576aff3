// db/aliases/alias_evidence.hpp
//
// A field's alias evidence: every alias of every value that the field's resolver keeps, with
// where it came from and its weight. build_generated_alias_map gathers, in this order:
//   1. the aliases recorded on the field (profile.value_aliases): their own source, count and
//      years;
//   2. the embedded aliases of every value (name_variants), under "embedded_alias";
//   3. the generator chain (generator_chain.hpp), each slot under its kind;
//   4. for a Location field, the exonyms of every value under "location_exonym" and its region
//      forms under "location_abbreviation" (place_tables.hpp). Region forms are left out when
//      the field's column name holds a country word ("nation", "nationality", "country"), so a
//      column of country codes never gains "Delaware" for "DE" or "California" for "CA"
//      (docs/design.md, item 8).
//
// Evidence key: (normal form of the value, normal form of the trimmed alias, source, from-year,
// to-year), compared in this order; texts byte-wise, an absent year before every present one.
// One record per key: a second record of a key adds its count (saturating at 2^64 - 1) and
// keeps the first record's texts and years; a chain item whose key is present is dropped
// instead, adding nothing.
//
// Value index: each non-empty normal form of the value list maps to the text and count of the
// LAST entry holding it. Every record takes its value text from the index, never from the text
// that proposed the alias; recorded entries and generated items whose value is not in the index
// are dropped. Counts: a recorded alias keeps its count (0 included); an embedded, exonym or
// region alias brings its value's index count raised to at least 1; a generated alias its own.
//
// Pure; never fails; the result depends only on the two arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/hash_table.hpp"
#include "core/pipeline/priors.hpp"
#include "db/aliases/place_tables.hpp"
#include "db/aliases/text_arena.hpp"
#include "db/aliases/unambiguous.hpp"
#include "db/model/catalog_model.hpp"

namespace vk::db {

// The alias kinds the builder writes besides the chain's.
inline constexpr std::string_view kEmbeddedAliasKind = "embedded_alias";
inline constexpr std::string_view kLocationExonymKind = "location_exonym";
inline constexpr std::string_view kLocationAbbreviationKind = "location_abbreviation";

// One alias of one value as a resolver keeps it: vk::AliasEvidence of the resolver snapshots
// (core/pipeline/priors.hpp), so the evidence goes into a snapshot without a copy. Its `alias`
// is trimmed of White_Space.
using ::vk::AliasEvidence;

// The evidence key: (normal form of the value, normal form of the trimmed alias, source,
// from-year, to-year).
struct EvidenceKeyView {
  std::string_view value;
  std::string_view alias;
  std::string_view source_field;
  std::optional<std::int32_t> valid_from_year;
  std::optional<std::int32_t> valid_to_year;

  friend bool operator==(const EvidenceKeyView&, const EvidenceKeyView&) = default;
};

// Field by field; texts byte-wise (char_traits<char> compares as unsigned char); std::optional
// puts an absent year first.
bool operator<(const EvidenceKeyView& a, const EvidenceKeyView& b) noexcept;

// The evidence of one field while it is gathered: one record per key. Records are hashed by
// key for the merges, and their texts copied into one arena; each distinct value normal form is
// kept once. Taking the records sorts the distinct values once and then each value's few
// records, which costs far less than sorting every record by its texts, and only then makes
// the records' own texts.
class EvidenceMap {
 public:
  EvidenceMap() = default;
  EvidenceMap(const EvidenceMap&) = delete;
  EvidenceMap& operator=(const EvidenceMap&) = delete;

  // One record with its key's normal forms: the value's (not empty) and the trimmed alias's.
  struct Record {
    std::string_view value_normal;
    std::string_view alias_normal;
    std::string_view value;
    std::string_view alias;  // trimmed of White_Space
    std::string_view source_field;
    std::uint64_t count = 0;
    std::optional<std::int32_t> valid_from_year;
    std::optional<std::int32_t> valid_to_year;

    EvidenceKeyView key() const noexcept {
      return {value_normal, alias_normal, source_field, valid_from_year, valid_to_year};
    }
  };

  std::size_t size() const noexcept { return entries_.size(); }

  // Room for `records` records without growing.
  void reserve(std::size_t records) {
    entries_.reserve(records);
    index_.reserve(records);
  }
  bool contains(const EvidenceKeyView& key) const { return index_.contains({key, hash(key)}); }

  // Stores `record` under its key, or adds its count to the record stored under that key
  // (saturating at 2^64 - 1; the stored texts and years stay).
  void insert(const Record& record);
  // Stores `record` when its key is new; otherwise leaves the map as it is. True when stored.
  bool insert_new(const Record& record);

  // Every record, in ascending key order; the map is left empty.
  std::vector<AliasEvidence> take_sorted();

 private:
  struct Entry {
    std::uint32_t value_id;  // into values_
    Record record;           // texts in texts_
  };
  // A key with its hash, computed once: probes and the index's growth reuse it.
  struct HashedKey {
    EvidenceKeyView key;
    std::size_t hash;
  };
  struct HashedKeyHash {
    std::size_t operator()(const HashedKey& k) const noexcept { return k.hash; }
  };
  struct HashedKeyEq {
    bool operator()(const HashedKey& a, const HashedKey& b) const noexcept {
      return a.hash == b.hash && a.key == b.key;
    }
  };
  static std::size_t hash(const EvidenceKeyView& key) noexcept;

  // Stores a new entry for `record`, whose key (with `hash`) is not in the map.
  void store(const Record& record, std::size_t hash);

  detail::TextArena texts_;
  // Each distinct value normal form once (in texts_), with its id.
  HashMap<std::string_view, std::uint32_t> values_;
  std::vector<std::string_view> value_normals_;  // by id
  std::vector<Entry> entries_;
  HashMap<HashedKey, std::uint32_t, HashedKeyHash, HashedKeyEq> index_;  // entries_
  // The value stored last: consecutive records of one value share its copies.
  std::string_view last_value_;
  std::uint32_t last_value_id_ = 0;
};

// Adds one record, or adds its count to the record of the same key. Nothing is added when the
// value or the trimmed alias normalises to nothing, when the two normalise alike, or when the
// alias's normal form has fewer than 2 characters.
void insert_alias_evidence(EvidenceMap& evidence, std::string_view value, std::string_view alias,
                           std::string_view source_field, std::uint64_t count,
                           std::optional<std::int32_t> valid_from_year,
                           std::optional<std::int32_t> valid_to_year);

// Whether the region name forms of a Location field's values become aliases of the field: not
// when its column name (through normalize_identifier) holds a country word ("nation",
// "nationality", "country"), so a column of countries never gains "Delaware" for "DE" or "GA"
// for "Georgia" (docs/design.md, item 8). Exonyms are added either way.
bool takes_region_name_forms(const FieldProfile& profile);

// Calls add(kind, text) for every location-table alias of one value of a Location field, in the
// order both the evidence builder and catalog building record them: the value's country
// exonyms under "location_exonym", then, when `region_forms`, its region name forms under
// "location_abbreviation", each in table order. Texts are views of the constant tables.
template <class Add>
void for_each_location_table_alias(std::string_view value, bool region_forms, Add&& add) {
  for (std::string_view text : country_exonyms(value)) add(kLocationExonymKind, text);
  if (!region_forms) return;
  for (std::string_view text : region_name_forms(value)) add(kLocationAbbreviationKind, text);
}

// One entry of a value list with a non-empty normal form.
struct NormalizedValueEntry {
  std::string_view normalized_value;
  std::string_view value;
  std::uint64_t count = 0;
};

// The entries of `values` whose normal form is not empty, in list order; `value_set` must be
// built from `values` (it holds their normal forms).
std::vector<NormalizedValueEntry> normalized_value_entries(std::span<const ValueCount> values,
                                                           const ValueSet& value_set);

// name_variants of `value`, whose normal form is `normal`. A value without a "(" and without a
// word that begins a doing-business-as phrase has none, which is known without normalising it
// again.
std::vector<std::string> embedded_aliases(std::string_view value, std::string_view normal);

// The evidence of one field, in ascending key order; empty when the field is not resolvable
// or no value has a normal form. `values` is the field's final value list (it may hold more
// values than the profile's value_counts, which are not read).
std::vector<AliasEvidence> build_generated_alias_map(const FieldProfile& profile,
                                                     std::span<const ValueCount> values);

}  // namespace vk::db
