/*
 * Maps a text to fixed lists of other written forms of a country or of a Canadian province,
 * territory or US state, looking each up by the text's normal form. Country lookups use one key
 * index over the exonym groups. Region lookups try the code-key index first and then the name-key
 * index, so a code returns the region's names and a name returns its codes and abbreviations. The
 * tables and indexes are constexpr, and static_asserts fix their sizes, forbid a repeated key
 * within an index and forbid a text that is both a region code key and a name key. Results are
 * spans into these static tables, so they stay valid for the whole run.
 */
#include "db/aliases/place_tables.hpp"

#include <array>
#include <cstdint>
#include <string>

#include "core/normalize/normalize.hpp"
#include "db/aliases/key_index.hpp"

namespace vk::db {
namespace {

// One group of the exonym table: the texts a lookup returns, in order, and every key (a normal
// form) that selects the group. Unused places at the end are empty.
struct ExonymGroup {
  // The texts returned for a matching key, as written; the filled slots come first and used_texts
  // cuts the list at the end of them.
  std::array<std::string_view, 7> texts;
  // Keys must be written as normal forms, because the lookup compares them with normalize_text of
  // the input, never with raw text.
  std::array<std::string_view, 3> keys;
};

// clang-format off
constexpr auto kExonymGroups = std::to_array<ExonymGroup>({
    {{"Islamic Republic of Iran"}, {"iran", "islamic republic of iran"}},
    {{"Viet Nam", "Vietnam"}, {"vietnam", "viet nam"}},
    {{"UAE", "U.A.E."}, {"uae", "united arab emirates"}},
    {{"Estados Unidos Mexicanos"}, {"mexico", "united mexican states"}},
    {{"Bharat", "Republic of India"}, {"india", "republic of india"}},
    {{"Misr", "Arab Republic of Egypt"}, {"egypt", "arab republic of egypt"}},
    {{"Hellas", "Hellenic Republic"}, {"greece", "hellenic republic"}},
    {{"Turkiye", "Turkey"}, {"turkey", "turkiye", "republic of turkiye"}},
    {{"Czechia", "Cesko"}, {"czechia", "czech republic"}},
    {{"Holland", "Nederland"}, {"netherlands", "the netherlands"}},
    {{"Brasil"}, {"brazil"}},
    {{"Russian Federation", "Rossiya"}, {"russia", "russian federation"}},
    {{"Democratic People's Republic of Korea", "DPRK"},
     {"dprk", "north korea", "democratic people s republic of korea"}},
    {{"Republic of Korea", "ROK"}, {"rok", "south korea", "republic of korea"}},
    {{"People's Republic of China", "PRC", "Mainland China"},
     {"prc", "china", "people s republic of china"}},
    {{"Nippon", "Nihon"}, {"japan"}},
    {{"Italia", "Italian Republic"}, {"italy", "italian republic"}},
    {{"Espana", "Espagne", "Kingdom of Spain"}, {"spain", "kingdom of spain"}},
    {{"French Republic", "Republique Francaise", "Francia", "Frankreich"},
     {"france", "french republic"}},
    {{"United Kingdom of Great Britain and Northern Ireland", "UK", "U.K.", "Great Britain",
      "Britain"},
     {"great britain", "united kingdom", "united kingdom of great britain and northern ireland"}},
    {{"United States of America", "USA", "US", "U.S.", "U.S.A.", "America", "Estados Unidos"},
     {"usa", "united states", "united states of america"}},
    {{"Deutschland", "Federal Republic of Germany", "FRG", "Allemagne", "Alemania", "Germania"},
     {"germany", "federal republic of germany"}},
});
// clang-format on

// One region: its name texts (returned for a code key; two for the District of Columbia), its
// code keys, its code and abbreviation forms (returned for a name key; none for four regions)
// and its name keys. Unused places at the end are empty.
struct RegionRow {
  // Returned when a code key matches.
  std::array<std::string_view, 2> names;
  // Matched against the input's normal form to select this row's names.
  std::array<std::string_view, 3> code_keys;
  // Returned when a name key matches; an empty list here makes a name lookup return nothing.
  std::array<std::string_view, 4> forms;
  // Matched against the input's normal form to select this row's forms.
  std::array<std::string_view, 3> name_keys;
};

// clang-format off
constexpr auto kRegionRows = std::to_array<RegionRow>({
    {{"Alberta"}, {"ab"}, {"AB"}, {"alberta"}},
    {{"British Columbia"}, {"bc"}, {"BC"}, {"british columbia"}},
    {{"Manitoba"}, {"mb"}, {"MB"}, {"manitoba"}},
    {{"New Brunswick"}, {"nb"}, {"NB"}, {"new brunswick"}},
    {{"Newfoundland and Labrador"}, {"nl"}, {"NL"}, {"newfoundland and labrador"}},
    {{"Northwest Territories"}, {"nt"}, {"NT"}, {"northwest territories"}},
    {{"Nova Scotia"}, {"ns"}, {"NS"}, {"nova scotia"}},
    {{"Nunavut"}, {"nu"}, {"NU"}, {"nunavut"}},
    {{"Ontario"}, {"on"}, {}, {"ontario"}},
    {{"Prince Edward Island"}, {"pe", "pei", "p e i"}, {"PE", "P.E.I.", "PEI"},
     {"prince edward island"}},
    {{"Quebec"}, {"qc"}, {"QC", "Que.", "Quebec Province"}, {"quebec"}},
    {{"Saskatchewan"}, {"sk"}, {"SK"}, {"saskatchewan"}},
    {{"Yukon"}, {"yt"}, {"YT"}, {"yukon"}},
    {{"Alabama"}, {"al"}, {"AL"}, {"alabama"}},
    {{"Alaska"}, {"ak"}, {"AK"}, {"alaska"}},
    {{"Arizona"}, {"az"}, {"AZ"}, {"arizona"}},
    {{"Arkansas"}, {"ar"}, {"AR"}, {"arkansas"}},
    {{"California"}, {"ca"}, {"CA", "Calif.", "Calif"}, {"california"}},
    {{"Colorado"}, {"co"}, {"CO"}, {"colorado"}},
    {{"Connecticut"}, {"ct"}, {"CT"}, {"connecticut"}},
    {{"Delaware"}, {"de"}, {"DE"}, {"delaware"}},
    {{"Florida"}, {"fl"}, {"FL"}, {"florida"}},
    {{"Georgia"}, {"ga"}, {"GA"}, {"georgia"}},
    {{"Hawaii"}, {"hi"}, {"HI"}, {"hawaii"}},
    {{"Idaho"}, {"id"}, {"ID"}, {"idaho"}},
    {{"Illinois"}, {"il"}, {"IL"}, {"illinois"}},
    {{"Indiana"}, {"in"}, {}, {"indiana"}},
    {{"Iowa"}, {"ia"}, {"IA"}, {"iowa"}},
    {{"Kansas"}, {"ks"}, {"KS"}, {"kansas"}},
    {{"Kentucky"}, {"ky"}, {"KY"}, {"kentucky"}},
    {{"Louisiana"}, {"la"}, {"LA"}, {"louisiana"}},
    {{"Maine"}, {"me"}, {}, {"maine"}},
    {{"Maryland"}, {"md"}, {"MD"}, {"maryland"}},
    {{"Massachusetts"}, {"ma"}, {"MA", "Mass."}, {"massachusetts"}},
    {{"Michigan"}, {"mi"}, {"MI"}, {"michigan"}},
    {{"Minnesota"}, {"mn"}, {"MN"}, {"minnesota"}},
    {{"Mississippi"}, {"ms"}, {"MS"}, {"mississippi"}},
    {{"Missouri"}, {"mo"}, {"MO"}, {"missouri"}},
    {{"Montana"}, {"mt"}, {"MT"}, {"montana"}},
    {{"Nebraska"}, {"ne"}, {"NE"}, {"nebraska"}},
    {{"Nevada"}, {"nv"}, {"NV"}, {"nevada"}},
    {{"New Hampshire"}, {"nh"}, {"NH"}, {"new hampshire"}},
    {{"New Jersey"}, {"nj"}, {"NJ"}, {"new jersey"}},
    {{"New Mexico"}, {"nm"}, {"NM"}, {"new mexico"}},
    {{"New York"}, {"ny"}, {"NY", "N.Y."}, {"new york"}},
    {{"North Carolina"}, {"nc"}, {"NC"}, {"north carolina"}},
    {{"North Dakota"}, {"nd"}, {"ND"}, {"north dakota"}},
    {{"Ohio"}, {"oh"}, {"OH"}, {"ohio"}},
    {{"Oklahoma"}, {"ok"}, {"OK", "Okla."}, {"oklahoma"}},
    {{"Oregon"}, {"or"}, {}, {"oregon"}},
    {{"Pennsylvania"}, {"pa"}, {"PA", "Penn."}, {"pennsylvania"}},
    {{"Rhode Island"}, {"ri"}, {"RI"}, {"rhode island"}},
    {{"South Carolina"}, {"sc"}, {"SC"}, {"south carolina"}},
    {{"South Dakota"}, {"sd"}, {"SD"}, {"south dakota"}},
    {{"Tennessee"}, {"tn"}, {"TN"}, {"tennessee"}},
    {{"Texas"}, {"tx"}, {"TX", "Tex."}, {"texas"}},
    {{"Utah"}, {"ut"}, {"UT"}, {"utah"}},
    {{"Vermont"}, {"vt"}, {"VT"}, {"vermont"}},
    {{"Virginia"}, {"va"}, {"VA"}, {"virginia"}},
    {{"Washington"}, {"wa"}, {"WA"}, {"washington"}},
    {{"West Virginia"}, {"wv"}, {"WV"}, {"west virginia"}},
    {{"Wisconsin"}, {"wi"}, {"WI"}, {"wisconsin"}},
    {{"Wyoming"}, {"wy"}, {"WY"}, {"wyoming"}},
    {{"District of Columbia", "Washington DC"}, {"dc", "d c"},
     {"DC", "D.C.", "Washington DC", "Washington, D.C."},
     {"district of columbia", "washington dc", "washington d c"}},
});
// clang-format on

constexpr std::size_t kExonymTextCount = detail::count_used(kExonymGroups, &ExonymGroup::texts);
// Each count becomes the template size of an index below, so it must equal the number of filled
// key slots.
constexpr std::size_t kExonymKeyCount = detail::count_used(kExonymGroups, &ExonymGroup::keys);
// Covers both text lists of every row, so adding a name or a form changes it.
constexpr std::size_t kRegionTextCount = detail::count_used(kRegionRows, &RegionRow::names) +
                                         detail::count_used(kRegionRows, &RegionRow::forms);
constexpr std::size_t kRegionCodeKeyCount = detail::count_used(kRegionRows, &RegionRow::code_keys);
constexpr std::size_t kRegionNameKeyCount = detail::count_used(kRegionRows, &RegionRow::name_keys);

// These totals change with any edit to the tables and must be edited with them; a mismatch stops
// compilation.
static_assert(kExonymGroups.size() == 22);
static_assert(kExonymTextCount == 57);
static_assert(kExonymKeyCount == 48);
static_assert(kRegionRows.size() == 64);
static_assert(kRegionTextCount == 139);
static_assert(kRegionCodeKeyCount == 67);  // 64 two-letter codes, "pei", "p e i", "d c"
static_assert(kRegionNameKeyCount == 66);  // 64 names, "washington dc", "washington d c"

// Built at compile time, one entry per key; find_key yields the matching row's position as a
// std::uint8_t, which caps a table at 256 rows.
constexpr auto kExonymIndex = detail::row_index<kExonymKeyCount>(kExonymGroups, &ExonymGroup::keys);
constexpr auto kRegionCodeIndex =
    detail::row_index<kRegionCodeKeyCount>(kRegionRows, &RegionRow::code_keys);
constexpr auto kRegionNameIndex =
    detail::row_index<kRegionNameKeyCount>(kRegionRows, &RegionRow::name_keys);
// A key that appeared twice would select two rows, so a repeat anywhere is rejected at compile
// time.
static_assert(detail::keys_are_distinct(kExonymIndex));
static_assert(detail::keys_are_distinct(kRegionCodeIndex));
static_assert(detail::keys_are_distinct(kRegionNameIndex));

// Each key of the region table selects one list: no text is both a code key and a name key.
constexpr bool region_keys_select_one_list() {
  // Every code key is looked up among the name keys; one hit fails the static_assert below.
  for (const auto& entry : kRegionCodeIndex) {
    // Were "dc" also a name key, region_name_forms would always take the code branch for it and
    // the name branch could never answer.
    if (detail::find_key(kRegionNameIndex, entry.key) != nullptr) return false;
  }
  return true;
}
static_assert(region_keys_select_one_list());

// Gives a view of the filled slots of one list without copying, pointing into the static table.
template <std::size_t N>
std::span<const std::string_view> used_texts(const std::array<std::string_view, N>& list) {
  return {list.data(), detail::used_size(list)};
}

}  // namespace

// The group's texts come back unchanged and can include the input's own spelling: "Vietnam"
// normalises to "vietnam" and returns "Viet Nam" and "Vietnam".
std::span<const std::string_view> country_exonyms(std::string_view text) {
  const std::string normal = normalize_text(text);
  // A null result means the normal form is no key of any group; the function then returns an empty
  // span.
  const std::uint8_t* group = detail::find_key(kExonymIndex, normal);
  return group == nullptr ? std::span<const std::string_view>()
                          : used_texts(kExonymGroups[*group].texts);
}

// Code keys are tried first; the compile-time check above keeps a text from matching both lists,
// so the order never changes an answer.
std::span<const std::string_view> region_name_forms(std::string_view text) {
  const std::string normal = normalize_text(text);
  // "NY" normalises to "ny", a code key of the New York row, and returns "New York".
  if (const std::uint8_t* row = detail::find_key(kRegionCodeIndex, normal)) {
    return used_texts(kRegionRows[*row].names);
  }
  // "new york" is a name key and returns "NY" and "N.Y."; "Ontario" matches its row here but gets
  // an empty span, since that row has no forms.
  if (const std::uint8_t* row = detail::find_key(kRegionNameIndex, normal)) {
    return used_texts(kRegionRows[*row].forms);
  }
  // Reached when neither index holds the normal form; the caller cannot tell this apart from a row
  // with no forms.
  return {};
}

}  // namespace vk::db
