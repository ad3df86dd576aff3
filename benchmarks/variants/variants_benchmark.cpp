// Key and name variants over 100,000 generated names: organisations (legal forms,
// parenthesised short forms, doing-business-as phrases, ampersands), people (apostrophes,
// hyphens), places, codes with qualifier numbers, and Cyrillic and Greek names. The names are
// drawn with a fixed seed, so every run measures the same input.
//
// BM_AllVariants does the per-value work of building a resolver's lookup tables: every key of
// the normal form and every variant list of the raw value. The other benchmarks split it up.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/normalize/key_variants.hpp"
#include "core/normalize/legal_forms.hpp"
#include "core/normalize/name_variants.hpp"
#include "core/normalize/normalize.hpp"
#include "core/normalize/punctuation_variants.hpp"
#include "core/normalize/qualifier_numbers.hpp"
#include "core/normalize/transliterate.hpp"

namespace {

// Number of names made once and shared by every per-name benchmark. Each iteration walks all of
// them, so over_names counts this many items per iteration.
constexpr std::size_t kNameCount = 100'000;
// Seed of the mt19937_64 engine in make_names. How std::uniform_int_distribution maps engine
// output is up to the standard library, so this seed gives the same names only with the same
// library. Changing a word list or the order of draws also changes the whole input.
constexpr std::uint64_t kSeed = 20261214;

// Stems for organisation names. They supply the first word, the word joined by " & " or "-", and
// the first word of a dba phrase; the first byte of the first stem also goes into the
// parenthesised initials.
constexpr std::array<std::string_view, 40> kOrgStems = {
    "Acme",       "Northwind",   "Globex",   "Initech",  "Umbrella",    "Stark",      "Wayne",
    "Blue Ridge", "Silver Lake", "Pacific",  "Atlas",    "Summit",      "Evergreen",  "Redwood",
    "Harbor",     "Pioneer",     "Keystone", "Sterling", "Meridian",    "Granite",    "Falcon",
    "Orion",      "Vertex",      "Cascade",  "Lakeside", "Brightwater", "Ironbridge", "Oakmont",
    "Westfield",  "Crescent",    "Nordic",   "Alpine",   "Baltic",      "Danube",     "Rhein",
    "Sakura",     "Andes",       "Sahara",   "Aurora",   "Zenith"};
// Nouns placed after the stem part of every organisation name; the first byte of the noun is the
// second of the two initials.
constexpr std::array<std::string_view, 24> kOrgNouns = {
    "Holdings",   "Industries", "Logistics", "Foods",    "Energy",    "Partners",
    "Systems",    "Capital",    "Motors",    "Textiles", "Pharma",    "Trading",
    "Consulting", "Group",      "Software",  "Bank",     "Insurance", "Airlines",
    "Shipping",   "Mining",     "Chemicals", "Hotels",   "Media",     "Robotics"};
// Suffixes added to about 70% of organisation names. They include spellings with and without dots,
// multi-word forms and one with a non-ASCII letter.
constexpr std::array<std::string_view, 30> kLegalSuffixes = {
    "Inc",          "Inc.", "Incorporated", "Ltd",         "Limited", "LLC",     "GmbH", "S.A.",
    "S.p.A.",       "A/S",  "AG",           "Co",          "Co Ltd",  "Pty Ltd", "plc",  "Corp.",
    "S.A. de C.V.", "B.V.", "N.V.",         "Oy",          "Oyj",     "AB",      "K.K.", "SARL",
    "SE",           "A.Ş.", "a.s.",         "Corporation", "LP",      "S.A.S."};
// Given names, some with accented Latin letters, so that person names carry multi-byte UTF-8.
constexpr std::array<std::string_view, 40> kGivenNames = {
    "James",   "Mary",   "Robert", "Patricia", "John",     "Jennifer", "Michael", "Linda",
    "William", "Sophie", "Pierre", "Chloé",    "François", "Hélène",   "José",    "María",
    "Jürgen",  "Søren",  "Łukasz", "Zoë",      "Seán",     "Siobhán",  "Aoife",   "Giulia",
    "Matteo",  "Ana",    "João",   "Björn",    "Ingrid",   "Mehmet",   "Ayşe",    "Wei",
    "Hiroshi", "Yuki",   "Priya",  "Arjun",    "Fatima",   "Omar",     "Kwame",   "Ama"};
// Surnames with ASCII and typographic apostrophes, hyphens and multi-word particles, giving the
// apostrophe and punctuation variants work to do.
constexpr std::array<std::string_view, 40> kSurnames = {
    "Smith",          "O'Neil",      "O'Brien",      "D'Angelo",   "McDonald",     "MacLeod",
    "Smith-Jones",    "García",      "Müller",       "Schmidt",    "Dubois",       "Lefèvre",
    "Rossi",          "Bianchi",     "Kowalski",     "Nowak",      "Novák",        "Jensen",
    "Nielsen",        "Andersson",   "Johansson",    "Yılmaz",     "Öztürk",       "Tanaka",
    "Suzuki",         "Nguyễn",      "Trần",         "Kim",        "Park",         "Patel",
    "Sharma",         "Okafor",      "Mensah",       "de la Cruz", "van der Berg", "Fitzgerald",
    "Ó Súilleabháin", "Saint-Clair", "Lloyd-Webber", "D’Arcy"};
// Places used whole for about 15% of names, with hyphens, apostrophes, periods and accented
// letters.
constexpr std::array<std::string_view, 30> kPlaces = {"Saint-Denis",
                                                      "Stratford-upon-Avon",
                                                      "Aix-en-Provence",
                                                      "Ho Chi Minh City",
                                                      "Kraków",
                                                      "São Paulo",
                                                      "Zürich",
                                                      "Köln",
                                                      "New York",
                                                      "Los Angeles",
                                                      "St. John's",
                                                      "Coeur d'Alene",
                                                      "Martha's Vineyard",
                                                      "Llanfairpwll",
                                                      "Reykjavík",
                                                      "Ærøskøbing",
                                                      "Île-de-France",
                                                      "Baden-Württemberg",
                                                      "Rio de Janeiro",
                                                      "Bandar Seri Begawan",
                                                      "Port-au-Prince",
                                                      "Winston-Salem",
                                                      "Kuala Lumpur",
                                                      "Wrocław",
                                                      "Gdańsk",
                                                      "Málaga",
                                                      "A Coruña",
                                                      "Jyväskylä",
                                                      "Dún Laoghaire",
                                                      "Trondheim"};
// Cyrillic and Greek names used whole for about 10% of names; they are the only non-Latin input
// for transliterate_to_latin, and a few contain a parenthesised part.
constexpr std::array<std::string_view, 30> kCyrillicGreek = {"Москва",
                                                             "Санкт-Петербург",
                                                             "Новосибирск",
                                                             "Екатеринбург",
                                                             "Київ",
                                                             "Харків",
                                                             "Одеса",
                                                             "Ростов-на-Дону",
                                                             "Александр Пушкин",
                                                             "Пётр Чайковский",
                                                             "Михаил Булгаков",
                                                             "Ксения Собчак",
                                                             "ООО Ромашка",
                                                             "Газпром (Gazprom)",
                                                             "Сбербанк России",
                                                             "Щёлково",
                                                             "Αθήνα",
                                                             "Θεσσαλονίκη",
                                                             "Πάτρα",
                                                             "Ηράκλειο",
                                                             "Πειραιάς",
                                                             "Εθνική Τράπεζα (ΕΤΕ)",
                                                             "Νίκος Καζαντζάκης",
                                                             "Ολυμπιακός Πειραιώς",
                                                             "Σπύρος Λούης",
                                                             "Κέρκυρα",
                                                             "Ρόδος",
                                                             "Χανιά",
                                                             "Ярославль",
                                                             "Хабаровск"};
// A qualifier word and a number are added together to about 8% of organisation names. The numbers
// are written as digits, with a leading zero, as roman numerals in either case, or as words.
constexpr std::array<std::string_view, 9> kQualifiers = {
    "Tier", "Class", "Phase", "Level", "Grade", "Stage", "Type", "Series", "Version"};
constexpr std::array<std::string_view, 10> kQualifierNumbers = {"1",  "2",   "02",    "3",  "ii",
                                                                "iv", "two", "three", "IX", "10"};

template <std::size_t N>
std::string_view pick(std::mt19937_64& rng, const std::array<std::string_view, N>& words) {
  // Draws an index from 0 to N-1 inclusive. Each call advances the shared engine, so the order of
  // the pick calls decides every later name.
  return words[std::uniform_int_distribution<std::size_t>(0, N - 1)(rng)];
}

// Joins the first byte of each view, so both must be non-empty. Callers pass a stem and a noun,
// all of which start with an ASCII capital; for example "Atlas" and "Group" give "AG".
std::string initials(std::string_view a, std::string_view b) {
  std::string out;
  out.push_back(a[0]);
  out.push_back(b[0]);
  return out;
}

// Builds one organisation name from a single 0 to 99 roll that is drawn up to four times, so each
// comparison reads as a percentage. The stem and noun are drawn before any roll.
std::string organisation(std::mt19937_64& rng) {
  std::uniform_int_distribution<int> roll(0, 99);
  const std::string_view stem = pick(rng, kOrgStems);
  const std::string_view noun = pick(rng, kOrgNouns);
  std::string name;
  // 10% of names start with "The ".
  if (roll(rng) < 10) name += "The ";
  name += stem;
  // Below 15, a second stem follows after " & "; from 15 to 24, it is joined with "-"; the
  // remaining 75% have one stem.
  const int shape = roll(rng);
  if (shape < 15) {
    name += " & ";
    name += pick(rng, kOrgStems);
  } else if (shape < 25) {
    name += '-';
    name += pick(rng, kOrgStems);
  }
  name += ' ';
  name += noun;
  // 70% of names get a legal suffix after the noun.
  if (roll(rng) < 70) {
    name += ' ';
    name += pick(rng, kLegalSuffixes);
  }
  // Below 15 gives initials in parentheses, 15 to 21 a dba phrase, 22 to 29 a qualifier with a
  // number, and 30 to 33 a numeric code tail. The remaining 66% end here. Example: "The Atlas &
  // Summit Group Ltd (AG)"; the initials come from the first stem and the noun, not from the
  // second stem.
  const int extra = roll(rng);
  if (extra < 15) {
    name += " (";
    name += initials(stem, noun);
    name += ')';
  } else if (extra < 22) {
    name += " dba ";
    name += pick(rng, kOrgStems);
    name += ' ';
    name += pick(rng, kOrgNouns);
  } else if (extra < 30) {
    name += ' ';
    name += pick(rng, kQualifiers);
    name += ' ';
    name += pick(rng, kQualifierNumbers);
  } else if (extra < 34) {
    name += " AB-";
    // The number is written without padding and can be anything from 0 to 99999, so codes differ
    // in length.
    name += std::to_string(std::uniform_int_distribution<int>(0, 99999)(rng));
  }
  return name;
}

// 20% of people (a draw of 0 or 1 out of 0 to 9) get a second given name before the surname, as in
// "Mary Ana O'Neil".
std::string person(std::mt19937_64& rng) {
  std::string name(pick(rng, kGivenNames));
  if (std::uniform_int_distribution<int>(0, 9)(rng) < 2) {
    name += ' ';
    name += pick(rng, kGivenNames);
  }
  name += ' ';
  name += pick(rng, kSurnames);
  return name;
}

// Each name comes from one draw from 0 to 99: below 45 an organisation, 45 to 74 a person, 75 to
// 89 a place, and 90 and up a Cyrillic or Greek name. All draws share one engine, in order.
std::vector<std::string> make_names() {
  std::mt19937_64 rng(kSeed);
  std::uniform_int_distribution<int> kind(0, 99);
  std::vector<std::string> names;
  names.reserve(kNameCount);
  for (std::size_t i = 0; i < kNameCount; ++i) {
    const int k = kind(rng);
    if (k < 45)
      names.push_back(organisation(rng));
    else if (k < 75)
      names.push_back(person(rng));
    else if (k < 90)
      names.emplace_back(pick(rng, kPlaces));
    else
      names.emplace_back(pick(rng, kCyrillicGreek));
  }
  return names;
}

const std::vector<std::string>& names() {
  // Built on first use and shared by all benchmarks. over_names calls this before its timed loop,
  // so generating the names is never timed.
  static const std::vector<std::string> kNames = make_names();
  return kNames;
}

const std::vector<std::string>& normal_forms() {
  // Entry i is normalize_text of names()[i], in the same order, so over_names can pair each raw
  // name with its normal form by index. Normalising is done once and never timed.
  static const std::vector<std::string> kNormalForms = [] {
    std::vector<std::string> out;
    out.reserve(names().size());
    for (const auto& name : names()) out.push_back(vk::normalize_text(name));
    return out;
  }();
  return kNormalForms;
}

// Runs `body` over every name per iteration and reports names per second.
template <class Body>
void over_names(benchmark::State& state, Body body) {
  const auto& raw = names();
  const auto& normal = normal_forms();
  // Sums what `body` returns over every name and iteration; DoNotOptimize keeps the calls from
  // being discarded as unused.
  std::size_t produced = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < raw.size(); ++i) produced += body(raw[i], normal[i]);
    benchmark::DoNotOptimize(produced);
  }
  // Items per iteration equal the number of names, so the reported rate is names per second.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * raw.size()));
  // The average count `body` returns per name. For example, 300,000 outputs over one iteration of
  // 100,000 names gives 3.0.
  state.counters["outputs_per_name"] = benchmark::Counter(
      static_cast<double>(produced) / static_cast<double>(state.iterations() * raw.size()));
}

