#include "db/resolve/catalog_resolve.hpp"

#include <algorithm>
#include <utility>

#include "core/base/hash_table.hpp"
#include "core/base/sort_distinct.hpp"
#include "core/ner/code_suffix/code_suffix.hpp"
#include "core/normalize/identifier.hpp"
#include "core/normalize/normalize.hpp"
#include "core/pipeline/prior_context.hpp"
#include "core/scoring/anchor.hpp"
#include "core/scoring/conflicts.hpp"
#include "core/scoring/evidence_words.hpp"
#include "core/scoring/resolve.hpp"
#include "db/resolve/catalog_rerank.hpp"
#include "db/resolve/catalog_text.hpp"
#include "db/resolve/number_letters.hpp"

namespace vk::db {
namespace {

const PriorContext* context_or_null(const std::optional<PriorContext>& context) {
  return context ? &*context : nullptr;
}

// A catalog reads only the candidates each field's resolver keeps (not all_candidates), and
// copies a long value into a candidate only once the candidate passes the conflict tests
// (take_long_name): a long value that a span's candidates name and the tests drop is never
// copied.
constexpr NameCopies kCopies = NameCopies::kNone;
constexpr QueryReading kReadingOfAnchors{.copies = kCopies,
                                         .designators = DesignatorReading::kQuery};

ExplanationSetting explanation_flag(bool on) {
  return on ? ExplanationSetting::kOn : ExplanationSetting::kOff;
}

}  // namespace

std::vector<const FieldIndexEntry*> eligible_field_indexes(
    const std::vector<FieldIndexEntry>& entries, std::optional<std::string_view> table,
    std::optional<std::string_view> field, std::optional<SemanticType> semantic_type) {
  std::optional<std::string> table_ident;
  std::optional<std::string> field_ident;
  if (table) table_ident = normalize_identifier(*table);
  if (field) field_ident = normalize_identifier(*field);
  std::vector<const FieldIndexEntry*> out;
  for (const FieldIndexEntry& entry : entries) {
    if (table_ident && entry.normalized_table != *table_ident) continue;
    if (field_ident && entry.normalized_field != *field_ident) continue;
    if (semantic_type && entry.semantic_type != *semantic_type) continue;
    out.push_back(&entry);
  }
  return out;
}

ArgumentResult<std::optional<PriorContext>> field_prior_context(
    const FieldIndexEntry& entry, const CatalogResolveOptions& options) {
  return merge_prior_context(entry.default_prior_context, options.priors, options.prior_options);
}

CatalogResolveCall::CatalogResolveCall(const WrappedCatalog& catalog, std::string_view context_text,
                                       const CatalogResolveOptions& options,
                                       std::vector<Field> fields, LettersApart letters)
    : options_(&options),
      context_(context_text, held_letters(fields), value_words(fields), held_under_words(fields),
               written_words(fields), letters),
      join_paths_(catalog.runtime),
      fields_(std::move(fields)) {}

HeldLetter CatalogResolveCall::held_letters(const std::vector<Field>& fields) {
  return [&fields](std::string_view word, std::string_view number, std::string_view letter) {
    return std::any_of(fields.begin(), fields.end(), [&](const Field& field) {
      return field_holds_number_letter(*field.entry, word, number, letter);
    });
  };
}

HeldLetter CatalogResolveCall::held_under_words(const std::vector<Field>& fields) {
  return [&fields](std::string_view word, std::string_view number, std::string_view letter) {
    return std::any_of(fields.begin(), fields.end(), [&](const Field& field) {
      return field_holds_number_letter_under(*field.entry, word, number, letter);
    });
  };
}

ValueWord CatalogResolveCall::written_words(const std::vector<Field>& fields) {
  return [&fields](std::string_view word) {
    return std::any_of(fields.begin(), fields.end(), [&](const Field& field) {
      return field.entry->pipeline != nullptr &&
             number_letters(*field.entry).writes_word_itself(word);
    });
  };
}

ValueWord CatalogResolveCall::value_words(const std::vector<Field>& fields) {
  return [&fields](std::string_view word) {
    return std::any_of(fields.begin(), fields.end(),
                       [&](const Field& field) { return field_writes_word(*field.entry, word); });
  };
}

ArgumentResult<std::unique_ptr<CatalogResolveCall>> CatalogResolveCall::start(
    const WrappedCatalog& catalog, std::string_view context_text,
    const CatalogResolveOptions& options, LettersApart letters) {
  VK_TRY(check_top_n(options.top_n));
  const auto as_view = [](const std::optional<std::string>& s) {
    return s ? std::optional<std::string_view>(*s) : std::nullopt;
  };
  const std::vector<const FieldIndexEntry*> entries = eligible_field_indexes(
      catalog.entries, as_view(options.table), as_view(options.field), options.semantic_type);
  // The prior contexts come before the context text is prepared: a refused one ends the call
  // before any work.
  const bool adds_nothing =
      (!options.priors || options.priors->empty()) && options.prior_options == PriorOptions();
  std::vector<Field> fields;
  fields.reserve(entries.size());
  for (const FieldIndexEntry* entry : entries) {
    Field& field = fields.emplace_back();
    field.entry = entry;
    if (adds_nothing) {
      // field_prior_context would copy the stored priors into an equal context.
      field.prior_context = context_or_null(entry->default_prior_context);
      continue;
    }
    VK_ASSIGN_OR_RETURN(std::optional<PriorContext> prior_context,
                        field_prior_context(*entry, options));
    if (!prior_context) continue;
    if (!prior_context->lookup) {
      prior_context->lookup = std::make_shared<const PriorLookup>(prior_context->priors);
    }
    field.owned_prior_context = std::make_unique<PriorContext>(std::move(*prior_context));
    field.prior_context = field.owned_prior_context.get();
  }
  return std::unique_ptr<CatalogResolveCall>(
      new CatalogResolveCall(catalog, context_text, options, std::move(fields), letters));
}

const FieldCandidateEvaluator& CatalogResolveCall::evaluator(Field& field) {
  if (!field.evaluator) {
    field.evaluator = std::make_unique<FieldCandidateEvaluator>(context_, *field.entry,
                                                                options_->preferences, join_paths_);
  }
  return *field.evaluator;
}

void CatalogResolveCall::keep(Field& field, const CatalogMatchedTexts& matched,
                              ResolverCandidate candidate, std::vector<CatalogCandidate>& out) {
  std::optional<CandidateEvidence> evidence = evaluator(field).evaluate(matched, candidate);
  if (!evidence) return;
  out.push_back(build_catalog_candidate(*field.entry, std::move(candidate), matched.scoring.matched,
                                        std::move(*evidence)));
}

void CatalogResolveCall::keep_covering(const CatalogMatchedTexts& matched,
                                       const std::vector<char>& code_at,
                                       const std::vector<char>& after_comma,
                                       std::vector<Covering>& covering,
                                       std::vector<CatalogCandidate>& out) {
  std::vector<TextCover> covers;
  covers.reserve(covering.size());
  for (const Covering& c : covering) covers.push_back(c.cover);
  std::vector<bool> dropped = uncovered_drops(covers, context_.conflicts);
  // A value of the text's last word is a code beside a name only where a value covers the rest.
  bool covered = false;
  for (std::size_t i = 0; i < covering.size(); ++i)
    covered = covered || (!dropped[i] && covers[i].explains && !covers[i].leaves);
  for (std::size_t i = 0; i < covering.size(); ++i)
    if (covering[i].last_word && !covered) dropped[i] = true;
  // The values the text writes word for word, and whether they write all of its words between
  // them (rule J of the rerank): each word's places, then each value's runs among them. A run
  // inside a longer one of another value is a part of that mention ('Baita' of 'Baita City, CL',
  // 'DE' of 'veganve de mazhourisa, TO'), which the value does not write as its own; and a run of
  // words that name nothing alone, none written as a code, is no mention ('de' of 'de espana',
  // 'at' of 'at la paz'), as a sentence reads them (docs/design.md, item 32).
  const std::vector<std::string_view> words = normal_form_tokens(matched.conflicts.matched);
  HashMap<std::string_view, std::vector<std::size_t>> places;
  std::vector<char> glue(words.size(), 0);  // a word that names nothing alone, in lower case
  std::vector<char> written_at(words.size(), 0);
  for (std::size_t p = 0; p < words.size(); ++p) {
    places[words[p]].push_back(p);
    glue[p] = is_common_word(words[p]) && (code_at.empty() || code_at[p] == 0);
    // Such a word after a comma is a word apart, of no name, that no value need write ('NO' of
    // 'RIDEQUICA, NO', a text in capitals).
    written_at[p] = glue[p] != 0 && !after_comma.empty() && after_comma[p] != 0;
  }
  struct Run {
    std::size_t candidate, begin, end;
  };
  std::vector<Run> runs;
  const auto add_runs = [&](std::size_t i, std::string_view text) {
    const std::vector<std::string_view> run = normal_form_tokens(text);
    const auto first = run.empty() ? places.end() : places.find(run.front());
    if (first == places.end()) return;
    for (const std::size_t p : first->second) {
      if (p + run.size() > words.size() ||
          !std::equal(run.begin(), run.end(), words.begin() + static_cast<std::ptrdiff_t>(p))) {
        continue;
      }
      bool all_glue = true;
      for (std::size_t q = p; q < p + run.size() && all_glue; ++q) all_glue = glue[q] != 0;
      if (!all_glue) runs.push_back({i, p, p + run.size()});
    }
  };
  for (std::size_t i = 0; i < covering.size(); ++i) {
    const Covering& c = covering[i];
    if (dropped[i] || c.texts->long_value != nullptr) continue;
    add_runs(i, c.texts->value);
    if (c.texts->alias) add_runs(i, *c.texts->alias);
  }
  // By begin, the longest first: a run is inside another where one that begins before it ends at
  // or after its end, or one of its begin ends after it.
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
    return a.begin != b.begin ? a.begin < b.begin : a.end > b.end;
  });
  std::vector<char> writes(covering.size(), 0);
  std::size_t reach = 0;  // the furthest end of the runs that begin before the current begin
  for (std::size_t k = 0; k < runs.size();) {
    const std::size_t begin = runs[k].begin;
    const std::size_t longest = runs[k].end;
    for (; k < runs.size() && runs[k].begin == begin; ++k) {
      if (runs[k].end < longest || reach >= runs[k].end) continue;
      writes[runs[k].candidate] = 1;
    }
    for (std::size_t q = std::max(reach, begin); q < longest; ++q) written_at[q] = 1;
    reach = std::max(reach, longest);
  }
  // Every word but those apart, written by some value.
  const bool all_written =
      std::find(writes.begin(), writes.end(), 1) != writes.end() &&
      std::all_of(written_at.begin(), written_at.end(), [](char c) { return c != 0; });
  for (std::size_t i = 0; i < covering.size(); ++i) {
    if (dropped[i]) continue;
    Covering& c = covering[i];
    const bool long_value = c.texts->long_value != nullptr;
    take_long_name(c.candidate);
    CandidateEvidence evidence = evaluator(*c.field).evidence(matched, *c.texts, c.candidate);
    out.push_back(build_catalog_candidate(*c.field->entry, std::move(c.candidate),
                                          matched.scoring.matched, std::move(evidence)));
    if (all_written && !long_value) {
      out.back().written_in = writes[i] != 0 ? WrittenIn::kWordForWord : WrittenIn::kBySpelling;
    }
  }
}

