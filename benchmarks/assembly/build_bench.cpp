// Times a whole catalog build over the benchmark database (benchmarks/make_bench_db.py), and the
// floor any profiler of that database pays: each text column read once, grouped by value.
//
//   build_bench --db bench.db [--threads 0] [--repeat 1] [--floor 1] [--start-sqlite 0]
//               [--scan-values 1] [--scan-shared-kib N] [--scan-own-kib N]
//
// --start-sqlite 1 starts SQLite (sqlite3_initialize) before the pool opens, as a process that
// used the database first has (Python's `import sqlite3` does): SQLite then keeps counting its
// allocations under one process-wide mutex, which the pool cannot turn off. --scan-values 0 has
// the SQL answer every value question (SqliteSourceSettings); the two sizes set the scans'
// memory bound (ScanMemory; the defaults when not given).
//
// The build is build_catalog_state with the default settings and the given threads (0: the
// default). The source is wrapped to time every operation: the time spent in SQLite (preparing,
// stepping and reading rows) plus turning rows into records, summed over the threads that ran
// them. The build's own timings (BuildTimings) give each part's wall time; the resolver stage's
// is stage 2, the rest of the build stage 1. With --repeat, the median build is compared with
// the floor.
//
// The floor runs `SELECT col, COUNT(*) FROM t GROUP BY col` for every column declared TEXT,
// stepping through every row and reading both values, on a connection of its own; it runs after
// the build, so the peak resident size printed after the build is the build's own.
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "benchmarks/common/timed_source.hpp"
#include "db/assembly/catalog_build.hpp"
#include "db/model/catalog_runtime.hpp"
#include "db/model/catalog_snapshot.hpp"
#include "db/source/sqlite_source.hpp"

namespace {

using vk::db::bench::TimedSource;
using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "build_bench: %s\n", what.c_str());
  std::exit(1);
}

template <class T>
T ok(vk::db::Result<T> r) {
  if (!r.has_value()) fail(r.error().message());
  return std::move(r).value();
}

double ms(std::chrono::nanoseconds d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
    fail(std::string(what) + ": " + sqlite3_errmsg(db));
  }
}

std::string quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  return out + "\"";
}

// Every (table, column) whose declared type is TEXT.
std::vector<std::pair<std::string, std::string>> text_columns(sqlite3* db) {
  std::vector<std::string> tables;
  sqlite3_stmt* list = nullptr;
  check(sqlite3_prepare_v2(db,
                           "SELECT name FROM sqlite_master WHERE type='table' AND name NOT "
                           "LIKE 'sqlite_%' ORDER BY name",
                           -1, &list, nullptr),
        db, "prepare");
  while (sqlite3_step(list) == SQLITE_ROW) {
    tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
  }
  sqlite3_finalize(list);
  std::vector<std::pair<std::string, std::string>> columns;
  for (const std::string& table : tables) {
    sqlite3_stmt* info = nullptr;
    const std::string sql = "PRAGMA table_info(" + quoted(table) + ")";
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &info, nullptr), db, "prepare");
    while (sqlite3_step(info) == SQLITE_ROW) {
      const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(info, 2));
      if (type == "TEXT") {
        columns.emplace_back(table, reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
      }
    }
    sqlite3_finalize(info);
  }
  return columns;
}

