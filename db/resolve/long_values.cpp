#include "db/resolve/long_values.hpp"

#include <algorithm>
#include <bit>

#include "core/base/ascii.hpp"
#include "core/base/sort_distinct.hpp"
#include "core/base/utf8.hpp"
#include "core/index/postings.hpp"
#include "core/normalize/normalize.hpp"
#include "core/normalize/qualifier_numbers.hpp"
#include "core/scoring/abbreviations.hpp"
#include "core/scoring/evidence_words.hpp"
#include "core/unicode/unicode.hpp"
#include "db/resolve/catalog_text.hpp"

namespace vk::db {
bool TokenCover::abbreviated_by(std::string_view shorter) const {
  // The first reading of an abbreviation keeps no vowel after the first letter but a last 'e';
  // the second keeps the word's first three letters or more, and is longer than them.
  if (shorter.empty()) return false;
  std::string_view rest = shorter.substr(1);
  if (rest.ends_with('e')) rest.remove_suffix(1);
  const bool drops_vowels = rest.find_first_of("aeiou") == std::string_view::npos;
  if (!drops_vowels && shorter.size() < 4) return false;
  const std::string_view head = shorter.substr(0, drops_vowels ? 1 : 3);
  for (auto it = std::lower_bound(tokens_->begin(), tokens_->end(), head);
       it != tokens_->end() && it->starts_with(head); ++it) {
    if (abbreviates(shorter, *it)) return true;
  }
  return false;
}

namespace {

// 1 - (longer - shorter) / longer >= 0.8, as names_similar computes it: the length bound of its
// similarity rule.
bool lengths_in_reach(std::size_t a, std::size_t b) {
  const double longer = static_cast<double>(std::max(a, b));
  const double shorter = static_cast<double>(std::min(a, b));
  return !(1.0 - (longer - shorter) / longer < 0.8);
}

// The largest distance that keeps a similarity of 0.8 over `longer` characters, as names_similar
// computes it (1 - d / longer >= 0.8).
std::size_t largest_distance(std::size_t longer) {
  std::size_t d = 0;
  while (d < longer && 1.0 - static_cast<double>(d + 1) / static_cast<double>(longer) >= 0.8) {
    ++d;
  }
  return d;
}

// The byte length of the first `chars` characters of `text`.
std::size_t prefix_bytes(std::string_view text, std::size_t chars) {
  std::size_t i = 0;
  for (std::size_t c = 0; c < chars && i < text.size(); ++c) decode_utf8_at(text, i);
  return i;
}

}  // namespace

TokenCover::TokenCover(const TokenTally& tokens) : tokens_(&tokens.distinct()) {
  for (std::size_t i = 0; i < tokens_->size(); ++i) {
    const std::string_view token = (*tokens_)[i];
    const std::size_t chars = utf8_length(token);
    if (chars >= 4 && !is_ascii_digits(token)) {
      by_chars_.push_back(Sized{chars, character_set(token), i});
    }
  }
  std::stable_sort(by_chars_.begin(), by_chars_.end(),
                   [](const Sized& a, const Sized& b) { return a.chars < b.chars; });
}

bool TokenCover::contains(std::string_view token) const {
  return std::binary_search(tokens_->begin(), tokens_->end(), token);
}

bool TokenCover::covers_query_token(std::string_view token) const {
  return utf8_length(token) < 3 ? contains(token) : covers(token);
}

bool TokenCover::covers_sentence_word(std::string_view token) const {
  if (utf8_length(token) >= 3) return covers(token, &number_letters_);
  return contains(token) &&
         !std::binary_search(number_letters_.begin(), number_letters_.end(), token);
}

bool TokenCover::covers(std::string_view token) const {
  return covers(token, nullptr);
}

bool TokenCover::covers(std::string_view token,
                        const std::vector<std::string_view>* letters) const {
  // Equal, or a prefix either way (names_similar has no least length here): a token that is a
  // prefix of `token` is one of its byte prefixes, and the tokens that `token` is a prefix of
  // follow it in byte order.
  if (token.empty()) return !tokens_->empty();
  // A token of one character covers only itself (covers_word, candidate_conflicts.hpp).
  for (std::size_t n = 1; n <= token.size(); ++n) {
    const std::string_view prefix = token.substr(0, n);
    if (n < token.size() && utf8_length(prefix) == 1) continue;
    // Read as a sentence's word, a token of one or two ASCII letters covers only the same word
    // with one character more, and none where it is a number's letters (sentence_word_covered).
    const bool short_letters =
        letters != nullptr && n <= 2 && n < token.size() && is_ascii_letters(prefix);
    if (contains(prefix) &&
        (!short_letters || (utf8_length(token) == n + 1 &&
                            !std::binary_search(letters->begin(), letters->end(), prefix)))) {
      return true;
    }
  }
  const auto next = std::lower_bound(tokens_->begin(), tokens_->end(), token);
  if (next != tokens_->end() && next->starts_with(token)) return true;
  const std::size_t chars = utf8_length(token);
  if (chars < 4) return false;  // both remaining rules want 4 characters on each side
  const auto similar = [&](std::string_view t) { return names_similar(token, t); };
  // A common prefix of at least 70% of the longer token's characters, so of at least k of
  // `token`'s, where k is the least count that is 70% of its own: the tokens that start with
  // those k characters.
  std::size_t k = 1;
  while (static_cast<double>(k) / static_cast<double>(chars) < 0.7) ++k;
  const std::string_view head = token.substr(0, prefix_bytes(token, k));
  for (auto it = std::lower_bound(tokens_->begin(), tokens_->end(), head);
       it != tokens_->end() && it->starts_with(head); ++it) {
    if (similar(*it)) return true;
  }
  // The distance rule: character counts within the length bound (one range around `chars`), and
  // character sets at most twice the largest distance apart (an edit changes at most two bits
  // of a set, a swap none).
  if (is_ascii_digits(token)) return false;
  std::size_t low = chars;
  while (low > 4 && lengths_in_reach(chars, low - 1)) --low;
  const std::uint64_t set = character_set(token);
  std::size_t count = 0;
  std::size_t most_apart = 0;
  for (auto it = std::lower_bound(by_chars_.begin(), by_chars_.end(), low,
                                  [](const Sized&s, std::size_t c) { return s.chars < c; });
       it != by_chars_.end(); ++it) {
    if (it->chars > chars && !lengths_in_reach(chars, it->chars)) break;
    if (it->chars != count) {
      count = it->chars;
      most_apart = 2 * largest_distance(std::max(chars, count));
    }
    if (static_cast<std::size_t>(std::popcount(set ^ it->char_set)) > most_apart) continue;
    if (similar((*tokens_)[it->position])) return true;
  }
  return false;
}

namespace {

// The pipeline's key of a normal form when one is filed under it, else the normal form itself.
std::string_view filed_or_own(const MappingPipeline& pipeline, const std::string& normal_form) {
  const auto filed = pipeline.exact_match_table.find(lookup_key(normal_form));
  return filed != pipeline.exact_match_table.end() ? std::string_view(filed->first)
                                                   : std::string_view(normal_form);
}

}  // namespace

LongValue::LongValue(std::shared_ptr<const MappingPipeline> pipeline, std::string_view value)
    : pipeline_(std::move(pipeline)),
      own_norm_(normalize_text(value)),
      norm(filed_or_own(*pipeline_, own_norm_)),
      tokens(norm),
      evidence(norm, EvidenceParts::kNumbers | EvidenceParts::kQualifierPairs |
                         EvidenceParts::kDesignators),
      digit_runs(vk::digit_runs(norm)),
      mentions_nonexistent(vk::mentions_nonexistent(norm)),
      content(tokens),
      parts(value_parts(norm)),
      latin_script(is_latin_script_value(value)) {
  // Viewed where the pipeline files it: the copy made to find it goes.
  if (norm.data() != own_norm_.data()) std::string().swap(own_norm_);
  // The normal form's digit runs (as written), distinct.
  std::sort(digit_runs.begin(), digit_runs.end());
  digit_runs.erase(std::unique(digit_runs.begin(), digit_runs.end()), digit_runs.end());
  {
    // The tokens of one or two letters after a number, less those standing elsewhere too.
    const std::vector<std::string_view> words = unicode::whitespace_tokens(norm);
    std::vector<std::string_view> after_number;
    std::vector<std::string_view> elsewhere;
    for (std::size_t i = 0; i < words.size(); ++i) {
      if (words[i].size() > 2 || !is_ascii_letters(words[i])) continue;
      (i > 0 && is_ascii_digits(words[i - 1]) ? after_number : elsewhere).push_back(words[i]);
    }
    sort_distinct(after_number);
    sort_distinct(elsewhere);
    std::erase_if(after_number, [&](std::string_view t) {
      return std::binary_search(elsewhere.begin(), elsewhere.end(), t);
    });
    content.set_number_letters(std::move(after_number));
  }
  if (tokens.whitespace_token_count() == 1) {
    const std::string_view token = unicode::whitespace_tokens(norm).front();
    if (const std::optional<std::string_view> word = canonical_qualifier_word(token)) {
      bare_qualifier_word.emplace(*word);
    }
  }
  HashSet<std::string> acronyms;
  unicode::for_each_whitespace_token(value, [&](std::string_view token) {
    ++stored_token_count;
    if (is_acronym_token(token)) acronyms.insert(normalize_text(token));
  });
  acronym_keys.assign(acronyms.begin(), acronyms.end());
  std::sort(acronym_keys.begin(), acronym_keys.end());
}

bool LongValue::has_acronym(std::string_view key) const {
  return std::binary_search(acronym_keys.begin(), acronym_keys.end(), key);
}

LongValues::LongValues(std::shared_ptr<const MappingPipeline> pipeline)
    : pipeline_(std::move(pipeline)) {}

std::shared_ptr<const LongValue> LongValues::get(const std::string& value) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  auto it = values_.find(&value);
  if (it == values_.end()) {
    it = values_.try_emplace(&value, std::make_shared<const LongValue>(pipeline_, value)).first;
  }
  return it->second;
}

std::shared_ptr<const LongValue> long_value(const FieldIndexEntry& entry,
                                            const ResolverCandidate& candidate) {
  if (candidate.long_name == nullptr || entry.pipeline == nullptr) return nullptr;
  const LongValues& values =
      entry.long_values.get_or_make([&] { return std::make_shared<LongValues>(entry.pipeline); });
  return values.get(*candidate.long_name);
}

}  // namespace vk::db
