#include "db/resolve/catalog_resolve.hpp"

#include <algorithm>
#include <utility>

#include "core/ner/code_suffix/code_suffix.hpp"
#include "core/normalize/identifier.hpp"
#include "core/pipeline/prior_context.hpp"
#include "core/scoring/anchor.hpp"
#include "core/scoring/conflicts.hpp"
#include "core/scoring/resolve.hpp"
#include "db/resolve/catalog_rerank.hpp"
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
               letters),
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
                                       std::vector<Covering>& covering,
                                       std::vector<CatalogCandidate>& out) {
  std::vector<TextCover> covers;
  covers.reserve(covering.size());
  for (const Covering& c : covering) covers.push_back(c.cover);
  const std::vector<bool> dropped = uncovered_drops(covers, context_.conflicts);
  for (std::size_t i = 0; i < covering.size(); ++i) {
    if (dropped[i]) continue;
    Covering& c = covering[i];
    take_long_name(c.candidate);
    CandidateEvidence evidence = evaluator(*c.field).evidence(matched, *c.texts, c.candidate);
    out.push_back(build_catalog_candidate(*c.field->entry, std::move(c.candidate),
                                          matched.scoring.matched, std::move(evidence)));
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
    for (ResolverCandidate& candidate : response.candidates) {
      if (!whole_text) {
        keep(field, matched, std::move(candidate), out);
        continue;
      }
      auto texts =
          std::make_unique<const CandidateTexts>(candidate, long_value(*field.entry, candidate));
      std::optional<TextCover> cover = evaluator(field).cover(matched, *texts, candidate);
      if (!cover) continue;
      covering.push_back({&field, std::move(candidate), std::move(texts), std::move(*cover)});
    }
  }
  if (whole_text) keep_covering(matched, covering, out);
}

bool CatalogResolveCall::names_exactly(std::string_view text) const {
  return std::any_of(fields_.begin(), fields_.end(), [&](const Field& field) {
    return !resolve_exact_match(*field.entry->pipeline, text, 1, ExplanationSetting::kOff,
                                options_->min_raw_score, /*prior_context=*/nullptr,
                                kReadingOfAnchors)
                .candidates.empty();
  });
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
