#include "core/scoring/hits.hpp"

#include <algorithm>
#include <cmath>

#include "core/base/ascii.hpp"
#include "core/base/utf8.hpp"
#include "core/normalize/initialism.hpp"
#include "core/scoring/abstention.hpp"
#include "core/scoring/long_texts.hpp"
#include "core/scoring/pipeline_access.hpp"
#include "core/unicode/unicode.hpp"

namespace vk {
namespace detail {
namespace {

// The query's initialism is one of the alias's initialism keys, and not one of its words: 'cn'
// against 'cn nm' hits the code part of the alias, whose initials spell it by chance; read as
// initials it would score above an alias that is 'cn' itself (docs/design.md, item 22).
bool initialism_fits(const std::string& initialism, std::string_view alias) {
  const std::vector<std::string> keys = initialism_keys(alias);
  if (std::find(keys.begin(), keys.end(), initialism) == keys.end()) return false;
  const std::vector<std::string> words = initialism_tokens(alias);
  return std::find(words.begin(), words.end(), initialism) == words.end();
}

}  // namespace

HitScorer::HitScorer(std::string_view query, const MappingWeights& weights,
                     const CalibrationBlock* calibration, bool initialism_reading)
    : query_(query),
      weights_(weights),
      calibration_(calibration),
      initialism_reading_(initialism_reading) {}

const PreparedQuery& HitScorer::prepared() const {
  if (!prepared_) prepared_.emplace(query_);
  return *prepared_;
}

double HitScorer::raw_score(const MetricVector& m) const {
  return default_raw_score(m, weights_, calibration_);
}

bool HitScorer::initialism_outcome(std::string_view alias) const {
  if (!initialism_ready_) {
    initialism_ = query_initialism(query_);
    initialism_ready_ = true;
  }
  if (!initialism_ || (!initialism_reading_ && alias != query_)) return false;
  return initialism_fits(*initialism_, alias);
}

Comparison HitScorer::compare(std::string_view normal_form, std::optional<std::string_view> alias,
                              const PreparedCandidate* normal_form_prepared,
                              const PreparedCandidate* alias_prepared) const {
  Comparison value_outcome;
  value_outcome.metrics = normal_form_prepared != nullptr
                              ? compute_metrics(prepared(), *normal_form_prepared)
                              : compute_metrics(prepared(), normal_form);
  value_outcome.raw_score = raw_score(value_outcome.metrics);
  value_outcome.compared_text = normal_form;
  if (!alias) return value_outcome;

  Comparison alias_outcome;
  alias_outcome.metrics = alias_prepared != nullptr ? compute_metrics(prepared(), *alias_prepared)
                                                    : compute_metrics(prepared(), *alias);
  alias_outcome.raw_score = raw_score(alias_outcome.metrics);

  if (initialism_outcome(*alias)) {
    MetricVector m = compute_metrics(*initialism_, *initialism_);
    m.initialism = 1.0;
    const double raw_i = raw_score(m);
    const double raw_a = alias_outcome.raw_score;
    Comparison out;
    out.matched_alias = *alias;
    out.metrics = m;
    if (std::isnan(raw_i)) {
      out.raw_score = raw_a;
    } else if (std::isnan(raw_a)) {
      out.raw_score = raw_i;
    } else {
      out.raw_score = std::max(raw_i, raw_a);
    }
    out.compared_text = *alias;
    return out;
  }

  if (alias_outcome.raw_score > value_outcome.raw_score &&
      (!is_short_form_alias(*alias) || *alias == query_)) {
    alias_outcome.matched_alias = *alias;
    alias_outcome.compared_text = *alias;
    return alias_outcome;
  }
  return value_outcome;
}

void DistinctNames::add(const std::string& value) {
  constexpr std::size_t kLinearLimit = 16;
  if (seen_.empty()) {
    if (std::find(seen_small_.begin(), seen_small_.end(), value) != seen_small_.end()) return;
    if (seen_small_.size() < kLinearLimit) {
      seen_small_.push_back(value);
      names_.push_back(value);
      return;
    }
    seen_.insert(seen_small_.begin(), seen_small_.end());
  }
  if (seen_.insert(value).second) names_.push_back(value);
}

}  // namespace detail

bool reads_as_initials(std::string_view query, std::string_view alias) {
  const std::optional<std::string> initialism = query_initialism(query);
  return initialism && detail::initialism_fits(*initialism, alias);
}

bool is_short_form_alias(std::string_view alias) {
  bool has_space = false, digit = false, separator = false, alphabetic = false;
  bool ascii_lower = false, all_alphabetic = true;
  std::size_t chars = 0, bytes = 0;
  for (std::size_t i = 0; i < alias.size();) {
    const std::size_t start = i;
    const char32_t c = decode_utf8_at(alias, i);
    if (unicode::is_white_space(c)) {
      has_space = true;
      continue;
    }
    ++chars;
    bytes += i - start;
    if (is_ascii_digit(c)) digit = true;
    if (c == '#' || c == '-' || c == '.' || c == '/' || c == '_') separator = true;
    const bool is_alpha = unicode::is_alphabetic(c);
    if (is_alpha) alphabetic = true;
    if (is_ascii_lower(c)) ascii_lower = true;
    if (!is_alpha) all_alphabetic = false;
  }
  if (chars == 0 || chars > 12) return false;
  const bool upper_only = alphabetic && !ascii_lower;
  const bool word = !has_space && chars <= 5 && all_alphabetic;
  return (digit && (separator || upper_only)) || (bytes < 9 && upper_only) || word;
}

AliasComparison score_against_aliases(std::string_view query, std::string_view normal_form,
                                      const std::optional<std::string>& alias,
                                      const MappingWeights& weights,
                                      const CalibrationBlock* calibration) {
  const detail::Comparison c =
      detail::HitScorer(query, weights, calibration)
          .compare(normal_form, alias ? std::optional<std::string_view>(*alias) : std::nullopt);
  AliasComparison out;
  if (c.matched_alias) out.matched_alias.emplace(*c.matched_alias);
  out.metrics = c.metrics;
  out.raw_score = c.raw_score;
  out.compared_text = c.compared_text;
  return out;
}

namespace {

// `matched_alias`: an optional string or string view.
template <class Alias>
void add_candidates(const std::vector<std::string>& values, double raw_score,
                    const MetricVector& metrics, const Alias& matched_alias, ScoredHits& out,
                    detail::DistinctNames& names, NameCopies copies) {
  for (const std::string& value : values) {
    ResolverCandidate c;
    if (value.size() >= LongTexts::kMinBytes) c.long_name = &value;
    if (copies == NameCopies::kAll) names.add(value);
    if (copies == NameCopies::kAll || c.long_name == nullptr) c.name = value;
    c.raw_score = raw_score;
    if (matched_alias) c.matched_alias.emplace(*matched_alias);
    c.features = metrics;
    out.candidates.push_back(std::move(c));
  }
}

bool below_floor(std::optional<double> floor, double raw_score) {
  return floor && *floor > raw_score;
}

// The evidence test of one hit, settled before its comparison is scored where it can be (see
// has_meaningful_evidence without metrics): a hit it rejects in every outcome of the comparison
// is never scored, so a long value the test turns away costs no metric vector.
class HitEvidence {
 public:
  HitEvidence(const MappingPipeline& pipeline, const detail::HitScorer& scorer,
              DesignatorReading reading)
      : pipeline_(pipeline),
        config_(detail::abstention_config(pipeline)),
        scorer_(scorer),
        reading_(reading) {}

