// benchmarks/common/value_texts.hpp
//
// Texts that look like the values resolvers and catalogs hold: company names, place names,
// person names and product codes, built from fixed word lists with a caller's seeded generator.
#pragma once

#include <array>
#include <random>
#include <string>
#include <string_view>

namespace vk::bench {

// Several entries are multi-byte UTF-8, so generated person names are not all ASCII. Each array's
// declared size must match its entry count, since `pick` takes the count from the type.
constexpr std::array<std::string_view, 40> kFirstNames = {
    "James",   "Mary",   "Robert",  "Patricia", "John",    "Jennifer", "Michael", "Linda",
    "David",   "Elena",  "William", "Barbara",  "Richard", "Susan",    "Joseph",  "Jessica",
    "Thomas",  "Sarah",  "Charles", "Karen",    "Daniel",  "Nancy",    "Matthew", "Lisa",
    "Anthony", "Zoë",    "Mark",    "Sandra",   "Donald",  "Ashley",   "Steven",  "Kimberly",
    "Paul",    "Émilie", "Andrew",  "Donna",    "Joshua",  "Michelle", "Kenneth", "Søren"};
constexpr std::array<std::string_view, 40> kSurnames = {
    "Smith",     "Johnson",  "Williams",  "Brown",    "Jones",    "Garcia",   "Miller",   "Davis",
    "Rodriguez", "Martinez", "Hernandez", "Lopez",    "Gonzalez", "Wilson",   "Anderson", "Thomas",
    "Taylor",    "Moore",    "Jackson",   "Martin",   "Lee",      "Perez",    "Thompson", "White",
    "Harris",    "Sánchez",  "Clark",     "Ramirez",  "Lewis",    "Robinson", "Walker",   "Young",
    "Allen",     "King",     "Wright",    "Schröder", "Hill",     "Flores",   "Green",    "Adams"};
constexpr std::array<std::string_view, 48> kWords = {
    "Northern",  "Pacific",  "Atlantic", "United",  "General",  "National",  "Global",   "First",
    "Royal",     "Central",  "Western",  "Eastern", "Southern", "Golden",    "Silver",   "Blue",
    "River",     "Mountain", "Valley",   "Harbor",  "Lake",     "Forest",    "Stone",    "Bridge",
    "Energy",    "Capital",  "Systems",  "Foods",   "Motors",   "Airlines",  "Textiles", "Mining",
    "Logistics", "Software", "Partners", "Health",  "Steel",    "Chemicals", "Media",    "Trust",
    "Insurance", "Pharma",   "Shipping", "Realty",  "Robotics", "Water",     "Telecom",  "Bank"};
// Some forms carry punctuation or a space ("S.A.", "Co.", "& Sons"), so company values are not
// only letters and single spaces.
constexpr std::array<std::string_view, 12> kLegal = {
    "Inc", "Corp", "Ltd", "LLC", "GmbH", "AG", "S.A.", "plc", "Co.", "Group", "Holdings", "& Sons"};
constexpr std::array<std::string_view, 24> kPlaceStems = {
    "Ash",  "Brook", "Chester", "Dun",   "Elm", "Fair", "Glen", "Hart",
    "Iron", "King",  "Lang",    "Mill",  "New", "Oak",  "Pen",  "Queens",
    "Red",  "Salt",  "Thorn",   "Upper", "Wes", "York", "Zell", "Ber"};
constexpr std::array<std::string_view, 16> kPlaceEnds = {
    "ford", "ton", "field", "wick", "bury",  "ham",    "stead", "mouth",
    "dale", "ley", "port",  "gate", "worth", "cliffe", "haven", "berg"};

template <std::size_t N>
inline std::string_view pick(std::mt19937& rng, const std::array<std::string_view, N>& words) {
  return words[rng() % N];
}

inline std::string make_value(std::mt19937& rng) {
  std::string v;
  // Chooses one of four kinds per call, each with about equal odds. Within a chain of appends,
  // C++17 sequences each call's object expression before its arguments, so picks happen left to
  // right.
  switch (rng() % 4) {
    case 0:  // company
      v.append(pick(rng, kWords)).append(" ").append(pick(rng, kWords));
      // Gives two or three words plus a legal form, for example "Pacific Steel Inc" or "Blue River
      // Mining GmbH".
      if (rng() % 2) v.append(" ").append(pick(rng, kWords));
      v.append(" ").append(pick(rng, kLegal));
      break;
    case 1:  // place
      // Stem and ending are joined with no space ("Ash" + "ford" gives "Ashford"), and one in four
      // get a "Port " prefix. One in three then add an ending plus "shire", for example "Ashford
      // leyshire".
      v.append(rng() % 4 == 0 ? "Port " : "")
          .append(pick(rng, kPlaceStems))
          .append(pick(rng, kPlaceEnds));
      if (rng() % 3 == 0) v.append(" ").append(pick(rng, kPlaceEnds)).append("shire");
      break;
    case 2:  // person
      v.append(pick(rng, kFirstNames)).append(" ").append(pick(rng, kSurnames));
      // One in five get a second surname after a hyphen, for example "Mary Smith-Lee".
      if (rng() % 5 == 0) v.append("-").append(pick(rng, kSurnames));
      break;
    default: {  // product code
      // Two random capital letters, a hyphen and a number from 1000 to 9999, for example
      // "QX-4821"; half then add a word.
      v.push_back(static_cast<char>('A' + rng() % 26));
      v.push_back(static_cast<char>('A' + rng() % 26));
      v.append("-").append(std::to_string(1000 + rng() % 9000));
      if (rng() % 2) v.append(" ").append(pick(rng, kWords));
      break;
    }
  }
  return v;
}

}  // namespace vk::bench
