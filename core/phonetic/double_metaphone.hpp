// core/phonetic/double_metaphone.hpp
//
// Double Metaphone (Lawrence Philips, first published version, 2000): two phonetic codes of a
// word, a primary and an alternate, each at most 4 characters from "AFHJKLMNPRSTX0" ("0" is
// the TH sound). Words that sound alike get equal or crossing codes.
//
// The input is any UTF-8 text. Only its ASCII letters count: they are upper-cased and run
// together into one word; every other character (digits, spaces, hyphens, apostrophes,
// letters outside ASCII) is dropped without a trace, so "Mac Caffrey" is coded as
// MACCAFFREY. A text without an ASCII letter gives two empty codes.
//
// The published rules are followed rule for rule, with these deliberate differences:
//   - the silent initial pairs are GN, KN, PN, AE and WR (AE in place of PS, so "Psyche"
//     codes its P and "Aeneas" gives NS);
//   - vowels are A, E, I, O and U; Y is never a vowel, and an initial Y gives nothing;
//   - a W at the start followed by a vowel (A / F) or by H (A / A) is finished at once: the
//     later W rules (word end, -EWSKI, SCH, WICZ/WITZ) do not see it;
//   - the word is not padded, so the rules that test for a blank after the word (VAN /
//     VON, SAN, a final "IER", "JOSE" alone, a final CH after a vowel) never hold;
//   - C-cedilla and N-tilde never reach the rules (they are not ASCII letters).
// Both codes are cut to 4 characters; an alternate that is empty after coding becomes a
// copy of the primary.
//
// Cost: one pass over the input; no heap allocation for words of up to 64 letters (the
// results fit the small-string buffer).
#pragma once

#include <string>
#include <string_view>

namespace vk {

struct DoubleMetaphoneCodes {
  std::string primary;
  std::string alternate;

  friend bool operator==(const DoubleMetaphoneCodes&, const DoubleMetaphoneCodes&) = default;
};

// Never fails; see the file comment for how non-letters are treated.
DoubleMetaphoneCodes double_metaphone(std::string_view text);

}  // namespace vk
