/*
 * Turns a ranked list of catalog candidates into a response record. catalog_response groups the
 * list's ambiguity once, before any candidate is moved. respond then builds each candidate's
 * figures against that shared grouping by list position. summarize adds a leader and runner-up
 * summary only when the list is ambiguous. resolve_catalog_text picks the engine, gets the ranked
 * list and passes it on with the text exactly as the caller gave it; the candidates are moved into
 * the response.
 */
#include "db/resolve/catalog_response.hpp"

#include <utility>

#include "db/resolve/catalog_ambiguity.hpp"
#include "db/resolve/catalog_resolve.hpp"
#include "db/resolve/repeated_letters.hpp"
#include "db/resolve/span_search.hpp"

namespace vk::db {
namespace {

// `position` is the candidate's index in the ranked list and indexes the per-candidate in_group
// and group_ranks of `a`, so it must follow the order group_catalog_ambiguity saw. The candidate
// is taken by value and moved into the record last, after every read of its fields.
CatalogResponseCandidate respond(CatalogCandidate c, std::size_t position,
                                 const CatalogAmbiguity& a) {
  CatalogResponseCandidate r;
  const FieldStats& f = c.field_summary.stats;
  const std::uint64_t n = c.field_resolver_value_count;
  const std::optional<std::uint64_t> total = f.total_distinct_values;
  r.path = field_path(c.table, c.field);
  r.field_readiness = readiness(true, n, total, f.truncated, f.high_cardinality);
  r.field_sample_coverage = count_coverage(total, f.sampled_distinct_values);
  r.field_resolver_coverage = resolver_coverage(total, n);
  // A missing top ranking score is read as 0.0.
  r.ranking_score_gap = a.top_ranking_score.value_or(0.0) - c.ranking_score;
  CandidateAmbiguity& g = r.ambiguity;
  // A candidate counts as grouped only when the whole list is ambiguous. Otherwise kind stays
  // none, kinds stays empty and rank stays 0.
  g.ambiguous = a.ambiguous && a.in_group[position];
  if (g.ambiguous) {
    if (!a.kinds.empty()) g.kind = a.kinds.front();
    g.kinds = a.kinds;
    g.rank = a.group_ranks[position];
  }
  // Size and margin are copied for every candidate, grouped or not.
  g.group_size = a.group_size;
  g.margin = a.margin;
  r.match_kind = c.resolver_candidate.matched_alias ? "alias" : "canonical";
  r.candidate = std::move(c);
  return r;
}

// The summary of an ambiguous list: the leader and the first member after it.
CatalogAmbiguitySummary summarize(const std::vector<CatalogResponseCandidate>& candidates,
                                  const CatalogAmbiguity& a) {
  // front() and the runner-up search need a non-empty list with a grouped member after index 0;
  // catalog_response calls this only for an ambiguous list.
  const CatalogResponseCandidate& top = candidates.front();
  std::size_t runner = 1;
  while (!a.in_group[runner]) ++runner;  // a group of two or more has a member after the leader
  const CatalogResponseCandidate& next = candidates[runner];
  CatalogAmbiguitySummary s;
  if (!a.kinds.empty()) s.kind = a.kinds.front();
  s.kinds = a.kinds;
  s.top_value = top.candidate.resolver_candidate.name;
  s.top_path = top.path;
  s.runner_up_value = next.candidate.resolver_candidate.name;
  s.runner_up_path = next.path;
  // Example: a leader at 0.92 and a runner-up at 0.88 give a gap of about 0.04.
  s.ranking_score_gap = top.candidate.ranking_score - next.candidate.ranking_score;
  s.candidates_within_margin = a.group_size;
  s.ranking_score_margin = a.margin;
  return s;
}

}  // namespace

CatalogResponse catalog_response(std::string_view query, std::vector<CatalogCandidate> candidates) {
  // The grouping reads the candidate list, so it must run before the loop below moves each
  // candidate out.
  const CatalogAmbiguity ambiguity = group_catalog_ambiguity(candidates);
  CatalogResponse response;
  response.query = std::string(query);
  response.ambiguous = ambiguity.ambiguous;
  response.candidates.reserve(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i)
    response.candidates.push_back(respond(std::move(candidates[i]), i, ambiguity));
  // The summary reads the entries already built, so it must come after the loop.
  if (ambiguity.ambiguous) response.ambiguity = summarize(response.candidates, ambiguity);
  return response;
}

ArgumentResult<CatalogResponse> resolve_catalog_text(const WrappedCatalog& catalog,
                                                     std::string_view text,
                                                     const CatalogResolveOptions& options,
                                                     CatalogResolveEngine engine) {
  // The span engine gets the raw text.
  if (engine == CatalogResolveEngine::kSpans) {
    VK_ASSIGN_OR_RETURN(std::vector<CatalogCandidate> ranked,
                        resolve_catalog_spans(catalog, text, options));
    return catalog_response(text, std::move(ranked));
  }
  // Only the whole-text engine reads the text without repeated letters, and it falls back to the
  // text as is when without_repeated_letters gives nothing. Either way the response records the
  // original text.
  const std::optional<std::string> read = without_repeated_letters(text);
  const std::string_view query = read ? std::string_view(*read) : text;
  // The same text serves as resolve, matched and context text.
  VK_ASSIGN_OR_RETURN(std::vector<CatalogCandidate> ranked,
                      resolve_catalog(catalog, query, query, query, options,
                                      CatalogResolveMode::kFullCascade, /*rerank=*/true));
  return catalog_response(text, std::move(ranked));
}

}  // namespace vk::db
