#include "core/scoring/abbreviations.hpp"

#include <stdexcept>
#include <string_view>

namespace vk {
namespace {

constexpr bool is_vowel(char c) noexcept {
  return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
}

// Whether `part` is made of letters of `word` in order and holds no vowel, but for a last 'e'
// where `last_e` allows it.
bool consonants_in_order(std::string_view part, std::string_view word, bool last_e) {
  const std::string_view checked =
      last_e && part.ends_with('e') ? part.substr(0, part.size() - 1) : part;
  for (const char c : checked)
    if (is_vowel(c)) return false;
  std::size_t at = 0;
  for (std::size_t i = 0; i < word.size() && at < part.size(); ++i) {
    if (word[i] == part[at]) ++at;
  }
  return at == part.size();
}

}  // namespace

bool abbreviates(std::string_view shorter, std::string_view word) {
  if (shorter.empty() || shorter.size() >= word.size() || shorter[0] != word[0]) return false;
  if (consonants_in_order(shorter.substr(1), word.substr(1), true)) return true;
  // The kept head is as long as the two agree, less the last letter where the whole is a head.
  std::size_t head = 0;
  while (head < shorter.size() && shorter[head] == word[head]) ++head;
  if (head == shorter.size()) --head;
  return head >= 3 && consonants_in_order(shorter.substr(head), word.substr(head), false);
}

void AbbreviationIndex::add(std::string_view word, std::size_t value) {
  std::uint32_t node = 0;
  for (const char letter : word) {
    std::uint32_t child = nodes_[node].first_child;
    while (child != kNone && nodes_[child].letter != letter) child = nodes_[child].next_sibling;
    if (child == kNone) {
      if (nodes_.size() >= kNone) throw std::length_error("more letters than an index counts");
      child = static_cast<std::uint32_t>(nodes_.size());
      Node& added = nodes_.emplace_back();
      added.letter = letter;
      added.next_sibling = nodes_[node].first_child;
      nodes_[node].first_child = child;
    }
    node = child;
  }
  if (node != 0 && !nodes_[node].ends_word) {
    nodes_[node].ends_word = true;
    nodes_[node].value = value;
  }
}

void AbbreviationIndex::consonants_below(std::uint32_t node, std::size_t depth,
                                         std::string_view word, std::size_t from, bool last_e,
                                         absl::FunctionRef<void(std::size_t)> visit) const {
  for (std::uint32_t child = nodes_[node].first_child; child != kNone;
       child = nodes_[child].next_sibling) {
    const Node& c = nodes_[child];
    const std::size_t at = word.find(c.letter, from);
    if (at == std::string_view::npos) continue;
    const bool shorter = depth + 1 < word.size();
    if (is_vowel(c.letter)) {
      // Only a last 'e', and nothing after it.
      if (last_e && c.letter == 'e' && c.ends_word && shorter) visit(c.value);
      continue;
    }
    if (c.ends_word && shorter) visit(c.value);
    consonants_below(child, depth + 1, word, at + 1, last_e, visit);
  }
}

void AbbreviationIndex::for_each_abbreviation(std::string_view word,
                                              absl::FunctionRef<void(std::size_t)> visit) const {
  if (word.empty()) return;
  std::uint32_t node = nodes_[0].first_child;
  while (node != kNone && nodes_[node].letter != word[0]) node = nodes_[node].next_sibling;
  if (node == kNone) return;
  // Its first letter, then others of the word in order with no vowel but a last 'e'.
  if (nodes_[node].ends_word && word.size() > 1) visit(nodes_[node].value);
  consonants_below(node, 1, word, 1, true, visit);
  // Its first k letters (k >= 3; a whole head less its last letter, which must be no vowel),
  // then consonants of the rest in order.
  for (std::size_t k = 1; node != kNone && k < word.size(); ++k) {
    const Node& at = nodes_[node];
    if (at.ends_word && k - 1 >= 3 && !is_vowel(word[k - 1])) visit(at.value);
    std::uint32_t agreeing = kNone;
    for (std::uint32_t child = at.first_child; child != kNone; child = nodes_[child].next_sibling) {
      const Node& c = nodes_[child];
      if (c.letter == word[k]) {
        agreeing = child;
        continue;
      }
      if (k < 3 || is_vowel(c.letter)) continue;
      const std::size_t next = word.find(c.letter, k);
      if (next == std::string_view::npos) continue;
      if (c.ends_word && k + 1 < word.size()) visit(c.value);
      consonants_below(child, k + 1, word, next + 1, false, visit);
    }
    node = agreeing;
  }
}

}  // namespace vk
