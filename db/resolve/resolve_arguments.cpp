/*
 * Settles the arguments of one catalog resolve call: the table and field target is checked against
 * the catalog directory, the preferences are parsed, the context entries are read from the binding
 * one at a time, and a CatalogResolveOptions is built. Settling wraps the ResolveArgumentSource,
 * so any ArgumentResult that carries an error is handed to refuse() and the caller stops at once
 * with nullopt. parse_context_entry turns one entry's texts into a ContextValue: it applies the
 * path, parses the type, checks the target and then infers a missing semantic type from the
 * catalog.
 */
#include "db/resolve/resolve_arguments.hpp"

#include "core/normalize/identifier.hpp"
#include "core/normalize/normalize.hpp"
#include "core/normalize/trim.hpp"
#include "core/pipeline/prior_context.hpp"
#include "db/catalog/name_lookup.hpp"

namespace vk::db {
namespace {

// The text goes inside single quotes between prefix and suffix: quoted("table ", "orders", " is
// not present in the catalog") gives "table 'orders' is not present in the catalog".
std::string quoted(std::string_view prefix, std::string_view text, std::string_view suffix) {
  std::string out(prefix);
  out.append("'").append(text).append("'").append(suffix);
  return out;
}

std::string entry_prefix(std::size_t index) {
  return "context_values[" + std::to_string(index) + "]";
}

// A slot whose identifier or normal form comes out empty is treated as absent, so a record never
// holds an empty table, field or value.
std::optional<std::string> non_empty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// The view points into *s, so it is valid only while that optional string lives and is not
// changed.
std::optional<std::string_view> as_view(const std::optional<std::string>& s) {
  return s ? std::optional<std::string_view>(*s) : std::nullopt;
}

// Copies the viewed text into an owned string, so the options do not depend on the caller's
// argument buffers.
std::optional<std::string> as_text(std::optional<std::string_view> s) {
  return s ? std::optional<std::string>(*s) : std::nullopt;
}

// The checks in settle_resolve_arguments's order; each false once the call is refused or a read
// failed.
class Settling {
 public:
  Settling(const CatalogDirectory& directory, ResolveArgumentSource& source)
      : directory_(directory), source_(source) {}

  // On an error, the error is moved to the source's refuse() and false is returned with `out` left
  // as it was. On success, the value is moved into `out`.
  template <class T>
  bool take(ArgumentResult<T> result, T& out) {
    if (!result.has_value()) {
      source_.refuse(std::move(result).error());
      return false;
    }
    out = std::move(result).value();
    return true;
  }

  bool check(ArgumentResult<void> result) {
    if (result.has_value()) return true;
    source_.refuse(std::move(result).error());
    return false;
  }

  // Indices are asked for in order from 0. A failed read returns false without calling refuse(),
  // because the source already reported its own error. An absent entry ends the list with true.
  // Each entry is parsed before the next is read, so the first bad entry stops the loop and errors
  // come in entry order.
  bool context_values(std::vector<ContextValue>& out) {
    for (std::size_t index = 0;; ++index) {
      std::optional<ContextEntryTexts> entry;
      if (!source_.read_context_entry(index, entry)) return false;
      if (!entry) return true;
      ContextValue value;
      if (!take(parse_context_entry(directory_, index, *entry), value)) return false;
      out.push_back(std::move(value));
    }
  }

