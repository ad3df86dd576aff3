// db/csv/csv_reader.hpp
//
// The project's one CSV reader, shared by EntityResolver.from_csv and the CSV table source.
//
// Format read:
//   - one delimiter byte; the double quote quotes a field, which may then hold delimiters and
//     line breaks; two double quotes inside a quoted field stand for one. No escape or comment
//     character; fields are not trimmed.
//   - CR, LF or CR LF ends a record. A line terminator where a record would start is skipped,
//     so an empty line yields no record; a line of spaces is a record with one field.
//   - A UTF-8 byte-order mark at the very start of the file is skipped.
//   - Strict field count: every record must have as many fields as the first record read (the
//     header record included); another count is a read failure.
//   - Every field must be valid UTF-8; a record that is not is a read failure.
//   - Lenient where the format leaves things open: a double quote inside an unquoted field is
//     an ordinary byte; bytes after a closing quote are appended to the field as they stand; a
//     quoted field left open at the end of the file ends there.
//
// Positions in messages: `record` counts records read from 0 (the header record is record 0),
// `line` counts lines from 1 and `byte` is the offset of the record's first byte in the file.
//
// The reader reads an open file (file_io.hpp) from its start by position, so several readers,
// one after another or at once, can read one file without opening it again.
//
// Cost: the file is read through an 8192-byte buffer; only the current record is held, its
// fields back to back in one buffer that is reused from record to record. Bytes between
// delimiters, quotes and line breaks are copied as whole runs, and only a record holding a byte
// of 0x80 or more goes through UTF-8 validation. tests/cpp/db/csv compares this reader with the
// plain byte-at-a-time reference in tests/cpp/reference/csv_reader.hpp.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.hpp"
#include "db/base/db_error.hpp"
#include "db/base/file_io.hpp"

namespace vk::db {

template <class T>
using CsvResult = BasicResult<T, CsvError>;

class CsvReader {
 public:
  static constexpr std::size_t kBufferSize = 8192;

  // Reads `file` from its start; the file must outlive the reader.
  CsvReader(const ReadOnlyFile& file, char delimiter);

  CsvReader(CsvReader&& other) noexcept = default;
  CsvReader& operator=(CsvReader&& other) noexcept = default;
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  // Reads the next record. Returns false at the end of the file. The record's fields are then
  // field(0) to field(field_count() - 1), valid until the next read.
  CsvResult<bool> read_record();
  std::size_t field_count() const noexcept { return ends_.size(); }
  std::string_view field(std::size_t i) const noexcept {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(record_).substr(begin, ends_[i] - begin);
  }

  // Reads the next record into `fields` (replacing their contents). False at the end.
  CsvResult<bool> next_record(std::vector<std::string>& fields);

 private:
  // Refills the buffer; false at the end of the file or on an I/O failure (kept in io_error_).
  bool fill();
  int get() {
    if (pos_ == len_ && !fill()) return -1;
    return buf_[pos_++];
  }
  int peek() {
    if (pos_ == len_ && !fill()) return -1;
    return buf_[pos_];
  }
  // The end of the run of ordinary bytes (not special outside quotes) that starts at `p`.
  const unsigned char* skip_ordinary(const unsigned char* p, const unsigned char* end,
                                     unsigned char& seen) const;
  // Consumes a line terminator (CR, LF or CR LF) whose first byte `c` was just read.
  void end_line(int c);
  CsvResult<bool> finish_record(std::uint64_t record_line, std::uint64_t record_byte,
                                bool maybe_non_ascii);

  const ReadOnlyFile* file_;
  std::uint64_t file_offset_ = 0;  // where the next fill reads
  char delimiter_;
  std::unique_ptr<unsigned char[]> buf_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  std::optional<std::string> io_error_;  // the text of a failed read
  bool started_ = false;
  std::array<bool, 256> special_{};  // bytes that end a run outside quotes
  std::uint64_t offset_ = 0;         // bytes consumed so far
  std::uint64_t line_ =
      1;  // line of the next byte (LF counts lines; a lone CR ending a record too)
  std::uint64_t records_ = 0;  // records returned so far
  std::size_t expected_fields_ = 0;
  std::string record_;             // the current record's field bytes, back to back
  std::vector<std::size_t> ends_;  // end of each field in record_
};

}  // namespace vk::db