std::size_t present(const std::optional<std::string>& key) {
  // Counts an optional key as 1 or 0, so keys and list sizes add into one output count.
  return key ? 1 : 0;
}

void BM_KeyVariants(benchmark::State& state) {
  // Works only on the normal form. It counts each key the five functions return, plus every code
  // token.
  over_names(state, [](const std::string&, const std::string& normal) {
    return present(vk::identity_key(normal)) + present(vk::sorted_token_key(normal)) +
           present(vk::alphanumeric_code_key(normal)) +
           present(vk::zero_stripped_code_key(normal)) +
           present(vk::canonicalize_qualifier_numbers(normal)) + vk::code_tokens(normal).size();
  });
}

void BM_PunctuationVariants(benchmark::State& state) {
  // Works on the raw value, not on the normal form, and counts each variant that is returned.
  over_names(state, [](const std::string& raw, const std::string&) {
    return present(vk::apostrophe_dropped_variant(raw)) +
           present(vk::punctuation_joined_variant(raw)) +
           present(vk::ampersand_to_and_variant(raw));
  });
}

void BM_LegalFormVariants(benchmark::State& state) {
  over_names(state, [](const std::string& raw, const std::string&) {
    // Counts the legal-form variants of the raw value.
    return vk::legal_form_variants(raw).size();
  });
}

