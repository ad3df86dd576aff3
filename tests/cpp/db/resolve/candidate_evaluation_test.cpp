// The prepared per-candidate road of a catalog resolve against the plain definitions: random
// texts, fields, preferences and alias records drawn from words that reach every rule.
#include "db/resolve/candidate_evaluation.hpp"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <tuple>

#include "core/normalize/identifier.hpp"
#include "core/normalize/normalize.hpp"
#include "core/pipeline/pipeline.hpp"
#include "core/scoring/evidence_words.hpp"
#include "core/scoring/long_texts.hpp"
#include "db/resolve/catalog_rerank.hpp"
#include "db/resolve/long_values.hpp"
#include "tests/cpp/reference/catalog_candidate.hpp"
#include "tests/cpp/reference/evidence.hpp"
#include "tests/cpp/reference/random_text.hpp"
#include "tests/cpp/reference/seeds.hpp"

namespace vk::db {
namespace {

// clang-format off
constexpr auto kWords = std::to_array<std::string_view>({
    "acme", "Acme", "ACME", "corp", "Corp.", "widgets", "widgits", "wdigets", "the", "a", "of",
    "fc", "FC", "porto", "ny", "NY", "new", "york", "tier", "Tier", "2", "02", "two", "ii", "3",
    "class", "type", "007", "7", "A7", "A007", "12b", "12", "4", "4b", "unit", "route", "66",
    "customer", "customers", "vendor", "name", "team", "city", "springfield", "oregon", "ticker",
    "sku", "code", "ABC", "abc", "holdings", "vs", "opponent", "home", "venue", "aka", "old",
    "fake", "ghost", "retail", "industry", "stores", "find", "show", "caf\xC3\xA9", "Caf\xC3\xA9",
    "\xE4\xB8\xAD\xE5\x9B\xBD", "ORD-004512", "004512", "4512", "Alpha", "Beta", "Gamma", "abg",
    "us", "US", "United", "States", "#1", "x-y", "b", "c", "iv", "co", "inc", "jonson", "johnson",
    "stret", "street", "st", "regi\xC3\xB3n", "orders", "holdngs", "custmer", "oponent"});
// clang-format on

// Words and a near spelling of each.
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kNearSpellings = {{
    {"widgets", "widgits"},
    {"johnson", "jonson"},
    {"street", "stret"},
    {"holdings", "holdngs"},
    {"customer", "custmer"},
    {"opponent", "oponent"},
    {"springfield", "springfeld"},
}};

constexpr auto kTables =
    std::to_array<std::string_view>({"customers", "games", "teams", "firms", "stores", "shops",
                                     "orders", "order items", "regions", "Accounts"});
constexpr auto kFields = std::to_array<std::string_view>(
    {"name", "customer name", "opponent", "home team", "AKA", "old city", "industry",
     "product type", "status", "code", "ticker", "symbol", "region", "venue", "issuer", "Cust_Nm"});

// Join paths along a chain of the tables above, in list order.
std::vector<std::string> chain_paths(std::string_view from, std::string_view to) {
  const auto position = [](std::string_view name) {
    const std::string key = normalize_identifier(name);
    for (std::size_t i = 0; i < kTables.size(); ++i) {
      if (normalize_identifier(kTables[i]) == key) return static_cast<int>(i);
    }
    return -1;
  };
  const int a = position(from);
  const int b = position(to);
  if (a < 0 || b < 0 || a == b) return {};
  std::vector<std::string> path;
  for (int i = std::min(a, b); i < std::max(a, b); ++i) {
    path.push_back(join_edge_text(kTables[i], "id", kTables[i + 1], "ref"));
  }
  return path;
}

class Draw {
 public:
  explicit Draw(unsigned seed) : rng_(seed) {}

