#include "core/index/phonetic_index.hpp"

#include <algorithm>

#include "core/phonetic/double_metaphone.hpp"
#include "core/phonetic/soundex.hpp"
#include "core/unicode/unicode.hpp"

namespace vk {
namespace {

void add_list(const StringPostings& map, std::string_view code, std::vector<std::uint32_t>& out) {
  auto it = map.find(lookup_key(code));
  if (it != map.end()) out.insert(out.end(), it->second.begin(), it->second.end());
}

void sort_unique(std::vector<std::uint32_t>& ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

}  // namespace

std::vector<std::string_view> phonetic_words(std::string_view text) {
  std::vector<std::string_view> words = unicode::whitespace_tokens(text);
  if (words.empty()) words.push_back(text);
  return words;
}

PhoneticIndex PhoneticIndex::from_parts(StringPostings primary_codes,
                                        StringPostings alternate_codes,
                                        StringPostings soundex_codes,
                                        std::vector<std::string> values) {
  PhoneticIndex index;
  index.primary_codes_ = std::move(primary_codes);
  index.alternate_codes_ = std::move(alternate_codes);
  index.soundex_codes_ = std::move(soundex_codes);
  index.values_ = std::move(values);
  return index;
}

void PhoneticIndex::reserve(std::size_t texts) { values_.reserve(texts); }

void PhoneticIndex::shrink_to_fit() {
  shrink_lists(primary_codes_);
  shrink_lists(alternate_codes_);
  shrink_lists(soundex_codes_);
}

std::uint32_t PhoneticIndex::insert(std::string_view text) {
  const auto id = static_cast<std::uint32_t>(values_.size());
  values_.emplace_back(text);
  for (std::string_view word : phonetic_words(text)) {
    if (word.empty()) continue;
    DoubleMetaphoneCodes codes = double_metaphone(word);
    if (!codes.primary.empty()) primary_codes_[codes.primary].push_back(id);
    if (!codes.alternate.empty() && codes.alternate != codes.primary)
      alternate_codes_[std::move(codes.alternate)].push_back(id);
    std::string soundex = soundex_code(word);
    if (!soundex.empty()) soundex_codes_[std::move(soundex)].push_back(id);
  }
  return id;
}

std::vector<std::uint32_t> PhoneticIndex::metaphone_hits(std::string_view query) const {
  std::vector<std::uint32_t> ids;
  if (primary_codes_.empty() && alternate_codes_.empty()) return ids;
  for (std::string_view word : phonetic_words(query)) {
    if (word.empty()) continue;
    const DoubleMetaphoneCodes codes = double_metaphone(word);
    if (!codes.primary.empty()) {
      add_list(primary_codes_, codes.primary, ids);
      add_list(alternate_codes_, codes.primary, ids);
    }
    if (!codes.alternate.empty() && codes.alternate != codes.primary) {
      add_list(primary_codes_, codes.alternate, ids);
      add_list(alternate_codes_, codes.alternate, ids);
    }
  }
  sort_unique(ids);
  return ids;
}

std::vector<std::uint32_t> PhoneticIndex::soundex_hits(std::string_view query) const {
  std::vector<std::uint32_t> ids;
  if (soundex_codes_.empty()) return ids;
  for (std::string_view word : phonetic_words(query)) {
    if (word.empty()) continue;
    const std::string code = soundex_code(word);
    if (!code.empty()) add_list(soundex_codes_, code, ids);
  }
  sort_unique(ids);
  return ids;
}

std::vector<std::uint32_t> PhoneticIndex::search(std::string_view query) const {
  std::vector<std::uint32_t> ids = metaphone_hits(query);
  const std::vector<std::uint32_t> soundex = soundex_hits(query);
  ids.insert(ids.end(), soundex.begin(), soundex.end());
  sort_unique(ids);
  return ids;
}

}  // namespace vk
