// db/resolve/span_search.hpp
//
// resolve_catalog_spans: the catalog values named inside a longer text ("show orders of
// customer acme corp in 2019"). The text's normal form is cut into words w[0..n), and with
// M = min(n, max_span_tokens) the spans are resolved in batches, each batch holding distinct
// span texts of one word count, every text at most once per call:
//   1. role-stripped cores, for each count from M - 1 down to 2: of every window of 3 to M
//      words, the part left after dropping leading role words (at most length - 2 of them) and
//      then trailing ones while more than 2 words remain, when something was dropped and the
//      part neither starts nor ends with a span stop word; each batch sorted byte-wise;
//   2. windows, for each length from M down to 1, in text order, skipping texts already
//      scheduled.
// But a core that one of the windows it is cut from, with one or two role words more on either
// side, names exactly (some field has a value of the window's normal form) waits for the windows
// of its length and is read after them: 'sector grade 3' is read before 'grade 3' where 'Sector
// Grade 3' is a value, so that the value's own text finds it first, as any value's does, while
// 'customer acme corp' is still cut to 'acme corp' first. Read first, the core's value stopped
// the search before the window was read.
// A single word of a text of several words that names nothing alone (names_nothing_alone:
// "in", "to", "are", "per", "top", "de", ...) is not looked up unless the caller wrote it in
// capitals somewhere in the text ("IN", "US", "DE"): then it is tried as a code; a text of one
// word is looked up whatever word it is (docs/design.md, items 17 and 29). A capital letter alone
// ("A", "I") is written in capitals only where some field holds that letter as a value; elsewhere
// it begins a word of a text in Title Case ('Voy A Baiko Hoy') and reads in lower case
// (written_as_code, catalog_text.hpp). A text written all in capitals reads as lower case. A single
// word of two languages ("car", "die", "van": kWordsOfTwoLanguages) in lower case is looked up but
// keeps only a value that is exactly the word in a field not typed as codes. Cores and longer
// windows holding such words are resolved, but in a sentence keep no candidate found through words
// that name nothing alone: one whose matched alias, or else value, is not the span itself and
// holds, of the span's words, some that name nothing alone (in lower case) and none of the others,
// unless its value is a word of ranking or a word after numbers of the span ("week") in a field
// profiled as a category, not written in capitals; nor one found through the frame around a
// mention: the span holds such a word that the candidate does not hold, with none of the words it
// holds beyond it ('at gate 22' keeps no 'Gate 22A', 'in chitato' no 'Chita'), or the candidate is
// a code that holds such a word ('meet me' no 'ME'). A word counts as written in capitals where
// the caller wrote it so at a place the span stands (docs/design.md, items 29 and 32). Nor does a
// span keep a value of several words that it names only by the spelling of a part of it: its
// words, one for one, spell no start of the value alike (spelt_alike), none of those that name
// something is the value's, and it reads as no initials of it ('mañana' names no 'Mana
// Polancade', 'am port' no 'Pori am Sakogan'; 'los angelos' names 'Los Angeles International
// Airport').
// A span of 3 or more words is first resolved with the exact pass alone; a span of 2 or more
// words holding a code-like word with the token and code lookup alone; a span that found
// nothing so far with the whole cascade; and a single word of 3 or more ASCII digits also
// through the code-mention road (catalog_resolve.hpp) when the words around it in the text
// give context. Each span's candidates are its resolve_catalog list (reranking off, cut to the
// candidate pool of catalog_resolve.hpp, max(top_n, 25)), the span's designators read as the
// sentence reads them (DesignatorReading::kSentenceSpan); where the lookup or the cascade finds
// values that the span spells with some words before its numbers abbreviated (below), the span
// keeps those and the values or aliases it is, as the exact pass of the spelt-out span would
// (docs/design.md, item 32). After each batch the result is sorted, de-duplicated and cut to
// the pool (reranking off), and the search stops once a batch of 2 or more words leaves a leader
// whose matched text has 2 or more words and whose value or matched alias has that normal form,
// or whose value it spells word for word with some words before its numbers abbreviated ('bldg 2
// apt 4b' of 'Building 2 Apartment 4B': abbreviates, core/scoring), whose exact metric is 1, or
// (batches other than 2 words) whose raw score is at least 12. After such a stop it still reads
// the mentions that candidates dropped for their frame held (the span without the frame's
// words), where they stand apart from the leader's span and leave no number of their last word
// out: 'route 66 to chicago' reads 'chicago' after the stop at 'Route 66'. So it reads, where
// they stand apart from the spans stopped at, each word the caller wrote as a code in a text with
// small letters ('FR' of 'Quive de Lusaqui, FR'), and the words at one end of a span that found a
// value that is exactly those words ('gb' of 'port dgovezhou gb', which found 'GB'): a code
// written beside a name is a mention of its own. The pool is reranked
// (on) last, and only then cut to top_n, so the first answers do not depend on top_n
// (docs/design.md, item 28). Every candidate's matched_text is its span, in normal form.
//
// A role word is a role keyword ("customer", "vendor", "city", ...) or one with "s", "es" or
// "ies" -> "y" as its plural ending; in a text, not one followed by a word that begins with a
// digit ('sector 6', 'site 29c'), nor a qualifier word followed by a number ('class iii', 'type
// 2': canonical_qualifier_word, parse_number_token), which are parts of a mention.
//
// Cost. Nothing is sized by max_span_tokens (any u64) or by top_n. The windows of one length
// are compared through rank tables over the words (the class of each window of 2^k words, for
// 2^k <= M), so deciding whether a window is new costs O(1) whatever its length, and the cores
// of one count are found in one pass over the words; a core's windows are at most eight at each
// of its places, found in constant time, and each text is looked up exactly once a call. Only
// one batch's spans are held at a time (and the cores waiting for their length):
// memory is O(n log M) for the ranks plus the text, the batch and the result, and the result is
// compacted (sorted, de-duplicated, cut) whenever it grows past a bound within a batch, which
// changes nothing for scores that are numbers. A text with numbered parts also keeps, for every
// span that found something and stands on some of them and not all, the parts it stands on: no
// more than the tokens its places cover, so at most the words of the windows, O(n x M), however
// many parts the text has. The time is that of the spans resolved: at most n x M windows and the
// cores, far fewer after an early stop; each span is told the parts under its own words, read
// from its places, and each candidate's designator test reads what its own numbers, words and
// span name, however many parts share its numbers (span_designator_conflict).
//
// Failures: resolve_catalog's (top_n of 0, a field's refused prior context), which end the
// call with no partial list. A text without words, or a max_span_tokens of 0, gives an empty
// list without looking at anything else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/argument_error.hpp"
#include "core/base/hash_table.hpp"
#include "db/catalog/wrapped_catalog.hpp"
#include "db/resolve/catalog_candidate.hpp"

