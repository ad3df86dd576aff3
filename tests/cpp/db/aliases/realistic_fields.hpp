// Realistic fields for whole-chain tests: a few thousand values of each kind a catalog meets
// (organisations with legal forms, people with titles, suffixes and nicknames, products,
// places, statuses, country and region codes), drawn from fixed word lists with a fixed seed.
// The draw uses the raw output of std::mt19937, which the standard fixes, and no expression
// draws twice where the order of its parts is the compiler's to choose (the arguments of a call,
// the two sides of +), so every platform and compiler draws the same values. Some values are
// not ASCII (accents, Greek, ß, no-break spaces, full-width letters), some repeat in another
// case, and a few are blank or odd.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "db/aliases/organization_aliases.hpp"
#include "db/aliases/person_names.hpp"
#include "db/model/catalog_model.hpp"
#include "tests/cpp/db/aliases/alias_test_util.hpp"

namespace vk::db::testing {

// One test field: a label for messages, the profile that names the field and its semantic type,
// and the drawn values with their counts.
struct RealisticField {
  std::string label;
  FieldProfile profile;
  std::vector<ValueCount> values;
};

namespace realistic_detail {

using Words = std::vector<std::string_view>;

// clang-format off
inline const Words kSyllables = {
    "ac", "bel", "cor", "dan", "el", "fen", "gar", "hol", "in", "jor", "kel", "lum", "mar",
    "nor", "os", "per", "quin", "ros", "sta", "tor", "ul", "ver", "wen", "xan", "yor", "zel",
    "bri", "cla", "dro", "fla", "gri", "pra", "tre", "vo", "ka", "li", "mo", "ne", "ri", "su",
    "é", "ö", "ñ",
};
// Organisation words, legal forms and odd organisations come from these fixed lists; changing any
// list shifts every later draw.
inline const Words kOrgWords = {
    "Widgets", "Consulting", "Logistics", "Foods", "Motors", "Media", "Analytics", "Labs",
    "Energy", "Pharma", "Software", "Partners", "Capital", "Holdings", "Systems", "Group",
    "Bank", "Trust", "Clinic", "Foundation", "Industries", "Technologies", "Airlines", "Steel",
    "Services", "International", "Global", "Solutions", "Company", "Associates",
};
inline const Words kLegalForms = {
    "Inc", "Inc.", "LLC", "L.L.C.", "Ltd", "Ltd.", "GmbH", "AG", "S.A.", "SA", "plc", "Corp",
    "Corp.", "Corporation", "Co.", "B.V.", "N.V.", "S.p.A.", "Limited", "Pty Ltd", "Oy", "AB",
    "S.A.R.L.", "Incorporated",
};
// Fixed organisations, drawn about one time in 25, include a blank and a lone dash.
inline const Words kOddOrganisations = {
    "Société Générale S.A.", "Müller & Söhne GmbH", "Ølstad Shipping AS", "ΑΘΗΝΑ Holdings",
    "Nestlé S.A.", "Bank of America Corporation", "Johnson and Johnson Group",
    "Acme 2000 Ltd", "IBM Corp", "ibm corp", "First National Bank", "\"Alpha-Beta\" (Holdings) Ltd.",
    "Acme Widgets d/b/a Acme Direct", "Globex Corporation (GC)", "The Boston Consulting Group",
    "ＡＣＭＥ Trading Co.", "Straße Logistics GmbH", "Corp Inc", "  Padded Foods Inc  ",
    "Initech\u00a0LLC", "Saint-Gobain S.A.", "Ultra Bank of the North", "", "-", "3M Company",
};
// Full first names sit beside their short forms, so nickname generation meets both in one field;
// "Mary Ann" puts two words in the first-name slot.
inline const Words kFirstNames = {
    "Robert", "William", "Elizabeth", "Michael", "James", "John", "Jonathan", "Katherine",
    "Catherine", "Christopher", "Matthew", "Daniel", "Thomas", "Joseph", "Charles", "Richard",
    "Patricia", "Margaret", "Alexander", "Benjamin", "Samuel", "Nicholas", "David", "Maria",
    "Anna", "Sofia", "Luis", "Chen", "Aisha", "Olga", "Pierre", "Ingrid", "Kenji", "Fatima",
    "Bob", "Bill", "Kate", "Mike", "Jim", "Dan", "Tom", "Joe", "Alex", "Sam", "Nick", "Dave",
    "José", "Zoë", "Øyvind", "Ægir", "Jean-Luc", "Mary Ann", "jon", "ROBERT", "Ed", "Al",
};
inline const Words kSurnames = {
    "Smith", "Jones", "Miller", "Garcia", "O'Brien", "McDonald", "Núñez", "Ås", "Van Dyke",
    "de la Cruz", "Nguyen", "Müller", "Schmidt", "Ng", "Li", "Zola", "Park", "Kowalski",
    "SMITH", "smith", "Can", "May", "Strauß",
};
// Titles and suffixes are drawn only by the person shapes that use them.
inline const Words kTitles = {"Dr.", "Mr.", "Ms.", "Mrs.", "Prof.", "Doctor", "Miss"};
inline const Words kSuffixes = {"Jr.", "Sr.", "II", "III", "IV", "PhD", "MD", "Esq."};
inline const Words kOddPeople = {
    "ΣΩΚΡΑΤΗΣ ΠΑΠΑΣ", "Smith, John, Jr.", "Smith, Dr. John Jr.", "Bob  Smith", "bob smith",
    "Robert J. Smith", "Prince", "Jane Doe", "J. R. R. Tolkien", "Robert Smith 2nd",
    "Acme Widgets Inc", "Mary-Kate Olsen", "Li Na", "Dr. Who", "  Kate Miller ", "ßo Park",
};
inline const Words kThings = {
    "Scan", "Plan", "Package", "Panel", "Kit", "Suite", "Service", "Device", "Bundle",
    "Screening", "Server", "Module", "Dashboard", "License", "Console", "Charger",
};
inline const Words kPlaces = {
    "Germany", "France", "United States", "United Kingdom", "Spain", "Italy", "Japan", "China",
    "Mexico", "Canada", "Brazil", "India", "Netherlands", "Switzerland", "Austria", "Turkey",
    "Texas", "California", "New York", "Georgia", "Ontario", "Quebec", "British Columbia",
    "Florida", "Washington", "Virginia", "Oregon", "Nova Scotia", "Deutschland", "Köln",
    "North Carolina", "São Paulo", "Calif.", "N.Y.",
};
// Every place form holds exactly one "{}", which fill requires.
inline const Words kPlaceForms = {
    "{} City", "Port {}", "Saint {}", "St. {}", "Mount {}", "Fort {}", "{} Springs",
    "City of {}", "County of {}", "{}, Texas", "{} (North)", "{} Heights", "New {}", "{}ville",
    "Lake {}", "{} Beach", "Upper {}", "{} 2",
};
inline const Words kStatuses = {
    "Open", "Closed", "In Progress", "in-progress", "Pending", "Resolved", "Cancelled",
    "Canceled", "On Hold", "Done", "Active", "Inactive", "Approved", "Rejected", "Draft",
    "Archived", "WIP", "Completed", "Not Started", "Awaiting Review",
};
inline const Words kCategoryNouns = {
    "Chairs", "Tables", "Lamps", "Laptops", "Monitors", "Printers", "Cables", "Phones",
    "Cameras", "Speakers", "Desks", "Shelves", "Rugs", "Tents", "Boots", "Jackets",
};
// Code lists mix cases ("de", "Us") so the code fields also repeat a value in another case.
inline const Words kCountryCodes = {
    "DE", "FR", "US", "GB", "UK", "ES", "IT", "JP", "CN", "MX", "CA", "BR", "IN", "NL", "CH",
    "AT", "TR", "USA", "DEU", "FRA", "GBR", "de", "Us",
};
inline const Words kRegionCodes = {
    "TX", "CA", "NY", "GA", "ON", "QC", "BC", "FL", "WA", "VA", "OR", "NS", "tx", "Ca", "N.Y.",
};
// clang-format on

class Draw {
 public:
  // The seed alone fixes every value this object draws.
  explicit Draw(std::uint32_t seed) : rng_(seed) {}
  // Raw mt19937 output reduced modulo n; n must not be zero, and every word list here is
  // non-empty.
  std::size_t below(std::size_t n) { return rng_() % n; }
  std::string_view pick(const Words& words) { return words[below(words.size())]; }
  // Owned copy, for shapes that build a string by concatenation.
  std::string pick_text(const Words& words) { return std::string(pick(words)); }
  // A made-up capitalised word of 2 or 3 syllables.
  std::string word() {
    std::string w;
    // Two or three syllables, one draw deciding which.
    const std::size_t n = 2 + below(2);
    for (std::size_t i = 0; i < n; ++i) w += pick(kSyllables);
    // Only an ASCII first byte is capitalised. A word starting with "é", "ö" or "ñ" begins with a
    // multi-byte UTF-8 lead byte and so stays lowercase, giving some lowercase values on purpose.
    if (w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 'a' + 'A');
    return w;
  }

