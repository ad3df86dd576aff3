#include "db/aliases/alias_evidence.hpp"

#include <algorithm>
#include <array>
#include <tuple>

#include "absl/hash/hash.h"
#include "core/base/hash_table.hpp"
#include "core/base/utf8.hpp"
#include "core/index/postings.hpp"
#include "core/normalize/identifier.hpp"
#include "core/normalize/name_variants.hpp"
#include "core/normalize/normalize.hpp"
#include "core/unicode/unicode.hpp"
#include "db/aliases/gates.hpp"
#include "db/aliases/generator_chain.hpp"
#include "db/profile/text_util.hpp"

namespace vk::db {
namespace {

constexpr std::size_t kMinAliasChars = 2;
constexpr std::size_t kMaxReservedRecords = std::size_t{1} << 20;

struct IndexEntry {
  std::string_view value;
  std::uint64_t count = 0;
};

// The value index: normal form -> the last entry holding it. Views into the value list and
// the value set, which outlive it.
using ValueIndex = HashMap<std::string_view, IndexEntry>;

std::uint64_t at_least_one(std::uint64_t count) noexcept {
  return std::max<std::uint64_t>(count, 1);
}

// Whether an alias with this normal form may stand as an alias of a value with the normal form
// `value_normal`: not empty, not the value's own, and is_alias_worthy.
bool is_evidence_alias(std::string_view alias_normal, std::string_view value_normal) {
  if (alias_normal.empty() || alias_normal == value_normal) return false;
  return utf8_length(alias_normal) >= kMinAliasChars;  // is_alias_worthy
}

// insert_alias_evidence with the value's normal form known (not empty).
void insert_normalized(EvidenceMap& evidence, std::string_view value_normal, std::string_view value,
                       std::string_view alias, std::string_view source_field, std::uint64_t count,
                       std::optional<std::int32_t> from, std::optional<std::int32_t> to) {
  const std::string_view trimmed = profile_text::trim(alias);
  const std::string alias_normal = normalize_text(trimmed);
  if (!is_evidence_alias(alias_normal, value_normal)) return;
  evidence.insert({value_normal, alias_normal, value, trimmed, source_field, count, from, to});
}

// The first word of every doing-business-as phrase.
constexpr auto kDbaPhraseFirstWords = [] {
  std::array<std::string_view, kDbaPhrases.size()> words{};
  for (std::size_t i = 0; i < kDbaPhrases.size(); ++i) {
    words[i] = kDbaPhrases[i].substr(0, kDbaPhrases[i].find(' '));
  }
  return words;
}();
constexpr profile_text::WordSet kDbaPhraseFirstWordSet(kDbaPhraseFirstWords);

}  // namespace

bool operator<(const EvidenceKeyView& a, const EvidenceKeyView& b) noexcept {
  return std::tie(a.value, a.alias, a.source_field, a.valid_from_year, a.valid_to_year) <
         std::tie(b.value, b.alias, b.source_field, b.valid_from_year, b.valid_to_year);
}

std::size_t EvidenceMap::hash(const EvidenceKeyView& k) noexcept {
  return absl::HashOf(lookup_key(k.value), lookup_key(k.alias), lookup_key(k.source_field),
                      k.valid_from_year, k.valid_to_year);
}

void EvidenceMap::insert(const Record& record) {
  const std::size_t h = hash(record.key());
  if (const auto it = index_.find(HashedKey{record.key(), h}); it != index_.end()) {
    std::uint64_t& stored = entries_[it->second].record.count;
    stored = saturating_add(stored, record.count);
    return;
  }
  store(record, h);
}

bool EvidenceMap::insert_new(const Record& record) {
  const std::size_t h = hash(record.key());
  if (index_.contains(HashedKey{record.key(), h})) return false;
  store(record, h);
  return true;
}

void EvidenceMap::store(const Record& record, std::size_t hash) {
  // Records of one value mostly come one after the other.
  if (value_normals_.empty() || record.value_normal != value_normals_[last_value_id_]) {
    auto value = values_.find(record.value_normal);
    if (value == values_.end()) {
      const std::string_view stored = texts_.store(record.value_normal);
      value_normals_.push_back(stored);
      value = values_.emplace(stored, static_cast<std::uint32_t>(values_.size())).first;
    }
    last_value_id_ = value->second;
  }
  if (record.value != last_value_) last_value_ = texts_.store(record.value);
  Entry& entry = entries_.emplace_back(Entry{last_value_id_, record});
  entry.record.value_normal = value_normals_[last_value_id_];
  entry.record.value = last_value_;
  entry.record.alias_normal = texts_.store(record.alias_normal);
  entry.record.alias = texts_.store(record.alias);
  entry.record.source_field = texts_.store(record.source_field);
  index_.emplace(HashedKey{entry.record.key(), hash},
                 static_cast<std::uint32_t>(entries_.size() - 1));
}

std::vector<AliasEvidence> EvidenceMap::take_sorted() {
  // The rank of every distinct value in byte order, then the records bucketed by their value's
  // rank (in insertion order) and each bucket sorted by the rest of the key.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> values;  // (prefix, id)
  values.reserve(value_normals_.size());
  for (std::uint32_t id = 0; id < value_normals_.size(); ++id) {
    values.emplace_back(detail::text_prefix(value_normals_[id]), id);
  }
  std::sort(values.begin(), values.end(), [this](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return value_normals_[a.second] < value_normals_[b.second];
  });
  std::vector<std::uint32_t> rank(values.size());
  for (std::size_t r = 0; r < values.size(); ++r) rank[values[r].second] = r;

  std::vector<std::size_t> bucket_start(values.size() + 1, 0);
  for (const Entry& entry : entries_) ++bucket_start[rank[entry.value_id] + 1];
  for (std::size_t r = 0; r < values.size(); ++r) bucket_start[r + 1] += bucket_start[r];
  std::vector<const Entry*> order(entries_.size());
  std::vector<std::size_t> next(bucket_start.begin(), bucket_start.end() - 1);
  for (const Entry& entry : entries_) order[next[rank[entry.value_id]]++] = &entry;

  // Bucket by bucket: sort, then make the records while the entries are in cache. The entries
  // are read in an order unrelated to where they lie, so those a few places ahead are fetched
  // early.
  constexpr std::size_t kFetchAhead = 16;
  std::vector<AliasEvidence> records;
  records.reserve(order.size());
  for (std::size_t r = 0; r < values.size(); ++r) {
    const auto first = order.begin() + bucket_start[r];
    const auto last = order.begin() + bucket_start[r + 1];
    std::sort(first, last,
              [](const Entry* a, const Entry* b) { return a->record.key() < b->record.key(); });
    for (std::size_t i = bucket_start[r]; i < bucket_start[r + 1]; ++i) {
      if (i + kFetchAhead < order.size()) {
        const char* ahead = reinterpret_cast<const char*>(order[i + kFetchAhead]);
        __builtin_prefetch(ahead);
        __builtin_prefetch(ahead + 64);
      }
      const Record& e = order[i]->record;
      records.push_back(AliasEvidence{std::string(e.value), std::string(e.alias),
                                      std::string(e.source_field), e.count, e.valid_from_year,
                                      e.valid_to_year});
    }
  }
  index_.clear();
  entries_.clear();
  values_.clear();
  value_normals_.clear();
  last_value_ = {};
  last_value_id_ = 0;
  texts_ = detail::TextArena();
  return records;
}

void insert_alias_evidence(EvidenceMap& evidence, std::string_view value, std::string_view alias,
                           std::string_view source_field, std::uint64_t count,
                           std::optional<std::int32_t> valid_from_year,
                           std::optional<std::int32_t> valid_to_year) {
  const std::string value_normal = normalize_text(value);
  if (value_normal.empty()) return;
  insert_normalized(evidence, value_normal, value, alias, source_field, count, valid_from_year,
                    valid_to_year);
}

bool takes_region_name_forms(const FieldProfile& profile) {
  const std::string identifier = normalize_identifier(profile.name);
  for (std::string_view word : unicode::whitespace_tokens(identifier)) {
    if (is_country_word(word)) return false;
  }
  return true;
}

std::vector<NormalizedValueEntry> normalized_value_entries(std::span<const ValueCount> values,
                                                           const ValueSet& value_set) {
  check_value_set_input(value_set, values.size());
  std::vector<NormalizedValueEntry> entries;
  entries.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string_view normal = value_set.normal_form(i);
    if (!normal.empty()) entries.push_back({normal, values[i].value, values[i].count});
  }
  return entries;
}

