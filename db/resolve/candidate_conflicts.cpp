#include "db/resolve/candidate_conflicts.hpp"

#include <algorithm>
#include <cstddef>
#include <tuple>

#include "core/base/ascii.hpp"
#include "core/base/hash_table.hpp"
#include "core/base/sort_distinct.hpp"
#include "core/base/utf8.hpp"
#include "core/index/postings.hpp"
#include "core/normalize/frequent_words.hpp"
#include "core/normalize/function_words.hpp"
#include "core/normalize/identifier.hpp"
#include "core/normalize/key_variants.hpp"
#include "core/normalize/normalize.hpp"
#include "core/normalize/qualifier_numbers.hpp"
#include "core/normalize/word_forms.hpp"
#include "core/scoring/abbreviations.hpp"
#include "core/scoring/evidence_words.hpp"
#include "core/unicode/unicode.hpp"
#include "db/profile/word_lists.hpp"
#include "db/resolve/catalog_text.hpp"
#include "db/resolve/long_values.hpp"

namespace vk::db {
namespace {

constexpr auto kEntityNameKindWords = std::to_array<std::string_view>(
    {"name", "team", "fund", "item", "plan", "venue", "vendor", "player", "module", "company",
     "account", "product", "service", "package", "customer", "facility", "offering", "opponent",
     "procedure"});
static_assert(kEntityNameKindWords.size() == 19);

constexpr auto kLocationKindWords = std::to_array<std::string_view>(
    {"city", "town", "state", "nation", "region", "county", "market", "locale", "country",
     "address", "location", "province", "district", "territory"});
static_assert(kLocationKindWords.size() == 14);

constexpr auto kCategoryKindWords = std::to_array<std::string_view>(
    {"type", "tier", "class", "status", "sector", "category", "industry"});
static_assert(kCategoryKindWords.size() == 7);

constexpr auto kCodeKindWords =
    std::to_array<std::string_view>({"code", "abbr", "ticker", "symbol", "abbrev", "identifier"});
static_assert(kCodeKindWords.size() == 6);

bool is_stop_word(std::string_view token) noexcept {
  return is_one_of(token, kConflictStopWords);
}

bool is_significant(std::string_view token) {
  if (utf8_length(token) < 3 && !is_one_of(token, kShortSignificantTokens)) return false;
  return !is_stop_word(token);
}

std::vector<std::string> owned(const std::vector<std::string_view>& views) {
  return {views.begin(), views.end()};
}

bool contains(const std::vector<std::string_view>& tokens, std::string_view token) noexcept {
  return std::find(tokens.begin(), tokens.end(), token) != tokens.end();
}

// numeric_token_conflict of the context (which has digits) and a candidate: the candidate has
// digit runs and none of them, without leading zeros, is one of the context's.
bool numeric_conflict(const ConflictContext& context, std::string_view value_norm) {
  const std::vector<std::string> runs = digit_runs(value_norm);
  if (runs.empty()) return false;
  return std::none_of(runs.begin(), runs.end(), [&](const std::string& run) {
    return context.numbers.contains(lookup_key(detail::without_leading_zeros(run)));
  });
}

// numeric_conflict over a long value's numbers: it has some, and none is the context's (so no
// number of the context is one of them).
bool numeric_conflict(const ConflictContext& context, const LongValue& value) {
  if (!value.evidence.has_numbers()) return false;
  return std::none_of(context.numbers.begin(), context.numbers.end(),
                      [&](const std::string& number) { return value.evidence.has_number(number); });
}

// The leading-zero test of a Code field over a long value: a digit run of the value that is,
// without leading zeros, one of the context's runs that begin with "0" must come with each of
// those runs as written.
bool zero_run_conflict(const ConflictContext& context, const LongValue& value) {
  for (const auto& [number, runs] : context.zero_runs) {
    if (!value.evidence.has_number(number)) continue;
    for (const std::string& run : runs) {
      if (!std::binary_search(value.digit_runs.begin(), value.digit_runs.end(), run)) return true;
    }
  }
  return false;
}

// qualifier_number_mismatch of the context and a candidate's pairs: some qualifier word of the
// candidate's pairs takes another number in the context's pairs.
// A qualifier word of the candidate carries another number in the context: in a whole text any
// other; in a span of a sentence, which may name several values, none of the candidate's ('Tower 1
// Level 2' and 'Tower 2 Level 3' of 'tower 1 level 2 and tower 2 level 3'), nor does the sentence
// write the candidate's under a word that names the qualifier word ('lvl 29').
bool qualifier_mismatch(const ConflictContext& context, const std::vector<QualifierNumber>& pairs,
                        TextScope scope) {
  for (const QualifierNumber& q : pairs) {
    const auto it = context.pair_numbers.find(q.word);
    if (it == context.pair_numbers.end()) continue;
    const std::vector<std::string>& numbers = it->second;
    if (scope == TextScope::kSpan) {
      if (std::find(numbers.begin(), numbers.end(), q.number) != numbers.end()) continue;
      // Or under the word shortened: 'lvl 29' of 'tower 8, level 20 a and lvl 29 in tower 8'.
      const auto over = context.words_over_numbers.find(q.number);
      if (over == context.words_over_numbers.end() ||
          std::none_of(over->second.begin(), over->second.end(),
                       [&](const std::string& w) { return names_part_word(w, q.word); })) {
        return true;
      }
      continue;
    }
    for (const std::string& number : numbers) {
      if (number != q.number) return true;
    }
  }
  return false;
}

// The numbers that no qualifier word takes, of the context and of a candidate that holds
// qualifier pairs, both having some, share none (read_qualifier_numbers): 'tower 2 level 3' and
// 'level 3 tower 2' against 'Tower 1 Level 3'.
bool unpaired_mismatch(const ConflictContext& context, const std::vector<QualifierNumber>& pairs,
                       std::span<const std::string> unpaired) {
  const std::vector<std::string>& own = context.query.unpaired_numbers;
  if (own.empty() || pairs.empty() || unpaired.empty()) return false;
  return std::none_of(unpaired.begin(), unpaired.end(), [&](const std::string& number) {
    return std::binary_search(own.begin(), own.end(), number);
  });
}

// A pair of a candidate is led in the context by numbers of which the candidate holds none as a
// number of its own: 'gate 13 level 2' against 'Stage 3 Level 2' and 'Tower 1 Level 2'.
bool lead_mismatch(const ConflictContext& context, const std::vector<QualifierNumber>& pairs,
                   std::span<const std::string> unpaired) {
  if (context.pair_leads.empty()) return false;
  for (const QualifierNumber& q : pairs) {
    const auto it = context.pair_leads.find(q.word + ' ' + q.number);
    if (it == context.pair_leads.end()) continue;
    const std::vector<std::string>& leads = it->second;
    if (std::none_of(unpaired.begin(), unpaired.end(), [&](const std::string& number) {
          return std::binary_search(leads.begin(), leads.end(), number);
        })) {
      return true;
    }
  }
  return false;
}

// bare_qualifier_conflict of the context and a candidate: the candidate is one token whose
// qualifier word the context pairs with a number.
bool bare_qualifier(const ConflictContext& context, std::string_view value_norm) {
  const std::vector<std::string_view> tokens = unicode::whitespace_tokens(value_norm);
  if (tokens.size() != 1) return false;
  const std::optional<std::string_view> word = canonical_qualifier_word(tokens[0]);
  return word && context.pair_numbers.contains(lookup_key(*word));
}

// The designator test of a candidate: every designator of the context, or in a span search the
// sentence's designators about the candidate (span_designator_conflict).
// A whole text writes a word that leads a number, and the value writes that word before numbers
// of which the text writes none under it: 'Tower 7A' for 'flt 7a and tower 12', whose tower is
// 12 (ConflictContext::numbers_under_words). A span is judged by its sentence's groups instead.
bool part_number_conflict(const ConflictContext& context,
                          std::span<const std::pair<std::string_view, std::string_view>> parts) {
  for (std::size_t i = 0; i < parts.size();) {
    std::size_t end = i + 1;
    while (end < parts.size() && parts[end].first == parts[i].first) ++end;
    const auto it = context.numbers_under_words.find(lookup_key(parts[i].first));
    if (it != context.numbers_under_words.end()) {
      bool numbers = false;
      bool held = false;
      for (std::size_t k = i; k < end; ++k) {
        const std::string_view follower = parts[k].second;
        if (follower.empty() || !is_ascii_digit(follower[0])) continue;
        numbers = true;
        held = held || std::binary_search(it->second.begin(), it->second.end(), follower);
      }
      if (numbers && !held) return true;
    }
    i = end;
  }
  return false;
}

bool designator_conflict(const ConflictText& text, std::string_view value_norm,
                         const LongValue* long_value) {
  const ConflictContext& context = *text.context;
  if (text.scope == TextScope::kSpan) {
    const SentenceParts& sentence = context.span_parts;
    return long_value != nullptr
               ? span_designator_conflict(sentence, text.under_span, long_value->evidence)
               : span_designator_conflict(sentence, text.under_span, value_norm);
  }
  if (!context.designator_test_live) return false;
  return long_value != nullptr ? meaningful_token_conflict(context.query, long_value->evidence)
                               : meaningful_token_conflict(context.query, value_norm);
}

}  // namespace

std::span<const std::string_view> uncovered_kind_words(SemanticType type) {
  switch (type) {
    case SemanticType::kEntityName:
      return kEntityNameKindWords;
    case SemanticType::kLocation:
      return kLocationKindWords;
    case SemanticType::kCategory:
      return kCategoryKindWords;
    case SemanticType::kCode:
      return kCodeKindWords;
    default:
      return {};
  }
}

std::vector<std::string_view> content_tokens(std::string_view normal_form) {
  std::vector<std::string_view> tokens = normal_form_tokens(normal_form);
  std::erase_if(tokens, [](std::string_view t) { return is_one_of(t, kArticles); });
  return tokens;
}

std::vector<std::string_view> sentence_word_tokens(std::string_view normal_form) {
  const std::vector<std::string_view> tokens = normal_form_tokens(normal_form);
  const auto letters_after_number = [&](std::size_t i) {
    return tokens[i].size() <= 2 && is_ascii_letters(tokens[i]) && i > 0 &&
           is_ascii_digits(tokens[i - 1]);
  };
  bool any = false;
  for (std::size_t i = 0; i < tokens.size() && !any; ++i) any = letters_after_number(i);
  if (!any) {
    std::vector<std::string_view> out = tokens;
    std::erase_if(out, [](std::string_view t) { return is_one_of(t, kArticles); });
    return out;
  }
  // The tokens of one or two letters that stand somewhere not right after a number.
  std::vector<std::string_view> words;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string_view t = tokens[i];
    if (t.size() <= 2 && is_ascii_letters(t) && !(i > 0 && is_ascii_digits(tokens[i - 1])))
      words.push_back(t);
  }
  sort_distinct(words);
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string_view t = tokens[i];
    if (is_one_of(t, kArticles)) continue;
    if (t.size() <= 2 && is_ascii_letters(t) && i > 0 && is_ascii_digits(tokens[i - 1]) &&
        !std::binary_search(words.begin(), words.end(), t)) {
      continue;
    }
    out.push_back(t);
  }
  return out;
}

