// The known-location list of is_known_location (value_shapes.hpp).
#include <algorithm>
#include <array>
#include <string_view>

#include "core/normalize/normalize.hpp"
#include "db/profile/value_shapes.hpp"

namespace vk::db {
namespace {

// Normal forms, shortest first and byte-wise within one length: the order the lookup's binary
// search relies on (checked below).
// clang-format off
constexpr auto kKnownLocations = std::to_array<std::string_view>({
    "ab", "ak", "al", "ar", "az", "bc", "ca", "co", "ct", "dc", "de", "fl", "ga", "hi", "ia",
    "id", "il", "in", "ks", "ky", "la", "ma", "mb", "md", "me", "mi", "mn", "mo", "ms", "mt",
    "nb", "nc", "nd", "ne", "nh", "nj", "nl", "nm", "ns", "nt", "nu", "nv", "ny", "oh", "ok",
    "on", "or", "pa", "pe", "qc", "ri", "sc", "sd", "sk", "tn", "tx", "uk", "us", "ut", "va",
    "vt", "wa", "wi", "wv", "wy", "yt", "d c", "frg", "pei", "prc", "rok", "u k", "u s", "uae",
    "usa", "dprk", "iowa", "iran", "misr", "ohio", "utah", "cesko", "china", "egypt", "idaho",
    "india", "italy", "japan", "maine", "nihon", "p e i", "spain", "texas", "u a e", "u s a",
    "yukon", "alaska", "bharat", "brasil", "brazil", "espana", "france", "greece", "hawaii",
    "hellas", "italia", "kansas", "mexico", "nevada", "nippon", "oregon", "quebec", "russia",
    "turkey", "alabama", "alberta", "america", "arizona", "britain", "czechia", "espagne",
    "florida", "francia", "georgia", "germany", "holland", "indiana", "montana", "nunavut",
    "ontario", "rossiya", "turkiye", "vermont", "vietnam", "wyoming", "alemania", "arkansas",
    "colorado", "delaware", "germania", "illinois", "kentucky", "manitoba", "maryland",
    "michigan", "missouri", "nebraska", "new york", "oklahoma", "viet nam", "virginia",
    "allemagne", "louisiana", "minnesota", "nederland", "tennessee", "wisconsin", "california",
    "frankreich", "new jersey", "new mexico", "washington", "connecticut", "deutschland",
    "mississippi", "netherlands", "north korea", "nova scotia", "south korea", "north dakota",
    "pennsylvania", "rhode island", "saskatchewan", "south dakota", "great britain",
    "massachusetts", "new brunswick", "new hampshire", "united states", "washington dc",
    "west virginia", "czech republic", "estados unidos", "mainland china", "north carolina",
    "south carolina", "united kingdom", "washington d c", "french republic", "the netherlands",
    "british columbia", "italian republic", "kingdom of spain", "hellenic republic",
    "republic of india", "republic of korea", "russian federation", "republic of turkiye",
    "district of columbia", "prince edward island", "republique francaise",
    "united arab emirates", "northwest territories", "united mexican states",
    "arab republic of egypt", "estados unidos mexicanos", "islamic republic of iran",
    "united states of america", "newfoundland and labrador", "people s republic of china",
    "federal republic of germany", "democratic people s republic of korea",
    "united kingdom of great britain and northern ireland",
});
// Pins the entry count, so adding or dropping a name without updating this number stops the build.
static_assert(kKnownLocations.size() == 213);
// clang-format on

constexpr bool shorter_or_before(std::string_view a, std::string_view b) noexcept {
  // Length decides first and bytes only break ties: "uk" comes before "d c" (2 bytes against 3),
  // and "ab" before "ak". The same function orders the table and drives lower_bound, so the two
  // always agree.
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}
// Proves at compile time that the table follows shorter_or_before. An entry out of place, such as
// "iowa" among the three-byte names, would otherwise make the binary search miss names without any
// error.
static_assert(std::is_sorted(kKnownLocations.begin(), kKnownLocations.end(), shorter_or_before));
// In a sorted list, duplicates can only sit next to each other, so this rejects any repeated name.
static_assert(std::adjacent_find(kKnownLocations.begin(), kKnownLocations.end()) ==
              kKnownLocations.end());

}  // namespace

bool is_known_location_name(std::string_view normal_form) noexcept {
  // Finds the first entry not ordered before the input. For "ohi" the search lands among the
  // three-byte entries and returns "pei", which is not equal, so the answer is false. For "ohio"
  // it returns the entry itself.
  const auto it = std::lower_bound(kKnownLocations.begin(), kKnownLocations.end(), normal_form,
                                   shorter_or_before);
  // An input longer than every entry sorts after the whole table, so lower_bound returns end and
  // the test stops before dereferencing.
  return it != kKnownLocations.end() && *it == normal_form;
}

bool is_known_location(std::string_view text) {
  // The table holds normal forms only, so the raw text goes through normalize_text first. Passing
  // text that is not normalised straight to is_known_location_name can miss an entry that differs
  // only in that form.
  return is_known_location_name(normalize_text(text));
}

}  // namespace vk::db
