// The scans' spill file: chains of chunks written interleaved come back whole, each from its
// last chunk to its first; the file never has a name; a chunk that does not read back as one
// fails instead of giving other bytes.
#include "db/source/spill_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cpp/db/csv/csv_test_util.hpp"

namespace vk::db {
namespace {

using testing::TempFile;

std::string chunk_of(const std::string& bytes) {
  return std::string(SpillFile::kChunkHeader, '\0') + bytes;
}

TEST(SpillFileTest, ChainsComeBackWholeFromTheirLastChunk) {
  TempFile dir("");
  const std::vector<std::string> folders = {dir.dir()};
  const std::unique_ptr<SpillFile> file = SpillFile::create(folders);
  ASSERT_NE(file, nullptr);
  // The file has no name in its folder (the folder holds only the TempFile's own file).
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.dir()), {}), 1);

  // Three chains, their chunks written in turn, of sizes from one byte to several pages; every
  // other chunk given whole, the others in pieces (an empty one among them).
  std::vector<SpillChunk> last(3);
  std::vector<std::vector<std::string>> written(3);
  for (int i = 0; i < 30; ++i) {
    const std::size_t chain = static_cast<std::size_t>(i % 3);
    std::string bytes(static_cast<std::size_t>(1 + i * i * 11), static_cast<char>('a' + i));
    bytes.back() = 'z';
    if (i % 2 == 0) {
      std::string chunk = chunk_of(bytes);
      ASSERT_TRUE(file->append(last[chain], chunk));
    } else {
      const std::string_view whole = bytes;
      const std::string_view pieces[] = {whole.substr(0, whole.size() / 2), "",
                                         whole.substr(whole.size() / 2)};
      ASSERT_TRUE(file->append(last[chain], pieces));
    }
    written[chain].push_back(bytes);
  }
  for (std::size_t chain = 0; chain < 3; ++chain) {
    SpillChunk at = last[chain];
    std::string chunk;
    for (auto it = written[chain].rbegin(); it != written[chain].rend(); ++it) {
      ASSERT_NE(at.size, 0u);
      ASSERT_TRUE(file->read(at, 1 << 20, chunk));
      EXPECT_EQ(chunk.substr(SpillFile::kChunkHeader), *it);
    }
    EXPECT_EQ(at.size, 0u);  // the first chunk points to none
  }

  // A chunk larger than the reader allows, or reaching past the end of the file, fails.
  std::string chunk;
  SpillChunk at = last[1];
  EXPECT_FALSE(file->read(at, at.size - 1, chunk));
  SpillChunk longer{last[2].at, last[2].size + 1};  // the file's last chunk
  EXPECT_FALSE(file->read(longer, 1 << 20, chunk));
  SpillChunk past{file->size(), 100};
  EXPECT_FALSE(file->read(past, 1 << 20, chunk));
  // A chunk needs bytes of its own.
  std::string empty = chunk_of("");
  EXPECT_FALSE(file->append(at, empty));
  const std::string_view no_bytes[] = {"", ""};
  EXPECT_FALSE(file->append(at, no_bytes));
}

TEST(SpillFileTest, TakesTheFirstFolderThatWorks) {
  TempFile dir("");
  const std::vector<std::string> none = {dir.dir() + "/missing", dir.path(), ""};
  EXPECT_EQ(SpillFile::create(none), nullptr);  // a missing folder, a file, no name
  const std::vector<std::string> folders = {dir.dir() + "/missing", dir.dir()};
  const std::unique_ptr<SpillFile> file = SpillFile::create(folders);
  ASSERT_NE(file, nullptr);
  SpillChunk last;
  std::string chunk = chunk_of("x");
  EXPECT_TRUE(file->append(last, chunk));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.dir()), {}), 1);

  // The folders SQLite uses, in its order, ending with /tmp and the current folder.
  const std::vector<std::string> temporary = SpillFile::temporary_folders();
  ASSERT_GE(temporary.size(), 2u);
  EXPECT_EQ(temporary[temporary.size() - 2], "/tmp");
  EXPECT_EQ(temporary.back(), ".");
}

}  // namespace
}  // namespace vk::db
