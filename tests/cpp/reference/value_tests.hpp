// The value tests of the unambiguous-alias rule as literally defined: walk the sorted members
// and stop at the first one that decides. db/aliases answers them from indexes; the tests
// compare the two on many inputs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vk::reference {

inline std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// `members` are distinct normal forms in ascending order; `key` and `own` normal forms.
inline bool wider_value_test(const std::vector<std::string>& members, std::string_view key,
                             std::string_view own, bool single_word_clause = true) {
  const bool single_word = words_of(key).size() == 1;
  for (const std::string& e : members) {
    if (e == own) continue;
    if (e == key) return true;
    if (e.size() > key.size() && std::string_view(e).starts_with(key) && e[key.size()] == ' ') {
      return true;
    }
    if (single_word_clause && single_word) {
      for (std::string_view word : words_of(e)) {
        if (word == key) return true;
      }
    }
  }
  return false;
}

inline bool prefix_value_test(const std::vector<std::string>& members, std::string_view key,
                              std::string_view own) {
  return wider_value_test(members, key, own, false);
}

}  // namespace vk::reference
