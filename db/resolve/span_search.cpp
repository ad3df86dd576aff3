#include "db/resolve/span_search.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/base/ascii.hpp"
#include "core/base/hash_table.hpp"
#include "core/base/sort_distinct.hpp"
#include "core/base/utf8.hpp"
#include "core/index/postings.hpp"
#include "core/ner/code_suffix/code_suffix.hpp"
#include "core/normalize/frequent_words.hpp"
#include "core/normalize/function_words.hpp"
#include "core/normalize/key_variants.hpp"
#include "core/normalize/normalize.hpp"
#include "core/normalize/qualifier_numbers.hpp"
#include "core/normalize/word_forms.hpp"
#include "core/scoring/abbreviations.hpp"
#include "core/scoring/evidence_text.hpp"
#include "core/scoring/evidence_words.hpp"
#include "core/scoring/hits.hpp"
#include "core/unicode/unicode.hpp"
#include "db/resolve/candidate_conflicts.hpp"
#include "db/resolve/catalog_rerank.hpp"
#include "db/resolve/catalog_resolve.hpp"
#include "db/resolve/catalog_text.hpp"
#include "db/resolve/long_values.hpp"

namespace vk::db {
namespace {

constexpr auto kRoleKeywords = std::to_array<std::string_view>(
    {"org",       "sku",       "away",        "city",     "code",     "fund",     "home",
     "host",      "item",      "plan",        "site",     "team",     "type",     "buyer",
     "class",     "owner",     "state",       "venue",    "client",   "clinic",   "issuer",
     "market",    "module",    "region",      "sector",   "seller",   "status",   "symbol",
     "ticker",    "vendor",    "account",     "company",  "country",  "package",  "patient",
     "product",   "service",   "visitor",     "assignee", "business", "category", "customer",
     "facility",  "industry",  "location",    "merchant", "opponent", "province", "supplier",
     "portfolio", "procedure", "organization"});
static_assert(kRoleKeywords.size() == 52);

// How the caller wrote the words of a text of several words: the words of its whitespace tokens
// written as codes (written_as_code: 'IN', 'US,', 'TOP', 'CAR', 'LAX'; 'A' only where a field
// holds it, `is_value`), and of those that hold a capital at all ('Fly', 'IN', 'A'); and, by the
// position of each word of its normal form, how its token is written (`at`: kSmall, kCapital or
// kCapitals). `at` is empty where the text holds no ASCII capital (all
// its words are in small letters), or where its tokens, each normalised, do not give the normal
// form's words one for one (the sets answer then). A text written all in capitals says nothing by
// its case and is read as if in small letters: all empty.
struct TextCase {
  static constexpr char kSmall = 0;
  static constexpr char kCapital = 1;
  static constexpr char kCapitals = 2;

  TextCase(std::string_view text, const std::vector<std::string_view>& words,
           absl::FunctionRef<bool(std::string_view)> is_value) {
    if (is_written_in_capitals(text) ||
        std::none_of(text.begin(), text.end(), [](char c) { return is_ascii_upper(c); })) {
      return;
    }
    bool one_for_one = true;
    at.reserve(words.size());
    for (std::string_view token : unicode::whitespace_tokens(text)) {
      const char written =
          written_as_code(token, is_value) ? kCapitals
          : std::any_of(token.begin(), token.end(), [](char c) { return is_ascii_upper(c); })
              ? kCapital
              : kSmall;
      const std::string norm = normalize_text(token);
      for (std::string_view word : normal_form_tokens(norm)) {
        if (written == kCapitals) in_capitals.emplace(word);
        if (written != kSmall) with_capital.emplace(word);
        one_for_one = one_for_one && at.size() < words.size() && words[at.size()] == word;
        at.push_back(written);
      }
    }
    if (!one_for_one || at.size() != words.size()) at.clear();
  }

  // Whether the caller wrote `word`, the j-th word of a span at `starts`, below `written` (in
  // capitals, or with a capital at all) at every place the span stands.
  bool written_below(char written, std::string_view word, std::span<const std::size_t> starts,
                     std::size_t j) const {
    if (at.empty() || starts.empty()) {
      const HashSet<std::string>& anywhere = written == kCapitals ? in_capitals : with_capital;
      return anywhere.empty() || !anywhere.contains(lookup_key(word));
    }
    return std::none_of(starts.begin(), starts.end(),
                        [&](std::size_t s) { return at[s + j] >= written; });
  }

