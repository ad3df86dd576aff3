#include "core/scoring/conflicts.hpp"

#include <gtest/gtest.h>

#include "core/unicode/unicode.hpp"
#include "tests/cpp/reference/evidence.hpp"

namespace vk {
namespace {

using ConflictTest = bool (*)(std::string_view, std::string_view);

struct Case {
  const char* test_name;
  ConflictTest test;
  const char* a;
  const char* b;
  bool conflict;
};

TEST(ConflictTests, Table) {
  const Case cases[] = {
      {"numeric", numeric_token_conflict, "tier 2", "tier 02", false},
      {"numeric", numeric_token_conflict, "acme", "acme 12", false},
      {"numeric", numeric_token_conflict, "route 66", "route", false},
      {"numeric", numeric_token_conflict, "a1b2", "x2", false},
      {"numeric", numeric_token_conflict, "acme 12", "acme 13", true},
      {"numeric", numeric_token_conflict, "000", "0", false},

      {"pair", qualifier_pair_conflict, "tier 2", "tier ii", false},
      {"pair", qualifier_pair_conflict, "tier 2", "premier", true},
      {"pair", qualifier_pair_conflict, "tier 2", "", true},
      {"pair", qualifier_pair_conflict, "tier 2 class 3", "tier 2", true},
      {"pair", qualifier_pair_conflict, "grade 5", "grade 5 unit 7", false},
      {"pair", qualifier_pair_conflict, "acme 12", "acme 13", true},
      {"pair", qualifier_pair_conflict, "tier 2 room 5", "tier two room 6", true},

      {"nonexistent", nonexistent_mention_conflict, "Fake Company", "Acme Corp", true},
      {"nonexistent", nonexistent_mention_conflict, "fake company", "fake news inc", false},
      {"nonexistent", nonexistent_mention_conflict, "Acme", "Fake Acme", false},
      {"nonexistent", nonexistent_mention_conflict, "Not-Real Co.", "Real Co", true},

      {"bare", bare_qualifier_conflict, "tier 2", "tier", true},
      {"bare", bare_qualifier_conflict, "tier 2", "tiers", true},
      {"bare", bare_qualifier_conflict, "tier 2", "tier one", false},
      {"bare", bare_qualifier_conflict, "tier", "tier", false},
      {"bare", bare_qualifier_conflict, "tier 2", "level", false},

      {"mismatch", qualifier_number_mismatch, "tier 2", "tier 3", true},
      {"mismatch", qualifier_number_mismatch, "tier 2", "level 3", false},
      {"mismatch", qualifier_number_mismatch, "tier 2 tier 3", "tier 3", true},
      {"mismatch", qualifier_number_mismatch, "tier 2", "tier two", false},
      {"mismatch", qualifier_number_mismatch, "acme", "tier 3", false},

      {"designator", meaningful_token_conflict, "unit 12b", "unit 12 b", false},
      {"designator", meaningful_token_conflict, "unit 12b", "unit 12", true},
      {"designator", meaningful_token_conflict, "route 66 a", "route66a", false},
      {"designator", meaningful_token_conflict, "route 66 a", "route 66", true},
      {"designator", meaningful_token_conflict, "acme", "anything 12", false},
      {"designator", meaningful_token_conflict, "b12c", "the b 12 c", false},
      {"designator", meaningful_token_conflict, "b12c", "bx 12 yc", false},  // J starts/ends
      {"designator", meaningful_token_conflict, "b12c", "b 12 xc", false},   // 'b' is a word
      {"designator", meaningful_token_conflict, "b12c", "xb 12 cy", true},
      {"designator", meaningful_token_conflict, "b012c", "b 12 c", false},  // canonical numbers
      // A query's designator through the words nearest its number, as a plural or abbreviated,
      // or its number and letters that no word leads in the value.
      {"designator", meaningful_token_conflict, "where is seat 18 e", "row e seat 18e", false},
      {"designator", meaningful_token_conflict, "donde esta seat 18 e", "seat 18 e", false},
      {"designator", meaningful_token_conflict, "halls 2 c", "hall 2c", false},
      {"designator", meaningful_token_conflict, "niches 4 b", "niche 4b", false},
      {"designator", meaningful_token_conflict, "where is apt 4 b", "apartment 4b", false},
      {"designator", meaningful_token_conflict, "where is 7 c", "7c", false},
      {"designator", meaningful_token_conflict, "unit 4 b", "4 b", false},
      {"designator", meaningful_token_conflict, "where is seat 18 e", "row c seat 18d", true},
      {"designator", meaningful_token_conflict, "where is unit 4 b", "suite 4b", true},
      {"designator", meaningful_token_conflict, "where is 7 c", "seat 7c", true},
      {"designator", meaningful_token_conflict, "where is uint 4 b", "unit 4b", false},
      {"designator", meaningful_token_conflict, "where is knit 4 b", "unit 4b", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.test_name) + ": " + c.a + " / " + c.b);
    EXPECT_EQ(c.test(c.a, c.b), c.conflict);
  }
}

// A qualifier word takes the number after it, and the number before it is a number of its own:
// a value 'word number qualifier number' meets its own text, and the number before judges.
TEST(ConflictTests, QualifierTakesTheNumberAfterIt) {
  const Case cases[] = {
      {"mismatch", qualifier_number_mismatch, "tower 1 level 2", "tower 1 level 2", false},
      {"mismatch", qualifier_number_mismatch, "boeing 747 series 400", "boeing 747 series 400",
       false},
      {"mismatch", qualifier_number_mismatch, "2 tier 3", "tier 3", false},
      {"mismatch", qualifier_number_mismatch, "tower 1 level 4", "tower 1 level 2", true},
      {"mismatch", qualifier_number_mismatch, "2 tier", "tier 3", true},
      {"pair", qualifier_pair_conflict, "tower 1 level 2", "tower 1 level 2", false},
      {"pair", qualifier_pair_conflict, "level 2 tower 1", "tower 1 level 2", false},
      {"pair", qualifier_pair_conflict, "level 2 tower 1", "tower 2 level 2", true},
      {"pair", qualifier_pair_conflict, "tower 2 level 3", "tower 1 level 3", true},
      {"pair", qualifier_pair_conflict, "level 3 tower 2", "tower 1 level 3", true},
      {"pair", qualifier_pair_conflict, "tower one level 2", "tower 2 level 2", true},
      {"pair", qualifier_pair_conflict, "tower one level 2", "tower 1 level 2", false},
      // A pair led by a number is held to it: 'level 3' and 'stage 2 level 3' lack the tower's 2.
      {"pair", qualifier_pair_conflict, "tower 2 level 3", "level 3", true},
      {"pair", qualifier_pair_conflict, "tower 2 level 3", "stage 2 level 3", true},
      {"pair", qualifier_pair_conflict, "tower 2 level 3", "level 3 hall 2", false},
      {"pair", qualifier_pair_conflict, "tier 2 level 3", "level 3 tier 2", false},
      {"pair", qualifier_pair_conflict, "level 3", "tower 1 level 3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.test_name) + ": " + c.a + " / " + c.b);
    EXPECT_EQ(c.test(c.a, c.b), c.conflict);
    const auto plain = std::string_view(c.test_name) == "pair"
                           ? reference::qualifier_pair_conflict
                           : reference::qualifier_number_mismatch;
    EXPECT_EQ(plain(c.a, c.b), c.conflict);
  }
}

// A sentence's designators against a value found for one of its spans: every one, as a query's
// (meaningful_token_conflict, which matches one by the words nearest its number as a sentence's
// word names a value's, and by a value's number and letters that no word leads), or, read by the
// words that lead their numbers, only those about the value (span_designator_conflict).
TEST(ConflictTests, SpanDesignatorsAboutTheCandidate) {
  struct ScopeCase {
    const char* sentence;
    const char* span;
    const char* value;
    bool all;
    bool about;
  };
  const ScopeCase cases[] = {
      {"we sold 20 cars in germany", "germany", "germany", true, false},
      {"show 100 rows for germany", "germany", "germany 2100", true, false},  // 'show' leads none
      {"1st quarter sales in japan", "japan", "japan", true, false},  // an empty head leads none
      {"deliver to suite 12 b please", "suite", "suite 12 a", true, true},  // holds 12
      {"deliver to suite 12 b please", "suite 12 b", "suite 12 b", false, false},
      {"route 66 a west", "route", "route", true, true},  // 'route' leads 66
      {"route 66 a west", "route66a diner", "route66a diner", false, false},
      {"1st quarter", "1st avenue", "1st avenue", false, false},
      // The words that lead the number, not the function words before them.
      {"where is unit 4 b", "unit 4 b", "unit 4 b", false, false},
      {"where is unit 4 b", "unit", "unit b", true, true},
      {"where is unit 4 b", "unit 4", "unit 5 b", true, true},
      {"show me suite 12 b", "suite 12 b", "suite 12 b", false, false},
      {"visit unit 4 b", "unit 4 b", "unit 4 b", false, false},            // by the head 'unit'
      {"visit unit 4 b", "visitunit 4 b", "visitunit 4 b", false, false},  // by 'visitunit'
      // A value found for a span that holds the number must hold it.
      {"at suite 12 b", "12 b", "unit b", true, true},
      // A span of the one letter that follows the number reads the designator too.
      {"at suite 12 b", "b", "unit b", true, true},
      {"at suite 12 b", "b", "b", true, true},
      {"at suite 12 b and block b", "block b", "block b", true, false},
      {"top 10 van rentals", "van", "van", true, false},  // a word the number may count
      // The head is a word of the value, not a start of its letters: 'no' is not about 'norway'.
      {"is no 5 b in norway", "norway", "norway", true, false},
      // Two designators of one head: a value matches one of those about it, and one without a
      // number is about both and matches neither.
      {"where is unit 4 b and unit 7 c", "unit 4 b", "unit 4 b", true, false},
      {"where is unit 4 b and unit 7 c", "unit 7 c", "unit 7 c", true, false},
      {"where is unit 4 b and unit 7 c", "unit", "unit b", true, true},
      {"where is unit 4 b and unit 7 c", "unit 4 b", "unit 7 b", true, true},
      {"suite 12 b and suite 14 a", "suite 14 a", "suite 14 a", true, false},
      {"unit 4 b or suite 14 a", "suite 14 a", "suite 14 a", true, false},
      {"unit 4 b or suite 14 a", "unit 4", "suite 4 b", true, true},
      // Joined and split designators match each other, on either side.
      {"where is unit 4b", "unit 4b", "unit 4 b", false, false},
      {"where is unit 4b", "unit", "unit b", true, true},
      {"where is unit 4 b", "unit 4 b", "unit 4b", false, false},
      {"at suite 12 b", "suite 12 b", "suite12b", false, false},
      {"at suite 12b", "suite", "suite a", true, true},
      {"where is unit 4 b", "unit 4 b", "unit 4c", true, true},
      // A value with no word before its number and letters matches them whatever word leads
      // them in the sentence, in either spelling; one with another word before them does not.
      {"who rents unit 4b", "4b", "4b", false, false},
      {"who rents unit 4 b", "unit 4 b", "4b", false, false},
      {"who rents unit 4b", "unit 4b", "4 b", false, false},
      {"who rents unit 4b", "4b", "suite 4b", false, true},
      {"who rents unit 4b", "4b", "b", true, true},
      {"cheap 3d printer", "3d printer", "3d printer", false, false},
      {"cheap 3d printer", "printer", "laser printer", true, false},  // about nothing
      {"cheap 3d printer", "3d printer", "4k tv", true, true},
      {"restaurants near 4th street", "4th street", "4th street", false, false},
      {"restaurants near 4th street", "4th street", "5th avenue", true, true},
      {"compare 3m and ge", "3m", "3m", false, false},
      {"cheap 16gb phones", "16gb", "16gb", false, false},
      {"cheap 16gb phones", "16gb", "32gb", true, true},
      {"block 5 4b", "4b", "block 5 4b", false, false},  // no word right before 4b
      // Named by a group through its number and letters led by no word, a value holding no group
      // is held to no other, but only where each of its numbers that groups write is named so.
      {"unit 4c and zone 7b", "4c", "4c", true, false},
      {"unit 4c and zone 7b", "4c 7c", "4c 7c", true, true},
      // The word that leads the number also as a plural: about its singular, matched by it.
      {"units 4b and 7c", "units 4b", "unit 4 b", true, false},
      {"units 4b and 7c", "7c", "unit 7 c", true, false},
      {"units 4b and 7c", "units", "unit b", true, true},
      {"units 4b and 7c", "units", "unit c", true, true},
      {"units 4 b and 7 c", "7 c", "unit 7 c", true, false},
      {"boxes 5 c", "boxes", "box c", true, true},
      // And with two neighbouring letters swapped, from four letters on; not another word one
      // letter off.
      {"where is uint 4b", "uint 4b", "unit 4b", false, false},
      {"where is knit 4b", "knit 4b", "unit 4b", false, true},
      {"where is uint 4b", "uint", "unit b", true, true},
      {"where is unti 4 b", "unti 4 b", "unit 4 b", false, false},
      {"where is apt 4 b", "apt 4 b", "art 4 b", true, true},  // too short to be misspelt
      {"boxes 5 c", "boxes 5 c", "box 5 c", false, false},
      // A word in -es also stands for itself less its 's' ('house' of 'houses', whose singular
      // reads 'hous').
      {"the houses 4b and 7c", "houses 4b", "house 4b", true, false},
      {"the houses 4b and 7c", "7c", "house 7c", true, false},
      {"the houses 4b and 7c", "houses", "house b", true, true},
      // As a whole query too, its singular abbreviating the value's word: 'niches' reads 'nich'.
      {"niches 4 b", "niches 4 b", "niche 4 b", false, false},
      // Every group of designators about the value must hold; one led by no word stands in
      // every group.
      {"where is building 2 unit 4 b", "building 2 unit 4 b", "building 2 unit 4b", false, false},
      {"where is building 2 unit 4 b", "building 2 unit 4 b", "building 2 unit 7c", true, true},
      {"where is building 2 unit 4 b", "building 2 unit 4 b", "building 3 unit 4b", true, true},
      {"deliver to block 5 flat 12 a", "block 5 flat 12 a", "block 5 flat 3c", true, true},
      {"from terminal 2 gate 14 a", "terminal 2 gate", "terminal 2 gate b", true, true},
      {"room 101a and 101b", "room 101a", "room 101a", true, false},
      {"room 101a and 101b", "101b", "room 101b", true, false},
      {"room 101 a and 101 b", "101 b", "room 101 b", true, false},
      {"room 101a and 101b", "101b", "room 102b", true, true},
      // A value that holds a group's word before a number or letters is held to the groups it
      // holds alone, and must match each.
      {"show gate 2 b or unit 2 c", "gate 2 b", "gate 2 b", true, false},
      {"show gate 2 b or unit 2 c", "unit 2 c", "unit 2 c", true, false},
      {"move stock from shelf 3 a to bin 3 b", "bin 3 b", "bin 3 b", true, false},
      {"move stock from shelf 3 a to bin 3 b", "shelf 3 a", "shelf 4 a", true, true},
      // A whole query's designator also names a value through a word its word abbreviates.
      {"bldg 2 unit 4b", "bldg 2 unit 4b", "building 2 unit 4b", false, false},
      {"bldg 2 unit 4b", "bldg 2 unit 4b", "building 3 unit 4b", true, true},
      {"blk 5 flat 12a", "blk 5 flat 12a", "block 5 flat 12a", false, false},
      // One that holds none is held where it holds the number under a word the group's word
      // does not abbreviate, or lacks it where the span stands on the designator.
      {"terminal 5 a", "terminal 5", "tenant 5", true, true},
      {"bldg 2 a", "bldg 2", "building 2", true, true},  // held to its letter (below)
      // An abbreviation drops vowels: a real short word of another head is none, so a value
      // with the number under the longer word is judged by it.
      {"the set 4b was cut", "set 4b", "street 4b", false, true},
      {"sit 4b", "sit 4b", "suite 4b", false, true},
      {"site 4b", "site 4b", "suite 4b", false, true},
      {"where is fat 2b", "fat 2b", "flat 2b", false, true},
      {"bin 3b", "bin 3b", "building 3b", false, true},
      {"ste 4b", "ste 4b", "suite 4b", false, false},
      {"flr 3b", "flr 3b", "floor 3b", false, false},
      {"rm 101a", "rm 101a", "room 101a", false, false},
      {"art 4b", "art 4b", "apartment 4b", false, false},  // no vowel after its first letter
      {"rom 101a", "rom 101a", "room 101a", false, true},
      // From five letters on, a word with one letter left out after its first names the word
      // (held and matched by it); a shorter one stays a word of its own.
      {"building 2 apartmnt 4b", "building 2 apartmnt 4b", "building 2 apartment 4b", false, false},
      {"tower 2 ofice 4b", "tower 2 ofice 4b", "tower 2 office 4b", false, false},
      {"termnal 2 gate 14a", "termnal 2 gate 14a", "terminal 2 gate 14a", false, false},
      {"termnal 2 gate 14a", "termnal 2 gate 14a", "terminal 1 gate 14a", true, true},
      {"platfom 9b", "platfom 9b", "platform 9b", false, false},
      {"sute 4b", "sute 4b", "suite 4b", false, true},
      {"where is aprtment 4b", "aprtment 4b", "apartment 4b", false, false},
      {"where is partment 4b", "partment 4b", "apartment 4b", false, true},  // not the first
      // An abbreviation may also keep the word's first three letters or more, then consonants.
      {"dept 4b", "dept 4b", "department 4b", false, false},
      {"the govt 2a office", "govt 2a", "government 2a", false, false},
      {"flor 3b", "flor 3b", "floor 3b", false, false},
      {"mint 4b", "mint 4b", "ministry 4b", false, false},  // the cost: a real word passes
      {"hose 4b", "hose 4b", "house 4b", false, true},
      {"sec 2b", "sec 2b", "main sector 2b", false, true},  // no consonant after the head
      // A part that writes one letter after its number holds a value whose word it abbreviates
      // to that letter, and the value matches it through that word; a part with longer letters
      // after its number ('bldg 2 apt': they are the next word) does not.
      {"unit 4b", "unit 4b", "united 4", true, true},
      {"where is unit 4 b", "unit 4 b", "university 4", true, true},
      {"hall 2c", "hall 2c", "hallway 2", true, true},
      {"port 4c", "port 4c", "portugal 4", true, true},
      {"hous 4a", "hous 4a", "house 4a", false, false},
      {"hous 4a", "hous 4a", "house 4b", true, true},
      {"depart 4d", "depart 4d", "department 4b", true, true},
      {"flor 3c", "flor 3c", "floor 3c", false, false},
      {"flor 3c", "flor 3c", "floor 3b", true, true},
      {"flor 3b or flor 3c", "flor 3b", "floor 3c", true, false},
      {"flor 3a", "flor 3a", "level 3b", true, true},
      {"stat 4c", "stat 4c", "station 4b", true, true},
      {"apt 4b", "apt 4b", "apartment 4b", false, false},
      {"apt 4b", "apt 4b", "apartment 4c", true, true},
      {"st 4b", "st 4b", "street 4b", false, false},
      {"term 2 b", "term 2 b", "terminal 2", true, true},  // the cost, as for 'terminal 2 b'
      {"bldg 2 apt 4b", "bldg 2 apt 4b", "building 2 apartment 4b", true, false},
      {"fl 2 rm 101a", "fl 2 rm 101a", "floor 2 room 101a", true, false},
      {"twr 2 ofc 4b", "twr 2 ofc 4b", "tower 2 office 4b", true, false},
      // The groups that one word of a value holds (itself, its singular, with two letters
      // swapped or one put in) are one: the value matches a part of any of them.
      {"apartmnt 4b and apartment 7c", "apartmnt 4b", "apartment 4b", true, false},
      {"apartmnt 4b and apartment 7c", "apartment 7c", "apartment 7c", true, false},
      {"apartmnt 4b and apartment 7c", "apartment 7c", "apartment 9d", true, true},
      {"uint 4b and unit 7c", "uint 4b", "unit 4b", true, false},
      {"uint 4b and unit 7c", "uint 4b", "unit 9d", true, true},
      {"ofice 4b or office 7c", "ofice 4b", "office 4b", true, false},
      {"building 2 unit 4b and buildng 3 unit 4b", "buildng 3 unit 4b", "building 3 unit 4b", true,
       false},
      {"building 2 unit 4b and buildng 3 unit 4b", "building 2 unit 4b", "building 2 unit 7c", true,
       true},
      {"show gate 2 b or unit 2 c", "b", "bay b", true, true},
      {"show gate 2 b or unit 2 c", "b or", "room b", true, true},
      {"gate 12 b and bay 12 b", "b and", "flat b", true, true},
      {"room 4c c wing", "c wing", "c wing", true, false},
      {"room 4 c c wing", "c wing", "c wing", true, false},
      {"room 4 c c wing", "c", "c wing", true, true},
      {"gate 14 a", "gate", "gate", true, true},
      {"eat 5 a day", "a day", "day", true, false},  // 'a', a word of no value here
      {"eat 5 a day", "a day", "a day", true, true},
      {"where is suite 4b", "suite", "suita", true, true},
      // A word that leads a number of its own is the next part's word: the number before it is
      // a part without letters, which a value writes without letters under its word; a value
      // that writes it and another numbered part must match the part that follows too.
      {"building 2 apt 7c", "building 2 apt 7c", "building 2 apartment 7c", true, false},
      {"building 2 apt 7c", "building 2 apt 7c", "building 3 apartment 7c", true, true},
      {"building 2 apt 7c", "building 2", "building 2 suite 4b", true, true},
      {"building 2 apt 7c", "building 2", "building 2", true, false},
      {"building 2 apt 7c", "building 2 apt", "building 2a apartment 7c", true, true},
      {"block 5 flat 12a", "block 5", "block 5a", true, true},
      {"floor 3 rm 101a", "floor 3", "floor 3 room 101a", true, false},
      {"floor 3 rm 101a", "floor 3", "floor 2 room 101a", true, true},
      // A run's middle part goes on to the part before it as well as to the one after.
      {"building 2 floor 3 room 101a", "floor 3", "building 2 floor 3 suite 9", true, false},
      {"building 2 floor 3 room 101a", "floor 3", "floor 3 suite 9", true, true},
      {"building 2 apartment 7", "building 2", "building 2 apartment 7c", false, false},
      {"building 2 apartment 7", "building 2", "building 2 apartment 8", false, true},
      // An ordinary word after a number is its letters or none; 'a' before another word too. A
      // frequent word ('free') is none, and the part without letters alone judges nothing.
      {"is unit 4 abc", "unit 4", "unit 4", true, false},
      {"is unit 4 abc", "unit 4", "unit 4b", true, true},
      {"is unit 4 abc", "unit 4", "unit 5", true, true},
      {"is unit 4 free", "unit 4", "unit 4", true, false},
      {"is unit 4 free", "unit 4", "unit 4b", true, false},
      {"is unit 4 free", "unit 4", "unit 5", true, true},
      {"where is unit 4 abc", "unit 4 abc", "unit 4abc", false, false},
      // A word of three or four letters that may be letters says nothing of a value without the
      // number, as the part without letters alone says nothing of it; a letter still does.
      {"is rome 5 far", "rome 5", "rome", true, false},
      {"is rome 5 far", "rome 5", "rome 6", true, true},
      {"terminal 2 gate b", "2 gate", "gate", true, true},
      {"take route 66 a day", "route 66", "route 66", true, false},
      {"route 66 a and b", "route 66", "route 66", true, true},
      {"we drive hwy 1 a lot", "hwy 1", "highway 1", true, false},
      // Alone, a part without letters judges nothing; beside one with letters, it names its
      // word's value without letters.
      {"iphone 15 in stock", "iphone 15", "iphone 15 pro", false, false},
      {"apartment 4b and apartment 4", "apartment 4", "apartment 4", true, false},
      {"apartment 4b and apartment 4", "apartment 4", "apartment 4c", true, true},
      {"apartment 4b and apartment 4", "apartment 4", "building 4 apartment 4b", false, false},
      {"apartment 4b and apartment 4", "apartment 4", "building 4 apartment 4c", true, true},
      // Beside a part with letters of its number, a part without letters names the value without
      // them whichever group it is in; a value that writes its number alone matches it.
      {"uint 4b and unit 4", "unit 4", "unit 4", true, false},
      {"uint 4b and unit 4", "unit 4", "unit 4c", true, true},
      {"apartmnet 4b and apartment 4", "apartment 4", "apartment 4c", true, true},
      {"apartment 4b and apartment 4", "apartment 4", "4", true, false},
      {"hwy 1 rte 66", "rte 66", "66", true, false},
      {"hwy 1 rte 66", "hwy 1", "1", true, false},
      {"building 2 apt 7c", "building 2", "2", true, false},
      // A value's word holds the parts whose word abbreviates it, as one spelling more.
      {"apt 4b and ste 4b", "apt 4b", "apartment 4b", false, false},
      {"apt 4b and ste 4b", "ste 4b", "suite 4b", false, false},
      {"apt 4b and ste 4b", "apt 4b", "apartment 4c", true, true},
      {"dept 4b and department 4c", "dept 4b", "department 4b", true, false},
      {"univ 4b and university 4", "univ 4b", "university 4b", false, false},
      {"univ 4b and university 4", "university 4", "university 4", true, false},
      {"unit 4ab and units 4c", "unit 4ab", "united 4", true, true},
      {"unit 4ab and units 4c", "units 4c", "units 4c", true, false},
      {"unit 4ab and units 4c", "units 4c", "unit 4c", true, false},
      // A place one edit from the group's word, found through its own name, carries no number.
      {"ship docked at berth 4 b in perth", "perth", "perth", true, false},
      {"concert at hall 2 b in hull", "hull", "hull", true, false},
      {"concert at hall 2 b in halle", "halle", "halle", true, false},
      {"hotel suite 12 b in suita", "suita", "suita", true, false},
      {"cargo at port 7 a in porto", "porto", "porto", true, false},
  };
  for (const ScopeCase& c : cases) {
    SCOPED_TRACE(std::string(c.sentence) + " / " + c.span + " / " + c.value);
    EXPECT_EQ(meaningful_token_conflict(ConflictQuery(c.sentence), c.value), c.all);
    const SentenceParts sentence(sentence_designators(c.sentence));
    const std::vector<DesignatorOn> under = sentence.under_span(
        reference::span_starts(c.sentence, c.span), unicode::whitespace_tokens(c.span).size());
    EXPECT_EQ(span_designator_conflict(sentence, under, c.value), c.about);
    EXPECT_EQ(reference::span_designator_conflict(c.sentence, c.span, c.value), c.about);
  }
}

// A one-letter word after a number that no value writes after that number is no letter of it
// alone ('i' of 'building 3 i think'): where a word leads the number, the number is also a part
// without letters, which names the value without letters and not its siblings with letters; led
// by no word, the number keeps a letter that is no function word ('b' of '2 b or not', which
// would otherwise name 'Unit B' as a word), and one that is ('i' of '4 i think') is none. Where
// a value writes it, the letter is the number's, as before ('unit 4 b' beside 'Unit 4B').
TEST(ConflictTests, ALetterNoValueWritesAfterItsNumber) {
  const struct {
    const char* sentence;
    bool held;  // what every question of the sentence's reading answers
    const char* span;
    const char* value;
    bool conflict;
  } cases[] = {
      {"building 3 i think", false, "building 3", "building 3", false},
      {"building 3 i think", false, "building 3", "building 3a", true},
      {"building 3 i think", true, "building 3", "building 3", true},
      {"building 3 i think", true, "building 3 i", "building 3i", false},
      {"unit 4 b", true, "unit 4", "unit 4", true},
      {"unit 4 b", false, "unit 4", "unit 4", false},
      {"unit 4 b", false, "unit 4 b", "unit 4b", false},
      {"unit 4 b", false, "unit 4", "unit 4c", true},
      {"4 i think", false, "4", "4", false},
      {"4 i think", true, "4", "4", true},
      {"2 b or not", false, "b", "unit b", true},
      {"2 b or not", false, "2", "2 c", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sentence) + " / " + c.span + " / " + c.value);
    const bool held = c.held;
    const SentenceParts sentence(sentence_designators(
        c.sentence, [held](std::string_view, std::string_view, std::string_view) { return held; }));
    const std::vector<DesignatorOn> under = sentence.under_span(
        reference::span_starts(c.sentence, c.span), unicode::whitespace_tokens(c.span).size());
    EXPECT_EQ(span_designator_conflict(sentence, under, c.value), c.conflict);
  }
  // Without the question every such letter is its number's, as a whole query reads it.
  EXPECT_EQ(sentence_designators("building 3 i think"),
            sentence_designators("building 3 i think", [](std::string_view, std::string_view,
                                                          std::string_view) { return true; }));
}

// A value of several numbered parts against the parts a sentence writes under their own words:
// a part's word that leads another part of the value names none of its parts, unless the value
// writes it as a word; a number of the sentence's groups that the value writes, with their letters
// or none, under a word that holds none of them is theirs ('Tower 13 Level 2' for 'meet at gate 13
// level 2'); a part without letters is matched where its word leads its number; a group of parts
// without letters alone holds the values whose words hold it; a run goes on through the part that
// follows it there; a list goes on under its part's word.
TEST(ConflictTests, PartsUnderTheirOwnWords) {
  struct Case {
    const char* sentence;
    const char* span;
    const char* value;
    bool conflict;
  };
  const Case cases[] = {
      {"sect 4b and unit 4b", "sect 4b", "sector 4 partition 4b", true},
      {"sect 4b and unit 4b", "sect 4b", "sector 5 partition 4b", true},
      {"sect 4b and unit 4b", "sect 4b", "sector 4b", false},
      {"sect 4b and unit 4b", "sect 4b", "sector 4c partition 4b", true},
      // Written as a word, it names the part where the value's other words hold groups too; a
      // word that holds none ('partition' of 'sector 4b and unit 4b') writes a number of the
      // sentence's groups, which is theirs.
      {"sector 4b and partition 4b", "sector 4b", "sector 4 partition 4b", false},
      {"sector 4b and unit 4b", "sector 4b", "sector 4 partition 4b", true},
      {"flat 12a in block 6", "flat 12a in block 6", "block 5 flat 12a", true},
      {"flat 12a in block 6", "flat 12a in block 6", "block 6 flat 12a", false},
      {"flat 12 in block 6", "flat 12 in block 6", "block 5 flat 12", true},
      {"office 8 at terminal 3", "office 8 at terminal 3", "terminal 8", true},
      {"stall 7 of zone 10", "stall 7 of zone 10", "zone 7 stall 10", true},
      {"stall 7 of zone 10", "stall 7 of zone 10", "zone 10 stall 7", false},
      {"gate 4a in terminal 5", "gate 4a in terminal 5", "terminal 4 gate 4a", true},
      {"meet at gate 13 level 2", "level 2", "tower 13 level 2", true},
      {"where is apartment 4b", "apartment 4b", "building 4 apartment 4b", false},  // 4B, not 4
      {"building 4 apartment 4b", "4b", "4b", false},
      {"building 4 apartment 4b", "4b", "4c", true},
      {"where is block 7 tower 12c and blk 7 seat 3c", "blk 7 seat 3c", "block 7 seat 3c", false},
      {"where is block 7 tower 12c and blk 7 seat 3c", "block 7 tower 12c", "block 7 tower 12c",
       false},
      {"where is block 7 tower 12c and blk 7 seat 3c", "block 7 tower 12c", "block 7 tower 3c",
       true},
      {"dock 6 apartment 25c and dock 1 apartment 14c", "dock 6 apartment 25c",
       "dock 1 apartment 25c", true},
      {"dock 6 apartment 25c and dock 1 apartment 14c", "dock 6 apartment 25c",
       "dock 6 apartment 25c", false},
      {"building 2 units 4b and 7c", "7c", "building 2 unit 7c", false},
      {"building 2 units 4b and 7c", "7c", "building 3 unit 7c", true},
      {"booth 8 c 11b", "11b", "booth 11b", false},
      {"booth 8 c 11b", "11b", "gate 11b", true},
      {"stall 8b or 3a or 5d", "5d", "stall 5d", false},
      {"stall 8b or 3a or 5d", "5d", "pier 5d", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sentence) + " / " + c.span + " / " + c.value);
    const SentenceParts sentence(sentence_designators(c.sentence));
    const std::vector<DesignatorOn> under = sentence.under_span(
        reference::span_starts(c.sentence, c.span), unicode::whitespace_tokens(c.span).size());
    EXPECT_EQ(span_designator_conflict(sentence, under, c.value), c.conflict);
    EXPECT_EQ(reference::span_designator_conflict(c.sentence, c.span, c.value), c.conflict);
  }
}