bool is_short_letters(std::string_view token) noexcept {
  return token.size() <= 2 && is_ascii_letters(token);
}

bool sentence_word_covered(std::string_view word, const std::vector<std::string_view>& tokens) {
  const std::size_t chars = utf8_length(word);
  if (chars < 3) return contains(tokens, word);
  return std::any_of(tokens.begin(), tokens.end(), [&](std::string_view t) {
    if (!is_short_letters(t)) return covers_word(word, t);
    return chars == t.size() + 1 && word.starts_with(t);
  });
}

std::vector<std::string_view> significant_tokens(std::string_view normal_form) {
  std::vector<std::string_view> tokens = content_tokens(normal_form);
  std::erase_if(tokens, [](std::string_view t) { return !is_significant(t); });
  return tokens;
}

bool query_token_covered(std::string_view token, const std::vector<std::string_view>& value_tokens,
                         const std::vector<std::string_view>& alias_tokens) {
  if (utf8_length(token) < 3) return contains(value_tokens, token);
  for (std::string_view t : value_tokens) {
    if (covers_word(token, t)) return true;
  }
  for (std::string_view t : alias_tokens) {
    if (covers_word(token, t)) return true;
  }
  return false;
}

bool covers_word(std::string_view token, std::string_view value_token) {
  return utf8_length(value_token) > 1 ? names_similar(token, value_token) : token == value_token;
}

