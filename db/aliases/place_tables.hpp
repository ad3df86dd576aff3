// db/aliases/place_tables.hpp
//
// Two constant tables of place names and their lookups:
//   country_exonyms    22 countries: for a country name (or one of a few codes), the country's
//                      other names: endonyms, official names, abbreviations.
//   region_name_forms  the 50 US states, the District of Columbia and the 13 Canadian provinces
//                      and territories: for a region's two-letter code (and "pei", "p e i",
//                      "d c") its name; for its name its code and abbreviation forms.
//
// A lookup takes a text as stored, normalises it (normalize_text, every step on) and compares
// the whole normal form, byte for byte, with the table's keys: no prefix, word or fuzzy
// matching. A text whose normal form is empty or no key gets an empty list. The lists come in
// table order, texts exactly as stored (mixed case, punctuation kept), and may hold a text that
// normalises to the looked-up text itself ('Turkey' gets "Turkiye", "Turkey"); callers drop
// what they do not want.
//
// Results are views of the constant tables (static storage, valid for the life of the
// process): a lookup allocates only the normal form of its argument. Callers copy what they
// keep.
#pragma once

#include <span>
#include <string_view>

namespace vk::db {

// 48 keys select 22 groups of 57 texts ('United States' gives "United States of America",
// "USA", "US", "U.S.", "U.S.A.", "America", "Estados Unidos"; 'US' and 'Holland' give nothing).
std::span<const std::string_view> country_exonyms(std::string_view text);

// A code key gives the region's name ('TX' gives "Texas"; 'D.C.' gives "District of Columbia",
// "Washington DC"); a name key gives its forms ('Texas' gives "TX", "Tex."), none for Ontario,
// Indiana, Maine and Oregon. Abbreviations are not keys ('Tex.' gives nothing).
std::span<const std::string_view> region_name_forms(std::string_view text);

}  // namespace vk::db