  HashSet<std::string> in_capitals;
  HashSet<std::string> with_capital;
  std::vector<char> at;
};

// The words of one span, for the lone-word rules: those that name nothing alone and that the
// caller did not write in capitals, and the others; where each stands; and whether the span is
// one word of two languages that the caller did not write in capitals. A word is written in
// capitals where the caller wrote it so at one of the places the span stands (`starts`, read in
// `text_case`, TextCase), or, where those are not known, anywhere in the text: in 'meet at North
// Store 55 AT' the 'at' after 'meet' is a word of the sentence, not the code that 'AT' may be. A
// span of a text of one word has no sentence around it (`text_case` null): its word is one of the
// others, whatever it is. Nor is a function word that leads a part of the sentence where the span
// stands
// (`leads_part`, by token position; empty where none does) one that names nothing alone: 'of' of
// 'of 4b' beside 'Office 4B' (sentence_designators). And the frequent words that the caller did
// not write in capitals, and of those the ones written in small letters only.
struct SpanWords {
  SpanWords(const std::vector<std::string_view>& words, const TextCase* text_case,
            std::span<const std::size_t> starts, const std::vector<char>& leads_part)
      : all(words) {
    const auto in_lower_case = [&](std::size_t j) {
      return text_case != nullptr &&
             text_case->written_below(TextCase::kCapitals, words[j], starts, j);
    };
    const auto leads = [&](std::size_t j) {
      return !leads_part.empty() && std::any_of(starts.begin(), starts.end(), [&](std::size_t s) {
        return leads_part[s + j] != 0;
      });
    };
    lone_at.reserve(words.size());
    two_languages_at.reserve(words.size());
    ordinary_at.reserve(words.size());
    small_at.reserve(words.size());
    for (std::size_t j = 0; j < words.size(); ++j) {
      const bool lower = in_lower_case(j);
      const bool is_lone = lower && names_nothing_alone(words[j]) && !leads(j);
      (is_lone ? lone : other).push_back(words[j]);
      lone_at.push_back(is_lone);
      two_languages_at.push_back(lower && is_word_of_two_languages(words[j]));
      ordinary_at.push_back(lower && is_frequent_word(words[j]));
      small_at.push_back(ordinary_at.back() != 0 &&
                         text_case->written_below(TextCase::kCapital, words[j], starts, j));
      no_capitals = no_capitals && lower;
    }
    word_of_two_languages = words.size() == 1 && two_languages_at[0] != 0;
  }
  std::vector<std::string_view> all;  // the span's words, in order
  std::vector<char> lone_at;          // whether all[i] is one of `lone`
  // Whether all[i] is a word of two languages that the caller did not write in capitals.
  std::vector<char> two_languages_at;
  std::vector<std::string_view> lone;
  std::vector<std::string_view> other;
  bool word_of_two_languages = false;
  // Whether all[i] is a frequent word of the languages (is_frequent_word: 'fly', 'son', 'je')
  // that the caller did not write in capitals: a word of the sentence, not a code.
  std::vector<char> ordinary_at;
  // Whether all[i] is one of those written in small letters only ('son'; not 'Lyon', 'May').
  std::vector<char> small_at;
  // Whether the caller wrote none of the words in capitals (false for a text of one word).
  bool no_capitals = true;
};

// Whether a text is a code as values are written: one to four ASCII letters or digits, in
// capitals ('OH', 'FLY', 'A1').
bool is_written_as_code(std::string_view text) {
  return !text.empty() && text.size() <= 4 &&
         std::all_of(text.begin(), text.end(), [](char c) { return is_ascii_alnum(c); }) &&
         is_written_in_capitals(text);
}

// Whether a candidate is found through an alias written as a code (as the alias or as the field's
// record of it gives it).
bool found_through_code_alias(const CatalogCandidate& candidate) {
  const std::optional<std::string>& alias = candidate.resolver_candidate.matched_alias;
  return alias && (is_written_as_code(*alias) ||
                   std::any_of(candidate.matched_alias_evidence.begin(),
                               candidate.matched_alias_evidence.end(),
                               [](const FieldAlias& r) { return is_written_as_code(r.alias); }));
}

// Whether a candidate reads its span as a code: a value of a field typed as codes, or a value
// written as a code, found by itself; a value found through an alias written so (as the alias or
// as the field's record of it gives it: 'SON' of 'Santo Pekoa International Airport'); or a value
// found through its initials ('Oak Hill' through 'oh'). A code found through an alias that is a
// name reads that name: 'AT-9' through 'Wien', 'NCE' through 'Nice'.
bool reads_a_code(const CatalogCandidate& candidate) {
  const ResolverCandidate& found = candidate.resolver_candidate;
  if (found.matched_alias) return found_through_code_alias(candidate);
  return candidate.semantic_type == SemanticType::kCode ||
         is_written_as_code(candidate_name(found)) ||
         (found.features.initialism >= 1.0 && found.features.exact < 1.0);
}

// Whether a candidate of a span is found only through an ordinary word of the sentence: as a
// code (reads_a_code) that the span's one word is, or one of its words is as the code's own text
// (its matched alias, or else its value: 'FLY' through 'fly' or 'i fly'), where `reads_codes`
// says the word is read so; or, by a span of one frequent word that the caller wrote in small
// letters (SpanWords::small_at), as anything whose own text is not the word ('Mae Hong Son' or
// 'Pasto' through 'son' or 'past'; not 'Nice' through 'nice', nor 'Lyon-Bron Airport' through
// 'Lyon', a name).
template <class ReadsCodes>
bool through_ordinary_word(const CatalogCandidate& candidate, const SpanWords& span,
                           ReadsCodes reads_codes) {
  const std::vector<std::string_view>& words = span.all;
  const bool code = reads_a_code(candidate);
  if (words.size() == 1 && code) return reads_codes(0);
  if (!code && (words.size() != 1 || span.small_at[0] == 0)) return false;
  const std::optional<std::string>& alias = candidate.resolver_candidate.matched_alias;
  std::string storage;
  const std::string own =
      alias ? normalize_text(*alias) : std::string(value_normal_form(candidate, storage));
  if (!code) return own != words[0];
  for (std::size_t j = 0; j < words.size(); ++j)
    if (words[j] == own && reads_codes(j)) return true;
  return false;
}

// Whether a candidate was found by its value, not an alias, in a field not typed as codes: the
// candidates that a lone word of two languages may name as the value it is
// (dropped_for_common_words).
bool found_by_plain_value(const CatalogCandidate& candidate) {
  return !candidate.resolver_candidate.matched_alias &&
         candidate.semantic_type != SemanticType::kCode;
}

// Whether a candidate is a word of ranking or a word that follows numbers of the span itself
// (`matched`, its value's normal form): found by its value in a field profiled as a category, not
// written in capitals ('Week', 'first'; not 'SO', 'PM', nor the towns 'Time' and 'Day').
bool names_itself(const CatalogCandidate& candidate, std::string_view matched,
                  const SpanWords& words) {
  if (candidate.resolver_candidate.matched_alias ||
      candidate.semantic_type != SemanticType::kCategory ||
      is_written_in_capitals(candidate.resolver_candidate.name)) {
    return false;
  }
  return std::any_of(words.lone.begin(), words.lone.end(), [&](std::string_view word) {
    return word == matched && (is_ranking_word(word) || is_word_after_numbers(word));
  });
}

// Whether a normal form has `token` as one of its tokens.
bool contains_token(std::string_view normal_form, std::string_view token) {
  const std::vector<std::string_view> tokens = normal_form_tokens(normal_form);
  return std::find(tokens.begin(), tokens.end(), token) != tokens.end();
}

// Whether a normal form has one of `words` as one of its tokens.
bool contains_any_token(std::string_view normal_form, const std::vector<std::string_view>& words) {
  if (words.empty()) return false;
  const std::vector<std::string_view> tokens = normal_form_tokens(normal_form);
  return std::any_of(tokens.begin(), tokens.end(), [&](std::string_view t) {
    return std::find(words.begin(), words.end(), t) != words.end();
  });
}

// What the lone-word rules make of one candidate of a span: kept, or dropped; dropped for the
// frame around a mention (found_through_lone_words), also the span without the frame's words,
// the mention, a span of its own that the search still reads.
struct LoneWordsRead {
  bool dropped = false;
  std::string_view mention;  // empty where the candidate is not dropped for its frame
};

// Whether a candidate of `span` (a normal form) was found through words that name nothing
// alone: its matched alias, or else its value, is not the span itself, and
//   - of the span's words it holds some that name nothing alone and none of the others. A text
//     holds a word when one of its content tokens is the word or, for a word of three characters
//     or more, names_similar to it (the coverage of the conflict tests); a token that is itself
//     one of the span's words that name nothing alone is that word and holds no other ('to' of
//     the town 'To Kwa Wan' is no 'tokyo' of 'to tokyo', though a prefix of it). So 'allemagne
//     et' finds neither 'ET' nor Ethiopia by its alias 'et', 'top 10' not the currency 'TOP' and
//     'de espana' not 'Rio de Janeiro', while 'rio de' still finds it and 'the who' the band 'The
//     Who';
//   - or the span holds a word that names nothing alone, which it does not hold, with none of the
//     words it holds on one side of it: that word and what stands beyond it are the frame around
//     a mention ('at' of 'meet at gate 22', 'to' of 'go to gate 22 now', 'is' of 'sanya is
//     lovely'), which say nothing of the candidate, and the span without them is a span of its
//     own. So a mention names what it names alone, whatever such words stand around it: 'at gate
//     22' and 'go to gate 22' find no 'Gate 22A', 'in chitato' no 'Chita', 'sanya is' no 'Sanaa',
//     while 'rio do janeiro' may still find 'Rio de Janeiro' (docs/design.md, item 32). Here a
//     value also holds an article it writes ('the hauge', 'The Hague'), a word that names nothing
//     alone one letter short of one of its words ('la' of 'la vegas', 'Las Vegas'), and the
//     letters after a number of the span where it writes them after that number ('pixel 8 a',
//     'Pixel 8a'); a word of two languages keeps its frame, as a longer span reads it as an
//     ordinary word ('in van' names 'Van');
//   - or it is a code that holds such a word, even as the whole span ('meet me' is no 'ME', 'at
//     4' of 'at 4 pm' no 'AT-4'): in lower case in running text those words are no codes.
// The letters a value writes apart after its number hold only the letters the span writes after
// that number (sentence_word_tokens), and no other word of one or two letters holds a longer word
// that it begins but the same with one letter more (sentence_word_covered): 'T' of 'Hall 30 T'
// holds no 'today', 'de' of 'Veganve de Mazhourisa' no 'demain', while 'fe' of 'Santa Fe' holds
// 'fee'.
// A misspelt name is not held through its near spelling: short real words one letter from a
// name's word ('el peso', 'la par', 'al fin') are far commoner in sentences than misspelt short
// names ('la pas'), which resolve finds. A category value that is a word of ranking or a word
// that follows numbers of the span ('week' of 'sales by week', 'first' of 'first class') is that
// word, not something found through it, and is kept (names_itself); the same word in a field of
// codes, places or names ('so', 'hr', 'day' of 'so many flights', 'wait 1 hr', 'time of day') is
// not.
LoneWordsRead found_through_lone_words(const CatalogCandidate& candidate, std::string_view span,
                                       const SpanWords& words) {
  if (words.lone.empty()) return {};
  const std::optional<std::string>& alias = candidate.resolver_candidate.matched_alias;
  const LongValue* long_value = alias ? nullptr : candidate.long_value.get();
  std::string storage;
  std::string_view matched;
  if (alias) {
    storage = normalize_text(*alias);
    matched = storage;
  } else {
    matched = value_normal_form(candidate, storage);
  }
  // A code holds no word that names nothing alone where the caller wrote it in lower case, not
  // even as the whole span: 'me' of 'meet me' is no 'ME', nor 'at 4' of 'at 4 pm' the code
  // 'AT-4' (or its alias 'at 4', the code written otherwise). An alias of a code that is another
  // text is a name ('la rochelle' of 'LRH').
  std::string value_storage;
  const bool code = candidate.semantic_type == SemanticType::kCode &&
                    (!alias || value_normal_form(candidate, value_storage) == matched);
  if (code && contains_any_token(matched, words.lone)) return {.dropped = true, .mention = {}};
  if (matched == span) return {};
  if (names_itself(candidate, matched, words)) return {};
  // A word of the span is held by the words of what found it (sentence_word_tokens), not by
  // the letters it writes after a number, which hold only the letters the span writes after that
  // number (holds_letters, below): 't' of 'Hall 30 T' holds no 'today', 'at' of 'Building 25 AT'
  // no 'at' of 'meet at platform 25'.
  std::vector<std::string_view> words_of;
  if (long_value == nullptr) words_of = sentence_word_tokens(matched);
  const auto is_lone = [&](std::string_view t) {
    return std::find(words.lone.begin(), words.lone.end(), t) != words.lone.end();
  };
  const auto holds = [&](std::string_view word) {
    // An article is held where the value writes it ('the' of 'the hauge' by 'The Hague'),
    // though it is no content token.
    if (is_one_of(word, kArticles)) {
      return long_value != nullptr ? long_value->content.contains(word)
                                   : contains_token(matched, word);
    }
    return long_value != nullptr ? long_value->content.covers_sentence_word(word)
                                 : sentence_word_covered(word, words_of);
  };
  // Letters right after a number of the span, which the sentence may read as its letters (no
  // common word: is_common_word_after_number), are held where it writes them after that number
  // ('a' of 'pixel 8 a' by 'Pixel 8a'): they are the mention's, not the frame's.
  std::optional<EvidenceText> designators;
  const auto evidence = [&]() -> const EvidenceText& {
    if (long_value != nullptr) return long_value->evidence;
    if (!designators) designators.emplace(matched, EvidenceParts::kDesignators);
    return *designators;
  };
  const auto holds_letters = [&](std::size_t i) {
    // A number joined to its letters is held where the value writes them, joined or apart ('5c'
    // by 'Floor 5 Department 5 C').
    if (const std::optional<NumberDesignator> joined = next_fused_designator(words.all[i])) {
      return joined->prefix.empty() &&
             evidence().has_designator_ending(joined->number, joined->suffix);
    }
    if (i == 0 || !is_ascii_letters(words.all[i]) || !is_ascii_digits(words.all[i - 1]) ||
        is_common_word_after_number(words.all[i])) {
      return false;
    }
    return evidence().has_designator_ending(detail::without_leading_zeros(words.all[i - 1]),
                                            words.all[i]);
  };
  // A word that names nothing alone and that a word of the value begins, one letter longer, is
  // that word misspelt, not a frame's ('la' of 'la vegas' for 'Las Vegas'); but not where the
  // span writes that word too ('a' of 'a ganturi am matoganlu' is no 'am').
  std::optional<HashSet<std::string_view>> span_words;  // made on first need
  const auto one_letter_short = [&](std::string_view word) {
    return std::any_of(words_of.begin(), words_of.end(), [&](std::string_view t) {
      if (t.size() != word.size() + 1 || !t.starts_with(word)) return false;
      if (!span_words) span_words.emplace(words.all.begin(), words.all.end());
      return !span_words->contains(t);
    });
  };
  // The words it holds, from the first to the last: a word that names nothing alone outside
  // them that it does not hold is the frame's.
  const std::size_t n = words.all.size();
  std::vector<char> held(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    held[i] = holds(words.all[i]) || holds_letters(i) ||
              (words.lone_at[i] && one_letter_short(words.all[i]));
  }
  // A word that names nothing alone and that the value writes is held as many times as the value
  // writes it, nearest the words it holds that name something first: of 'am ganturi am
  // matoganlu', 'Ganturi am Matoganlu Beach' holds the second 'am', and the first is the frame's.
  if (long_value == nullptr && !words.lone.empty()) {
    std::size_t first_other = n;
    std::size_t last_other = 0;
    HashMap<std::string_view, std::vector<std::size_t>> lone_places;
    for (std::size_t i = 0; i < n; ++i) {
      if (!held[i]) continue;
      if (words.lone_at[i]) {
        lone_places[words.all[i]].push_back(i);
        continue;
      }
      first_other = std::min(first_other, i);
      last_other = i;
    }
    HashMap<std::string_view, std::size_t> written;  // of the value's tokens, those places count
    for (const std::string_view t : normal_form_tokens(matched))
      if (lone_places.contains(t)) ++written[t];
    const auto distance = [&](std::size_t i) -> std::size_t {
      if (first_other == n || (i >= first_other && i <= last_other)) return 0;
      return i < first_other ? first_other - i : i - last_other;
    };
    for (auto& [word, at] : lone_places) {
      const auto count = written.find(word);
      // Held otherwise than as a word the value writes, or no more often than it writes it.
      if (count == written.end() || at.size() <= count->second) continue;
      std::stable_sort(at.begin(), at.end(),
                       [&](std::size_t a, std::size_t b) { return distance(a) < distance(b); });
      for (std::size_t k = count->second; k < at.size(); ++k) held[at[k]] = 0;
    }
  }
  std::size_t first_held = n;
  std::size_t last_held = 0;
  bool holds_lone = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!held[i]) continue;
    first_held = std::min(first_held, i);
    last_held = i;
    holds_lone = holds_lone || words.lone_at[i];
  }
  // The words between the frame's, where it has some: after the last such word before the
  // words it holds, and before the first such word after them.
  std::size_t begin = 0;
  std::size_t end = n;
  bool framed = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!words.lone_at[i] || (i >= first_held && i <= last_held)) continue;
    framed = true;
    if (first_held == n) break;
    if (i < first_held) begin = i + 1;
    if (i > last_held) end = std::min(end, i);
  }
  // A word of two languages is an ordinary word in a longer span (dropped_for_common_words), and
  // the span around it is what may name a value by it ('in van' names 'Van Ferit Melen
  // Airport' and the code 'VAN'), so it keeps its frame.
  if (framed && first_held < n && end == begin + 1 && words.two_languages_at[begin]) framed = false;
  if (framed) {
    if (first_held == n) return {.dropped = true, .mention = {}};
    const std::string_view first = words.all[begin];
    const std::string_view last = words.all[end - 1];
    return {.dropped = true,
            .mention = {first.data(),
                        static_cast<std::size_t>(last.data() + last.size() - first.data())}};
  }
  if (!holds_lone) return {};
  // What holds the other words: the tokens that are none of the lone words.
  std::erase_if(words_of, is_lone);
  return {.dropped = std::none_of(words.other.begin(), words.other.end(), holds), .mention = {}};
}

