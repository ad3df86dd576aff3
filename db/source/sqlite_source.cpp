#include "db/source/sqlite_source.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

namespace vk::db {
namespace {

// A failure of one statement: SQLite's message, as the caller's error kind decides.
using StatementResult = BasicResult<std::vector<QueryRow>, std::string>;

// Owns one prepared statement and finalizes it when run_statement returns by any path; copying is
// deleted so the handle is finalized exactly once.
class Statement {
 public:
  explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(stmt_); }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_;
};

// Empty or absent text gives an empty string; other bytes go through utf8_text, so each invalid
// sequence becomes U+FFFD as the header describes.
std::string text_of(const unsigned char* bytes, int size) {
  if (bytes == nullptr || size <= 0) return {};
  return utf8_text(
      std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size)));
}

// Converts a cell by its storage class with no CAST, so a REAL 2.5 stays the double 2.5 and only
// TEXT cells become strings; NULL and any unknown type code become SqlNull.
SqlValue read_column(sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
      return static_cast<std::int64_t>(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
      return sqlite3_column_double(stmt, i);
    case SQLITE_TEXT: {
      // The text pointer is fetched before its byte count, so the count measures the UTF-8 form
      // just produced.
      const unsigned char* bytes = sqlite3_column_text(stmt, i);
      return text_of(bytes, sqlite3_column_bytes(stmt, i));
    }
    case SQLITE_BLOB: {
      const void* bytes = sqlite3_column_blob(stmt, i);
      const int size = sqlite3_column_bytes(stmt, i);
      // A zero-length blob is returned as a blob with no bytes, keeping its storage class distinct
      // from NULL.
      if (bytes == nullptr || size <= 0) return SqlBlob{};
      return SqlBlob{std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size))};
    }
    default:
      return SqlNull{};
  }
}

// Dispatches on the variant to the matching sqlite3_bind call and returns SQLite's result code.
// SQLITE_TRANSIENT makes SQLite copy text and blob bytes, so the caller's values need not outlive
// the statement.
int bind(sqlite3_stmt* stmt, int index, const SqlValue& value) {
  struct Binder {
    sqlite3_stmt* stmt;
    int index;
    int operator()(SqlNull) const { return sqlite3_bind_null(stmt, index); }
    int operator()(std::int64_t v) const { return sqlite3_bind_int64(stmt, index, v); }
    int operator()(double v) const { return sqlite3_bind_double(stmt, index, v); }
    int operator()(const std::string& v) const {
      return sqlite3_bind_text64(stmt, index, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    int operator()(const SqlBlob& v) const {
      return sqlite3_bind_blob64(stmt, index, v.bytes.data(), v.bytes.size(), SQLITE_TRANSIENT);
    }
  };
  return std::visit(Binder{stmt, index}, value);
}

// The message of the last failure on `db`; std::bad_alloc instead when memory ran out.
std::string failure_of(sqlite3* db) {
  if (out_of_memory(db, sqlite3_extended_errcode(db))) throw std::bad_alloc();
  return sqlite3_errmsg(db);
}

// Prepares, binds, steps and reads one statement on `db`.
StatementResult run_statement(sqlite3* db, std::string_view sql,
                              std::span<const SqlValue> parameters) {
  // sqlite3_prepare_v2 takes the length as an int, so texts longer than INT_MAX are refused before
  // the cast could wrap.
  if (sql.size() > static_cast<std::size_t>(INT_MAX)) return std::string("SQL text too long");
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) !=
      SQLITE_OK) {
    std::string message = failure_of(db);
    // sqlite3_error_offset is -1 when SQLite knows no position. Only for the generic SQLITE_ERROR
    // code is it appended, giving for example "no such column: x in SELECT x FROM t at offset 7".
    const int offset = sqlite3_error_offset(db);
    if (sqlite3_extended_errcode(db) == SQLITE_ERROR && offset >= 0) {
      message.append(" in ").append(sql).append(" at offset ").append(std::to_string(offset));
    }
    return message;
  }
  // Wrapped before the null check so every later return, including the parameter-count error,
  // finalizes the statement.
  const Statement stmt(raw);
  std::vector<QueryRow> rows;
  if (raw == nullptr) return rows;  // no statement in the text (blank or a comment)

  // The count is checked before any binding, so a mismatch leaves the statement unbound and
  // reports both numbers.
  const int expected = sqlite3_bind_parameter_count(raw);
  if (parameters.size() != static_cast<std::size_t>(expected)) {
    return "wrong number of parameters: the statement takes " + std::to_string(expected) + ", " +
           std::to_string(parameters.size()) + " given";
  }
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    // SQLite numbers parameters from 1, so parameters[0] binds to ?1; a bind failure ends the
    // statement with its message.
    if (bind(raw, static_cast<int>(i) + 1, parameters[i]) != SQLITE_OK) return failure_of(db);
  }

  const int n = sqlite3_column_count(raw);
  // Names are read once before stepping and shared by every row through one pointer; a column
  // without a name gets an empty string.
  auto names = std::make_shared<std::vector<std::string>>();
  names->reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const char* name = sqlite3_column_name(raw, i);
    names->emplace_back(name != nullptr ? name : "");
  }
  std::shared_ptr<const std::vector<std::string>> columns = std::move(names);
  // Steps until SQLITE_DONE. Any code other than SQLITE_ROW returns the failure, discarding the
  // rows already read.
  for (;;) {
    const int rc = sqlite3_step(raw);
    if (rc == SQLITE_DONE) return rows;
    if (rc != SQLITE_ROW) return failure_of(db);
    QueryRow row;
    row.columns = columns;
    row.values.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) row.values.push_back(read_column(raw, i));
    rows.push_back(std::move(row));
  }
}