void BM_NameVariants(benchmark::State& state) {
  over_names(state, [](const std::string& raw, const std::string&) {
    // Adds the alias variants and the dba phrases split out of the raw value.
    return vk::value_alias_variants(raw).size() + vk::split_dba_phrases(raw).size();
  });
}

void BM_Transliterate(benchmark::State& state) {
  over_names(state, [](const std::string& raw, const std::string&) {
    // Adds the size of the transliterated text.
    return vk::transliterate_to_latin(raw).size();
  });
}

void BM_AllVariants(benchmark::State& state) {
  // Makes the same calls, in the same order, as the five benchmarks above. Its outputs_per_name is
  // therefore the sum of theirs and its time is the whole per-name cost.
  over_names(state, [](const std::string& raw, const std::string& normal) {
    std::size_t n =
        present(vk::identity_key(normal)) + present(vk::sorted_token_key(normal)) +
        present(vk::alphanumeric_code_key(normal)) + present(vk::zero_stripped_code_key(normal)) +
        present(vk::canonicalize_qualifier_numbers(normal)) + vk::code_tokens(normal).size();
    n += present(vk::apostrophe_dropped_variant(raw)) +
         present(vk::punctuation_joined_variant(raw)) + present(vk::ampersand_to_and_variant(raw));
    n += vk::legal_form_variants(raw).size();
    n += vk::value_alias_variants(raw).size() + vk::split_dba_phrases(raw).size();
    n += vk::transliterate_to_latin(raw).size();
    return n;
  });
}

