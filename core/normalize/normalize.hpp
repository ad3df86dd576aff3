// core/normalize/normalize.hpp
//
// normalize_text: the normal form under which the whole system compares, indexes and looks up
// text. Four steps, each switched by its own flag and run in this order:
//
//   strip_accents         fold sixteen special letters (Æ -> "AE", ß -> "ss", Ø -> "O", ...),
//                         then NFKD, drop the fixed mark set of stripped_marks.hpp, then NFC
//                         (Unicode 16.0, UAX #15);
//   lowercase             full lowercase mapping with Final_Sigma (unicode::to_lowercase);
//   punctuation_to_space  every character that is neither alphanumeric
//                         (unicode::is_alphanumeric) nor White_Space becomes U+0020;
//   collapse_whitespace   runs of White_Space become one U+0020, both ends trimmed.
//
// With all four on (every caller's choice) the result is runs of alphanumeric characters
// separated by single spaces. The function never fails; malformed UTF-8 is read as U+FFFD.
// All-ASCII text takes one pass over its bytes. In other text, characters that the first two
// steps leave as one letter or digit nothing combines with (ASCII, most letters of Cyrillic,
// Greek, CJK and Hangul, and precomposed or compatibility forms that fold to such a letter, as
// é or Ａ) are written as they are read when their neighbours are such characters too; only
// the stretches around the others are decoded and go through the steps one after the other,
// over scratch buffers that the call reuses. tests/cpp/core/normalize compares this with the
// plain step-by-step definition.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vk {

struct NormalizeOptions {
  bool strip_accents = true;
  bool lowercase = true;
  bool punctuation_to_space = true;
  bool collapse_whitespace = true;
};

std::string normalize_text(std::string_view text, const NormalizeOptions& options = {});

// Whether normalize_text(text) (all four steps) equals `normal_form`. All-ASCII text is
// compared while it is walked, stopping at the first difference; other text is normalised first
// and then compared. For callers that hold a text's normal form from elsewhere (decoded bytes,
// say) and must know that it is one before relying on it.
bool is_normal_form_of(std::string_view text, std::string_view normal_form);

// The tokens of a normal form (single U+0020 between tokens, none at the ends): the same tokens
// as the whitespace tokens of such a text, found without decoding.
std::vector<std::string_view> normal_form_tokens(std::string_view normal_form);

}  // namespace vk
