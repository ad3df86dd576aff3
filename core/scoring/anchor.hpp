// core/scoring/anchor.hpp
//
// The narrow roads of a resolver, each answering one query with the resolver's own weights,
// calibration and max_candidates (no request overrides):
//
// resolve_exact_match   the exact pass alone; a floor above the self-score gives the empty answer.
// resolve_token_lookup  the token and code lookup alone, for queries of two or more tokens, with
//                       digit-only code tokens also looked up without their leading zeros; the
//                       floor and the evidence test apply.
// resolve_word_of_text  the values whose normal form is one word of a longer text, each scored
//                       against the whole text as the token lookup scores a hit, without the
//                       evidence test: the word finds them, the text says how well they answer
//                       it. A word that is no value, or a floor above every score, gives the
//                       empty answer.
// resolve_anchor        one code-like token: the token and code lookup, and, when it gives no hit
//                       list, an all-digit token of four or more characters once more through its
//                       form without leading zeros. No floor, no evidence test, no fuzzy search;
//                       explanations as the resolver's stored default.
//
// None of them fails; every answer carries the query text exactly as passed in. `reading` says
// what the answer copies of long names and how the evidence test reads the text (QueryReading).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/pipeline/pipeline.hpp"
#include "core/pipeline/priors.hpp"
#include "core/scoring/finish.hpp"
#include "core/scoring/query_reading.hpp"
#include "core/scoring/resolve.hpp"

namespace vk {

ResolveResponse resolve_exact_match(const MappingPipeline& pipeline, std::string_view text,
                                    std::uint64_t top_n, ExplanationSetting include_explanations,
                                    std::optional<double> min_raw_score,
                                    const PriorContext* prior_context,
                                    const QueryReading& reading = {});

ResolveResponse resolve_token_lookup(const MappingPipeline& pipeline, std::string_view text,
                                     std::uint64_t top_n, ExplanationSetting include_explanations,
                                     std::optional<double> min_raw_score,
                                     const PriorContext* prior_context,
                                     const QueryReading& reading = {});

ResolveResponse resolve_word_of_text(const MappingPipeline& pipeline, std::string_view text,
                                     std::string_view word, std::uint64_t top_n,
                                     ExplanationSetting include_explanations,
                                     std::optional<double> min_raw_score,
                                     const PriorContext* prior_context,
                                     const QueryReading& reading = {});

ResolveResponse resolve_anchor(const MappingPipeline& pipeline, std::string_view text,
                               std::uint64_t top_n, const PriorContext* prior_context,
                               const QueryReading& reading = {});

}  // namespace vk