void CatalogResolveCall::resolve(std::string_view resolve_text, const CatalogMatchedTexts& matched,
                                 CatalogResolveMode mode, std::vector<CatalogCandidate>& out) {
  const CatalogResolveOptions& o = *options_;
  // A span of a sentence reads its designators as the sentence does: 'apt' of 'building 2 apt 7c'
  // leads 7c and is not the letters of 2, so the resolver's evidence test keeps 'Building 2
  // Apartment 7C' for the span to be judged by what the sentence says of it; so does a last word
  // that leads a number after the span.
  const DesignatorReading designators =
      matched.conflicts.scope != TextScope::kSpan ? DesignatorReading::kQuery
      : matched.conflicts.ends_before_part        ? DesignatorReading::kSentenceSpanBeforePart
                                                  : DesignatorReading::kSentenceSpan;
  const QueryReading reading{.copies = kCopies, .designators = designators};
  const ExplanationSetting explain = explanation_flag(o.include_explanations);
  QuerySettings cascade;
  cascade.top_n = pool();
  cascade.min_raw_score = o.min_raw_score;
  cascade.include_explanations = explain;
  cascade.reading = reading;
  const bool whole_text = matched.conflicts.scope == TextScope::kWholeText;
  // The words of a whole text that the caller wrote as codes (words_as_codes), and those after a
  // comma (words_after_commas).
  std::vector<char> code_at;
  std::vector<char> after_comma;
  std::string_view last_word;
  if (whole_text) {
    const std::vector<std::string_view> words = normal_form_tokens(matched.conflicts.matched);
    code_at = words_as_codes(resolve_text, words,
                             [&](std::string_view letter) { return names_exactly(letter); });
    after_comma = words_after_commas(resolve_text, words);
    // A generic word written as a code that ends a whole text of several words is a code beside
    // a name ('IN' of 'Port Ritubai, IN', 'CO' of 'Bogota, CO'), which the cascade cannot find:
    // being no evidence, the word gives its values none. Each field looks it up as a value.
    if (mode == CatalogResolveMode::kFullCascade && words.size() >= 2 && !code_at.empty() &&
        code_at.back() != 0 && is_generic_token(words.back())) {
      last_word = words.back();
    }
  }
  std::vector<Covering> covering;
  for (Field& field : fields_) {
    const MappingPipeline& pipeline = *field.entry->pipeline;
    const PriorContext* prior_context = field.prior_context;
    cascade.prior_context = prior_context;
    ResolveResponse response;
    switch (mode) {
      case CatalogResolveMode::kExactOnly:
        response = resolve_exact_match(pipeline, resolve_text, pool(), explain, o.min_raw_score,
                                       prior_context, reading);
        break;
      case CatalogResolveMode::kTokenLookup:
        response = resolve_token_lookup(pipeline, resolve_text, pool(), explain, o.min_raw_score,
                                        prior_context, reading);
        break;
      case CatalogResolveMode::kFullCascade:
        // resolve_queries of a one-text request is resolve_query of that text.
        response = resolve_query(pipeline, resolve_text, cascade);
        break;
    }
    const std::size_t found = response.candidates.size();
    if (!last_word.empty() && std::none_of(response.candidates.begin(), response.candidates.end(),
                                           [&](const ResolverCandidate& c) {
                                             const std::string_view name = candidate_name(c);
                                             return name.size() <= 4 * last_word.size() &&
                                                    normalize_text(name) == last_word;
                                           })) {
      ResolveResponse word = resolve_word_of_text(pipeline, resolve_text, last_word, pool(),
                                                  explain, o.min_raw_score, prior_context, reading);
      for (ResolverCandidate& c : word.candidates) response.candidates.push_back(std::move(c));
    }
    for (std::size_t k = 0; k < response.candidates.size(); ++k) {
      ResolverCandidate& candidate = response.candidates[k];
      if (!whole_text) {
        keep(field, matched, std::move(candidate), out);
        continue;
      }
      auto texts =
          std::make_unique<const CandidateTexts>(candidate, long_value(*field.entry, candidate));
      std::optional<TextCover> cover = evaluator(field).cover(matched, *texts, candidate);
      if (!cover) continue;
      covering.push_back(
          {&field, std::move(candidate), std::move(texts), std::move(*cover), k >= found});
    }
  }
  if (whole_text) keep_covering(matched, code_at, after_comma, covering, out);
}