// The parts a text writes, and whether a span's parts write a value whole: every numbered part
// of a value of two or more, each under a word that names its own, in either order.
TEST(ConflictTests, WrittenWhole) {
  const auto parts = [](std::string_view text) {
    std::vector<std::string> out;
    for (const WrittenPart& p : written_parts(text))
      out.push_back(p.word + "|" + p.number + "|" + p.letters);
    return out;
  };
  EXPECT_EQ(parts("block 6 flat 12a"), (std::vector<std::string>{"block|6|", "flat|12|a"}));
  EXPECT_EQ(parts("flat 12 a in block 06"), (std::vector<std::string>{"flat|12|a", "block|6|"}));
  EXPECT_EQ(parts("unit4b and 7 c"), (std::vector<std::string>{"unit|4|b", "|7|c"}));
  EXPECT_EQ(parts("is unit 4 abc"), (std::vector<std::string>{"unit|4|abc"}));
  EXPECT_EQ(parts("is unit 4 free"), (std::vector<std::string>{"unit|4|"}));  // a frequent word
  EXPECT_EQ(parts("room 101-a2 x"), (std::vector<std::string>{}));
  struct Case {
    const char* span;
    const char* value;
    bool whole;
  };
  const Case cases[] = {
      {"block 6 flat 12a", "block 6 flat 12a", true},
      {"flat 12a in block 6", "block 6 flat 12a", true},
      {"flat 12 a blk 6", "block 6 flat 12a", true},
      {"flats 12a of blocks 6", "block 6 flat 12a", true},
      {"flat 12a in block 5", "block 6 flat 12a", false},
      {"flat 12 in block 6", "block 6 flat 12a", false},
      {"flat 12a", "block 6 flat 12a", false},
      {"flat 12a in block 6", "flat 12a", false},  // one part
      {"4b 6", "4b 6", false},                     // parts led by no word
      {"tower 4 gate 4a", "terminal 4 gate 4a", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.span) + " / " + c.value);
    EXPECT_EQ(writes_whole(written_parts(c.span), written_parts(c.value)), c.whole);
  }
}

