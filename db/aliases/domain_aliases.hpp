// db/aliases/domain_aliases.hpp
//
// Aliases of organisation names from the domains of their web or e-mail addresses: the name
// 'Acme Widgets' beside the contact 'sales@acme-widgets.com' gets "acme-widgets.com" and
// "acmewidgets" (its spaced form "acme widgets" is the name itself). The domain of a contact
// text comes from contact_domain (db/profile/contact_domain.hpp).
//
// The main label of a domain is the label before its public suffix: the second-last label, or
// the third-last when the last is two ASCII letters (a country) and the second-last is a generic
// second-level label ("com", "net", "org", "gov", "edu", "co", "ac", "ne", "or"): acme-widgets
// in acme-widgets.co.uk.
//
// Domains of 25 hosts that many unrelated organisations share are never used: free e-mail
// providers, reserved example domains, the loopback host, hosted code-project pages, website
// builders and shops, and social networks (the list is in domain_aliases.cpp).
//
// Pure functions; none fails.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "db/aliases/unambiguous.hpp"
#include "db/model/catalog_model.hpp"
#include "db/source/table_source.hpp"

namespace vk::db {

// The main label of a domain (a view into it), or nothing for fewer than two labels.
std::optional<std::string_view> registrable_domain_label(std::string_view domain);

// Whether a domain or label may stand as an alias: its normal form without spaces has 3 to 48
// characters and an ASCII letter; the text is not boolean-, numeric- or date-like; and its
// normal form is not a generic mailbox or site word.
bool is_usable_domain_label(std::string_view text);

// The whole text is one of 31 generic mailbox and site words: "www", "mail", "info", "support",
// "noreply", "no reply", ...
bool is_generic_mailbox_label(std::string_view text) noexcept;

// Whether the domain is one of the excluded hosts or ends with "." and one of them.
bool is_excluded_domain(std::string_view domain) noexcept;

// The domain aliases of `name_field`'s values from (name, contact text, count) rows. Nothing
// unless the name field is of semantic type EntityName and the contact field
// is_contact_column_name.
//
// A row whose contact has a domain D with a usable main label L (not a generic word; D not
// excluded) proposes, in ascending byte order, D when usable and the forms of L cut at hyphens
// joined with one space and with nothing, when usable. A proposal whose normal form K is empty,
// equals the row's name's normal form N, or equals or begins (with a space) another name of the
// field withdraws K for every name; any other goes through the counted form of the
// unambiguous-alias rule without a value test. Each alias carries its rows' summed counts (at
// least 1), in ascending order of the aliases' normal forms.
std::vector<GeneratedAlias> domain_aliases(const FieldProfile& name_field,
                                           const FieldProfile& contact_field,
                                           std::span<const ValueAliasCount> rows);

}  // namespace vk::db
