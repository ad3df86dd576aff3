// db/aliases/paired_mining.hpp
//
// Aliases of codes from the column that holds their labels. Catalog building samples (code,
// label, count) rows from an accepted pair of columns (column_pairing.hpp), records the texts a
// label lists (split_alias_list) as aliases of the row's code, and asks mine_paired_aliases for
// what those texts further imply, by the label column's semantic type:
//   EntityName  the organisation forms of each text (organization_name_variants);
//   Location    its exonyms, then its region forms, then its demonym (place_tables.hpp,
//               demonym_aliases.hpp): the code 'DE' beside 'Germany' gets 'Deutschland', ...;
//   Category    its status synonyms, when the label column is a status field;
//   other types nothing.
//
// pair_sample_aliases gathers what one sample of a pair gives in all, for catalog building to
// record. Pure functions; none fails.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/aliases/unambiguous.hpp"
#include "db/model/catalog_model.hpp"
#include "db/source/table_source.hpp"

namespace vk::db {

// The alias texts one label lists, in order: the label trimmed of White_Space, cut at every
// line feed, carriage return, ";" and "|", each piece trimmed and empty pieces dropped (a label
// of separators only is one piece, itself); a piece whose normal form an earlier piece has is
// dropped. Empty for a blank label. Comma, tab and solidus do not separate.
std::vector<std::string> split_alias_list(std::string_view text);

// The derived aliases of the codes of `code_field` (semantic type Code; any other gives
// nothing) from the labels of `rows`, collected by the counted form of the unambiguous-alias
// rule with the plain value test over the code field's values: a derived text that another code
// proposes too, or that is itself a code of the field, reaches no code. Each alias carries the
// summed counts of the rows (once per candidate that proposed it), unchanged, in ascending
// order of the aliases' normal forms. The first row of a code fixes the code text stored.
std::vector<GeneratedAlias> mine_paired_aliases(const FieldProfile& code_field,
                                                const FieldProfile& paired_field,
                                                std::span<const ValueAliasCount> rows);

// Every alias one pair sample gives the values of `value_field`, in the order catalog building
// records them: each row's alias texts (split_alias_list, with the row's count; not when the
// alias column `alias_is_contact`), then mine_paired_aliases, then domain_aliases
// (domain_aliases.hpp). An alias whose normal form the sample gives to more than one value
// (values told apart by their normal forms; an alias equal to its own value gives nothing) is
// left out for every one of them, as the unambiguous-alias rule leaves out generated ones
// (docs/design.md, item 16): a country code beside a city name is the alias of no city, while a
// code that stands for one name keeps it.
std::vector<GeneratedAlias> pair_sample_aliases(const FieldProfile& value_field,
                                                const FieldProfile& alias_field,
                                                bool alias_is_contact,
                                                std::span<const ValueAliasCount> rows);

}  // namespace vk::db