  std::size_t below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_);
  }
  bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }

  std::string text(std::size_t max_words) {
    std::string out;
    const std::size_t n = below(max_words + 1);
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0) out += chance(10) ? ", " : " ";
      out += kWords[below(kWords.size())];
    }
    return out;
  }
  // The text with some words in a near spelling.
  std::string misspelt(std::string_view text) {
    std::string out;
    for (std::string_view word : unicode::whitespace_tokens(text)) {
      if (!out.empty()) out += ' ';
      std::string_view chosen = word;
      for (const auto& [a, b] : kNearSpellings) {
        if (word == a && chance(60)) chosen = b;
        if (word == b && chance(60)) chosen = a;
      }
      out += chosen;
    }
    return out;
  }

  template <std::size_t N>
  std::string_view pick(const std::array<std::string_view, N>& list) {
    return list[below(N)];
  }
  SemanticType type() { return static_cast<SemanticType>(below(10)); }

  std::optional<std::string> maybe_name(int percent, std::string_view name) {
    if (!chance(percent)) return std::nullopt;
    return normalize_identifier(name);
  }

  CatalogPreferences preferences() {
    CatalogPreferences p;
    p.preferred_table = maybe_name(30, pick(kTables));
    p.preferred_field = maybe_name(30, pick(kFields));
    if (chance(30)) p.preferred_semantic_type = type();
    for (std::size_t i = below(5); i > 0; --i) {
      ContextValue v;
      v.table = maybe_name(50, pick(kTables));
      v.field = maybe_name(40, pick(kFields));
      if (chance(40)) v.value = normalize_text(text(2));
      if (v.value && v.value->empty()) v.value.reset();
      if (chance(40) || (!v.table && !v.field)) v.semantic_type = type();
      p.context_values.push_back(std::move(v));
    }
    return p;
  }

 private:
  std::mt19937 rng_;
};

// Records under the candidate's (value, alias) pair, each alias spelled differently but with the
// same normal form, as wrapping a catalog files them.
void file_alias_records(Draw& draw, const ResolverCandidate& c, FieldIndexEntry& entry) {
  if (!c.matched_alias || draw.chance(30)) return;
  const std::string v = normalize_text(c.name);
  const std::string a = normalize_text(*c.matched_alias);
  if (v.empty() || a.empty()) return;
  std::vector<FieldAlias>& records = entry.alias_evidence[{v, a}];
  for (std::size_t i = 1 + draw.below(3); i > 0; --i) {
    std::string spelling = draw.chance(50) ? *c.matched_alias : a;
    records.push_back({spelling, "metadata", draw.below(300), {}, {}});
  }
}