  // Whether some outcome of comparing the query with `normal_form` and `alias` passes; when it
  // returns true, accepts() gives the verdict for the outcome the comparison took.
  bool may_accept(const LongText* normal_form_known, std::string_view normal_form,
                  std::optional<std::string_view> alias) {
    if (alias && scorer_.initialism_outcome(*alias)) {
      // That outcome's metrics are the initialism against itself: `exact` is 1 (rule 2).
      value_ = alias_ = true;
      return true;
    }
    value_ = passes(normal_form_known, normal_form, /*matched_alias=*/false);
    alias_ = alias && passes(long_text(*alias), *alias, /*matched_alias=*/true);
    return value_ || alias_;
  }

  bool accepts(const detail::Comparison& scored) const {
    return scored.matched_alias ? alias_ : value_;
  }

  // The pipeline's entry for `text` when it is one of its long texts.
  const LongText* long_text(std::string_view text) const {
    return text.size() < LongTexts::kMinBytes ? nullptr : long_texts(pipeline_).find(text);
  }

 private:
  bool passes(const LongText* known, std::string_view compared, bool matched_alias) {
    if (!query_) query_.emplace(scorer_.query(), reading_);
    if (known != nullptr) {
      return has_meaningful_evidence(*query_, known->evidence, matched_alias, config_);
    }
    return has_meaningful_evidence(*query_, EvidenceText(compared, query_->parts_read(config_)),
                                   matched_alias, config_);
  }

