/*
 * Checks how the resolver's arguments are parsed and checked against one two-table catalog. It
 * covers semantic type names, the table and field target, preferences, context entries, the
 * binding's messages and slots, and the order in which settle_resolve_arguments works. The catalog
 * and its CatalogDirectory are built once as function statics and shared by every test.
 * LoggingSource stands in for the caller's side, answering from fixed data and logging each read
 * and refusal, so a test can assert both the outcome and how far the checks got.
 */
#include "db/resolve/resolve_arguments.hpp"

#include <gtest/gtest.h>

#include <string>

#include "db/catalog/catalog_directory.hpp"
#include "db/catalog/name_lookup.hpp"

namespace vk::db {
namespace {

using T = SemanticType;

// reasons become the field's eligibility reasons. The 'not resolver-worthy' messages list them
// joined by ', ' in the order given here.
FieldProfile field(const char* table, const char* name, T type, bool resolvable,
                   std::vector<std::string> reasons = {}) {
  FieldProfile f;
  f.table = table;
  f.name = name;
  f.semantic_type = type;
  f.eligibility.resolvable = resolvable;
  f.eligibility.reasons = std::move(reasons);
  return f;
}

// Two tables; "status" is in both, "country" only in customers.
const std::vector<TableProfile>& catalog() {
  // The table is stored as 'Orders' while tests ask for 'orders' or 'ORDERS', so lookups ignore
  // case. Messages about a stored field still print the stored 'Orders.order_id'.
  static const std::vector<TableProfile> tables = {
      {"Orders",
       {field("Orders", "order_id", T::kIdentifier, false, {"identifier_like", "high_cardinality"}),
        field("Orders", "customer_name", T::kEntityName, true),
        field("Orders", "status", T::kCategory, true)}},
      {"customers",
       {field("customers", "name", T::kEntityName, true),
        field("customers", "country", T::kLocation, true),
        field("customers", "status", T::kCategory, true)}},
  };
  return tables;
}

const CatalogDirectory& directory() {
  // catalog() returns a function-static vector, so it lives as long as this directory whatever the
  // directory keeps of it.
  static const CatalogDirectory d(catalog(), {});
  return d;
}

// Names match regardless of case and of a hyphen or space between words, and short forms such as
// 'nm' and 'dt' are accepted. 'LongText', with no break between its words, is refused.
TEST(SemanticTypeNames, Parse) {
  const struct {
    const char* text;
    std::optional<T> type;
  } cases[] = {
      {"CAT", T::kCategory},
      {"entity name", T::kEntityName},
      {"Entity-Name", T::kEntityName},
      {"nm", T::kEntityName},
      {"dt", T::kTemporal},
      {"Long Text", T::kLongText},
      {"ID", T::kIdentifier},
      {"geography", T::kLocation},
      {"LongText", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The second argument is the name the error message uses, as in "unknown semantic_type '...'".
    const ArgumentResult<T> parsed = parse_semantic_type(c.text, "semantic_type");
    if (c.type) {
      ASSERT_TRUE(parsed.has_value());
      EXPECT_EQ(*parsed, *c.type);
    } else {
      ASSERT_FALSE(parsed.has_value());
      EXPECT_EQ(parsed.error().message, std::string("unknown semantic_type '") + c.text + "'");
    }
  }
}

// A table is checked before its field, so an unknown table hides any field problem. Field names
// are matched after normalising separators and case.
TEST(ResolveTarget, Messages) {
  const struct {
    std::optional<const char*> table;
    std::optional<const char*> field;
    const char* error;  // empty when accepted
  } cases[] = {
      {{}, {}, ""},
      {"ORDERS", {}, ""},
      {"orders", "Customer-Name", ""},
      {{}, "order id", ""},  // without a table any existing field will do
      {"nope", {}, "table 'nope' is not present in the catalog"},
      {"nope", "name", "table 'nope' is not present in the catalog"},
      {"orders", "country", "field 'orders.country' is not present in the catalog"},
      {"orders", "Order ID",
       "field 'Orders.order_id' is not resolver-worthy: identifier_like, high_cardinality"},
      {{}, "nope", "field 'nope' is not present in the catalog"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    // Keeps an absent argument distinct from an empty one when passing it on as string_view.
    const auto view = [](std::optional<const char*> s) {
      return s ? std::optional<std::string_view>(*s) : std::nullopt;
    };
    const ArgumentResult<void> r = select_resolve_target(directory(), view(c.table), view(c.field));
    // An accepted call is compared as the empty string, which is why accepted cases list "".
    EXPECT_EQ(r.has_value() ? std::string() : r.error().message, c.error);
  }
}

TEST(Preferences, ParseAndCheck) {
  // The table comes back lower-cased, the field with its separators turned to spaces, and 'entity'
  // as kEntityName.
  const auto p = parse_preferences(directory(), "ORDERS", "customer name", "entity");
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->preferred_table, "orders");
  EXPECT_EQ(p->preferred_field, "customer name");
  EXPECT_EQ(p->preferred_semantic_type, T::kEntityName);
  EXPECT_TRUE(p->context_values.empty());

  EXPECT_EQ(parse_preferences(directory(), {}, {}, "colour").error().message,
            "unknown preferred_semantic_type 'colour'");
  // With a table, the field's eligibility is checked before the type, so the unknown 'colour' is
  // never reported here.
  EXPECT_EQ(parse_preferences(directory(), "orders", "order_id", "colour").error().message,
            "field 'Orders.order_id' is not resolver-worthy: identifier_like, high_cardinality");
  // With no table, the field is only normalised: 'Order_ID' is kept as 'order id' although that
  // field is not resolvable.
  const auto field_only = parse_preferences(directory(), {}, "Order_ID", {});
  ASSERT_TRUE(field_only.has_value());
  EXPECT_EQ(field_only->preferred_field, "order id");
  EXPECT_FALSE(field_only->preferred_table.has_value());
}

struct EntryCase {
  const char* name;
  ContextEntryTexts entry;
  ContextValue expected;  // when error is empty
  const char* error;
};

// ContextEntryTexts holds table, field, value, semantic type and path; the expected ContextValue
// holds table, field, value and type. A field found in one table gets that field's type ('country'
// gives kLocation), while one found in two tables ('status') stays untyped unless a table is
// given. Values are lower-cased. A path only fills empty slots, a path without a point is ignored,
// and a table that normalises to nothing counts as absent.
TEST(ContextEntries, ParseInferAndCheck) {
  const EntryCase cases[] = {
      {"field and value",
       {{}, "Country", "France", {}, {}},
       {{}, "country", "france", T::kLocation},
       ""},
      {"field in two tables", {{}, "STATUS", {}, {}, {}}, {{}, "status", {}, {}}, ""},
      {"table and field",
       {"orders", "status", {}, {}, {}},
       {"orders", "status", {}, T::kCategory},
       ""},
      {"given type kept", {{}, "country", {}, "code", {}}, {{}, "country", {}, T::kCode}, ""},
      {"table alone", {"customers", {}, "x", {}, {}}, {"customers", {}, "x", {}}, ""},
      {"type alone", {{}, {}, {}, "location", {}}, {{}, {}, {}, T::kLocation}, ""},
      {"path alone",
       {{}, {}, {}, {}, "orders.customer_name"},
       {"orders", "customer name", {}, T::kEntityName},
       ""},
      {"path fills the missing slot",
       {"orders", {}, {}, {}, "customers.status"},
       {"orders", "status", {}, T::kCategory},
       ""},
      {"path without a point",
       {{}, {}, "x", {}, "orders"},
       {},
       "context_values[7] must include at least one of table, field, or semantic_type"},
      {"name that normalises to nothing",
       {"!!", "country", {}, {}, {}},
       {{}, "country", {}, T::kLocation},
       ""},
      {"value alone",
       {{}, {}, "acme", {}, {}},
       {},
       "context_values[7] must include at least one of table, field, or semantic_type"},
      {"unknown type", {"orders", {}, {}, "colour", {}}, {}, "unknown semantic_type 'colour'"},
      {"unknown table",
       {"42", {}, {}, {}, {}},
       {},
       "context_values[7] is invalid: ValueError: table '42' is not present in the catalog"},
      {"normalised names in the message",
       {"ORDERS", "Zip-Code", {}, {}, {}},
       {},
       "context_values[7] is invalid: ValueError: field 'orders.zip code' is not present in the "
       "catalog"},
      {"field not resolvable",
       {"orders", "order id", {}, {}, {}},
       {},
       "context_values[7] is invalid: ValueError: field 'Orders.order_id' is not "
       "resolver-worthy: identifier_like, high_cardinality"},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Index 7 is what every message below reports as context_values[7].
    const ArgumentResult<ContextValue> r = parse_context_entry(directory(), 7, c.entry);
    if (*c.error == '\0') {
      ASSERT_TRUE(r.has_value()) << r.error().message;
      EXPECT_EQ(*r, c.expected);
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().message, c.error);
    }
  }
}

TEST(ContextEntries, BindingMessagesAndSlots) {
  EXPECT_EQ(context_entry_shape_message(0),
            "context_values[0] must be a dict, (table, field, value), or (table, field, value, "
            "semantic_type)");
  EXPECT_EQ(context_entry_slot_message(2, "table", "RuntimeError: boom"),
            "context_values[2] table value is invalid: RuntimeError: boom");
  // Leading and trailing multibyte characters are trimmed along with ASCII space and newline. A
  // text made of nothing else gives nullopt, while inner spaces stay.
  EXPECT_EQ(context_slot_text("\xE3\x80\x80 France\xC2\xA0\n"), "France");
  EXPECT_EQ(context_slot_text(" \t\xE2\x80\xA8"), std::nullopt);
  EXPECT_EQ(context_slot_text("a b"), "a b");
}

// A source that answers from fixed priors and entries and logs what it is asked, in order.
class LoggingSource final : public ResolveArgumentSource {
 public:
  // Copied into the caller's slot on each read; nullopt stands for no priors given.
  std::optional<std::vector<Prior>> priors;
  std::vector<ContextEntryTexts> entries;
  bool priors_fail = false;
  std::vector<std::string> log;