namespace {

// Calls visit(token, number) for each significant token of a normal form, in text order, with
// the number (without leading zeros) of the token right before it where it is ASCII letters and
// that token ASCII digits, and an empty number elsewhere. A value's designators end in ASCII
// letters, so no other token is covered by one.
template <class Visit>
void for_each_significant_token(std::string_view normal_form, Visit visit) {
  std::string_view before;
  for (const std::string_view t : normal_form_tokens(normal_form)) {
    if (!is_one_of(t, kArticles) && is_significant(t)) {
      const bool after_number = is_ascii_digits(before) && is_ascii_letters(t);
      visit(t, after_number ? detail::without_leading_zeros(before) : std::string_view());
    }
    before = t;
  }
}

}  // namespace

std::vector<PlacedToken> placed_significant_tokens(std::string_view normal_form) {
  std::vector<PlacedToken> out;
  for_each_significant_token(normal_form, [&](std::string_view t, std::string_view number) {
    PlacedToken& placed = out.emplace_back();
    placed.text = std::string(t);
    if (number.empty()) {
      placed.elsewhere = true;
    } else {
      placed.numbers_before.emplace_back(number);
    }
  });
  return out;
}

std::vector<PartLetter> part_letters(std::string_view text) {
  std::vector<PartLetter> out;
  HashSet<std::pair<std::string, std::string>> seen;
  const std::vector<std::string_view> tokens = unicode::whitespace_tokens(text);
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    // One ASCII letter and punctuation at most (read before the token is normalised); the word
    // before it letters alone.
    const std::string_view t = tokens[i];
    const std::string_view before = tokens[i - 1];
    if (t.size() > 4 || !is_ascii_letter(t[0]) || before.size() < 2 || !is_ascii_letters(before) ||
        std::any_of(t.begin() + 1, t.end(), [](char c) {
          return is_ascii_letter(c) || is_ascii_digit(c) || static_cast<unsigned char>(c) >= 0x80;
        })) {
      continue;
    }
    std::string letter = normalize_text(t);
    if (letter.size() != 1) continue;
    std::string word = normalize_text(before);
    if (is_function_word(word)) continue;
    if (seen.emplace(word, letter).second) out.push_back({std::move(word), std::move(letter)});
  }
  return out;
}

ConflictContext::ConflictContext(std::string_view context_text, const HeldLetter& held,
                                 const ValueWord& value_word, const HeldLetter& under_word,
                                 const ValueWord& written_word, LettersApart letters)
    : letters(letters),
      text(normalize_text(context_text)),
      query(text, DesignatorReading::kQuery, letters) {
  // The designator test asks whether the candidate matches every designator of the context, so
  // a repeated one adds nothing but a comparison per candidate; a long text may repeat one
  // thousands of times. One written again under other words is another ('4b' and 'fc 4b').
  {
    std::vector<NumberDesignator> distinct;
    std::vector<std::vector<std::string>> heads;
    HashSet<std::string> seen;
    for (std::size_t k = 0; k < query.designators.size(); ++k) {
      const NumberDesignator& d = query.designators[k];
      std::string key = d.prefix + ' ' + d.number + ' ' + d.suffix;
      for (const std::string& head : query.heads[k]) (key += ' ') += head;
      if (!seen.insert(std::move(key)).second) continue;
      distinct.push_back(d);
      heads.push_back(std::move(query.heads[k]));
    }
    query.designators = std::move(distinct);
    query.heads = std::move(heads);
  }
  numeric_test_live = !query.numbers.empty();
  designator_test_live = !query.designators.empty();
  // A text without digits has no designators, however they are read.
  if (numeric_test_live)
    span_parts =
        SentenceParts(sentence_designators(text, held, value_word, under_word, written_word));
  // Only a text with qualifier pairs asks which words lead a number (qualifier_mismatch).
  const bool words_over = !query.pairs.empty();
  for (const SentenceDesignator& d : span_parts.designators()) {
    if (d.word().empty()) continue;
    for (const std::string_view w : d.named_words())
      if (!w.empty()) numbers_under_words[std::string(w)].push_back(d.number());
    if (words_over) words_over_numbers[d.number()].push_back(d.word());
  }
  for (auto& [word, under] : numbers_under_words) sort_distinct(under);
  for (auto& [number, over] : words_over_numbers) sort_distinct(over);
  qualifier_test_live = !query.pairs.empty();
  numbers.insert(query.numbers.begin(), query.numbers.end());
  for (const QualifierNumber& pair : query.pairs) {
    std::vector<std::string>& seen = pair_numbers[pair.word];
    if (std::find(seen.begin(), seen.end(), pair.number) == seen.end()) {
      seen.push_back(pair.number);
    }
  }
  for (const LedPair& led : query.led_pairs)  // sorted, so each key's numbers ascend
    pair_leads[led.pair.word + ' ' + led.pair.number].push_back(led.number);
  for (std::string& run : digit_runs(text)) {
    if (run.size() < 2 || run[0] != '0') continue;
    std::vector<std::string>& runs = zero_runs[std::string(detail::without_leading_zeros(run))];
    if (std::find(runs.begin(), runs.end(), run) == runs.end()) runs.push_back(std::move(run));
  }
  part_letters = vk::db::part_letters(context_text);
  for (std::size_t j = 0; j < part_letters.size(); ++j)
    part_words[part_letters[j].word].letters.push_back(static_cast<std::uint32_t>(j));
  if (!part_words.empty()) {
    const std::vector<std::string_view> tokens = normal_form_tokens(text);
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
      const auto it = part_words.find(lookup_key(tokens[i]));
      if (it == part_words.end()) continue;
      if (const std::optional<std::string_view> f = part_follower(tokens[i + 1]))
        it->second.followers.emplace_back(*f);
    }
    for (auto& [word, part] : part_words) sort_distinct(part.followers);
  }
  parts_read = designator_test_live || !query.lettered.empty();
  if (parts_read) {
    for (const std::string_view t : normal_form_tokens(text)) {
      written_words.emplace(t);
      if (const std::optional<std::string> singular = part_word_singular(t))
        written_words.insert(*singular);
      if (const std::string_view less_s = less_final_s(t); !less_s.empty())
        written_words.emplace(less_s);
    }
    for (const LetteredNumber& n : query.lettered)
      written_letters.insert(n.number + ' ' + n.letters);
    // A frequent word names only itself ('part' of 'see part 4b of the lease' shortens no
    // 'Partition'), but for a function word, which is no part's word ('Of.' of 'wo ist Of. 29 c'
    // shortens 'Office').
    for (const auto& [word, follower] : value_parts(text)) {
      if (word.size() < 2 || (!is_ascii_digit(follower[0]) && follower.size() != 1)) continue;
      const std::optional<std::string> singular = part_word_singular(word);
      if (!is_function_word(word) &&
          (is_frequent_word(word) || (singular && is_frequent_word(*singular)))) {
        continue;
      }
      part_abbreviations.add(word, 0);
      if (singular && singular->size() >= 2) part_abbreviations.add(*singular, 0);
    }
  }
  // Each significant token once, gathered over its places: a long text repeats a small
  // vocabulary, and a number before a letter is read once however often it is written there.
  HashMap<std::string_view, std::size_t> seen;  // positions in `significant`
  HashSet<std::pair<std::size_t, std::string_view>> numbers_seen;
  for_each_significant_token(text, [&](std::string_view t, std::string_view number) {
    ++significant_places;
    const auto [at, first] = seen.try_emplace(t, significant.size());
    if (first) significant.emplace_back().text = std::string(t);
    PlacedToken& gathered = significant[at->second];
    if (number.empty()) {
      gathered.elsewhere = true;
    } else if (numbers_seen.emplace(at->second, number).second) {
      gathered.numbers_before.emplace_back(number);
    }
  });
}

