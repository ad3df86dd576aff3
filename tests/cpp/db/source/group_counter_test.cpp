// Counting groups past the memory bound: every group comes back once, in one tally, with all its
// rows, however the rows are spilled; a group held in memory is never written, and a frequent
// one is written about once, not once per row; parts whose hashes agree in all their top bits
// are split by the bits left.
#include "db/source/group_counter.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace vk::db {
namespace {

// A text of about 90 bytes of its own for each i.
std::string distinct_text(std::size_t i) {
  return "distinct value number " + std::to_string(i) + std::string(60, '.');
}

// A group's key under the collation: NOCASE folds ASCII letters, RTRIM drops trailing spaces.
std::string key_of(SqliteCollation collation, std::string_view text) {
  std::string key(text);
  if (collation == SqliteCollation::kNocase) {
    for (char& c : key)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (collation == SqliteCollation::kRtrim) key.erase(key.find_last_not_of(' ') + 1);
  return key;
}

struct Counted {
  std::optional<std::uint64_t> written;  // none: counting failed
  std::map<std::string, std::uint64_t> counts;
  std::set<std::string> mixed;
  std::set<std::string> first_tally;  // the groups held when the rows were read
  int twice = 0;                      // groups that came back in more than one tally
  int tallies = 0;
};

// Counts the rows `row` gives for 0 .. n - 1, each hashed by `hash`. `between(i)` runs before
// row i is read.
Counted count(SqliteCollation collation, ScanMemory& memory, std::size_t n,
              const std::function<std::string(std::size_t)>& row,
              const std::function<std::uint32_t(std::string_view)>& hash,
              const std::function<void(std::size_t)>& between = {}) {
  Counted out;
  std::size_t i = 0;
  std::string text;
  bool first = true;
  out.written = count_groups(
      collation, memory,
      [&](GroupRows& rows) {
        if (i == n) return RowStep::kEnd;
        if (between) between(i);
        text = row(i++);
        rows = GroupRows{text, "", hash(text)};
        return RowStep::kRow;
      },
      [&](const CountedGroups& groups) {
        groups.for_each([&](const GroupRows& g) {
          const std::string key = key_of(collation, g.value);
          if (!out.counts.emplace(key, g.count).second) ++out.twice;
          if (g.mixed) out.mixed.insert(key);
          if (first) out.first_tally.insert(key);
        });
        first = false;
        ++out.tallies;
      });
  return out;
}

std::uint32_t collated_hash(SqliteCollation collation, std::string_view text) {
  std::string scratch;
  return group_hash(collation, false, text, "", scratch);
}

TEST(GroupCounterTest, SpillsTheGroupsThatDoNotFitOnceAndFrequentOnesAboutOnce) {
  constexpr std::size_t kDistinct = 40'000;
  std::vector<std::size_t> shuffled;
  for (std::size_t i = 0; i < 20'000 * 20; ++i) shuffled.push_back(i % 20'000);
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
  const auto springfield = [](std::size_t i) {
    return i % 2 == 0 ? std::string("Springfield") : std::string("SPRINGFIELD");
  };

  struct Case {
    const char* name;
    SqliteCollation collation;
    std::size_t rows;
    std::function<std::string(std::size_t)> row;
    // When set, the file holds at most this many times the distinct texts.
    std::optional<double> most_per_distinct_text;
    bool shared_freed_midway = false;  // shared memory comes free once the rows have spilled
  };
  const Case cases[] = {
      {"one value after distinct values", SqliteCollation::kBinary, kDistinct + 1'000'000,
       [](std::size_t i) { return i < kDistinct ? distinct_text(i) : "Springfield"; }, 3.0},
      {"one value among the later of distinct values", SqliteCollation::kBinary, 11 * kDistinct,
       [](std::size_t i) {
         if (i < kDistinct / 2) return distinct_text(i);
         const std::size_t j = i - kDistinct / 2;
         return j % 20 == 0 ? distinct_text(kDistinct / 2 + j / 20) : std::string("Springfield");
       },
       3.0},
      {"one value spelt two ways after distinct values", SqliteCollation::kNocase,
       kDistinct + 100'000,
       [&](std::size_t i) { return i < kDistinct ? distinct_text(i) : springfield(i); }, 3.0},
      {"values repeated in random order", SqliteCollation::kBinary, shuffled.size(),
       [&](std::size_t i) { return distinct_text(shuffled[i]); }, std::nullopt},
      {"values repeated in random order, shared memory freed on the way", SqliteCollation::kBinary,
       shuffled.size(), [&](std::size_t i) { return distinct_text(shuffled[i]); }, std::nullopt,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::uint64_t> expected;
    std::map<std::string, std::string> first_spelling;
    std::set<std::string> mixed;  // groups spelt in more than one way
    for (std::size_t i = 0; i < c.rows; ++i) {
      const std::string text = c.row(i);
      const std::string key = key_of(c.collation, text);
      ++expected[key];
      if (first_spelling.try_emplace(key, text).first->second != text) mixed.insert(key);
    }
    // The scan's own 2 MiB by default; 1 MiB shared, held by another scan until the rows
    // have spilled.
    ScanMemory memory(c.shared_freed_midway ? std::size_t{1} << 20 : 0);
    ASSERT_TRUE(memory.take(memory.shared_bytes()));
    const Counted counted = count(
        c.collation, memory, c.rows, c.row,
        [&](std::string_view text) { return collated_hash(c.collation, text); },
        [&](std::size_t i) {
          if (c.shared_freed_midway && i == c.rows / 2) memory.give_back(memory.shared_bytes());
        });
    ASSERT_TRUE(counted.written.has_value());
    EXPECT_EQ(counted.twice, 0);
    EXPECT_TRUE(counted.counts == expected);
    EXPECT_EQ(counted.mixed, mixed);
    EXPECT_EQ(memory.shared_left(), memory.shared_bytes());

    // A group held when the rows were read is never written, and the rows of the others at
    // most once.
    std::uint64_t distinct_bytes = 0;
    std::uint64_t unheld_row_bytes = 0;
    for (const auto& [key, n] : expected) {
      distinct_bytes += key.size();
      if (!counted.first_tally.contains(key)) unheld_row_bytes += n * (20 + key.size());
    }
    EXPECT_GT(*counted.written, 0u);
    EXPECT_LE(*counted.written, unheld_row_bytes);
    if (c.most_per_distinct_text) {
      EXPECT_LE(static_cast<double>(*counted.written),
                *c.most_per_distinct_text * static_cast<double>(distinct_bytes));
    }
  }
}

// Rows of groups the closed tally does not hold, after many distinct values: the rows of each
// such group share one record, however long it is (a record larger than a part's buffer is
// held apart from the buffers, in the spilling's share or, larger than that, in shared bytes
// free for it) and whatever other groups share its part and its slot in the part's buffer. So
// the file holds the distinct values the tally did not hold and each repeated group a few times,
// never once per row.
TEST(GroupCounterTest, RepeatedRowsShareARecordWhateverTheirLengthOrSlot) {
  // 256 KiB of the scan's own: parts' buffers of 512 bytes, 16 KiB for records larger than that.
  constexpr std::size_t kOwn = 256 << 10;
  constexpr std::size_t kDistinct = 5'000;
  const auto text = [](char c, std::size_t n) { return std::string(n, c); };
  std::vector<std::string> short_values;
  for (int k = 0; k < 16; ++k) short_values.push_back("heavy " + std::to_string(k));
  std::vector<std::string> long_values;
  for (int k = 0; k < 4; ++k) long_values.push_back(text(static_cast<char>('a' + k), 600));

  struct Case {
    const char* name;
    SqliteCollation collation;
    std::vector<std::string> heavy;  // after the distinct values, round after round
    std::size_t rounds;
    bool colliding = false;      // the heavy values' hashes share their part and slot bits
    std::size_t shared = 0;      // shared bytes, free once the distinct values are read
    bool written_little = true;  // false: the value cannot be held, and is written per row
  };
  const Case cases[] = {
      {"a value whose record fills a buffer", SqliteCollation::kBinary, {text('v', 492)}, 2'000},
      {"a value just longer than a buffer", SqliteCollation::kBinary, {text('v', 520)}, 2'000},
      {"a value of ten buffers", SqliteCollation::kBinary, {text('v', 5'000)}, 2'000},
      {"a long value spelt two ways",
       SqliteCollation::kNocase,
       {text('v', 3'000) + "Town", text('v', 3'000) + "TOWN"},
       1'000},
      {"long and short values with trailing spaces",
       SqliteCollation::kRtrim,
       {text('v', 700), text('v', 700) + "  ", "Springfield", "Springfield ", text('w', 520)},
       1'000},
      {"short values sharing part and slot", SqliteCollation::kBinary, short_values, 2'000, true},
      {"short values apart", SqliteCollation::kBinary, short_values, 2'000},
      {"long values sharing part and slot", SqliteCollation::kBinary, long_values, 1'000, true},
      {"a value longer than the spilling's share, shared bytes free",
       SqliteCollation::kBinary,
       {text('v', 20'000)},
       200,
       false,
       64 << 10},
      {"a value longer than the spilling's share, no shared bytes",
       SqliteCollation::kBinary,
       {text('v', 20'000)},
       50,
       false,
       0,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t rows = kDistinct + c.rounds * c.heavy.size();
    const auto row = [&](std::size_t i) {
      return i < kDistinct ? distinct_text(i) : c.heavy[(i - kDistinct) % c.heavy.size()];
    };
    std::map<std::string, std::size_t> heavy_index;
    for (const std::string& h : c.heavy)
      heavy_index.try_emplace(key_of(c.collation, h), heavy_index.size());
    // Sharing the top 8 and the low 12 bits: the part and the slot at any bound.
    const auto hash = [&](std::string_view t) {
      const auto it = heavy_index.find(key_of(c.collation, t));
      if (c.colliding && it != heavy_index.end())
        return 0xA5000A5Au | static_cast<std::uint32_t>(it->second << 12);
      return collated_hash(c.collation, t);
    };
    std::map<std::string, std::uint64_t> expected;
    std::map<std::string, std::string> first_spelling;
    std::set<std::string> mixed;
    for (std::size_t i = 0; i < rows; ++i) {
      const std::string t = row(i);
      const std::string key = key_of(c.collation, t);
      ++expected[key];
      if (first_spelling.try_emplace(key, t).first->second != t) mixed.insert(key);
    }

    ScanMemory memory(c.shared, kOwn);
    ASSERT_TRUE(memory.take(memory.shared_bytes()));
    const Counted counted = count(c.collation, memory, rows, row, hash, [&](std::size_t i) {
      if (i == kDistinct) memory.give_back(memory.shared_bytes());
    });
    ASSERT_TRUE(counted.written.has_value());
    EXPECT_EQ(counted.twice, 0);
    EXPECT_TRUE(counted.counts == expected);
    EXPECT_EQ(counted.mixed, mixed);
    EXPECT_EQ(memory.shared_left(), memory.shared_bytes());

    // The distinct values the tally did not hold, about once, and each repeated group's
    // spellings a few times.
    double most = 0;
    for (const auto& [key, n] : expected) {
      if (n == 1 && !counted.first_tally.contains(key)) most += 1.1 * (20 + key.size());
    }
    for (const std::string& h : c.heavy) most += 4 * (36 + h.size());
    ASSERT_FALSE(counted.first_tally.contains(key_of(c.collation, c.heavy[0])));
    if (c.written_little) {
      EXPECT_LE(static_cast<double>(*counted.written), most);
    }
  }
}

// Groups whose hashes agree in their top 28 bits go to one part at each level, until the bits
// that differ are reached: the last split takes the 2 bits left below level 30. Where all 32
// bits agree no split helps, and groups that do not fit together are not counted.
TEST(GroupCounterTest, SplitsDeepPartsByTheBitsLeft) {
  ScanMemory memory(0, 16 << 10);
  // Texts of one length, so that every tally holds as many.
  const auto row = [](std::size_t i) {
    const std::string digits = std::to_string(i);
    return "v" + std::string(6 - digits.size(), '0') + digits;
  };
  const auto numbered = [](std::string_view text) {
    return static_cast<std::uint32_t>(std::stoul(std::string(text.substr(1))));
  };

  // The groups a tally holds at this bound, from the first tally of a count that declines.
  std::size_t held = 0;
  std::size_t i = 0;
  std::string text;
  EXPECT_EQ(count_groups(
                SqliteCollation::kBinary, memory,
                [&](GroupRows& rows) {
                  if (i == 20'000) return RowStep::kEnd;
                  text = row(i++);
                  rows = GroupRows{text, "", 0x5A5A5A5Au};
                  return RowStep::kRow;
                },
                [&](const CountedGroups& groups) {
                  if (held == 0) held = groups.size();
                }),
            std::nullopt);
  ASSERT_GT(held, 0u);

  // One tally per level holds `held` of them, so that the groups reach level 30 in four parts
  // (by the two of their 4 bits that differ above it), each more than a tally holds: those are
  // split by the 2 bits left.
  const std::size_t groups = 16 * held;
  std::map<std::string, std::uint64_t> expected;
  for (std::size_t g = 0; g < groups; ++g) expected[row(g)] = 1 + g % 3;
  std::vector<std::size_t> rows;
  for (std::size_t g = 0; g < groups; ++g) rows.insert(rows.end(), 1 + g % 3, g);
  std::shuffle(rows.begin(), rows.end(), std::mt19937(3));
  const Counted counted = count(
      SqliteCollation::kBinary, memory, rows.size(), [&](std::size_t r) { return row(rows[r]); },
      [&](std::string_view t) { return 0x5A5A5A50u | (numbered(t) & 0xFu); });
  ASSERT_TRUE(counted.written.has_value());
  EXPECT_EQ(counted.twice, 0);
  EXPECT_TRUE(counted.counts == expected);
  // Down to level 30 one tally per part, ten in all: the others counted the parts of level 32.
  EXPECT_GT(counted.tallies, 10);
}

}  // namespace
}  // namespace vk::db
