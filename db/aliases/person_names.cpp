#include "db/aliases/person_names.hpp"

#include <array>

#include "core/base/utf8.hpp"
#include "core/normalize/normalize.hpp"
#include "core/unicode/unicode.hpp"
#include "db/profile/alias_text.hpp"
#include "db/profile/entity_values.hpp"
#include "db/profile/text_util.hpp"
#include "db/profile/word_lists.hpp"

namespace vk::db {
namespace {

// Words never offered alone as a surname. With the 3-character minimum only the six words of
// three or four letters can match; the list is kept whole.
// clang-format off
constexpr auto kShortWords = std::to_array<std::string_view>({
    "a", "an", "by", "in", "me", "no", "of", "ok", "on", "or", "to", "us", "and", "can", "for",
    "may", "the", "will",
});
// clang-format on
static_assert(kShortWords.size() == 18);

constexpr std::size_t kMinSurnameAloneChars = 3;
constexpr std::size_t kMinSurnameInitialChars = 2;
constexpr std::size_t kMinAliasChars = 2;

// Drops one leading title, then every trailing name suffix; then the parts, when they pass.
std::optional<NameParts> finish_parts(std::vector<std::string> given,
                                      std::optional<std::string> surname) {
  if (!given.empty() && is_person_title(normalize_text(given.front()))) {
    given.erase(given.begin());
  }
  while (!given.empty() && is_person_name_suffix(normalize_text(given.back()))) given.pop_back();
  if (surname) given.push_back(std::move(*surname));
  if (!is_person_name_parts(std::span<const std::string>(given))) return std::nullopt;
  return given;
}

// The readings without the is_person_like test, which person_name_parts makes once.
std::optional<NameParts> comma_reading(std::string_view value) {
  const std::size_t comma = value.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  if (value.find(',', comma + 1) != std::string_view::npos) return std::nullopt;
  std::optional<std::string> surname = trim_to_alphanumeric(value.substr(0, comma));
  if (!surname) return std::nullopt;
  return finish_parts(whitespace_tokens_trimmed(value.substr(comma + 1)), std::move(surname));
}

std::optional<NameParts> plain_reading(std::string_view value) {
  return finish_parts(whitespace_tokens_trimmed(value), std::nullopt);
}

// The first Alphabetic character of `text`, or nothing.
std::optional<char32_t> first_letter(std::string_view text) noexcept {
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = decode_utf8_at(text, i);
    if (unicode::is_alphabetic(c)) return c;
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> whitespace_tokens_trimmed(std::string_view text) {
  std::vector<std::string> tokens;
  for (std::string_view piece : unicode::whitespace_tokens(text)) {
    if (std::optional<std::string> core = trim_to_alphanumeric(piece)) {
      tokens.push_back(std::move(*core));
    }
  }
  return tokens;
}

std::optional<NameParts> parse_comma_person_name(std::string_view value) {
  if (!is_person_like(value)) return std::nullopt;
  return comma_reading(value);
}

std::optional<NameParts> strip_person_title_and_suffix(std::string_view value) {
  if (!is_person_like(value)) return std::nullopt;
  return plain_reading(value);
}

std::optional<NameParts> person_name_parts(std::string_view value) {
  return person_name_parts(value, is_person_like(value));
}

std::optional<NameParts> person_name_parts(std::string_view value, bool person_like) {
  if (!person_like) return std::nullopt;
  if (std::optional<NameParts> parts = comma_reading(value)) return parts;
  return plain_reading(value);
}

std::vector<std::string> person_name_variants(std::string_view value) {
  const std::optional<NameParts> parts = person_name_parts(value);
  if (!parts) return {};
  VariantList variants;
  person_name_forms(variants, normalize_text(value), *parts);
  return variants.take_texts();
}

void person_name_forms(VariantList& variants, std::string_view normalized_value,
                       const NameParts& parts) {
  if (parts.empty()) return;
  const std::string& first = parts.front();
  const std::string& surname = parts.back();

  std::string joined = first;
  for (std::size_t i = 1; i < parts.size(); ++i) (joined += ' ') += parts[i];
  push_name_variant(variants, normalized_value, joined);

  if (parts.size() > 2) push_name_variant(variants, normalized_value, first + ' ' + surname);

  const std::string surname_normal = normalize_text(surname);
  const std::size_t surname_chars = utf8_length(surname_normal);
  if (surname_chars >= kMinSurnameAloneChars &&
      !profile_text::is_one_of(kShortWords, surname_normal)) {
    push_name_variant(variants, normalized_value, surname);
  }

  if (surname_chars >= kMinSurnameInitialChars) {
    if (const std::optional<char32_t> letter = first_letter(first)) {
      std::u32string initial;
      unicode::append_uppercase(*letter, initial);
      push_name_variant(variants, normalized_value, encode_utf8(initial) + ". " + surname);
    }
  }
}

void push_name_variant(VariantList& variants, std::string_view normalized_value,
                       std::string_view candidate) {
  const std::string_view trimmed = profile_text::trim(candidate);
  std::string normal = normalize_text(trimmed);
  if (normal.empty() || normal == normalized_value) return;
  if (utf8_length(normal) < kMinAliasChars) return;  // is_alias_worthy, on the form at hand
  variants.push(std::string(trimmed), std::move(normal));
}

}  // namespace vk::db
