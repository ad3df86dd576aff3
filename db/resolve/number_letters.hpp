// db/resolve/number_letters.hpp
//
// NumberLetters: the numbers that a field's values write with one letter after them, joined or
// apart, and the words that lead them there ('Unit 4B', 'Unit 4 B' and 'Building 2 Unit 4B'
// write 4 with b under 'unit', '4B' under no word); and every word that leads a number in them
// ('building' and 'unit' of 'Building 2 Unit 4'), by which a sentence tells whether a part's word
// is a value's, whose list a number led by no word goes on with (ValueWord,
// core/scoring/evidence_words.hpp). A sentence asks the fields of its call
// whether one of them holds a value that writes a number with the one-letter word after it,
// under the number's word in the sentence or under none, to read that word as the number's
// letter, or as its letter or none (HeldLetter, core/scoring/evidence_words.hpp; docs/design.md,
// item 32): 'Building 3I' and '3I' hold the 'i' of 'building 3 i think', 'Room 3I' does not.
//
// Read once per field, by the first call that asks, and kept in the entry's cell for every later
// call: one pass over the normal forms of the field's values (its ExactMatchTable keys), and one
// short key per distinct number and letter written, with the distinct words that lead it. A
// question is then one hash lookup and a look at those words.
#pragma once

#include <string>
#include <string_view>

#include "core/base/hash_table.hpp"
#include "core/pipeline/pipeline.hpp"
#include "db/catalog/field_index_entry.hpp"

namespace vk::db {

class NumberLetters {
 public:
  explicit NumberLetters(const MappingPipeline& pipeline);
  NumberLetters(const NumberLetters&) = delete;
  NumberLetters& operator=(const NumberLetters&) = delete;

  // Whether some value writes `number` (without leading zeros) with the one letter `letter`
  // after it: a token of the digits and the letter (after letters of its own or none: 'unit4b',
  // '4b'), or a token of the digits and then the letter as a token of its own; led by a word
  // that `word` names (names_part_word, core/scoring/conflicts.hpp), or by none, or whatever
  // leads it where `word` is empty. An empty `letter` asks for the number with no letter after it.
  bool holds(std::string_view word, std::string_view number, std::string_view letter) const;
  // The same, led by a longer word that `word` abbreviates (abbreviates, core/scoring/
  // abbreviations.hpp): 'of' of 'of 4b' beside 'Office 4B'; not 'at' of 'at 4' beside 'AT-4',
  // which writes the word itself.
  bool holds_under_shortened(std::string_view word, std::string_view number,
                             std::string_view letter) const;

  // Whether some value writes before a number a word that `word` names (names_part_word): looked
  // up as itself, its singular and less its final 's', else compared with each such word. A
  // frequent word (is_frequent_word, or its singular) names only itself: 'part' and 'term' are
  // what they say, not 'Partition' and 'Terminal'.
  bool writes_word(std::string_view word) const;
  // Whether some value writes `word` itself, its singular or it less its final 's' before a
  // number; and the longer words that lead a number in the values that `word` (or its singular,
  // for a plural) abbreviates (abbreviates, core/scoring/abbreviations.hpp), added to `out`: none
  // for a frequent word, as writes_word says.
  bool writes_word_itself(std::string_view word) const;
  void words_shortened_by(std::string_view word, std::vector<std::string>& out) const;

 private:
  // By the number, a space and the letter: the words that lead them (the letters joined before
  // the number, or else the token of ASCII letters before it; empty for none), distinct.
  HashMap<std::string, std::vector<std::string>> words_;
  // The words of ASCII letters that lead a number (the letters joined before it, or the token
  // before it).
  HashSet<std::string> lead_words_;
};

// The entry's NumberLetters, read on first need; the entry must have a pipeline.
const NumberLetters& number_letters(const FieldIndexEntry& entry);

// NumberLetters::holds of the entry's values, read on first need; false for an entry without a
// pipeline.
bool field_holds_number_letter(const FieldIndexEntry& entry, std::string_view word,
                               std::string_view number, std::string_view letter);

// NumberLetters::holds_under_shortened of the entry's values, read on first need; false for an
// entry without a pipeline.
bool field_holds_number_letter_under(const FieldIndexEntry& entry, std::string_view word,
                                     std::string_view number, std::string_view letter);

// NumberLetters::writes_word of the entry's values, read on first need; false for an entry
// without a pipeline.
bool field_writes_word(const FieldIndexEntry& entry, std::string_view word);

}  // namespace vk::db
