/*
 * Tests how contact values yield aliases for company names. registrable_domain_label picks the
 * main label of a host, is_usable_domain_label and is_excluded_domain filter labels and hosts, and
 * domain_aliases joins them over (name, contact, count) rows. The helpers build a name field
 * called 'company', whose values decide conflicts, and a contact field that has no values by
 * default.
 */
#include "db/aliases/domain_aliases.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "tests/cpp/db/aliases/alias_test_util.hpp"

namespace vk::db {
namespace {

using Aliases = std::vector<GeneratedAlias>;
using Rows = std::vector<ValueAliasCount>;

// Every name gets count 1. domain_aliases reads these values to block a label that clashes with
// another name.
FieldProfile name_field(std::vector<std::string> names,
                        SemanticType type = SemanticType::kEntityName) {
  FieldProfile f = testing::field_named("company", type);
  f.value_counts = testing::values_of(names);
  return f;
}

FieldProfile contact_field(std::string name = "email",
                           SemanticType type = SemanticType::kIdentifier) {
  return testing::field_named(std::move(name), type);
}

// The label just before the suffix is returned. A generic second-level label such as 'co' or 'org'
// counts as part of the suffix only under a two-letter last label, so 'acme.com.c1' yields 'com'.
TEST(RegistrableDomainLabel, Labels) {
  struct Row {
    std::string_view domain;
    std::optional<std::string_view> label;
  } rows[] = {
      {"acme-widgets.co.uk", "acme-widgets"},
      {"shop.acme-widgets.com", "acme-widgets"},
      {"acme.co", "acme"},
      {"acme.info.uk", "info"},  // "info" is no generic second-level label
      {"a.b.acme.org.au", "acme"},
      {"acme.com.c1", "com"},  // the last label is no two-letter country
      {"localhost", std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(registrable_domain_label(row.domain), row.label) << row.domain;
  }
}

// Rejected texts include ones of two characters, all digits, generic mailbox words in any letter
// case, and date-like and boolean-like texts.
TEST(IsUsableDomainLabel, Labels) {
  for (std::string_view text : {"acme", "acmewidgets", "acme widgets", "acme-widgets.com", "x1y"}) {
    EXPECT_TRUE(is_usable_domain_label(text)) << text;
  }
  for (const char* text :
       {"ab", "12345", "mail", "support", "no-reply", "Info", "2024-01-05", "true", "日本語"}) {
    EXPECT_FALSE(is_usable_domain_label(text)) << text;
  }
  // 48 characters without the spaces pass, 49 do not.
  EXPECT_TRUE(is_usable_domain_label(std::string(24, 'a') + "-" + std::string(24, 'b')));
  EXPECT_FALSE(is_usable_domain_label(std::string(49, 'a')));
  // The mailbox list is matched as spaced words. The hyphenated form fails here even though
  // is_usable_domain_label rejects it.
  EXPECT_TRUE(is_generic_mailbox_label("no reply"));
  EXPECT_FALSE(is_generic_mailbox_label("no-reply"));
}

// Excluded hosts match whole labels from the right. A subdomain of an excluded host is excluded,
// but a longer first label or an extra trailing label is not.
TEST(DomainAliases, ExcludedHosts) {
  EXPECT_TRUE(is_excluded_domain("example.com"));
  EXPECT_TRUE(is_excluded_domain("mail.example.org"));
  EXPECT_TRUE(is_excluded_domain("dev.localhost"));
  EXPECT_FALSE(is_excluded_domain("myexample.com"));
  EXPECT_FALSE(is_excluded_domain("example.com.au"));
}

// Expected aliases run in ascending normal-form order. Each carries the summed counts of every row
// that gives the same domain. A spaced label equal to the name's normal form is not an alias, but
// the full domain and the compact label are.
TEST(DomainAliases, Rows) {
  struct Case {
    std::string label;
    std::vector<std::string> names;
    Rows rows;
    Aliases aliases;
  } cases[] = {
      {"spaced form is the name; compact form and domain stay",
       {"Acme Widgets", "Globex"},
       {{"Acme Widgets", "sales@acme-widgets.com", 2}},
       {{"Acme Widgets", "acme-widgets.com", 2}, {"Acme Widgets", "acmewidgets", 2}}},
      {"a label that begins another name is blocked",
       {"Globex Corp", "Acme", "Acme Holdings"},
       {{"Globex Corp", "https://www.Acme.com/about", 1}},
       {{"Globex Corp", "acme.com", 1}}},
      {"three mailboxes of one company add their counts",
       {"Initech"},
       {{"Initech", "a@initech.io", 2},
        {"Initech", "<b@initech.io>", 3},
        {"Initech", "http://initech.io:8080/x", 4}},
       {{"Initech", "initech.io", 9}}},
      {"two names sharing one domain get nothing",
       {"Initech", "Initrode"},
       {{"Initech", "info@initech.io", 1}, {"Initrode", "www.initech.io", 1}},
       {}},
      {"a generic main label gives nothing, not even the domain",
       {"Globex"},
       {{"Globex", "x@mail.globex.com", 1}, {"Globex", "y@info.com", 1}},
       // ("globex" itself is the name's normal form)
       {{"Globex", "mail.globex.com", 1}}},
      {"excluded hosts",
       {"Globex"},
       {{"Globex", "globex@gmail.com", 1}, {"Globex", "x@shop.example.net", 1}},
       {}},
      {"a count of zero is raised to one",
       {"Globex"},
       {{"Globex", "globex.org", 0}},
       {{"Globex", "globex.org", 1}}},
      {"rows whose name normalises to nothing or whose contact has no domain",
       {"Globex"},
       {{"--", "globex.org", 1}, {"Globex", "see our site", 1}, {"Globex", "1.2.3.4", 1}},
       {}},
      {"a web address with a user part keeps its host",
       {"Globex"},
       {{"Globex", "https://jane@globex.com/?ref=joe@initech.io", 1}},
       {{"Globex", "globex.com", 1}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(domain_aliases(name_field(c.names), contact_field(), c.rows), c.aliases) << c.label;
  }
}

// Counts add with saturation: the maximum plus 5 stays at the maximum instead of wrapping around
// to 4.
TEST(DomainAliases, CountsSaturate) {
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  const Rows rows = {{"Globex", "globex.org", max}, {"Globex", "www.globex.org", 5}};
  EXPECT_EQ(domain_aliases(name_field({"Globex"}), contact_field(), rows),
            (Aliases{{"Globex", "globex.org", max}}));
}

// The name field must be an entity name. A category field gives nothing, even with a matching row.
TEST(DomainAliases, FieldsThatDoNotQualify) {
  const Rows rows = {{"Globex", "globex.org", 1}};
  EXPECT_EQ(domain_aliases(name_field({"Globex"}, SemanticType::kCategory), contact_field(), rows),
            Aliases{});
  // A contact field must be an Identifier with a contact name or contact values.
  EXPECT_EQ(
      domain_aliases(name_field({"Globex"}), contact_field("email", SemanticType::kCode), rows),
      Aliases{});
  EXPECT_EQ(domain_aliases(name_field({"Globex"}), contact_field("ref"), rows), Aliases{});
  FieldProfile by_values = contact_field("ref");
  // A field named 'ref' qualifies once its values hold a domain.
  by_values.value_counts = testing::values_of({"globex.org"});
  EXPECT_EQ(domain_aliases(name_field({"Globex"}), by_values, rows),
            (Aliases{{"Globex", "globex.org", 1}}));
}

}  // namespace
}  // namespace vk::db
