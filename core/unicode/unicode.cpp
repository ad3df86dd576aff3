/*
 * Implements Unicode normalisation (NFD, NFKD, NFC, NFKC) and case mapping over code point
 * strings, driven by the tables in the detail namespace. A normal form is built in a fixed order:
 * each character is decomposed (Hangul by arithmetic, others through a table sliced by block),
 * canonical_order then sorts each run of non-starters by combining class, and for the composed
 * forms canonical_compose merges pairs back in place. That last step relies on the text being
 * decomposed and canonically ordered first. Lowercasing handles ASCII inline, picks the final or
 * small form of capital sigma from its surroundings, and takes other characters from a table of
 * multi-character mappings or else a per-character delta.
 */
#include "core/unicode/unicode.hpp"

#include <algorithm>
#include <utility>

#include "core/base/ascii.hpp"
#include "core/base/utf8.hpp"

namespace vk::unicode {
namespace {

using namespace detail;

// Capital sigma has two lowercase forms, and ends_word chooses between them.
constexpr char32_t kCapitalSigma = 0x03A3;
constexpr char32_t kSmallSigma = 0x03C3;
constexpr char32_t kFinalSigma = 0x03C2;

// Runs of non-starters up to this length are insertion-sorted; longer ones (only crafted text
// has them) go through a merge sort so that ordering stays O(n log n).
constexpr std::size_t kInsertionSortLimit = 32;

// Entries are grouped by block (c >> kBlockShift); kDecompositionBlockStarts[block] and [block +
// 1] bound that block's slice, which is binary-searched by code point, so the starts array needs
// one more entry than there are blocks.
const DecompositionEntry* find_decomposition(char32_t c) noexcept {
  const std::size_t block = c >> kBlockShift;
  if (block >= kDecompositionBlockCount) return nullptr;
  const DecompositionEntry* end = kDecompositions + kDecompositionBlockStarts[block + 1];
  const DecompositionEntry* it = std::lower_bound(
      kDecompositions + kDecompositionBlockStarts[block], end, c,
      [](const DecompositionEntry& e, char32_t key) { return e.code_point < key; });
  return it != end && it->code_point == c ? it : nullptr;
}

// The primary composite of a pair, or 0 when there is none. `second_flags` are the flags of
// `second`.
char32_t compose_pair(char32_t first, char32_t second, std::uint8_t second_flags) noexcept {
  // Each range test is one unsigned comparison, because a code point below the base wraps to a
  // huge value. A leading consonant with index l and a vowel with index v give SBase + (l * VCount
  // + v) * TCount; with the standard 21 vowels and 28 trailing slots, l = 1 and v = 2 give SBase +
  // 644.
  if (first - kHangulLBase < kHangulLCount && second - kHangulVBase < kHangulVCount) {
    return kHangulSBase +
           ((first - kHangulLBase) * kHangulVCount + (second - kHangulVBase)) * kHangulTCount;
  }
  // Only an LV syllable, one with no trailing slot, takes a trailing consonant. TBase itself is
  // excluded because it stands for "no trailing consonant", which is why the range starts at TBase
  // + 1.
  if (is_hangul_syllable(first) && (first - kHangulSBase) % kHangulTCount == 0 &&
      second - (kHangulTBase + 1) < kHangulTCount - 1) {
    return first + (second - kHangulTBase);
  }
  // The table is searched only when `second` is flagged as able to compose as a second character;
  // kCompositions must be sorted by (first, second) for this lower_bound.
  if ((second_flags & kComposesAsSecond) == 0) return 0;
  const Composition* end = kCompositions + kCompositionCount;
  const Composition* it =
      std::lower_bound(kCompositions, end, std::pair{first, second},
                       [](const Composition& e, const std::pair<char32_t, char32_t>& key) {
                         return e.first != key.first ? e.first < key.first : e.second < key.second;
                       });
  return it != end && it->first == first && it->second == second ? it->composite : 0;
}

// Both paths keep characters of equal class in their original order, as canonical ordering
// requires: stable_sort for long runs, and for short runs an insertion loop that shifts only past
// strictly greater classes.
void sort_non_starters(char32_t* first, char32_t* last) {
  const auto by_class = [](char32_t a, char32_t b) {
    return combining_class(a) < combining_class(b);
  };
  if (static_cast<std::size_t>(last - first) > kInsertionSortLimit) {
    std::stable_sort(first, last, by_class);
    return;
  }
  for (char32_t* i = first + 1; i < last; ++i) {
    const char32_t c = *i;
    const std::uint8_t cc = combining_class(c);
    char32_t* j = i;
    for (; j > first && combining_class(j[-1]) > cc; --j) *j = j[-1];
    *j = c;
  }
}

// Whether the sigma at text[i] ends a word (the Final_Sigma context), `text` being the piece
// of a longer text that `context` describes.
bool ends_word(std::u32string_view text, std::size_t i, CaseContext context) noexcept {
  // Skips case-ignorable characters on both sides. Word-final means a cased character before (or
  // context.cased_before at the piece's start) and none after; in "ΟΔΟΣ" the sigma follows cased Ο
  // and ends the text, so it becomes final sigma unless context.cased_after is set.
  std::size_t j = i;
  while (j > 0 && is_case_ignorable(text[j - 1])) --j;
  if (j == 0 ? !context.cased_before : !is_cased(text[j - 1])) return false;
  std::size_t k = i + 1;
  while (k < text.size() && is_case_ignorable(text[k])) ++k;
  return k == text.size() ? !context.cased_after : !is_cased(text[k]);
}

std::u32string decomposed(std::u32string_view text, Decomposition kind) {
  std::u32string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    // ASCII never decomposes, so the table lookup is skipped; the reserve is only a lower bound,
    // since decompositions can lengthen the text.
    if (c < 0x80) {
      out.push_back(c);
    } else {
      append_decomposition(c, kind, out);
    }
  }
  canonical_order(out);
  return out;
}

}  // namespace

