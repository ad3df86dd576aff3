// Catalog models shared by the catalog tests, the fuzz target and the benchmark seeds.
#pragma once

#include <cmath>
#include <random>
#include <string>

#include "db/model/catalog_model.hpp"

namespace vk::db::testing {

// One table t whose only field, id, is an unsampled primary-key column of three rows, with the
// default settings; kExampleJson is its JSON text.
inline CatalogModel example_catalog() {
  // Members not set here keep their defaults, which kExampleJson spells out: is_nullable false,
  // foreign_key_ref null, resolvable false, score 0.0 and every ratio 0.0.
  FieldProfile id;
  id.table = "t";
  id.name = "id";
  id.data_type = "INTEGER";
  id.is_primary_key = true;
  id.semantic_type = SemanticType::kIdentifier;
  id.eligibility.reasons = {"primary_key"};
  // These optional statistics are present and are written as keys. The optionals left unset
  // (max_value_count, max_value_frequency and singleton_value_ratio) do not appear in kExampleJson
  // at all.
  id.stats.total_distinct_values = 0;
  id.stats.row_count = 3;
  id.stats.null_count = 0;
  id.stats.empty_row_count = 0;
  id.stats.non_empty_row_count = 3;
  id.stats.null_rate = 0.0;
  id.stats.empty_rate = 0.0;
  id.stats.uniqueness_ratio = 0.0;
  // In order: sample_limit, sampled_distinct_values, total_distinct_values and truncated, as the
  // coverage object in the JSON shows.
  id.coverage = {1000, 0, 0, false};
  CatalogModel catalog;
  // The table's name, then its fields. The config keeps all its defaults, which the JSON's config
  // object lists.
  catalog.tables.push_back({"t", {id}});
  return catalog;
}

// Must equal write_catalog_json(example_catalog()) byte for byte. Any change on the writing side
// to member order, number layout or default values needs this text changed with it.
inline constexpr const char* kExampleJson =
    R"({"tables":[{"name":"t","fields":[{"table":"t","name":"id","data_type":"INTEGER","is_nullable":false,"is_primary_key":true,"is_foreign_key":false,"foreign_key_ref":null,"semantic_type":"Identifier","eligibility":{"resolvable":false,"score":0.0,"reasons":["primary_key"]},"stats":{"sampled_distinct_values":0,"total_distinct_values":0,"sampled_value_row_count":0,"row_count":3,"null_count":0,"empty_row_count":0,"non_empty_row_count":3,"null_rate":0.0,"empty_rate":0.0,"uniqueness_ratio":0.0,"truncated":false,"high_cardinality":false,"avg_chars":0.0,"min_chars":0,"max_chars":0,"avg_tokens":0.0,"boolean_like_ratio":0.0,"numeric_like_ratio":0.0,"temporal_like_ratio":0.0,"code_like_ratio":0.0,"identifier_like_ratio":0.0,"location_like_ratio":0.0,"entity_like_ratio":0.0,"person_like_ratio":0.0,"named_thing_like_ratio":0.0,"normalized_collision_count":0,"normalized_collision_value_count":0,"max_normalized_collision_size":0,"token_signature_collision_count":0,"token_signature_collision_value_count":0,"max_token_signature_collision_size":0,"alias_collision_count":0,"alias_collision_value_count":0,"max_alias_collision_size":0,"empty_value_count":0},"coverage":{"sample_limit":1000,"sampled_distinct_values":0,"total_distinct_values":0,"truncated":false},"value_counts":[]}]}],"config":{"sample_limit":1000,"resolver_sample_limit":25000,"min_distinct_values":1,"category_distinct_threshold":64,"high_cardinality_threshold":10000,"max_avg_tokens":8.0,"max_avg_chars":80.0,"code_like_ratio_threshold":0.6,"identifier_like_ratio_threshold":0.8,"location_like_ratio_threshold":0.8,"entity_like_ratio_threshold":0.6,"person_like_ratio_threshold":0.8,"named_thing_like_ratio_threshold":0.75,"alias_mining_distinct_threshold":256,"continue_on_sample_error":true}})";

// Random models that use every member, every optional both ways and awkward texts. Floats are
// finite, so writing and reading gives the model back exactly.
class RandomCatalog {
 public:
  // All draws come from rng_ in a fixed order, so the same seed gives the same sequence of models.
  explicit RandomCatalog(unsigned seed) : rng_(seed) {}

  CatalogModel catalog() {
    CatalogModel c;
    // pick(4) gives 0 to 3, so empty catalogs and tables without fields both occur.
    const int tables = pick(4);
    for (int t = 0; t < tables; ++t) {
      TableProfile& table = c.tables.emplace_back();
      table.name = text();
      const int fields = pick(4);
      for (int f = 0; f < fields; ++f) table.fields.push_back(field(table.name));
    }
    // Config members take the same extremes as field members, such as the largest u64, -0.0 and
    // large negative values.
    CatalogBuildConfig& k = c.config;
    k.sample_limit = count();
    k.resolver_sample_limit = count();
    k.min_distinct_values = count();
    k.category_distinct_threshold = count();
    k.high_cardinality_threshold = count();
    k.max_avg_tokens = real();
    k.max_avg_chars = real();
    k.code_like_ratio_threshold = real();
    k.identifier_like_ratio_threshold = real();
    k.location_like_ratio_threshold = real();
    k.entity_like_ratio_threshold = real();
    k.person_like_ratio_threshold = real();
    k.named_thing_like_ratio_threshold = real();
    k.alias_mining_distinct_threshold = count();
    k.continue_on_sample_error = flag();
    return c;
  }

