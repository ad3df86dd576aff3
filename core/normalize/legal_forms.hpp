// core/normalize/legal_forms.hpp
//
// Legal-form variants: every form of an organisation name in which its trailing legal forms
// are written another way ("Acme Inc" -> "acme incorporated", "Foo A/S" -> "foo aktieselskab"),
// so that a query written with either form finds the value.
//
// Two tables drive it. kLegalForms holds 24 classes of equivalent forms, matched on whole
// tokens at the end of the normalised value; kPunctuatedLegalSuffixes holds four punctuated
// suffixes matched on the raw value, because normalisation breaks them into single letters
// ("A/S" -> "a s"). A variant keeps one form of every class found; the name without its legal
// form is not produced here, and the normal form of the value itself is never returned.
//
// The product of the forms of the classes found is capped at kMaxLegalFormCombinations (see
// there), so a value such as "x inc inc inc ..." gives a bounded list quickly.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "absl/container/inlined_vector.h"
#include "core/normalize/punctuation_variants.hpp"

namespace vk {

// The 24 classes of equivalent legal forms, flattened: class c holds the forms
// kLegalForms[kLegalFormClassStart[c] .. kLegalFormClassStart[c + 1]), in order. Each form is
// one to six lowercase ASCII tokens separated by single spaces.
// clang-format off
inline constexpr auto kLegalForms = std::to_array<std::string_view>({
    // 0
    "inc", "incorporated",
    // 1
    "corp", "corporation",
    // 2
    "co", "company",
    // 3
    "ltd", "limited",
    // 4
    "plc", "public limited company",
    // 5
    "llc", "limited liability company",
    // 6
    "lp", "limited partnership",
    // 7
    "ag", "aktiengesellschaft",
    // 8
    "gmbh", "gesellschaft mit beschrankter haftung", "gesellschaft mit beschraenkter haftung",
    // 9
    "s a", "sa", "societe anonyme", "sociedad anonima", "sociedade anonima",
    // 10
    "s a de c v", "sa de cv", "sociedad anonima de capital variable",
    // 11
    "s a b de c v", "sab de cv", "sociedad anonima bursatil de capital variable",
    // 12
    "ab", "aktiebolag",
    // 13
    "hf", "hlutafelag",
    // 14
    "b v", "bv", "besloten vennootschap",
    // 15
    "n v", "nv", "naamloze vennootschap",
    // 16
    "s p a", "societa per azioni",
    // 17
    "oy", "osakeyhtio",
    // 18
    "oyj", "julkinen osakeyhtio",
    // 19
    "k k", "kk", "kabushiki kaisha",
    // 20
    "s a r l", "sarl", "societe a responsabilite limitee",
    // 21
    "s a s", "sas", "societe par actions simplifiee",
    // 22
    "se", "societas europaea",
    // 23
    "pty ltd", "pty limited", "proprietary limited",
});
// clang-format on
inline constexpr std::size_t kLegalFormClassCount = 24;
inline constexpr auto kLegalFormClassStart =
    std::to_array<std::uint8_t>({0,  2,  4,  6,  8,  10, 12, 14, 16, 19, 24, 27, 30,
                                 32, 34, 37, 40, 42, 44, 46, 49, 52, 55, 57, 60});
static_assert(kLegalFormClassStart.size() == kLegalFormClassCount + 1);
static_assert(kLegalForms.size() == 60);
static_assert(kLegalFormClassStart.back() == kLegalForms.size());
static_assert([] {
  for (std::size_t c = 0; c < kLegalFormClassCount; ++c) {
    const std::size_t size = kLegalFormClassStart[c + 1] - kLegalFormClassStart[c];
    if (size < 2 || size > 5) return false;
  }
  return true;
}());

// Punctuated suffixes, matched at the end of the raw value with ASCII letters compared
// case-insensitively and every other byte exactly ("ş" U+015F and "Ş" U+015E are therefore
// both listed), and the token sequences they expand to.
struct PunctuatedLegalSuffix {
  std::span<const std::string_view> forms;
  std::span<const std::string_view> expansions;
};
inline constexpr auto kAktieselskabForms = std::to_array<std::string_view>({"a/s"});
static_assert(kAktieselskabForms.size() == 1);
inline constexpr auto kAktieselskabExpansions = std::to_array<std::string_view>({"aktieselskab"});
static_assert(kAktieselskabExpansions.size() == 1);
inline constexpr auto kAnonimSirketForms =
    std::to_array<std::string_view>({"a.\u015F.", "a.\u015F", "A.\u015E.", "A.\u015E"});
static_assert(kAnonimSirketForms.size() == 4);
inline constexpr auto kAnonimSirketExpansions =
    std::to_array<std::string_view>({"anonim sirket", "anonim sirketi"});
static_assert(kAnonimSirketExpansions.size() == 2);
inline constexpr auto kAkciovaSpolecnostForms = std::to_array<std::string_view>({"a.s.", "a.s"});
static_assert(kAkciovaSpolecnostForms.size() == 2);
inline constexpr auto kAkciovaSpolecnostExpansions =
    std::to_array<std::string_view>({"akciova spolecnost"});
static_assert(kAkciovaSpolecnostExpansions.size() == 1);
inline constexpr auto kSocietaPerAzioniForms =
    std::to_array<std::string_view>({"S.p.A.", "S.p.A", "s.p.a.", "s.p.a"});
static_assert(kSocietaPerAzioniForms.size() == 4);
inline constexpr auto kSocietaPerAzioniExpansions =
    std::to_array<std::string_view>({"spa", "societa per azioni"});
static_assert(kSocietaPerAzioniExpansions.size() == 2);
inline constexpr auto kPunctuatedLegalSuffixes = std::to_array<PunctuatedLegalSuffix>({
    {kAktieselskabForms, kAktieselskabExpansions},
    {kAnonimSirketForms, kAnonimSirketExpansions},
    {kAkciovaSpolecnostForms, kAkciovaSpolecnostExpansions},
    {kSocietaPerAzioniForms, kSocietaPerAzioniExpansions},
});
static_assert(kPunctuatedLegalSuffixes.size() == 4);

// Tokens that carry no meaning by themselves in a name (see is_legal_or_stop_token).
inline constexpr auto kLegalOrStopTokens = std::to_array<std::string_view>(
    {"a", "co", "sa", "se", "and", "inc", "ltd", "llc", "plc", "the", "corp", "group", "company",
     "limited", "corporation", "incorporated"});
static_assert(kLegalOrStopTokens.size() == 16);

// The most legal-form combinations one respelling forms (a deliberate bound: docs/design.md,
// item 2). Every class has two to five forms, so three legal forms give at most 5^3 = 125
// combinations and any realistic name (up to three legal forms) is never cut. The trailing-form
// search stops before a class whose forms would take the product above the cap; the remaining legal
// forms stay part of the stem, unless the text consists of legal forms only, which gives nothing as
// it would without the cap. This also bounds the depth of the product to 6 classes (2^7 > 125).
inline constexpr std::size_t kMaxLegalFormCombinations = 125;

// Variant texts gathered by the variant functions. Duplicates and the excluded text are
// removed once, when the sorted list is taken; for the handful of texts one value gives this
// costs less than hashing every insertion, and the result is the same.
class VariantSet {
 public:
  void insert(std::string text) { items_.push_back(std::move(text)); }
  bool empty() const noexcept { return items_.empty(); }
  // The distinct members other than `excluded`, sorted ascending byte-wise; leaves the set empty.
  std::vector<std::string> take_sorted(std::string_view excluded);