bool ConflictContext::names_word(std::string_view word) const {
  if (written_words.contains(lookup_key(word))) return true;
  if (!is_ascii_letters(word)) return false;
  std::string variant(word);
  // A word of the text four letters or more long with two neighbouring letters swapped.
  for (std::size_t i = 0; word.size() >= 4 && i + 1 < word.size(); ++i) {
    if (word[i] == word[i + 1]) continue;
    std::swap(variant[i], variant[i + 1]);
    const bool found = written_words.contains(variant);
    std::swap(variant[i], variant[i + 1]);
    if (found) return true;
  }
  // One five letters or more long with one letter of the word left out after its first.
  for (std::size_t i = 1; word.size() >= 6 && i < word.size(); ++i) {
    variant.assign(word.substr(0, i)).append(word.substr(i + 1));
    if (written_words.contains(variant)) return true;
  }
  bool abbreviated = false;
  part_abbreviations.for_each_abbreviation(word, [&](std::size_t) { abbreviated = true; });
  return abbreviated;
}

ConflictText::ConflictText(std::string_view span, const ConflictContext& context,
                           std::span<const std::size_t> span_starts)
    : ConflictText(span, context, TextScope::kSpan) {
  if (!context.span_parts.empty()) {
    // A normal form has one space between tokens.
    const std::size_t words =
        matched.empty() ? 0 : 1 + std::count(matched.begin(), matched.end(), ' ');
    under_span = context.span_parts.under_span(span_starts, words);
    // A span written at several places stands on no part where one of them stands on none: 'halle'
    // of 'halle 4a in halle' names the town 'Halle', whose word the venue's part leads elsewhere.
    if (!under_span.empty() && span_starts.size() > 1 &&
        std::any_of(span_starts.begin(), span_starts.end(), [&](std::size_t s) {
          return context.span_parts.under_span(std::span<const std::size_t>(&s, 1), words).empty();
        })) {
      under_span.clear();
    }
    read_parts();
  }
}

ConflictText::ConflictText(std::string_view parts, const ConflictContext& context,
                           std::vector<DesignatorOn> under)
    : ConflictText(parts, context, TextScope::kSpan) {
  under_span = std::move(under);
  if (!context.span_parts.empty()) read_parts();
}

void ConflictText::read_parts() {
  {
    // The span's words that lead a number in the sentence: those that do in the span, and the
    // words of the parts it stands on ('dk' of '2 stall 15c dk' in 'dock 2 stall 15c, dk 4 stl
    // 13a').
    const ConflictContext& context = *this->context;
    part_words = matched_part_words;
    const std::vector<std::string_view> tokens = normal_form_tokens(matched);
    for (const DesignatorOn& e : under_span) {
      const std::string& word = context.span_parts.designators()[e.designator].word();
      if (!word.empty() && std::find(tokens.begin(), tokens.end(), word) != tokens.end())
        part_words.push_back(word);
    }
    sort_distinct(part_words);
    ends_before_part = !tokens.empty() && is_ascii_letters(tokens.back()) &&
                       std::binary_search(part_words.begin(), part_words.end(), tokens.back());
    // A word of two letters that leads a number is significant as the word it shortens would be
    // ('dk' of 'dk 4 suite 23c', as 'dock' of 'dock 4 suite 23c', which 'Suite 23C' leaves).
    for (const std::string& w : part_words) {
      if (w.size() != 2 || names_nothing_alone(w)) continue;
      PlacedToken& placed = matched_significant.emplace_back();
      placed.text = w;
      placed.elsewhere = true;
    }
    // Only a span of two numbered parts or more may write a value of several whole.
    if (matched_query.numbers.size() >= 2) {
      written_parts = vk::written_parts(matched);
      if (written_parts.size() < 2) written_parts.clear();
    }
  }
}