void append_decomposition(char32_t c, Decomposition kind, std::u32string& out) {
  if (is_hangul_syllable(c)) {
    const char32_t index = c - kHangulSBase;
    out.push_back(kHangulLBase + index / kHangulNCount);
    out.push_back(kHangulVBase + (index % kHangulNCount) / kHangulTCount);
    // A trailing index of 0 means the syllable has no trailing consonant, so only two jamo are
    // emitted.
    if (const char32_t t = index % kHangulTCount; t != 0) out.push_back(kHangulTBase + t);
    return;
  }
  if (c < 0x80 || (char_flags(c) & kDecomposes) == 0) {
    out.push_back(c);
    return;
  }
  const DecompositionEntry* entry = find_decomposition(c);
  if (entry == nullptr) {  // unreachable with consistent tables
    out.push_back(c);
    return;
  }
  // A compatibility decomposition is preferred when one exists and otherwise falls back to the
  // canonical one. A character with only a compatibility mapping, decomposed canonically, stays as
  // it is.
  if (kind == Decomposition::kCompatibility && entry->compat_length != 0) {
    out.append(kDecompositionData + entry->compat_offset, entry->compat_length);
  } else if (entry->canonical_length != 0) {
    out.append(kDecompositionData + entry->canonical_offset, entry->canonical_length);
  } else {
    out.push_back(c);
  }
}

void canonical_order(std::u32string& text) {
  char32_t* const data = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    // Everything below kFirstNonStarter has class 0, so the class lookup is skipped there.
    if (data[i] < kFirstNonStarter || combining_class(data[i]) == 0) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    std::uint8_t previous = combining_class(data[i]);
    bool ordered = true;
    for (++i; i < n && data[i] >= kFirstNonStarter; ++i) {
      const std::uint8_t cc = combining_class(data[i]);
      if (cc == 0) break;
      ordered = ordered && previous <= cc;
      previous = cc;
    }
    // A run is sorted only when its classes are not already non-decreasing, which leaves
    // normalised text untouched.
    if (!ordered) sort_non_starters(data + start, data + i);
  }
}