// ---- Reading result values ------------------------------------------------------------------

const std::string* as_text(const SqlValue* v) {
  return v ? std::get_if<std::string>(v) : nullptr;
}

// Accepts only an integer cell of at least `at_least`; NULL, real and text give none. Value counts
// pass 1, so a zero count is dropped, while sums pass 0.
std::optional<std::uint64_t> as_count(const SqlValue* v, std::int64_t at_least) {
  const std::int64_t* i = v ? std::get_if<std::int64_t>(v) : nullptr;
  if (i == nullptr || *i < at_least) return std::nullopt;
  return static_cast<std::uint64_t>(*i);
}

// A position past the row's end gives null, so callers treat a missing cell like a cell of the
// wrong type.
const SqlValue* at(const QueryRow& row, std::size_t position) {
  return position < row.values.size() ? &row.values[position] : nullptr;
}

// ---- SQL texts ------------------------------------------------------------------------------
//
// The statements, with {table} and {column} for quoted names and {text} for
// "CAST({column} AS TEXT)"; value_alias_pairs has {value_column}, {alias_column},
// {value_text} and {alias_text}. The result-column aliases are written quoted, as
// quote_identifier gives them.

constexpr std::string_view kListTables =
    "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' AND name NOT "
    "LIKE '_velkorin_%' ORDER BY name";

constexpr std::string_view kSchemaRefresh = "SELECT 1 FROM sqlite_master LIMIT 0";

// Drops NULL, blob and blank cells, then groups on the CAST text under the column's collation.
// Results are ordered by count descending, then value ascending, and the limit is the only bound
// parameter.
constexpr std::string_view kTopValues =
    "SELECT {text} AS `_velkorin_value`, COUNT(*) AS `_velkorin_count` FROM {table} WHERE "
    "{column} IS NOT NULL AND typeof({column}) != 'blob' AND trim({text}) <> '' GROUP BY {text} "
    "ORDER BY `_velkorin_count` DESC, `_velkorin_value` ASC LIMIT ?";

// Uses the same filter as kTopValues, so its count equals the number of groups top_values would
// list with no limit.
constexpr std::string_view kDistinctCount =
    "SELECT COUNT(DISTINCT {text}) AS `_velkorin_distinct_count` FROM {table} WHERE {column} IS "
    "NOT NULL AND typeof({column}) != 'blob' AND trim({text}) <> ''";

