/*
 * Turns the held counts into sorted lists and copies DistinctValues' texts into blocks. Value and
 * pair lists are ordered by count descending, then by value and alias in byte order.
 */
#include "db/source/value_tally.hpp"

#include <algorithm>
#include <cstring>

namespace vk::db {

namespace {

bool by_count_then_value(const ValueCount& a, const ValueCount& b) {
  if (a.count != b.count) return a.count > b.count;
  return a.value < b.value;
}

}  // namespace

std::vector<ValueCount> FirstValueCounts::sorted() const {
  std::vector<ValueCount> out;
  out.reserve(counts_.size());
  for (const auto& [value, count] : counts_) out.push_back({value, count});
  std::sort(out.begin(), out.end(), by_count_then_value);
  return out;
}

std::vector<ValueCount> FirstValueCounts::sorted_then_last_met() const {
  std::vector<ValueCount> out = sorted();
  // Below `limit` held values no arrival filled the limit, so filled_by_ was never set and the
  // plain order stands; a limit of 0 holds nothing. Example: limit 3, with a(5), b(1) and c(9) met
  // in that order: sorted gives c, a, b, and c, which filled the limit, is rotated to the end,
  // giving a, b, c.
  if (limit_ == 0 || counts_.size() < limit_) return out;
  const auto last = std::find_if(out.begin(), out.end(),
                                 [&](const ValueCount& v) { return v.value == filled_by_; });
  std::rotate(last, last + 1, out.end());
  return out;
}

void FirstPairCounts::add(std::string_view value, std::string_view alias) {
  const std::uint64_t n = value.size();
  // The length prefix keeps apart pairs whose bytes join the same way, such as ("ab", "c") and
  // ("a", "bc"); sorted() reads n back in the same native byte order.
  key_.resize(sizeof n);
  std::memcpy(key_.data(), &n, sizeof n);
  key_.append(value);
  key_.append(alias);
  if (const auto it = counts_.find(key_); it != counts_.end()) {
    ++it->second;
  } else if (counts_.size() < limit_) {
    counts_.emplace(key_, 1);
  }
}

std::vector<ValueAliasCount> FirstPairCounts::sorted() const {
  std::vector<ValueAliasCount> out;
  out.reserve(counts_.size());
  for (const auto& [key, count] : counts_) {
    std::uint64_t n = 0;
    std::memcpy(&n, key.data(), sizeof n);
    const std::string_view rest = std::string_view(key).substr(sizeof n);
    // After the 8-byte prefix, the first n bytes are the value and the rest is the alias.
    out.push_back({std::string(rest.substr(0, n)), std::string(rest.substr(n)), count});
  }
  std::sort(out.begin(), out.end(), [](const ValueAliasCount& a, const ValueAliasCount& b) {
    if (a.count != b.count) return a.count > b.count;
    if (a.value != b.value) return a.value < b.value;
    return a.alias < b.alias;
  });
  return out;
}

absl::string_view DistinctValues::store(absl::string_view value) {
  constexpr std::size_t kBlockSize = 64 * 1024;
  // A text that does not fit in the current block's remainder starts a new block of at least
  // kBlockSize bytes, or the text's size if larger. The old block's tail is left unused. Earlier
  // views stay valid because the char arrays never move when the vector of blocks grows.
  if (value.size() > left_) {
    const std::size_t size = std::max(kBlockSize, value.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    free_ = blocks_.back().get();
    left_ = size;
  }
  // An empty text skips memcpy, since free_ is still null before the first block.
  if (!value.empty()) std::memcpy(free_, value.data(), value.size());
  const absl::string_view stored(free_, value.size());
  free_ += value.size();
  left_ -= value.size();
  return stored;
}

}  // namespace vk::db
