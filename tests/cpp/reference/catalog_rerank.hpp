// The penalties of the cross-field rerank written the way their definition reads: the three
// flags of every candidate from the list as handed in, then each candidate compared with every
// other one, rule after rule, then the alias hits of rule E placed below the name fields'
// values of their text, the partial hits placed below the whole hits of their text, and last the
// values that share a numbered part with a value written whole placed below the values written
// whole. The
// library finds the "another candidate has ..." tests through hash maps; tests/cpp/db/resolve
// compares the two.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/normalize/initialism.hpp"
#include "core/normalize/normalize.hpp"
#include "core/scoring/conflicts.hpp"
#include "core/unicode/unicode.hpp"
#include "db/resolve/catalog_candidate.hpp"
#include "db/resolve/catalog_rerank.hpp"
#include "db/resolve/catalog_text.hpp"

namespace vk::reference {

inline void apply_rerank_penalties(std::vector<db::CatalogCandidate>& list) {
  using db::SemanticType;
  const auto tokens = [](std::string_view s) { return unicode::whitespace_tokens(s).size(); };
  const auto norm_equal = [](std::string_view a, std::string_view b) {
    return normalize_text(a) == normalize_text(b);
  };
  const std::size_t k = list.size();
  std::vector<bool> partial(k), twin(k), exact_code(k);
  for (std::size_t i = 0; i < k; ++i) {
    const db::CatalogCandidate& c = list[i];
    const std::string& value = c.resolver_candidate.name;
    partial[i] = db::names_related(c.semantic_type, c.table, c.field) &&
                 db::is_latin_script_value(value) &&
                 tokens(c.matched_text) < tokens(normalize_text(value)) &&
                 db::shared_token_count(c.matched_text, value) != 0;
    exact_code[i] = c.semantic_type == SemanticType::kCode && !c.resolver_candidate.matched_alias &&
                    norm_equal(value, c.matched_text) &&
                    db::values_match_kind(c.matched_text, c.table, c.field);
  }
  // An alias hit whose matched text is a name field's value yields to that value (`named`
  // holds against whom); a name field's own hit only when its alias is a run of whole words of
  // its value, shorter than it, or a code that the sentence wrote in small letters
  // (code_alias_in_small_letters), and only to another field's value.
  std::vector<std::vector<bool>> named(k, std::vector<bool>(k));
  for (std::size_t i = 0; i < k; ++i) {
    const db::CatalogCandidate& c = list[i];
    const std::string& value = c.resolver_candidate.name;
    const bool name_field = db::names_related(c.semantic_type, c.table, c.field);
    bool alias_within_value = false;
    if (c.resolver_candidate.matched_alias) {
      const std::string padded_value = " " + normalize_text(value) + " ";
      const std::string alias = normalize_text(*c.resolver_candidate.matched_alias);
      alias_within_value = !alias.empty() && padded_value != " " + alias + " " &&
                           padded_value.find(" " + alias + " ") != std::string::npos;
    }
    for (std::size_t j = 0; j < k; ++j) {
      if (j == i || !db::names_related(list[j].semantic_type, list[j].table, list[j].field)) {
        continue;
      }
      const std::string& other_value = list[j].resolver_candidate.name;
      twin[i] = twin[i] || norm_equal(other_value, value);
      const bool other_field = list[j].table != c.table || list[j].field != c.field;
      named[i][j] =
          c.resolver_candidate.matched_alias && norm_equal(other_value, c.matched_text) &&
          !norm_equal(c.matched_text, value) &&
          (!name_field || ((alias_within_value || c.code_alias_in_small_letters) && other_field));
      twin[i] = twin[i] || named[i][j];
    }
  }
  const auto yields = [&](std::size_t i) {
    return std::find(named[i].begin(), named[i].end(), true) != named[i].end();
  };
  for (std::size_t i = 0; i < k; ++i) {
    db::CatalogCandidate& c = list[i];
    const std::string& value = c.resolver_candidate.name;
    const bool alias = c.resolver_candidate.matched_alias.has_value();
    bool other_code = false;
    bool other_longer_partial = false;
    bool other_partial = false;
    for (std::size_t j = 0; j < k; ++j) {
      if (j == i) continue;
      other_code = other_code || (exact_code[j] && list[j].table == c.table &&
                                  norm_equal(list[j].matched_text, c.matched_text));
      other_longer_partial = other_longer_partial ||
                             (partial[j] && tokens(list[j].matched_text) > tokens(c.matched_text));
      other_partial = other_partial || partial[j];
    }
    if (other_code && alias && c.semantic_type != SemanticType::kCode &&
        !db::value_matches_kind(c.matched_text, c.field)) {
      c.ranking_score += -2.5;
    }
    if (other_longer_partial && c.semantic_type == SemanticType::kLocation && alias &&
        tokens(c.matched_text) <= 2 && !db::value_matches_kind(c.matched_text, c.field)) {
      c.ranking_score += -14.0;
    }
    if (other_partial) {
      if (c.semantic_type != SemanticType::kCode && norm_equal(value, c.matched_text) &&
          !db::is_numeric_like(c.matched_text) && tokens(value) <= 2 &&
          (c.semantic_type != SemanticType::kEntityName || db::has_context_role_word(c.field))) {
        c.ranking_score += -14.0;
      }
      if (alias && !db::values_match_kind(c.matched_text, c.table, c.field)) {
        const std::string matched = normalize_text(c.matched_text);
        bool recorded = false;
        for (const db::FieldAlias& r : c.matched_alias_evidence) {
          recorded = recorded || (!matched.empty() && normalize_text(r.alias) == matched);
        }
        if (!recorded) {
          c.ranking_score += db::shared_token_count(c.matched_text, value) > 0 ? -0.45 : -14.0;
        }
      }
    }
    if (yields(i) || (twin[i] && !norm_equal(c.matched_text, value) &&
                      !db::names_related(c.semantic_type, c.table, c.field))) {
      c.ranking_score += -0.75;
    }
  }
  // Then at least 0.25 below the lowest value it yields to (one that is a number).
  std::vector<double> named_cap(k, std::nan(""));
  for (std::size_t i = 0; i < k; ++i) {
    for (std::size_t j = 0; j < k; ++j) {
      const double score = list[j].ranking_score;
      if (!named[i][j] || std::isnan(score)) continue;
      named_cap[i] = std::isnan(named_cap[i]) ? score - 0.25 : std::min(named_cap[i], score - 0.25);
    }
  }
  for (std::size_t i = 0; i < k; ++i) {
    if (!std::isnan(named_cap[i]) && !(list[i].ranking_score <= named_cap[i])) {
      list[i].ranking_score = named_cap[i];
    }
  }

  // The value or the matched alias is the text; the text read as the alias's initials.
  const auto whole = [&](const db::CatalogCandidate& c) {
    const std::optional<std::string>& alias = c.resolver_candidate.matched_alias;
    return !normalize_text(c.matched_text).empty() &&
           (norm_equal(c.resolver_candidate.name, c.matched_text) ||
            (alias && norm_equal(*alias, c.matched_text)));
  };
  const auto read_as_initials = [&](const db::CatalogCandidate& c) {
    const ResolverCandidate& r = c.resolver_candidate;
    if (!r.matched_alias || r.features.exact != 1.0 || r.features.initialism != 1.0 || whole(c)) {
      return false;
    }
    const std::optional<std::string> initials = query_initialism(normalize_text(c.matched_text));
    if (!initials) return false;
    const std::vector<std::string> keys = initialism_keys(*r.matched_alias);
    const std::vector<std::string> words = initialism_tokens(*r.matched_alias);
    return std::find(keys.begin(), keys.end(), *initials) != keys.end() &&
           std::find(words.begin(), words.end(), *initials) == words.end();
  };
  std::vector<double> cap(k, std::nan(""));
  for (std::size_t i = 0; i < k; ++i) {
    if (!read_as_initials(list[i])) continue;
    for (std::size_t j = 0; j < k; ++j) {
      const double score = list[j].ranking_score;
      if (j != i && whole(list[j]) && !std::isnan(score) &&
          norm_equal(list[j].matched_text, list[i].matched_text)) {
        cap[i] = std::isnan(cap[i]) ? score - 1.0 : std::min(cap[i], score - 1.0);
      }
    }
  }
  for (std::size_t i = 0; i < k; ++i) {
    if (!std::isnan(cap[i]) && !(list[i].ranking_score <= cap[i])) list[i].ranking_score = cap[i];
  }

  // Rule H (the letters' rule G, which the candidates here never meet, comes after it): a value
  // yields where a value written whole shares a part with it and has more parts, it being written
  // whole itself; or, where it is not, where a value written whole writes one of its parts'
  // numbers and letters under any word. A part is shared where the whole value's part has its
  // number and its letters or, having none, any. A value that yields goes at least 1.0 below
  // every value written whole of more parts than its own (of any number, where it is not written
  // whole).
  const auto parts = [](const db::CatalogCandidate& c) {
    return written_parts(normalize_text(c.resolver_candidate.name));
  };
  const auto placed_whole = [&](std::size_t j) {
    return list[j].written_whole && list[j].long_value == nullptr &&
           !std::isnan(list[j].ranking_score);
  };
  std::vector<double> whole_cap(k, std::nan(""));
  for (std::size_t i = 0; i < k; ++i) {
    if (list[i].long_value != nullptr) continue;
    const std::vector<WrittenPart> own = parts(list[i]);
    const std::size_t fewer_than = list[i].written_whole ? own.size() : 0;
    bool yields = false;
    for (std::size_t j = 0; j < k; ++j) {
      if (!placed_whole(j) || parts(list[j]).size() <= fewer_than) continue;
      for (const WrittenPart& p : parts(list[j])) {
        for (const WrittenPart& o : own) {
          yields =
              yields || ((p.word == o.word || !list[i].written_whole) && p.number == o.number &&
                         (p.letters.empty() || p.letters == o.letters));
        }
      }
    }
    if (!yields) continue;
    for (std::size_t j = 0; j < k; ++j) {
      if (!placed_whole(j) || parts(list[j]).size() <= fewer_than) continue;
      const double score = list[j].ranking_score;
      whole_cap[i] = std::isnan(whole_cap[i]) ? score - 1.0 : std::min(whole_cap[i], score - 1.0);
    }
  }
  for (std::size_t i = 0; i < k; ++i) {
    if (!std::isnan(whole_cap[i]) && !(list[i].ranking_score <= whole_cap[i]))
      list[i].ranking_score = whole_cap[i];
  }
  // Rule K: a value with a part whose word the text does not write goes at least 1.0 below every
  // value without one (a score that is not a number places nothing).
  double lowest = std::nan("");
  for (const db::CatalogCandidate& c : list) {
    if (c.leaves_a_part || std::isnan(c.ranking_score)) continue;
    lowest = std::isnan(lowest) ? c.ranking_score : std::min(lowest, c.ranking_score);
  }
  for (db::CatalogCandidate& c : list) {
    if (c.leaves_a_part && !std::isnan(lowest) && !(c.ranking_score <= lowest - 1.0))
      c.ranking_score = lowest - 1.0;
  }
}

}  // namespace vk::reference
