/*
 * A size outside two to four bytes is answered without the set; the static set of views over the
 * generated table is built on the first lookup that passes that test.
 */
#include "core/normalize/frequent_words.hpp"

#include "core/base/hash_table.hpp"

namespace vk {

bool is_frequent_word(std::string_view normal_word) noexcept {
  if (normal_word.size() < detail::kShortestFrequentWord ||
      normal_word.size() > detail::kLongestFrequentWord) {
    return false;
  }
  static const HashSet<std::string_view> words(detail::kFrequentWords.begin(),
                                               detail::kFrequentWords.end());
  return words.contains(normal_word);
}

}  // namespace vk
