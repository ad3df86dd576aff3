// db/aliases/trimmed_tokens.hpp
//
// The tokenisers of the organisation, article and inflection generators. Each walks a value's
// White_Space-separated pieces in order and trims every piece at both ends, repeatedly, of the
// characters of its own trim set; characters of the set inside a piece stay. A piece with
// nothing left gives no token. Tokens are views into the value (its case, accents and inner
// punctuation kept). The trim sets hold ASCII characters only, so trimming keeps UTF-8 intact.
#pragma once

#include <optional>
#include <string_view>

#include "core/normalize/key_variants.hpp"

namespace vk::db {

// The pieces of one text; an empty view once the text is used up.
using PieceCursor = vk::detail::TokenCursor;

// " ' ( ) , . : ; [ ]: the organisation and article tokens.
inline constexpr std::string_view kOrganizationTokenTrim = "\"'(),.:;[]";
inline constexpr std::string_view kArticleTokenTrim = "\"'(),.:;[]";
// The same without the full stop: the inflection tokens keep a full stop at either end.
inline constexpr std::string_view kInflectionTokenTrim = "\"'(),:;[]";
static_assert(kOrganizationTokenTrim.size() == 10 && kArticleTokenTrim.size() == 10);
static_assert(kInflectionTokenTrim.size() == 9);

// The next piece trimmed of `trim_set` that is not empty, or nothing at the end of the text.
inline std::optional<std::string_view> next_trimmed_token(PieceCursor& cursor,
                                                          std::string_view trim_set) noexcept {
  for (std::string_view piece = cursor.next(); !piece.empty(); piece = cursor.next()) {
    const std::size_t first = piece.find_first_not_of(trim_set);
    if (first == std::string_view::npos) continue;
    return piece.substr(first, piece.find_last_not_of(trim_set) + 1 - first);
  }
  return std::nullopt;
}

inline std::optional<std::string_view> next_article_token(PieceCursor& cursor) noexcept {
  return next_trimmed_token(cursor, kArticleTokenTrim);
}

inline std::optional<std::string_view> next_inflection_token(PieceCursor& cursor) noexcept {
  return next_trimmed_token(cursor, kInflectionTokenTrim);
}

}  // namespace vk::db
