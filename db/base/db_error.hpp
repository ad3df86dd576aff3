// db/base/db_error.hpp
//
// DbError: the error value of every operation on the catalog side. Nine kinds, displayed as the
// kind's fixed label followed directly by the detail. The last four kinds wrap another
// facility's error; their detail is that error's own text.
//
// The one conversion of the lower errors, implicit so that VK_TRY and VK_ASSIGN_OR_RETURN apply
// it in db code:
//   CoreError   -> schema error whose detail is the core error's display text
//   CodecError  -> serialization error with the codec's text
//   CsvError    -> csv error with the CSV reader's text
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/codec.hpp"
#include "core/base/core_error.hpp"
#include "core/base/result.hpp"

namespace vk::db {

enum class DbErrorKind : std::uint8_t {
  kConnection,
  kQuery,
  kSchema,
  kMigration,
  kInvalidIdentifier,
  kSerialization,
  kJson,
  kIo,
  kCsv,
};

// Indexed by DbErrorKind; these MUST match the enumerators above.
inline constexpr auto kDbErrorLabels = std::to_array<std::string_view>(
    {"connection error: ", "query error: ", "schema error: ", "migration error: ",
     "invalid identifier: ", "serialization error: ", "json error: ", "io error: ", "csv error: "});
static_assert(kDbErrorLabels.size() == 9);
static_assert(kDbErrorLabels.size() == static_cast<std::size_t>(DbErrorKind::kCsv) + 1);

// The CSV reader's own failure (db/csv/csv_reader.hpp): its text names the failure and where it
// happened.
struct CsvError {
  std::string text;
};

class DbError {
 public:
  DbError(const CoreError& e) : DbError(DbErrorKind::kSchema, e.message()) {}         // NOLINT
  DbError(CodecError e) : DbError(DbErrorKind::kSerialization, std::move(e.text)) {}  // NOLINT
  DbError(CsvError e) : DbError(DbErrorKind::kCsv, std::move(e.text)) {}              // NOLINT

  static DbError connection(std::string d) { return {DbErrorKind::kConnection, std::move(d)}; }
  static DbError query(std::string d) { return {DbErrorKind::kQuery, std::move(d)}; }
  static DbError schema(std::string d) { return {DbErrorKind::kSchema, std::move(d)}; }
  static DbError migration(std::string d) { return {DbErrorKind::kMigration, std::move(d)}; }
  static DbError invalid_identifier(std::string d) {
    return {DbErrorKind::kInvalidIdentifier, std::move(d)};
  }
  static DbError serialization(std::string reader_text) {
    return {DbErrorKind::kSerialization, std::move(reader_text)};
  }
  static DbError json(std::string reader_text) {
    return {DbErrorKind::kJson, std::move(reader_text)};
  }
  static DbError io(std::string io_text) { return {DbErrorKind::kIo, std::move(io_text)}; }
  static DbError csv(std::string reader_text) {
    return {DbErrorKind::kCsv, std::move(reader_text)};
  }
  // The conversion above, spelled out.
  static DbError from_core(const CoreError& e) { return DbError(e); }

  DbErrorKind kind() const noexcept { return kind_; }
  const std::string& detail() const noexcept { return detail_; }
  std::string message() const;

 private:
  DbError(DbErrorKind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}
  DbErrorKind kind_;
  std::string detail_;
};

template <class T>
using Result = BasicResult<T, DbError>;

}  // namespace vk::db