void prepared_road_equals_plain_definitions(unsigned seed) {
  Draw draw(seed);
  int kept = 0;
  int dropped = 0;
  // 4,000 rounds, and on until both roads of the comparison were taken often enough.
  vk::testing::draw_until(
      4000, 40000,
      [&] {
        std::string matched = draw.text(4);
        std::string context = matched;
        if (!draw.chance(50)) {
          // Drawn one after the other: the operands of + are evaluated in no set order, and each
          // compiler would test other texts.
          const std::string after = draw.text(3);
          context = draw.text(2) + " " + matched + " " + after;
        }
        // One context serves several matched texts, as in a span search: the round's own, and a
        // span of the context's normal form.
        const CatalogContextTexts prepared_context(context);
        const std::vector<std::string_view> words =
            normal_form_tokens(prepared_context.scoring.norm);
        std::string span;
        if (!words.empty()) {
          const std::size_t first = draw.below(words.size());
          const std::size_t last =
              first + draw.below(std::min<std::size_t>(3, words.size() - first));
          span = std::string(words[first].data(), words[last].data() + words[last].size());
        }
        const CatalogPreferences preferences = draw.preferences();
        for (int f = 0; f < 6; ++f) {
          if (f == 3) matched = span;
          const CatalogMatchedTexts texts(matched, prepared_context);
          FieldIndexEntry entry;
          entry.table = draw.pick(kTables);
          entry.field = draw.pick(kFields);
          entry.semantic_type = draw.type();
          std::vector<ResolverCandidate> candidates(4);
          for (ResolverCandidate& c : candidates) {
            c.name = draw.chance(30) ? draw.misspelt(matched + " " + draw.text(1)) : draw.text(4);
            c.raw_score = static_cast<double>(draw.below(2000)) / 997.0;
            if (draw.chance(40)) c.matched_alias = draw.chance(40) ? matched : draw.text(3);
            file_alias_records(draw, c, entry);
          }
          const FieldCandidateEvaluator evaluator(prepared_context, entry, preferences,
                                                  chain_paths);
          for (ResolverCandidate& c : candidates) {
            SCOPED_TRACE("matched '" + matched + "', context '" + context + "', value '" + c.name +
                         "', alias '" + c.matched_alias.value_or("-") + "', field '" + entry.field +
                         "' of '" + entry.table + "', type " +
                         std::string(stored_name(entry.semantic_type)));
            const std::optional<std::string_view> alias =
                c.matched_alias ? std::optional<std::string_view>(*c.matched_alias) : std::nullopt;
            const bool conflicts = reference::candidate_conflicts_with_query(
                matched, context, c.name, alias.has_value(), entry.semantic_type, entry.field);
            const bool uncovered = reference::has_uncovered_query_token(
                matched, context, c.name, entry.semantic_type, entry.field, alias);
            EXPECT_EQ(candidate_conflicts_with_query(matched, context, c.name, alias.has_value(),
                                                     entry.semantic_type, entry.field),
                      conflicts);
            EXPECT_EQ(has_uncovered_query_token(matched, context, c.name, entry.semantic_type,
                                                entry.field, alias),
                      uncovered);
            const bool drop =
                conflicts || nonexistent_mention_conflict(context, c.name) || uncovered;
            const std::optional<CandidateEvidence> ev = evaluator.evaluate(texts, c);
            ASSERT_EQ(ev.has_value(), !drop);
            if (drop) {
              ++dropped;
              continue;
            }
            ++kept;
            const PreferenceEvidence preference = preference_boost(
                preferences, chain_paths, entry.table, entry.field, entry.semantic_type);
            const ContextValueEvidence context_values =
                reference::context_value_boost(preferences.context_values, chain_paths, entry.table,
                                               entry.field, entry.semantic_type, c.name);
            const QueryContextEvidence query_context =
                query_context_boost(context, entry.table, entry.field, entry.semantic_type);
            const std::vector<FieldAlias> records =
                lookup_matched_alias_evidence(entry, c.name, alias);
            const double alias_boost = alias_evidence_boost(records, matched);
            EXPECT_EQ(ev->preference, preference);
            EXPECT_EQ(ev->context_value_evidence, context_values);
            EXPECT_EQ(ev->query_context, query_context);
            EXPECT_EQ(ev->matched_alias_evidence, records);
            EXPECT_EQ(ev->alias_evidence_boost, alias_boost);
            const RankingBoosts boosts{preference.context_preference_boost,
                                       context_values.context_value_boost,
                                       query_context.query_context_boost, alias_boost};
            const double score = reference::score_catalog_candidate(
                c, entry.semantic_type, entry.table, entry.field, boosts, matched, context);
            EXPECT_EQ(ev->ranking_score, score);
            EXPECT_EQ(score_catalog_candidate(c, entry.semantic_type, entry.table, entry.field,
                                              boosts, matched, context),
                      score);
          }
        }
      },
      [&] { return kept > 10000 && dropped > 4000; });
  // Both roads of the comparison must be exercised.
  EXPECT_GT(kept, 10000);
  EXPECT_GT(dropped, 4000);
}

TEST(CandidateEvaluation, PreparedRoadEqualsPlainDefinitions) {
  vk::testing::for_each_seed(20261215, prepared_road_equals_plain_definitions);
}

void names_similar_equal_plain_definition(unsigned seed) {
  vk::testing::RandomText random(seed);
  int similar = 0;
  for (const std::u32string& alphabet : vk::testing::alphabets()) {
    for (int i = 0; i < 5000; ++i) {
      const std::u32string a = random.text(alphabet, 12);
      const std::u32string b =
          random.engine()() % 2 ? random.mutate(a, alphabet) : random.text(alphabet, 12);
      const std::string x = encode_utf8(a);
      const std::string y = encode_utf8(b);
      const bool expected = reference::names_similar(x, y);
      ASSERT_EQ(names_similar(x, y), expected) << x << " / " << y;
      similar += expected;
    }
  }
  EXPECT_GT(similar, 5000);
}

