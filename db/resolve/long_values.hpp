// db/resolve/long_values.hpp
//
// LongValue: what the conflict tests of a catalog-wide resolve (candidate_conflicts.hpp) read of
// one of a field's long values (LongTexts::kMinBytes bytes or more), read once per field and kept
// for every later candidate of that value, so that a long value costs a span of a span search a
// lookup instead of passes over its bytes:
//
//   norm                  its normal form (normalize_text), made once, and viewed where the
//                         pipeline holds the same text (the ExactMatchTable key it is filed
//                         under) instead of kept a second time;
//   evidence              the numbers, qualifier pairs, designators and letter words of the
//                         normal form (EvidenceText), for the number, pair and designator tests;
//   digit_runs            its distinct digit runs as written, for the leading-zero test;
//   bare_qualifier_word   the canonical qualifier word of a normal form of one token;
//   mentions_nonexistent  whether the normal form mentions a nonexistent thing;
//   content               its distinct content tokens (TokenCover), for the uncovered-token test.
//
// A resolver candidate names its value's own copy in the pipeline (ResolverCandidate::long_name);
// the field's store (LongValues, in the entry's LongValuesCell) finds the facts by that address,
// without hashing the value. Entries are made on first use under a lock and never change
// afterwards; the store keeps the pipeline whose addresses it holds alive, and a store of another
// pipeline is replaced. Memory: per long value its normal form and the facts above, linear in
// the value; not counted by the catalog's memory estimate.
//
// Each test answers as it does over the normal form itself (tests/cpp/db/resolve compares them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/hash_table.hpp"
#include "core/pipeline/pipeline.hpp"
#include "core/scoring/evidence_text.hpp"
#include "core/scoring/finish.hpp"
#include "db/catalog/field_index_entry.hpp"

namespace vk::db {

// The content tokens of a normal form (content_tokens), read once for the value side of
// query_token_covered: an equal token and a names_similar token are found by binary search over
// the distinct tokens (equal, a prefix either way, a common prefix of 70%) and by a scan of the
// tokens whose character counts and character sets leave a similarity of 0.8 in reach. Views
// point into the text, which must outlive the object.
class TokenCover {
 public:
  explicit TokenCover(std::string_view normal_form);
  TokenCover(const TokenCover&) = delete;
  TokenCover& operator=(const TokenCover&) = delete;

  bool empty() const noexcept { return tokens_.empty(); }
  // Some content token equals `token`.
  bool contains(std::string_view token) const;
  // Some content token t has names_similar(token, t).
  bool covers(std::string_view token) const;

 private:
  struct Sized {
    std::size_t chars;
    std::uint64_t char_set;
    std::size_t position;  // in tokens_
  };

  std::vector<std::string_view> tokens_;  // distinct, byte-wise ascending
  // The tokens of 4 characters or more that are not all ASCII digits, by character count.
  std::vector<Sized> by_chars_;
};

struct LongValue {
  // `normal_form` is normalize_text of the value; `filed_under`, when not empty, is the same text
  // held elsewhere (the pipeline's key), which must outlive the object and is viewed instead.
  LongValue(std::string normal_form, std::string_view filed_under);
  explicit LongValue(std::string_view value);
  LongValue(const LongValue&) = delete;
  LongValue& operator=(const LongValue&) = delete;

 private:
  std::string own_norm_;  // the normal form, unless it is viewed where the pipeline holds it

 public:
  std::string_view norm;
  EvidenceText evidence;
  std::vector<std::string> digit_runs;  // distinct, ascending
  std::optional<std::string> bare_qualifier_word;
  bool mentions_nonexistent = false;
  TokenCover content;
};

class LongValues {
 public:
  explicit LongValues(std::shared_ptr<const MappingPipeline> pipeline);
  LongValues(const LongValues&) = delete;
  LongValues& operator=(const LongValues&) = delete;

  const MappingPipeline* pipeline() const noexcept { return pipeline_.get(); }
  // The facts of `value`, one of the pipeline's own copies of a value.
  const LongValue& get(const std::string& value) const;

 private:
  std::shared_ptr<const MappingPipeline> pipeline_;
  mutable std::mutex mutex_;
  mutable HashMap<const std::string*, std::unique_ptr<const LongValue>> values_;
};

// The facts of the candidate's value when the entry's resolver gave it as a long value
// (ResolverCandidate::long_name), else null.
const LongValue* long_value(const FieldIndexEntry& entry, const ResolverCandidate& candidate);

}  // namespace vk::db
