// db/resolve/long_values.hpp
//
// LongValue: what a catalog-wide resolve reads of one of a field's long values
// (LongTexts::kMinBytes bytes or more), read once per field and kept for every later candidate
// of that value, so that a long value costs a span of a span search a lookup instead of passes
// over its bytes. Every step after the field's resolver reads it there:
//
//   norm                  its normal form (normalize_text), made once, and viewed where the
//                         pipeline holds the same text (the ExactMatchTable key it is filed
//                         under) instead of kept a second time;
//   tokens                its split tokens, tallied (TokenTally): the conflict tests' content
//                         tokens, the ranking score's value tokens (token term and fuzzy term),
//                         the rerank's token counts and shared tokens;
//   evidence              the numbers, qualifier pairs, designators and letter words of the
//                         normal form (EvidenceText), for the number, pair and designator tests;
//   digit_runs            its distinct digit runs as written, for the leading-zero test;
//   bare_qualifier_word   the canonical qualifier word of a normal form of one token;
//   mentions_nonexistent  whether the normal form mentions a nonexistent thing;
//   content               its content tokens for the uncovered-token test (TokenCover);
//   parts                 the parts it writes (value_parts), for the part letters of a whole
//                         text;
//   of the value as stored: its whitespace token count and Latin-script test (the rerank), and
//   the normal forms of its acronym tokens (the ranking score's acronym term).
//
// A resolver candidate names its value's own copy in the pipeline (ResolverCandidate::long_name);
// the field's store (LongValues, in the entry's LongValuesCell) finds the facts by that address,
// without hashing the value, and a catalog candidate keeps them (CatalogCandidate::long_value)
// for the rerank. Entries are made on first use under a lock and never change afterwards; the
// store keeps the pipeline whose addresses it holds alive.
//
// Memory, per long value of n bytes: its normal form only when the pipeline does not hold it
// already (it does for every value it files), and per distinct token a view into it and a count
// and, for a token of four characters or more, its character count and set: about 48 bytes; the
// numbers, pairs and designators of EvidenceText, each distinct one once. A 10 MB value of 23,641
// distinct words keeps about 1.1 MB (0.11 bytes per byte of value); a value whose every word is
// distinct, about six bytes per byte. Not counted by the catalog's memory estimate.
//
// Each step answers as it does over the normal form itself (tests/cpp/db/resolve compares them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/hash_table.hpp"
#include "core/pipeline/pipeline.hpp"
#include "core/scoring/evidence_text.hpp"
#include "core/scoring/finish.hpp"
#include "db/catalog/field_index_entry.hpp"
#include "db/resolve/catalog_text.hpp"

namespace vk::db {

// The content tokens of a normal form (its split tokens), read once for the value side of
// query_token_covered: an equal token and a names_similar token are found by binary search over
// the tally's distinct tokens (equal, a prefix either way, a common prefix of 70%) and by a scan
// of the tokens whose character counts and character sets leave a similarity of 0.8 in reach.
// The tally must outlive the cover.
class TokenCover {
 public:
  explicit TokenCover(const TokenTally& tokens);
  TokenCover(const TokenCover&) = delete;
  TokenCover& operator=(const TokenCover&) = delete;

  bool empty() const noexcept { return tokens_->empty(); }
  // Some content token equals `token`.
  bool contains(std::string_view token) const;
  // Some content token t covers `token` as a word (covers_word, candidate_conflicts.hpp): t has
  // names_similar(token, t), and t is of two characters or more or is `token` itself.
  bool covers(std::string_view token) const;
  // query_token_covered of `token` with the content tokens as the value's and no alias: for a
  // token of fewer than three characters contains, else covers.
  bool covers_query_token(std::string_view token) const;
  // sentence_word_covered (candidate_conflicts.hpp) of `token` with the tokens of
  // sentence_word_tokens as the value's: no token that is one of the number letters
  // (set_number_letters) covers it, as itself or as a prefix of it, and another token of one or
  // two ASCII letters only as a prefix one character shorter.
  bool covers_sentence_word(std::string_view token) const;
  // The tokens of one or two ASCII letters that the text writes right after a number at every
  // place they stand, distinct and ascending; they must outlive the cover. None at first.
  void set_number_letters(std::vector<std::string_view> letters) {
    number_letters_ = std::move(letters);
  }
  // Some content token is a longer word that `shorter` abbreviates (abbreviates,
  // core/scoring/abbreviations.hpp): read among the tokens that share its first letter, or its
  // first three where it keeps a vowel after its first letter.
  bool abbreviated_by(std::string_view shorter) const;

 private:
  struct Sized {
    std::size_t chars;
    std::uint64_t char_set;
    std::size_t position;  // in *tokens_
  };

  // covers, or, with `letters` (ascending), as covers_sentence_word reads a word of three
  // characters or more.
  bool covers(std::string_view token, const std::vector<std::string_view>* letters) const;

  const std::vector<std::string_view>* tokens_;  // distinct, byte-wise ascending
  std::vector<std::string_view> number_letters_;
  // The tokens of 4 characters or more that are not all ASCII digits, by character count.
  std::vector<Sized> by_chars_;
};

struct LongValue {
  // `value` is one of the pipeline's values. The facts view the pipeline's key of its normal
  // form (it is filed under it) and keep the pipeline alive.
  LongValue(std::shared_ptr<const MappingPipeline> pipeline, std::string_view value);
  LongValue(const LongValue&) = delete;
  LongValue& operator=(const LongValue&) = delete;

 private:
  std::shared_ptr<const MappingPipeline> pipeline_;
  std::string own_norm_;  // the normal form, unless it is viewed where the pipeline holds it

 public:
  std::string_view norm;
  TokenTally tokens;
  EvidenceText evidence;
  std::vector<std::string> digit_runs;  // distinct, ascending
  std::optional<std::string> bare_qualifier_word;
  bool mentions_nonexistent = false;
  TokenCover content;
  std::vector<std::pair<std::string_view, std::string_view>> parts;  // value_parts of norm
  std::size_t stored_token_count = 0;     // whitespace tokens of the value as stored
  bool latin_script = false;              // is_latin_script_value of the value as stored
  std::vector<std::string> acronym_keys;  // distinct, ascending

  // has_acronym_token of the value as stored and `key`.
  bool has_acronym(std::string_view key) const;
};

class LongValues {
 public:
  explicit LongValues(std::shared_ptr<const MappingPipeline> pipeline);
  LongValues(const LongValues&) = delete;
  LongValues& operator=(const LongValues&) = delete;

  // The facts of `value`, one of the pipeline's own copies of a value.
  std::shared_ptr<const LongValue> get(const std::string& value) const;

 private:
  std::shared_ptr<const MappingPipeline> pipeline_;
  mutable std::mutex mutex_;
  mutable HashMap<const std::string*, std::shared_ptr<const LongValue>> values_;
};

// The facts of the candidate's value when the entry's resolver gave it as a long value
// (ResolverCandidate::long_name), else null.
std::shared_ptr<const LongValue> long_value(const FieldIndexEntry& entry,
                                            const ResolverCandidate& candidate);

}  // namespace vk::db
