// The memory of a value query is bounded by its limits, not by the size of the table: this
// binary counts every byte the heap hands out (operator new is replaced below) and checks the
// peak a query adds over files and record sets far larger than the limits.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <thread>

#include "tests/cpp/db/source/source_test_util.hpp"

namespace {

std::atomic<std::size_t> live_bytes{0};
std::atomic<std::size_t> peak_bytes{0};

void* counted(void* p) {
  if (p == nullptr) throw std::bad_alloc();
  const std::size_t now = live_bytes += malloc_usable_size(p);
  std::size_t peak = peak_bytes.load();
  while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
  }
  return p;
}

void uncounted(void* p) noexcept {
  if (p == nullptr) return;
  live_bytes -= malloc_usable_size(p);
  std::free(p);
}

// The most the heap held at once while `run` ran, beyond what it held before.
template <class Run>
std::size_t peak_added_by(Run&& run) {
  const std::size_t before = live_bytes.load();
  peak_bytes = before;
  run();
  return peak_bytes.load() - before;
}

}  // namespace

void* operator new(std::size_t n) {
  return counted(std::malloc(n == 0 ? 1 : n));
}
void* operator new[](std::size_t n) {
  return counted(std::malloc(n == 0 ? 1 : n));
}
void* operator new(std::size_t n, std::align_val_t a) {
  return counted(std::aligned_alloc(
      static_cast<std::size_t>(a),
      (n + static_cast<std::size_t>(a) - 1) & ~(static_cast<std::size_t>(a) - 1)));
}
// The standard algorithms take their scratch buffers through the nothrow forms; they must
// come from the same heap the deletes below return them to.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  void* p = std::malloc(n == 0 ? 1 : n);
  return p == nullptr ? nullptr : counted(p);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  void* p = std::malloc(n == 0 ? 1 : n);
  return p == nullptr ? nullptr : counted(p);
}
void operator delete(void* p) noexcept {
  uncounted(p);
}
void operator delete[](void* p) noexcept {
  uncounted(p);
}
void operator delete(void* p, std::size_t) noexcept {
  uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  uncounted(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  uncounted(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  uncounted(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  uncounted(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  uncounted(p);
}

namespace vk::db {
namespace {

constexpr int kRows = 600'000;  // every value distinct: about 30 MB of texts
constexpr std::size_t kBound = 4 << 20;

std::string value(int i) {
  return "a value of row " + std::to_string(i) + " here";
}

TEST(SourceMemory, ValueQueriesHoldWhatTheirLimitsAllow) {
  testing::TempFile file("");
  {
    std::ofstream out(file.path(), std::ios::binary);
    out << "v,a\n";
    for (int i = 0; i < kRows; ++i) out << value(i) << ",alias " << i << "\n";
  }
  testing::TableData data;
  data.columns = {"v", "a"};
  const auto csv = testing::make_csv_source(file, data, 1000);

  RecordRowsBuilder builder;
  for (int i = 0; i < kRows; ++i) {
    builder.start_row();
    builder.set_text(0, value(i));
    builder.set_text(1, "alias " + std::to_string(i));
  }
  const RecordsTableSource records("t", {{"v", "TEXT", false}, {"a", "TEXT", false}},
                                   std::move(builder).finish(2), 1000);

  for (const TableSource* source :
       {static_cast<const TableSource*>(csv.get()), static_cast<const TableSource*>(&records)}) {
    SCOPED_TRACE(source == csv.get() ? "CSV" : "records");
    std::size_t n = 0;
    EXPECT_LT(peak_added_by([&] { n = source->top_values("t", "v", 1000).value().size(); }),
              kBound);
    EXPECT_EQ(n, 1000u);
    EXPECT_LT(peak_added_by([&] { n = source->value_alias_pairs("t", "v", "a", 1000)->size(); }),
              kBound);
    EXPECT_EQ(n, 1000u);
    std::optional<std::uint64_t> count;
    EXPECT_LT(peak_added_by([&] { count = source->distinct_count("t", "v").value(); }), kBound);
    EXPECT_EQ(count, std::nullopt);
    std::optional<FieldCounts> counts;
    EXPECT_LT(peak_added_by([&] { counts = source->field_counts("t", "v").value(); }), kBound);
    EXPECT_EQ(counts->non_empty_count, static_cast<std::uint64_t>(kRows));
  }
}

// The SQLite source counts in C++ what it scans: what its scans hold while counting stays
// within their memory bound (here 2 MiB each and 4 MiB shared) plus the answer, however many
// distinct values the column has, since a column that needs more is spilled to a file in parts.
// Two scans at once hold no more than the bound allows the two. With a bound above the column's
// size a scan holds every value, which shows the check can fail.
TEST(SourceMemory, SqliteScansKeepTheirMemoryBound) {
  testing::TempFile dir("");
  const SqlitePool pool = testing::test_pool(dir.dir() + "/db.sqlite");
  testing::exec(pool, "CREATE TABLE t (v TEXT, a TEXT)");
  testing::exec(pool, "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                          std::to_string(kRows - 1) +
                          ") INSERT INTO t SELECT 'a value of row ' || i || ' here', 'alias ' || i "
                          "FROM n");
  constexpr std::size_t kOwn = 2 << 20;
  constexpr std::size_t kShared = 4 << 20;
  constexpr std::size_t kAnswer = 1 << 20;  // the answer of 1000 entries and its working copy
  SqliteSourceSettings settings;
  settings.scan_shared_bytes = kShared;
  settings.scan_own_bytes = kOwn;
  const SqliteTableSource bounded(pool, settings);
  std::size_t n = 0;
  EXPECT_LT(peak_added_by([&] { n = bounded.top_values("t", "v", 1000).value().size(); }),
            kShared + kOwn + kAnswer);
  EXPECT_EQ(n, 1000u);
  EXPECT_LT(peak_added_by([&] { n = bounded.value_alias_pairs("t", "v", "a", 1000)->size(); }),
            kShared + kOwn + kAnswer);
  EXPECT_EQ(n, 1000u);
  std::optional<std::uint64_t> counts[2];
  EXPECT_LT(peak_added_by([&] {
              std::thread other([&] { counts[1] = bounded.distinct_count("t", "a").value(); });
              counts[0] = bounded.distinct_count("t", "v").value();
              other.join();
            }),
            kShared + 2 * kOwn);
  EXPECT_EQ(counts[0], std::optional<std::uint64_t>(kRows));
  EXPECT_EQ(counts[1], std::optional<std::uint64_t>(kRows));

  settings.scan_shared_bytes = std::size_t{1} << 30;
  const SqliteTableSource unbounded(pool, settings);
  EXPECT_GT(peak_added_by([&] { counts[0] = unbounded.distinct_count("t", "v").value(); }),
            4 * (kShared + kOwn));
  EXPECT_EQ(counts[0], std::optional<std::uint64_t>(kRows));
}

// The check above can fail: without a limit, distinct_count holds every value.
TEST(SourceMemory, WithoutALimitEveryDistinctValueIsHeld) {
  testing::TempFile file("");
  {
    std::ofstream out(file.path(), std::ios::binary);
    out << "v\n";
    for (int i = 0; i < kRows; ++i) out << value(i) << "\n";
  }
  testing::TableData data;
  data.columns = {"v"};
  const auto csv = testing::make_csv_source(file, data, std::nullopt);
  std::optional<std::uint64_t> count;
  EXPECT_GT(peak_added_by([&] { count = csv->distinct_count("t", "v").value(); }), 4 * kBound);
  EXPECT_EQ(count, std::optional<std::uint64_t>(kRows));
}

}  // namespace
}  // namespace vk::db
