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

#include "db/profile/field_profile.hpp"
#include "db/source/csv_source.hpp"
#include "db/source/csv_table.hpp"
#include "db/source/sqlite_source.hpp"

namespace {

using vk::db::TableSource;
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

// Forwards to a source and adds the time of the three operations profiling calls.
class TimedSource final : public TableSource {
 public:
  explicit TimedSource(const TableSource& inner) : inner_(inner) {}

  mutable double source_ms = 0.0;
  mutable int calls = 0;

  vk::db::Result<std::vector<std::string>> list_tables() const override {
    return inner_.list_tables();
  }
  vk::db::Result<vk::db::SourceTable> columns(std::string_view t) const override {
    return inner_.columns(t);
  }
  vk::db::Result<bool> has_column(std::string_view t, std::string_view c) const override {
    return inner_.has_column(t, c);
  }
  vk::db::Result<std::vector<std::string>> primary_key_columns(std::string_view t) const override {
    return inner_.primary_key_columns(t);
  }
  vk::db::Result<std::vector<vk::db::SourceForeignKey>> foreign_keys(
      std::string_view t) const override {
    return inner_.foreign_keys(t);
  }
  vk::db::Result<std::vector<std::string>> sample_values(std::string_view t, std::string_view c,
                                                         std::uint64_t limit) const override {
    return timed([&] { return inner_.sample_values(t, c, limit); });
  }
  vk::db::Result<std::vector<vk::db::ValueCount>> top_values(std::string_view t, std::string_view c,
                                                             std::uint64_t limit) const override {
    return timed([&] { return inner_.top_values(t, c, limit); });
  }
  vk::db::Result<std::optional<std::uint64_t>> distinct_count(std::string_view t,
                                                              std::string_view c) const override {
    return timed([&] { return inner_.distinct_count(t, c); });
  }
  vk::db::Result<std::optional<vk::db::FieldCounts>> field_counts(
      std::string_view t, std::string_view c) const override {
    return timed([&] { return inner_.field_counts(t, c); });
  }
  vk::db::Result<std::vector<vk::db::ValueAliasCount>> value_alias_pairs(
      std::string_view t, std::string_view v, std::string_view a,
      std::uint64_t limit) const override {
    return inner_.value_alias_pairs(t, v, a, limit);
  }

 private:
  template <class F>
  std::invoke_result_t<F&> timed(F&& f) const {
    const Clock::time_point start = Clock::now();
    auto result = f();
    source_ms += ms_since(start);
    ++calls;
    return result;
  }

  const TableSource& inner_;
};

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
    const std::vector<std::string> headers = ok(vk::db::read_csv_headers(csv, ',', true, false));
    vk::db::SourceTable table{"customers",
                              ok(vk::db::infer_csv_columns(csv, ',', true, headers, 1000))};
    const vk::db::CsvTableSource source(csv, "customers", headers, table, ',', true, 1'000'000);
    profile_all("csv", source, repeat);
  }
}