// The floor: one grouped read of every text column. Returns its milliseconds.
double floor_ms(const std::string& path) {
  sqlite3* db = nullptr;
  check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
  const auto columns = text_columns(db);
  const Clock::time_point start = Clock::now();
  std::uint64_t bytes = 0;
  for (const auto& [table, column] : columns) {
    const Clock::time_point one = Clock::now();
    const std::string sql = "SELECT " + quoted(column) + ", COUNT(*) FROM " + quoted(table) +
                            " GROUP BY " + quoted(column);
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), db, "prepare");
    std::uint64_t rows = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      bytes += sqlite3_column_bytes(stmt, 0) +
               static_cast<std::uint64_t>(sqlite3_column_int64(stmt, 1) & 1);
      ++rows;
    }
    check(rc, db, "step");
    sqlite3_finalize(stmt);
    std::printf("  floor %-30s %9.1f ms  %9llu groups\n", (table + "." + column).c_str(),
                ms_since(one), static_cast<unsigned long long>(rows));
  }
  const double total = ms_since(start);
  sqlite3_close(db);
  if (bytes == 0) fail("the floor read nothing");
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  std::string db;
  unsigned threads = 0;
  int repeat = 1;
  bool floor = true;
  bool verbose = false;
  bool start_sqlite = false;
  vk::db::SqliteSourceSettings settings;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--db") {
      db = argv[i + 1];
    } else if (flag == "--threads") {
      threads = static_cast<unsigned>(std::atoi(argv[i + 1]));
    } else if (flag == "--repeat") {
      repeat = std::atoi(argv[i + 1]);
    } else if (flag == "--verbose") {
      verbose = std::atoi(argv[i + 1]) != 0;
    } else if (flag == "--floor") {
      floor = std::atoi(argv[i + 1]) != 0;
    } else if (flag == "--start-sqlite") {
      start_sqlite = std::atoi(argv[i + 1]) != 0;
    } else if (flag == "--scan-values") {
      settings.scan_values = std::atoi(argv[i + 1]) != 0;
    } else if (flag == "--scan-shared-kib") {
      settings.scan_shared_bytes = std::strtoull(argv[i + 1], nullptr, 10) << 10;
    } else if (flag == "--scan-own-kib") {
      settings.scan_own_bytes = std::strtoull(argv[i + 1], nullptr, 10) << 10;
    } else {
      fail("unknown flag " + flag);
    }
  }
  if (db.empty()) fail("--db is required");
  if (repeat < 1) fail("--repeat must be at least 1");
  if (start_sqlite && sqlite3_initialize() != SQLITE_OK) fail("sqlite3_initialize failed");

  const vk::db::SqliteTableSource sqlite(ok(vk::db::open_pool(db)), settings);
  std::vector<double> totals;
  for (int r = 0; r < repeat; ++r) {
    TimedSource source(sqlite);
    source.verbose = verbose;
    vk::db::BuildTimings timings;
    vk::db::BuildOptions options;
    options.threads = threads;
    options.timings = &timings;

    const Clock::time_point start = Clock::now();
    const vk::db::CatalogState state =
        ok(vk::db::build_catalog_state(source, vk::db::CatalogBuildConfig{}, options));
    const double total = ms_since(start);
    totals.push_back(total);

    const double stage2 = ms(timings.resolver_stage);
    std::uint64_t values = 0;
    for (const auto& resolver : state.resolvers) values += resolver.persisted_value_count;
    std::printf(
        "build %d (threads %u): total %.0f ms, %d source calls, source time %.0f ms "
        "summed over threads\n",
        r + 1, threads, total, source.calls, source.source_ms);
    std::printf(
        "  stage 1, profiling:     %8.0f ms  (field profiles %.0f ms, alias steps %.0f ms)\n",
        total - stage2, ms(timings.field_profiles), ms(timings.table_aliases));
    std::printf(
        "  stage 2, resolvers:     %8.0f ms  (inputs %.0f ms, builds %.0f ms of processor "
        "time)\n",
        stage2, ms(timings.resolver_inputs), ms(timings.resolver_builds));
    std::printf("  resolver builds:        %8.0f ms wall after inputs\n",
                stage2 - ms(timings.resolver_inputs));
    std::printf("  resolvers %zu, values indexed %llu, estimated memory %.1f MB\n",
                state.resolvers.size(), static_cast<unsigned long long>(values),
                vk::db::estimate_catalog_memory(state) / 1e6);
    for (const auto& [op, spent] : source.by_operation) {
      std::printf("    source %-25s %8.0f ms  %3d calls\n", op.c_str(), spent.first, spent.second);
    }
    std::printf("  peak resident size %ld MB\n", peak_rss_mb());
    std::fflush(stdout);
  }
  std::sort(totals.begin(), totals.end());
  const double median = totals[totals.size() / 2];
  std::printf("median build %.0f ms over %zu runs\n", median, totals.size());
  if (floor) {
    const double f = floor_ms(db);
    std::printf("floor (one GROUP BY per text column): %.0f ms; median build / floor = %.2f\n", f,
                median / f);
  }
}
