/*
 * Derives organisation-name aliases from the domains of the contact texts beside each name.
 * domain_aliases first checks that the name field is an EntityName and the contact column is a
 * contact column. For each row it then takes the contact's domain, finds the domain's main label
 * with registrable_domain_label, and skips generic labels and excluded hosts. domain_candidates
 * expands the domain and the label into candidates, each filtered by is_usable_domain_label. A
 * candidate that collides with a name is withdrawn for the whole field through the collector; the
 * others are counted per alias.
 */
#include "db/aliases/domain_aliases.hpp"

#include <array>
#include <set>
#include <string>

#include "core/base/ascii.hpp"
#include "core/base/utf8.hpp"
#include "core/base/word_list.hpp"
#include "core/normalize/normalize.hpp"
#include "db/profile/column_names.hpp"
#include "db/profile/contact_domain.hpp"
#include "db/profile/text_util.hpp"
#include "db/profile/value_shapes.hpp"

namespace vk::db {
namespace {

// clang-format off
constexpr auto kGenericSecondLevelLabels = std::to_array<std::string_view>({
    "com", "net", "org", "gov", "edu", "co", "ac", "ne", "or",
});
static_assert(kGenericSecondLevelLabels.size() == 9);

// These are matched against whole texts only, so 'mailbox' is not generic even though it starts
// with "mail".
constexpr auto kGenericMailboxLabels = std::to_array<std::string_view>({
    "www", "web", "app", "api", "site", "mail", "smtp", "imap", "info", "help", "apps", "home",
    "email", "sales", "admin", "login", "domain", "office", "portal", "secure", "website",
    "contact", "support", "service", "account", "noreply", "contacts", "services", "accounts",
    "no reply", "administrator",
});
static_assert(kGenericMailboxLabels.size() == 31);

// Hosts whose domains name no one organisation, in six groups:
constexpr auto kExcludedHosts = std::to_array<std::string_view>({
    // free e-mail providers (10)
    "gmail.com", "yahoo.com", "hotmail.com", "outlook.com", "aol.com", "icloud.com",
    "protonmail.com", "gmx.com", "mail.com", "yandex.com",
    // reserved example domains (3)
    "example.com", "example.net", "example.org",
    // the loopback host name (1); a single label is never a domain, so it only matches as a
    // suffix (".localhost")
    "localhost",
    // hosted code-project pages (2)
    "github.io", "gitlab.io",
    // website builders and shop hosts (4)
    "wixsite.com", "squarespace.com", "myshopify.com", "wordpress.com",
    // social networks (5)
    "facebook.com", "linkedin.com", "twitter.com", "instagram.com", "youtube.com",
});
// clang-format on
static_assert(kExcludedHosts.size() == 10 + 3 + 1 + 2 + 4 + 5);

// Bounds on characters of the normal form, spaces not counted: "ibm" (3) is the shortest usable
// label.
constexpr std::size_t kMinUsableChars = 3;
constexpr std::size_t kMaxUsableChars = 48;
constexpr std::size_t kCountryLabelChars = 2;

// "uk" qualifies; "u1" and "usa" do not.
bool is_country_label(std::string_view label) noexcept {
  return label.size() == kCountryLabelChars && is_ascii_letter(label[0]) &&
         is_ascii_letter(label[1]);
}

// The candidates of one domain, in ascending byte order, each once.
std::set<std::string> domain_candidates(std::string_view domain, std::string_view label) {
  // A std::set gives the ascending byte order and drops a form equal to an earlier one.
  std::set<std::string> candidates;
  if (is_usable_domain_label(domain)) candidates.emplace(domain);
  std::string spaced;
  std::string compact;
  // Walks the hyphen-separated parts: find returns npos after the last hyphen, so end clamps to
  // label.size(), and start = size + 1 ends the loop. For 'acme-widgets' this builds spaced "acme
  // widgets" and compact "acmewidgets".
  for (std::size_t start = 0; start <= label.size();) {
    const std::size_t end = std::min(label.find('-', start), label.size());
    const std::string_view part = label.substr(start, end - start);
    // Empty parts from leading, trailing or doubled hyphens are skipped: 'acme--widgets' still
    // gives "acme widgets".
    if (!part.empty()) {
      if (!spaced.empty()) spaced += ' ';
      spaced += part;
      compact += part;
    }
    start = end + 1;
  }
  // Without a hyphen both forms are the same text (label 'acme' gives "acme" twice), and the set
  // keeps it once.
  for (std::string* form : {&spaced, &compact}) {
    if (!form->empty() && is_usable_domain_label(*form)) candidates.insert(std::move(*form));
  }
  return candidates;
}

}  // namespace

std::optional<std::string_view> registrable_domain_label(std::string_view domain) {
  std::vector<std::string_view> labels;
  // Splits at every dot; substr with npos takes the rest, so 'a.b.c' gives three labels.
  for (std::size_t start = 0;;) {
    const std::size_t dot = domain.find('.', start);
    labels.push_back(domain.substr(start, dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  const std::size_t n = labels.size();
  // A single label such as 'localhost' has no main label.
  if (n < 2) return std::nullopt;
  // 'acme-widgets.co.uk': n = 3, "uk" is a country and "co" is generic, so labels[0] is returned;
  // 'shop.acme.com' returns "acme".
  if (n >= 3 && is_country_label(labels[n - 1]) &&
      is_one_of(labels[n - 2], kGenericSecondLevelLabels)) {
    return labels[n - 3];
  }
  return labels[n - 2];
}

bool is_usable_domain_label(std::string_view text) {
  const std::string normal = normalize_text(text);
  // Counts decoded characters other than a space, and notes whether any byte is an ASCII letter.
  std::size_t chars = 0;
  bool ascii_letter = false;
  for (std::size_t i = 0; i < normal.size();) {
    const char c = normal[i];
    if (decode_utf8_at(normal, i) != U' ') ++chars;
    ascii_letter = ascii_letter || is_ascii_letter(c);
  }
  if (chars < kMinUsableChars || chars > kMaxUsableChars || !ascii_letter) return false;
  // These shape tests see the raw text, not the normal form.
  if (is_boolean_like_value(text) || is_numeric_like_value(text) || is_temporal_like_value(text)) {
    return false;
  }
  return !is_generic_mailbox_label(normal);
}

bool is_generic_mailbox_label(std::string_view text) noexcept {
  return is_one_of(text, kGenericMailboxLabels);
}

bool is_excluded_domain(std::string_view domain) noexcept {
  for (std::string_view host : kExcludedHosts) {
    // 'mail.gmail.com' matches by suffix; 'notgmail.com' does not, because the byte before the
    // suffix must be a dot.
    if (domain == host) return true;
    if (domain.size() > host.size() && domain.ends_with(host) &&
        domain[domain.size() - host.size() - 1] == '.') {
      return true;
    }
  }
  return false;
}

std::vector<GeneratedAlias> domain_aliases(const FieldProfile& name_field,
                                           const FieldProfile& contact_field,
                                           std::span<const ValueAliasCount> rows) {
  if (name_field.semantic_type != SemanticType::kEntityName) return {};
  if (!is_contact_column_name(contact_field)) return {};
  // Built from the name field's own values, so the prefix test compares candidates against every
  // name of the field.
  const ValueSet value_set(std::span<const ValueCount>(name_field.value_counts));
  // Blocking stands in for the value test, so the collector runs without one.
  AliasCollector collector(ValueTest::kNone, nullptr);
  for (const ValueAliasCount& row : rows) {
    const std::string name = normalize_text(row.value);
    if (name.empty()) continue;
    const std::optional<std::string> domain = contact_domain(row.alias);
    if (!domain) continue;
    const std::optional<std::string_view> label = registrable_domain_label(*domain);
    if (!label) continue;
    const std::string label_normal = normalize_text(*label);
    if (label_normal.empty() || is_generic_mailbox_label(label_normal)) continue;
    if (is_excluded_domain(*domain)) continue;
    for (const std::string& candidate : domain_candidates(*domain, *label)) {
      const std::string key = normalize_text(candidate);
      // A candidate equal to the row's own name, or to or at the start of another name, is
      // withdrawn for every name, not only this row.
      if (key.empty() || key == name || value_set.conflicts_prefix(key, name)) {
        collector.mark_ambiguous(key);
      } else {
        collector.add_normalized(row.value, name, candidate, key, row.count);
      }
    }
  }
  // Each alias carries the summed counts of its rows.
  return collector.take_counted_aliases();
}

}  // namespace vk::db
