#include "db/aliases/person_names.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "absl/container/inlined_vector.h"
#include "core/base/ascii.hpp"
#include "core/base/utf8.hpp"
#include "core/base/word_list.hpp"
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

// One piece of a reading, with its normal form.
struct Part {
  std::string text;
  std::string normal;
};
using PartList = absl::InlinedVector<Part, 6>;

Part make_part(std::string text) {
  std::string normal = profile_text::normal_form_of_word(text);
  return {std::move(text), std::move(normal)};
}

// whitespace_tokens_trimmed with the normal form of each piece.
PartList trimmed_parts(std::string_view text) {
  PartList parts;
  profile_text::for_each_whitespace_token(text, [&parts](std::string_view piece) {
    if (std::optional<std::string> core = trim_to_alphanumeric(piece)) {
      parts.push_back(make_part(std::move(*core)));
    }
  });
  return parts;
}

// Drops one leading title, then every trailing name suffix; then the parts, when they pass.
std::optional<PersonName> finish_parts(PartList given, std::optional<Part> surname) {
  if (!given.empty() && is_person_title(given.front().normal)) given.erase(given.begin());
  while (!given.empty() && is_person_name_suffix(given.back().normal)) given.pop_back();
  if (surname) given.push_back(std::move(*surname));
  PersonName name;
  name.parts.reserve(given.size());
  name.normal_parts.reserve(given.size());
  for (Part& part : given) {
    name.parts.push_back(std::move(part.text));
    name.normal_parts.push_back(std::move(part.normal));
  }
  if (!are_person_name_normal_parts(name.normal_parts)) return std::nullopt;
  return name;
}

// The readings without the is_person_like test, which person_name makes once.
std::optional<PersonName> comma_reading(std::string_view value) {
  const std::size_t comma = value.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  if (value.find(',', comma + 1) != std::string_view::npos) return std::nullopt;
  std::optional<std::string> surname = trim_to_alphanumeric(value.substr(0, comma));
  if (!surname) return std::nullopt;
  return finish_parts(trimmed_parts(value.substr(comma + 1)), make_part(std::move(*surname)));
}

std::optional<PersonName> plain_reading(std::string_view value) {
  return finish_parts(trimmed_parts(value), std::nullopt);
}

bool is_ascii(std::string_view text) noexcept {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Whether `text` is ASCII in normal form: runs of a-z and 0-9 joined by single spaces. Such a
// text is its own normal form.
bool is_ascii_normal_form(std::string_view text) noexcept {
  if (text.empty() || text.front() == ' ' || text.back() == ' ') return false;
  char previous = 'a';
  for (char c : text) {
    const bool word_char = is_ascii_lower(c) || is_ascii_digit(c);
    if (!word_char && !(c == ' ' && previous != ' ')) return false;
    previous = c;
  }
  return true;
}

// Offers a candidate whose normal form is known: the checks of push_name_variant after its
// normalisation. `candidate` has no White_Space at either end.
void push_normalized_name_variant(VariantList& variants, std::string_view normalized_value,
                                  std::string_view candidate, std::string normal) {
  if (normal.empty() || normal == normalized_value) return;
  if (utf8_length(normal) < kMinAliasChars) return;  // is_alias_worthy, on the form at hand
  variants.push(std::string(candidate), std::move(normal));
}

// The first Alphabetic character of `text`, or nothing.
std::optional<char32_t> first_letter(std::string_view text) noexcept {
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = decode_utf8_at(text, i);
    if (unicode::is_alphabetic(c)) return c;
  }
  return std::nullopt;
}

// push_name_variant of a candidate made of pieces joined with single spaces, given the pieces'
// normal forms. When the candidate is ASCII without white space at its ends and no piece's
// normal form is empty, its normal form is those forms joined with single spaces (ASCII text
// normalises word by word), so it is not normalised again.
template <class PieceNormals>
void push_joined_name_variant(VariantList& variants, std::string_view normalized_value,
                              std::string_view candidate, const PieceNormals& piece_normals) {
  bool plain = is_ascii(candidate) && profile_text::trim(candidate).size() == candidate.size();
  for (std::string_view piece : piece_normals) plain = plain && !piece.empty();
  if (!plain) {
    push_name_variant(variants, normalized_value, candidate);
    return;
  }
  std::string normal;
  for (std::string_view piece : piece_normals) {
    if (!normal.empty()) normal += ' ';
    normal += piece;
  }
  push_normalized_name_variant(variants, normalized_value, candidate, std::move(normal));
}

