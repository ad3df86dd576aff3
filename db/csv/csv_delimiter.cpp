/*
 * Chooses a CSV file's delimiter and opens the file with it. open_csv_file checks the delimiter
 * text and opens the file. In "auto" mode it reads the file's head, which sample_records cuts into
 * quote-aware records. Each candidate then gets a DelimiterScore from score_csv_delimiter, and the
 * highest score wins.
 */
#include "db/csv/csv_delimiter.hpp"

#include <map>

#include "core/normalize/trim.hpp"
#include "db/base/file_io.hpp"

namespace vk::db {
namespace {

// Preference is the last member compared, so it only breaks ties in the three counts.
std::uint64_t preference_of(char delimiter) {
  switch (delimiter) {
    case ',':
      return 4;
    case '\t':
      return 3;
    case '|':
      return 2;
    case ';':
      return 1;
    default:
      return 0;
  }
}

bool is_blank_byte(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Cuts the window into at most kSniffMaxRecords records, quote-aware; blank records dropped.
std::vector<std::string> sample_records(std::string_view window) {
  std::vector<std::string> records;
  std::string buffer;
  bool quoted = false;
  // A record is kept only if it has a byte that is not blank. The quote state resets at every
  // record end.
  auto end_record = [&] {
    for (char c : buffer) {
      if (!is_blank_byte(c)) {
        records.push_back(buffer);
        break;
      }
    }
    buffer.clear();
    quoted = false;
  };
  std::size_t i = 0;
  const std::size_t n = window.size();
  while (i < n) {
    // The cap is checked before each byte, so input after the 32nd record is never read.
    if (records.size() == kSniffMaxRecords) return records;
    const char c = window[i];
    if (c == '"') {
      // A doubled quote inside quotes is kept as both bytes and leaves the quote state unchanged,
      // so the scorer sees the same pair.
      if (quoted && i + 1 < n && window[i + 1] == '"') {
        buffer.append("\"\"");
        i += 2;
        continue;
      }
      buffer.push_back(c);
      quoted = !quoted;
    } else if ((c == '\r' || c == '\n') && !quoted) {
      end_record();
      // A CR followed by LF ends one record, not two.
      if (c == '\r' && i + 1 < n && window[i + 1] == '\n') ++i;
    } else {
      buffer.push_back(c);
    }
    ++i;
  }
  // This keeps a final record that has no line end, unless the cap is already full.
  if (records.size() < kSniffMaxRecords) end_record();
  return records;
}

// "auto" in any mix of ASCII upper and lower case.
bool is_auto(std::string_view text) {
  if (text.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != "auto"[i]) return false;
  }
  return true;
}

}  // namespace

DelimiterScore score_csv_delimiter(const std::vector<std::string>& records, char delimiter) {
  DelimiterScore score;
  score.preference = preference_of(delimiter);
  // The map records, for each field count, how many records have that many fields.
  std::map<std::uint64_t, std::uint64_t> frequency;  // field count -> records
  for (const std::string& record : records) {
    std::uint64_t count = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < record.size(); ++i) {
      const char c = record[i];
      if (c == '"') {
        if (quoted && i + 1 < record.size() && record[i + 1] == '"') {
          ++i;
        } else {
          quoted = !quoted;
        }
      } else if (c == delimiter && !quoted) {
        ++count;
      }
    }
    score.delimiter_count += count;
    if (count > 0) ++score.records_with_delimiter;
    ++frequency[count + 1];
  }
  for (const auto& [fields, n] : frequency)
    if (fields >= 2 && n > score.consistent_records) score.consistent_records = n;
  return score;
}

char sniff_csv_delimiter(std::string_view head) {
  const std::vector<std::string> records =
      sample_records(head.substr(0, std::min(head.size(), kSniffWindowBytes)));
  if (records.empty()) return ',';
  constexpr char kCandidates[] = {',', '\t', '|', ';'};
  char best = kCandidates[0];
  DelimiterScore best_score = score_csv_delimiter(records, best);
  for (std::size_t k = 1; k < std::size(kCandidates); ++k) {
    const DelimiterScore s = score_csv_delimiter(records, kCandidates[k]);
    // The candidates' preferences all differ, so two scores never tie fully. When the three counts
    // are equal, the earlier candidate wins through its higher preference.
    if (!(best_score > s)) {
      best = kCandidates[k];
      best_score = s;
    }
  }
  // If no candidate occurs outside quotes in any record, the result is ",".
  return best_score.records_with_delimiter == 0 ? ',' : best;
}

ArgumentResult<CsvFile> open_csv_file(const std::string& path, std::string_view delimiter) {
  const bool detect = is_auto(trim_white_space(delimiter));
  // Only the "auto" test trims the text. The length test does not, so a lone space or TAB is
  // accepted as a delimiter.
  if (!detect && delimiter.size() != 1) {
    return ArgumentError{"delimiter must be exactly one UTF-8 byte"};
  }
  CsvFile csv{ReadOnlyFile::open(path), detect ? ',' : delimiter[0]};
  if (detect) {
    // Detection needs the file's bytes, so in "auto" mode an open or read failure becomes the
    // argument error here instead of being left in file.
    if (!csv.file.has_value()) return ArgumentError{csv.file.error().message()};
    Result<std::string> head = csv.file->read_head(kSniffWindowBytes);
    if (!head.has_value()) return ArgumentError{head.error().message()};
    csv.delimiter = sniff_csv_delimiter(head.value());
  }
  return csv;
}

}  // namespace vk::db