// One value ending in many legal forms: the product is capped at kMaxLegalFormCombinations,
// so the cost grows with the length of the text only.
void BM_LegalFormsRepeated(benchmark::State& state) {
  std::string text = "x";
  // Gives "x" followed by range(0) copies of " inc", or of " sa" when range(1) is 1; for example
  // {3, 1} gives "x sa sa sa".
  for (std::int64_t i = 0; i < state.range(0); ++i) text += state.range(1) == 0 ? " inc" : " sa";
  std::size_t produced = 0;
  // Only the legal_form_variants call is inside the timed loop; building the text above is not
  // timed.
  for (auto _ : state) produced += vk::legal_form_variants(text).size();
  benchmark::DoNotOptimize(produced);
  // Called once more after the timed loop to report how many variants this text gives, next to its
  // time.
  state.counters["variants"] = static_cast<double>(vk::legal_form_variants(text).size());
}

// Milliseconds suit the per-name benchmarks because each iteration walks every generated name.
BENCHMARK(BM_KeyVariants)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PunctuationVariants)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LegalFormVariants)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameVariants)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Transliterate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllVariants)->Unit(benchmark::kMillisecond);
// Runs 3 and 60 repeated forms with each suffix. Microseconds suit it because an iteration handles
// one text.
BENCHMARK(BM_LegalFormsRepeated)
    ->ArgNames({"forms", "sa"})
    ->Args({3, 0})
    ->Args({60, 0})
    ->Args({3, 1})
    ->Args({60, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
