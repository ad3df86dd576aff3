#include "db/resolve/number_letters.hpp"

#include <memory>
#include <optional>
#include <vector>

#include "core/base/ascii.hpp"
#include "core/normalize/key_variants.hpp"
#include "core/normalize/normalize.hpp"
#include "core/scoring/evidence_words.hpp"

namespace vk::db {
namespace {

std::string key(std::string_view number, std::string_view letter) {
  std::string out(number);
  out += ' ';
  out += letter;
  return out;
}

}  // namespace

NumberLetters::NumberLetters(const MappingPipeline& pipeline) {
  for (const auto& [normal_form, values] : pipeline.exact_match_table) {
    const std::vector<std::string_view> tokens = normal_form_tokens(normal_form);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const std::string_view token = tokens[i];
      if (is_ascii_digits(token)) {
        if (i + 1 < tokens.size() && tokens[i + 1].size() == 1 && is_ascii_letters(tokens[i + 1])) {
          keys_.insert(key(detail::without_leading_zeros(token), tokens[i + 1]));
        }
        continue;
      }
      if (const std::optional<NumberDesignator> fused = next_fused_designator(token)) {
        if (fused->suffix.size() == 1) keys_.insert(key(fused->number, fused->suffix));
      }
    }
  }
}

bool NumberLetters::holds(std::string_view number, std::string_view letter) const {
  return keys_.contains(key(number, letter));
}

bool field_holds_number_letter(const FieldIndexEntry& entry, std::string_view number,
                               std::string_view letter) {
  if (entry.pipeline == nullptr) return false;
  const NumberLetters& letters = entry.number_letters.get_or_make(
      [&] { return std::make_shared<NumberLetters>(*entry.pipeline); });
  return letters.holds(number, letter);
}

}  // namespace vk::db