// The designators a span stands on, and by what, at every place its words stand: a span read
// once for all its places, overlapping or not, each designator listed once with the most it
// stands on, those it does not stand on left out.
TEST(ConflictTests, DesignatorsUnderASpan) {
  constexpr SpanOn kL = SpanOn::kLetter;
  constexpr SpanOn kW = SpanOn::kWordOrNumber;
  struct Case {
    const char* sentence;
    std::vector<std::size_t> starts;
    std::size_t length;
    std::vector<DesignatorOn> under;
  };
  // 'gate 12 b and bay 12 b': gate 12 b at tokens 0 to 2, bay 12 b at 4 to 6, bay sorted first.
  const Case cases[] = {
      {"gate 12 b and bay 12 b", {2}, 2, {{1, kL}}},
      {"gate 12 b and bay 12 b", {3}, 1, {}},
      {"gate 12 b and bay 12 b", {2, 6}, 1, {{0, kL}, {1, kL}}},
      {"gate 12 b and bay 12 b", {0, 1, 2}, 2, {{1, kW}}},
      {"gate 12 b and bay 12 b", {1}, 4, {{0, kW}, {1, kW}}},
      {"gate 12 b and bay 12 b", {}, 2, {}},
      {"gate 12 b and bay 12 b", {6}, 6, {{0, kL}}},  // cut at the text's end
      {"top 10 van rentals", {2}, 2, {}},
      {"room 4c c wing", {2}, 2, {}},
      {"no designator here", {0}, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentence);
    const std::vector<SentenceDesignator> sentence = sentence_designators(c.sentence);
    EXPECT_EQ(DesignatorPlaces(sentence).under_span(c.starts, c.length), c.under);
  }
  EXPECT_EQ(DesignatorPlaces().under_span(std::vector<std::size_t>{0}, 3),
            std::vector<DesignatorOn>());
}

