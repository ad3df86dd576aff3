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

// The delimiter byte of a CSV file from the caller's delimiter text: "auto" (trimmed, any ASCII
// case) detects it from the file's first 65536 bytes (the io error's display text, "io error:
// ...", when the file cannot be read); otherwise the untrimmed text must be exactly one byte
// ("delimiter must be exactly one UTF-8 byte"), so a single space or TAB is a delimiter too.
// `path` is the file's raw file-system bytes.
ArgumentResult<char> resolve_csv_delimiter(const std::string& path, std::string_view delimiter);

}  // namespace vk::db
