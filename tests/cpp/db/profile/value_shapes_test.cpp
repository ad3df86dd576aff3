/*
 * Tests the one-value shape predicates of profiling: boolean, numeric, temporal, code, contact and
 * known-location shapes. Each runs over a table of texts through expect_all, which reports the
 * quoted text of any row that disagrees. The year-month-day check with a given separator is tested
 * directly as well. The rows mark the borders of each shape: sizes, number ranges, and which
 * characters before, inside or after a value are tolerated.
 */
#include "db/profile/value_shapes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cpp/db/profile/text_cases.hpp"

namespace vk::db {
namespace {

using testing::expect_all;

// Only one token of a fixed set of yes/no forms counts, with case, outer spaces and punctuation
// ignored; "0" counts but "2" does not, and "on" and "off" are not in the set.
TEST(ValueShapes, BooleanLike) {
  expect_all(is_boolean_like_value, {{"Yes", true},
                                     {" TRUE ", true},
                                     {"N", true},
                                     {"0", true},
                                     {"f.", true},  // punctuation normalises away
                                     {"2", false},
                                     {"on", false},
                                     {"off", false},
                                     {"yes no", false},
                                     {"", false}});
}

// A value counts only if it reads as a finite double: 1e-400 underflows to zero and passes, while
// 1.7976931348623159e308 rounds past the largest double and fails. A currency sign in front, one
// pair of parentheses and one percent sign are tolerated; hex, spaces between digits, doubled "%"
// or parentheses, and a sign before the currency sign are not.
TEST(ValueShapes, NumericLike) {
  expect_all(is_numeric_like_value, {
                                        {"1,234.50", true},
                                        {"(12)", true},
                                        {"12 %", true},
                                        {"$ 5", true},
                                        {"\u20AC3", true},
                                        {"\u00A3 1,000", true},
                                        {"\u00A57", true},
                                        {"-0.5", true},
                                        {"1e3", true},
                                        {"+7", true},
                                        {"1.", true},
                                        {".5", true},
                                        {"( 12.5% )", true},
                                        {"1e-400", true},  // underflows to zero: finite
                                        {"1.7976931348623158e308", true},
                                        {"12-34", false},
                                        {"-$5", false},
                                        {"inf", false},
                                        {"NaN", false},
                                        {"1e400", false},
                                        {"1.7976931348623159e308", false},  // rounds to infinity
                                        {"$", false},
                                        {"()", false},
                                        {".", false},
                                        {"1e", false},
                                        {"0x1A", false},
                                        {"1 000", false},
                                        {"5%%", false},
                                        {"((5))", false},
                                        {",,5", true},  // commas go anywhere, leading ones too
                                        {",.5", true},
                                        {",", false},
                                        {",a5", false},
                                        {"", false},
                                    });
}

// The rows show years from 1800 to 2199 (2200 and +999 fail), months 1 to 12 and days 1 to 31,
// each part read as a plain integer, and exactly three non-empty parts joined by the separator
// passed in.
TEST(ValueShapes, YmdDate) {
  EXPECT_TRUE(is_ymd_date("2024-01-05", '-'));
  EXPECT_TRUE(is_ymd_date("2199-+12-0031", '-'));  // small numbers: "+" and leading zeros
  EXPECT_TRUE(is_ymd_date("1800-2-31", '-'));      // month lengths are not checked
  EXPECT_FALSE(is_ymd_date("2024-01-05", '/'));
  EXPECT_FALSE(is_ymd_date("2200-01-05", '-'));
  EXPECT_FALSE(is_ymd_date("+999-01-05", '-'));
  EXPECT_FALSE(is_ymd_date("2024-00-05", '-'));
  EXPECT_FALSE(is_ymd_date("2024-01-32", '-'));
  EXPECT_FALSE(is_ymd_date("2024-01-05-", '-'));
  EXPECT_FALSE(is_ymd_date("2024-01-", '-'));
  // A space inside a part is not skipped, so "1 " is no month.
  EXPECT_FALSE(is_ymd_date("2024-1 -5", '-'));
}

// A date is read from the start of the text, year first with "-" or "/", or month first with "/"
// and a four-digit year; text before the date fails it, while what follows white space or "T" is
// not read. Day-first order (13/1/2024) and two-digit years fail.
TEST(ValueShapes, TemporalLike) {
  expect_all(is_temporal_like_value, {
                                         {"2024-01-05", true},
                                         {"2024/1/5", true},
                                         {"2024-01-05T10:00:00", true},
                                         {"2024-01-05 10:00", true},
                                         {"1/5/2024", true},
                                         {" 12/31/1999 ", true},
                                         {"2024-02-31 as text", true},
                                         {"05-01-2024", false},
                                         {"2024-13-01", false},
                                         {"1799-01-01", false},
                                         {"2024-01-05 Tuesday", false},  // "T" cuts the date
                                         {"13/1/2024", false},
                                         {"1/5/24", false},
                                         {"+1/+5/2024", true},  // months and days may carry "+"
                                         {"2024-01-05\u00a0noon", true},  // any White_Space ends it
                                         {"x2024-01-05", false},
                                         {"", false},
                                     });
}

// Capitals alone pass up to 8 bytes and fail at 9; with a digit, or letters and digits joined by
// "-" or "_", longer values pass and lower case is allowed, as 31 capitals and a digit show.
// Non-ASCII capitals count as capitals; lower-case words, mixed case and bare digits fail.
TEST(ValueShapes, CodeLike) {
  expect_all(is_code_like_value, {
                                     {"USA", true},
                                     {"A1", true},
                                     {"AB-12", true},
                                     {"X_9", true},
                                     {"ab-12", true},
                                     {"12-345", true},
                                     {"ABCDEFGH", true},   // 8 bytes, capitals only
                                     {"\u00C9TAT", true},  // capitals, none a to z
                                     {"abc", false},
                                     {"Hello", false},
                                     {"12345", false},
                                     {"ABCDEFGHI", false},   // 9 bytes, no digit
                                     {"ABCDEFGHIJ", false},  // 10 bytes, no digit
                                     {"\u00E9t\u00E9", false},
                                     {std::string(33, 'A'), false},
                                     {std::string(31, 'A') + "1", true},
                                     {"", false},
                                 });
}

TEST(ValueShapes, ContactLike) {
  expect_all(is_contact_like,
             {
                 {"jane.doe@mail.example.com", true},
                 {"@example.com", false},
                 {"jane@localhost", false},
                 {"jane@example..com", false},
                 {"jane@exa_mple.com", false},
                 {"jane@x.com@y", false},  // the part after the first "@" is examined
                 {"HTTPS://Acme.com", true},
                 {"Www.acme.com", true},
                 {"ftp://files", true},
                 {"(555) 123-4567", true},
                 {"555-123-4567", true},
                 {"1-800-555-0199", true},
                 {"+44 20 7946 0958", true},
                 {"123456", false},             // 6 digits
                 {"12345678901234567", false},  // 17 digits
                 {"2024-01-05", false},
                 {"01/05/2024", false},
                 {"12/34/5678", false},
                 {"192.168.0.1", true},
                 {"010.001.000.255", true},
                 {"1.2.3.256", false},
                 {"1.2.3", false},
                 {"12:30:45", true},
                 {"ab:cd:ef:01:23:45", true},
                 {"fe80::1:2", true},
                 {"10:30", false},
                 {"123e4567-e89b-12d3-a456-426614174000", true},
                 {"123e4567-e89b-12d3-a456", false},             // four groups, 23 characters
                 {"123e4567-e89b-12d3-a456-42661417400", true},  // no UUID, but a long token
                 {"ghp4Zx9Qk2LmN8pR7sT1uV3wY5", true},
                 {"abcdefghijklmnopqrstuvwx", false},  // no digit
                 {"abc def ghi 123 jkl mno pqr", false},
                 {"Acme Corp", false},
                 {"", false},
             });
}

// Whole texts are matched against a fixed list of places and codes, with case and the dots of
// "U.S.A." not stopping a match; a prefix such as "texa" fails, and so do names outside the list
// such as "Paris" and "Canada".
TEST(ValueShapes, KnownLocation) {
  expect_all(is_known_location, {
                                    {"TX", true},
                                    {"Texas", true},
                                    {"M\u00E9xico", true},
                                    {"Viet Nam", true},
                                    {"the Netherlands", true},
                                    {"U.S.A.", true},
                                    {"People's Republic of China", true},
                                    {"Qu\u00E9bec", true},
                                    {"united kingdom of great britain and northern ireland", true},
                                    {"ab", true},  // first entry
                                    {"Paris", false},
                                    {"Canada", false},
                                    {"texa", false},
                                    {"", false},
                                });
}

}  // namespace
}  // namespace vk::db
