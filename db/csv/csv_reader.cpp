#include "db/csv/csv_reader.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "core/base/utf8.hpp"
#include "db/base/file_io.hpp"
#include "db/base/os_error.hpp"

namespace vk::db {

CsvResult<CsvReader> CsvReader::open(const std::string& path, char delimiter) {
  Result<int> fd = open_for_reading(path);
  if (!fd.has_value()) return CsvError{fd.error().detail()};
  return CsvReader(fd.value(), delimiter);
}

CsvReader::CsvReader(CsvReader&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      delimiter_(other.delimiter_),
      pos_(other.pos_),
      len_(other.len_),
      io_errno_(other.io_errno_),
      started_(other.started_),
      offset_(other.offset_),
      line_(other.line_),
      records_(other.records_),
      expected_fields_(other.expected_fields_) {
  std::memcpy(buf_, other.buf_, len_);
}

CsvReader& CsvReader::operator=(CsvReader&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    delimiter_ = other.delimiter_;
    pos_ = other.pos_;
    len_ = other.len_;
    std::memcpy(buf_, other.buf_, len_);
    io_errno_ = other.io_errno_;
    started_ = other.started_;
    offset_ = other.offset_;
    line_ = other.line_;
    records_ = other.records_;
    expected_fields_ = other.expected_fields_;
  }
  return *this;
}

CsvReader::~CsvReader() {
  if (fd_ >= 0) ::close(fd_);
}

int CsvReader::refill() {
  if (fd_ < 0 || io_errno_ != 0) return -1;
  for (;;) {
    const ssize_t n = ::read(fd_, buf_, kBufferSize);
    if (n > 0) {
      len_ = static_cast<std::size_t>(n);
      pos_ = 1;
      return static_cast<unsigned char>(buf_[0]);
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) io_errno_ = errno;
    len_ = pos_ = 0;
    return -1;
  }
}

namespace {

std::string position_text(std::uint64_t record, std::uint64_t line, std::uint64_t byte) {
  return "CSV error: record " + std::to_string(record) + " (line: " + std::to_string(line) +
         ", byte: " + std::to_string(byte) + "): ";
}

}  // namespace

CsvResult<bool> CsvReader::next_record(std::vector<std::string>& fields) {
  fields.clear();
  if (!started_) {
    started_ = true;
    // Skip a UTF-8 byte-order mark at the very start of the file.
    if (peek() >= 0 && len_ >= 3 && std::memcmp(buf_, "\xEF\xBB\xBF", 3) == 0) {
      pos_ = 3;
      offset_ = 3;
    }
  }

  // Skip line terminators where a record would start.
  int c = peek();
  while (c == '\r' || c == '\n') {
    end_line(get());
    c = peek();
  }
  if (c < 0) {
    if (io_errno_ != 0) return CsvError{os_error_text(io_errno_)};
    return false;
  }

  const std::uint64_t record_line = line_;
  const std::uint64_t record_byte = offset_;
  fields.emplace_back();
  bool quoted = false;
  for (;;) {
    c = get();
    if (c < 0) break;
    std::string& field = fields.back();
    if (quoted) {
      consumed(c);
      if (c == '"') {
        if (peek() == '"') {
          consumed(get());
          field.push_back('"');
        } else {
          quoted = false;
        }
      } else {
        field.push_back(static_cast<char>(c));
      }
      continue;
    }
    if (c == '\n' || c == '\r') {
      end_line(c);
      break;
    }
    consumed(c);
    if (c == static_cast<unsigned char>(delimiter_)) {
      fields.emplace_back();
    } else if (c == '"' && field.empty()) {
      quoted = true;
    } else {
      field.push_back(static_cast<char>(c));
    }
  }
  if (io_errno_ != 0) return CsvError{os_error_text(io_errno_)};

  const std::uint64_t record = records_++;
  if (record == 0) {
    expected_fields_ = fields.size();
  } else if (fields.size() != expected_fields_) {
    return CsvError{position_text(record, record_line, record_byte) + "found record with " +
                    std::to_string(fields.size()) + " fields, but the previous record has " +
                    std::to_string(expected_fields_) + " fields"};
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Utf8Check check = validate_utf8(fields[i]);
    if (!check.ok) {
      return CsvError{position_text(record, record_line, record_byte) + "field " +
                      std::to_string(i) + " is not valid UTF-8 (bad byte at offset " +
                      std::to_string(check.valid_up_to) + " of the field)"};
    }
  }
  return true;
}

}  // namespace vk::db