namespace vk::db {

bool is_span_stopword(std::string_view word);
bool is_role_keyword(std::string_view word);
// A role keyword, or its plural by "s", "es" or "ies" (for a keyword ending in "y").
bool is_role_word(std::string_view word);

ArgumentResult<std::vector<CatalogCandidate>> resolve_catalog_spans(
    const WrappedCatalog& catalog, std::string_view text, const CatalogResolveOptions& options);

// The batches of one text, made one at a time (steps 1 and 2 above). Batches come in order:
// the core batches by descending count, then the window batches by descending length; a count
// or length without new texts gives no batch.
class SpanSchedule {
 public:
  // `normal_form` is the text's normal form (normalize_text, all four steps); it must outlive
  // the schedule, whose spans are views of it.
  SpanSchedule(std::string_view normal_form, std::uint64_t max_span_tokens);

  const std::vector<std::string_view>& words() const noexcept { return words_; }
  // M: the longest span, in words; 0 when there is nothing to resolve.
  std::size_t longest() const noexcept { return longest_; }

  // Fills `batch` with the next batch's span texts and `word_count` with their word count;
  // false when every batch has been handed out.
  bool next(std::vector<std::string_view>& batch, std::size_t& word_count);
  // Whether the last batch holds cores (step 1) rather than windows (step 2).
  bool cores() const noexcept { return cores_; }
  // Hands a core of the last batch, of `count` words, out once more with the windows of its
  // length, after them (a caller that leaves it out of its core batch).
  void defer(std::string_view core, std::size_t count) { deferred_[count].push_back(core); }

  // The windows with one or two role words more than the core `start` (the run of `count` words
  // from that position) on either side, or on both, whose core it is (step 1), longest first.
  // At most eight, each found in constant time.
  std::vector<std::string_view> core_windows(std::size_t start, std::size_t count) const;

  // Every token position at which the words of `span` start, ascending; `span` is a span of the
  // last batch, whose word count is `length`. The first call for a length reads the windows of
  // that length once; each call then costs the positions it gives. The answer holds until the
  // next call.
  const std::vector<std::size_t>& starts(std::string_view span, std::size_t length);

 private:
  using Key = std::pair<std::uint64_t, std::uint64_t>;
  Key key(std::size_t start, std::size_t length) const;
  std::string_view text(std::size_t start, std::size_t length) const;
  // The starts of the windows' cores of `count` words, in text order, repeats of a position
  // once (the same text may stand at several).
  std::vector<std::size_t> core_starts(std::size_t count) const;

  std::vector<std::string_view> words_;
  std::vector<char> role_;  // is_role_word per word, but for a qualifier word with its number
  std::vector<char> stop_;  // is_span_stopword per word
  // ranks_[k][i]: the class of the 2^k words from i; two runs of 2^k words have one class
  // exactly when they are the same words. Levels up to the largest 2^k <= M.
  std::vector<std::vector<std::uint64_t>> ranks_;
  std::size_t longest_ = 0;
  std::size_t next_core_count_ = 0;                               // 0 or 1: the cores are done
  std::size_t next_length_ = 0;                                   // 0: the windows are done
  bool cores_ = false;                                            // the last batch holds cores
  HashMap<std::size_t, std::vector<std::string_view>> deferred_;  // defer(), by word count
  // The windows of starts_length_ words by class: the first start of each class, and after each
  // start the next one of its class (kNoStart after the last).
  static constexpr std::size_t kNoStart = static_cast<std::size_t>(-1);
  std::size_t starts_length_ = 0;
  HashMap<Key, std::size_t> first_start_;
  std::vector<std::size_t> next_start_;
  std::vector<std::size_t> starts_;  // the last answer of starts()
};

}  // namespace vk::db
