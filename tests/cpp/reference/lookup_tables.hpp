// The lookup tables by their plain definition: every filed text in the walk of the
// ExactMatchTable, then the alias positions, each filing appended unless its list already holds
// an equal pair (a scan of the whole list). build_lookup_tables makes them faster; the tests
// compare the two, list order included.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/normalize/legal_forms.hpp"
#include "core/normalize/name_variants.hpp"
#include "core/normalize/punctuation_variants.hpp"
#include "core/normalize/transliterate.hpp"
#include "core/pipeline/lookup_tables.hpp"

namespace vk::reference {

inline LookupTables plain_lookup_tables(const MappingPipeline& pipeline) {
  LookupTables tables;
  const auto file = [&](LookupMap& map, const std::string& key, std::string_view normal_form,
                        std::string_view variant) {
    const LookupPair pair{tables.texts.intern(normal_form), tables.texts.intern(variant)};
    LookupList& pairs = map[key];
    if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end()) pairs.push_back(pair);
  };
  for (const auto& entry : pipeline.exact_match_table) {
    const std::string& n = entry.first;  // a plain name: clang 14 lets no lambda capture a binding
    const auto& values = entry.second;
    insert_lookup_keys(tables, n, n, std::nullopt);
    for (const std::string& v : values) {
      const auto file_all = [&](LookupMap& map, const std::vector<std::string>& variants) {
        for (const std::string& x : variants) file(map, x, n, x);
      };
      const auto one = [](std::optional<std::string> x) {
        return x ? std::vector<std::string>{*x} : std::vector<std::string>{};
      };
      file_all(tables.apostrophe_variant_map, one(apostrophe_dropped_variant(v)));
      file_all(tables.punctuation_variant_map, one(punctuation_joined_variant(v)));
      file_all(tables.ampersand_variant_map, one(ampersand_to_and_variant(v)));
      file_all(tables.legal_form_variant_map, legal_form_variants(v));
      file_all(tables.value_alias_variant_map, value_alias_variants(v));
      file_all(tables.dba_phrase_map, split_dba_phrases(v));
      file_all(tables.transliteration_map, transliterate_to_latin(v));
    }
  }
  const AliasIndex& aliases = pipeline.index.alias_index;
  for (std::size_t p = 0; p < aliases.alias_texts().size(); ++p) {
    if (p >= aliases.owner_ids().size()) continue;
    const std::uint32_t owner = aliases.owner_ids()[p];
    if (owner >= pipeline.index.bk_tree.size()) continue;
    const std::string& n = pipeline.index.bk_tree.nodes()[owner].text;
    if (pipeline.exact_match_table.contains(n))
      insert_lookup_keys(tables, aliases.alias_texts()[p], n, aliases.alias_texts()[p]);
  }
  return tables;
}

}  // namespace vk::reference
