// db/resolve/catalog_resolve.hpp
//
// resolve_catalog: one text against a whole catalog. For every field index entry the call's
// filters allow, in entry order:
//   1. the field's prior context: its stored priors, then the call's, under the call's years and
//      margins; none when there are no priors at all (then the margins are not checked);
//   2. the field's resolver answers the resolve text in the call's mode (the exact pass alone,
//      the token and code lookup alone, or the whole cascade), with the candidate pool (below),
//      the explanation flag, min_raw_score and that prior context;
//      In a whole text of several words whose last word is a generic word (is_generic_token:
//      'IN', 'NO', 'CO') that the caller wrote as a code (words_as_codes), each field also
//      answers that word as a value of its own, scored against the whole text
//      (resolve_word_of_text, core/scoring/anchor.hpp): being no evidence, the word gives the
//      cascade no hit of it ('Port Ritubai, IN'). Such a value is kept only beside a value that
//      covers the rest of the text (step 3);
//   3. each resolver candidate, in the resolver's order, is dropped at the first conflict test
//      that holds (candidate_conflicts_with_query, nonexistent_mention_conflict,
//      has_uncovered_query_token); for a whole text (TextScope::kWholeText) the last is decided
//      once every field has answered, over all their candidates that pass the first two
//      (text_cover, uncovered_drops: candidate_conflicts.hpp);
//   4. a kept candidate gets its evidence and ranking score and becomes a CatalogCandidate with
//      its field's identity and statistics; a whole text's is told how it stands to the text's
//      words (WrittenIn, read by rule J of the rerank): written word for word (its normal form,
//      or its matched alias's, a run of the text's words that no longer run of another value
//      holds and that is not all words naming nothing alone in lower case), or found by its
//      spelling, where the values written so write every word of the text (but such a word
//      after a comma: 'NO' of 'RIDEQUICA, NO').
// Then rerank_catalog_candidates (catalog_rerank.hpp) adjusts the scores when asked, sorts,
// de-duplicates and cuts the list to top_n. Failures are ArgumentErrors, raised by the binding
// as ValueError: "top_n must be greater than 0" before anything else, and a field's prior
// context refused by parse_resolve_options ("raw_score_margin must be a finite non-negative
// number", then the same for max_raw_score_boost), which ends the call with no partial list.
//
// The three texts are taken as the caller passes them: the resolve text is what the resolvers
// see, the matched text stands for it in the tests and the evidence and is stored in every
// candidate, and the context text is the whole text of the call. The resolve methods pass their
// text as all three; the span search passes each span as the first two and the call's text as
// the third.
//
// CatalogResolveCall is the work of one call that does not depend on the text being resolved,
// shared by every text a span search resolves: the eligible entries with their prior contexts,
// the context text prepared once (candidate_evaluation.hpp), the join paths asked once per pair
// of tables, and each field's evaluator, built the first time that field keeps a candidate.
// Nothing outlives the call; the catalog is only read (a field's pipeline may build its lookup
// tables on first use).
//
// The candidate pool (docs/design.md, item 28). Each field's resolver is asked for
// candidate_pool(top_n) = max(top_n, 25) candidates, not top_n, and the span search cuts its
// merged list to the pool between batches; only the list of the final rerank, with its
// cross-field penalties, is cut to top_n. A field's resolver cuts by its raw scores and a span
// search's batches by ranking scores without the penalties, and the final order can differ from
// both: cut at top_n, 'which languages are spoken in India' kept 'Atong (India)' and the
// languages like it and left no room for the country, which the rerank puts first. With the
// pool, a list of top_n k is the first k candidates of the list of any larger top_n up to 25:
// asking for fewer answers never changes the first ones.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/argument_error.hpp"
#include "core/pipeline/priors.hpp"
#include "db/catalog/field_index_entry.hpp"
#include "db/catalog/wrapped_catalog.hpp"
#include "db/resolve/candidate_evaluation.hpp"
#include "db/resolve/catalog_candidate.hpp"
#include "db/resolve/catalog_evidence.hpp"

namespace vk::db {

// The pool of a top_n up to 25 (see above); a larger top_n is its own pool.
inline constexpr std::uint64_t kCandidatePool = 25;

constexpr std::uint64_t candidate_pool(std::uint64_t top_n) noexcept {
  return std::max(top_n, kCandidatePool);
}

// The entries whose table and field names have the identifier forms of the filters (each
// filter normalised once, the entries' forms made when the catalog was wrapped) and whose
// semantic type is the filter's; every entry passes an absent filter. In entry order.
std::vector<const FieldIndexEntry*> eligible_field_indexes(
    const std::vector<FieldIndexEntry>& entries, std::optional<std::string_view> table,
    std::optional<std::string_view> field, std::optional<SemanticType> semantic_type);

// The prior context of one field for a call (see above).
ArgumentResult<std::optional<PriorContext>> field_prior_context(
    const FieldIndexEntry& entry, const CatalogResolveOptions& options);

ArgumentResult<std::vector<CatalogCandidate>> resolve_catalog(const WrappedCatalog& catalog,
                                                              std::string_view resolve_text,
                                                              std::string_view matched_text,
                                                              std::string_view context_text,
                                                              const CatalogResolveOptions& options,
                                                              CatalogResolveMode mode, bool rerank);

class CatalogResolveCall {
 public:
  // Checks top_n, selects the eligible entries and settles their prior contexts (the first
  // refused one is the error). `catalog`, `context_text` and `options` must outlive the call.
  // `letters` is how the context reads a letter written apart after a number beside a qualifier
  // word (LettersApart): a whole query's letter (kLetters), or a sentence's (kNumber).
  static ArgumentResult<std::unique_ptr<CatalogResolveCall>> start(
      const WrappedCatalog& catalog, std::string_view context_text,
      const CatalogResolveOptions& options, LettersApart letters = LettersApart::kNumber);

