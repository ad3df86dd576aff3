// db/aliases/unambiguous.hpp
//
// The unambiguous-alias rule that every alias generator and miner shares: an alias is proposed
// only when it points to exactly one value of the field. A candidate that two values with
// different normal forms propose, or that conflicts with a value of the field under the
// generator's value test, is withdrawn for every value that proposed it.
//
// Everything is compared by normal form (normalize_text, every step on). The pieces:
//
//   ValueSet        the distinct non-empty normal forms of a field's values, built once per
//                   field, with the value tests answered from indexes (below).
//   AliasCollector  the candidate map: keyed by the candidate's normal form K, it keeps the
//                   first proposer's value, its normal form and the first candidate text, a
//                   count and an `ambiguous` flag that is set at insertion or later and never
//                   cleared. Drained in ascending byte order of K by one of three emitting
//                   steps that differ only in the count they give.
//   collect_unambiguous_aliases  the basic form over a candidate operation, plain value test.
//
// Value tests (`in_values` of a candidate with normal form K proposed by a value with normal
// form N; a member E equal to N never conflicts):
//   plain   K is a member;
//   wider   some member E != N equals K, or begins with K and one space, or, when K is a single
//           word, has K as one of its words ('carolina' conflicts with 'north carolina');
//   prefix  the wider test without its single-word clause;
//   none    never (no value set is read).
// A literal reading walks the members for each candidate, which costs candidates times values
// on a large field. The set answers from a hash set of the members (exact lookups), the
// sorted members (the members that begin with "K " are contiguous there) and a count of
// members per word, which gives the same answers in O(log n) per candidate; tests/cpp/db/aliases
// and the aliases fuzzer compare it with the walk on many inputs. A catalog build can build one
// set per field and hand it to every generator (the overloads taking a ValueSet).
//
// Counts: the basic form gives every alias the count 1; the counted form sums the counts of a
// key's repeats from one value, saturating at 2^64 - 1 instead of wrapping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/hash_table.hpp"
#include "db/aliases/text_arena.hpp"
#include "db/model/catalog_model.hpp"

namespace vk::db {

// One proposed alias: the field value exactly as given, the candidate exactly as the generator
// produced it (neither normalised nor trimmed), and its count.
struct GeneratedAlias {
  std::string value;
  std::string alias;
  std::uint64_t count = 1;

  friend bool operator==(const GeneratedAlias&, const GeneratedAlias&) = default;
};

enum class ValueTest : std::uint8_t { kPlain, kWider, kPrefix, kNone };

// The value set of one field. Keeps the normal form of every input value by position (empty
// ones included) and the distinct non-empty ones as members. Move-only: the indexes refer to
// the stored normal forms.
class ValueSet {
 public:
  explicit ValueSet(std::span<const ValueCount> values);
  explicit ValueSet(std::span<const std::string> values);
  explicit ValueSet(std::span<const std::string_view> values);

  ValueSet(ValueSet&&) noexcept = default;
  ValueSet& operator=(ValueSet&&) noexcept = default;
  ValueSet(const ValueSet&) = delete;
  ValueSet& operator=(const ValueSet&) = delete;

  // The number of input values, and the normal form of input value i (possibly empty).
  std::size_t input_size() const noexcept { return normal_forms_.size(); }
  std::string_view normal_form(std::size_t i) const noexcept { return normal_forms_[i]; }

  // The members in ascending byte order.
  std::span<const std::string_view> members() const noexcept { return members_; }

  // `in_values` of the candidate key K proposed by a value of normal form N. kNone gives false.
  bool in_values(ValueTest test, std::string_view key, std::string_view own) const;

  bool contains(std::string_view key) const noexcept;
  bool conflicts_wider(std::string_view key, std::string_view own) const;
  bool conflicts_prefix(std::string_view key, std::string_view own) const noexcept;

 private:
  template <class Text, class Get>
  ValueSet(std::span<const Text> values, Get get);

  std::vector<std::string> normal_forms_;
  // Views of normal_forms_: the members in order (prefix lookups), the same as a hash set
  // (exact lookups), and each word with the number of members holding it.
  std::vector<std::string_view> members_;
  std::vector<std::uint64_t> member_prefixes_;  // text_prefix of members_[i]
  HashSet<std::string_view> member_set_;
  HashMap<std::string_view, std::uint32_t> word_members_;
};

// Throws std::logic_error when `value_set` was not built from `input_size` values: the
// generators that accept a prepared set check it with this.
void check_value_set_input(const ValueSet& value_set, std::size_t input_size);

// How an emitted alias is counted: 1; the entry's count; the entry's count with 0 raised to 1.
enum class AliasCount : std::uint8_t { kOne, kSum, kSumAtLeastOne };

// An alias a collector emits, with the normal forms it holds: the value text, its normal form N,
// the candidate text and its normal form K. Views into the collector, valid while it lives.
struct CollectedAlias {
  std::string_view value;
  std::string_view value_normal;
  std::string_view alias;
  std::string_view alias_normal;
  std::uint64_t count = 0;
};

// The candidate map of one call, and the three emitting steps that drain it.
class AliasCollector {
 public:
  // `value_set` is read by every test but kNone, and must then outlive the collector.
  AliasCollector(ValueTest test, const ValueSet* value_set) noexcept
      : test_(test), value_set_(value_set) {}
  AliasCollector(AliasCollector&&) noexcept = default;
  AliasCollector& operator=(AliasCollector&&) noexcept = default;

