// core/pipeline/lookup_tables.hpp
//
// LookupTables: the key-variant tables of one resolver. Thirteen hash maps from a key string
// to the list of LookupPair records filed under it. They are derived entirely from the
// pipeline's ExactMatchTable, its value BkTree and its AliasIndex, are built once, on the first
// query that needs them (lookup_tables() below), are read-only afterwards and are never stored.
//
// A filed text is either a value's normal form (an ExactMatchTable key) or a normalised alias
// text; build_lookup_tables files each under its key variants (insert_lookup_keys), and each
// canonical value additionally under the texts of seven variant generators (maps 3 to 9).
//
// Lists hold each pair once, in the order of filing; the tables never sort a list (readers sort
// what they take, with sort_lookup_pairs). Key order and pair order inside a list follow the
// ExactMatchTable's iteration order, which uses per-process hash seeds: nothing may depend on it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/hash_table.hpp"
#include "core/base/sharded_map.hpp"
#include "core/base/text_arena.hpp"
#include "core/index/postings.hpp"
#include "core/pipeline/pipeline.hpp"

namespace vk {

// One filed pair. `normal_form` is always a key of the pipeline's ExactMatchTable (never a
// canonical value); readers turn it into candidates through that table. `alias` is absent when
// the keys were derived from the normal form itself, the variant text in maps 3 to 9, and the
// normalised alias text when the keys were derived from an alias.
//
// No text is held once per pair (docs/design.md, item 11). In the tables that
// build_lookup_tables makes, `normal_form` views the key in the ExactMatchTable they were built
// from, and `alias` that key too when it equals one, else a copy in the tables' own store
// (LookupTexts), which holds each other distinct text once: a pair copied out of such tables
// stays valid as long as both the tables and that ExactMatchTable do (the pipeline holds both).
// Tables filed by insert_lookup_keys, and copies of tables, hold every text in their own store.
struct LookupPair {
  std::string_view normal_form;
  std::optional<std::string_view> alias;

  friend bool operator==(const LookupPair&, const LookupPair&) = default;

  template <class H>
  friend H AbslHashValue(H h, const LookupPair& p) {
    const auto as_absl = [](std::string_view s) { return absl::string_view(s.data(), s.size()); };
    h = H::combine(std::move(h), as_absl(p.normal_form), p.alias.has_value());
    if (p.alias) h = H::combine(std::move(h), as_absl(*p.alias));
    return h;
  }
};

// The texts that one LookupTables holds for its pairs (in tables that build_lookup_tables made,
// all but the normal forms, which are the ExactMatchTable's own keys), each distinct text once,
// at an address that never changes: not when more are added, nor when the tables are moved.
// Not copyable (the pairs would still point into the original).
class LookupTexts {
 public:
  LookupTexts() = default;
  // Moving may allocate: a deque moved from is given a fresh (empty) block map.
  LookupTexts(LookupTexts&&) = default;
  LookupTexts& operator=(LookupTexts&&) noexcept = default;
  LookupTexts(const LookupTexts&) = delete;
  LookupTexts& operator=(const LookupTexts&) = delete;

  // The stored copy of `text`, added when it is new.
  std::string_view intern(std::string_view text);

  // For a builder that keeps its own index of the texts (intern() does not see these until the
  // index is dropped): adds one more text.
  std::string_view append(std::string_view text) { return texts_.emplace_back(text); }
  // Drops the index that intern() searches (rebuilt on the next call): the tables are read
  // only once built.
  void drop_index() noexcept { index_ = {}; }

  // Calls f(const std::string&) for every stored text.
  template <class F>
  void for_each(F&& f) const {
    for (const std::string& text : texts_) f(text);
  }

