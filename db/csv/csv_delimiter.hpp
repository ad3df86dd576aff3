// db/csv/csv_delimiter.hpp
//
// Detection of a CSV file's delimiter from the start of the file. The sniffer cuts at most the
// first 65536 bytes into at most 32 records (quote-aware) and scores the candidates ",", TAB,
// "|" and ";" on them; it never fails and falls back to "," when nothing decides.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/argument_error.hpp"
#include "db/base/file_io.hpp"

namespace vk::db {

inline constexpr std::size_t kSniffWindowBytes = 65536;
inline constexpr std::size_t kSniffMaxRecords = 32;

// Compared member by member in this order; greater is better.
struct DelimiterScore {
  std::uint64_t consistent_records = 0;      // most records sharing one field count >= 2
  std::uint64_t records_with_delimiter = 0;  // records with the delimiter outside quotes
  std::uint64_t delimiter_count = 0;         // occurrences outside quotes, all records
  std::uint64_t preference = 0;              // 4 ",", 3 TAB, 2 "|", 1 ";", 0 otherwise

  friend auto operator<=>(const DelimiterScore&, const DelimiterScore&) = default;
};

DelimiterScore score_csv_delimiter(const std::vector<std::string>& records, char delimiter);

// `head` is the start of the file; only its first 65536 bytes are looked at.
char sniff_csv_delimiter(std::string_view head);

// A caller's CSV file, opened once for every read of it, and its delimiter byte.
struct CsvFile {
  Result<ReadOnlyFile> file;  // the open file, or why it could not be opened
  char delimiter = ',';
};

// The delimiter text is checked first: "auto" (trimmed, any ASCII case) or, untrimmed, exactly
// one byte ("delimiter must be exactly one UTF-8 byte"), so a single space or TAB is a delimiter
// too. Then the file at `path` (raw file-system bytes) is opened (ReadOnlyFile::open). With
// "auto" the delimiter is detected from its first 65536 bytes, and a file that cannot be opened
// or read fails with the io error's display text ("io error: ..."); with a given delimiter an
// open failure is left in `file` for the caller to word.
ArgumentResult<CsvFile> open_csv_file(const std::string& path, std::string_view delimiter);

}  // namespace vk::db
