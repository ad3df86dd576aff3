#include "db/aliases/unambiguous.hpp"

#include <algorithm>
#include <stdexcept>

#include "core/normalize/normalize.hpp"

namespace vk::db {
namespace {

// Whether `text` (a normal form: words joined by single spaces) has `word` as one of its words.
bool has_word(std::string_view text, std::string_view word) noexcept {
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    if (text.substr(start, end - start) == word) return true;
    start = end + 1;
  }
  return false;
}

// Byte-wise order of `member` against the text `key` followed by one space, without building it.
bool less_than_key_space(std::string_view member, std::string_view key) noexcept {
  const std::size_t common = std::min(member.size(), key.size());
  if (const int c = member.substr(0, common).compare(key.substr(0, common)); c != 0) return c < 0;
  if (member.size() <= key.size()) return true;  // a prefix of "key " sorts first
  return static_cast<unsigned char>(member[key.size()]) < static_cast<unsigned char>(' ');
}

bool starts_with_key_space(std::string_view member, std::string_view key) noexcept {
  return member.size() > key.size() && member.starts_with(key) && member[key.size()] == ' ';
}

// text_prefix of the text `key` followed by one space, without building it.
std::uint64_t key_space_prefix(std::string_view key) noexcept {
  std::uint64_t prefix = detail::text_prefix(key);
  if (key.size() < 8) prefix |= std::uint64_t{' '} << (56 - 8 * key.size());
  return prefix;
}

}  // namespace

template <class Text, class Get>
ValueSet::ValueSet(std::span<const Text> values, Get get) {
  normal_forms_.reserve(values.size());
  for (const Text& value : values) normal_forms_.push_back(normalize_text(get(value)));
  for (const std::string& normal : normal_forms_) {
    if (!normal.empty() && member_set_.insert(normal).second) members_.push_back(normal);
  }
  // In byte order, by an 8-byte prefix first.
  std::vector<std::pair<std::uint64_t, std::string_view>> by_prefix;
  by_prefix.reserve(members_.size());
  for (std::string_view member : members_)
    by_prefix.emplace_back(detail::text_prefix(member), member);
  std::sort(by_prefix.begin(), by_prefix.end());
  member_prefixes_.reserve(by_prefix.size());
  for (std::size_t i = 0; i < by_prefix.size(); ++i) {
    member_prefixes_.push_back(by_prefix[i].first);
    members_[i] = by_prefix[i].second;
  }

  // Every distinct word of every member, counted once per member (sorted to find the repeats:
  // a long member may hold many thousand distinct words).
  std::vector<std::string_view> words;
  for (const std::string_view member : members_) {
    words.clear();
    for (std::size_t start = 0; start < member.size();) {
      std::size_t end = member.find(' ', start);
      if (end == std::string_view::npos) end = member.size();
      words.push_back(member.substr(start, end - start));
      start = end + 1;
    }
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    for (const std::string_view word : words) ++word_members_[word];
  }
}

ValueSet::ValueSet(std::span<const ValueCount> values)
    : ValueSet(values, [](const ValueCount& v) -> std::string_view { return v.value; }) {}
ValueSet::ValueSet(std::span<const std::string> values)
    : ValueSet(values, [](const std::string& v) -> std::string_view { return v; }) {}
ValueSet::ValueSet(std::span<const std::string_view> values)
    : ValueSet(values, [](std::string_view v) { return v; }) {}

bool ValueSet::contains(std::string_view key) const noexcept {
  return member_set_.contains(key);
}

bool ValueSet::conflicts_prefix(std::string_view key, std::string_view own) const noexcept {
  if (key != own && contains(key)) return true;
  // Members that begin with "key " are contiguous in byte order; own is at most one of them.
  // The search settles most steps by the members' 8-byte prefixes, read from one array.
  const std::uint64_t bound = key_space_prefix(key);
  auto it = std::partition_point(members_.begin(), members_.end(), [&](const std::string_view& m) {
    const std::uint64_t prefix = member_prefixes_[&m - members_.data()];
    return prefix != bound ? prefix < bound : less_than_key_space(m, key);
  });
  for (; it != members_.end() && starts_with_key_space(*it, key); ++it) {
    if (*it != own) return true;
  }
  return false;
}

bool ValueSet::conflicts_wider(std::string_view key, std::string_view own) const {
  if (key.find(' ') != std::string_view::npos) return conflicts_prefix(key, own);
  // A single word: a member equal to it or beginning with it and a space has it as a word too,
  // so the word clause alone decides.
  const auto it = word_members_.find(key);
  if (it == word_members_.end()) return false;
  if (it->second > 1) return true;
  return !(has_word(own, key) && contains(own));
}