ConflictText::ConflictText(std::string_view matched_text, const ConflictContext& context,
                           TextScope scope)
    : context(&context),
      scope(scope),
      matched(normalize_text(matched_text)),
      // Read for its qualifier pairs and numbers; a span's designators are the sentence's, and
      // only a whole text keeps its heads and numbers with letters (ConflictQuery).
      matched_query(matched,
                    scope == TextScope::kWholeText ? DesignatorReading::kQuery
                                                   : DesignatorReading::kSentenceSpan,
                    context.letters) {
  const std::vector<std::string_view> matched_tokens = normal_form_tokens(matched);
  if (!matched_tokens.empty() && matched_tokens.size() <= 2) {
    // The normal form joins its tokens with single spaces, so the concatenation is the text
    // without its spaces.
    const std::size_t chars = utf8_length(matched) - (matched_tokens.size() - 1);
    matched_short_code_shape = has_ascii_digit(matched) || chars < 6;
  }
  pair_test_live = !matched_query.pairs.empty() || !matched_query.numbers.empty();
  matched_significant = placed_significant_tokens(matched);
  for (std::size_t i = 0; i + 1 < matched_tokens.size(); ++i) {
    if (is_ascii_letters(matched_tokens[i]) && is_ascii_digit(matched_tokens[i + 1][0]))
      matched_part_words.emplace_back(matched_tokens[i]);
  }
  sort_distinct(matched_part_words);
  if (scope == TextScope::kWholeText && !matched_query.numbers.empty()) {
    for (WrittenPart& part : vk::written_parts(matched)) {
      if (part.word.empty()) continue;
      std::vector<WrittenPart>& same = parts_by_number[part.number];
      if (std::find(same.begin(), same.end(), part) == same.end()) same.push_back(std::move(part));
    }
  }
}

ConflictField::ConflictField(const ConflictContext& context, SemanticType type,
                             std::string_view field_name)
    : code_field(type == SemanticType::kCode), kind_words_(uncovered_kind_words(type)) {
  const std::string ident = normalize_identifier(field_name);
  name_tokens_ = owned(normal_form_tokens(ident));
  if (type == SemanticType::kCategory) {
    bare_qualifier_test = std::any_of(name_tokens_.begin(), name_tokens_.end(),
                                      [](auto& t) { return is_one_of(t, kCategoryClassWords); });
  }
  for (const PlacedToken& token : context.significant)
    if (!exempt(token.text)) must_cover.push_back(&token);
}

bool ConflictField::exempt(std::string_view token) const {
  return std::find(name_tokens_.begin(), name_tokens_.end(), token) != name_tokens_.end() ||
         is_one_of(token, kind_words_);
}

bool candidate_conflicts_with_query(const ConflictText& text, const ConflictField& field,
                                    std::string_view value_norm, bool has_matched_alias,
                                    const LongValue* long_value) {
  const ConflictContext& context = *text.context;
  if (text.pair_test_live &&
      (long_value != nullptr ? qualifier_pair_conflict(text.matched_query, long_value->evidence)
                             : qualifier_pair_conflict(text.matched_query, value_norm))) {
    return true;
  }
  const bool short_code = has_matched_alias && text.matched_short_code_shape;
  if (!short_code) {
    if (designator_conflict(text, value_norm, long_value)) return true;
    if (text.scope == TextScope::kWholeText && !context.numbers_under_words.empty() &&
        (long_value != nullptr ? part_number_conflict(context, long_value->parts)
                               : part_number_conflict(context, value_parts(value_norm)))) {
      return true;
    }
    if (context.numeric_test_live &&
        (long_value != nullptr ? numeric_conflict(context, *long_value)
                               : numeric_conflict(context, value_norm))) {
      return true;
    }
  }
  if (field.code_field && !context.zero_runs.empty()) {
    if (long_value != nullptr) {
      if (zero_run_conflict(context, *long_value)) return true;
    } else {
      const std::vector<std::string> value_runs = digit_runs(value_norm);
      for (const std::string& v : value_runs) {
        const auto it = context.zero_runs.find(lookup_key(detail::without_leading_zeros(v)));
        if (it == context.zero_runs.end()) continue;
        for (const std::string& run : it->second) {
          if (std::find(value_runs.begin(), value_runs.end(), run) == value_runs.end()) return true;
        }
      }
    }
  }
  if (!context.qualifier_test_live) return false;
  if (long_value != nullptr) {
    const std::vector<QualifierNumber>& pairs = long_value->evidence.qualifier_pairs();
    if (qualifier_mismatch(context, pairs, text.scope)) return true;
    const std::span<const std::string> unpaired = long_value->evidence.unpaired_numbers();
    if (unpaired_mismatch(context, pairs, unpaired)) return true;
    if (lead_mismatch(context, pairs, unpaired)) return true;
    return field.bare_qualifier_test && long_value->bare_qualifier_word &&
           context.pair_numbers.contains(lookup_key(*long_value->bare_qualifier_word));
  }
  const QualifierReading qualifiers = read_qualifier_numbers(value_norm);
  if (qualifier_mismatch(context, qualifiers.pairs, text.scope)) return true;
  if (unpaired_mismatch(context, qualifiers.pairs, qualifiers.unpaired_numbers)) return true;
  if (lead_mismatch(context, qualifiers.pairs, qualifiers.unpaired_numbers)) return true;
  return field.bare_qualifier_test && bare_qualifier(context, value_norm);
}