// The empty and non-empty conditions both exclude NULL and blob, so blobs appear only in the row
// count. For cells NULL, ' ', 'a' and x'00' the counts are 4, 1, 0+1 and 1 respectively: row 4,
// null 1, empty 1, non-empty 1.
constexpr std::string_view kFieldCounts =
    "SELECT COUNT(*) AS `_velkorin_row_count`, SUM(CASE WHEN {column} IS NULL THEN 1 ELSE 0 END) "
    "AS `_velkorin_null_count`, SUM(CASE WHEN {column} IS NOT NULL AND typeof({column}) != 'blob' "
    "AND trim({text}) = '' THEN 1 ELSE 0 END) AS `_velkorin_empty_count`, SUM(CASE WHEN {column} "
    "IS NOT NULL AND typeof({column}) != 'blob' AND trim({text}) <> '' THEN 1 ELSE 0 END) AS "
    "`_velkorin_non_empty_count` FROM {table}";

// Keeps pairs where both cells are present, not blobs, not blank and unequal as texts. Pairs are
// grouped on both texts and ordered by count, then value, then alias.
constexpr std::string_view kValueAliasPairs =
    "SELECT {value_text} AS `_velkorin_value`, {alias_text} AS `_velkorin_alias`, COUNT(*) AS "
    "`_velkorin_count` FROM {table} WHERE {value_column} IS NOT NULL AND {alias_column} IS NOT "
    "NULL AND typeof({value_column}) != 'blob' AND typeof({alias_column}) != 'blob' AND "
    "trim({value_text}) <> '' AND trim({alias_text}) <> '' AND {value_text} <> {alias_text} "
    "GROUP BY {value_text}, {alias_text} ORDER BY `_velkorin_count` DESC, `_velkorin_value` ASC, "
    "`_velkorin_alias` ASC LIMIT ?";

// One placeholder name of a template and the text that replaces it.
struct Field {
  std::string_view name;
  std::string text;
};

// The template with each "{name}" replaced by its field's text, in one pass: text put in is
// never read again, so a quoted name holding braces stays as it is.
std::string fill(std::string_view sql_template, std::initializer_list<Field> fields) {
  std::string out;
  std::size_t i = 0;
  while (i < sql_template.size()) {
    const std::size_t open = sql_template.find('{', i);
    if (open == std::string_view::npos) break;
    const std::size_t close = sql_template.find('}', open);
    if (close == std::string_view::npos) break;
    out.append(sql_template.substr(i, open - i));
    const std::string_view name = sql_template.substr(open + 1, close - open - 1);
    // A name with no matching field is replaced by nothing; for example "a {y} b" with no field y
    // becomes "a  b".
    for (const Field& f : fields) {
      if (f.name == name) {
        out.append(f.text);
        break;
      }
    }
    i = close + 1;
  }
  // Copies whatever follows the last placeholder, including an unmatched '{' and the text after
  // it, unchanged.
  out.append(sql_template.substr(std::min(i, sql_template.size())));
  return out;
}

// Casting renders any stored class as text, the same rendering the scans compare against.
std::string cast_text(std::string_view quoted_column) {
  return "CAST(" + std::string(quoted_column) + " AS TEXT)";
}

// The SQL of a one-column value query.
std::string column_sql(std::string_view sql_template, std::string_view table,
                       std::string_view column) {
  // Quotes the column once and reuses it inside the CAST, so {column} and {text} name the same
  // column.
  std::string quoted = quote_identifier(column);
  std::string text = cast_text(quoted);
  return fill(sql_template, {{"table", quote_identifier(table)},
                             {"column", std::move(quoted)},
                             {"text", std::move(text)}});
}

