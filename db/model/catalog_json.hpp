// db/model/catalog_json.hpp
//
// The catalog's JSON form: one compact JSON text of a CatalogModel, carried inside catalog
// snapshots. The same model always gives the same text (no member is a map).
//
// Written: every record as an object with its members in stored order (catalog_model.hpp);
// no whitespace. Absent optionals: FieldProfile.foreign_key_ref, FieldStats.total_distinct_values
// and ValueSampleCoverage.total_distinct_values as null; FieldProfile.sample_error, FieldStats
// members 3 to 12 and FieldAlias years left out; FieldProfile.value_aliases left out when empty.
// CatalogBuildConfig is written with its fifteen stored members (never the alias entries).
// Floats and strings as db/json/json_writer.hpp lays them out (non-finite floats as null).
//
// Read: every record as an object (keys in any order, unknown keys skipped whatever they hold,
// a repeated key "duplicate field `k`", a missing required key "missing field `k`", other absent
// members their defaults) or as an array of its members in stored order (missing trailing
// members take their defaults; a too-short array names the first required position at or after
// its length: "invalid length {}, expected struct {} with {} elements"; too many elements are
// "trailing characters", or "trailing comma" for a lone comma before the bracket). Optional
// members read null as absent; a required float never accepts null. SemanticType is its variant
// name as a string, or a one-key object {"Name": null}. Other errors as json_reader.hpp lists;
// every text ends with " at line {L} column {C}". A model read back has no alias entries.
#pragma once

#include <string>
#include <string_view>

#include "core/base/result.hpp"
#include "db/model/catalog_model.hpp"

namespace vk::db {

// The reader's failure: the whole message, position included.
struct CatalogJsonError {
  std::string text;
};

// Appends the JSON text of `catalog` to `out`. Cannot fail.
void write_catalog_json(const CatalogModel& catalog, std::string& out);
std::string write_catalog_json(const CatalogModel& catalog);

// Reads one catalog from `text` (UTF-8, whitespace allowed around the one value).
BasicResult<CatalogModel, CatalogJsonError> read_catalog_json(std::string_view text);

}  // namespace vk::db