  // One candidate of a value whose normal form is `value_normal` (a value with an empty normal
  // form proposes nothing). The candidate is dropped when its normal form K is empty or equals
  // `value_normal`. A new K is inserted, marked when `in_values`; a known K is marked when
  // the first proposer's normal form differs or `in_values` holds, and otherwise gains `count`
  // (saturating) while keeping its first texts. The collector keeps copies of the texts.
  void add(std::string_view value, std::string_view value_normal, std::string_view candidate,
           std::uint64_t count = 1);
  // Room for `keys` keys without growing: a caller that knows about how many candidates it
  // proposes.
  void reserve(std::size_t keys) {
    entries_.reserve(keys);
    index_.reserve(keys);
  }
  // The same, with K already computed (normalize_text of `candidate`).
  void add_normalized(std::string_view value, std::string_view value_normal,
                      std::string_view candidate, std::string_view candidate_normal,
                      std::uint64_t count = 1);

  // Marks the key `candidate_normal` ambiguous, inserting it already marked when it is new, so
  // that no value receives that alias: for the miners' own conflict tests (the nickname
  // generator's owner map, the domain miner's blocking).
  void mark_ambiguous(std::string_view candidate_normal);

  // The emitting steps: the next entry, in ascending order of K, whose flag is clear; nothing
  // once the map is drained. No candidate may be added after the first.
  std::optional<GeneratedAlias> next_unambiguous_alias();  // count 1
  std::optional<GeneratedAlias> next_mined_alias();        // the entry's count
  std::optional<GeneratedAlias> next_counted_alias();      // the entry's count, 0 raised to 1

  // Every remaining alias by the matching step.
  std::vector<GeneratedAlias> take_unambiguous_aliases();
  std::vector<GeneratedAlias> take_mined_aliases();
  std::vector<GeneratedAlias> take_counted_aliases();
  std::vector<GeneratedAlias> take_aliases(AliasCount count);

  // Calls f(CollectedAlias) for every alias the emitting step `count` gives, with its normal
  // forms, in the order the keys were first proposed instead of the order of K: for a caller
  // that orders the aliases itself (the alias evidence). Leaves the collector as it is.
  template <class F>
  void for_each_alias(AliasCount count, F&& f) const {
    for (const Entry& entry : entries_) {
      if (entry.ambiguous) continue;
      f(CollectedAlias{entry.value, entry.normalized_value, entry.alias, entry.key,
                       emitted_count(entry, count)});
    }
  }

 private:
  // The texts are views into texts_.
  struct Entry {
    std::string_view key;  // K
    std::string_view normalized_value;
    std::string_view value;
    std::string_view alias;
    std::uint64_t count = 0;
    bool ambiguous = false;
  };

  static std::uint64_t emitted_count(const Entry& entry, AliasCount count) noexcept {
    switch (count) {
      case AliasCount::kOne:
        return 1;
      case AliasCount::kSum:
        return entry.count;
      case AliasCount::kSumAtLeastOne:
        return entry.count == 0 ? 1 : entry.count;
    }
    return 1;
  }
  std::optional<GeneratedAlias> next_alias(AliasCount count);
  bool in_values(std::string_view key, std::string_view own) const;

  ValueTest test_;
  const ValueSet* value_set_;
  // The map is a hash index over the entries, put in key order once, when draining starts:
  // cheaper than keeping every insertion ordered.
  detail::TextArena texts_;
  std::vector<Entry> entries_;
  HashMap<std::string_view, std::uint32_t> index_;  // K -> position in entries_
  // The texts of the value whose candidate was stored last: its next candidates share them.
  std::string_view last_value_;
  std::string_view last_value_normal_;
  bool draining_ = false;
  std::vector<std::uint32_t> drain_order_;
  std::size_t cursor_ = 0;
};

// The basic form. `candidates_of(value)` receives each value text whose normal form is not
// empty, exactly as stored, and returns its candidates in order (any range of texts). Every
// alias has the count 1; the list is in ascending order of the aliases' normal forms.
// `value_set` must have been built from `value_counts`. The rule's own form uses the plain
// value test; generators whose candidates need nothing but the value text pass theirs.
// unambiguous_candidate_map is the same before the emitting step.
template <class CandidatesOf>
AliasCollector unambiguous_candidate_map(std::span<const ValueCount> value_counts,
                                         const ValueSet& value_set, CandidatesOf&& candidates_of,
                                         ValueTest test = ValueTest::kPlain) {
  check_value_set_input(value_set, value_counts.size());
  AliasCollector collector(test, &value_set);
  for (std::size_t i = 0; i < value_counts.size(); ++i) {
    const std::string_view normal = value_set.normal_form(i);
    if (normal.empty()) continue;
    const std::string_view value = value_counts[i].value;
    for (const auto& candidate : candidates_of(value)) collector.add(value, normal, candidate);
  }
  return collector;
}

template <class CandidatesOf>
std::vector<GeneratedAlias> collect_unambiguous_aliases(std::span<const ValueCount> value_counts,
                                                        const ValueSet& value_set,
                                                        CandidatesOf&& candidates_of,
                                                        ValueTest test = ValueTest::kPlain) {
  return unambiguous_candidate_map(value_counts, value_set, candidates_of, test)
      .take_unambiguous_aliases();
}

template <class CandidatesOf>
std::vector<GeneratedAlias> collect_unambiguous_aliases(std::span<const ValueCount> value_counts,
                                                        CandidatesOf&& candidates_of) {
  const ValueSet value_set(value_counts);
  return collect_unambiguous_aliases(value_counts, value_set, candidates_of);
}

// Adds `b` to `a`, staying at 2^64 - 1 instead of wrapping.
inline std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) noexcept {
  std::uint64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}

}  // namespace vk::db