// Runs `ask` (a value question's scan and SQL) inside one read transaction on `db`, so that all
// it reads comes from one state of the database whatever other connections commit meanwhile
// (docs/design.md, item 25); its answer. The transaction ends on every path: committed, or
// rolled back should the commit fail. Should both fail (memory ran out for each), the pool
// closes the connection when it comes back still inside the transaction (sqlite_pool.hpp); the
// answer, read before, stands.
template <class Ask>
std::invoke_result_t<Ask&> in_read_transaction(sqlite3* db, Ask ask) {
  // A plain BEGIN is deferred, so the snapshot starts at the first read inside `ask`. Both the
  // scan and any SQL fallback read after that point, and so from the same snapshot.
  if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
    return DbError::query(failure_of(db));
  // End's destructor runs after `ask` has produced its result, so COMMIT or ROLLBACK never change
  // the answer; their own results are ignored.
  struct End {
    sqlite3* db;
    ~End() {
      if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  } end{db};
  return ask();
}

// Runs a statement on `db`; its failures are query errors.
Result<std::vector<QueryRow>> value_rows(sqlite3* db, std::string_view sql,
                                         std::span<const SqlValue> parameters = {}) {
  StatementResult rows = run_statement(db, sql, parameters);
  if (!rows) return DbError::query(std::move(rows).error());
  return std::move(rows).value();
}

// The same for a statement whose one parameter is a limit, bound as the unsigned limit taken as
// a signed 64-bit integer (so 2^64 - 1 becomes -1, which SQLite reads as no limit).
Result<std::vector<QueryRow>> value_rows(sqlite3* db, std::string_view sql, std::uint64_t limit) {
  // Any limit of 2^63 or more wraps negative, and SQLite treats a negative LIMIT as no upper
  // bound; a limit of 10 stays 10.
  const SqlValue bound = static_cast<std::int64_t>(limit);
  return value_rows(db, sql, std::span(&bound, 1));
}

}  // namespace

// A doubled backtick is SQLite's escape inside backtick quotes, so the output reads as one
// identifier. The reserve covers names without backticks, and the string grows for names that have
// them.
std::string quote_identifier(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 2);
  out.push_back('`');
  for (char c : name) {
    if (c == '`') out.push_back('`');
    out.push_back(c);
  }
  out.push_back('`');
  return out;
}

// The checked-out connection lives until the function returns, so it is held for this one
// statement only.
Result<std::vector<QueryRow>> query_rows(const SqlitePool& pool, std::string_view sql,
                                         std::span<const SqlValue> parameters) {
  VK_ASSIGN_OR_RETURN(const SqlitePool::Connection connection, pool.checkout());
  return value_rows(connection.get(), sql, parameters);
}

// A linear search in which the first matching column wins when two share a name; it stops at the
// shorter of the names and the values.
const SqlValue* get_row_value(const QueryRow& row, std::string_view name) {
  if (!row.columns) return nullptr;
  const std::vector<std::string>& names = *row.columns;
  for (std::size_t i = 0; i < names.size() && i < row.values.size(); ++i)
    if (names[i] == name) return &row.values[i];
  return nullptr;
}

Result<std::vector<QueryRow>> SqliteTableSource::schema_rows(std::string_view sql) const {
  VK_ASSIGN_OR_RETURN(const SqlitePool::Connection connection, pool_.checkout());
  // PRAGMA foreign_key_list answers from the connection's own copy of the schema, without the
  // check other statements make that it is current: on a connection that read the schema
  // before another connection made a table, it lists no keys for that table. Reading
  // sqlite_master first makes SQLite notice the change and read the schema again.
  StatementResult refreshed = run_statement(connection.get(), kSchemaRefresh, {});
  if (!refreshed) return DbError::schema(std::move(refreshed).error());
  StatementResult rows = run_statement(connection.get(), sql, {});
  if (!rows) return DbError::schema(std::move(rows).error());
  return std::move(rows).value();
}

Result<std::vector<std::string>> SqliteTableSource::list_tables() const {
  VK_ASSIGN_OR_RETURN(const std::vector<QueryRow> rows, query_rows(pool_, kListTables));
  std::vector<std::string> names;
  names.reserve(rows.size());
  for (const QueryRow& row : rows)
    if (const std::string* name = as_text(get_row_value(row, "name"))) names.push_back(*name);
  return names;
}

