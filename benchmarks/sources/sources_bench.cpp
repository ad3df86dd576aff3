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
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "db/csv/csv_reader.hpp"
#include "db/source/csv_source.hpp"
#include "db/source/csv_table.hpp"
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

}  // namespace

int main(int argc, char** argv) {
  std::string db, csv;
  int repeat = 3;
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
    else
      fail("unknown flag " + flag);
  }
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
