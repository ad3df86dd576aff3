// Times the table-source operations that profiling uses, over the benchmark database and its
// customers table as CSV (benchmarks/make_bench_db.py):
//
//   sources_bench --db bench.db --csv customers.csv [--repeat 3] [--columns a,b,...]
//
// For each column of the customers table, and each source (sqlite, csv): field_counts,
// top_values with limit 1001 and distinct_count (exact_distinct_limit 1,000,000 for CSV).
// Prints one line per measurement: source, operation, column, best time in ms, and a digest of
// the result (so a run can be checked against the Python side). benchmarks/sources_bench.py
// runs this and the same work in Python, and prints the ratios.
//
//   sources_bench --db bench.db --compare 1
//
// instead asks every question of every column of every table (and of every pair of columns for
// value_alias_pairs) of the SQLite source as it reads (plain scans counted in C++) and of the
// same source with scans off (the SQL), and prints each answer's two times, the MB each wrote
// (the wchar line of /proc/self/io: the scans' spill files, the SQL's temporary files) and
// whether the answers are the same; it exits with status 1 when one differs.
//
//   sources_bench --db heavy.db --make-heavy N:R:K:SHARE --compare 1
//
// first makes heavy.db (replacing it): one table `t (v TEXT)` of N distinct texts of about 90
// bytes, then R rounds of K short texts, one row of each in turn; with SHARE 1 the K texts are
// ones whose group hashes share their top 6 and low 8 bits, which choose a spilled part and the
// slot in its buffer at the default bound. The hash is seeded per process, so the texts share
// those bits only in the process that made them: this one, which then compares.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "db/csv/csv_reader.hpp"
#include "db/source/csv_source.hpp"
#include "db/source/csv_table.hpp"
#include "db/source/group_counter.hpp"
#include "db/source/sqlite_source.hpp"

namespace {

using vk::db::TableSource;

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string part; std::getline(in, part, sep);) out.push_back(part);
  return out;
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "sources_bench: %s\n", what.c_str());
  std::exit(1);
}

template <class T>
T ok(vk::db::Result<T> r) {
  if (!r.has_value()) fail(r.error().message());
  return std::move(r).value();
}

// Runs `op` `repeat` times; prints the best time and the digest of the last result.
void measure(const char* source, const char* op, const std::string& column, int repeat,
             const std::function<std::string()>& run) {
  double best = 1e300;
  std::string digest;
  for (int i = 0; i < repeat; ++i) {
    const auto start = std::chrono::steady_clock::now();
    digest = run();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, ms);
  }
  std::printf("%s\t%s\t%s\t%.1f\t%s\n", source, op, column.c_str(), best, digest.c_str());
  std::fflush(stdout);
}

void run_all(const char* name, const TableSource& source, const std::string& table,
             const std::vector<std::string>& columns, int repeat) {
  for (const std::string& c : columns) {
    measure(name, "field_counts", c, repeat, [&] {
      const auto counts = ok(source.field_counts(table, c));
      if (!counts) return std::string("none");
      return std::to_string(counts->row_count) + "/" + std::to_string(counts->null_count) + "/" +
             std::to_string(counts->empty_count) + "/" + std::to_string(counts->non_empty_count);
    });
    measure(name, "top_values", c, repeat, [&] {
      const auto top = ok(source.top_values(table, c, 1001));
      return std::to_string(top.size()) + ":" + (top.empty() ? "" : top.front().value) + "=" +
             (top.empty() ? "" : std::to_string(top.front().count));
    });
    measure(name, "distinct_count", c, repeat, [&] {
      const auto n = ok(source.distinct_count(table, c));
      return n ? std::to_string(*n) : std::string("none");
    });
  }
}

template <class T>
bool same(const vk::db::Result<T>& a, const vk::db::Result<T>& b) {
  if (a.has_value() != b.has_value()) return false;
  return a.has_value() ? a.value() == b.value() : a.error().message() == b.error().message();
}

// The bytes this process has written so far (the wchar line of /proc/self/io; 0 where the
// system does not count them).
std::uint64_t bytes_written() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value)
    if (key == "wchar:") return value;
  return 0;
}

// Asks `ask` of both sources, timing each and counting what each wrote; prints the line and
// returns whether they agree.
template <class Ask>
bool compare(const TableSource& scanned, const TableSource& sql, const std::string& what, Ask ask) {
  const std::uint64_t written = bytes_written();
  const auto start = std::chrono::steady_clock::now();
  const auto a = ask(scanned);
  const auto middle = std::chrono::steady_clock::now();
  const std::uint64_t middle_written = bytes_written();
  const auto b = ask(sql);
  const auto end = std::chrono::steady_clock::now();
  const std::uint64_t end_written = bytes_written();
  const bool ok = same(a, b);
  std::printf("%s\t%.1f\t%.1f\t%.1f\t%.1f\t%s\n", what.c_str(),
              std::chrono::duration<double, std::milli>(middle - start).count(),
              std::chrono::duration<double, std::milli>(end - middle).count(),
              static_cast<double>(middle_written - written) / 1e6,
              static_cast<double>(end_written - middle_written) / 1e6, ok ? "same" : "DIFFERENT");
  std::fflush(stdout);
  return ok;
}

