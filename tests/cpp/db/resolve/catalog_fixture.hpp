// Small catalogs for the tests of catalog-wide resolution: fields listed by hand, each with its
// values (count 1) and caller aliases, built into stored resolvers exactly as a catalog build
// does (build_field_resolver: the catalog's resolver settings per semantic type, generated
// aliases, alias evidence) and wrapped as a DatasetCatalog object wraps its state.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/assembly/field_resolver.hpp"
#include "db/catalog/wrapped_catalog.hpp"
#include "db/resolve/catalog_candidate.hpp"
#include "tests/cpp/db/catalog/catalog_test_util.hpp"

namespace vk::db::testing {

struct FieldSpec {
  std::string table;
  std::string field;
  SemanticType type;
  std::vector<std::string> values;
  std::vector<std::pair<std::string, std::string>> aliases = {};  // (value, alias)
  std::vector<Prior> priors = {};                                 // stored priors, added
};

inline WrappedCatalog catalog_of(const std::vector<FieldSpec>& specs) {
  std::vector<TableProfile> tables;
  std::vector<MappingPipelineSnapshot> resolvers;
  for (const FieldSpec& spec : specs) {
    FieldProfile f = field(spec.table, spec.field, spec.values, true, spec.type);
    for (const auto& [value, alias] : spec.aliases) {
      f.value_aliases.push_back({value, {{alias, "metadata", 3, std::nullopt, std::nullopt}}});
    }
    MappingPipelineSnapshot resolver = build_field_resolver(f, f.value_counts);
    resolver.priors.insert(resolver.priors.end(), spec.priors.begin(), spec.priors.end());
    resolvers.push_back(std::move(resolver));
    if (tables.empty() || tables.back().name != spec.table) tables.push_back({spec.table, {}});
    tables.back().fields.push_back(std::move(f));
  }
  Result<WrappedCatalog> wrapped =
      wrap_catalog(state_of(std::move(tables), std::move(resolvers)), std::nullopt);
  if (!wrapped) ADD_FAILURE() << wrapped.error().message();
  return std::move(wrapped).value();
}

// "table.field=value<-matched" of each candidate, in order.
inline std::vector<std::string> shown(const std::vector<CatalogCandidate>& candidates) {
  std::vector<std::string> out;
  for (const CatalogCandidate& c : candidates) {
    out.push_back(c.table + "." + c.field + "=" + c.resolver_candidate.name + "<-" +
                  c.matched_text);
  }
  return out;
}

}  // namespace vk::db::testing