namespace {

// Whether a text that writes a designator or a number with letters writes each content token of
// a value (TextCover::written): a word as a word of the text names it (ConflictContext::names_word:
// itself, its plural, misspelt or abbreviated); a number as a number of the text; a number with
// letters joined ('28c') as a number with those letters of the text, in either spelling; one or
// two letters as a word of the text, or as the letters the text writes after a number that the
// value writes them after ('c' of 'Block 18 C' for '18c').
// `tokens` are the value's distinct content tokens, `value` its designators and numbers.
bool text_writes_value(const ConflictContext& context, std::span<const std::string_view> tokens,
                       const EvidenceText& value) {
  const auto lettered = [&](std::string_view number, std::string_view letters) {
    std::string key(number);
    (key += ' ') += letters;
    return context.written_letters.contains(key);
  };
  for (const std::string_view t : tokens) {
    if (is_ascii_digits(t)) {
      if (context.numbers.contains(lookup_key(detail::without_leading_zeros(t)))) continue;
      return false;
    }
    if (const std::optional<NumberDesignator> d = next_fused_designator(t)) {
      if (context.written_words.contains(lookup_key(t)) ||
          (lettered(d->number, d->suffix) &&
           (d->prefix.empty() || context.names_word(d->prefix)))) {
        continue;
      }
      return false;
    }
    if (t.size() <= 2 && is_ascii_letters(t)) {
      const std::span<const std::string> numbers = value.numbers();
      if (context.written_words.contains(lookup_key(t)) ||
          std::any_of(numbers.begin(), numbers.end(), [&](const std::string& n) {
            return (value.has_designator_ending(n, t) || value.has_unled_designator(n, t)) &&
                   lettered(n, t);
          })) {
        continue;
      }
      return false;
    }
    if (!context.names_word(t)) return false;
  }
  return !tokens.empty();
}

// How one candidate covers the significant tokens of a text (query_token_covered, the
// abbreviations of a span's words, and letters apart from their number), with its tokens and
// designators read once. A long value's tokens are read from what the field keeps of it
// (TokenCover), with query_token_covered's rules.
class CandidateWords {
 public:
  CandidateWords(const ConflictText& text, std::string_view value_norm,
                 std::optional<std::string_view> alias_norm, const LongValue* long_value)
      : text_(&text),
        value_norm_(value_norm),
        long_value_(long_value),
        value_tokens_(long_value != nullptr ? std::vector<std::string_view>{}
                                            : content_tokens(value_norm)),
        alias_tokens_(alias_norm ? content_tokens(*alias_norm) : std::vector<std::string_view>{}),
        value_designators_(long_value != nullptr ? &long_value->evidence : nullptr) {
    // In a sentence a word of three characters or more is covered by the value's words, not by
    // the letters it writes after a number (sentence_word_tokens), read only where some content
    // token is of one or two letters, nor by another word of one or two letters that it begins
    // (sentence_word_covered). In a whole text a code of one or two letters covers it so too
    // ('NO' of 'Dedebara Yatusan Nova, NO' covers no 'nova').
    const auto short_code = [](const std::vector<std::string_view>& tokens) {
      return tokens.size() == 1 && is_short_letters(tokens.front());
    };
    if (text.scope != TextScope::kSpan) {
      value_sentence_words_ =
          long_value != nullptr
              ? long_value->tokens.size() == 1 && is_short_letters(long_value->tokens.first())
              : short_code(value_tokens_);
      alias_sentence_words_ = short_code(alias_tokens_);
      return;
    }
    value_sentence_words_ = alias_sentence_words_ = true;
    if (long_value == nullptr) value_words_ = words_of(value_tokens_, value_norm, value_storage_);
    if (alias_norm) alias_words_ = words_of(alias_tokens_, *alias_norm, alias_storage_);
  }
  CandidateWords(const CandidateWords&) = delete;  // the word views point into the object
  CandidateWords& operator=(const CandidateWords&) = delete;

  // No token to cover with.
  bool empty() const noexcept {
    const bool no_value_tokens =
        long_value_ != nullptr ? long_value_->content.empty() : value_tokens_.empty();
    return no_value_tokens && alias_tokens_.empty();
  }

  // Whether the candidate covers the text's word `p`; where `abbreviated` is false, not through a
  // word that abbreviates one of the value's (abbreviates_a_value_word).
  bool covered(const PlacedToken& p, bool abbreviated = true) {
    const std::string& t = p.text;
    const bool longer = utf8_length(t) >= 3;
    const bool word = text_->scope == TextScope::kSpan && longer;
    if (long_value_ == nullptr) {
      if (longer && value_sentence_words_ ? sentence_word_covered(t, *value_words_)
                                          : query_token_covered(t, value_tokens_, {})) {
        return true;
      }
    } else if (word || (longer && value_sentence_words_)
                   ? long_value_->content.covers_sentence_word(t)
                   : long_value_->content.covers_query_token(t)) {
      return true;
    }
    // An alias covers a word of three characters or more (query_token_covered).
    if (longer && (alias_sentence_words_
                       ? sentence_word_covered(t, *alias_words_)
                       : std::any_of(alias_tokens_.begin(), alias_tokens_.end(),
                                     [&](std::string_view a) { return covers_word(t, a); }))) {
      return true;
    }
    if (abbreviated && abbreviates_a_value_word(t)) return true;
    // Letters written apart from their number, at every place they stand (PlacedToken).
    return !p.elsewhere &&
           std::all_of(p.numbers_before.begin(), p.numbers_before.end(),
                       [&](const std::string& n) { return designator_covers(t, n); });
  }

 private:
  // The tokens a sentence's word of three characters or more is covered by: `tokens` where none
  // is of one or two letters, else sentence_word_tokens of `norm`, kept in `storage`.
  static const std::vector<std::string_view>* words_of(const std::vector<std::string_view>& tokens,
                                                       std::string_view norm,
                                                       std::vector<std::string_view>& storage) {
    if (std::none_of(tokens.begin(), tokens.end(), is_short_letters)) return &tokens;
    storage = sentence_word_tokens(norm);
    return &storage;
  }

  // A short value's designators are read when first asked.
  bool designator_covers(const std::string& letters, const std::string& number) {
    if (value_designators_ == nullptr) {
      value_designators_ = &read_designators_.emplace(value_norm_, EvidenceParts::kDesignators);
    }
    return value_designators_->has_designator_ending(number, letters);
  }

  // A word of two letters or more that leads a number (in a sentence part_words, in a whole text
  // matched_part_words) stands for the value's longer word it abbreviates ('bldg' of 'building' in
  // 'bldg 2 apt 7c', 'dk' of 'dock', 'apt' of 'apt 4 b'), as it does for the designator test
  // (docs/design.md, item 32).
  bool abbreviates_a_value_word(std::string_view t) const {
    const std::vector<std::string>& words =
        text_->scope == TextScope::kSpan ? text_->part_words : text_->matched_part_words;
    if (t.size() < 2 || !std::binary_search(words.begin(), words.end(), t)) return false;
    if (long_value_ != nullptr) return long_value_->content.abbreviated_by(t);
    return std::any_of(value_tokens_.begin(), value_tokens_.end(),
                       [&](std::string_view v) { return abbreviates(t, v); });
  }