std::vector<std::string> embedded_aliases(std::string_view value, std::string_view normal) {
  // A parenthesised group needs a "(" in the value; a doing-business-as split needs a phrase
  // among the words of the normal form, so one of them begins a phrase.
  bool may_have_any = value.find('(') != std::string_view::npos;
  if (!may_have_any) {
    profile_text::for_each_whitespace_token(normal, [&](std::string_view word) {
      may_have_any = may_have_any || kDbaPhraseFirstWordSet.contains(word);
    });
  }
  if (!may_have_any) return {};
  return name_variants(value);
}

std::vector<AliasEvidence> build_generated_alias_map(const FieldProfile& profile,
                                                     std::span<const ValueCount> values) {
  if (!profile.eligibility.resolvable) return {};
  ChainInput chain(profile, values);
  const std::vector<NormalizedValueEntry> entries =
      normalized_value_entries(values, chain.value_set());
  if (entries.empty()) return {};
  ValueIndex index;
  index.reserve(entries.size());
  for (const NormalizedValueEntry& e : entries) index[e.normalized_value] = {e.value, e.count};

  EvidenceMap evidence;
  // A field's evidence has a few records per value. Room reserved but not used costs address
  // space only, while growing copies every record and the index; capped all the same.
  evidence.reserve(std::min<std::size_t>(4 * entries.size(), kMaxReservedRecords));

  // 1. Recorded aliases.
  for (const FieldValueAliases& recorded : profile.value_aliases) {
    const std::string normal = normalize_text(recorded.value);
    const auto it = index.find(normal);
    if (it == index.end()) continue;
    for (const FieldAlias& alias : recorded.aliases) {
      insert_normalized(evidence, it->first, it->second.value, alias.alias, alias.source_field,
                        alias.count, alias.valid_from_year, alias.valid_to_year);
    }
  }

  // 2. Embedded aliases.
  for (const NormalizedValueEntry& e : entries) {
    const IndexEntry& owner = index.at(e.normalized_value);
    for (const std::string& variant : embedded_aliases(e.value, e.normalized_value)) {
      insert_normalized(evidence, e.normalized_value, owner.value, variant, kEmbeddedAliasKind,
                        at_least_one(owner.count), std::nullopt, std::nullopt);
    }
  }

  // 3. The generator chain: an item whose key is present adds nothing. The items are read
  // from each generator's candidate map with the normal forms it holds (the value's is its
  // normal form in the value set), in the order of proposal: no two items of one slot share a
  // key, so their order changes nothing.
  for (const GeneratorSlot& slot : generator_chain()) {
    if (!slot.runs(chain)) continue;
    std::string renormalized;
    // A map keeps one copy of a value's texts for all its aliases, which mostly come one after
    // the other: the value is looked up once for them.
    std::string_view looked_up;
    ValueIndex::const_iterator it = index.end();
    slot.candidate_map(chain).for_each_alias(slot.count, [&](const CollectedAlias& item) {
      if (item.value_normal.data() != looked_up.data() ||
          item.value_normal.size() != looked_up.size()) {
        looked_up = item.value_normal;
        it = index.find(item.value_normal);
      }
      if (it == index.end()) return;
      const std::string_view trimmed = profile_text::trim(item.alias);
      // The key of an alias without surrounding white space is its normal form as collected.
      std::string_view alias_normal = item.alias_normal;
      if (trimmed.size() != item.alias.size())
        alias_normal = renormalized = normalize_text(trimmed);
      if (!is_evidence_alias(alias_normal, it->first)) return;
      evidence.insert_new({it->first, alias_normal, it->second.value, trimmed, slot.kind,
                           item.count, std::nullopt, std::nullopt});
    });
  }

  // 4. Exonym and region forms.
  if (profile.semantic_type == SemanticType::kLocation) {
    const bool region_forms = takes_region_name_forms(profile);
    for (const NormalizedValueEntry& e : entries) {
      const IndexEntry& owner = index.at(e.normalized_value);
      const std::uint64_t count = at_least_one(owner.count);
      for_each_location_table_alias(
          e.value, region_forms, [&](std::string_view kind, std::string_view form) {
            insert_normalized(evidence, e.normalized_value, owner.value, form, kind, count,
                              std::nullopt, std::nullopt);
          });
    }
  }

  return evidence.take_sorted();
}

}  // namespace vk::db
