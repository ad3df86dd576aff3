// Value generators by their plain definitions, where the library's own version takes shortcuts:
// doing-business-as phrases are looked for by comparing every phrase, token by token, at every
// position. The tests compare them with the library's versions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/normalize/legal_forms.hpp"
#include "core/normalize/name_variants.hpp"
#include "core/normalize/normalize.hpp"

namespace vk::reference {

inline std::vector<std::string> plain_split_dba_phrases(std::string_view text) {
  const std::string normal_form = normalize_text(text);
  const detail::TokenList tokens = detail::split_tokens(normal_form);
  const std::size_t count = tokens.size();
  if (count <= 2) return {};
  // Whether the phrase's tokens equal tokens[i ..]; their count through `m`.
  const auto matches = [&](std::string_view phrase, std::size_t i, std::size_t& m) {
    const detail::TokenList words = detail::split_tokens(phrase);
    m = words.size();
    if (m > count - i) return false;
    for (std::size_t k = 0; k < m; ++k)
      if (words[k] != tokens[i + k]) return false;
    return true;
  };
  VariantSet variants;
  std::size_t splits = 0;
  for (std::size_t i = 0; i < count && splits < kMaxDbaSplits; ++i) {
    for (std::string_view phrase : kDbaPhrases) {
      std::size_t m = 0;
      if (!matches(phrase, i, m)) continue;
      add_dba_side({tokens.data(), count}, 0, i, normal_form, variants);
      add_dba_side({tokens.data(), count}, i + m, count, normal_form, variants);
      ++splits;
      break;
    }
  }
  return variants.take_sorted(normal_form);
}

}  // namespace vk::reference