void canonical_compose(std::u32string& text) {
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  char32_t* const data = text.data();
  const std::size_t n = text.size();
  // Compacts in place: out never passes i, so a write never overwrites a character not yet read.
  // `starter` indexes the output, not the input.
  std::size_t out = 0;
  std::size_t starter = kNone;
  std::uint8_t last_class = 0;  // combining class of data[out - 1]
  for (std::size_t i = 0; i < n; ++i) {
    const char32_t c = data[i];
    if (c < 0x80) {  // an ASCII character is a starter that never composes with what precedes
      starter = out;
      last_class = 0;
      data[out++] = c;
      continue;
    }
    const CharRecord& record = char_record(c);
    const std::uint8_t cc = record.ccc;
    // c may combine with the last starter when nothing stands between them, or when the
    // characters between are non-starters of lower class than c (so c is not blocked).
    if (starter != kNone && (starter + 1 == out || last_class < cc)) {
      const char32_t composite = compose_pair(data[starter], c, record.flags);
      if (composite != 0) {
        data[starter] = composite;
        // The composite replaces the starter and c is dropped; last_class is left as it was
        // because the character before the next one has not changed.
        continue;
      }
    }
    // A class-0 character that did not compose becomes the new starter for what follows.
    if (cc == 0) starter = out;
    last_class = cc;
    data[out++] = c;
  }
  text.resize(out);
}

std::u32string nfd(std::u32string_view text) {
  return decomposed(text, Decomposition::kCanonical);
}

std::u32string nfkd(std::u32string_view text) {
  return decomposed(text, Decomposition::kCompatibility);
}

std::u32string nfc(std::u32string_view text) {
  std::u32string out = decomposed(text, Decomposition::kCanonical);
  canonical_compose(out);
  return out;
}

std::u32string nfkc(std::u32string_view text) {
  std::u32string out = decomposed(text, Decomposition::kCompatibility);
  canonical_compose(out);
  return out;
}

void append_lowercase(std::u32string_view text, std::u32string& out, CaseContext context) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c < 0x80) {
      out.push_back(c - U'A' < 26 ? c + 0x20 : c);
      continue;
    }
    if (c == kCapitalSigma) {
      out.push_back(ends_word(text, i, context) ? kFinalSigma : kSmallSigma);
      continue;
    }
    const CharRecord& record = char_record(c);
    if ((record.flags & kSpecialLowercase) != 0) {
      const SpecialLowercase* end = kSpecialLowercaseEntries + kSpecialLowercaseCount;
      const SpecialLowercase* it = std::lower_bound(
          kSpecialLowercaseEntries, end, c,
          [](const SpecialLowercase& e, char32_t key) { return e.code_point < key; });
      if (it != end && it->code_point == c) {
        out.append(kSpecialLowercaseData + it->offset, it->length);
        continue;
      }
    }
    // The delta is signed, so the addition is done in 64 bits before narrowing back to a code
    // point.
    out.push_back(static_cast<char32_t>(static_cast<std::int64_t>(c) + record.lower_delta));
  }
}

std::u32string to_lowercase(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  append_lowercase(text, out);
  return out;
}

std::string to_lowercase(std::string_view text) {
  // For ASCII text, byte-wise folding matches the full mapping; other text is decoded, lowercased
  // with a default context and encoded again.
  if (is_ascii(text)) {
    std::string out(text);
    for (char& ch : out) {
      if (static_cast<unsigned char>(ch - 'A') < 26) ch = static_cast<char>(ch + 0x20);
    }
    return out;
  }
  return encode_utf8(to_lowercase(decode_utf8(text)));
}

void append_uppercase(char32_t c, std::u32string& out) {
  if (c < 0x80) {
    out.push_back(c - U'a' < 26 ? c - 0x20 : c);
    return;
  }
  const CaseMapping* end = kUppercaseEntries + kUppercaseCount;
  const CaseMapping* it =
      std::lower_bound(kUppercaseEntries, end, c,
                       [](const CaseMapping& e, char32_t key) { return e.code_point < key; });
  // An uppercase mapping may be several code points; characters missing from the table map to
  // themselves.
  if (it != end && it->code_point == c) {
    out.append(kUppercaseData + it->offset, it->length);
  } else {
    out.push_back(c);
  }
}

// The tokens are views into `text` and are valid only while it lives.
std::vector<std::string_view> whitespace_tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
  for_each_whitespace_token(text, [&](std::string_view token) { tokens.push_back(token); });
  return tokens;
}

}  // namespace vk::unicode