  bool has_fields() const noexcept { return !fields_.empty(); }
  std::uint64_t pool() const noexcept { return candidate_pool(options_->top_n); }
  const CatalogContextTexts& context() const noexcept { return context_; }

  // Resolves one text against every eligible field in `mode` (steps 2 to 4 above), each asked
  // for the pool, and appends the kept candidates to `out`: field after field in entry order,
  // each field's in its resolver's order. `matched` holds the matched text, prepared under this
  // call's context; a whole text's candidates are held to its words together (step 3).
  void resolve(std::string_view resolve_text, const CatalogMatchedTexts& matched,
               CatalogResolveMode mode, std::vector<CatalogCandidate>& out);

  // Whether some eligible field's resolver has a value whose normal form is the text's (its
  // exact pass finds one, under the call's floor), whatever the conflict tests would say of it.
  bool names_exactly(std::string_view text) const;

  // The word of the fields' values that a word of a sentence leading a number shortens: where no
  // value writes the word itself (or its singular) before a number, and it abbreviates exactly one
  // word that leads a number in the values ('bldg' -> "building", 'cbn' -> "cabin", 'apts' ->
  // "apartment"); empty otherwise ('ste' beside 'Site 4B' and 'Suite 4B', 'unit' beside 'Unit
  // 4B', the misspelt 'deparment'). Asked once a word a call.
  std::string_view spelt_out(std::string_view word);

  // The code-mention road of a span that looks like a code (core/ner/code_suffix), given the
  // words around it in the call's text (not empty): every eligible field's resolver looks the
  // span up as an anchor, asked for the pool; a candidate whose value holds the number as a
  // code of this field, with a strength s from the context words, that passes the
  // qualifier-pair test and the three conflict tests, gets raw_score + s and confidence
  // max(confidence, min(0.78 + 0.04 s, 0.93)) before its evidence and score. Appends the kept
  // candidates to `out` in field order.
  void resolve_code_mention(const CatalogMatchedTexts& matched,
                            const std::vector<std::string>& context_words,
                            std::vector<CatalogCandidate>& out);

 private:
  struct Field {
    const FieldIndexEntry* entry;
    // The field's prior context: the entry's stored one when the call adds nothing to it (no
    // priors, no years, the default margins), else one settled for the call, its priors filed
    // by normal form once for the call's many answers. Null for none.
    const PriorContext* prior_context;
    std::unique_ptr<PriorContext> owned_prior_context;
    std::unique_ptr<FieldCandidateEvaluator> evaluator;  // built on first need
  };

  CatalogResolveCall(const WrappedCatalog& catalog, std::string_view context_text,
                     const CatalogResolveOptions& options, std::vector<Field> fields,
                     LettersApart letters);
  // A candidate of a whole text that passed the tests but the uncovered-word test, which waits
  // for the other fields' candidates.
  struct Covering {
    Field* field;
    ResolverCandidate candidate;
    std::unique_ptr<const CandidateTexts> texts;
    TextCover cover;
    // Found as the value of the text's last word, a code beside a name (resolve).
    bool last_word = false;
  };

  // Whether some field's values write a sentence's number with one letter after it
  // (HeldLetter): a lookup in each field's NumberLetters, read on first need.
  static HeldLetter held_letters(const std::vector<Field>& fields);
  // Whether some field's values write a word that a sentence's word names before a number
  // (ValueWord): a lookup in each field's NumberLetters.
  static ValueWord value_words(const std::vector<Field>& fields);
  // Whether some field's values write a word itself before a number (NumberLetters::
  // writes_word_itself), for SentenceDesignator::word_written.
  static ValueWord written_words(const std::vector<Field>& fields);
  // Whether some field's values write a sentence's number with one letter under a word that a
  // function word of the sentence names (HeldLetter, under a word only).
  static HeldLetter held_under_words(const std::vector<Field>& fields);
  const FieldCandidateEvaluator& evaluator(Field& field);
  void keep(Field& field, const CatalogMatchedTexts& matched, ResolverCandidate candidate,
            std::vector<CatalogCandidate>& out);
  // `code_at` and `after_comma`: the words of the text that the caller wrote as codes
  // (words_as_codes) and after a comma (words_after_commas).
  void keep_covering(const CatalogMatchedTexts& matched, const std::vector<char>& code_at,
                     const std::vector<char>& after_comma, std::vector<Covering>& covering,
                     std::vector<CatalogCandidate>& out);

  const CatalogResolveOptions* options_;
  CatalogContextTexts context_;
  JoinPathCache join_paths_;
  std::vector<Field> fields_;
  HashMap<std::string, std::string> spelt_out_;  // spelt_out, by word
};

}  // namespace vk::db
