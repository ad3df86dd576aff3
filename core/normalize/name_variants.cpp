/*
 * Derives alias strings from a name value: each parenthesised piece, and the text on either side
 * of each doing-business-as phrase. Every candidate goes through insert_variant, which drops it
 * when it equals the value's normal form or fails is_meaningful with the matching pass-over test,
 * and which also adds its join_leading_initials form. Candidates gather in a VariantSet, whose
 * take_sorted gives each list, and name_variants merges the two lists. Phrase tokens and their
 * first bytes are tabled at compile time, so the per-token scan in split_dba_phrases stays cheap.
 */
#include "core/normalize/name_variants.hpp"

#include <algorithm>

#include "core/base/ascii.hpp"
#include "core/base/utf8.hpp"
#include "core/normalize/key_variants.hpp"
#include "core/normalize/normalize.hpp"
#include "core/normalize/punctuation_variants.hpp"

namespace vk {
namespace {

// Each phrase of kDbaPhrases split into its tokens once, at compile time.
struct SplitPhrase {
  std::array<std::string_view, 3> tokens{};
  std::size_t count = 0;
};

// Splits on single spaces and takes the last token too, because the loop runs while begin <= size.
// For "d b a" it takes "d" at begin 0, "b" at begin 2 and "a" at begin 4, then begin 6 ends the
// loop with count 3. Three slots fit the longest phrases.
constexpr std::array<SplitPhrase, kDbaPhrases.size()> kSplitDbaPhrases = [] {
  std::array<SplitPhrase, kDbaPhrases.size()> split{};
  for (std::size_t r = 0; r < kDbaPhrases.size(); ++r) {
    const std::string_view phrase = kDbaPhrases[r];
    std::size_t begin = 0;
    while (begin <= phrase.size()) {
      std::size_t space = phrase.find(' ', begin);
      if (space == std::string_view::npos) space = phrase.size();
      split[r].tokens[split[r].count++] = phrase.substr(begin, space - begin);
      begin = space + 1;
    }
  }
  return split;
}();

// The first bytes of the phrases: a token starting with any other byte starts no phrase, which
// is the answer for almost every token.
constexpr std::array<bool, 256> kDbaPhraseLeadBytes = [] {
  std::array<bool, 256> lead{};
  for (std::string_view phrase : kDbaPhrases) lead[static_cast<unsigned char>(phrase[0])] = true;
  return lead;
}();

bool is_dba_filler_word(std::string_view token) {
  return std::find(kDbaFillerWords.begin(), kDbaFillerWords.end(), token) != kDbaFillerWords.end();
}

// Counts tokens and keeps the first one that pass_over rejects. Such a token plus a second token
// of any kind is enough. Otherwise the lone kept token must hold a digit, have more than two
// characters or hold a non-ASCII byte. So "inc ab" passes at its second token, "ab" alone fails,
// and text whose every token is passed over fails.
template <class PassOver>
bool is_meaningful(std::string_view text, PassOver pass_over) {
  std::string_view found;
  std::size_t count = 0;
  detail::TokenCursor cursor(text);
  for (std::string_view token = cursor.next(); !token.empty(); token = cursor.next()) {
    ++count;
    if (found.empty() && !pass_over(token)) found = token;
    if (!found.empty() && count >= 2) return true;
  }
  if (found.empty()) return false;
  if (std::any_of(found.begin(), found.end(), is_ascii_digit)) return true;
  if (utf8_length(found) > 2) return true;
  return !is_ascii(found);
}

// Whether the phrase equals tokens[i .. i + its token count).
bool phrase_matches(const SplitPhrase& phrase, std::span<const std::string_view> tokens,
                    std::size_t i) {
  // Compares against the remaining length, with i below tokens.size() from the caller, so a phrase
  // longer than what is left is rejected without forming i + count.
  if (phrase.count > tokens.size() - i) return false;
  for (std::size_t k = 0; k < phrase.count; ++k)
    if (phrase.tokens[k] != tokens[i + k]) return false;
  return true;
}

template <class Meaningful>
void insert_variant(std::string_view candidate, std::string_view normal_form, VariantSet& variants,
                    Meaningful meaningful) {
  if (candidate == normal_form || !meaningful(candidate)) return;
  variants.insert(std::string(candidate));
  if (auto joined = join_leading_initials(candidate))
    if (*joined != normal_form && meaningful(*joined)) variants.insert(std::move(*joined));
}

std::string join_tokens(std::span<const std::string_view> tokens) {
  std::string out;
  for (std::string_view token : tokens) {
    if (!out.empty()) out.push_back(' ');
    out.append(token);
  }
  return out;
}

}  // namespace

bool is_meaningful_alias_text(std::string_view text) {
  return is_meaningful(text, is_legal_or_stop_token);
}

bool is_meaningful_dba_text(std::string_view text) {
  return is_meaningful(text, [](std::string_view token) {
    return is_legal_or_stop_token(token) || is_dba_filler_word(token);
  });
}

void insert_alias_variant(std::string_view candidate, std::string_view normal_form,
                          VariantSet& variants) {
  insert_variant(candidate, normal_form, variants, is_meaningful_alias_text);
}

void insert_dba_variant(std::string_view candidate, std::string_view normal_form,
                        VariantSet& variants) {
  insert_variant(candidate, normal_form, variants, is_meaningful_dba_text);
}

std::optional<std::string> join_leading_initials(std::string_view text) {
  detail::TokenCursor cursor(text);
  std::array<char, 4> letters{};
  std::size_t count = 0;
  std::string_view token = cursor.next();
  // Collects at most four leading one-letter ASCII tokens. "a b c d e corp" stops with "e" still
  // in `token`, giving "abcd e corp".
  while (count < letters.size() && token.size() == 1 && is_ascii_letter(token[0])) {
    letters[count++] = token[0];
    token = cursor.next();
  }
  // `token` is the first token after the letters: with at least two letters before it the
  // text has the 3 tokens needed, and without it the text is letters only.
  if (count < 2 || token.empty()) return std::nullopt;
  std::string out(letters.data(), count);
  out.reserve(text.size());
  // Uses a fresh cursor because the first one has already consumed `token`. Skipping the letters
  // then copies every later token, `token` included, each after a single space.
  detail::TokenCursor rest(text);
  for (std::size_t i = 0; i < count; ++i) rest.next();
  for (std::string_view t = rest.next(); !t.empty(); t = rest.next()) {
    out.push_back(' ');
    out.append(t);
  }
  return out;
}

namespace {

// value_alias_variants of a value with these parenthesised pieces and this normal form.
std::vector<std::string> piece_variants(const std::vector<std::string>& pieces,
                                        std::string_view normal_form) {
  VariantSet variants;
  for (const std::string& piece : pieces) {
    // Each piece is normalised on its own and its variant forms are derived from that, while every
    // insert is checked against the whole value's normal form.
    const std::string piece_form = normalize_text(piece);
    const ValueForms forms = value_forms(piece, piece_form);
    insert_alias_variant(piece_form, normal_form, variants);
    for (const auto* variant :
         {&forms.apostrophe_dropped, &forms.punctuation_joined, &forms.ampersand_to_and})
      if (*variant) insert_alias_variant(**variant, normal_form, variants);
    for (const std::string& member : legal_form_variants(forms))
      insert_alias_variant(member, normal_form, variants);
  }
  return variants.take_sorted(normal_form);
}

}  // namespace

std::vector<std::string> value_alias_variants(std::string_view text) {
  const auto pieces = parenthetical_variants(text);
  // A value with no usable parenthesised group yields no aliases at all.
  if (!pieces) return {};
  return piece_variants(*pieces, normalize_text(text));
}

std::vector<std::string> value_alias_variants(const ValueForms& forms) {
  const auto pieces = parenthetical_variants(forms.text);
  if (!pieces) return {};
  return piece_variants(*pieces, forms.normal_form);
}

void add_dba_side(std::span<const std::string_view> tokens, std::size_t start, std::size_t end,
                  std::string_view normal_form, VariantSet& variants) {
  if (start >= end) return;
  // A side that starts with "the" and holds more tokens is added twice, so "the quick mart" is
  // also added as "quick mart".
  const std::size_t last_start = tokens[start] == "the" && start + 1 < end ? start + 1 : start;
  for (std::size_t from = start; from <= last_start; ++from) {
    const std::string side = join_tokens(tokens.subspan(from, end - from));
    insert_dba_variant(side, normal_form, variants);
    for (const std::string& member : legal_form_variants(side))
      insert_dba_variant(member, normal_form, variants);
  }
}

std::vector<std::string> split_dba_phrases(std::string_view text) {
  const std::string normal_form = normalize_text(text);
  return split_dba_phrases(value_forms_without_variants(text, normal_form));
}

std::vector<std::string> split_dba_phrases(const ValueForms& forms) {
  const std::string_view normal_form = forms.normal_form;
  const detail::TokenList& tokens = forms.tokens;
  const std::size_t count = tokens.size();
  // Three tokens are the fewest that can put a phrase between two non-empty sides, as in "a dba
  // b".
  if (count <= 2) return {};
  VariantSet variants;
  std::size_t splits = 0;
  for (std::size_t i = 0; i < count && splits < kMaxDbaSplits; ++i) {
    if (!kDbaPhraseLeadBytes[static_cast<unsigned char>(tokens[i][0])]) continue;
    // Only the first phrase in table order that matches at i is used, so the longer phrase wins.
    // Positions inside a matched phrase are still scanned, and each match counts toward
    // kMaxDbaSplits. For "acme dba quick mart", the match at i = 1 gives the sides "acme" and
    // "quick mart".
    for (const SplitPhrase& phrase : kSplitDbaPhrases) {
      const std::size_t m = phrase.count;
      if (!phrase_matches(phrase, {tokens.data(), count}, i)) continue;
      // An empty side, from a phrase at either end, returns at once in add_dba_side.
      add_dba_side({tokens.data(), count}, 0, i, normal_form, variants);
      add_dba_side({tokens.data(), count}, i + m, count, normal_form, variants);
      ++splits;
      break;
    }
  }
  return variants.take_sorted(normal_form);
}

std::vector<std::string> name_variants(std::string_view text) {
  std::vector<std::string> aliases = value_alias_variants(text);
  std::vector<std::string> sides = split_dba_phrases(text);
  std::vector<std::string> all;
  all.reserve(aliases.size() + sides.size());
  // set_union needs both lists sorted in the same byte-wise order, and it writes a string found in
  // both lists only once.
  std::set_union(std::make_move_iterator(aliases.begin()), std::make_move_iterator(aliases.end()),
                 std::make_move_iterator(sides.begin()), std::make_move_iterator(sides.end()),
                 std::back_inserter(all));
  return all;
}

}  // namespace vk