// Whether the span search drops a candidate of `span` for the common words it holds: a word of
// two languages alone names only a value that is that word (found_by_plain_value, normal forms
// compared), never a code, an alias or a value that holds it ('die' of 'die Flüge nach Wien' not
// the airport DIE, 'car' of 'car rentals' the vehicle type 'car'); otherwise,
// found_through_lone_words.
LoneWordsRead dropped_for_common_words(const CatalogCandidate& candidate, std::string_view span,
                                       const SpanWords& words) {
  if (!words.word_of_two_languages) return found_through_lone_words(candidate, span, words);
  std::string storage;
  return {
      .dropped = !found_by_plain_value(candidate) || value_normal_form(candidate, storage) != span,
      .mention = {}};
}

// Whether a span names a value of several words (the content words of its matched alias, or else
// of the value) only by the spelling of a part of it: neither holds a digit (a numbered value is
// judged by the designators of the sentence), none of the span's words that name something
// (SpanWords::other) is one of the value's words, and the span's words, one for one, do not spell
// the value's first words alike (spelt_alike; a word of one or two letters only as itself or, in
// the span, one letter short of the value's, as 'la' of 'la vega' spells 'Las Vegas'):
// 'manana' of 'nos vemos en landgo, ao mañana' and 'Mana Polancade', 'am san' and 'Am Sanve', 'am
// port' and 'Pori am Sakogan', 'am vetoya' and 'Dgodgo am Vetosa'. Such a span is no mention of
// the value but a word near one of its words, found among the words around a mention. A value
// the span writes a word of is kept ('rio de' and 'Rio de Janeiro'), one whose start it spells
// ('los angelos' and 'Los Angeles International Airport', 'le man' and 'Le Mans'), and one whose
// initials it reads as (reads_as_initials: 'nyc' and 'New York City').
bool named_in_part_by_spelling(const CatalogCandidate& candidate, std::string_view span,
                               const SpanWords& words) {
  if (candidate.long_value != nullptr) return false;
  const std::optional<std::string>& alias = candidate.resolver_candidate.matched_alias;
  std::string storage;
  const std::string_view matched = alias ? std::string_view(storage = normalize_text(*alias))
                                         : value_normal_form(candidate, storage);
  const auto has_digit = [](std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char ch) { return is_ascii_digit(ch); });
  };
  if (matched == span || has_digit(matched) || has_digit(span)) return false;
  // Initials name the whole ('nyc' of 'New York City').
  if (content_tokens(matched).size() < 2 || reads_as_initials(span, matched)) return false;
  const std::vector<std::string_view> value_words = normal_form_tokens(matched);
  const auto writes = [&](std::string_view w) {
    return std::find(value_words.begin(), value_words.end(), w) != value_words.end();
  };
  if (std::any_of(words.other.begin(), words.other.end(), writes)) return false;
  // A word of one or two letters is spelt alike only as itself, or, in the span, as the value's
  // word one letter short ('la' of 'la vega' and 'Las Vegas').
  const auto alike = [](std::string_view w, std::string_view v) {
    if (w == v || is_short_letters(v)) return w == v;
    if (is_short_letters(w)) return utf8_length(v) == w.size() + 1 && v.starts_with(w);
    return spelt_alike(w, v);
  };
  return words.all.size() > value_words.size() ||
         !std::equal(words.all.begin(), words.all.end(), value_words.begin(), alike);
}