// A span's answer holds what its words cover, not every numbered part of the sentence: one
// word of a sentence of thousands of parts stands on one of them, and a span that stands at
// every place of a repeated word gets one entry a place.
TEST(ConflictTests, DesignatorsUnderASpanCostWhatItCovers) {
  std::string text;
  constexpr std::size_t kParts = 3000;
  for (std::size_t k = 1; k <= kParts; ++k) text += "unit " + std::to_string(k) + "b and ";
  const std::vector<SentenceDesignator> sentence = sentence_designators(text);
  ASSERT_EQ(sentence.size(), kParts);
  const DesignatorPlaces places(sentence);
  // 'unit 7b and' stands at tokens 18 to 20 (three tokens a part): on its own part only.
  const std::vector<DesignatorOn> one = places.under_span(std::vector<std::size_t>{18}, 3);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(sentence[one[0].designator].number(), "7");
  EXPECT_EQ(one[0].on, SpanOn::kWordOrNumber);
  EXPECT_TRUE(places.under_span(std::vector<std::size_t>{20}, 1).empty());  // 'and'
  // 'unit' at each of its places stands on every part, once each.
  std::vector<std::size_t> every;
  for (std::size_t k = 0; k < kParts; ++k) every.push_back(3 * k);
  const std::vector<DesignatorOn> all = places.under_span(every, 1);
  ASSERT_EQ(all.size(), kParts);
  for (std::size_t i = 0; i < kParts; ++i) EXPECT_EQ(all[i].designator, i);
}