TEST(CandidateEvaluation, NamesSimilarEqualsPlainDefinition) {
  vk::testing::for_each_seed(11, names_similar_equal_plain_definition);
}

void fuzzy_token_similarity_equals_plain_definition(unsigned seed) {
  Draw draw(seed);
  int rewarded = 0;
  // 20,000 rounds, and on until 100 pairs were rewarded.
  vk::testing::draw_until(
      20000, 200000,
      [&] {
        const std::string x = draw.text(4);
        const std::string y =
            draw.chance(70) ? draw.misspelt(x + " " + draw.text(1)) : draw.text(4);
        const double expected = reference::fuzzy_token_similarity(x, y);
        ASSERT_EQ(fuzzy_token_similarity(x, y), expected) << x << " / " << y;
        rewarded += expected > 0.0;
      },
      [&] { return rewarded > 100; });
  EXPECT_GT(rewarded, 100);
}

TEST(CandidateEvaluation, FuzzyTokenSimilarityEqualsPlainDefinition) {
  vk::testing::for_each_seed(7, fuzzy_token_similarity_equals_plain_definition);
}

// Long A sides of many repeated words, most of them B's words or near spellings of them and the
// rest other words in a share that puts the mean best near the threshold: the bounds, the
// measuring of each distinct word once and the sum token by token must give the definition's
// answer to the last bit, whether the answer is 0 or not.
void long_fuzzy_token_similarity_equals_plain_definition(unsigned seed) {
  Draw draw(seed);
  int rewarded = 0;
  int refused = 0;
  // 3,000 rounds, and on until both answers were met often enough.
  vk::testing::draw_until(
      3000, 30000,
      [&] {
        std::vector<std::string> b_words;
        for (std::size_t k = 2 + draw.below(3); k > 0; --k) {
          b_words.emplace_back(draw.chance(50)
                                   ? kNearSpellings[draw.below(kNearSpellings.size())].first
                                   : kWords[draw.below(kWords.size())]);
        }
        std::string y;
        for (const std::string& w : b_words) y += (y.empty() ? "" : " ") + w;
        const std::size_t other_share = draw.below(40);
        std::string x;
        for (std::size_t k = 2 + draw.below(400); k > 0; --k) {
          if (!x.empty()) x += ' ';
          if (draw.below(100) < other_share) {
            x += kWords[draw.below(kWords.size())];
          } else {
            x += draw.misspelt(b_words[draw.below(b_words.size())]);
          }
        }
        const double expected = reference::fuzzy_token_similarity(x, y);
        ASSERT_EQ(fuzzy_token_similarity(x, y), expected) << x << " / " << y;
        rewarded += expected > 0.0;
        refused += expected == 0.0;
      },
      [&] { return rewarded > 300 && refused > 300; });
  EXPECT_GT(rewarded, 300);
  EXPECT_GT(refused, 300);
}

TEST(CandidateEvaluation, FuzzyTokenSimilarityOfLongTextsEqualsPlainDefinition) {
  vk::testing::for_each_seed(29, long_fuzzy_token_similarity_equals_plain_definition);
}

// The facts a field keeps of one of its long values, made as a resolve makes them: from the
// pipeline's own copy of the value that a resolver candidate names.
std::shared_ptr<const LongValue> long_value_of(const std::string& value) {
  FieldIndexEntry entry;
  entry.pipeline = std::make_shared<const MappingPipeline>(
      build_mapping_pipeline({{value, {}}, {"Other", {}}}, ResolverConfig{}));
  ResolverCandidate c;
  c.long_name = &entry.pipeline->exact_match_table.find(normalize_text(value))->second.front();
  return long_value(entry, c);
}