 private:
  std::deque<std::string> texts_;
  // Keyed by abseil's string_view, which abseil hashes itself (a std::string_view key would
  // fall back to std::hash where the two types differ).
  HashSet<absl::string_view> index_;
};

// The order in which readers sort pairs: normal_form ascending byte-wise (a proper prefix
// first), then alias absent before present, then alias ascending byte-wise. A total order.
bool lookup_pair_less(const LookupPair& a, const LookupPair& b) noexcept;

// Sorts by lookup_pair_less and removes every pair equal to the one before it.
void sort_lookup_pairs(std::vector<LookupPair>& pairs);

// The pairs filed under one key, in filing order. Most keys hold one pair (a code token or a
// word order of a single value), so the first pair is held in place and costs no allocation;
// a second moves both to the heap, where the list then doubles as a vector does. Its capacity
// is 0 when empty, 1 for a pair in place, else the heap block's, which is what a vector of the
// same pairs filed one by one would report. The pointer to the heap block shares the bytes of
// the pair in place, so a list costs one pair and two counts (a map holds millions of lists).
class LookupList {
 public:
  LookupList() noexcept {}
  LookupList(const LookupList& other);
  LookupList(LookupList&& other) noexcept { take(other); }
  LookupList& operator=(const LookupList& other) {
    if (this != &other) *this = LookupList(other);
    return *this;
  }
  LookupList& operator=(LookupList&& other) noexcept {
    if (this != &other) {
      release();
      take(other);
    }
    return *this;
  }
  ~LookupList() { release(); }

  const LookupPair* begin() const noexcept { return capacity_ > 1 ? many_ : &one_; }
  const LookupPair* end() const noexcept { return begin() + size_; }
  LookupPair* begin() noexcept { return capacity_ > 1 ? many_ : &one_; }
  LookupPair* end() noexcept { return begin() + size_; }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  std::size_t capacity() const noexcept { return capacity_; }

  // Appends `pair`. When the list cannot grow, it is left as it was and std::bad_alloc goes on.
  void push_back(const LookupPair& pair);

  friend bool operator==(const LookupList& a, const LookupList& b) noexcept {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  // A heap block of `capacity` pairs holding the first `count` of `from`.
  static LookupPair* copied(const LookupPair* from, std::size_t count, std::size_t capacity);
  void release() noexcept {
    if (capacity_ > 1) std::allocator<LookupPair>().deallocate(many_, capacity_);
    size_ = capacity_ = 0;
  }
  // Takes the pairs of `other`, which is left empty; this list holds none.
  void take(LookupList& other) noexcept {
    if (other.capacity_ > 1) {
      many_ = other.many_;
    } else {
      one_ = other.one_;
    }
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }

  union {
    LookupPair one_{};  // the only pair, while capacity_ <= 1
    LookupPair* many_;  // every pair, once capacity_ > 1
  };
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;
};

// Split by key hash, so that a build files one map on several threads (core/base/sharded_map.hpp).
// The keys are views of the map's own copies, packed in one arena per shard: a key costs no
// allocation of its own, and the tasks that file different shards store keys side by side.
class LookupMap : public ShardedMap<absl::string_view, LookupList, TextHash, TextEq> {
 public:
  LookupMap() = default;
  LookupMap(LookupMap&&) noexcept = default;
  LookupMap& operator=(LookupMap&&) noexcept = default;
  // A copy holds its own keys.
  LookupMap(const LookupMap& other);
  LookupMap& operator=(const LookupMap& other) {
    if (this != &other) *this = LookupMap(other);
    return *this;
  }

  // The list under `key`, added empty, with a copy of the key, when absent.
  LookupList& operator[](std::string_view key) {
    const std::size_t h = hash(lookup_key(key));
    return list_in(shard_of_hash(h), HashedText{lookup_key(key), h});
  }
  // As operator[], for a key whose shard and hash are known.
  LookupList& list_in(std::size_t shard, const HashedText& key);