// Within a batch the result is compacted (sorted, de-duplicated, cut) once it holds this many
// candidates beyond the pool, and the bound then doubles with what stays, so compacting costs
// O(log) sorts per candidate. Compacting early keeps exactly the candidates and order the
// batch's end would keep when scores are numbers: the order is a strict weak order then, and a
// candidate cut or repeated among the first ones is cut or repeated among all of them.
constexpr std::size_t kCompactionSlack = 1024;

std::size_t floor_log2(std::size_t x) {
  return static_cast<std::size_t>(std::bit_width(x)) - 1;
}

// Whether the words of a span are those of a value one for one, each the value's word or, where
// it leads a number, a shortened word of two letters or more that abbreviates it ('bldg 2 apt 4b'
// of 'building 2 apartment 4b'): the span is the value with the words of its parts shortened, as
// the spelt-out span would be the value itself. Only the span's words at which may_shorten(i)
// holds may stand for a longer one.
template <class MayShorten>
bool spells_with_abbreviations(const std::vector<std::string_view>& shortened,
                               const std::vector<std::string_view>& words, MayShorten may_shorten) {
  if (shortened.size() != words.size()) return false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (shortened[i] == words[i]) continue;
    const bool leads_number = i + 1 < shortened.size() && is_ascii_digit(shortened[i + 1][0]);
    if (!leads_number || shortened[i].size() < 2 || !is_ascii_letters(shortened[i]) ||
        !may_shorten(i) || !abbreviates(shortened[i], words[i])) {
      return false;
    }
  }
  return true;
}

// The tokens of a normal form with a token of one or two ASCII letters right after a token of
// ASCII digits joined to it, where no number follows it (it is then the next part's word: 'lt' of
// 'mdl 8 lt 6c'), as a designator's letters are read in either spelling ('cabin 24 c' as 'cabin
// 24c'); views of the text, or of `storage` for the tokens joined.
std::vector<std::string_view> tokens_with_letters_joined(std::string_view normal_form,
                                                         std::vector<std::string>& storage) {
  const std::vector<std::string_view> tokens = normal_form_tokens(normal_form);
  std::vector<std::string_view> out;
  out.reserve(tokens.size());
  storage.reserve(tokens.size());  // no reallocation: the views point into it
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (i + 1 < tokens.size() && is_ascii_digits(tokens[i]) && tokens[i + 1].size() <= 2 &&
        is_ascii_letters(tokens[i + 1]) &&
        !(i + 2 < tokens.size() && is_ascii_digit(tokens[i + 2][0]))) {
      storage.push_back(std::string(tokens[i]) + std::string(tokens[i + 1]));
      out.push_back(storage.back());
      ++i;
      continue;
    }
    out.push_back(tokens[i]);
  }
  return out;
}

bool spells_with_abbreviations(std::string_view span, std::string_view value) {
  std::vector<std::string> span_storage;
  std::vector<std::string> value_storage;
  return spells_with_abbreviations(tokens_with_letters_joined(span, span_storage),
                                   tokens_with_letters_joined(value, value_storage),
                                   [](std::size_t) { return true; });
}

// For each of `words`, whether it stands where the words of `span` (a normal form) stand in
// them, at any place.
std::vector<char> places_of(const std::vector<std::string_view>& words, std::string_view span) {
  std::vector<char> out(words.size(), 0);
  const std::vector<std::string_view> span_words = normal_form_tokens(span);
  if (span_words.empty() || span_words.size() > words.size()) return out;
  for (std::size_t s = 0; s + span_words.size() <= words.size(); ++s) {
    if (std::equal(span_words.begin(), span_words.end(), words.begin() + s)) {
      std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(s), span_words.size(), 1);
    }
  }
  return out;
}

// Whether a candidate of the result after a batch of `batch_words` words is one the search may
// stop at, as its leader (the early stop, on the reranked result).
bool convincing(const CatalogCandidate& top, std::size_t batch_words) {
  if (batch_words < 2) return false;
  const ResolverCandidate& r = top.resolver_candidate;
  if (normal_form_tokens(top.matched_text).size() < 2) return false;
  std::string value_storage;
  const std::string_view value = value_normal_form(top, value_storage);
  // Its letters joined to their number ('gate 14 a' of 'Gate 14A') only where the word after the
  // number may not be a word of its own ('a' of 'gate 14 a bit early', LettersRead).
  if (value == top.matched_text || (top.letters_read != LettersRead::kWritesLetters &&
                                    spells_with_abbreviations(top.matched_text, value))) {
    return true;
  }
  if (r.matched_alias && normalize_text(*r.matched_alias) == top.matched_text) return true;
  if (r.features.exact >= 1.0) return true;
  return batch_words != 2 && r.raw_score >= 12.0;
}

// The result list of one call, cut to the candidate pool between batches (docs/design.md,
// item 28), and the bound at which it is compacted within a batch.
class SpanResult {
 public:
  explicit SpanResult(std::uint64_t pool)
      : pool_(pool),
        base_(static_cast<std::size_t>(
                  std::min<std::uint64_t>(pool, std::numeric_limits<std::uint32_t>::max())) +
              kCompactionSlack),
        bound_(base_) {}

  void append(std::vector<CatalogCandidate>& candidates) {
    for (CatalogCandidate& c : candidates) list_.push_back(std::move(c));
    candidates.clear();
    if (list_.size() >= bound_) {
      compact();
      bound_ = std::max(base_, 2 * list_.size());
    }
  }
  // Sorted, de-duplicated and cut to the pool, the scores as they are.
  void compact() { rerank_catalog_candidates(list_, pool_, false); }
  const std::vector<CatalogCandidate>& list() const { return list_; }
  // The answer: the pool reranked with the cross-field penalties, then cut to top_n.
  std::vector<CatalogCandidate> finish(std::uint64_t top_n) {
    rerank_catalog_candidates(list_, top_n, true);
    return std::move(list_);
  }

 private:
  std::uint64_t pool_;
  std::size_t base_;
  std::size_t bound_;
  std::vector<CatalogCandidate> list_;
};

}  // namespace

bool is_span_stopword(std::string_view word) {
  return is_one_of(word, kSpanStopWords);
}

bool is_role_keyword(std::string_view word) {
  return is_one_of(word, kRoleKeywords);
}

bool is_role_word(std::string_view word) {
  if (is_role_keyword(word)) return true;
  if (word.ends_with("s") && is_role_keyword(word.substr(0, word.size() - 1))) return true;
  if (word.ends_with("es") && is_role_keyword(word.substr(0, word.size() - 2))) return true;
  if (word.ends_with("ies")) {
    std::string singular(word.substr(0, word.size() - 3));
    singular += 'y';
    if (is_role_keyword(singular)) return true;
  }
  return false;
}

SpanSchedule::SpanSchedule(std::string_view normal_form, std::uint64_t max_span_tokens)
    : words_(normal_form_tokens(normal_form)) {
  const std::size_t n = words_.size();
  longest_ = static_cast<std::size_t>(std::min<std::uint64_t>(n, max_span_tokens));
  if (longest_ == 0) return;
  next_core_count_ = longest_ - 1;
  next_length_ = longest_;
  role_.reserve(n);
  stop_.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view w = words_[i];
    // A word that leads a number ('sector 6', 'site 29c'), or a qualifier word with its number
    // ('class iii', 'type 2'), is part of a mention, not a role word around one: stripped,
    // 'plaza 1 class iii' gave the core 'plaza 1', whose value stopped the search before 'Plaza 1
    // Class III' was read, and 'sector 6 cabin 6c' the core '6 cabin', which found 'Cabin 6C'
    // before 'Sector 6 Cabin 6C' stopped the search ('sctr 6 cabin 6c', its word shortened and
    // no role word, found no 'Cabin 6C').
    const bool takes_number = i + 1 < n && (is_ascii_digit(words_[i + 1][0]) ||
                                            (canonical_qualifier_word(w).has_value() &&
                                             parse_number_token(words_[i + 1]).has_value()));
    role_.push_back(is_role_word(w) && !takes_number);
    stop_.push_back(is_span_stopword(w));
  }
  // Classes of single words, then of runs of 2^(k+1) words as pairs of classes of 2^k.
  {
    HashMap<std::string_view, std::uint64_t> ids;
    std::vector<std::uint64_t>& level = ranks_.emplace_back();
    level.reserve(n);
    for (std::string_view w : words_) level.push_back(ids.try_emplace(w, ids.size()).first->second);
  }
  for (std::size_t k = 0; (std::size_t{2} << k) <= longest_; ++k) {
    const std::size_t half = std::size_t{1} << k;
    const std::size_t count = n - 2 * half + 1;
    HashMap<Key, std::uint64_t> ids;
    std::vector<std::uint64_t> level;
    level.reserve(count);
    const std::vector<std::uint64_t>& below = ranks_[k];
    for (std::size_t i = 0; i < count; ++i) {
      level.push_back(ids.try_emplace(Key(below[i], below[i + half]), ids.size()).first->second);
    }
    ranks_.push_back(std::move(level));
  }
}