  // The read is logged before the failure check, so a failed read still shows as 'priors' with
  // nothing after it.
  bool read_priors(std::optional<std::vector<Prior>>& out) override {
    log.push_back("priors");
    if (priors_fail) return false;
    out = priors;
    return true;
  }
  // Past the end of entries, out is left unset while the read still succeeds. The settle call then
  // stops reading entries, so the zero-top_n case logs 'entry 0' alone.
  bool read_context_entry(std::size_t index, std::optional<ContextEntryTexts>& out) override {
    log.push_back("entry " + std::to_string(index));
    if (index < entries.size()) out = entries[index];
    return true;
  }
  // Only logs; the settle call returns nullopt after a refusal, as the ordering test's last check
  // expects.
  void refuse(ArgumentError error) override { log.push_back("refused: " + error.message); }
};

struct SettleCase {
  const char* name;
  CatalogResolveEngine engine;
  // Adjusts the default arguments and the source for one case. A plain function pointer suffices
  // because the lambdas capture nothing.
  void (*set)(CatalogResolveArguments&, LoggingSource&);
  std::vector<std::string> log;  // ends with the refusal, if any
};

// Each rule is reached only when the ones before it pass; the first refusal or failed read ends
// the call.
TEST(SettleResolveArguments, ChecksInTheMethodsOrder) {
  using E = CatalogResolveEngine;
  // Each case breaks several rules at once, so only the first check reached shows in the log. The
  // checks run in this order: top_n, max_span_tokens, min_raw_score, reading the priors, the
  // target, the semantic type, the preferences, then each context entry in turn.
  const std::vector<SettleCase> cases = {
      {"span counts before everything",
       E::kSpans,
       [](CatalogResolveArguments& a, LoggingSource&) {
         a.top_n = 0;
         a.max_span_tokens = 0;
         a.min_raw_score = -1.0;
       },
       {"refused: top_n must be greater than 0"}},
      {"then max_span_tokens",
       E::kSpans,
       [](CatalogResolveArguments& a, LoggingSource&) {
         a.max_span_tokens = 0;
         a.table = "nope";
       },
       {"refused: max_span_tokens must be greater than 0"}},
      {"min_raw_score before the priors are read",
       E::kWholeText,
       [](CatalogResolveArguments& a, LoggingSource&) { a.min_raw_score = -0.5; },
       {"refused: min_raw_score must be a finite non-negative number"}},
      {"a failed read of the priors stops at once",
       E::kWholeText,
       [](CatalogResolveArguments& a, LoggingSource& s) {
         a.table = "nope";
         s.priors_fail = true;
       },
       {"priors"}},
      {"the target before the semantic type",
       E::kWholeText,
       [](CatalogResolveArguments& a, LoggingSource&) {
         a.table = "nope";
         a.semantic_type = "colour";
       },
       {"priors", "refused: table 'nope' is not present in the catalog"}},
      {"the semantic type before the preferences",
       E::kWholeText,
       [](CatalogResolveArguments& a, LoggingSource&) {
         a.semantic_type = "colour";
         a.preferred_table = "nope";
       },
       {"priors", "refused: unknown semantic_type 'colour'"}},
      {"the preferences before the context entries",
       E::kWholeText,
       [](CatalogResolveArguments& a, LoggingSource& s) {
         a.preferred_semantic_type = "colour";
         s.entries = {{"nope", {}, {}, {}, {}}};
       },
       {"priors", "refused: unknown preferred_semantic_type 'colour'"}},
      {"entries one at a time, the first refused one last",
       E::kWholeText,
       [](CatalogResolveArguments&, LoggingSource& s) {
         s.entries = {{"orders", {}, {}, {}, {}}, {"nope", {}, {}, {}, {}}, {}};
       },
       {"priors", "entry 0", "entry 1",
        "refused: context_values[1] is invalid: ValueError: table 'nope' is not present in the "
        "catalog"}},
      {"a zero top_n is the whole-text engine's to refuse",
       E::kWholeText,
       [](CatalogResolveArguments& a, LoggingSource&) { a.top_n = 0; },
       {"priors", "entry 0"}},
  };
  for (const SettleCase& c : cases) {
    SCOPED_TRACE(c.name);
    CatalogResolveArguments args(c.engine);
    LoggingSource source;
    c.set(args, source);
    const std::optional<CatalogResolveOptions> options =
        settle_resolve_arguments(directory(), args, source);
    EXPECT_EQ(source.log, c.log);
    // Options exist exactly when the log ends with an entry read, meaning nothing was refused and
    // the priors read did not fail. rfind at position 0 is a prefix test.
    EXPECT_EQ(options.has_value(), c.log.back().rfind("entry", 0) == 0);
  }
}

TEST(SettleResolveArguments, OptionsAsGivenAndParsed) {
  // The default top_n differs by engine: 5 for the whole text, 10 for spans.
  EXPECT_EQ(CatalogResolveArguments(CatalogResolveEngine::kWholeText).top_n, 5u);
  EXPECT_EQ(CatalogResolveArguments(CatalogResolveEngine::kSpans).top_n, 10u);
  CatalogResolveArguments args(CatalogResolveEngine::kSpans);
  args.table = "ORDERS";
  args.field = "Customer Name";
  args.max_span_tokens = 3;
  args.include_explanations = true;
  args.min_raw_score = 0.25;
  // Five prior options that the check on prior_options below expects back unchanged.
  args.prior_options = {2001, 1990, 2000, 0.1, 2.0};
  args.preferred_field = "Status";
  args.semantic_type = "entity";
  LoggingSource source;
  source.priors = std::vector<Prior>{{"Acme", 0.5, std::nullopt, std::nullopt}};
  source.entries = {{{}, "country", " France ", {}, {}}};
  const std::optional<CatalogResolveOptions> o =
      settle_resolve_arguments(directory(), args, source);
  ASSERT_TRUE(o.has_value());
  EXPECT_EQ(o->table, "ORDERS");  // as the caller wrote it
  EXPECT_EQ(o->field, "Customer Name");
  EXPECT_EQ(o->semantic_type, T::kEntityName);
  EXPECT_EQ(o->top_n, 10u);
  EXPECT_EQ(o->max_span_tokens, 3u);
  EXPECT_TRUE(o->include_explanations);
  EXPECT_EQ(o->min_raw_score, 0.25);
  EXPECT_EQ(o->priors, source.priors);
  EXPECT_EQ(o->prior_options, args.prior_options);
  EXPECT_EQ(o->preferences.preferred_field, "status");
  ASSERT_EQ(o->preferences.context_values.size(), 1u);
  // The entry's value is trimmed and lower-cased and its type inferred from the field, just as
  // parse_context_entry does on its own.
  EXPECT_EQ(o->preferences.context_values[0],
            (ContextValue{{}, "country", "france", T::kLocation}));
}

// How the binding reads a context dict: path only while the target is incomplete.
TEST(ContextDictSlots, PathOnlyWithoutAWholeTarget) {
  // Slot 2 is the path. It is wanted with a table alone but not once table and field are both
  // given, whereas slot 0 is wanted even then.
  const ContextDictSlot& path = kContextDictSlots[2];
  ASSERT_EQ(path.label, "path");
  EXPECT_TRUE(path.wanted({"t", {}, {}, {}, {}}));
  EXPECT_FALSE(path.wanted({"t", "f", {}, {}, {}}));
  EXPECT_TRUE(kContextDictSlots[0].wanted({"t", "f", {}, {}, {}}));
  // Slot 1 accepts the keys 'field', 'column' and 'column_name', in that order.
  EXPECT_EQ(std::vector<std::string_view>(kContextDictSlots[1].key_list().begin(),
                                          kContextDictSlots[1].key_list().end()),
            (std::vector<std::string_view>{"field", "column", "column_name"}));
}

}  // namespace
}  // namespace vk::db