 private:
  std::array<TextArena, kShards> keys_;
};

struct LookupTables {
  LookupMap code_token_map;           // 1: each code token of a filed text
  LookupMap word_order_map;           // 2: sorted_token_key of a filed text
  LookupMap apostrophe_variant_map;   // 3: apostrophe_dropped_variant of a canonical value
  LookupMap punctuation_variant_map;  // 4: punctuation_joined_variant of a canonical value
  LookupMap ampersand_variant_map;    // 5: ampersand_to_and_variant of a canonical value
  LookupMap legal_form_variant_map;   // 6: each legal_form_variants entry of a canonical value
  LookupMap value_alias_variant_map;  // 7: each value_alias_variants entry of a canonical value
  LookupMap dba_phrase_map;           // 8: each split_dba_phrases entry of a canonical value
  LookupMap transliteration_map;      // 9: each transliterate_to_latin entry of a canonical value
  LookupMap qualifier_number_map;     // 10: canonicalize_qualifier_numbers of a filed text
  LookupMap alphanumeric_code_map;    // 11: alphanumeric_code_key of a filed text
  LookupMap zero_stripped_code_map;   // 12: zero_stripped_code_key of a filed text
  LookupMap zero_stripped_token_map;  // 13: strip_leading_zeros of each code token of a filed text

  // The texts every pair refers to.
  LookupTexts texts;

  LookupTables() = default;
  LookupTables(LookupTables&&) = default;  // may allocate (LookupTexts)
  LookupTables& operator=(LookupTables&&) noexcept = default;
  // A copy holds its own texts, and its pairs refer to them.
  LookupTables(const LookupTables& other);
  LookupTables& operator=(const LookupTables& other);

  static constexpr std::size_t kMapCount = 13;

  // The thirteen maps in the order above.
  std::array<const LookupMap*, kMapCount> maps() const noexcept;
  std::array<LookupMap*, kMapCount> maps() noexcept;

  // Equal maps (the pairs compare by their texts).
  friend bool operator==(const LookupTables& a, const LookupTables& b);
};

// Files (normal_form, alias) under the key variants of `key_text`, in this order:
// sorted_token_key -> word_order_map; each code token t -> code_token_map, and, for an
// all-digit t of four or more characters, strip_leading_zeros(t) -> zero_stripped_token_map;
// alphanumeric_code_key -> alphanumeric_code_map; canonicalize_qualifier_numbers ->
// qualifier_number_map; zero_stripped_code_key -> zero_stripped_code_map. `key_text` itself is
// filed nowhere. Filing appends the pair, its texts stored once in `tables.texts`, unless its
// list already holds an equal pair.
void insert_lookup_keys(LookupTables& tables, std::string_view key_text,
                        std::string_view normal_form, std::optional<std::string_view> alias);

// Builds the tables of a pipeline from its ExactMatchTable (values and their seven variant
// generators) and its AliasIndex positions (key variants of each alias, filed for the owner's
// normal form). Alias positions without an owner id, with an owner id that has no BkTree node,
// or whose owner's normal form is not an ExactMatchTable key are skipped. Never fails.
//
// Cost: one pass over the table and one over the alias positions. The keys are made and hashed
// on several threads and the maps filled side by side, a large map by several tasks, each
// taking a range of its shards (each shard in the order one thread would file it, so the
// tables, list order included, are the plain filing's); a normal form is not copied, and every
// other distinct text is copied once.
// Each filing is one hash lookup; the duplicate test compares the addresses of held copies, a
// scan of short lists and a side hash set for long ones (a key such as a year token can be
// shared by tens of thousands of values), with the same result as a plain scan.
LookupTables build_lookup_tables(const CompositeIndex& index, const ExactMatchTable& table);

// The pipeline's tables, built on the first call and stored in the pipeline's once-cell. Needs
// only read access: the cell is the one member that changes behind it. Concurrent first callers
// wait for one build; a build abandoned by an exception leaves the cell empty for the next
// caller.
const LookupTables& lookup_tables(const MappingPipeline& pipeline);

}  // namespace vk