SpanSchedule::Key SpanSchedule::key(std::size_t start, std::size_t length) const {
  // Two runs of 2^j words, 2^j <= length < 2^(j+1), cover the window from both ends.
  const std::size_t j = floor_log2(length);
  const std::vector<std::uint64_t>& level = ranks_[j];
  return {level[start], level[start + length - (std::size_t{1} << j)]};
}

std::string_view SpanSchedule::text(std::size_t start, std::size_t length) const {
  const std::string_view first = words_[start];
  const std::string_view last = words_[start + length - 1];
  return {first.data(), static_cast<std::size_t>(last.data() + last.size() - first.data())};
}

// A window w[s, s+L) of 3 <= L <= M words drops k leading role words (stopping at the first
// other word, and at L - 2) and then trailing role words while more than 2 remain; what is left,
// w[a, b) with c = b - a words, is its core when something was dropped. Going the other way, a
// run w[a, b) of 2 <= c < M words is the core of some window exactly when:
//   - when w[a] is no role word: w[a - 1] or w[b] is a role word (a window one word longer,
//     whose extra word is dropped, has it as core; and any window with this core has such a
//     neighbour), and w[b - 1] is no role word unless c is 2 (else it would be dropped too);
//   - when w[a] is a role word: c is 2 and w[a - 1] is a role word (only the cap of L - 2 stops
//     the leading count at a, which leaves exactly 2 words and no trailing ones).
// A core is kept only when neither its first nor its last word is a span stop word.
// tests/cpp/db/resolve compares this with the windows taken one by one.
std::vector<std::size_t> SpanSchedule::core_starts(std::size_t c) const {
  std::vector<std::size_t> starts;
  const std::size_t n = words_.size();
  for (std::size_t a = 0; a + c <= n; ++a) {
    const std::size_t b = a + c;
    if (stop_[a] || stop_[b - 1]) continue;
    const bool role_before = a > 0 && role_[a - 1];
    bool core = false;
    if (!role_[a]) {
      core = (c == 2 || !role_[b - 1]) && (role_before || (b < n && role_[b]));
    } else {
      core = c == 2 && role_before;
    }
    if (core) starts.push_back(a);
  }
  return starts;
}

std::vector<std::string_view> SpanSchedule::core_windows(std::size_t start,
                                                         std::size_t count) const {
  constexpr std::size_t kMostRoleWords = 2;
  const std::size_t n = words_.size();
  const std::size_t end = start + count;
  // The role words right before and right after the core, two at most on either side.
  std::size_t before = 0;
  while (before < kMostRoleWords && before < start && role_[start - before - 1]) ++before;
  std::size_t after = 0;
  while (after < kMostRoleWords && end + after < n && role_[end + after]) ++after;
  // The core of the window [s, e), as core_starts defines it: leading role words dropped (at most
  // L - 2 of them), then trailing ones while more than 2 words remain.
  const auto core_of = [&](std::size_t s, std::size_t e) {
    std::size_t a = s;
    while (a < e && e - a > 2 && role_[a]) ++a;
    std::size_t b = e;
    while (b - a > 2 && role_[b - 1]) --b;
    return std::pair(a, b);
  };
  std::vector<std::pair<std::size_t, std::size_t>> windows;
  for (std::size_t i = 0; i <= before; ++i) {
    for (std::size_t j = 0; j <= after; ++j) {
      const std::size_t s = start - i;
      const std::size_t e = end + j;
      if ((i == 0 && j == 0) || e - s < 3 || e - s > longest_) continue;
      if (core_of(s, e) == std::pair(start, end)) windows.emplace_back(s, e);
    }
  }
  std::stable_sort(windows.begin(), windows.end(), [](const auto& x, const auto& y) {
    return x.second - x.first > y.second - y.first;
  });
  std::vector<std::string_view> out;
  out.reserve(windows.size());
  for (const auto& [s, e] : windows) out.push_back(text(s, e - s));
  return out;
}

bool SpanSchedule::next(std::vector<std::string_view>& batch, std::size_t& word_count) {
  batch.clear();
  while (next_core_count_ >= 2) {
    const std::size_t c = next_core_count_--;
    HashSet<Key> seen;
    for (const std::size_t a : core_starts(c)) {
      if (seen.insert(key(a, c)).second) batch.push_back(text(a, c));
    }
    if (batch.empty()) continue;
    std::sort(batch.begin(), batch.end());
    word_count = c;
    cores_ = true;
    return true;
  }
  cores_ = false;
  while (next_length_ >= 1) {
    const std::size_t length = next_length_--;
    HashSet<Key> scheduled;  // this length's cores, then its windows as taken
    if (length >= 2 && length < longest_) {
      for (const std::size_t a : core_starts(length)) scheduled.insert(key(a, length));
    }
    for (std::size_t s = 0; s + length <= words_.size(); ++s) {
      if (scheduled.insert(key(s, length)).second) batch.push_back(text(s, length));
    }
    if (const auto it = deferred_.find(length); it != deferred_.end())
      batch.insert(batch.end(), it->second.begin(), it->second.end());
    if (batch.empty()) continue;
    word_count = length;
    return true;
  }
  return false;
}

const std::vector<std::size_t>& SpanSchedule::starts(std::string_view span, std::size_t length) {
  if (starts_length_ != length) {
    starts_length_ = length;
    first_start_.clear();
    next_start_.assign(words_.size() + 1 - length, kNoStart);
    // From the last window back, so that each class's chain ascends.
    for (std::size_t s = next_start_.size(); s-- > 0;) {
      const auto [first, fresh] = first_start_.try_emplace(key(s, length), s);
      if (!fresh) next_start_[s] = std::exchange(first->second, s);
    }
  }
  // The span is a view of the text from its first word on.
  const auto first =
      std::lower_bound(words_.begin(), words_.end(), span.data(),
                       [](std::string_view word, const char* at) { return word.data() < at; });
  starts_.clear();
  for (std::size_t s =
           first_start_.find(key(static_cast<std::size_t>(first - words_.begin()), length))->second;
       s != kNoStart; s = next_start_[s]) {
    starts_.push_back(s);
  }
  return starts_;
}