// A long value read once (LongValue) against its normal form read by each step: values of a few
// words repeated past LongTexts::kMinBytes, some in near spellings, so that numbers, pairs,
// designators, acronyms and tokens meet the matched and context texts both ways: the conflict
// tests, the ranking score and the rerank's shared tokens.
void long_value_facts_answer_as_the_normal_form(unsigned seed) {
  Draw draw(seed);
  int conflicting = 0;
  int uncovered = 0;
  int passed = 0;
  int fuzzy = 0;
  int shared = 0;
  // 400 rounds, and on until every road was met often enough.
  vk::testing::draw_until(
      400, 4000,
      [&] {
        std::vector<std::string> vocabulary;
        for (std::size_t k = 1 + draw.below(6); k > 0; --k) {
          vocabulary.push_back(draw.chance(50) ? std::string(kNearSpellings[draw.below(7)].first) +
                                                     " " + draw.text(1)
                                               : draw.text(2));
        }
        // Near spellings in the value too, in half of the rounds.
        const int misspelt = draw.chance(50) ? 30 : 0;
        std::string value = draw.text(3);
        while (value.size() < 1100) {
          const std::string& words = vocabulary[draw.below(vocabulary.size())];
          value += " " + (draw.chance(misspelt) ? draw.misspelt(words) : words);
        }
        if (normalize_text(value).empty()) return;  // no resolver files it
        const std::shared_ptr<const LongValue> kept = long_value_of(value);
        ASSERT_NE(kept, nullptr);
        const LongValue& facts = *kept;
        ASSERT_EQ(facts.norm, normalize_text(value));
        ASSERT_EQ(facts.mentions_nonexistent, mentions_nonexistent(facts.norm));
        ASSERT_EQ(facts.latin_script, is_latin_script_value(value));
        for (int t = 0; t < 25; ++t) {
          std::string matched = draw.text(3);
          if (draw.chance(40)) {
            matched = draw.misspelt(vocabulary[draw.below(vocabulary.size())]);
            if (draw.chance(50)) matched += " " + draw.text(2);
          }
          const std::string context =
              draw.chance(40) ? matched : draw.text(2) + " " + matched + " " + draw.text(3);
          const ConflictContext prepared_context(context);
          // As a span, wherever its words stand in the context.
          const std::vector<std::size_t> starts =
              reference::span_starts(normalize_text(context), normalize_text(matched));
          const ConflictText text = draw.chance(50)
                                        ? ConflictText(matched, prepared_context, starts)
                                        : ConflictText(matched, prepared_context);
          const ConflictField field(prepared_context, draw.type(), draw.pick(kFields));
          const bool has_alias = draw.chance(30);
          std::optional<std::string> alias;
          if (draw.chance(30)) alias = normalize_text(draw.text(2));
          const std::optional<std::string_view> alias_view =
              alias ? std::optional<std::string_view>(*alias) : std::nullopt;
          SCOPED_TRACE("matched '" + matched + "', context '" + context + "', value '" +
                       std::string(facts.norm.substr(0, 200)) + "'");
          const bool conflicts =
              candidate_conflicts_with_query(text, field, facts.norm, has_alias, nullptr);
          ASSERT_EQ(candidate_conflicts_with_query(text, field, facts.norm, has_alias, &facts),
                    conflicts);
          const bool left = has_uncovered_query_token(text, field, facts.norm, alias_view, nullptr);
          ASSERT_EQ(has_uncovered_query_token(text, field, facts.norm, alias_view, &facts), left);
          // The same cover; a long value's carries no normal form of the value, and the text
          // writes it out only through its alias (TextCover::written_out).
          const TextCover read = text_cover(text, field, facts.norm, alias_view, &facts);
          const TextCover plain = text_cover(text, field, facts.norm, alias_view, nullptr);
          ASSERT_EQ(std::tie(read.explains, read.leaves, read.holds, read.writes),
                    std::tie(plain.explains, plain.leaves, plain.holds, plain.writes));
          ASSERT_TRUE(read.value.empty());
          if (plain.written_out != facts.norm) {
            ASSERT_EQ(read.written_out, plain.written_out);
          }
          conflicting += conflicts;
          uncovered += left;
          passed += !conflicts && !left;

          // The ranking score, through one context for both roads (a span search scores the value
          // for many spans of one context: the long road's fuzzy term is kept by the value's
          // address, so it is asked twice).
          const ScoringContext scoring_context(context);
          const ScoringText scoring_text(matched, scoring_context);
          const std::string_view table = draw.pick(kTables);
          const ScoringField scoring_field(scoring_context, draw.type(), table, draw.pick(kFields));
          ResolverCandidate c;
          c.name = value;
          c.raw_score = static_cast<double>(draw.below(2000)) / 997.0;
          if (has_alias) c.matched_alias = alias.value_or(matched);
          const std::string alias_norm = c.matched_alias ? normalize_text(*c.matched_alias) : "";
          const RankingBoosts boosts{0.5, 0.25, 0.125, 0.0};
          const double score = score_catalog_candidate(scoring_text, scoring_field, c, facts.norm,
                                                       alias_norm, boosts, nullptr);
          for (int again = 0; again < 2; ++again) {
            ASSERT_EQ(score_catalog_candidate(scoring_text, scoring_field, c, facts.norm,
                                              alias_norm, boosts, &facts),
                      score);
          }
          ASSERT_EQ(fuzzy_token_similarity(scoring_text.matched_fuzzy, facts.tokens),
                    reference::fuzzy_token_similarity(matched, value));
          fuzzy += fuzzy_token_similarity(scoring_text.matched_fuzzy, facts.tokens) > 0.0;
          const std::size_t tokens_shared = shared_token_count(matched, value);
          ASSERT_EQ(shared_token_count(matched, facts.tokens), tokens_shared);
          shared += tokens_shared > 0;
        }
      },
      [&] {
        return conflicting > 1000 && uncovered > 300 && passed > 1000 && fuzzy > 100 &&
               shared > 3000;
      });
  EXPECT_GT(conflicting, 1000);
  EXPECT_GT(uncovered, 300);
  EXPECT_GT(passed, 1000);
  EXPECT_GT(fuzzy, 100);
  EXPECT_GT(shared, 3000);
}

