// Times field profiling over the benchmark database (benchmarks/make_bench_db.py): every column
// of every table of the SQLite file, and every column of the customers table as CSV.
//
//   profile_bench --db bench.db [--csv customers.csv] [--repeat 3]
//
// profile_field reads the source through a wrapper that times each source operation it calls,
// so every column's time splits into the bare source operations (field_counts, top_values,
// distinct_count: counting, grouping and sorting in the database or the CSV pass) and
// profiling's own C++ work (the per-value tests and the type decisions). Prints one line per
// column (best of --repeat runs) and a total per source.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include "benchmarks/common/timed_source.hpp"
#include "db/profile/field_profile.hpp"
#include "db/source/csv_source.hpp"
#include "db/source/csv_table.hpp"
#include "db/source/sqlite_source.hpp"

namespace {

using vk::db::TableSource;
using vk::db::bench::TimedSource;
using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "profile_bench: %s\n", what.c_str());
  std::exit(1);
}

template <class T>
T ok(vk::db::Result<T> r) {
  if (!r.has_value()) fail(r.error().message());
  return std::move(r).value();
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Totals {
  double total_ms = 0.0;
  double source_ms = 0.0;
};

void profile_all(const char* name, const TableSource& source, int repeat) {
  const vk::db::CatalogBuildConfig config;
  Totals totals;
  std::printf("%-7s %-40s %10s %10s %10s %7s  %s\n", "source", "column", "total_ms", "source_ms",
              "cpp_ms", "cpp_%", "type / sampled values / source calls");
  for (const std::string& table : ok(source.list_tables())) {
    const vk::db::SourceTable columns = ok(source.columns(table));
    const std::vector<vk::db::SourceForeignKey> keys = ok(source.foreign_keys(table));
    for (const vk::db::SourceColumn& column : columns.columns) {
      double best_total = 1e300;
      double best_source = 0.0;
      vk::db::FieldProfile profile;
      int calls = 0;
      for (int i = 0; i < repeat; ++i) {
        const TimedSource timed(source);
        const Clock::time_point start = Clock::now();
        profile = ok(vk::db::profile_field(timed, table, column, keys, config));
        const double total = ms_since(start);
        if (total < best_total) {
          best_total = total;
          best_source = timed.source_ms;
          calls = timed.calls;
        }
      }
      const double cpp = best_total - best_source;
      std::printf("%-7s %-40s %10.1f %10.1f %10.2f %6.2f%%  %s / %llu / %d\n", name,
                  (table + "." + column.name).c_str(), best_total, best_source, cpp,
                  100.0 * cpp / best_total,
                  std::string(vk::db::stored_name(profile.semantic_type)).c_str(),
                  static_cast<unsigned long long>(profile.stats.sampled_distinct_values), calls);
      std::fflush(stdout);
      totals.total_ms += best_total;
      totals.source_ms += best_source;
    }
  }
  const double cpp = totals.total_ms - totals.source_ms;
  std::printf("%-7s %-40s %10.1f %10.1f %10.2f %6.2f%%\n\n", name, "ALL COLUMNS", totals.total_ms,
              totals.source_ms, cpp, 100.0 * cpp / totals.total_ms);
}

}  // namespace

int main(int argc, char** argv) {
  std::string db;
  std::string csv;
  int repeat = 3;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--db") {
      db = argv[i + 1];
    } else if (flag == "--csv") {
      csv = argv[i + 1];
    } else if (flag == "--repeat") {
      repeat = std::atoi(argv[i + 1]);
    } else {
      fail("unknown flag " + flag);
    }
  }
  if (repeat < 1) fail("--repeat must be at least 1");
  if (!db.empty()) {
    const vk::db::SqliteTableSource source(ok(vk::db::open_pool(db)));
    profile_all("sqlite", source, repeat);
  }
  if (!csv.empty()) {
    vk::db::ReadOnlyFile file = ok(vk::db::ReadOnlyFile::open(csv));
    const std::vector<std::string> headers = ok(vk::db::read_csv_headers(file, ',', true, false));
    vk::db::SourceTable table{"customers",
                              ok(vk::db::infer_csv_columns(file, ',', true, headers, 1000))};
    const vk::db::CsvTableSource source(std::move(file), "customers", headers, table, ',', true,
                                        1'000'000);
    profile_all("csv", source, repeat);
  }
}
