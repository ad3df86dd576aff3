// The CSV reader's first form: one byte at a time, fields built by push_back, every field
// validated. Written for clarity only; db/csv/csv_reader.cpp (runs of bytes, one record buffer)
// is compared with it on many inputs. Reads a text in memory instead of a file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/utf8.hpp"

namespace vk::reference {

struct CsvOutcome {
  std::vector<std::vector<std::string>> records;
  std::string error;  // the reader's text of the failure that ended reading; empty at the end
};

class CsvReader {
 public:
  CsvReader(std::string_view text, char delimiter) : text_(text), delimiter_(delimiter) {}

  // False at the end of the text; sets `error` and returns false on a failure.
  bool next_record(std::vector<std::string>& fields, std::string& error) {
    fields.clear();
    if (!started_) {
      started_ = true;
      if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = offset_ = 3;
    }
    int c = peek();
    while (c == '\r' || c == '\n') {
      end_line(get());
      c = peek();
    }
    if (c < 0) return false;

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

    const std::uint64_t record = records_++;
    const std::string where = "CSV error: record " + std::to_string(record) +
                              " (line: " + std::to_string(record_line) +
                              ", byte: " + std::to_string(record_byte) + "): ";
    if (record == 0) {
      expected_fields_ = fields.size();
    } else if (fields.size() != expected_fields_) {
      error = where + "found record with " + std::to_string(fields.size()) +
              " fields, but the previous record has " + std::to_string(expected_fields_) +
              " fields";
      return false;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const Utf8Check check = validate_utf8(fields[i]);
      if (!check.ok) {
        error = where + "field " + std::to_string(i) + " is not valid UTF-8 (bad byte at offset " +
                std::to_string(check.valid_up_to) + " of the field)";
        return false;
      }
    }
    return true;
  }

  static CsvOutcome read_all(std::string_view text, char delimiter) {
    CsvReader reader(text, delimiter);
    CsvOutcome out;
    std::vector<std::string> fields;
    while (reader.next_record(fields, out.error)) out.records.push_back(fields);
    return out;
  }

 private:
  int get() { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_++]) : -1; }
  int peek() const { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1; }
  void consumed(int c) {
    ++offset_;
    if (c == '\n') ++line_;
  }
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

  std::string_view text_;
  char delimiter_;
  std::size_t pos_ = 0;
  bool started_ = false;
  std::uint64_t offset_ = 0;
  std::uint64_t line_ = 1;
  std::uint64_t records_ = 0;
  std::size_t expected_fields_ = 0;
};

}  // namespace vk::reference
