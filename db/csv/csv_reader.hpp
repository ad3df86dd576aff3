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
// The file is read through an 8192-byte buffer; only the current record is held in memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.hpp"
#include "db/base/db_error.hpp"

namespace vk::db {

template <class T>
using CsvResult = BasicResult<T, CsvError>;

class CsvReader {
 public:
  static constexpr std::size_t kBufferSize = 8192;

  // Opens the file at `path` (raw file-system bytes). Fails with the operating system's text,
  // or "file name contained an unexpected NUL byte".
  static CsvResult<CsvReader> open(const std::string& path, char delimiter);

  CsvReader(CsvReader&& other) noexcept;
  CsvReader& operator=(CsvReader&& other) noexcept;
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;
  ~CsvReader();

  // Reads the next record into `fields` (cleared first). Returns false at the end of the file.
  CsvResult<bool> next_record(std::vector<std::string>& fields);

 private:
  CsvReader(int fd, char delimiter) : fd_(fd), delimiter_(delimiter) {}

  // Next byte of the file, or -1 at its end; an I/O failure is kept in io_errno_.
  int get() {
    if (pos_ < len_) return static_cast<unsigned char>(buf_[pos_++]);
    return refill();
  }
  int peek() {
    if (pos_ < len_) return static_cast<unsigned char>(buf_[pos_]);
    const int c = refill();
    if (c >= 0) --pos_;
    return c;
  }
  int refill();
  void consumed(int c) {
    ++offset_;
    if (c == '\n') ++line_;
  }
  // Consumes a line terminator (CR, LF or CR LF) whose first byte `c` was just read.
  void end_line(int c) {
    consumed(c);
    if (c == '\r') {
      if (peek() == '\n') {
        consumed(get());
      } else {
        ++line_;
      }
    }
  }

  int fd_ = -1;
  char delimiter_;
  char buf_[kBufferSize];
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  int io_errno_ = 0;
  bool started_ = false;
  std::uint64_t offset_ = 0;   // bytes consumed so far
  std::uint64_t line_ = 1;     // line of the next byte (LF counts lines; a lone CR too)
  std::uint64_t records_ = 0;  // records returned so far
  std::size_t expected_fields_ = 0;
};

}  // namespace vk::db