bool CatalogResolveCall::names_exactly(std::string_view text) const {
  return std::any_of(fields_.begin(), fields_.end(), [&](const Field& field) {
    return !resolve_exact_match(*field.entry->pipeline, text, 1, ExplanationSetting::kOff,
                                options_->min_raw_score, /*prior_context=*/nullptr,
                                kReadingOfAnchors)
                .candidates.empty();
  });
}

std::string_view CatalogResolveCall::spelt_out(std::string_view word) {
  const auto [it, fresh] = spelt_out_.try_emplace(std::string(word));
  if (!fresh) return it->second;
  std::vector<std::string> named;
  for (const Field& field : fields_) {
    if (field.entry->pipeline == nullptr) continue;
    const NumberLetters& letters = number_letters(*field.entry);
    if (letters.writes_word_itself(word)) return it->second;
    letters.words_shortened_by(word, named);
  }
  sort_distinct(named);
  if (named.size() == 1) it->second = std::move(named.front());
  return it->second;
}

void CatalogResolveCall::resolve_code_mention(const CatalogMatchedTexts& matched,
                                              const std::vector<std::string>& context_words,
                                              std::vector<CatalogCandidate>& out) {
  const std::string& span = matched.scoring.matched;
  for (Field& field : fields_) {
    const FieldIndexEntry& entry = *field.entry;
    ResolveResponse response =
        resolve_anchor(*entry.pipeline, span, pool(), field.prior_context, kReadingOfAnchors);
    for (ResolverCandidate& candidate : response.candidates) {
      take_long_name(candidate);
      const CandidateTexts texts(candidate, long_value(entry, candidate));
      const std::optional<double> strength =
          match_code_suffix(span, candidate.name, texts.value, entry.table_tokens,
                            entry.normalized_field, entry.field_tokens, context_words);
      if (!strength) continue;
      if (qualifier_pair_conflict(matched.conflicts.matched_query, texts.value)) continue;
      const FieldCandidateEvaluator& e = evaluator(field);
      if (e.conflicts(matched, texts, candidate)) continue;
      candidate.raw_score = candidate.raw_score + *strength;
      candidate.confidence =
          std::max(candidate.confidence, std::min(0.78 + 0.04 * *strength, 0.93));
      CandidateEvidence evidence = e.evidence(matched, texts, candidate);
      out.push_back(
          build_catalog_candidate(entry, std::move(candidate), span, std::move(evidence)));
    }
  }
}

ArgumentResult<std::vector<CatalogCandidate>> resolve_catalog(
    const WrappedCatalog& catalog, std::string_view resolve_text, std::string_view matched_text,
    std::string_view context_text, const CatalogResolveOptions& options, CatalogResolveMode mode,
    bool rerank) {
  VK_ASSIGN_OR_RETURN(
      std::unique_ptr<CatalogResolveCall> call,
      CatalogResolveCall::start(catalog, context_text, options, LettersApart::kLetters));
  std::vector<CatalogCandidate> candidates;
  if (call->has_fields()) {
    const CatalogMatchedTexts matched(matched_text, call->context());
    call->resolve(resolve_text, matched, mode, candidates);
  }
  // Every field's pool is reranked together; only then is the list cut to top_n.
  rerank_catalog_candidates(candidates, options.top_n, rerank);
  return candidates;
}

}  // namespace vk::db