ArgumentResult<std::vector<CatalogCandidate>> resolve_catalog_spans(
    const WrappedCatalog& catalog, std::string_view text, const CatalogResolveOptions& options) {
  const std::string normal_form = normalize_text(text);
  SpanSchedule schedule(normal_form, options.max_span_tokens);
  if (schedule.longest() == 0) return std::vector<CatalogCandidate>{};
  VK_ASSIGN_OR_RETURN(std::unique_ptr<CatalogResolveCall> call,
                      CatalogResolveCall::start(catalog, text, options));
  // Without fields nothing is found, and nothing can fail any more.
  if (!call->has_fields()) return std::vector<CatalogCandidate>{};

  // A lone function word, a word that follows numbers, a word of ranking or a short foreign
  // function word of a sentence is looked up only where the caller wrote it in capitals, as a
  // code ('IN', 'TOP', 'DE'); 'in', 'In', 'top' and 'de' among other words name nothing, and no
  // longer span keeps a value or alias it found through them alone (found_through_lone_words):
  // 'allemagne et' names neither 'ET' nor Ethiopia by its alias 'et'. A lone word of two
  // languages in lower case names only a value that is that word ('car', not CAR). A text of one
  // word has no sentence around it and is looked up whatever word it is ('first')
  // (dropped_for_common_words; docs/design.md, items 17 and 29).
  // A text written all in capitals says nothing by its case: it is read as if in lower case
  // ('MEET AT GATE 22 TODAY' as 'meet at gate 22 today'), but for the codes below.
  // A capital letter alone is a code only where a field holds it ('A' of 'grade A'), each letter
  // asked once.
  HashMap<char, bool> letter_values;
  const auto is_value = [&](std::string_view letter) {
    const auto [it, fresh] = letter_values.try_emplace(letter[0], false);
    if (fresh) it->second = call->names_exactly(letter);
    return it->second;
  };
  // A word of a sentence that is also a code is read as a code only after every value that the
  // other spans of the sentence name (rule I of the rerank): a frequent word of the languages
  // that the caller did not write in capitals ('fly' of 'we fly from Boston or Chicago' beside
  // the airport FLY, 'oh' of 'oh no, Akron again' beside Ohio's OH), and any word of a text
  // written all in capitals, where a word that names nothing alone is still read as the code it
  // may be, and only so ('ME', 'IN' of 'MEET ME IN PORTLAND'). Where nothing else is named, the
  // codes are the answer ('flights from sea to lax'). A code written in capitals in a text of
  // small letters is read as any value ('we land at FLY tomorrow').
  const bool all_capitals = is_written_in_capitals(text);
  const bool sentence = schedule.words().size() > 1;
  const std::optional<TextCase> text_case =
      sentence ? std::optional<TextCase>(std::in_place, text, schedule.words(), is_value)
               : std::nullopt;
  const TextCase* cases = text_case ? &*text_case : nullptr;
  // Where the caller wrote a word as a code, in a text with small letters; empty where none is.
  std::vector<char> code_at;
  if (cases != nullptr && !cases->in_capitals.empty() && !cases->at.empty()) {
    code_at.reserve(cases->at.size());
    for (const char written : cases->at) code_at.push_back(written == TextCase::kCapitals);
  }
  const bool has_designators = call->context().conflicts.span_parts.placed() > 0 ||
                               call->context().conflicts.span_parts.alone_placed() > 0;
  // The places of the function words that lead a part of the sentence ('of' of 'of 4b' beside
  // 'Office 4B'), which SpanWords reads as ordinary words; empty where there are none.
  std::vector<char> leads_part;
  for (const SentenceDesignator& d : call->context().conflicts.span_parts.designators()) {
    if (d.word().empty() || !is_function_word(d.word())) continue;
    leads_part.resize(schedule.words().size(), 0);
    for (const SentenceDesignator::Place& p : d.places)
      if (p.first < p.last) leads_part[p.first] = 1;
  }

  // Where each word that looks like a code stands, for the code-mention road.
  HashMap<std::string_view, std::vector<std::size_t>> code_positions;
  const std::vector<std::string_view>& words = schedule.words();
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (looks_like_code(words[i])) code_positions[words[i]].push_back(i);
  }

  const std::uint64_t pool = call->pool();
  SpanResult result(pool);
  std::vector<CatalogCandidate> found;
  // The mentions held by the candidates dropped for the frame around them
  // (found_through_lone_words): spans of their own, which the search reads whenever it comes to
  // them, also after it stopped early where they stand apart from its leader: 'route 66 to
  // chicago' stops at 'Route 66' after the spans of two words, and 'Chicago', no longer found
  // through 'to chicago', is found through 'chicago'; but 'benin city is lovely' stops at 'Benin
  // City' and reads no 'city' of 'city is'.
  HashSet<std::string_view> owed;
  // Where the owed mentions stand (the position of the first word and the count of words), so
  // that after a stop the part of one beyond the spans stopped at is owed too: 'rio de janeiro
  // br' owes 'janeiro br' for 'BR', found through 'de janeiro br'; the search stops at 'Rio de
  // Janeiro', and reads 'br'.
  std::vector<std::pair<std::size_t, std::size_t>> owed_places;
  // The words of a text written all in capitals owed a reading as codes alone, after a stop.
  HashSet<std::string_view> owed_as_codes;
  // resolve_catalog of one span in one mode, without the candidates found through words that
  // name nothing alone, reranking off and cut to the pool: whether it found anything.
  const auto resolve = [&](std::string_view span, const SpanWords& span_words,
                           const CatalogMatchedTexts& matched, CatalogResolveMode mode,
                           std::string_view resolve_text = {}, bool codes_only = false) {
    call->resolve(resolve_text.empty() ? span : resolve_text, matched, mode, found);
    const std::vector<std::string_view>& all = span_words.all;
    // Owes the `count` words of the span from its `offset`-th, once for all the candidates that
    // owe them: each owes them at every place the span stands.
    std::vector<std::pair<std::size_t, std::size_t>> owed_here;
    const auto owe = [&](std::size_t offset, std::size_t count) {
      const std::pair<std::size_t, std::size_t> words_owed(offset, count);
      if (std::find(owed_here.begin(), owed_here.end(), words_owed) != owed_here.end()) return;
      owed_here.push_back(words_owed);
      const std::string_view first = all[offset];
      const std::string_view last = all[offset + count - 1];
      owed.emplace(first.data(),
                   static_cast<std::size_t>(last.data() + last.size() - first.data()));
      for (const std::size_t start : schedule.starts(span, all.size()))
        owed_places.emplace_back(start + offset, count);
    };
    // Any word of a text written all in capitals reads its codes so.
    const auto reads_codes = [&](std::size_t j) {
      return all_capitals || span_words.ordinary_at[j] != 0;
    };
    std::erase_if(found, [&](CatalogCandidate& c) {
      // Looked up under another text (spelt out, under a list's word, two parts together), the
      // span names only values that write a number: 'ste 12' read as 'suite 12' names no town
      // 'Suita'.
      if (!resolve_text.empty()) {
        std::string storage;
        const std::string_view value = value_normal_form(c, storage);
        if (std::none_of(value.begin(), value.end(), [](char ch) { return is_ascii_digit(ch); }))
          return true;
      }
      c.through_ordinary_word = sentence && through_ordinary_word(c, span_words, reads_codes);
      c.code_alias_in_small_letters =
          sentence && span_words.no_capitals && found_through_code_alias(c);
      if (codes_only && !reads_a_code(c)) return true;
      const LoneWordsRead read = dropped_for_common_words(c, span, span_words);
      if (!read.mention.empty()) {
        const auto offset = static_cast<std::size_t>(
            std::find_if(all.begin(), all.end(),
                         [&](std::string_view w) { return w.data() >= read.mention.data(); }) -
            all.begin());
        owe(offset, normal_form_tokens(read.mention).size());
      }
      return read.dropped || named_in_part_by_spelling(c, span, span_words);
    });
    // A value that is the words at one end of the span that found it, and no more, is a mention
    // of its own beside the rest ('GB' of 'port dgovezhou gb', beside 'Port Dgovezhou'): the
    // span read the two together, and found the value only as it finds any, by its spelling. Its
    // words are owed a reading of their own, which the search gives after a stop too, where they
    // stand apart from the spans stopped at: 'New York, US' stops at 'New York' and reads 'us'.
    if (all.size() >= 2) {
      for (const CatalogCandidate& c : found) {
        if (c.long_value != nullptr) continue;
        std::string storage;
        const std::string_view value = value_normal_form(c, storage);
        const std::vector<std::string_view> value_words = normal_form_tokens(value);
        const std::size_t k = value_words.size();
        if (k == 0 || k >= all.size()) continue;
        if (std::equal(value_words.begin(), value_words.end(), all.begin())) {
          owe(0, k);
        } else if (std::equal(value_words.begin(), value_words.end(), all.end() - k)) {
          owe(all.size() - k, k);
        }
      }
    }
    rerank_catalog_candidates(found, pool, false);
    return !found.empty();
  };

  // A span that spells a value with the words of its parts shortened ('fl 3 rm 101a' of 'Floor 3
  // Room 101A') names it as the value spelt out would by the exact pass: the span keeps only the
  // values it spells so or is, and not 'Room 101A' beside it. A word that a value found writes as
  // the span does, or as its singular, is a word of the column, not a shortened one ('unit' of
  // 'unit 4' beside 'Unit 4B' and 'United 4'; 'apartment' beside 'Apartments 4B' and 'Building 2
  // Apartment 4B'; 'apts' beside 'Apt 4B'). A span of two words does so only where it stands on
  // every part of the text: 'bldg 2' of 'bldg 2 apt 7' keeps 'Building 2 Apartment 7C' beside
  // 'Building 2', as the text's other parts may name it, and the spelt-out span, read by the
  // cascade, keeps it too. A span of three words or more, which the exact pass alone answers when
  // spelt out, does so wherever it stands: 'zn 1 apartment 28b' of 'zn 1 apartment 28b, zn 2 apmt
  // 28b' keeps no 'Zone 2 Apartment 28B'.
  const SentenceParts& parts = call->context().conflicts.span_parts;
  const auto keep_spelt_values = [&](std::string_view span, const CatalogMatchedTexts& matched) {
    std::vector<std::string> joined;
    const std::vector<std::string_view> words = tokens_with_letters_joined(span, joined);
    if (matched.conflicts.matched_part_words.empty() || found.size() < 2 ||
        (words.size() < 3 && matched.conflicts.under_span.size() < parts.placed())) {
      return;
    }
    std::vector<std::optional<std::string>> singulars;
    singulars.reserve(words.size());
    for (const std::string_view w : words) singulars.push_back(part_word_singular(w));
    const auto writes = [&](std::string_view v, std::size_t i) {
      return v == words[i] || (singulars[i] && v == *singulars[i]);
    };
    // Each value's words; none for a long value, which no span spells, and whose words its field
    // looks up for the span's without a walk of the value.
    std::vector<std::string> storage(found.size());
    std::vector<std::vector<std::string>> joined_values(found.size());
    std::vector<std::vector<std::string_view>> values(found.size());
    std::vector<bool> written(words.size(), false);
    for (std::size_t k = 0; k < found.size(); ++k) {
      if (const LongValue* long_value = found[k].long_value.get()) {
        for (std::size_t i = 0; i < words.size(); ++i) {
          written[i] = written[i] || long_value->content.contains(words[i]) ||
                       (singulars[i] && long_value->content.contains(*singulars[i]));
        }
        continue;
      }
      values[k] =
          tokens_with_letters_joined(value_normal_form(found[k], storage[k]), joined_values[k]);
      for (const std::string_view v : values[k])
        for (std::size_t i = 0; i < words.size(); ++i) written[i] = written[i] || writes(v, i);
    }
    std::vector<bool> shortened(found.size());
    for (std::size_t k = 0; k < found.size(); ++k) {
      shortened[k] =
          values[k] != words &&
          spells_with_abbreviations(words, values[k], [&](std::size_t i) { return !written[i]; });
    }
    if (std::none_of(shortened.begin(), shortened.end(), std::identity())) return;
    std::size_t k = 0;
    std::erase_if(found, [&](const CatalogCandidate& c) {
      const std::optional<std::string>& alias = c.resolver_candidate.matched_alias;
      const bool kept =
          shortened[k] || values[k] == words || (alias && normalize_text(*alias) == span);
      ++k;
      return !kept;
    });
  };

  // A number that goes on with a list under a part's word ('102' of 'room 101, 102 or 103', '11 b'
  // of 'booth 8c, 11 b') and finds nothing alone is looked up under that word ('room 102', 'booth
  // 11 b'), as the column writes its values: alone, a number finds no value, and a number with
  // letters only those that write them as it does. The texts for a span of the number and its
  // letter, each word once.
  const auto list_texts = [&](std::string_view span, std::span<const std::size_t> starts,
                              std::size_t length, const std::vector<DesignatorOn>& under) {
    std::vector<std::string> out;
    if (length > 2 || span.empty() || is_ascii_letter(span[0])) return out;
    // A designator's places, each looked up among the span's starts (ascending): the places of
    // the designators the span stands on, not every start for each of them.
    for (const DesignatorOn& e : under) {
      const SentenceDesignator& d = parts.designators()[e.designator];
      if (d.word().empty() || e.on != SpanOn::kWordOrNumber) continue;
      const bool continues =
          std::any_of(d.places.begin(), d.places.end(), [&](const SentenceDesignator::Place& p) {
            return p.first == p.last &&
                   (length == 1 ? p.letter == SentenceDesignator::kNoLetter
                                : p.letter == p.first + 1) &&
                   std::binary_search(starts.begin(), starts.end(), p.first);
          });
      if (!continues) continue;
      std::string text = d.word() + ' ';
      text += span;
      if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(std::move(text));
    }
    return out;
  };

  // A span whose part words the sentence shortens is looked up as the column spells them out
  // ('bldg 4 cbn 24 c' as 'building 4 cabin 24 c', CatalogResolveCall::spelt_out), so that it
  // answers what the span spelt out answers: the lookups find no value through a shortened word.
  // The words read so are those that lead a number in the span, a function word only where it
  // leads a part of the sentence ('of' of 'of 4b' beside 'Office 4B'); empty where none is spelt
  // out.
  const auto spelt_span = [&](const std::vector<std::string_view>& span_words,
                              const CatalogMatchedTexts& matched) {
    std::string out;
    bool spelt = false;
    for (const std::string_view w : span_words) {
      std::string_view written = w;
      const std::vector<std::string>& leading = matched.conflicts.matched_part_words;
      if (w.size() >= 2 && std::binary_search(leading.begin(), leading.end(), w) &&
          (!is_function_word(w) ||
           std::any_of(matched.conflicts.under_span.begin(), matched.conflicts.under_span.end(),
                       [&](const DesignatorOn& e) {
                         return parts.designators()[e.designator].word() == w;
                       }))) {
        const std::string_view word = call->spelt_out(w);
        if (!word.empty()) {
          written = word;
          spelt = true;
        }
      }
      if (!out.empty()) out += ' ';
      out += written;
    }
    if (!spelt) out.clear();
    return out;
  };

  // Resolves one span into the result by its road (span_search.hpp): whether it found anything.
  const auto resolve_span = [&](std::string_view span,
                                const std::vector<std::string_view>& span_words,
                                const SpanWords& lone_or_not, const CatalogMatchedTexts& matched,
                                bool codes_only) {
    const std::string spelt = spelt_span(span_words, matched);
    if (span_words.size() >= 3 &&
        resolve(span, lone_or_not, matched, CatalogResolveMode::kExactOnly, spelt)) {
      result.append(found);
      return true;
    }
    const bool code_like_word =
        std::any_of(span_words.begin(), span_words.end(), is_code_like_token);
    if (span_words.size() >= 2 && code_like_word &&
        resolve(span, lone_or_not, matched, CatalogResolveMode::kTokenLookup, spelt)) {
      keep_spelt_values(span, matched);
      result.append(found);
      return true;
    }
    bool found_some =
        resolve(span, lone_or_not, matched, CatalogResolveMode::kFullCascade, spelt, codes_only);
    keep_spelt_values(span, matched);
    result.append(found);
    if (!looks_like_code(span)) return found_some;
    const std::vector<std::string> context =
        code_mention_context(words, code_positions.find(span)->second);
    if (context.empty()) return found_some;
    call->resolve_code_mention(matched, context, found);
    rerank_catalog_candidates(found, pool, false);
    found_some = found_some || !found.empty();
    result.append(found);
    return found_some;
  };

  // A leader found through a span that stands on some numbered part of the text and not on
  // another names the one alone: the search does not stop there, but goes on through the spans
  // that stand on a part it leaves ('gate 4b, unit 7-b' goes on past 'Unit 7 B', found through
  // 'unit 7 b', to 'gate 4b'). The parts without letters alone count here too, though no value is
  // tested by where a span stands on them: 'room 21d, sector 9' goes on past 'Room 21D' to
  // 'Sector 9 Room 21D'. What each such span that found something stands on (under_span and
  // alone_under_span, which hold what the span covers, not every part of the text), and the parts
  // the search still reads spans for (empty: it reads every span).
  const std::size_t part_count = parts.designators().size();
  const std::size_t placed = parts.placed() + parts.alone_placed();
  // Each such span's designators, as a run of `parts_named` (its first and its count): one list
  // for them all, for a long text has many.
  HashMap<std::string_view, std::pair<std::size_t, std::size_t>> names_some_parts;
  std::vector<std::size_t> parts_named;
  std::vector<bool> parts_left;
  // What a span stands on: `under` (under_span at `placed_at`) and the parts without letters alone
  // that it covers there.
  const auto stands_on = [&](std::vector<DesignatorOn> under,
                             std::span<const std::size_t> placed_at, std::size_t length) {
    if (parts.alone_placed() > 0) {
      const std::vector<DesignatorOn> alone = parts.alone_under_span(placed_at, length);
      under.insert(under.end(), alone.begin(), alone.end());
    }
    return under;
  };
  // Whether the search stopped early and reads the mentions it owes alone, and the words where
  // the spans of the candidates it stopped at, fully or in part, stand (empty before).
  bool stopped = false;
  std::vector<char> under_leader;
  std::vector<std::string_view> batch;
  std::size_t batch_words = 0;
  // A core that one of the windows it is cut from names exactly waits for the windows of its
  // length (SpanSchedule::defer), so that the window, read before it there, is what the search
  // finds first: 'sector grade 3' before 'grade 3' where 'Sector Grade 3' is a value, while
  // 'customer acme corp' is still cut to 'acme corp' first. What each window tells, asked once.
  HashMap<std::string_view, bool> names_exactly;
  const auto window_is_a_value = [&](std::string_view core, std::size_t count) {
    for (const std::size_t start : schedule.starts(core, count)) {
      for (const std::string_view window : schedule.core_windows(start, count)) {
        const auto [it, fresh] = names_exactly.try_emplace(window, false);
        if (fresh) it->second = call->names_exactly(window);
        if (it->second) return true;
      }
    }
    return false;
  };
  // Two parts of different words that only words naming nothing alone set apart, further apart
  // than the longest span ('unit 30b, which is in zone 1'), are read together as well: no span
  // holds both, and each part's own span finds only its own value where the column holds it
  // ('Unit 30B', 'Zone 1'), never the address. The window from the first part to the second is
  // resolved as the two parts written side by side ('unit 30b zone 1'), its candidates held to
  // what the window stands on. One lookup for each such pair of neighbouring parts, each text
  // once.
  if (has_designators) {
    struct PartAt {
      std::size_t first;
      std::size_t end;  // one past its last token
      const SentenceDesignator* designator;
    };
    std::vector<PartAt> placed_parts;
    for (const SentenceDesignator& d : parts.designators()) {
      if (d.word().empty()) continue;
      for (const SentenceDesignator::Place& p : d.places) {
        const std::size_t last = p.letter != SentenceDesignator::kNoLetter ? p.letter : p.last;
        if (p.first < p.last) placed_parts.push_back({p.first, last + 1, &d});
      }
    }
    std::sort(placed_parts.begin(), placed_parts.end(),
              [](const PartAt& x, const PartAt& y) { return x.first < y.first; });
    HashSet<std::string> read_together;
    for (std::size_t k = 0; k + 1 < placed_parts.size(); ++k) {
      const PartAt& a = placed_parts[k];
      const PartAt& b = placed_parts[k + 1];
      if (b.first <= a.end || b.first - a.end > 4 || b.end - a.first <= schedule.longest() ||
          a.designator->group == b.designator->group) {
        continue;
      }
      if (!std::all_of(words.begin() + static_cast<std::ptrdiff_t>(a.end),
                       words.begin() + static_cast<std::ptrdiff_t>(b.first),
                       [](std::string_view w) { return names_nothing_alone(w); })) {
        continue;
      }
      std::string together;
      for (const PartAt* part : {&a, &b}) {
        for (std::size_t i = part->first; i < part->end; ++i) {
          if (!together.empty()) together += ' ';
          together += words[i];
        }
      }
      if (!read_together.insert(together).second) continue;
      const std::string_view first = words[a.first];
      const std::string_view last = words[b.end - 1];
      const std::string_view window(
          first.data(), static_cast<std::size_t>(last.data() + last.size() - first.data()));
      const std::vector<std::string_view> window_words(
          words.begin() + static_cast<std::ptrdiff_t>(a.first),
          words.begin() + static_cast<std::ptrdiff_t>(b.end));
      const std::array<std::size_t, 1> at{a.first};
      const SpanWords lone_or_not(window_words, cases, at, leads_part);
      std::vector<DesignatorOn> under;
      for (const PartAt* part : {&a, &b}) {
        const std::array<std::size_t, 1> from{part->first};
        for (const DesignatorOn& e : parts.under_span(from, part->end - part->first))
          under.push_back(e);
      }
      sort_distinct(under);
      const CatalogMatchedTexts matched(together, window, call->context(), std::move(under));
      resolve(window, lone_or_not, matched, CatalogResolveMode::kFullCascade, together);
      result.append(found);
    }
  }
  while (schedule.next(batch, batch_words)) {
    if (schedule.cores()) {
      std::erase_if(batch, [&](std::string_view core) {
        if (!window_is_a_value(core, batch_words)) return false;
        schedule.defer(core, batch_words);
        return true;
      });
    }
    for (const std::string_view span : batch) {
      bool owed_span = owed.contains(span);
      if (stopped && !owed_span) continue;
      const std::vector<std::string_view> span_words = normal_form_tokens(span);
      if (owed_span && !under_leader.empty()) {
        // Owed where it stands apart from the spans the search stopped at, fully or in part, and
        // leaves no number of its last word out ('building' of 'in building 2' is no mention of
        // its own); inside one ('4b' of 'unit 4b' of 'unit 4b in building 3'), it is read only as
        // any span is.
        const std::size_t length = span_words.size();
        const std::vector<std::size_t>& at = schedule.starts(span, length);
        owed_span = std::any_of(at.begin(), at.end(), [&](std::size_t s) {
          const auto first = under_leader.begin() + static_cast<std::ptrdiff_t>(s);
          const bool cut = s + length < words.size() && is_ascii_digits(words[s + length]);
          return !cut && std::none_of(first, first + static_cast<std::ptrdiff_t>(length),
                                      [](char c) { return c != 0; });
        });
        if (stopped && !owed_span) continue;
      }
      // Where the span stands: the designators it stands on there are among those its
      // candidates are held to (candidate_conflicts.hpp), and the words it holds there are
      // read as written (SpanWords).
      const std::span<const std::size_t> starts =
          has_designators || (cases != nullptr && !cases->at.empty())
              ? std::span<const std::size_t>(schedule.starts(span, span_words.size()))
              : std::span<const std::size_t>();
      SpanWords lone_or_not(span_words, cases, starts, leads_part);
      // Alone in a text written all in capitals, a word that names nothing alone is read as the
      // code it may be, and only so.
      const bool codes_only =
          span_words.size() == 1 && sentence && all_capitals &&
          (lone_or_not.other.empty() || (stopped && owed_as_codes.contains(span)));
      if (codes_only) lone_or_not = SpanWords(span_words, nullptr, {}, {});
      if (span_words.size() == 1 && lone_or_not.other.empty()) continue;
      // The span's own words are what a candidate must explain.
      const std::span<const std::size_t> placed_at =
          has_designators ? starts : std::span<const std::size_t>();
      const CatalogMatchedTexts matched(span, call->context(), placed_at);
      const std::vector<DesignatorOn> under =
          stands_on(matched.conflicts.under_span, placed_at, span_words.size());
      if (!parts_left.empty() && !owed_span &&
          std::none_of(under.begin(), under.end(),
                       [&](const DesignatorOn& e) { return parts_left[e.designator]; })) {
        continue;
      }
      // Only a span that found something can give the leader.
      bool found_some = resolve_span(span, span_words, lone_or_not, matched, codes_only);
      if (!found_some) {
        for (const std::string& text : list_texts(span, starts, span_words.size(), under)) {
          found_some =
              resolve(span, lone_or_not, matched, CatalogResolveMode::kFullCascade, text) ||
              found_some;
          result.append(found);
        }
      }
      if (found_some && !under.empty() && under.size() < placed) {
        if (names_some_parts.try_emplace(span, parts_named.size(), under.size()).second) {
          for (const DesignatorOn& e : under) parts_named.push_back(e.designator);
        }
      }
    }
    result.compact();
    if (stopped) continue;
    const std::vector<CatalogCandidate>& list = result.list();
    if (list.empty() || !convincing(list.front(), batch_words)) continue;
    // The spans of the candidates the search stops at: those that name some parts, or the
    // leader alone.
    std::vector<std::string_view> stopping;
    const auto leader = names_some_parts.find(list.front().matched_text);
    if (leader == names_some_parts.end()) {
      stopping.push_back(list.front().matched_text);
    } else {
      // The parts that no candidate the search could stop at stands on: 'bldg 4 rm 28b or
      // building 8 room 29a' stops once both addresses are found, whichever leads.
      parts_left.assign(part_count, true);
      for (const CatalogCandidate& c : list) {
        if (&c != &list.front() && !convincing(c, batch_words)) continue;
        const auto some = names_some_parts.find(c.matched_text);
        if (some == names_some_parts.end()) continue;
        stopping.push_back(c.matched_text);
        const auto [first, count] = some->second;
        for (std::size_t k = first; k < first + count; ++k) parts_left[parts_named[k]] = false;
      }
    }
    const bool all_parts = leader == names_some_parts.end() ||
                           std::none_of(parts_left.begin(), parts_left.end(), std::identity());
    // Stopped, fully or but for the parts left, the search still reads the mentions it owes
    // where they stand apart from the spans of the candidates it stops at.
    under_leader.assign(words.size(), 0);
    for (const std::string_view span : stopping) {
      const std::vector<char> places = places_of(words, span);
      for (std::size_t i = 0; i < places.size(); ++i) under_leader[i] |= places[i];
    }
    // A word the caller wrote as a code (written_as_code) is a mention of its own: standing apart
    // from the spans stopped at, it is owed a reading ('FR' of 'Quive de Lusaqui, FR', which the
    // stop at 'Quive de Lusaqui' would leave unread).
    for (std::size_t i = 0; i < code_at.size(); ++i)
      if (code_at[i] != 0 && under_leader[i] == 0) owed.insert(words[i]);
    // In a text written all in capitals, where any word may be a code, each word standing apart
    // from them is owed a reading as the code it may be, and only so ('US' of 'FORT LANVE, US').
    if (all_capitals && sentence) {
      for (std::size_t i = 0; i < words.size(); ++i) {
        if (under_leader[i] == 0 && !owed.contains(words[i])) {
          owed_as_codes.insert(words[i]);
          owed.insert(words[i]);
        }
      }
    }
    if (all_parts && owed.empty()) break;
    stopped = all_parts;
    // An owed mention that the spans stopped at cover at one end or both owes what stands beyond
    // them.
    sort_distinct(owed_places);
    for (const auto& [at, count] : owed_places) {
      std::size_t begin = at;
      std::size_t end = at + count;
      while (begin < end && under_leader[begin] != 0) ++begin;
      while (end > begin && under_leader[end - 1] != 0) --end;
      if (begin == end || (begin == at && end == at + count) ||
          std::any_of(under_leader.begin() + static_cast<std::ptrdiff_t>(begin),
                      under_leader.begin() + static_cast<std::ptrdiff_t>(end),
                      [](char c) { return c != 0; })) {
        continue;
      }
      const std::string_view first = words[begin];
      const std::string_view last = words[end - 1];
      owed.emplace(first.data(),
                   static_cast<std::size_t>(last.data() + last.size() - first.data()));
    }
  }
  return result.finish(options.top_n);
}

}  // namespace vk::db
