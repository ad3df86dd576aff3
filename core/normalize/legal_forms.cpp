/*
 * Finds legal forms at the end of a name and produces every respelling of them. The normalised
 * tokens are matched from the end against kSplitForms, taking the longest form each time, and the
 * classes found drive a recursive product that emits the stem followed by one form per class into
 * a VariantSet. legal_form_variants also matches the punctuated suffixes on the raw text, whose
 * punctuation normalisation would split, and repeats the trailing search on the apostrophe,
 * punctuation and ampersand variants. Duplicates and the normal form are removed only once, when
 * the sorted list is taken.
 */
#include "core/normalize/legal_forms.hpp"

#include <algorithm>
#include <optional>

#include "core/base/ascii.hpp"
#include "core/base/utf8.hpp"
#include "core/normalize/key_variants.hpp"
#include "core/normalize/normalize.hpp"
#include "core/normalize/punctuation_variants.hpp"
#include "core/normalize/trim.hpp"

namespace vk {
namespace {

using detail::split_tokens;
using detail::TokenList;

// Each form of kLegalForms split into its tokens once, at compile time.
struct SplitForm {
  // Six slots: the longest form, "sociedad anonima bursatil de capital variable", has six tokens.
  std::array<std::string_view, 6> tokens{};
  std::size_t count = 0;
};

constexpr std::array<SplitForm, kLegalForms.size()> kSplitForms = [] {
  std::array<SplitForm, kLegalForms.size()> split{};
  for (std::size_t f = 0; f < kLegalForms.size(); ++f) {
    const std::string_view form = kLegalForms[f];
    std::size_t begin = 0;
    // "<=" takes the token after the last space: for "s a de c v" the final pass finds no space,
    // takes "v", and sets begin past the end.
    while (begin <= form.size()) {
      std::size_t space = form.find(' ', begin);
      if (space == std::string_view::npos) space = form.size();
      split[f].tokens[split[f].count++] = form.substr(begin, space - begin);
      begin = space + 1;
    }
  }
  return split;
}();

// The first bytes of the forms' last tokens: a text whose last token starts with any other
// byte ends with no form, which is the answer for most names.
constexpr std::array<bool, 256> kLastTokenLeadBytes = [] {
  std::array<bool, 256> lead{};
  for (const SplitForm& form : kSplitForms)
    lead[static_cast<unsigned char>(form.tokens[form.count - 1][0])] = true;
  return lead;
}();

// Whether the form equals tokens[end - m .. end), m its token count and at most end. Compared
// from the last token, which rejects almost every form at once.
bool form_matches(const SplitForm& form, std::span<const std::string_view> tokens,
                  std::size_t end) {
  for (std::size_t k = 1; k <= form.count; ++k)
    if (form.tokens[form.count - k] != tokens[end - k]) return false;
  return true;
}

struct TrailingForm {
  std::uint8_t legal_class = 0;
  std::size_t length = 0;
};

// The longest form of any class that ends tokens[0..end); among forms of equal length the
// lowest class and then the earliest form in it.
std::optional<TrailingForm> longest_trailing_form(std::span<const std::string_view> tokens,
                                                  std::size_t end) {
  std::optional<TrailingForm> best;
  // Quick reject: in "acme widgets" the last token starts with 'w', which begins no form's last
  // token.
  if (end == 0 || !kLastTokenLeadBytes[static_cast<unsigned char>(tokens[end - 1][0])]) return best;
  for (std::size_t c = 0; c < kLegalFormClassCount; ++c) {
    for (std::size_t f = kLegalFormClassStart[c]; f < kLegalFormClassStart[c + 1]; ++f) {
      const std::size_t m = kSplitForms[f].count;
      // Only a strictly longer form replaces the best, and classes are scanned in order, so ties
      // keep the lowest class. For "foo pty ltd", "ltd" (class 3, length 1) is replaced by "pty
      // ltd" (class 23, length 2).
      if (m > end || (best && m <= best->length)) continue;
      if (form_matches(kSplitForms[f], tokens, end))
        best = TrailingForm{static_cast<std::uint8_t>(c), m};
    }
  }
  return best;
}

inline std::size_t class_size(std::uint8_t legal_class) {
  return kLegalFormClassStart[legal_class + 1] - kLegalFormClassStart[legal_class];
}

inline bool ascii_equal_ignoring_case(char a, char b) {
  return ascii_lower(a) == ascii_lower(b);
}

// Where `t` ends with the punctuated form: the form's bytes with ASCII letters compared
// case-insensitively (only letters fold, so other bytes compare exactly), beginning on a
// character boundary and either at the start of `t` or after a White_Space character. Returns
// the byte offset of the form in `t`.
std::optional<std::size_t> punctuated_suffix_at(std::string_view t, std::string_view form) {
  if (form.size() > t.size()) return std::nullopt;
  const std::size_t at = t.size() - form.size();
  for (std::size_t i = 0; i < form.size(); ++i)
    if (!ascii_equal_ignoring_case(t[at + i], form[i])) return std::nullopt;
  if ((static_cast<unsigned char>(t[at]) & 0xC0) == 0x80) return std::nullopt;
  if (at == 0) return at;
  // Walks back over continuation bytes to the start of the character before the form;
  // white_space_at must then end exactly at the form. So "Foo A/S" matches and "FooA/S" does not.
  std::size_t start = at - 1;
  while (start > 0 && (static_cast<unsigned char>(t[start]) & 0xC0) == 0x80) --start;
  std::size_t i = start;
  if (!detail::white_space_at(t, i) || i != at) return std::nullopt;
  return at;
}

void append_joined(std::string& out, std::string_view piece) {
  if (!out.empty()) out.push_back(' ');
  out.append(piece);
}

}  // namespace

std::vector<std::string> VariantSet::take_sorted(std::string_view excluded) {
  // Moving out and then clearing leaves items_ empty and usable for further inserts.
  std::vector<std::string> items = std::move(items_);
  items_.clear();
  std::erase(items, excluded);
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
  return items;
}

bool is_legal_or_stop_token(std::string_view token) noexcept {
  return std::find(kLegalOrStopTokens.begin(), kLegalOrStopTokens.end(), token) !=
         kLegalOrStopTokens.end();
}

void emit_legal_form_combination(std::span<const std::string_view> tokens, std::size_t start,
                                 std::size_t end, std::span<const std::string_view> chosen,
                                 std::string_view excluded, VariantSet& variants) {
  // An empty stem gives no variant, so a bare legal form is never respelled on its own.
  if (start >= end) return;
  std::size_t size = 0;
  for (std::size_t i = start; i < end; ++i) size += tokens[i].size() + 1;
  for (std::string_view form : chosen) size += form.size() + 1;
  std::string combination;
  combination.reserve(size);
  for (std::size_t i = start; i < end; ++i) append_joined(combination, tokens[i]);
  for (std::string_view form : chosen) append_joined(combination, form);
  if (combination != excluded) variants.insert(std::move(combination));
}

void expand_legal_form_variants(std::span<const std::uint8_t> classes, std::size_t depth,
                                std::vector<std::string_view>& chosen,
                                const LegalFormExpansion& context) {
  if (depth == classes.size()) {
    emit_legal_form_combination(context.tokens, 0, context.stem_end, chosen, context.excluded,
                                *context.variants);
    // The variant without the leading "the" is emitted for every combination, the one equal to the
    // text included, since only the full text is excluded.
    if (!context.tokens.empty() && context.tokens[0] == "the")
      emit_legal_form_combination(context.tokens, 1, context.stem_end, chosen, context.excluded,
                                  *context.variants);
    return;
  }
  const std::uint8_t legal_class = classes[depth];
  for (std::size_t f = kLegalFormClassStart[legal_class]; f < kLegalFormClassStart[legal_class + 1];
       ++f) {
    chosen.push_back(kLegalForms[f]);
    expand_legal_form_variants(classes, depth + 1, chosen, context);
    chosen.pop_back();
  }
}

void respell_trailing_legal_forms(std::string_view text, VariantSet& variants) {
  respell_trailing_legal_forms(split_tokens(text), text, variants);
}

void respell_trailing_legal_forms(std::span<const std::string_view> tokens, std::string_view text,
                                  VariantSet& variants) {
  // Peels legal forms from the end, one class per step, until no form ends tokens[0..end).
  std::size_t end = tokens.size();
  // At most log2(kMaxLegalFormCombinations) classes fit under the cap, since each has >= 2 forms.
  std::array<std::uint8_t, 8> found{};
  std::size_t found_count = 0;
  std::size_t combinations = 1;
  bool capped = false;
  while (end > 0) {
    const auto form = longest_trailing_form({tokens.data(), tokens.size()}, end);
    if (!form) break;
    // For "x ltd inc", "inc" (class 0, 2 forms) makes 2 combinations and "ltd" (class 3) makes 4.
    // That gives "x ltd inc", "x ltd incorporated", "x limited inc" and "x limited incorporated",
    // less the text itself.
    const std::size_t widened = combinations * class_size(form->legal_class);
    if (widened > kMaxLegalFormCombinations || found_count == found.size()) {
      capped = true;
      break;
    }
    combinations = widened;
    found[found_count++] = form->legal_class;
    end -= form->length;
  }
  // end == 0 means the text is legal forms only, such as "inc", which gives nothing.
  if (found_count == 0 || end == 0) return;
  if (capped) {
    // The cap bounds the product, not the search: a text of legal forms only has no stem.
    std::size_t rest = end;
    while (rest > 0) {
      const auto form = longest_trailing_form({tokens.data(), tokens.size()}, rest);
      if (!form) break;
      rest -= form->length;
    }
    if (rest == 0) return;
  }
  // found was filled from the end backward; reversing puts the classes in text order, so the
  // leftmost varies slowest.
  std::reverse(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(found_count));
  std::vector<std::string_view> chosen;
  chosen.reserve(found_count);
  const LegalFormExpansion context{std::span<const std::string_view>(tokens.data(), tokens.size()),
                                   end, text, &variants};
  expand_legal_form_variants(std::span<const std::uint8_t>(found.data(), found_count), 0, chosen,
                             context);
}

std::vector<std::string> legal_form_variants(std::string_view text) {
  const std::string normal_form = normalize_text(text);
  return legal_form_variants(value_forms(text, normal_form));
}

std::vector<std::string> legal_form_variants(const ValueForms& forms) {
  const std::string_view text = forms.text;
  const std::string_view normal_form = forms.normal_form;
  VariantSet variants;
  respell_trailing_legal_forms(forms.tokens, normal_form, variants);

  // Trimming lets "Foo A/S " match like "Foo A/S".
  const std::string_view trimmed = trim_trailing_white_space(text);
  for (const PunctuatedLegalSuffix& row : kPunctuatedLegalSuffixes) {
    std::optional<std::size_t> at;
    for (std::string_view form : row.forms)
      if ((at = punctuated_suffix_at(trimmed, form))) break;
    if (!at) continue;
    const std::string prefix = normalize_text(trimmed.substr(0, *at));
    const std::string_view stem = trim_trailing_white_space(prefix);
    if (stem.empty()) continue;
    const TokenList tokens = split_tokens(stem);
    // "the" is an optional prefix only with at least 2 tokens, so a stem of "the" alone keeps it.
    const std::size_t first_start = tokens.size() >= 2 && tokens[0] == "the" ? 1 : 0;
    for (std::string_view expansion : row.expansions) {
      for (std::size_t start = 0; start <= first_start; ++start) {
        std::string combination;
        for (std::size_t i = start; i < tokens.size(); ++i) append_joined(combination, tokens[i]);
        append_joined(combination, expansion);
        // A combination that also comes from the token respelling is a duplicate here and is
        // removed by take_sorted.
        if (combination != normal_form) variants.insert(std::move(combination));
      }
    }
  }

  for (const auto* variant :
       {&forms.apostrophe_dropped, &forms.punctuation_joined, &forms.ampersand_to_and})
    if (*variant) respell_trailing_legal_forms(**variant, variants);

  return variants.take_sorted(normal_form);
}

}  // namespace vk