Result<SourceTable> SqliteTableSource::columns(std::string_view table) const {
  VK_ASSIGN_OR_RETURN(const std::vector<QueryRow> rows,
                      schema_rows("PRAGMA table_info(" + quote_identifier(table) + ")"));
  SourceTable out;
  out.name = std::string(table);
  out.columns.reserve(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const QueryRow& row = rows[r];
    const std::string* name = as_text(at(row, 1));
    const std::string* type = as_text(at(row, 2));
    const std::int64_t* not_null = at(row, 3) ? std::get_if<std::int64_t>(at(row, 3)) : nullptr;
    const SqlValue* default_value = at(row, 4);
    const std::int64_t* pk = at(row, 5) ? std::get_if<std::int64_t>(at(row, 5)) : nullptr;
    // The default must be NULL or the default's SQL text; any other type fails the whole call with
    // a schema error.
    const bool default_ok = default_value && (std::holds_alternative<SqlNull>(*default_value) ||
                                              as_text(default_value));
    if (!name || !type || !not_null || !pk || !default_ok) {
      return DbError::schema("unexpected value types in row " + std::to_string(r) +
                             " of PRAGMA table_info for table '" + std::string(table) + "'");
    }
    SourceColumn column;
    column.name = *name;
    column.data_type = *type;
    if (const std::string* d = as_text(default_value)) column.default_value = *d;
    // A notnull of 0 means nullable. pk is the column's 1-based place in the primary key and 0
    // outside it, so any positive value marks a key column.
    column.is_nullable = *not_null == 0;
    column.is_primary_key = *pk > 0;
    out.columns.push_back(std::move(column));
  }
  return out;
}

Result<bool> SqliteTableSource::has_column(std::string_view table, std::string_view column) const {
  // Names are compared byte for byte, whereas SQLite matches identifiers case-insensitively, so
  // "ID" does not match a column declared as id.
  VK_ASSIGN_OR_RETURN(const SourceTable t, columns(table));
  for (const SourceColumn& c : t.columns)
    if (c.name == column) return true;
  return false;
}

Result<std::vector<std::string>> SqliteTableSource::primary_key_columns(
    std::string_view table) const {
  VK_ASSIGN_OR_RETURN(SourceTable t, columns(table));
  std::vector<std::string> names;
  // Key columns come in table_info's column order, not in the order of their pk positions.
  for (SourceColumn& c : t.columns)
    if (c.is_primary_key) names.push_back(std::move(c.name));
  return names;
}

Result<std::vector<SourceForeignKey>> SqliteTableSource::foreign_keys(
    std::string_view table) const {
  VK_ASSIGN_OR_RETURN(const std::vector<QueryRow> rows,
                      schema_rows("PRAGMA foreign_key_list(" + quote_identifier(table) + ")"));
  std::vector<SourceForeignKey> keys;
  keys.reserve(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::string* referenced_table = as_text(at(rows[r], 2));
    const std::string* from = as_text(at(rows[r], 3));
    const std::string* to = as_text(at(rows[r], 4));
    if (!referenced_table || !from || !to) {
      return DbError::schema("foreign key in row " + std::to_string(r) + " of table '" +
                             std::string(table) +
                             "' does not name its table, column and referenced column");
    }
    keys.push_back({std::string(table), *from, *referenced_table, *to});
  }
  return keys;
}

Result<std::vector<ValueCount>> SqliteTableSource::top_values(std::string_view table,
                                                              std::string_view column,
                                                              std::uint64_t limit) const {
  // The connection is held across the transaction, the scan and any SQL fallback.
  VK_ASSIGN_OR_RETURN(const SqlitePool::Connection connection, pool_.checkout());
  sqlite3* db = connection.get();
  return in_read_transaction(db, [&]() -> Result<std::vector<ValueCount>> {
    if (scan_values_) {
      // The scan's answer is returned without running SQL; a declined scan falls through to the
      // SQL in the same transaction.
      if (auto scanned = scan_top_values(db, table, column, limit, *scan_memory_))
        return std::move(*scanned);
    }
    VK_ASSIGN_OR_RETURN(const std::vector<QueryRow> rows,
                        value_rows(db, column_sql(kTopValues, table, column), limit));
    std::vector<ValueCount> out;
    out.reserve(rows.size());
    for (const QueryRow& row : rows) {
      const std::string* value = as_text(get_row_value(row, "_velkorin_value"));
      // A row whose value is not text, or whose count is not an integer of at least 1, is left out
      // of the answer.
      const auto count = as_count(get_row_value(row, "_velkorin_count"), 1);
      if (value && count) out.push_back({*value, *count});
    }
    return out;
  });
}