  const ConflictText* text_;
  std::string_view value_norm_;
  const LongValue* long_value_;
  std::vector<std::string_view> value_tokens_;
  std::vector<std::string_view> alias_tokens_;
  std::vector<std::string_view> value_storage_;
  std::vector<std::string_view> alias_storage_;
  const std::vector<std::string_view>* value_words_ = &value_tokens_;
  const std::vector<std::string_view>* alias_words_ = &alias_tokens_;
  // Whether the value's, and the alias's, tokens cover a word of three characters or more as
  // sentence_word_covered says: in a sentence, and in a whole text where they are a code of one or
  // two letters.
  bool value_sentence_words_ = false;
  bool alias_sentence_words_ = false;
  const EvidenceText* value_designators_;
  std::optional<EvidenceText> read_designators_;
};

// Whether the normal form `part` is words of the normal form `whole` as they stand: one of its
// words, or a run of them.
bool is_run_of_words(std::string_view part, std::string_view whole) {
  if (part.empty()) return false;
  for (std::size_t at = whole.find(part); at != std::string_view::npos;
       at = whole.find(part, at + 1)) {
    const std::size_t end = at + part.size();
    if ((at == 0 || whole[at - 1] == ' ') && (end == whole.size() || whole[end] == ' '))
      return true;
  }
  return false;
}

}  // namespace

bool has_uncovered_query_token(const ConflictText& text, const ConflictField& field,
                               std::string_view value_norm,
                               std::optional<std::string_view> alias_norm,
                               const LongValue* long_value) {
  const bool span_scope = text.scope == TextScope::kSpan;
  if (span_scope ? text.matched_significant.size() < 2
                 : text.context->significant_places < 2 || field.must_cover.empty()) {
    return false;
  }
  if (text.matched.empty() || value_norm.empty()) return false;
  CandidateWords words(text, value_norm, alias_norm, long_value);
  if (words.empty()) return false;
  const auto covered = [&](const PlacedToken& p) { return words.covered(p); };
  if (!std::any_of(text.matched_significant.begin(), text.matched_significant.end(), covered)) {
    return false;
  }
  if (span_scope) {
    // A word of the field's name or kind that leads a number is a part's word ('sector' of
    // 'office 5c sector 7'), which the value must explain as it would the word shortened ('sect').
    const auto exempt = [&](const std::string& t) {
      return field.exempt(t) &&
             !std::binary_search(text.part_words.begin(), text.part_words.end(), t);
    };
    return std::any_of(text.matched_significant.begin(), text.matched_significant.end(),
                       [&](const PlacedToken& p) { return !exempt(p.text) && !covered(p); });
  }
  return !std::all_of(field.must_cover.begin(), field.must_cover.end(),
                      [&](const PlacedToken* p) { return covered(*p); });
}

TextCover text_cover(const ConflictText& text, const ConflictField& field,
                     std::string_view value_norm, std::optional<std::string_view> alias_norm,
                     const LongValue* long_value) {
  TextCover out;
  const ConflictContext& context = *text.context;
  // A value that covers nothing leaves every word it must cover.
  const auto leaves_all = [&] {
    if (!context.parts_read) return;
    for (const PlacedToken* p : field.must_cover)
      out.left.push_back(static_cast<std::uint32_t>(p - context.significant.data()));
  };
  if (text.matched.empty() || value_norm.empty()) {
    leaves_all();
    return out;
  }
  if (long_value == nullptr) {
    out.value = value_norm;
    if (is_run_of_words(value_norm, text.matched)) out.written_out = value_norm;
  }
  if (out.written_out.empty() && alias_norm && is_run_of_words(*alias_norm, text.matched))
    out.written_out = *alias_norm;
  CandidateWords words(text, value_norm, alias_norm, long_value);
  if (words.empty()) {
    leaves_all();
    return out;
  }
  if (!context.part_letters.empty()) {
    // What the field keeps of a long value; a short one is read here.
    std::vector<std::pair<std::string_view, std::string_view>> short_parts;
    if (long_value == nullptr) short_parts = value_parts(value_norm);
    for (const auto& [word, follower] : long_value != nullptr ? long_value->parts : short_parts) {
      const auto it = context.part_words.find(lookup_key(word));
      if (it == context.part_words.end()) continue;
      const ConflictContext::PartWord& part = it->second;
      out.holds.insert(out.holds.end(), part.letters.begin(), part.letters.end());
      if (std::binary_search(part.followers.begin(), part.followers.end(), follower))
        out.writes.insert(out.writes.end(), part.letters.begin(), part.letters.end());
    }
    sort_distinct(out.holds);
    sort_distinct(out.writes);
  }
  const auto covered = [&](const PlacedToken& p) { return words.covered(p); };
  // A word that only abbreviates one of the value's words explains nothing of the text, though
  // the value leaves it no less covered: read with its number, it is the designator the value was
  // found by ('pltfm' of 'the pltfm 9b stairs' beside 'Platform 9B', which explains none of the
  // text and so stays, as 'Level 3B' and 'Floor 3B' do for 'lvl 3b, flr 3b').
  out.explains = std::any_of(text.matched_significant.begin(), text.matched_significant.end(),
                             [&](const PlacedToken& p) { return words.covered(p, false); });
  if (out.explains || !out.writes.empty() || context.parts_read) {
    for (const PlacedToken* p : field.must_cover) {
      if (covered(*p)) continue;
      // In a text without a designator, whether it leaves one is all that counts.
      out.leaves = out.explains || !out.writes.empty();
      if (!context.parts_read) break;
      out.left.push_back(static_cast<std::uint32_t>(p - context.significant.data()));
    }
  }
  if (out.leaves && context.parts_read) {
    if (long_value != nullptr) {
      out.written = text_writes_value(context, long_value->tokens.distinct(), long_value->evidence);
    } else {
      std::vector<std::string_view> tokens = content_tokens(value_norm);
      sort_distinct(tokens);
      out.written = text_writes_value(
          context, tokens,
          EvidenceText(value_norm, EvidenceParts::kDesignators | EvidenceParts::kNumbers));
    }
  }
  return out;
}