 private:
  // The one generator every field draws from in turn.
  std::mt19937 rng_;
};

inline std::string fill(std::string_view form, const std::string& name) {
  std::string out(form);
  // Replaces the first "{}" with the name. If a form had no "{}", find would return npos and
  // replace would throw.
  out.replace(out.find("{}"), 2, name);
  return out;
}

template <class Make>
std::vector<ValueCount> draw_values(Draw& d, std::size_t n, Make make) {
  std::vector<ValueCount> values;
  values.reserve(n);
  // The count is 0 to 39, so some values have count 0. Elements of a braced list are evaluated
  // left to right, so make always draws before the count.
  for (std::size_t i = 0; i < n; ++i) values.push_back({make(d), d.below(40)});
  return values;
}

inline std::string organisation(Draw& d) {
  // Odd fixed names skip the rest of the shape entirely.
  if (d.below(25) == 0) return d.pick_text(kOddOrganisations);
  // "The " one time in eight, then one or two invented words, the second joined by " & " one time
  // in six.
  std::string name = d.below(8) == 0 ? "The " : "";
  name += d.word();
  if (d.below(2) == 0) {
    name += d.below(6) == 0 ? " & " : " ";
    name += d.word();
  }
  // Four times in five an organisation word, then two times in three a legal form, after ", " one
  // time in four.
  if (d.below(5) != 0) (name += ' ') += d.pick(kOrgWords);
  if (d.below(3) != 0) {
    name += d.below(4) == 0 ? ", " : " ";
    name += d.pick(kLegalForms);
  }
  // One time in 20 a parenthesised three-byte tail, such as " (Mar)".
  if (d.below(20) == 0) name += " (" + d.word().substr(0, 3) + ")";
  // One time in 30, two leading spaces.
  if (d.below(30) == 0) name = "  " + name;
  return name;
}

inline std::string person(Draw& d) {
  if (d.below(25) == 0) return d.pick_text(kOddPeople);
  const std::string first = d.pick_text(kFirstNames);
  // A listed surname one time in three, otherwise an invented word.
  const std::string last = d.below(3) == 0 ? d.pick_text(kSurnames) : d.word();
  // Eight shapes with equal odds; the default covers 6 and 7, so the plain "first last" shape is a
  // quarter of the draws.
  switch (d.below(8)) {
    case 0:
      return last + ", " + first;
    case 1:
      return d.pick_text(kTitles) + " " + first + " " + last;
    case 2:
      // A middle initial A to Z followed by a dot, such as "John Q. Smith".
      return first + " " + static_cast<char>('A' + d.below(26)) + ". " + last;
    case 3:
      return first + " " + last + " " + d.pick_text(kSuffixes);
    case 4: {
      // The title is drawn on its own line, so the expression below holds one draw and its order
      // does not rest on the compiler.
      const std::string title = d.pick_text(kTitles);
      return last + ", " + title + " " + first + " " + d.pick_text(kSuffixes);
    }
    case 5:
      // A second first name gives a three-word name such as "Anna Maria Smith".
      return first + " " + d.pick_text(kFirstNames) + " " + last;
    default:
      return first + " " + last;
  }
}

inline std::string product(Draw& d) {
  // A number or a word such as "Support" keeps most of them from reading as person names.
  std::string name = d.word();
  // " Support" or " Cloud", one time in four.
  if (d.below(4) == 0) name += d.below(2) == 0 ? " Support" : " Cloud";
  if (d.below(3) == 0) (name += ' ') += d.word();
  (name += ' ') += d.pick(kThings);
  // Seven times in eight a number 0 to 19 is appended.
  if (d.below(8) != 0) name += " " + std::to_string(d.below(20));
  if (d.below(6) == 0) (name += ' ') += d.pick(kThings);
  // One time in 30 an organisation word goes in front, so a few products look like organisations.
  if (d.below(30) == 0) name = d.pick_text(kOrgWords) + " " + name;
  if (d.below(30) == 0) name += " Series " + std::to_string(d.below(9));
  return name;
}

inline std::string place(Draw& d) {
  // One time in eight a listed place as it stands.
  if (d.below(8) == 0) return d.pick_text(kPlaces);
  const std::string_view form = d.pick(kPlaceForms);
  // The form is drawn first, then its filler: a listed place one time in ten, otherwise an
  // invented word. The filler "Marcor" in "{}, Texas" gives "Marcor, Texas".
  return fill(form, d.below(10) == 0 ? d.pick_text(kPlaces) : d.word());
}

inline std::string status_or_category(Draw& d) {
  std::string name;
  // A listed status one time in three, otherwise an invented word plus a category noun. Statuses
  // and categories draw from one shape.
  if (d.below(3) == 0) {
    name = d.pick_text(kStatuses);
  } else {
    name = d.word();
    name += " " + d.pick_text(kCategoryNouns);
  }
  // One time in six a second status after " / ".
  if (d.below(6) == 0) name += " / " + d.pick_text(kStatuses);
  return name;
}

inline std::string country_code(Draw& d) {
  // Three times in four a listed code. Otherwise the first two bytes of an invented word plus 0 to
  // 99. Every syllable is at least two bytes and the accented ones are exactly two, so this cut
  // never splits a character.
  if (d.below(4) != 0) return d.pick_text(kCountryCodes);
  const std::string letters = d.word().substr(0, 2);
  return letters + std::to_string(d.below(100));
}

inline std::string region_code(Draw& d) {
  if (d.below(4) != 0) return d.pick_text(kRegionCodes);
  const std::string letters = d.word().substr(0, 2);
  // Region codes take a number up to 999 rather than 99.
  return letters + std::to_string(d.below(1000));
}

}  // namespace realistic_detail

// The fields, `n` values each.
inline std::vector<RealisticField> realistic_fields(std::size_t n) {
  using namespace realistic_detail;
  // One generator for all fields, drawn in this order; changing n or the order of fields changes
  // every later value.
  Draw d(20261215);
  std::vector<RealisticField> fields;
  fields.push_back({"organisations", field_named("vendor_name", SemanticType::kEntityName),
                    draw_values(d, n, organisation)});
  fields.push_back({"people", field_named("employee_name", SemanticType::kEntityName),
                    draw_values(d, n, person)});
  fields.push_back({"products", field_named("product_name", SemanticType::kEntityName),
                    draw_values(d, n, product)});
  fields.push_back(
      {"places", field_named("city", SemanticType::kLocation), draw_values(d, n, place)});
  fields.push_back({"statuses", field_named("ticket_status", SemanticType::kCategory),
                    draw_values(d, n, status_or_category)});
  fields.push_back({"categories", field_named("product_category", SemanticType::kCategory),
                    draw_values(d, n, status_or_category)});
  // Code fields get n / 4 values, none at all when n is below 4.
  fields.push_back({"country_codes", field_named("country_iso", SemanticType::kCode),
                    draw_values(d, n / 4, country_code)});
  fields.push_back({"region_codes", field_named("state_code", SemanticType::kCode),
                    draw_values(d, n / 4, region_code)});

  // Aliases recorded on the fields, as catalog building leaves them: generator output under
  // its kind, embedded aliases, caller entries with years, and entries of no value.
  for (RealisticField& field : fields) {
    // Every 37th value, starting at index 0, gets recorded aliases.
    for (std::size_t i = 0; i < field.values.size(); i += 37) {
      const std::string& value = field.values[i].value;
      FieldValueAliases recorded{value, {}};
      // Half the value, with count i % 5, which can be 0. An empty value gives an empty alias
      // here.
      recorded.aliases.push_back(
          {value.substr(0, value.size() / 2), "metadata", i % 5, std::nullopt, std::nullopt});
      recorded.aliases.push_back({"Alias " + std::to_string(i), "metadata", 1,
                                  static_cast<std::int32_t>(1990 + i % 30), std::nullopt});
      // The tail after the first third, recorded under the organisation generator's kind with
      // count 7.
      recorded.aliases.push_back({value.substr(value.size() / 3), "generated_organization_alias", 7,
                                  std::nullopt, std::nullopt});
      // Generator output recorded at profile time meets the chain's item of the same key.
      for (const std::string& form : organization_name_variants(value)) {
        // Organisation forms of the value, recorded with count 5.
        recorded.aliases.push_back({form, "generated_organization_alias", 5, {}, {}});
      }
      for (const std::string& form : person_name_variants(value)) {
        // Person forms of the value, recorded with count 4.
        recorded.aliases.push_back({form, "generated_person_alias", 4, {}, {}});
      }
      recorded.aliases.push_back(
          {value.substr(0, value.size() * 2 / 3), "embedded_alias", 2, std::nullopt, std::nullopt});
      field.profile.value_aliases.push_back(std::move(recorded));
    }
    // Each field also records aliases for a value it was not drawn to contain.
    field.profile.value_aliases.push_back({"no such value", {{"Nothing", "metadata", 3, {}, {}}}});
  }
  return fields;
}

}  // namespace vk::db::testing
