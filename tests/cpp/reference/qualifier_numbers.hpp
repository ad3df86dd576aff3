// Plain versions of the qualifier reading and of the two qualifier tests a catalog candidate
// meets, written as their definitions read: the tokens in a list, each number token looking at
// the words around it by index.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/ascii.hpp"
#include "core/normalize/function_words.hpp"
#include "core/normalize/key_variants.hpp"
#include "core/normalize/qualifier_numbers.hpp"
#include "core/scoring/evidence_words.hpp"
#include "core/unicode/unicode.hpp"

namespace vk::reference {

struct QualifierFacts {
  std::vector<QualifierNumber> pairs;
  std::vector<std::string> unpaired;  // canonical; none where there are no pairs
  std::vector<LedPair> led;           // a pair with the number of its own before its word
};

// A number token pairs with the qualifier word before it; failing that, with the qualifier word
// after it, unless a number or a token that begins with a digit follows that word (the word
// takes that one), and then it is a number of its own, which leads the pair that word makes.
// Every other token's digit runs are numbers of their own; a fused token ("tier2") is a pair. With
// `letters_apart`, a number of digits with one letter after it ("level 9 b"; not "a" before a
// word that is no function word) is no number of a qualifier word before it, as "level 9b" is
// none.
inline QualifierFacts qualifier_facts(std::string_view text, bool letters_apart = false) {
  std::vector<std::string> t;
  for (std::string_view token : unicode::whitespace_tokens(text)) t.emplace_back(token);
  const auto qualifier = [&](std::size_t i) -> std::optional<std::string_view> {
    if (i >= t.size()) return std::nullopt;
    return canonical_qualifier_word(t[i]);
  };
  const auto takes_a_number = [&](std::size_t i) {
    return i < t.size() && (is_ascii_digit(t[i][0]) || parse_number_token(t[i]).has_value());
  };
  QualifierFacts facts;
  std::vector<std::optional<std::string>> lead(t.size());  // the number of its own before i - 1
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (const std::optional<QualifierNumber> split = split_qualifier_number(t[i])) {
      facts.pairs.push_back(*split);
      continue;
    }
    const std::optional<std::string> number = parse_number_token(t[i]);
    const bool lettered = letters_apart && is_ascii_digits(t[i]) && i + 1 < t.size() &&
                          t[i + 1].size() == 1 && is_ascii_letters(t[i + 1]) &&
                          !(t[i + 1] == "a" && i + 2 < t.size() && is_ascii_letters(t[i + 2]) &&
                            !is_function_word(t[i + 2]));
    const std::optional<std::string_view> before =
        i > 0 && !lettered ? qualifier(i - 1) : std::nullopt;
    const std::optional<std::string_view> after = qualifier(i + 1);
    if (number && before) {
      facts.pairs.push_back({std::string(*before), *number});
      if (lead[i]) facts.led.push_back({facts.pairs.back(), *lead[i]});
    } else if (number && after && !takes_a_number(i + 2)) {
      facts.pairs.push_back({std::string(*after), *number});
    } else if (number && after) {
      facts.unpaired.push_back(*number);
      lead[i + 2] = *number;
    } else {
      for (const std::string& run : digit_runs(t[i]))
        facts.unpaired.emplace_back(detail::without_leading_zeros(run));
    }
  }
  if (facts.pairs.empty()) facts.unpaired.clear();
  return facts;
}

// Some pair of b that a leads holds none of the numbers that lead it in a as a number of its own.
inline bool lead_conflict(const QualifierFacts& a, const QualifierFacts& b) {
  for (const QualifierNumber& q : b.pairs) {
    bool led = false;
    bool held = false;
    for (const LedPair& l : a.led) {
      if (l.pair != q) continue;
      led = true;
      held = held || std::find(b.unpaired.begin(), b.unpaired.end(), l.number) != b.unpaired.end();
    }
    if (led && !held) return true;
  }
  return false;
}

// Both hold pairs and numbers of their own, and share none of those.
inline bool unpaired_number_conflict(const QualifierFacts& a, const QualifierFacts& b) {
  if (a.pairs.empty() || b.pairs.empty() || a.unpaired.empty() || b.unpaired.empty()) return false;
  for (const std::string& n : a.unpaired)
    if (std::find(b.unpaired.begin(), b.unpaired.end(), n) != b.unpaired.end()) return false;
  return true;
}

// Some qualifier word of b's pairs takes another number in a's.
inline bool qualifier_number_mismatch(std::string_view a, std::string_view b) {
  const QualifierFacts wanted = qualifier_facts(a);
  const QualifierFacts offered = qualifier_facts(b);
  for (const QualifierNumber& q : offered.pairs)
    for (const QualifierNumber& p : wanted.pairs)
      if (q.word == p.word && q.number != p.number) return true;
  return false;
}

}  // namespace vk::reference