bool ValueSet::in_values(ValueTest test, std::string_view key, std::string_view own) const {
  switch (test) {
    case ValueTest::kPlain:
      return contains(key);
    case ValueTest::kWider:
      return conflicts_wider(key, own);
    case ValueTest::kPrefix:
      return conflicts_prefix(key, own);
    case ValueTest::kNone:
      return false;
  }
  return false;
}

void check_value_set_input(const ValueSet& value_set, std::size_t input_size) {
  if (value_set.input_size() != input_size) {
    throw std::logic_error("value set built from other values");
  }
}

bool AliasCollector::in_values(std::string_view key, std::string_view own) const {
  return test_ != ValueTest::kNone && value_set_->in_values(test_, key, own);
}

void AliasCollector::add(std::string_view value, std::string_view value_normal,
                         std::string_view candidate, std::uint64_t count) {
  if (value_normal.empty()) return;
  add_normalized(value, value_normal, candidate, normalize_text(candidate), count);
}

void AliasCollector::add_normalized(std::string_view value, std::string_view value_normal,
                                    std::string_view candidate, std::string_view candidate_normal,
                                    std::uint64_t count) {
  if (value_normal.empty() || candidate_normal.empty() || candidate_normal == value_normal) return;
  const auto it = index_.find(candidate_normal);
  if (it == index_.end()) {
    if (value != last_value_ || value_normal != last_value_normal_) {
      last_value_ = texts_.store(value);
      last_value_normal_ = texts_.store(value_normal);
    }
    const std::string_view key = texts_.store(candidate_normal);
    entries_.push_back(Entry{key, last_value_normal_, last_value_, texts_.store(candidate), count,
                             in_values(candidate_normal, value_normal)});
    index_.emplace(key, static_cast<std::uint32_t>(entries_.size() - 1));
    return;
  }
  Entry& entry = entries_[it->second];
  if (entry.ambiguous) return;
  // `in_values` depends on K and N alone, so a repeat from the first proposer's normal form
  // gets the answer the insertion got (false, as the flag is clear) and adds its count.
  if (entry.normalized_value != value_normal) {
    entry.ambiguous = true;
    return;
  }
  entry.count = saturating_add(entry.count, count);
}

void AliasCollector::mark_ambiguous(std::string_view candidate_normal) {
  if (const auto it = index_.find(candidate_normal); it != index_.end()) {
    entries_[it->second].ambiguous = true;
    return;
  }
  const std::string_view key = texts_.store(candidate_normal);
  entries_.push_back(Entry{key, {}, {}, {}, 0, true});
  index_.emplace(key, static_cast<std::uint32_t>(entries_.size() - 1));
}

std::optional<GeneratedAlias> AliasCollector::next_alias(AliasCount count) {
  if (!draining_) {
    draining_ = true;
    // Sorted by an 8-byte prefix of K first, which settles most comparisons without reading
    // the keys themselves.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> order;
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
      if (!entries_[i].ambiguous) order.emplace_back(detail::text_prefix(entries_[i].key), i);
    }
    std::sort(order.begin(), order.end(), [this](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first < b.first;
      return entries_[a.second].key < entries_[b.second].key;
    });
    drain_order_.reserve(order.size());
    for (const auto& [prefix, i] : order) drain_order_.push_back(i);
  }
  if (cursor_ < drain_order_.size()) {
    const Entry& entry = entries_[drain_order_[cursor_++]];
    return GeneratedAlias{std::string(entry.value), std::string(entry.alias),
                          emitted_count(entry, count)};
  }
  return std::nullopt;
}

std::optional<GeneratedAlias> AliasCollector::next_unambiguous_alias() {
  return next_alias(AliasCount::kOne);
}
std::optional<GeneratedAlias> AliasCollector::next_mined_alias() {
  return next_alias(AliasCount::kSum);
}
std::optional<GeneratedAlias> AliasCollector::next_counted_alias() {
  return next_alias(AliasCount::kSumAtLeastOne);
}

std::vector<GeneratedAlias> AliasCollector::take_aliases(AliasCount count) {
  std::vector<GeneratedAlias> out;
  while (std::optional<GeneratedAlias> alias = next_alias(count)) out.push_back(std::move(*alias));
  return out;
}

std::vector<GeneratedAlias> AliasCollector::take_unambiguous_aliases() {
  return take_aliases(AliasCount::kOne);
}
std::vector<GeneratedAlias> AliasCollector::take_mined_aliases() {
  return take_aliases(AliasCount::kSum);
}
std::vector<GeneratedAlias> AliasCollector::take_counted_aliases() {
  return take_aliases(AliasCount::kSumAtLeastOne);
}

}  // namespace vk::db