TEST(CandidateEvaluation, LongValueFactsAnswerAsTheNormalForm) {
  vk::testing::for_each_seed(4242, long_value_facts_answer_as_the_normal_form);
}

// A field's store finds a long value's facts by the address of the pipeline's copy, makes them
// once, views the key the value is filed under instead of a copy of its normal form, and gives
// nothing for a candidate that names no long value.
TEST(CandidateEvaluation, LongValuesAreReadOncePerFieldAndViewTheirKey) {
  std::string value = "Acme Unit 12B";
  while (value.size() < 2 * LongTexts::kMinBytes) value += " North Trading 7";
  FieldIndexEntry entry;
  entry.pipeline = std::make_shared<const MappingPipeline>(
      build_mapping_pipeline({{value, {}}, {"Other", {}}}, ResolverConfig{}));
  const auto& [key, values] = *entry.pipeline->exact_match_table.find(normalize_text(value));
  ResolverCandidate c;
  c.long_name = &values.front();
  const std::shared_ptr<const LongValue> facts = long_value(entry, c);
  ASSERT_NE(facts, nullptr);
  EXPECT_EQ(facts->norm.data(), key.data());
  EXPECT_EQ(long_value(entry, c), facts);
  EXPECT_TRUE(facts->evidence.has_number("7"));
  EXPECT_EQ(long_value(entry, ResolverCandidate{}), nullptr);
  // A copied entry reads the value again; its facts are equal.
  const FieldIndexEntry copy = entry;
  const std::shared_ptr<const LongValue> again = long_value(copy, c);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, facts);
  EXPECT_EQ(again->norm, facts->norm);
}