Result<std::optional<std::uint64_t>> SqliteTableSource::distinct_count(
    std::string_view table, std::string_view column) const {
  VK_ASSIGN_OR_RETURN(const SqlitePool::Connection connection, pool_.checkout());
  sqlite3* db = connection.get();
  return in_read_transaction(db, [&]() -> Result<std::optional<std::uint64_t>> {
    if (scan_values_) {
      if (auto scanned = scan_distinct_count(db, table, column, *scan_memory_))
        return std::optional<std::uint64_t>(*scanned);
    }
    VK_ASSIGN_OR_RETURN(const std::vector<QueryRow> rows,
                        value_rows(db, column_sql(kDistinctCount, table, column)));
    // An aggregate without GROUP BY yields one row; an empty result is still answered with none
    // rather than an error.
    if (rows.empty()) return std::optional<std::uint64_t>();
    return as_count(get_row_value(rows.front(), "_velkorin_distinct_count"), 0);
  });
}

Result<std::optional<FieldCounts>> SqliteTableSource::field_counts(std::string_view table,
                                                                   std::string_view column) const {
  VK_ASSIGN_OR_RETURN(const SqlitePool::Connection connection, pool_.checkout());
  sqlite3* db = connection.get();
  return in_read_transaction(db, [&]() -> Result<std::optional<FieldCounts>> {
    if (scan_values_) {
      // `scanned` nests two optionals: the outer one tells whether the scan answered, and the
      // inner one is that answer, passed through unchanged even when it is none.
      if (auto scanned = scan_field_counts(db, table, column)) return *scanned;
    }
    VK_ASSIGN_OR_RETURN(const std::vector<QueryRow> rows,
                        value_rows(db, column_sql(kFieldCounts, table, column)));
    if (rows.empty()) return std::optional<FieldCounts>();
    const QueryRow& row = rows.front();
    const auto row_count = as_count(get_row_value(row, "_velkorin_row_count"), 0);
    const auto null_count = as_count(get_row_value(row, "_velkorin_null_count"), 0);
    const auto empty_count = as_count(get_row_value(row, "_velkorin_empty_count"), 0);
    const auto non_empty_count = as_count(get_row_value(row, "_velkorin_non_empty_count"), 0);
    // The sums are NULL for a table without rows.
    if (!row_count || !null_count || !empty_count || !non_empty_count) {
      return std::optional<FieldCounts>();
    }
    return std::optional<FieldCounts>(
        FieldCounts{*row_count, *null_count, *empty_count, *non_empty_count});
  });
}

Result<std::vector<ValueAliasCount>> SqliteTableSource::value_alias_pairs(
    std::string_view table, std::string_view value_column, std::string_view alias_column,
    std::uint64_t limit) const {
  VK_ASSIGN_OR_RETURN(const SqlitePool::Connection connection, pool_.checkout());
  sqlite3* db = connection.get();
  return in_read_transaction(db, [&]() -> Result<std::vector<ValueAliasCount>> {
    if (scan_values_) {
      if (auto scanned =
              scan_value_alias_pairs(db, table, value_column, alias_column, limit, *scan_memory_)) {
        return std::move(*scanned);
      }
    }
    // Built inline because two columns need their own placeholders, which column_sql does not
    // supply.
    std::string value = quote_identifier(value_column);
    std::string alias = quote_identifier(alias_column);
    std::string value_text = cast_text(value);
    std::string alias_text = cast_text(alias);
    const std::string sql = fill(kValueAliasPairs, {{"table", quote_identifier(table)},
                                                    {"value_column", std::move(value)},
                                                    {"alias_column", std::move(alias)},
                                                    {"value_text", std::move(value_text)},
                                                    {"alias_text", std::move(alias_text)}});
    VK_ASSIGN_OR_RETURN(const std::vector<QueryRow> rows, value_rows(db, sql, limit));
    std::vector<ValueAliasCount> out;
    out.reserve(rows.size());
    for (const QueryRow& row : rows) {
      const std::string* v = as_text(get_row_value(row, "_velkorin_value"));
      const std::string* a = as_text(get_row_value(row, "_velkorin_alias"));
      const auto count = as_count(get_row_value(row, "_velkorin_count"), 1);
      if (v && a && count) out.push_back({*v, *a, *count});
    }
    return out;
  });
}

}  // namespace vk::db
