// The reader against the plain byte-at-a-time reference on many random texts: same records,
// same failure texts (with their positions), whatever the buffer boundaries.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "db/csv/csv_reader.hpp"
#include "tests/cpp/db/csv/csv_test_util.hpp"
#include "tests/cpp/reference/csv_reader.hpp"

namespace vk::db {
namespace {

// Writes `text` to a new file (truncating one in place makes ext4 flush it to disk on close)
// and reads it back with the reader.
reference::CsvOutcome read_file(const std::string& text, char delimiter) {
  static const testing::TempFile dir("");
  static int serial = 0;
  const std::string path = dir.dir() + "/" + std::to_string(++serial) + ".csv";
  std::ofstream(path, std::ios::binary) << text;
  struct Remove {
    const std::string& path;
    ~Remove() { std::remove(path.c_str()); }
  } remove{path};
  reference::CsvOutcome out;
  const ReadOnlyFile opened = testing::open_file(path);
  CsvReader reader(opened, delimiter);
  std::vector<std::string> fields;
  for (;;) {
    auto more = reader.next_record(fields);
    if (!more) {
      out.error = more.error().text;
      return out;
    }
    if (!*more) return out;
    out.records.push_back(fields);
  }
}

// Texts from pieces that exercise every rule: delimiters, quotes (doubled, opening, inside
// fields), CR, LF, CR LF, blank lines, spaces, multi-byte and invalid UTF-8, a leading BOM.
std::string random_text(std::mt19937& rng, std::size_t pieces) {
  static const std::vector<std::string> kPieces = {
      "a",  "bc",   "xyz", ",",  ",",      ";",      "\"",   "\"\"",     "\n",         "\n",
      "\r", "\r\n", " ",   "\t", "\u00e9", "\u4e2d", "\xff", "\xe2\x82", "0123456789", ""};
  std::uniform_int_distribution<std::size_t> pick(0, kPieces.size() - 1);
  std::string text = rng() % 8 == 0 ? "\xEF\xBB\xBF" : "";
  for (std::size_t i = 0; i < pieces; ++i) text += kPieces[pick(rng)];
  return text;
}

TEST(CsvReaderReference, SameRecordsAndFailuresAsTheReference) {
  std::mt19937 rng(20261214);
  for (int i = 0; i < 3000; ++i) {
    // Mostly short texts; some long enough to cross the 8192-byte buffer several times.
    const std::size_t pieces = i % 50 == 0 ? 12000 : rng() % 40;
    const std::string text = random_text(rng, pieces);
    const char delimiter = ",;\t\""[rng() % 4];
    const reference::CsvOutcome expected = reference::CsvReader::read_all(text, delimiter);
    const reference::CsvOutcome got = read_file(text, delimiter);
    ASSERT_EQ(got.records, expected.records) << "text #" << i;
    ASSERT_EQ(got.error, expected.error) << "text #" << i;
  }
}

// Consistent records of many fields, so that most texts read to the end.
TEST(CsvReaderReference, WellFormedFilesAcrossTheBuffer) {
  std::mt19937 rng(7);
  for (int i = 0; i < 40; ++i) {
    std::string text;
    const int fields = 1 + static_cast<int>(rng() % 6);
    for (int r = 0; r < 2000; ++r) {
      for (int f = 0; f < fields; ++f) {
        if (f > 0) text += ',';
        switch (rng() % 5) {
          case 0:
            text += "\"q,\"\"" + std::to_string(rng() % 1000) + "\n\"";
            break;
          case 1:
            text += " \u00e9t\u00e9 ";
            break;
          case 2:
            break;
          default:
            text += std::string(rng() % 30, 'a' + static_cast<char>(rng() % 26));
        }
      }
      text += rng() % 3 == 0 ? "\r\n" : "\n";
    }
    const reference::CsvOutcome expected = reference::CsvReader::read_all(text, ',');
    const reference::CsvOutcome got = read_file(text, ',');
    ASSERT_EQ(got.error, expected.error) << "file #" << i;
    ASSERT_EQ(got.records, expected.records) << "file #" << i;
  }
}

}  // namespace
}  // namespace vk::db