  std::string text() {
    static const char* const kPieces[] = {"a",    "Zürich", " ",  "\"", "\\", "/",   "\n",
                                          "\x01", "\t",     "東", "😀",  "--", "Inc."};
    std::string s;
    // pick(5) gives 0 to 4 pieces, so empty text is common. The pieces include a quote, a
    // backslash, control bytes and multibyte UTF-8, so names and values need escaping.
    const int n = pick(5);
    for (int i = 0; i < n; ++i) s += kPieces[rng_() % std::size(kPieces)];
    return s;
  }

 private:
  // The result is in 0..below-1, and below must be positive.
  int pick(int below) { return static_cast<int>(rng_() % static_cast<unsigned>(below)); }
  bool flag() { return rng_() % 2 == 0; }
  // Each case covers a third of the draws: a small number, any 64-bit value, or the largest u64,
  // which checks that the widest integer prints and reads back.
  std::uint64_t count() {
    switch (rng_() % 3) {
      case 0:
        return rng_() % 10;
      case 1:
        return rng_();
      default:
        return ~std::uint64_t{0};
    }
  }
  // The cases are: +0.0 and -0.0, to check that the sign survives; a multiple of 1/7 with a long
  // decimal expansion; an integer below 100000 scaled by 2^-100 to 2^99, for very small and very
  // large magnitudes; and 0 to 4 times -1e300, where the zero case is -0.0 and -4e300 is still
  // finite.
  double real() {
    switch (rng_() % 5) {
      case 0:
        return 0.0;
      case 1:
        return -0.0;
      case 2:
        return static_cast<double>(rng_() % 1000) / 7.0;
      case 3:
        return std::ldexp(static_cast<double>(rng_() % 100000), pick(200) - 100);
      default:
        return -1e300 * static_cast<double>(rng_() % 5);
    }
  }
  // Truncates a 64-bit draw to int32, so any int32 value, negative ones included, can appear.
  std::int32_t year() { return static_cast<std::int32_t>(rng_()); }
  template <class T, class Make>
  std::optional<T> maybe(Make make) {
    // The flag is drawn before make runs. An absent value therefore still uses one draw, and about
    // half of the optionals come out empty.
    if (flag()) return std::nullopt;
    return make();
  }

  FieldProfile field(const std::string& table) {
    FieldProfile f;
    // Half the fields name their own table and half a random text, so a field whose table differs
    // from its owner's name must also round-trip.
    f.table = flag() ? table : text();
    f.name = text();
    f.data_type = text();
    f.is_nullable = flag();
    f.is_primary_key = flag();
    f.foreign_key_ref = maybe<FieldForeignKeyRef>([&] {
      return FieldForeignKeyRef{text(), text()};
    });
    // Set from the reference, so the flag and the optional agree in every generated field.
    f.is_foreign_key = f.foreign_key_ref.has_value();
    // Casts 0 to 9, matching the ten variants the reader lists in its unknown-variant error.
    f.semantic_type = static_cast<SemanticType>(pick(10));
    f.eligibility.resolvable = flag();
    f.eligibility.score = real();
    // Counting down from pick(3) adds 0 to 2 reasons.
    for (int i = pick(3); i > 0; --i) f.eligibility.reasons.push_back(text());
    FieldStats& s = f.stats;
    s.sampled_distinct_values = count();
    s.total_distinct_values = maybe<std::uint64_t>([&] { return count(); });
    s.sampled_value_row_count = count();
    s.max_value_count = maybe<std::uint64_t>([&] { return count(); });
    s.max_value_frequency = maybe<double>([&] { return real(); });
    s.singleton_value_ratio = maybe<double>([&] { return real(); });
    s.row_count = maybe<std::uint64_t>([&] { return count(); });
    s.null_count = maybe<std::uint64_t>([&] { return count(); });
    s.empty_row_count = maybe<std::uint64_t>([&] { return count(); });
    s.non_empty_row_count = maybe<std::uint64_t>([&] { return count(); });
    s.null_rate = maybe<double>([&] { return real(); });
    s.empty_rate = maybe<double>([&] { return real(); });
    s.uniqueness_ratio = maybe<double>([&] { return real(); });
    s.truncated = flag();
    s.high_cardinality = flag();
    s.avg_chars = real();
    s.min_chars = count();
    s.max_chars = count();
    s.avg_tokens = real();
    for (double* share : {&s.boolean_like_ratio, &s.numeric_like_ratio, &s.temporal_like_ratio,
                          &s.code_like_ratio, &s.identifier_like_ratio, &s.location_like_ratio,
                          &s.entity_like_ratio, &s.person_like_ratio, &s.named_thing_like_ratio})
      *share = real();
    for (std::uint64_t* n :
         {&s.normalized_collision_count, &s.normalized_collision_value_count,
          &s.max_normalized_collision_size, &s.token_signature_collision_count,
          &s.token_signature_collision_value_count, &s.max_token_signature_collision_size,
          &s.alias_collision_count, &s.alias_collision_value_count, &s.max_alias_collision_size,
          &s.empty_value_count})
      *n = count();
    // Braced initialisers are evaluated left to right. The draws here and in the alias records
    // below therefore happen in a fixed order, which keeps the seed reproducible.
    f.coverage = {count(), count(), maybe<std::uint64_t>([&] { return count(); }), flag()};
    for (int i = pick(5); i > 0; --i) f.value_counts.push_back({text(), count()});
    for (int i = pick(3); i > 0; --i) {
      FieldValueAliases& va = f.value_aliases.emplace_back();
      va.value = text();
      for (int j = pick(3); j > 0; --j)
        va.aliases.push_back({text(), text(), count(), maybe<std::int32_t>([&] { return year(); }),
                              maybe<std::int32_t>([&] { return year(); })});
    }
    f.sample_error = maybe<std::string>([&] { return text(); });
    return f;
  }

  std::mt19937_64 rng_;
};

}  // namespace vk::db::testing
