/*
 * Builds, once per field, an index of how the pipeline's normal forms write numbers. It maps each
 * number (after detail::without_leading_zeros) with its one following letter, or with none, to the
 * distinct words written just before it. It also keeps the set of words that ever lead a number.
 * The constructor reads every normal form of the exact-match table, and the queries answer from
 * these two tables. The field_* functions build the index lazily through the entry's
 * number_letters cell, so the table is read only once for each field.
 */
#include "db/resolve/number_letters.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "core/base/ascii.hpp"
#include "core/normalize/frequent_words.hpp"
#include "core/normalize/key_variants.hpp"
#include "core/normalize/normalize.hpp"
#include "core/normalize/word_forms.hpp"
#include "core/scoring/abbreviations.hpp"
#include "core/scoring/conflicts.hpp"
#include "core/scoring/evidence_words.hpp"

namespace vk::db {
namespace {

// Joins number and letter with a space, so "12" with "b" gives "12 b" and "12" alone gives "12 ",
// which never equals a key that has a letter.
std::string key(std::string_view number, std::string_view letter) {
  std::string out(number);
  out += ' ';
  out += letter;
  return out;
}

// Whether `word`, or the singular of a plural, is a frequent word: one that means itself.
bool frequent_word(std::string_view word, const std::optional<std::string>& singular) {
  return is_frequent_word(word) || (singular && is_frequent_word(*singular));
}

}  // namespace

NumberLetters::NumberLetters(const MappingPipeline& pipeline) {
  // Keeps each word once per key, so repeated values do not grow the list; an empty word means
  // nothing was written before the number.
  const auto add = [&](std::string_view number, std::string_view letter, std::string_view word) {
    std::vector<std::string>& words = words_[key(number, letter)];
    if (std::find(words.begin(), words.end(), word) == words.end()) words.emplace_back(word);
  };
  for (const auto& [normal_form, values] : pipeline.exact_match_table) {
    const std::vector<std::string_view> tokens = normal_form_tokens(normal_form);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const std::string_view token = tokens[i];
      const std::string_view before =
          i > 0 && is_ascii_letters(tokens[i - 1]) ? tokens[i - 1] : std::string_view();
      // Any token that starts with a digit, plain or fused, makes the letter word before it a lead
      // word.
      if (is_ascii_digit(token[0]) && !before.empty()) lead_words_.emplace(before);
      if (is_ascii_digits(token)) {
        // Only a single ASCII letter after an all-digit token counts as its letter; "12 ab" files
        // "12" with no letter.
        if (i + 1 < tokens.size() && tokens[i + 1].size() == 1 && is_ascii_letters(tokens[i + 1])) {
          add(detail::without_leading_zeros(token), tokens[i + 1], before);
        } else {
          add(detail::without_leading_zeros(token), {}, before);  // no letter
        }
        // An all-digit token cannot also be a fused designator, so it is skipped here.
        continue;
      }
      // A fused token files its own prefix as the word, falling back to the word before it when
      // there is no prefix. Only a one-character suffix is filed as a letter.
      if (const std::optional<NumberDesignator> fused = next_fused_designator(token)) {
        if (!fused->prefix.empty()) lead_words_.emplace(fused->prefix);
        if (fused->suffix.size() == 1) {
          add(fused->number, fused->suffix,
              fused->prefix.empty() ? before : std::string_view(fused->prefix));
        }
      }
    }
  }
}

bool NumberLetters::holds(std::string_view word, std::string_view number,
                          std::string_view letter) const {
  const auto it = words_.find(key(number, letter));
  if (it == words_.end()) return false;
  // An empty word asks only whether the number and letter occur. A stored empty word matches any
  // word, because that number was written bare.
  if (word.empty()) return true;
  return std::any_of(it->second.begin(), it->second.end(),
                     [&](const std::string& w) { return w.empty() || names_part_word(word, w); });
}

// True only when `word`, of two bytes or more, abbreviates a longer word filed before this number
// and letter.
bool NumberLetters::holds_under_shortened(std::string_view word, std::string_view number,
                                          std::string_view letter) const {
  const auto it = words_.find(key(number, letter));
  return it != words_.end() && word.size() >= 2 &&
         std::any_of(it->second.begin(), it->second.end(), [&](const std::string& w) {
           return w.size() > word.size() && abbreviates(word, w);
         });
}

// Tries the word's lookup key, then its singular, then its form without a final s.
bool NumberLetters::writes_word_itself(std::string_view word) const {
  if (word.empty()) return false;
  if (lead_words_.contains(lookup_key(word))) return true;
  const std::optional<std::string> singular = part_word_singular(word);
  if (singular && lead_words_.contains(*singular)) return true;
  const std::string_view less_s = less_final_s(word);
  return !less_s.empty() && lead_words_.contains(lookup_key(less_s));
}

bool NumberLetters::writes_word(std::string_view word) const {
  if (word.empty()) return false;
  if (writes_word_itself(word)) return true;
  // Frequent words mean themselves, so they get no part-word match against the lead words.
  if (frequent_word(word, part_word_singular(word))) return false;
  return std::any_of(lead_words_.begin(), lead_words_.end(),
                     [&](const std::string& w) { return names_part_word(word, w); });
}

void NumberLetters::words_shortened_by(std::string_view word, std::vector<std::string>& out) const {
  if (word.size() < 2) return;
  const std::optional<std::string> singular = part_word_singular(word);
  if (frequent_word(word, singular)) return;
  for (const std::string& w : lead_words_) {
    if (abbreviates(word, w) || (singular && singular->size() >= 2 && abbreviates(*singular, w)))
      out.push_back(w);
  }
}

// Unlike the field_* functions, this does not check for a null pipeline; callers must pass an
// entry that has one.
const NumberLetters& number_letters(const FieldIndexEntry& entry) {
  return entry.number_letters.get_or_make(
      [&] { return std::make_shared<NumberLetters>(*entry.pipeline); });
}

bool field_holds_number_letter(const FieldIndexEntry& entry, std::string_view word,
                               std::string_view number, std::string_view letter) {
  if (entry.pipeline == nullptr) return false;
  const NumberLetters& letters = entry.number_letters.get_or_make(
      [&] { return std::make_shared<NumberLetters>(*entry.pipeline); });
  return letters.holds(word, number, letter);
}

bool field_holds_number_letter_under(const FieldIndexEntry& entry, std::string_view word,
                                     std::string_view number, std::string_view letter) {
  if (entry.pipeline == nullptr) return false;
  const NumberLetters& letters = entry.number_letters.get_or_make(
      [&] { return std::make_shared<NumberLetters>(*entry.pipeline); });
  return letters.holds_under_shortened(word, number, letter);
}

bool field_writes_word(const FieldIndexEntry& entry, std::string_view word) {
  if (entry.pipeline == nullptr) return false;
  return number_letters(entry).writes_word(word);
}

}  // namespace vk::db
