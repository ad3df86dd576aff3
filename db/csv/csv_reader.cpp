#include "db/csv/csv_reader.hpp"

#include <bit>
#include <cstring>
#include <utility>

#include "core/base/utf8.hpp"
#include "db/base/file_io.hpp"

namespace vk::db {

CsvReader::CsvReader(const ReadOnlyFile& file, char delimiter)
    : file_(&file), delimiter_(delimiter), buf_(new unsigned char[kBufferSize]) {
  special_[static_cast<unsigned char>(delimiter)] = true;
  special_['"'] = true;
  special_['\r'] = true;
  special_['\n'] = true;
}

bool CsvReader::fill() {
  pos_ = len_ = 0;
  if (buf_ == nullptr || io_error_) return false;
  Result<std::size_t> n =
      file_->read_at(file_offset_, reinterpret_cast<char*>(buf_.get()), kBufferSize);
  if (!n.has_value()) {
    io_error_ = std::move(n).error().detail();
    return false;
  }
  len_ = n.value();
  file_offset_ += len_;
  return len_ > 0;
}

void CsvReader::end_line(int c) {
  ++offset_;
  ++line_;
  if (c == '\r') {
    if (peek() == '\n') {
      ++pos_;
      ++offset_;
    }
  }
}

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// A word whose high bits mark the bytes of `word` equal to the byte in every lane of
// `pattern`. Borrows can mark bytes above a match too, but the lowest mark is always exact.
constexpr std::uint64_t equal_bytes(std::uint64_t word, std::uint64_t pattern) {
  const std::uint64_t x = word ^ pattern;
  return (x - kOnes) & ~x & kHighBits;
}

std::string position_text(std::uint64_t record, std::uint64_t line, std::uint64_t byte) {
  return "CSV error: record " + std::to_string(record) + " (line: " + std::to_string(line) +
         ", byte: " + std::to_string(byte) + "): ";
}

}  // namespace

// Eight bytes at a time while no word holds a special byte (the delimiter, a quote, CR, LF;
// little-endian, so the lowest mark is the first such byte), then one at a time. `seen` gathers
// the bits of every byte looked at, which may include a few bytes past the run: it only
// decides whether the record needs a UTF-8 check.
const unsigned char* CsvReader::skip_ordinary(const unsigned char* p, const unsigned char* end,
                                              unsigned char& seen) const {
  static_assert(std::endian::native == std::endian::little);
  const std::uint64_t delimiter = kOnes * static_cast<unsigned char>(delimiter_);
  std::uint64_t bits = 0;
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    bits |= word;
    const std::uint64_t marks = equal_bytes(word, delimiter) | equal_bytes(word, kOnes * '"') |
                                equal_bytes(word, kOnes * '\r') | equal_bytes(word, kOnes * '\n');
    if (marks != 0) {
      p += std::countr_zero(marks) / 8;
      break;
    }
    p += 8;
  }
  for (int shift = 0; shift < 64; shift += 8) seen |= static_cast<unsigned char>(bits >> shift);
  while (p != end && !special_[*p]) seen |= *p++;
  return p;
}

CsvResult<bool> CsvReader::read_record() {
  record_.clear();
  ends_.clear();
  if (!started_) {
    started_ = true;
    // Skip a UTF-8 byte-order mark at the very start of the file.
    if (peek() >= 0 && len_ >= 3 && std::memcmp(buf_.get(), "\xEF\xBB\xBF", 3) == 0) {
      pos_ = 3;
      offset_ = 3;
    }
  }

  // Skip line terminators where a record would start.
  int c = peek();
  while (c == '\r' || c == '\n') {
    ++pos_;
    end_line(c);
    c = peek();
  }
  if (c < 0) {
    if (io_error_) return CsvError{*io_error_};
    return false;
  }

  const std::uint64_t record_line = line_;
  const std::uint64_t record_byte = offset_;
  std::size_t field_begin = 0;
  bool quoted = false;
  unsigned char seen = 0;  // OR of every field byte: bit 7 set when one may not be ASCII
  for (;;) {
    if (pos_ == len_ && !fill()) break;
    const unsigned char* const run = buf_.get() + pos_;
    const unsigned char* const end = buf_.get() + len_;
    const unsigned char* p = run;
    if (!quoted) {
      p = skip_ordinary(p, end, seen);
    } else {
      std::uint64_t lines = 0;
      for (; p != end && *p != '"'; ++p) {
        seen |= *p;
        lines += *p == '\n';
      }
      line_ += lines;
    }
    const std::size_t n = static_cast<std::size_t>(p - run);
    record_.append(reinterpret_cast<const char*>(run), n);
    pos_ += n;
    offset_ += n;
    if (p == end) continue;

    c = buf_[pos_++];
    if (quoted) {  // c is a quote
      ++offset_;
      if (peek() == '"') {
        ++pos_;
        ++offset_;
        record_.push_back('"');
      } else {
        quoted = false;
      }
      continue;
    }
    if (c == '\n' || c == '\r') {
      end_line(c);
      break;
    }
    ++offset_;
    if (c == static_cast<unsigned char>(delimiter_)) {
      ends_.push_back(record_.size());
      field_begin = record_.size();
    } else if (record_.size() == field_begin) {  // a quote opening a field
      quoted = true;
    } else {  // a quote inside an unquoted field is an ordinary byte
      record_.push_back('"');
    }
  }
  ends_.push_back(record_.size());
  if (io_error_) return CsvError{*io_error_};
  return finish_record(record_line, record_byte, (seen & 0x80) != 0);
}

CsvResult<bool> CsvReader::finish_record(std::uint64_t record_line, std::uint64_t record_byte,
                                         bool maybe_non_ascii) {
  const std::uint64_t record = records_++;
  if (record == 0) {
    expected_fields_ = ends_.size();
  } else if (ends_.size() != expected_fields_) {
    return CsvError{position_text(record, record_line, record_byte) + "found record with " +
                    std::to_string(ends_.size()) + " fields, but the previous record has " +
                    std::to_string(expected_fields_) + " fields"};
  }
  if (maybe_non_ascii) {
    for (std::size_t i = 0; i < ends_.size(); ++i) {
      const Utf8Check check = validate_utf8(field(i));
      if (!check.ok) {
        return CsvError{position_text(record, record_line, record_byte) + "field " +
                        std::to_string(i) + " is not valid UTF-8 (bad byte at offset " +
                        std::to_string(check.valid_up_to) + " of the field)"};
      }
    }
  }
  return true;
}

CsvResult<bool> CsvReader::next_record(std::vector<std::string>& fields) {
  CsvResult<bool> got = read_record();
  if (!got.has_value() || !got.value()) {
    fields.clear();
    return got;
  }
  fields.resize(field_count());
  for (std::size_t i = 0; i < fields.size(); ++i) fields[i].assign(field(i));
  return got;
}

}  // namespace vk::db
