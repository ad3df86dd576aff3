/*
 * Turns a CatalogModel, meaning its tables of field profiles and its build config, into compact
 * JSON and reads that JSON back strictly. Writing walks the model top down with one writer per
 * record type, and keys follow the member lists of the RecordForm tables below. Reading goes
 * through read_record, which takes a record as an object (any key order, unknown keys skipped) or
 * as an array by position, and hands each member index to a per-type reader. read_list and
 * read_optional wrap sequences and nullable values. One JsonReader carries the position and the
 * first failure throughout.
 */
#include "db/model/catalog_json.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <span>

#include "db/json/json_reader.hpp"
#include "db/json/json_writer.hpp"
#include "db/model/field_stats.hpp"

namespace vk::db {
namespace {

using json::JsonReader;
using json::JsonWriter;
using json::Token;

// ----- writing ---------------------------------------------------------------------------------

void write_foreign_key_ref(JsonWriter& w, const FieldForeignKeyRef& ref) {
  w.begin_object();
  w.plain_key("referenced_table");
  w.string(ref.referenced_table);
  w.plain_key("referenced_column");
  w.string(ref.referenced_column);
  w.end_object();
}

void write_eligibility(JsonWriter& w, const FieldEligibility& e) {
  w.begin_object();
  w.plain_key("resolvable");
  w.boolean(e.resolvable);
  w.plain_key("score");
  w.f64(e.score);
  w.plain_key("reasons");
  w.begin_array();
  for (const std::string& reason : e.reasons) w.string(reason);
  w.end_array();
  w.end_object();
}

// total_distinct_values (member 1) is written as null when absent; members 3 to 12 are left out.
void write_stats(JsonWriter& w, const FieldStats& stats) {
  // kFieldStatMembers gives both the order and, through pointers to members, the field to write.
  // kStatsMembers is built from the same table, so written keys always match what read_stat
  // expects.
  w.begin_object();
  for (std::size_t i = 0; i < kFieldStatMembers.size(); ++i) {
    const StatMember& m = kFieldStatMembers[i];
    switch (m.kind) {
      case StatKind::kCount:
        w.plain_key(m.name);
        w.u64(stats.*m.count);
        break;
      case StatKind::kReal:
        w.plain_key(m.name);
        w.f64(stats.*m.real);
        break;
      case StatKind::kFlag:
        w.plain_key(m.name);
        w.boolean(stats.*m.flag);
        break;
      case StatKind::kOptionalCount:
        if (const auto& v = stats.*m.optional_count) {
          w.plain_key(m.name);
          w.u64(*v);
        } else if (i == 1) {
          w.plain_key(m.name);
          w.null();
        }
        break;
      case StatKind::kOptionalReal:
        if (const auto& v = stats.*m.optional_real) {
          w.plain_key(m.name);
          w.f64(*v);
        }
        break;
    }
  }
  w.end_object();
}

void write_coverage(JsonWriter& w, const ValueSampleCoverage& c) {
  w.begin_object();
  w.plain_key("sample_limit");
  w.u64(c.sample_limit);
  w.plain_key("sampled_distinct_values");
  w.u64(c.sampled_distinct_values);
  w.plain_key("total_distinct_values");
  // The key is always written, with null when the value is absent. read_optional turns that null
  // back into an empty optional.
  if (c.total_distinct_values) {
    w.u64(*c.total_distinct_values);
  } else {
    w.null();
  }
  w.plain_key("truncated");
  w.boolean(c.truncated);
  w.end_object();
}

void write_alias(JsonWriter& w, const FieldAlias& a) {
  w.begin_object();
  w.plain_key("alias");
  w.string(a.alias);
  w.plain_key("source_field");
  w.string(a.source_field);
  w.plain_key("count");
  w.u64(a.count);
  // The years are left out when absent. kAliasForm requires only the first three members, so a
  // missing year stays unset on reading.
  if (a.valid_from_year) {
    w.plain_key("valid_from_year");
    w.i64(*a.valid_from_year);
  }
  if (a.valid_to_year) {
    w.plain_key("valid_to_year");
    w.i64(*a.valid_to_year);
  }
  w.end_object();
}

void write_field(JsonWriter& w, const FieldProfile& f) {
  w.begin_object();
  w.plain_key("table");
  w.string(f.table);
  w.plain_key("name");
  w.string(f.name);
  w.plain_key("data_type");
  w.string(f.data_type);
  w.plain_key("is_nullable");
  w.boolean(f.is_nullable);
  w.plain_key("is_primary_key");
  w.boolean(f.is_primary_key);
  w.plain_key("is_foreign_key");
  w.boolean(f.is_foreign_key);
  w.plain_key("foreign_key_ref");
  // The key is always written, with null when there is no reference. read_foreign_key_ref reads
  // that null back as an empty optional.
  if (f.foreign_key_ref) {
    write_foreign_key_ref(w, *f.foreign_key_ref);
  } else {
    w.null();
  }
  w.plain_key("semantic_type");
  // Written as the plain variant name string. read_semantic_type maps it back through
  // kSemanticTypeNames.
  w.string(stored_name(f.semantic_type));
  w.plain_key("eligibility");
  write_eligibility(w, f.eligibility);
  w.plain_key("stats");
  write_stats(w, f.stats);
  w.plain_key("coverage");
  write_coverage(w, f.coverage);
  w.plain_key("value_counts");
  w.begin_array();
  for (const ValueCount& vc : f.value_counts) {
    w.begin_object();
    w.plain_key("value");
    w.string(vc.value);
    w.plain_key("count");
    w.u64(vc.count);
    w.end_object();
  }
  w.end_array();
  // Left out when empty. Bit 12 is not required in kFieldForm's object form, so a missing key
  // leaves the vector as constructed.
  if (!f.value_aliases.empty()) {
    w.plain_key("value_aliases");
    w.begin_array();
    for (const FieldValueAliases& va : f.value_aliases) {
      w.begin_object();
      w.plain_key("value");
      w.string(va.value);
      w.plain_key("aliases");
      w.begin_array();
      for (const FieldAlias& a : va.aliases) write_alias(w, a);
      w.end_array();
      w.end_object();
    }
    w.end_array();
  }
  // Left out when absent. Member 13 is not required in either form of kFieldForm.
  if (f.sample_error) {
    w.plain_key("sample_error");
    w.string(*f.sample_error);
  }
  w.end_object();
}

void write_config(JsonWriter& w, const CatalogBuildConfig& c) {
  // Keys are written in kConfigMembers order, so the index-based reader read_config_member could
  // also take this object as an array.
  w.begin_object();
  w.plain_key("sample_limit");
  w.u64(c.sample_limit);
  w.plain_key("resolver_sample_limit");
  w.u64(c.resolver_sample_limit);
  w.plain_key("min_distinct_values");
  w.u64(c.min_distinct_values);
  w.plain_key("category_distinct_threshold");
  w.u64(c.category_distinct_threshold);
  w.plain_key("high_cardinality_threshold");
  w.u64(c.high_cardinality_threshold);
  w.plain_key("max_avg_tokens");
  w.f64(c.max_avg_tokens);
  w.plain_key("max_avg_chars");
  w.f64(c.max_avg_chars);
  w.plain_key("code_like_ratio_threshold");
  w.f64(c.code_like_ratio_threshold);
  w.plain_key("identifier_like_ratio_threshold");
  w.f64(c.identifier_like_ratio_threshold);
  w.plain_key("location_like_ratio_threshold");
  w.f64(c.location_like_ratio_threshold);
  w.plain_key("entity_like_ratio_threshold");
  w.f64(c.entity_like_ratio_threshold);
  w.plain_key("person_like_ratio_threshold");
  w.f64(c.person_like_ratio_threshold);
  w.plain_key("named_thing_like_ratio_threshold");
  w.f64(c.named_thing_like_ratio_threshold);
  w.plain_key("alias_mining_distinct_threshold");
  w.u64(c.alias_mining_distinct_threshold);
  w.plain_key("continue_on_sample_error");
  w.boolean(c.continue_on_sample_error);
  w.end_object();
}

// ----- reading: records in object or array form ------------------------------------------------

// How one record type is read: its name for messages, its member names in stored order, and
// which members an object must hold and which positions an array must reach.
struct RecordForm {
  // Used in messages as "struct {type_name}".
  std::string_view type_name;
  // Position i here is the index passed to the member reader, and bit i of both masks below.
  std::span<const std::string_view> members;
  // Bit i set means an object form without members[i] fails with "missing field".
  std::uint64_t object_required;
  // Bit i set means an array form must have more than i elements.
  std::uint64_t array_required;
};

// Example: bits({0, 1, 3}) is 0b1011, which is 11.
constexpr std::uint64_t bits(std::initializer_list<int> positions) {
  std::uint64_t mask = 0;
  for (int p : positions) mask |= std::uint64_t{1} << p;
  return mask;
}
constexpr std::uint64_t first_n(int n) {
  // A shift by 64 is undefined for a 64-bit value, so n == 64 is handled apart. first_n(3) is
  // 0b111.
  return n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

std::size_t find_member(const RecordForm& form, std::string_view key, std::size_t hint) {
  // Written text keeps stored order, so the member after the last one read is tried first.
  if (hint < form.members.size() && form.members[hint] == key) return hint;
  // When keys are reordered, a linear search follows. Not finding the key returns members.size().
  for (std::size_t i = 0; i < form.members.size(); ++i)
    if (form.members[i] == key) return i;
  return form.members.size();
}

bool fail_expecting_struct(JsonReader& in, const RecordForm& form) {
  std::string expecting = "struct ";
  expecting.append(form.type_name);
  return in.fail_invalid_type(expecting);
}

// read_member(in, out, i) reads the value of member i.
template <class T, class ReadMember>
bool read_record(JsonReader& in, const RecordForm& form, T& out, ReadMember read_member) {
  // The first byte decides the form: '{' means named members, '[' means positional ones.
  const Token t = in.peek();
  if (t == Token::kObject) {
    in.begin_object();
    // One bit per member index, used to catch duplicates and missing members.
    std::uint64_t seen = 0;
    std::size_t hint = 0;
    bool has_key;
    std::string_view key;
    if (!in.first_key(has_key, key)) return false;
    while (has_key) {
      const std::size_t i = find_member(form, key, hint);
      if (i == form.members.size()) {
        // An unknown key's value is skipped whole, at any depth.
        if (!in.skip_value()) return false;
      } else {
        const std::uint64_t bit = std::uint64_t{1} << i;
        if (seen & bit) {
          std::string text = "duplicate field `";
          text.append(key).append("`");
          return in.fail(text);
        }
        seen |= bit;
        // After member i, member i + 1 is tried first, so text in stored order needs one
        // comparison per key.
        hint = i + 1;
        if (!read_member(in, out, i)) return false;
      }
      if (!in.next_key(has_key, key)) return false;
    }
    // Only the lowest missing index is named. Example: a coverage object without sample_limit and
    // truncated has bits 0 and 3 missing and fails with "missing field `sample_limit`".
    const std::uint64_t missing = form.object_required & ~seen;
    if (missing != 0) {
      std::string text = "missing field `";
      text.append(form.members[static_cast<std::size_t>(std::countr_zero(missing))]).append("`");
      return in.fail(text);
    }
    return true;
  }
  if (t == Token::kArray) {
    in.begin_array();
    std::size_t n = 0;
    bool has_element;
    if (!in.first_element(has_element)) return false;
    while (has_element) {
      // An array longer than the member list fails at its first extra element.
      if (n == form.members.size()) return in.fail("trailing characters");
      if (!read_member(in, out, n)) return false;
      ++n;
      if (!in.next_element(has_element)) return false;
    }
    // Example: a FieldProfile array of 10 elements leaves bits 10 and 11 missing. It fails with
    // "invalid length 10, expected struct FieldProfile with 14 elements".
    const std::uint64_t missing = form.array_required & ~first_n(static_cast<int>(n));
    if (missing != 0) {
      std::string text = "invalid length ";
      text.append(std::to_string(std::countr_zero(missing)))
          .append(", expected struct ")
          .append(form.type_name)
          .append(" with ")
          .append(std::to_string(form.members.size()))
          .append(" elements");
      return in.fail(text);
    }
    return true;
  }
  // Any other token, such as a string, number or null, fails as "invalid type: ..., expected
  // struct {type_name}".
  return fail_expecting_struct(in, form);
}

template <class T, class ReadElement>
bool read_list(JsonReader& in, std::vector<T>& out, ReadElement read_element) {
  if (in.peek() != Token::kArray) return in.fail_invalid_type("a sequence");
  in.begin_array();
  bool has_element;
  if (!in.first_element(has_element)) return false;
  while (has_element) {
    // The element is appended before it is read. If reading fails, false goes up and the partly
    // filled list is not used as a result.
    if (!read_element(in, out.emplace_back())) return false;
    if (!in.next_element(has_element)) return false;
  }
  return true;
}

template <class T, class Read>
bool read_optional(JsonReader& in, std::optional<T>& out, Read read) {
  bool is_null;
  // take_null consumes the null only when one is next; otherwise nothing is consumed and the value
  // is read in place.
  if (!in.take_null(is_null)) return false;
  if (is_null) {
    // A null clears any earlier value.
    out.reset();
    return true;
  }
  return read(in, out.emplace());
}

// These wrappers let the JsonReader member reads, with their default `expecting` texts, be passed
// as callables taking (reader, value) to read_list and read_optional.
bool read_text(JsonReader& in, std::string& out) {
  return in.read_string(out);
}
bool read_u64(JsonReader& in, std::uint64_t& out) {
  return in.read_u64(out);
}
bool read_i32(JsonReader& in, std::int32_t& out) {
  return in.read_i32(out);
}
bool read_f64(JsonReader& in, double& out) {
  return in.read_f64(out);
}

// ----- the record types ------------------------------------------------------------------------

constexpr auto kCatalogMembers = std::to_array<std::string_view>({"tables", "config"});
// Both members are required in either form.
constexpr RecordForm kCatalogForm{"DatasetCatalog", kCatalogMembers, first_n(2), first_n(2)};

constexpr auto kTableMembers = std::to_array<std::string_view>({"name", "fields"});
constexpr RecordForm kTableForm{"TableProfile", kTableMembers, first_n(2), first_n(2)};

constexpr auto kFieldMembers = std::to_array<std::string_view>(
    {"table", "name", "data_type", "is_nullable", "is_primary_key", "is_foreign_key",
     "foreign_key_ref", "semantic_type", "eligibility", "stats", "coverage", "value_counts",
     "value_aliases", "sample_error"});
// The object form needs every member except foreign_key_ref (6), value_aliases (12) and
// sample_error (13). The array form must reach position 11, so foreign_key_ref is positional there
// and must be present, possibly as null.
constexpr RecordForm kFieldForm{"FieldProfile", kFieldMembers,
                                bits({0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11}), first_n(12)};

constexpr auto kForeignKeyMembers =
    std::to_array<std::string_view>({"referenced_table", "referenced_column"});
constexpr RecordForm kForeignKeyForm{"FieldForeignKeyRef", kForeignKeyMembers, first_n(2),
                                     first_n(2)};

constexpr auto kEligibilityMembers =
    std::to_array<std::string_view>({"resolvable", "score", "reasons"});
constexpr RecordForm kEligibilityForm{"FieldEligibility", kEligibilityMembers, first_n(3),
                                      first_n(3)};

// The names are taken from kFieldStatMembers at compile time, so a stats member's index is the
// same when writing and reading.
constexpr auto kStatsMembers = [] {
  std::array<std::string_view, kFieldStatMembers.size()> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kFieldStatMembers[i].name;
  return names;
}();
// In array form, position 37 is required, so an array needs at least 38 elements.
constexpr RecordForm kStatsForm{"FieldStats", kStatsMembers,
                                bits({0, 13, 14, 15, 16, 17, 18, 22, 37}),
                                bits({0, 1, 13, 14, 15, 16, 17, 18, 22, 37})};

constexpr auto kCoverageMembers = std::to_array<std::string_view>(
    {"sample_limit", "sampled_distinct_values", "total_distinct_values", "truncated"});
// total_distinct_values (2) may be left out of an object but not out of an array.
constexpr RecordForm kCoverageForm{"ValueSampleCoverage", kCoverageMembers, bits({0, 1, 3}),
                                   first_n(4)};

constexpr auto kValueCountMembers = std::to_array<std::string_view>({"value", "count"});
constexpr RecordForm kValueCountForm{"ValueCount", kValueCountMembers, first_n(2), first_n(2)};

constexpr auto kValueAliasesMembers = std::to_array<std::string_view>({"value", "aliases"});
constexpr RecordForm kValueAliasesForm{"FieldValueAliases", kValueAliasesMembers, first_n(2),
                                       first_n(2)};

constexpr auto kAliasMembers = std::to_array<std::string_view>(
    {"alias", "source_field", "count", "valid_from_year", "valid_to_year"});
constexpr RecordForm kAliasForm{"FieldAlias", kAliasMembers, first_n(3), first_n(3)};

constexpr auto kConfigMembers = std::to_array<std::string_view>(
    {"sample_limit", "resolver_sample_limit", "min_distinct_values", "category_distinct_threshold",
     "high_cardinality_threshold", "max_avg_tokens", "max_avg_chars", "code_like_ratio_threshold",
     "identifier_like_ratio_threshold", "location_like_ratio_threshold",
     "entity_like_ratio_threshold", "person_like_ratio_threshold",
     "named_thing_like_ratio_threshold", "alias_mining_distinct_threshold",
     "continue_on_sample_error"});
// Position 14 is required, so an array must hold all 15 members. The optional members 1 and 8 to
// 12 can be left out only in object form.
constexpr RecordForm kConfigForm{"CatalogBuildConfig", kConfigMembers,
                                 bits({0, 2, 3, 4, 5, 6, 7, 13, 14}),
                                 bits({0, 2, 3, 4, 5, 6, 7, 13, 14})};

bool read_semantic_variant(JsonReader& in, std::string_view name, SemanticType& out) {
  for (std::size_t i = 0; i < kSemanticTypeNames.size(); ++i) {
    // The position in kSemanticTypeNames is taken as the enum value.
    if (kSemanticTypeNames[i].stored == name) {
      out = static_cast<SemanticType>(i);
      return true;
    }
  }
  // The list of accepted names is fixed text here, not built from kSemanticTypeNames.
  std::string text = "unknown variant `";
  text.append(name).append(
      "`, expected one of `EntityName`, `Location`, `Category`, `Code`, `Identifier`, "
      "`Numeric`, `Temporal`, `Boolean`, `LongText`, `Unknown`");
  return in.fail(text);
}

// A variant name as a string, or an object whose one key is the name and whose value is null.
bool read_semantic_type(JsonReader& in, SemanticType& out) {
  // Accepts both "Code" and {"Code":null}.
  const Token t = in.peek();
  if (t == Token::kString) {
    std::string_view name;
    return in.read_string_view(name) && read_semantic_variant(in, name, out);
  }
  if (t != Token::kObject) return in.fail_invalid_type("enum SemanticType");
  in.begin_object();
  // Checked before first_key, so a non-string key or an empty object fails as "expected variant
  // identifier".
  if (in.peek() != Token::kString) return in.fail_invalid_type("variant identifier");
  bool has_key;
  std::string_view name;
  if (!in.first_key(has_key, name) || !read_semantic_variant(in, name, out)) return false;
  bool is_null;
  if (!in.take_null(is_null)) return false;
  // A variant carries no data, so any value other than null fails with "expected unit".
  if (!is_null) return in.fail_invalid_type("unit");
  if (!in.next_key(has_key, name)) return false;
  // A second key after the variant fails with "trailing characters".
  return !has_key || in.fail("trailing characters");
}

bool read_foreign_key_ref(JsonReader& in, std::optional<FieldForeignKeyRef>& out) {
  return read_optional(in, out, [](JsonReader& r, FieldForeignKeyRef& ref) {
    return read_record(r, kForeignKeyForm, ref,
                       [](JsonReader& m, FieldForeignKeyRef& o, std::size_t i) {
                         // The form has two members, so i is 0 or 1.
                         return m.read_string(i == 0 ? o.referenced_table : o.referenced_column);
                       });
  });
}

bool read_field_eligibility(JsonReader& in, FieldEligibility& out) {
  return read_record(in, kEligibilityForm, out,
                     [](JsonReader& m, FieldEligibility& o, std::size_t i) {
                       switch (i) {
                         case 0:
                           return m.read_bool(o.resolvable);
                         case 1:
                           return m.read_f64(o.score);
                         default:
                           // This default case is member 2, reasons, a list of strings.
                           return read_list(m, o.reasons, read_text);
                       }
                     });
}

bool read_stat(JsonReader& in, FieldStats& out, std::size_t i) {
  const StatMember& m = kFieldStatMembers[i];
  // Each kind maps to one reader; these are the same kinds write_stats switches on.
  switch (m.kind) {
    case StatKind::kCount:
      return in.read_u64(out.*m.count);
    case StatKind::kOptionalCount:
      return read_optional(in, out.*m.optional_count, read_u64);
    case StatKind::kReal:
      return in.read_f64(out.*m.real);
    case StatKind::kOptionalReal:
      return read_optional(in, out.*m.optional_real, read_f64);
    case StatKind::kFlag:
      return in.read_bool(out.*m.flag);
  }
  return false;
}

// Object and array form alike: read_record tells them apart, kFieldStatMembers reads each member.
bool read_field_stats(JsonReader& in, FieldStats& out) {
  return read_record(in, kStatsForm, out, read_stat);
}

bool read_value_sample_coverage(JsonReader& in, ValueSampleCoverage& out) {
  return read_record(in, kCoverageForm, out,
                     [](JsonReader& m, ValueSampleCoverage& o, std::size_t i) {
                       switch (i) {
                         case 0:
                           return m.read_u64(o.sample_limit);
                         case 1:
                           return m.read_u64(o.sampled_distinct_values);
                         case 2:
                           return read_optional(m, o.total_distinct_values, read_u64);
                         default:
                           // This default case is member 3, truncated.
                           return m.read_bool(o.truncated);
                       }
                     });
}

bool read_value_count(JsonReader& in, ValueCount& out) {
  return read_record(in, kValueCountForm, out, [](JsonReader& m, ValueCount& o, std::size_t i) {
    // i is 0 (value) or 1 (count).
    return i == 0 ? m.read_string(o.value) : m.read_u64(o.count);
  });
}

bool read_value_counts(JsonReader& in, std::vector<ValueCount>& out) {
  return read_list(in, out, read_value_count);
}

bool read_field_alias(JsonReader& in, FieldAlias& out) {
  return read_record(in, kAliasForm, out, [](JsonReader& m, FieldAlias& o, std::size_t i) {
    switch (i) {
      case 0:
        return m.read_string(o.alias);
      case 1:
        return m.read_string(o.source_field);
      case 2:
        return m.read_u64(o.count);
      case 3:
        return read_optional(m, o.valid_from_year, read_i32);
      default:
        // This default case is member 4, valid_to_year. Both years are read as i32, so anything
        // outside i32 fails with "invalid value".
        return read_optional(m, o.valid_to_year, read_i32);
    }
  });
}

bool read_field_aliases(JsonReader& in, std::vector<FieldAlias>& out) {
  return read_list(in, out, read_field_alias);
}

bool read_value_aliases(JsonReader& in, std::vector<FieldValueAliases>& out) {
  return read_list(in, out, [](JsonReader& r, FieldValueAliases& va) {
    return read_record(r, kValueAliasesForm, va,
                       [](JsonReader& m, FieldValueAliases& o, std::size_t i) {
                         // Each FieldValueAliases holds a value and its list of FieldAlias
                         // records.
                         return i == 0 ? m.read_string(o.value) : read_field_aliases(m, o.aliases);
                       });
  });
}

// Each case index is the member's position in kFieldMembers.
bool read_field_member(JsonReader& in, FieldProfile& o, std::size_t i) {
  switch (i) {
    case 0:
      return in.read_string(o.table);
    case 1:
      return in.read_string(o.name);
    case 2:
      return in.read_string(o.data_type);
    case 3:
      return in.read_bool(o.is_nullable);
    case 4:
      return in.read_bool(o.is_primary_key);
    case 5:
      return in.read_bool(o.is_foreign_key);
    case 6:
      return read_foreign_key_ref(in, o.foreign_key_ref);
    case 7:
      return read_semantic_type(in, o.semantic_type);
    case 8:
      return read_field_eligibility(in, o.eligibility);
    case 9:
      return read_field_stats(in, o.stats);
    case 10:
      return read_value_sample_coverage(in, o.coverage);
    case 11:
      return read_value_counts(in, o.value_counts);
    case 12:
      return read_value_aliases(in, o.value_aliases);
    default:
      // This default case is member 13, sample_error, which may be null.
      return read_optional(in, o.sample_error, read_text);
  }
}

bool read_field_profiles(JsonReader& in, std::vector<FieldProfile>& out) {
  return read_list(in, out, [](JsonReader& r, FieldProfile& f) {
    return read_record(r, kFieldForm, f, read_field_member);
  });
}

bool read_table_profiles(JsonReader& in, std::vector<TableProfile>& out) {
  return read_list(in, out, [](JsonReader& r, TableProfile& t) {
    return read_record(r, kTableForm, t, [](JsonReader& m, TableProfile& o, std::size_t i) {
      // Member 1 of a table is its list of field profiles, each read by read_field_member.
      return i == 0 ? m.read_string(o.name) : read_field_profiles(m, o.fields);
    });
  });
}

bool read_config_member(JsonReader& in, CatalogBuildConfig& o, std::size_t i) {
  switch (i) {
    case 0:
      return in.read_u64(o.sample_limit);
    case 1:
      return in.read_u64(o.resolver_sample_limit);
    case 2:
      return in.read_u64(o.min_distinct_values);
    case 3:
      return in.read_u64(o.category_distinct_threshold);
    case 4:
      return in.read_u64(o.high_cardinality_threshold);
    case 5:
      return in.read_f64(o.max_avg_tokens);
    case 6:
      return in.read_f64(o.max_avg_chars);
    case 7:
      return in.read_f64(o.code_like_ratio_threshold);
    case 8:
      return in.read_f64(o.identifier_like_ratio_threshold);
    case 9:
      return in.read_f64(o.location_like_ratio_threshold);
    case 10:
      return in.read_f64(o.entity_like_ratio_threshold);
    case 11:
      return in.read_f64(o.person_like_ratio_threshold);
    case 12:
      return in.read_f64(o.named_thing_like_ratio_threshold);
    case 13:
      return in.read_u64(o.alias_mining_distinct_threshold);
    default:
      // This default case is member 14, continue_on_sample_error.
      return in.read_bool(o.continue_on_sample_error);
  }
}

bool read_catalog_build_config(JsonReader& in, CatalogBuildConfig& out) {
  return read_record(in, kConfigForm, out, read_config_member);
}

}  // namespace

void write_catalog_json(const CatalogModel& catalog, std::string& out) {
  // JsonWriter appends, so any text already in `out` stays in front of the catalog.
  JsonWriter w(out);
  w.begin_object();
  w.plain_key("tables");
  w.begin_array();
  for (const TableProfile& table : catalog.tables) {
    w.begin_object();
    w.plain_key("name");
    w.string(table.name);
    w.plain_key("fields");
    w.begin_array();
    for (const FieldProfile& field : table.fields) write_field(w, field);
    w.end_array();
    w.end_object();
  }
  w.end_array();
  w.plain_key("config");
  write_config(w, catalog.config);
  w.end_object();
}

std::string write_catalog_json(const CatalogModel& catalog) {
  std::string out;
  // Starts from an empty string, so the result is the catalog JSON alone.
  write_catalog_json(catalog, out);
  return out;
}

BasicResult<CatalogModel, CatalogJsonError> read_catalog_json(std::string_view text) {
  JsonReader in(text);
  // Members left out of optional slots keep their default-constructed values.
  CatalogModel catalog;
  const bool ok =
      read_record(in, kCatalogForm, catalog, [](JsonReader& m, CatalogModel& o, std::size_t i) {
        return i == 0 ? read_table_profiles(m, o.tables) : read_catalog_build_config(m, o.config);
      });
  // finish() makes anything but whitespace after the catalog a "trailing characters" failure.
  // Either failure carries the reader's text with its line and column.
  if (!ok || !in.finish()) return CatalogJsonError{in.error()};
  return catalog;
}

}  // namespace vk::db
