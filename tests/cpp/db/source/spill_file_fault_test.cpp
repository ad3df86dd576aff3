// The spill file under faults: running out of memory while it is made leaves no descriptor open,
// and a folder whose file system cannot remove an open file (some network and user-space file
// systems, which have no O_TMPFILE either) keeps no file of it. This binary replaces operator new
// (failing_allocations.cpp) and the C library's open and unlink, which go to the system unless a
// Faults says otherwise.
#undef _FORTIFY_SOURCE  // which would make open an inline function of the C library's headers

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <filesystem>
#include <string>
#include <vector>

#include "db/source/spill_file.hpp"
#include "tests/cpp/core/base/failing_allocations.hpp"
#include "tests/cpp/db/csv/csv_test_util.hpp"

namespace {

std::atomic<bool> refuse_tmpfile{false};  // open refuses O_TMPFILE, as such file systems do
std::atomic<int> unlinks_to_fail{0};      // the next unlinks fail, as on an open file there

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  int mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list args;
    va_start(args, flags);
    mode = va_arg(args, int);
    va_end(args);
  }
  if (refuse_tmpfile && (flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

extern "C" int unlink(const char* path) noexcept {
  for (int left = unlinks_to_fail; left > 0;) {
    if (unlinks_to_fail.compare_exchange_weak(left, left - 1)) {
      errno = EBUSY;
      return -1;
    }
  }
  return static_cast<int>(syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}

namespace vk::db {
namespace {

using testing::TempFile;

// The file system faults of a test, undone when it ends.
struct Faults {
  explicit Faults(bool no_tmpfile) { refuse_tmpfile = no_tmpfile; }
  Faults(const Faults&) = delete;
  Faults& operator=(const Faults&) = delete;
  ~Faults() {
    refuse_tmpfile = false;
    unlinks_to_fail = 0;
  }
};

std::ptrdiff_t entries(const std::string& folder) {
  return std::distance(std::filesystem::directory_iterator(folder), {});
}

std::ptrdiff_t open_descriptors() {
  return entries("/proc/self/fd");
}

TEST(SpillFileFaultTest, RunningOutOfMemoryLeavesNoDescriptorOpen) {
  TempFile dir("");
  const std::vector<std::string> folders = {dir.dir()};
  for (const bool no_tmpfile : {false, true}) {
    SCOPED_TRACE(no_tmpfile ? "named, then removed" : "O_TMPFILE");
    const Faults faults(no_tmpfile);
    const std::ptrdiff_t before = open_descriptors();
    EXPECT_GT(
        vk::testing::fail_each_allocation([&] { EXPECT_NE(SpillFile::create(folders), nullptr); }),
        0u);
    EXPECT_EQ(open_descriptors(), before);
    EXPECT_EQ(entries(dir.dir()), 1);  // the TempFile's own file
  }
}

TEST(SpillFileFaultTest, AFileThatCannotBeRemovedWhileOpenLeavesNoName) {
  TempFile dir("");
  TempFile other("");
  const Faults faults(/*no_tmpfile=*/true);
  // Removed at once: the file has no name.
  const std::vector<std::string> one = {dir.dir()};
  EXPECT_NE(SpillFile::create(one), nullptr);
  EXPECT_EQ(entries(dir.dir()), 1);

  // Not removed while open: the folder is given up and its file removed, and the next folder
  // takes the file.
  unlinks_to_fail = 1;
  EXPECT_EQ(SpillFile::create(one), nullptr);
  EXPECT_EQ(entries(dir.dir()), 1);
  unlinks_to_fail = 1;
  const std::vector<std::string> two = {dir.dir(), other.dir()};
  const std::unique_ptr<SpillFile> file = SpillFile::create(two);
  ASSERT_NE(file, nullptr);
  SpillChunk last;
  std::string chunk(SpillFile::kChunkHeader + 1, 'x');
  EXPECT_TRUE(file->append(last, chunk));
  EXPECT_EQ(entries(dir.dir()), 1);
  EXPECT_EQ(entries(other.dir()), 1);
}

}  // namespace
}  // namespace vk::db