std::vector<bool> uncovered_drops(std::span<const TextCover> covers,
                                  const ConflictContext& context) {
  // The part letters that some candidate writes; a candidate covers one that none writes by not
  // holding its word ('Seat 12C' for 'row e' of 'seat 12c row e', beside 'Row C Seat 12C').
  std::vector<std::uint32_t> written;
  for (const TextCover& c : covers) written.insert(written.end(), c.writes.begin(), c.writes.end());
  sort_distinct(written);
  enum class Covers : std::uint8_t { kNone, kSome, kAll };
  std::vector<Covers> kinds;
  kinds.reserve(covers.size());
  bool some = false;
  bool none = false;
  bool all = false;
  for (const TextCover& c : covers) {
    // writes is a part of holds, and of `written`.
    Covers kind = Covers::kSome;
    if (!c.explains && c.writes.empty()) {
      kind = Covers::kNone;
    } else if (!c.leaves && c.writes == c.holds && c.writes.size() == written.size()) {
      kind = Covers::kAll;
    }
    some = some || kind == Covers::kSome;
    none = none || kind == Covers::kNone;
    all = all || kind == Covers::kAll;
    kinds.push_back(kind);
  }
  std::vector<bool> out(covers.size(), false);
  if (!some) return out;
  if (!context.parts_read) {
    // In a text without a designator a value that covers some goes, and one that covers none
    // stays, beside one that covers all only where the text writes it out (uncovered_drops'
    // header says why).
    const auto written_apart = [&](const TextCover& c) {
      if (c.written_out.empty()) return false;
      for (std::size_t j = 0; j < kinds.size(); ++j)
        if (kinds[j] == Covers::kAll && is_run_of_words(c.written_out, covers[j].value))
          return false;
      return true;
    };
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      out[i] = kinds[i] == Covers::kSome ||
               (all && kinds[i] == Covers::kNone && !written_apart(covers[i]));
    }
    return out;
  }
  // A word that no candidate covers is held against none of the values that the text writes whole
  // (TextCover::written): it is the frame around the value the text writes ('where is', 'dónde
  // está'), not a word of another value. Each candidate lists the words it leaves: all it must
  // cover where it covers none (but a word of its field's name or kind, which it covers).
  std::vector<std::uint32_t> left_by(context.significant.size(), 0);
  for (const TextCover& c : covers)
    for (const std::uint32_t t : c.left) ++left_by[t];
  const std::size_t listing = covers.size();
  for (std::size_t i = 0; i < covers.size(); ++i) {
    const TextCover& c = covers[i];
    if (kinds[i] != Covers::kSome || !c.written || c.writes != c.holds ||
        c.writes.size() != written.size()) {
      continue;
    }
    if (std::all_of(c.left.begin(), c.left.end(),
                    [&](std::uint32_t t) { return left_by[t] == listing; })) {
      kinds[i] = Covers::kAll;
      all = true;
    }
  }
  some = std::any_of(kinds.begin(), kinds.end(), [](Covers k) { return k == Covers::kSome; });
  if (!some) return out;
  if (none && !all) return out;
  for (std::size_t i = 0; i < kinds.size(); ++i) out[i] = kinds[i] != Covers::kAll;
  return out;
}

bool leaves_a_part(const ConflictText& text, std::string_view value_norm,
                   const LongValue* long_value) {
  const ConflictContext& context = *text.context;
  if (text.scope != TextScope::kWholeText || !context.parts_read) return false;
  std::vector<std::pair<std::string_view, std::string_view>> short_parts;
  if (long_value == nullptr) short_parts = value_parts(value_norm);
  const auto& parts = long_value != nullptr ? long_value->parts : short_parts;
  return std::any_of(parts.begin(), parts.end(),
                     [&](const auto& part) { return !context.names_word(part.first); });
}

bool writes_whole(const ConflictText& text, std::string_view value_norm,
                  const LongValue* long_value) {
  if (long_value != nullptr || !has_ascii_digit(value_norm)) return false;
  if (text.scope == TextScope::kWholeText) {
    if (text.parts_by_number.empty()) return false;
    const std::vector<WrittenPart> parts = vk::written_parts(value_norm, false);
    return !parts.empty() && std::all_of(parts.begin(), parts.end(), [&](const WrittenPart& v) {
      const auto it = text.parts_by_number.find(lookup_key(v.number));
      return it != text.parts_by_number.end() &&
             std::any_of(it->second.begin(), it->second.end(),
                         [&](const WrittenPart& w) { return writes_part(w, v); });
    });
  }
  const SentenceParts& sentence = text.context->span_parts;
  if (!text.written_parts.empty() &&
      vk::writes_whole(text.written_parts, vk::written_parts(value_norm, false))) {
    return true;
  }
  return !sentence.empty() &&
         names_every_part(sentence, EvidenceText(value_norm, EvidenceParts::kDesignators |
                                                                 EvidenceParts::kNumbers));
}

LettersRead letters_read(const ConflictText& text, std::string_view value_norm,
                         bool has_matched_alias, const LongValue* long_value) {
  if (text.scope != TextScope::kSpan || (has_matched_alias && text.matched_short_code_shape))
    return LettersRead::kOther;
  const SentenceParts& sentence = text.context->span_parts;
  if (!sentence.has_letters_or_none()) return LettersRead::kOther;
  return long_value != nullptr
             ? vk::letters_read(sentence, text.under_span, long_value->evidence)
             : vk::letters_read(
                   sentence, text.under_span,
                   EvidenceText(value_norm, EvidenceParts::kDesignators | EvidenceParts::kNumbers));
}

bool candidate_conflicts_with_query(std::string_view matched_text, std::string_view context_text,
                                    std::string_view value, bool has_matched_alias,
                                    SemanticType type, std::string_view field_name) {
  const ConflictContext context(context_text);
  const ConflictText text(matched_text, context);
  const ConflictField field(context, type, field_name);
  return candidate_conflicts_with_query(text, field, normalize_text(value), has_matched_alias);
}

bool has_uncovered_query_token(std::string_view matched_text, std::string_view context_text,
                               std::string_view value, SemanticType type,
                               std::string_view field_name,
                               std::optional<std::string_view> matched_alias) {
  const ConflictContext context(context_text);
  const ConflictText text(matched_text, context);
  const ConflictField field(context, type, field_name);
  std::optional<std::string> alias_norm;
  if (matched_alias) alias_norm = normalize_text(*matched_alias);
  return has_uncovered_query_token(
      text, field, normalize_text(value),
      alias_norm ? std::optional<std::string_view>(*alias_norm) : std::nullopt);
}

}  // namespace vk::db