// TokenCover against names_similar over every content token: texts of random tokens and near
// spellings of them, in every alphabet of the random texts, probed with tokens, near spellings,
// prefixes and extensions of them and unrelated ones.
void token_cover_finds_what_names_similar_finds(unsigned seed) {
  vk::testing::RandomText random(seed);
  int covered = 0;
  int scanned = 0;
  int probes = 0;
  for (const std::u32string& alphabet : vk::testing::alphabets()) {
    for (int i = 0; i < 150; ++i) {
      std::vector<std::u32string> words;
      for (std::size_t k = 1 + random.engine()() % 80; k > 0; --k) {
        words.push_back(!words.empty() && random.engine()() % 3 == 0
                            ? random.mutate(words[random.engine()() % words.size()], alphabet)
                            : random.text(alphabet, 12));
      }
      std::u32string joined;
      for (const std::u32string& w : words) joined += w + U' ';
      const std::string norm = normalize_text(encode_utf8(joined));
      const TokenTally tally(norm);
      const TokenCover cover(tally);
      const std::vector<std::string_view> tokens = content_tokens(norm);
      for (int p = 0; p < 40; ++p) {
        std::u32string probe = words[random.engine()() % words.size()];
        switch (random.engine()() % 4) {
          case 0:
            probe = random.mutate(probe, alphabet);
            break;
          case 1:
            probe = probe.substr(0, 1 + random.engine()() % (probe.size() + 1));
            break;
          case 2:
            probe += random.text(alphabet, 4);
            break;
          default:
            probe = random.text(alphabet, 12);
            break;
        }
        const std::string probe_norm = normalize_text(encode_utf8(probe));
        for (const std::string_view x : normal_form_tokens(probe_norm)) {
          const bool expected = std::any_of(tokens.begin(), tokens.end(), [&](std::string_view t) {
            return names_similar(x, t);
          });
          ASSERT_EQ(cover.covers(x), expected) << x << " in " << norm;
          ASSERT_EQ(cover.contains(x), std::find(tokens.begin(), tokens.end(), x) != tokens.end());
          covered += expected;
          ++probes;
          // Covered only by a common prefix of 70% or by the distance: the cover's scans.
          scanned +=
              expected && std::none_of(tokens.begin(), tokens.end(), [&](std::string_view t) {
                return x.starts_with(t) || t.starts_with(x);
              });
        }
      }
    }
  }
  EXPECT_GT(covered, probes / 4);
  EXPECT_GT(probes - covered, probes / 20);
  EXPECT_GT(scanned, probes / 50);
}

TEST(CandidateEvaluation, TokenCoverFindsWhatNamesSimilarFinds) {
  vk::testing::for_each_seed(17, token_cover_finds_what_names_similar_finds);
}

// A long value covers a word of a sentence as its short form would, with the tokens of
// sentence_word_tokens: the letters it writes apart right after a number, and nowhere else,
// cover no longer word that they begin. Long values of words, numbers and letters, some letters
// after numbers only and some elsewhere too, probed with words those letters begin and others.
void long_values_letters_cover_no_sentence_word(unsigned seed) {
  std::mt19937 engine(seed);
  const std::vector<std::string> words = {"hall", "today", "meet", "shut", "bay", "north",
                                          "me",   "t",     "s",    "b",    "ab",  "abbey"};
  const std::vector<std::string> letters = {"t", "me", "s", "b", "ab", "x"};
  int letter_only = 0;
  int checked = 0;
  for (int i = 0; i < 200; ++i) {
    std::string value;
    while (value.size() < LongTexts::kMinBytes + 64) {
      if (engine() % 3 == 0) {
        value += std::to_string(engine() % 60) + " " + letters[engine() % letters.size()] + " ";
      } else {
        value += words[engine() % (words.size() - engine() % 2 * 6)] + " ";
      }
    }
    FieldIndexEntry entry;
    entry.pipeline = std::make_shared<const MappingPipeline>(
        build_mapping_pipeline({{value, {}}}, ResolverConfig{}));
    ResolverCandidate c;
    c.long_name = &entry.pipeline->exact_match_table.begin()->second.front();
    const std::shared_ptr<const LongValue> facts = long_value(entry, c);
    ASSERT_NE(facts, nullptr);
    const std::vector<std::string_view> sentence_words = sentence_word_tokens(facts->norm);
    for (const char* probe : {"today", "meet", "shut", "bay", "abbey", "take", "mend", "xylo",
                              "sunset", "bravo", "hall", "north", "me", "t", "ab", "x", "b"}) {
      const bool expected = query_token_covered(probe, sentence_words, {});
      ASSERT_EQ(facts->content.covers_sentence_word(probe), expected) << probe << " in " << value;
      letter_only += facts->content.covers_query_token(probe) && !expected;
      ++checked;
    }
  }
  EXPECT_GT(letter_only, checked / 20);
}

TEST(CandidateEvaluation, ALongValuesLettersAfterNumbersCoverNoSentenceWord) {
  vk::testing::for_each_seed(29, long_values_letters_cover_no_sentence_word);
}

}  // namespace
}  // namespace vk::db
