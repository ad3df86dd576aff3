// core/index/phonetic_index.hpp
//
// PhoneticIndex: finds stored texts having a word that sounds like a word of the query. Each word
// is filed under its Double Metaphone primary code, its alternate code (only when non-empty and
// different from the primary) and its Soundex code; a query word matches a stored word when any of
// its two Metaphone codes equals any of the stored word's two (crosswise), or their Soundex codes
// are equal. One shared word is enough.
//
// Words: the text split at runs of Unicode White_Space, ends giving no word; a text with no word
// (empty or all whitespace) is its own single word. Empty words are skipped.
//
// A posting list holds ids in insertion order and may hold one id twice (two words of one text
// with one code); no code is filed with an empty list. `values` holds the texts; position = id.
// A search crosses the repeats of one id in a few steps, so a text of many words costs a query
// about as much as a text of one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/index/postings.hpp"
#include "core/index/text_list.hpp"

namespace vk {

class PhoneticIndex {
 public:
  PhoneticIndex() = default;
  // Adopts decoded members; the caller has checked that every posted id is below the number of
  // values.
  static PhoneticIndex from_parts(StringPostings primary_codes, StringPostings alternate_codes,
                                  StringPostings soundex_codes, TextList values);

  // Copies `text` in, files each of its words and returns its id (the count before).
  std::uint32_t insert(std::string_view text);

  // Distinct ids, ascending, found by metaphone_hits or soundex_hits.
  std::vector<std::uint32_t> search(std::string_view query) const;
  // Distinct ids, ascending, of texts sharing a Double Metaphone code (crosswise) with a query
  // word.
  std::vector<std::uint32_t> metaphone_hits(std::string_view query) const;
  // Distinct ids, ascending, of texts sharing a Soundex code with a query word.
  std::vector<std::uint32_t> soundex_hits(std::string_view query) const;

  // Room for `texts` texts in all; and, once filled, posting lists trimmed to their sizes.
  void reserve(std::size_t texts);
  void shrink_to_fit();

  std::size_t size() const noexcept { return values().size(); }
  const StringPostings& primary_codes() const noexcept { return primary_codes_; }
  const StringPostings& alternate_codes() const noexcept { return alternate_codes_; }
  const StringPostings& soundex_codes() const noexcept { return soundex_codes_; }
  const std::vector<std::string>& values() const noexcept { return values_.texts(); }
  // The values as a list that other indexes may share.
  const TextList& value_list() const noexcept { return values_; }

  friend bool operator==(const PhoneticIndex&, const PhoneticIndex&) = default;

 private:
  // The posting lists that the query's words reach, appended to `lists`.
  void metaphone_lists(std::string_view query, std::vector<const IdList*>& lists) const;
  void soundex_lists(std::string_view query, std::vector<const IdList*>& lists) const;

  StringPostings primary_codes_;
  StringPostings alternate_codes_;
  StringPostings soundex_codes_;
  TextList values_;
  // Derived: every posting list is ascending, as insert() files them (each new id is the
  // largest); a decoded index is checked once.
  bool ascending_ = true;
};

// Words of a text as the phonetic index sees them (see above).
std::vector<std::string_view> phonetic_words(std::string_view text);

}  // namespace vk