bool compare_all(const std::string& db) {
  const vk::db::SqlitePool pool = ok(vk::db::open_pool(db));
  vk::db::SqliteSourceSettings sql_only;
  sql_only.scan_values = false;
  const vk::db::SqliteTableSource scanned(pool);
  const vk::db::SqliteTableSource sql(pool, sql_only);
  bool all = true;
  std::printf("question\tscan ms\tsql ms\tscan MB\tsql MB\tanswers\n");
  for (const std::string& table : ok(sql.list_tables())) {
    const vk::db::SourceTable t = ok(sql.columns(table));
    for (const vk::db::SourceColumn& c : t.columns) {
      const std::string at = table + "." + c.name;
      all &= compare(scanned, sql, "field_counts " + at,
                     [&](const TableSource& s) { return s.field_counts(table, c.name); });
      all &= compare(scanned, sql, "distinct_count " + at,
                     [&](const TableSource& s) { return s.distinct_count(table, c.name); });
      for (const std::uint64_t limit :
           {std::uint64_t{1}, std::uint64_t{1001}, std::uint64_t{25001}, ~std::uint64_t{0}}) {
        all &= compare(scanned, sql, "top_values " + at + " " + std::to_string(limit),
                       [&](const TableSource& s) { return s.top_values(table, c.name, limit); });
      }
      for (const vk::db::SourceColumn& alias : t.columns) {
        if (alias.name == c.name) continue;
        for (const std::uint64_t limit : {std::uint64_t{4000}, std::uint64_t{25000}}) {
          all &= compare(scanned, sql,
                         "value_alias_pairs " + at + " " + alias.name + " " + std::to_string(limit),
                         [&](const TableSource& s) {
                           return s.value_alias_pairs(table, c.name, alias.name, limit);
                         });
        }
      }
    }
  }
  return all;
}

// Makes the database of --make-heavy (see the top of this file).
void make_heavy(const std::string& path, const std::string& spec) {
  const std::vector<std::string> n = split(spec, ':');
  if (n.size() != 4) fail("--make-heavy takes N:R:K:SHARE");
  const long distinct = std::atol(n[0].c_str());
  const long rounds = std::atol(n[1].c_str());
  const std::size_t k = static_cast<std::size_t>(std::atol(n[2].c_str()));
  const bool share = std::atoi(n[3].c_str()) != 0;

  std::vector<std::string> heavy;
  std::map<std::uint32_t, std::vector<std::string>> by_bits;
  std::string scratch;
  for (long i = 0; heavy.size() < k; ++i) {
    std::string text = "heavy town " + std::to_string(i);
    if (!share) {
      heavy.push_back(std::move(text));
      continue;
    }
    const std::uint32_t h =
        vk::db::group_hash(vk::db::SqliteCollation::kBinary, false, text, "", scratch);
    std::vector<std::string>& same_bits = by_bits[(h >> 26) << 8 | (h & 0xFF)];
    same_bits.push_back(std::move(text));
    if (same_bits.size() == k) heavy = same_bits;
  }

  std::remove(path.c_str());
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) fail("cannot make " + path);
  const auto run = [&](const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sqlite3_errmsg(db));
  };
  run("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; CREATE TABLE t (v TEXT); BEGIN");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?)", -1, &insert, nullptr);
  const auto add = [&](const std::string& v) {
    sqlite3_bind_text(insert, 1, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(insert) != SQLITE_DONE) fail(sqlite3_errmsg(db));
    sqlite3_reset(insert);
  };
  std::uint64_t state = 20261216;
  for (long i = 0; i < distinct; ++i) {
    std::string text = "distinct text number " + std::to_string(i) + " ";
    while (text.size() < 90) {
      state = state * 6364136223846793005u + 1442695040888963407u;
      text += static_cast<char>('a' + (state >> 59) % 26);
    }
    add(text);
  }
  for (long r = 0; r < rounds; ++r)
    for (const std::string& v : heavy) add(v);
  sqlite3_finalize(insert);
  run("COMMIT; PRAGMA journal_mode=WAL");
  sqlite3_close(db);
}

}  // namespace

int main(int argc, char** argv) {
  std::string db, csv;
  int repeat = 3;
  bool compare_sql = false;
  std::string heavy;
  std::vector<std::string> columns = {"full_name", "email",       "city",           "country_code",
                                      "segment",   "signup_date", "lifetime_value", "company_id"};
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--db")
      db = argv[i + 1];
    else if (flag == "--csv")
      csv = argv[i + 1];
    else if (flag == "--repeat")
      repeat = std::atoi(argv[i + 1]);
    else if (flag == "--columns")
      columns = split(argv[i + 1], ',');
    else if (flag == "--compare")
      compare_sql = std::atoi(argv[i + 1]) != 0;
    else if (flag == "--make-heavy")
      heavy = argv[i + 1];
    else
      fail("unknown flag " + flag);
  }
  if (!heavy.empty()) make_heavy(db, heavy);
  if (compare_sql) return compare_all(db) ? 0 : 1;
  if (!db.empty()) {
    const vk::db::SqliteTableSource source(ok(vk::db::open_pool(db)));
    run_all("sqlite", source, "customers", columns, repeat);
  }
  if (!csv.empty()) {
    vk::db::ReadOnlyFile file = ok(vk::db::ReadOnlyFile::open(csv));
    const std::vector<std::string> headers = ok(vk::db::read_csv_headers(file, ',', true, false));
    vk::db::SourceTable table{"customers",
                              ok(vk::db::infer_csv_columns(file, ',', true, headers, 1000))};
    const vk::db::CsvTableSource source(std::move(file), "customers", headers, table, ',', true,
                                        1'000'000);
    run_all("csv", source, "customers", columns, repeat);
  }
}