  const MappingPipeline& pipeline_;
  const AbstentionConfig& config_;
  const detail::HitScorer& scorer_;
  DesignatorReading reading_;
  std::optional<EvidenceQuery> query_;  // prepared when the first hit needs it
  bool value_ = false;
  bool alias_ = false;
};

// The road the lookup and fuzzy passes share: each hit's normal form (`text`) and alias compared
// with the query, then the floor and, when asked, the evidence test (settled first, see
// HitEvidence; the two filters commute).
template <class Hit, class Text, class Alias>
ScoredHits score_compared_hits(const MappingPipeline& pipeline, std::string_view query,
                               const std::vector<Hit>& hits, std::optional<double> min_raw_score,
                               const MappingWeights& weights, const CalibrationBlock* calibration,
                               bool require_evidence, Text Hit::*text, Alias Hit::*alias,
                               const QueryReading& reading) {
  ScoredHits out;
  if (hits.empty() || detail::exact_table(pipeline).empty()) return out;
  // A hit on part of an alias never outranks a hit on the whole query (docs/design.md,
  // item 22): beside a hit whose alias or normal form is the query, initials are not read.
  const bool whole_hit = std::any_of(hits.begin(), hits.end(), [&](const Hit& hit) {
    const Alias& hit_alias = hit.*alias;
    if (hit.*text != query && !(hit_alias && *hit_alias == query)) return false;
    const std::vector<std::string>* values = detail::values_for(pipeline, hit.*text);
    return values != nullptr && !values->empty();
  });
  const detail::HitScorer scorer(query, weights, calibration, /*initialism_reading=*/!whole_hit);
  HitEvidence evidence(pipeline, scorer, reading.designators);
  detail::DistinctNames names;
  // A hit costs a few hundred nanoseconds, time enough to fetch the table slot of the one after.
  // Finding the slot hashes the text, so a long text (read through its own record, and costly to
  // hash) is left alone.
  for (std::size_t h = 0; h < hits.size(); ++h) {
    if (h + 1 < hits.size()) {
      const std::string_view next = hits[h + 1].*text;
      if (next.size() < LongTexts::kMinBytes) detail::prefetch_values_for(pipeline, next);
    }
    const Hit& hit = hits[h];
    const std::string_view normal_form = hit.*text;
    const LongText* known = evidence.long_text(normal_form);
    const std::vector<std::string>* values =
        known != nullptr ? known->values : detail::values_for(pipeline, normal_form);
    if (values == nullptr || values->empty()) continue;
    const Alias& hit_alias = hit.*alias;
    const std::optional<std::string_view> alias_text =
        hit_alias ? std::optional<std::string_view>(*hit_alias) : std::nullopt;
    if (require_evidence && !evidence.may_accept(known, normal_form, alias_text)) continue;
    const LongText* alias_known = alias_text ? evidence.long_text(*alias_text) : nullptr;
    const detail::Comparison scored =
        scorer.compare(normal_form, alias_text, known != nullptr ? &known->metrics() : nullptr,
                       alias_known != nullptr ? &alias_known->metrics() : nullptr);
    if (below_floor(min_raw_score, scored.raw_score)) continue;
    if (require_evidence && !evidence.accepts(scored)) continue;
    add_candidates(*values, scored.raw_score, scored.metrics, scored.matched_alias, out, names,
                   reading.copies);
  }
  out.names = names.take();
  return out;
}

}  // namespace

ScoredHits score_exact_key_hits(const MappingPipeline& pipeline, std::string_view query,
                                const std::vector<LookupPair>& hits,
                                std::optional<double> min_raw_score, const MappingWeights& weights,
                                const CalibrationBlock* calibration, KeyFunction key,
                                NameCopies copies) {
  ScoredHits out;
  const std::optional<std::string> query_key = key(query);
  if (!query_key || hits.empty() || detail::exact_table(pipeline).empty()) return out;
  const PreparedQuery prepared(*query_key);
  detail::DistinctNames names;
  for (const LookupPair& hit : hits) {
    const std::vector<std::string>* values = detail::values_for(pipeline, hit.normal_form);
    if (values == nullptr) continue;
    const std::optional<std::string> hit_key = key(hit.alias ? *hit.alias : hit.normal_form);
    if (!hit_key) continue;
    const MetricVector metrics = compute_metrics(prepared, *hit_key);
    const double raw = default_raw_score(metrics, weights, calibration);
    if (below_floor(min_raw_score, raw)) continue;
    add_candidates(*values, raw, metrics, hit.alias, out, names, copies);
  }
  out.names = names.take();
  return out;
}

std::optional<ScoredHits> score_exact_hits(const MappingPipeline& pipeline,
                                           std::string_view normalized,
                                           std::optional<double> min_raw_score,
                                           const MappingWeights& weights,
                                           const CalibrationBlock* calibration, NameCopies copies) {
  const std::vector<std::string>* values = detail::values_for(pipeline, normalized);
  if (values == nullptr) return std::nullopt;
  const MetricVector metrics = compute_metrics(normalized, normalized);
  const double raw = default_raw_score(metrics, weights, calibration);
  if (below_floor(min_raw_score, raw)) return std::nullopt;
  ScoredHits out;
  detail::DistinctNames names;
  out.candidates.reserve(values->size());
  add_candidates(*values, raw, metrics, /*matched_alias=*/std::optional<std::string_view>(), out,
                 names, copies);
  out.names = names.take();
  return out;
}

ScoredHits score_lookup_hits(const MappingPipeline& pipeline, std::string_view query,
                             const std::vector<LookupPair>& hits,
                             std::optional<double> min_raw_score, const MappingWeights& weights,
                             const CalibrationBlock* calibration, bool require_evidence,
                             const QueryReading& reading) {
  return score_compared_hits(pipeline, query, hits, min_raw_score, weights, calibration,
                             require_evidence, &LookupPair::normal_form, &LookupPair::alias,
                             reading);
}

ScoredHits score_fuzzy_hits(const MappingPipeline& pipeline, std::string_view query,
                            const std::vector<FuzzyCandidate>& hits,
                            std::optional<double> min_raw_score, const MappingWeights& weights,
                            const CalibrationBlock* calibration, const QueryReading& reading) {
  return score_compared_hits(pipeline, query, hits, min_raw_score, weights, calibration,
                             /*require_evidence=*/true, &FuzzyCandidate::text,
                             &FuzzyCandidate::matched_alias, reading);
}

std::optional<std::vector<LookupPair>> filed_pairs(const LookupMap& map, std::string_view key,
                                                   std::uint64_t limit) {
  const LookupList* list = map.find(detail::as_key(key));
  if (list == nullptr || list->empty()) return std::nullopt;
  // A filed list never holds two equal pairs, so its length is the length after removing
  // repeats: a list over the limit is skipped without being copied.
  if (static_cast<std::uint64_t>(list->size()) > limit) return std::nullopt;
  std::vector<LookupPair> pairs(list->begin(), list->end());
  sort_lookup_pairs(pairs);
  return pairs;
}

}  // namespace vk
