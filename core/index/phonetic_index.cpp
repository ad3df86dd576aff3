#include "core/index/phonetic_index.hpp"

#include <algorithm>
#include <bit>

#include "core/phonetic/double_metaphone.hpp"
#include "core/phonetic/soundex.hpp"
#include "core/unicode/unicode.hpp"

namespace vk {
namespace {

using Lists = std::vector<const IdList*>;

void add_list(const StringPostings& map, std::string_view code, Lists& lists) {
  auto it = map.find(lookup_key(code));
  if (it != map.end()) lists.push_back(&it->second);
}

// Calls f(id) once for each run of equal ids in `list`. In an ascending list, a run (the words
// of one text that share a code) is crossed by galloping, so a text of many such words costs a
// few steps, not one per word; in any other list every id is visited.
template <class F>
void for_each_run(const IdList& list, bool ascending, F&& f) {
  const std::uint32_t* const begin = list.data();
  const std::uint32_t* const end = begin + list.size();
  if (!ascending) {
    for (const std::uint32_t* p = begin; p != end; ++p) f(*p);
    return;
  }
  for (const std::uint32_t* p = begin; p != end;) {
    const std::uint32_t id = *p;
    f(id);
    if (end - p > 1 && p[1] != id) {  // most ids stand once
      ++p;
      continue;
    }
    // The run ends before the first id greater than `id`: double the step while it still reads
    // `id`, then search the last step.
    std::size_t step = 1;
    const std::uint32_t* last_equal = p;
    while (static_cast<std::size_t>(end - last_equal) > step && last_equal[step] == id) {
      last_equal += step;
      step *= 2;
    }
    const std::uint32_t* limit =
        static_cast<std::size_t>(end - last_equal) > step ? last_equal + step : end;
    p = std::upper_bound(last_equal, limit, id);
  }
}

// The distinct ids of `lists`, ascending. Lists filed by insert() are ascending (one id may
// repeat), which `ascending` says of all of them; decoded lists need not be. A bit per id
// gives the union in two linear passes, over the lists and over id_count / 64 words; a sort of
// the gathered ids costs about log2 of their number per id, which is cheaper only for few ids.
std::vector<std::uint32_t> distinct_ids(const Lists& lists, std::size_t id_count, bool ascending) {
  std::size_t total = 0;
  for (const IdList* list : lists) total += list->size();
  std::vector<std::uint32_t> ids;
  if (total == 0) return ids;
  if (2 * total * static_cast<std::size_t>(std::bit_width(total)) < id_count / 64) {
    for (const IdList* list : lists)
      for_each_run(*list, ascending, [&](std::uint32_t id) { ids.push_back(id); });
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
  }
  // Ids were checked against the text count when an index was decoded; a larger one still
  // widens the bit set rather than being dropped.
  std::uint64_t limit = id_count;
  for (const IdList* list : lists) {
    if (ascending) {
      if (!list->empty()) limit = std::max<std::uint64_t>(limit, std::uint64_t{list->back()} + 1);
      continue;
    }
    for (const std::uint32_t id : *list)
      limit = std::max<std::uint64_t>(limit, std::uint64_t{id} + 1);
  }
  std::vector<std::uint64_t> bits((limit + 63) / 64, 0);
  for (const IdList* list : lists)
    for_each_run(*list, ascending,
                 [&](std::uint32_t id) { bits[id / 64] |= std::uint64_t{1} << (id % 64); });
  for (std::size_t w = 0; w < bits.size(); ++w)
    for (std::uint64_t word = bits[w]; word != 0; word &= word - 1)
      ids.push_back(static_cast<std::uint32_t>(w * 64 + std::countr_zero(word)));
  return ids;
}

bool all_ascending(const StringPostings& postings) {
  return std::all_of(postings.begin(), postings.end(), [](const auto& entry) {
    return std::is_sorted(entry.second.begin(), entry.second.end());
  });
}

}  // namespace

std::vector<std::string_view> phonetic_words(std::string_view text) {
  std::vector<std::string_view> words = unicode::whitespace_tokens(text);
  if (words.empty()) words.push_back(text);
  return words;
}

PhoneticIndex PhoneticIndex::from_parts(StringPostings primary_codes,
                                        StringPostings alternate_codes,
                                        StringPostings soundex_codes, TextList values) {
  PhoneticIndex index;
  index.primary_codes_ = std::move(primary_codes);
  index.alternate_codes_ = std::move(alternate_codes);
  index.soundex_codes_ = std::move(soundex_codes);
  index.values_ = std::move(values);
  index.ascending_ = all_ascending(index.primary_codes_) && all_ascending(index.alternate_codes_) &&
                     all_ascending(index.soundex_codes_);
  return index;
}

void PhoneticIndex::reserve(std::size_t texts) {
  values_.to_change().reserve(texts);
}

void PhoneticIndex::shrink_to_fit() {
  shrink_lists(primary_codes_);
  shrink_lists(alternate_codes_);
  shrink_lists(soundex_codes_);
}

std::uint32_t PhoneticIndex::insert(std::string_view text) {
  std::vector<std::string>& values = values_.to_change();
  const auto id = static_cast<std::uint32_t>(values.size());
  values.emplace_back(text);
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

void PhoneticIndex::metaphone_lists(std::string_view query, Lists& lists) const {
  if (primary_codes_.empty() && alternate_codes_.empty()) return;
  for (std::string_view word : phonetic_words(query)) {
    if (word.empty()) continue;
    const DoubleMetaphoneCodes codes = double_metaphone(word);
    if (!codes.primary.empty()) {
      add_list(primary_codes_, codes.primary, lists);
      add_list(alternate_codes_, codes.primary, lists);
    }
    if (!codes.alternate.empty() && codes.alternate != codes.primary) {
      add_list(primary_codes_, codes.alternate, lists);
      add_list(alternate_codes_, codes.alternate, lists);
    }
  }
}

void PhoneticIndex::soundex_lists(std::string_view query, Lists& lists) const {
  if (soundex_codes_.empty()) return;
  for (std::string_view word : phonetic_words(query)) {
    if (word.empty()) continue;
    const std::string code = soundex_code(word);
    if (!code.empty()) add_list(soundex_codes_, code, lists);
  }
}

std::vector<std::uint32_t> PhoneticIndex::metaphone_hits(std::string_view query) const {
  Lists lists;
  metaphone_lists(query, lists);
  return distinct_ids(lists, size(), ascending_);
}

std::vector<std::uint32_t> PhoneticIndex::soundex_hits(std::string_view query) const {
  Lists lists;
  soundex_lists(query, lists);
  return distinct_ids(lists, size(), ascending_);
}

std::vector<std::uint32_t> PhoneticIndex::search(std::string_view query) const {
  Lists lists;
  metaphone_lists(query, lists);
  soundex_lists(query, lists);
  return distinct_ids(lists, size(), ascending_);
}

}  // namespace vk