void push_joined_name_variant(VariantList& variants, std::string_view normalized_value,
                              std::string_view candidate,
                              std::initializer_list<std::string_view> piece_normals) {
  push_joined_name_variant<std::initializer_list<std::string_view>>(variants, normalized_value,
                                                                    candidate, piece_normals);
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
  if (std::optional<PersonName> name = comma_reading(value)) return std::move(name->parts);
  return std::nullopt;
}

std::optional<NameParts> strip_person_title_and_suffix(std::string_view value) {
  if (!is_person_like(value)) return std::nullopt;
  if (std::optional<PersonName> name = plain_reading(value)) return std::move(name->parts);
  return std::nullopt;
}

std::optional<NameParts> person_name_parts(std::string_view value) {
  return person_name_parts(value, is_person_like(value));
}

std::optional<NameParts> person_name_parts(std::string_view value, bool person_like) {
  if (std::optional<PersonName> name = person_name(value, person_like)) {
    return std::move(name->parts);
  }
  return std::nullopt;
}

std::optional<PersonName> person_name(std::string_view value, bool person_like) {
  if (!person_like) return std::nullopt;
  if (std::optional<PersonName> name = comma_reading(value)) return name;
  return plain_reading(value);
}

std::vector<std::string> person_name_variants(std::string_view value) {
  const std::optional<PersonName> name = person_name(value, is_person_like(value));
  if (!name) return {};
  VariantList variants;
  person_name_forms(variants, normalize_text(value), *name);
  return variants.take_texts();
}

PersonName with_normal_parts(const NameParts& parts) {
  PersonName name{parts, {}};
  name.normal_parts.reserve(parts.size());
  for (const std::string& part : parts) {
    name.normal_parts.push_back(profile_text::normal_form_of_word(part));
  }
  return name;
}

void person_name_forms(VariantList& variants, std::string_view normalized_value,
                       const NameParts& parts) {
  person_name_forms(variants, normalized_value, with_normal_parts(parts));
}

void person_name_forms(VariantList& variants, std::string_view normalized_value,
                       const PersonName& name) {
  const NameParts& parts = name.parts;
  if (parts.empty()) return;
  const std::string& first = parts.front();
  const std::string& surname = parts.back();
  const std::string& first_normal = name.normal_parts.front();
  const std::string& surname_normal = name.normal_parts.back();

  std::string joined = first;
  for (std::size_t i = 1; i < parts.size(); ++i) (joined += ' ') += parts[i];
  push_joined_name_variant(variants, normalized_value, joined, name.normal_parts);

  if (parts.size() > 2) {
    push_joined_name_variant(variants, normalized_value, first + ' ' + surname,
                             {first_normal, surname_normal});
  }

  const std::size_t surname_chars = utf8_length(surname_normal);
  if (surname_chars >= kMinSurnameAloneChars && !is_one_of(surname_normal, kShortWords)) {
    push_joined_name_variant(variants, normalized_value, surname, {surname_normal});
  }

  if (surname_chars >= kMinSurnameInitialChars) {
    if (const std::optional<char32_t> letter = first_letter(first)) {
      std::u32string initial;
      unicode::append_uppercase(*letter, initial);
      const std::string initial_text = encode_utf8(initial);
      // ASCII letters normalise to their lower case.
      const bool ascii_letters = std::all_of(initial_text.begin(), initial_text.end(),
                                             [](char c) { return is_ascii_letter(c); });
      const std::string initial_normal =
          ascii_letters ? ascii_lower(initial_text) : normalize_text(initial_text);
      push_joined_name_variant(variants, normalized_value, initial_text + ". " + surname,
                               {initial_normal, surname_normal});
    }
  }
}

void push_normal_name_variant(VariantList& variants, std::string_view normalized_value,
                              std::string_view candidate) {
  if (!is_ascii_normal_form(candidate)) {
    push_name_variant(variants, normalized_value, candidate);
    return;
  }
  push_normalized_name_variant(variants, normalized_value, candidate, std::string(candidate));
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