 private:
  const CatalogDirectory& directory_;
  ResolveArgumentSource& source_;
};

}  // namespace

ArgumentResult<void> select_resolve_target(const CatalogDirectory& directory,
                                           std::optional<std::string_view> table,
                                           std::optional<std::string_view> field) {
  // When a table is given, it must exist; a field named with it must then exist in that table and
  // be resolvable as well.
  if (table) {
    if (directory.find_table(*table) == nullptr) {
      return ArgumentError{quoted("table ", *table, " is not present in the catalog")};
    }
    if (!field) return {};
    const CatalogField* found = directory.find_field(*table, *field);
    if (found == nullptr) {
      std::string name(*table);
      name.append(".").append(*field);
      return ArgumentError{quoted("field ", name, " is not present in the catalog")};
    }
    const FieldProfile* profile = found->profile;
    // The message names the field by the profile's stored table and name, not by the texts passed.
    // Reasons {"x", "y"} are joined as "x, y".
    if (!profile->eligibility.resolvable) {
      std::string name = profile->table + "." + profile->name;
      std::string reasons;
      for (const std::string& reason : profile->eligibility.reasons) {
        if (!reasons.empty()) reasons += ", ";
        reasons += reason;
      }
      return ArgumentError{quoted("field ", name, " is not resolver-worthy: ") + reasons};
    }
    return {};
  }
  // When no table is given, a field passes if the walk finds at least one field with its
  // identifier form anywhere in the catalog, whether it is resolvable or not.
  if (field &&
      CatalogDirectory::FieldNameWalk(directory, normalize_identifier(*field)).next() == nullptr) {
    return ArgumentError{quoted("field ", *field, " is not present in the catalog")};
  }
  return {};
}

ArgumentResult<CatalogPreferences> parse_preferences(
    const CatalogDirectory& directory, std::optional<std::string_view> preferred_table,
    std::optional<std::string_view> preferred_field,
    std::optional<std::string_view> preferred_semantic_type) {
  // A failed target check is returned unchanged, before the semantic type is parsed.
  VK_TRY(select_resolve_target(directory, preferred_table, preferred_field));
  CatalogPreferences preferences;
  if (preferred_semantic_type) {
    VK_ASSIGN_OR_RETURN(preferences.preferred_semantic_type,
                        parse_semantic_type(*preferred_semantic_type, "preferred_semantic_type"));
  }
  // The names are checked as written but stored in identifier form.
  if (preferred_table) preferences.preferred_table = normalize_identifier(*preferred_table);
  if (preferred_field) preferences.preferred_field = normalize_identifier(*preferred_field);
  return preferences;
}

std::string context_entry_shape_message(std::size_t index) {
  return entry_prefix(index) +
         " must be a dict, (table, field, value), or (table, field, value, semantic_type)";
}

std::string context_entry_slot_message(std::size_t index, std::string_view slot_label,
                                       std::string_view error_text) {
  std::string out = entry_prefix(index);
  out.append(" ").append(slot_label).append(" value is invalid: ").append(error_text);
  return out;
}

std::optional<std::string> context_slot_text(std::string_view text) {
  // Text made only of white space trims to nothing and becomes absent.
  const std::string_view trimmed = trim_white_space(text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

ContextValue build_context_value(std::optional<std::string_view> table,
                                 std::optional<std::string_view> field,
                                 std::optional<std::string_view> value,
                                 std::optional<SemanticType> semantic_type) {
  ContextValue out;
  if (table) out.table = non_empty(normalize_identifier(*table));
  if (field) out.field = non_empty(normalize_identifier(*field));
  if (value) out.value = non_empty(normalize_text(*value));
  out.semantic_type = semantic_type;
  return out;
}

ArgumentResult<ContextValue> parse_context_entry(const CatalogDirectory& directory,
                                                 std::size_t index,
                                                 const ContextEntryTexts& entry) {
  std::optional<std::string> table = entry.table;
  std::optional<std::string> field = entry.field;
  // The path fills only slots still missing, split at the first '.'. Both halves must normalise to
  // something, or the path is ignored. Example: path "a.b" with a table already given sets only
  // the field, from "b".
  if (entry.path && (!table || !field)) {
    const std::size_t dot = entry.path->find('.');
    if (dot != std::string::npos) {
      std::string left = normalize_identifier(std::string_view(*entry.path).substr(0, dot));
      std::string right = normalize_identifier(std::string_view(*entry.path).substr(dot + 1));
      if (!left.empty() && !right.empty()) {
        if (!table) table = std::move(left);
        if (!field) field = std::move(right);
      }
    }
  }

  std::optional<SemanticType> semantic_type;
  if (entry.semantic_type) {
    // An unknown type returns the parse error without the entry prefix, before any target check is
    // made.
    VK_ASSIGN_OR_RETURN(semantic_type, parse_semantic_type(*entry.semantic_type, "semantic_type"));
  }

  ContextValue record = build_context_value(table, field, entry.value, semantic_type);

  // The target check runs on the normalised record, not the raw texts, and its message is wrapped
  // as "context_values[i] is invalid: ValueError: ...".
  if (ArgumentResult<void> check =
          select_resolve_target(directory, as_view(record.table), as_view(record.field));
      !check.has_value()) {
    return ArgumentError{entry_prefix(index) + " is invalid: ValueError: " + check.error().message};
  }
  // This runs after the target check, so a bad table or field is reported first.
  if (!record.table && !record.field && !record.semantic_type) {
    return ArgumentError{entry_prefix(index) +
                         " must include at least one of table, field, or semantic_type"};
  }

  // With a table given, the type comes from that table's field, when it exists. Without a table,
  // the type is taken only when the walk yields exactly one field of that name: a second match
  // from next() leaves the type absent.
  if (!record.semantic_type && record.field) {
    if (record.table) {
      if (const CatalogField* f = directory.find_field(*record.table, *record.field)) {
        record.semantic_type = f->profile->semantic_type;
      }
    } else {
      CatalogDirectory::FieldNameWalk walk(directory, normalize_identifier(*record.field));
      const CatalogField* first = walk.next();
      if (first != nullptr && walk.next() == nullptr) {
        record.semantic_type = first->profile->semantic_type;
      }
    }
  }
  return record;
}

std::optional<CatalogResolveOptions> settle_resolve_arguments(const CatalogDirectory& directory,
                                                              const CatalogResolveArguments& args,
                                                              ResolveArgumentSource& source) {
  Settling s(directory, source);
  // Only the span engine checks top_n and max_span_tokens here. The whole-text engine checks a
  // top_n of 0 itself, after all of these rules.
  if (args.engine == CatalogResolveEngine::kSpans) {
    if (!s.check(check_top_n(args.top_n))) return std::nullopt;
    if (args.max_span_tokens == 0) {
      source.refuse(ArgumentError{"max_span_tokens must be greater than 0"});
      return std::nullopt;
    }
  }
  CatalogResolveOptions options;
  if (args.min_raw_score && !s.check(check_non_negative(*args.min_raw_score, "min_raw_score"))) {
    return std::nullopt;
  }
  // The || short-circuits: a failed priors read skips the target check, and the source has already
  // reported the error.
  if (!source.read_priors(options.priors) ||
      !s.check(select_resolve_target(directory, args.table, args.field))) {
    return std::nullopt;
  }
  if (args.semantic_type) {
    SemanticType type{};
    if (!s.take(parse_semantic_type(*args.semantic_type, "semantic_type"), type)) {
      return std::nullopt;
    }
    options.semantic_type = type;
  }
  // The preferences are assigned first, and the context values are then appended to the vector
  // inside them. The order also fixes which error is reported when both parts are bad.
  if (!s.take(parse_preferences(directory, args.preferred_table, args.preferred_field,
                                args.preferred_semantic_type),
              options.preferences) ||
      !s.context_values(options.preferences.context_values)) {
    return std::nullopt;
  }
  // Table and field are copied as the caller wrote them, not in identifier form.
  options.table = as_text(args.table);
  options.field = as_text(args.field);
  options.top_n = args.top_n;
  options.include_explanations = args.include_explanations;
  options.min_raw_score = args.min_raw_score;
  options.prior_options = args.prior_options;
  options.max_span_tokens = args.max_span_tokens;
  return options;
}

}  // namespace vk::db