 private:
  std::vector<std::string> items_;
};

// Sorted (byte-wise), distinct, normalised respellings of the value's legal forms, without the
// normal form of `text` itself. Empty when no legal form was recognised.
std::vector<std::string> legal_form_variants(std::string_view text);
// The same, from the value's forms (value_forms).
std::vector<std::string> legal_form_variants(const ValueForms& forms);

// Adds to `variants` every respelling of the legal forms at the end of the normalised `text`,
// except `text` itself. Adds nothing when the text has no trailing legal form or consists of
// legal forms only.
void respell_trailing_legal_forms(std::string_view text, VariantSet& variants);
// The same, for a text whose tokens are `tokens` (detail::split_tokens(text)).
void respell_trailing_legal_forms(std::span<const std::string_view> tokens, std::string_view text,
                                  VariantSet& variants);

// The fixed parts of one product: the tokens of the text, the stem length (tokens[0..stem_end)
// precede the legal forms), the excluded text and the set that receives the combinations.
struct LegalFormExpansion {
  std::span<const std::string_view> tokens;
  std::size_t stem_end = 0;
  std::string_view excluded;
  VariantSet* variants = nullptr;
};

// One step of the product: tries every form of class classes[depth] in table order, with the
// leftmost class varying slowest; at full depth emits the stem followed by the chosen forms,
// and again without a leading "the" when the text starts with one. `chosen` holds one form per
// filled depth and is restored before returning.
void expand_legal_form_variants(std::span<const std::uint8_t> classes, std::size_t depth,
                                std::vector<std::string_view>& chosen,
                                const LegalFormExpansion& context);

// Adds tokens[start..end) followed by the chosen forms, joined with single spaces, unless the
// result equals `excluded`. Does nothing when start is not below end.
void emit_legal_form_combination(std::span<const std::string_view> tokens, std::size_t start,
                                 std::size_t end, std::span<const std::string_view> chosen,
                                 std::string_view excluded, VariantSet& variants);

// True exactly for the tokens of kLegalOrStopTokens, compared byte for byte.
bool is_legal_or_stop_token(std::string_view token) noexcept;

}  // namespace vk