// A candidate's test reads the groups its own numbers, words and span name, not every part that
// shares its number: over sentences of 3,000 parts of one number, each test reads a group or
// two and a few readings of their parts, whatever the parts. Reading every part with the
// candidate's number, as the test once did, reads 3,000 or more here (a sentence of them took
// time with the square of its words). So did values of two numbers: walking every group of one
// number that the value matches only through the other ('2A 4C' over groups that each write '2a'
// and 4 with a letter of their own) read 11,540, and asking which groups write neither number
// (over groups of 2 or of 4) 1,500; and passing the groups of '2a' in their own order, where
// groups of '7b' stand between them, 3,000.
TEST(ConflictTests, ACandidateReadsWhatItNamesOfPartsSharingItsNumber) {
  constexpr std::size_t kParts = 3000;
  // Invented words of three to five letters, distinct.
  const auto word = [](std::size_t k) {
    std::string w;
    for (std::size_t n = 3 + k % 3; n > 0; --n, k /= 26) w += static_cast<char>('a' + k % 26);
    return w + "q";
  };
  struct Shape {
    const char* what;
    std::string sentence;
  };
  // Distinct letters: 'a' to 'z', then 'aa' to 'zz', then 'aaa' ...
  const auto letters = [](std::size_t k) {
    std::size_t length = 1;
    for (std::size_t count = 26; k >= count; count *= 26, ++length) k -= count;
    std::string l(length, 'a');
    for (std::size_t i = length; i > 0; --i, k /= 26) l[i - 1] = static_cast<char>('a' + k % 26);
    return l;
  };
  std::vector<Shape> shapes(13);
  shapes[0].what = "parts of words of their own";
  shapes[1].what = "one word after others";
  shapes[2].what = "numbers 1 to 120, letters a to d";
  shapes[3].what = "parts of their own words, and parts led by none";
  shapes[4].what = "one word, one number with many letters";
  shapes[5].what = "parts of words of their own, each with 'c' and letters of its own";
  shapes[6].what = "groups of their own words, each of '2a' and 4 with a letter";
  shapes[7].what = "groups of 2 or 4 with a letter, and 4 with two letters led by no word";
  shapes[8].what = "groups of '2a' and 4 with a letter, between groups of '7b'";
  shapes[9].what = "one part without letters before parts of words of their own";
  shapes[10].what = "one number, after it words of three letters read as letters or none";
  shapes[11].what = "parts without letters alone, and one with letters";
  shapes[12].what = "parts of six abbreviations of one word, one number with many letters";
  // Six words that abbreviate 'apartment'.
  const std::string kShortened[] = {"apt", "aprt", "apmt", "apartmnt", "aptmt", "apar"};
  shapes[11].sentence = "gate 4b ";
  for (std::size_t k = 0; k < kParts; ++k) {
    const char letter = static_cast<char>('a' + k % 26);
    shapes[0].sentence += word(k) + " 4b and ";
    shapes[1].sentence += word(k) + " unit 4b and ";
    shapes[2].sentence += word(k) + " " + std::to_string(1 + k % 120) + "abcd"[k % 4] + " ";
    // 'in' before '4c': after 'and' it would continue the list of the part before it.
    shapes[3].sentence += word(k) + (k % 2 == 0 ? " 4b and " : " 7 in 4c and ");
    shapes[4].sentence += "unit 4" + letters(k) + " ";
    shapes[5].sentence += word(k) + " 4c and " + word(k) + " 4" + letters(k) + " ";
    shapes[6].sentence += word(k) + " 2a " + word(k) + " 4" + letter + " ";
    shapes[7].sentence += word(k) + (k % 2 == 0 ? " 2" : " 4") + letters(k * 7 % 26) + " ";
    if (k % 25 == 0) shapes[7].sentence += "in 4" + letters(26 + k % 676) + " ";
    shapes[8].sentence += word(k) + " 2a " + word(k) + " 4" + letter + " " + word(k) + "z 7b ";
    shapes[9].sentence += "building 2 " + word(k) + " 4" + letter + " ";
    shapes[10].sentence += "unit 4 " + letters(676 + k) + " ";
    shapes[11].sentence += "unit " + std::to_string(k + 1) + " and ";
    shapes[12].sentence += kShortened[k % 6] + " 4" + letters(k) + " ";
  }
  struct Case {
    std::size_t shape;
    const char* value;
    bool conflict;
  };
  const Case cases[] = {
      {0, "unit 4b", true},  // judged and not matched by the first group
      {0, "4b", false},      // matched by every group: their letters, led by no word
      {0, "4c", true},
      {0, "building 2 unit 4b", true},
      {0, "aaaq 4b", false},  // holds its own group alone
      {0, "aaaq 4c", true},
      {1, "unit 4b", false},  // the one group, held and matched
      {1, "unit 4c", true},
      {1, "block units 4b", false},   // its plural leads 4b: 'unit' abbreviates 'units'
      {1, "block units b 4b", true},  // holds the group by its plural, matches none of it
      {1, "aaaqunit4b", false},       // matches one reading of 3,000 ('aaaq unit 4b')
      {1, "suite 4b", true},
      {1, "4b", false},
      {2, "unit 4b", true},
      {2, "4b", true},  // numbers 4 with other letters judge it
      {2, "aaaq 1a", false},
      {3, "4b", false},  // '4c', led by no word, judges it in every group, and each matches
      {3, "4c", false},  // matches '4c' in every group
      {3, "unit 4b", true},
      // One group that writes 4 with 3,000 letters: a value's own letters are looked up.
      {4, "4c", false},
      {4, "4zz", false},
      {4, "unit 4zz", false},
      {4, "suite 4c", true},
      {4, "unit 4b 4zz", false},
      // 3,000 groups that each write '4c' and letters of their own: one run of groups matched
      // through '4c' is passed over whole; a value that holds no group and writes, led by no
      // word, the number and letters of one group is named by it and held to no other.
      {5, "4c", false},
      {5, "4zz", false},
      {5, "unit 4c", true},
      // Every group matched through '2a' and judged through 4: passed over in one run.
      {6, "2a 4c", false},
      {6, "2 a 4c", false},
      {6, "2a unit 4c", false},
      {6, "2a 4c 7b", false},
      {6, "2b 4c", true},
      {6, "unit 2a 4c", true},
      {6, "4c", false},  // named by the groups that write '4c', held to no other
      // Judged in every group by the parts led by no word; none that writes 2 or 4 matches.
      {7, "apartment 2 pavilion 4k", true},
      {7, "2h 4o", true},
      {7, "2 4", true},
      {7, "unit 4aa 2h", false},  // matches a part led by no word, and so every group
      {7, "aaaq 2a", false},
      // The groups of '2a' stand side by side in the order of groups, not between those of '7b'.
      {8, "2a 4c", false},
      {8, "2a 4c 7b", false},
      {8, "2a 4c 7c", true},
      // One part without letters that 3,000 parts follow in runs: a value that writes it and
      // another number must hold and match one of them, looked up among the groups it holds.
      {9, "building 2", false},
      {9, "building 2 suite 9", true},
      {9, "building 2 aaaq 4a", false},
      {9, "building 2 aaaq 4b", true},
      {9, "building 3 aaaq 4a", true},
      // Unit 4 written bare beside 3,000 words after it read as letters or none.
      {10, "unit 4", false},
      {10, "unit 4b", true},
      {10, "unit 4abc", false},
      {10, "unit 5", true},
      // Parts without letters alone judge nothing and hold nothing.
      {11, "unit 7", false},
      {11, "unit 4b", true},  // judged by 'gate 4b' through its 4
      {11, "gate 4b", false},
      // A value's word holds the groups of six words that abbreviate it, as one.
      {12, "apartment 4zz", false},
      {12, "apartment 5c", true},
      {12, "apartments 4c", false},
  };
  for (const Case& c : cases) {
    const Shape& shape = shapes[c.shape];
    SCOPED_TRACE(std::string(shape.what) + " / " + c.value);
    const SentenceParts sentence(sentence_designators(shape.sentence));
    ASSERT_GE(sentence.designators().size(), kParts / 30);
    const std::vector<DesignatorOn> under =
        sentence.under_span(reference::span_starts(shape.sentence, c.value),
                            unicode::whitespace_tokens(c.value).size());
    std::size_t reads = 0;
    EXPECT_EQ(detail::span_designator_conflict(sentence, under,
                                               EvidenceText(c.value, EvidenceParts::kAll), reads),
              c.conflict);
    // At most 38: 'apartment 4zz' holds the six groups of shape 12 through its one word and
    // reads each for its own few letters until the one that writes 'zz' (a group's letters once
    // matched any value whose letter words ended in them, 'apt 4s' 'Apartments 4C').
    EXPECT_LE(reads, 40u);
  }
}

}  // namespace
}  // namespace vk
