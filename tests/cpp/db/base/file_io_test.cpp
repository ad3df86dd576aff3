/*
 * Exercises the file helpers against real temporary files, FIFOs and device nodes. It covers
 * whole-file and positioned reads through ReadOnlyFile, and the refusal of anything that is not a
 * regular file. It contrasts writes made in place to FIFOs and devices with the replacement of
 * regular files, and checks the text of every error. Reads go through a handle opened once, so a
 * later rename of the path does not change what that handle reads. Errors are io DbErrors carrying
 * the operating system text and number, and naming_path, display_path and snapshot_file_error
 * shape them for messages.
 */
#include "db/base/file_io.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/cpp/db/csv/csv_test_util.hpp"

namespace vk::db {
namespace {

using testing::TempFile;

// Reads in binary mode, so the bytes written are compared exactly as they are.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives '<ok>' on success or the error's message, so a single EXPECT_EQ checks both outcomes.
std::string error_of(const Result<void>& r) {
  return r.has_value() ? "<ok>" : r.error().message();
}

std::string error_of(const Result<ReadOnlyFile>& r) {
  return r.has_value() ? "<ok>" : r.error().message();
}

TEST(FileIo, ReadsWholeFilesHeadsAndPositions) {
  // One 'y' at offset 150000 in otherwise uniform bytes lets the positioned reads prove where they
  // read from.
  std::string big(200000, 'x');
  big[150000] = 'y';
  TempFile file(big);
  auto whole = read_whole_file(file.path());
  ASSERT_TRUE(whole.has_value());
  EXPECT_TRUE(whole.value() == big);
  const auto opened = ReadOnlyFile::open(file.path());
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(opened->read_head(10).value(), std::string(10, 'x'));
  char buf[4];
  // Four bytes from 149999 cover offsets 149999 to 150002: 'x', then the 'y', then 'x' and 'x'.
  EXPECT_EQ(opened->read_at(149999, buf, sizeof buf).value(), 4u);
  EXPECT_EQ(std::string(buf, 4), "xyxx");
  // Only 2 bytes remain from 199998 in a 200000-byte file, so the read is short rather than
  // failing; at the end itself it returns 0.
  EXPECT_EQ(opened->read_at(199998, buf, sizeof buf).value(), 2u);
  EXPECT_EQ(opened->read_at(200000, buf, sizeof buf).value(), 0u);
  // The positioned reads in between did not move where read_head starts.
  EXPECT_EQ(opened->read_head(10).value(), std::string(10, 'x'));  // positions are not shared
}

// The open file stays the one read, whatever later happens to its path.
TEST(FileIo, AnOpenFileOutlivesItsPath) {
  TempFile file("first");
  const ReadOnlyFile opened = ReadOnlyFile::open(file.path()).value();
  const std::string other = file.dir() + "/other";
  // The rename below swaps a new file in under the same name, while the handle opened above still
  // refers to the old one.
  std::ofstream(other) << "second";
  ASSERT_EQ(::rename(other.c_str(), file.path().c_str()), 0);
  EXPECT_EQ(opened.read_head(100).value(), "first");
  EXPECT_EQ(read_whole_file(file.path()).value(), "second");
}

// A FIFO without a writer would block an open for reading and a read of it; it, and every
// other file that is not a regular one, is refused at once, before it is opened.
TEST(FileIo, ReadsRefuseEveryFileThatIsNotARegularOne) {
  // An empty TempFile used for its directory, and for its path as a regular file in the later
  // checks.
  TempFile folder("");
  const std::string fifo = folder.dir() + "/pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(error_of(ReadOnlyFile::open(fifo)),
            "io error: '" + fifo + "' is a FIFO, not a regular file");
  EXPECT_EQ(read_whole_file(fifo).error().message(),
            "io error: '" + fifo + "' is a FIFO, not a regular file");
  EXPECT_EQ(error_of(ReadOnlyFile::open("/dev/null")),
            "io error: '/dev/null' is a character device, not a regular file");
  EXPECT_EQ(error_of(ReadOnlyFile::open(folder.dir())),
            "io error: '" + folder.dir() + "' is a directory, not a regular file");
  // SQLite opens its files by name: the same refusal without opening anything; a missing path
  // passes (SQLite creates it).
  EXPECT_EQ(error_of(check_not_special_file(fifo)),
            "io error: '" + fifo + "' is a FIFO, not a regular file");
  EXPECT_EQ(error_of(check_not_special_file(folder.dir())),
            "io error: '" + folder.dir() + "' is a directory, not a regular file");
  // A path that does not exist yet passes, because only existing files that are not regular are
  // refused.
  EXPECT_EQ(error_of(check_not_special_file(folder.dir() + "/new.db")), "<ok>");
  EXPECT_EQ(error_of(check_not_special_file(folder.path())), "<ok>");
  // A link to a regular file reads it.
  const std::string link = folder.dir() + "/link";
  // The link targets the folder's regular file, so the open follows it instead of refusing the
  // link itself.
  ASSERT_EQ(::symlink(folder.path().c_str(), link.c_str()), 0);
  EXPECT_EQ(error_of(ReadOnlyFile::open(link)), "<ok>");
}

TEST(FileIo, FailuresCarryTheOperatingSystemText) {
  EXPECT_EQ(read_whole_file("/nonexistent/x").error().message(),
            "io error: No such file or directory (os error 2)");
  // An embedded NUL gets its own text, with no os error number.
  EXPECT_EQ(read_whole_file(std::string("a\0b", 3)).error().message(),
            "io error: file name contained an unexpected NUL byte");
  EXPECT_EQ(error_of(check_not_special_file(std::string("a\0b", 3))),
            "io error: file name contained an unexpected NUL byte");
  EXPECT_EQ(error_of(write_file_replacing(std::string("a\0b", 3), "x")),
            "io error: file name contained an unexpected NUL byte");
  // A missing parent directory makes the write fail with the operating system's text.
  EXPECT_EQ(error_of(write_file_replacing("/nonexistent/x", "x")),
            "io error: No such file or directory (os error 2)");
}

TEST(FileIo, ReplacesARegularFileKeepingItsModeAndLeavesNoTemporaryFile) {
  TempFile file("old");
  ::chmod(file.path().c_str(), 0640);
  ASSERT_EQ(error_of(write_file_replacing(file.path(), "new")), "<ok>");
  EXPECT_EQ(contents(file.path()), "new");
  struct stat st {};
  ASSERT_EQ(::stat(file.path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // A single entry left means nothing written beside the file during the replacement remains.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.dir()), {}), 1);
}

TEST(FileIo, WritesThroughASymbolicLink) {
  TempFile file("old");
  const std::string link = file.dir() + "/link";
  // The relative target is resolved against the link's directory; the test relies on the
  // TempFile's file being named data.csv.
  ASSERT_EQ(::symlink("data.csv", link.c_str()), 0);
  ASSERT_EQ(error_of(write_file_replacing(link, "new")), "<ok>");
  // The link is still a link afterwards; only its target received the new bytes.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(contents(file.path()), "new");
}

TEST(FileIo, AFifoIsWrittenInPlaceNeverReplaced) {
  TempFile folder("");
  const std::string fifo = folder.dir() + "/pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Without a reader the save fails at once instead of waiting.
  EXPECT_EQ(error_of(write_file_replacing(fifo, "bytes")),
            "io error: No such device or address (os error 6)");
  // A non-blocking reader makes the FIFO writable, so the next save completes.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(error_of(write_file_replacing(fifo, "bytes")), "<ok>");
  char buf[16] = {};
  // The five bytes came through the pipe, which shows the FIFO was written to and not swapped for
  // a regular file.
  EXPECT_EQ(::read(reader, buf, sizeof buf), 5);
  EXPECT_EQ(std::string(buf, 5), "bytes");
  ::close(reader);
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

// Copies of /dev/null and /dev/full, where this process may make device files.
TEST(FileIo, ADeviceIsWrittenInPlaceAndItsErrorsReported) {
  TempFile folder("");
  const std::string null_copy = folder.dir() + "/null";
  const std::string full_copy = folder.dir() + "/full";
  if (::mknod(null_copy.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
      ::mknod(full_copy.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    // Creating device nodes may be forbidden here, and then the test skips instead of failing.
    GTEST_SKIP() << "mknod not permitted";
  }
  const Result<void> to_null = write_file_replacing(null_copy, "bytes");
  // A write failure whose detail contains 'os error 1)' is taken as this environment refusing
  // device files, and the test skips.
  if (!to_null.has_value() && to_null.error().detail().find("os error 1)") != std::string::npos) {
    GTEST_SKIP() << "device files cannot be opened here";
  }
  EXPECT_EQ(error_of(to_null), "<ok>");
  EXPECT_TRUE(std::filesystem::is_character_file(null_copy));
  // The write failure on the full-device copy is reported with the operating system text, and the
  // node stays a character device.
  EXPECT_EQ(error_of(write_file_replacing(full_copy, "bytes")),
            "io error: No space left on device (os error 28)");
  EXPECT_TRUE(std::filesystem::is_character_file(full_copy));
}

// A message that names the path nowhere else takes it from naming_path, quoted as the refusal
// of a file that is not a regular one quotes it; that refusal does not name it twice.
TEST(FileIo, OpenFailuresNameThePathOnce) {
  TempFile folder("");
  // Wraps the open's error with its path through naming_path, as a caller reporting the failure
  // would.
  const auto failure = [](const std::string& path) {
    return naming_path(path, ReadOnlyFile::open(path).error());
  };
  const std::string missing = folder.dir() + "/missing.csv";
  // The operating system text alone does not say which file failed, so the quoted path is put in
  // front of it.
  EXPECT_EQ(failure(missing), "'" + missing + "': No such file or directory (os error 2)");
  // A byte that is not valid text is shown inside the quotes as a replacement sequence.
  EXPECT_EQ(failure("/x/\xFF"), "'/x/\xEF\xBF\xBD': No such file or directory (os error 2)");
  // This refusal already quotes the path, so naming_path leaves it as it is.
  EXPECT_EQ(failure(folder.dir()), "'" + folder.dir() + "' is a directory, not a regular file");
  // The NUL refusal is left without any path in front of it.
  EXPECT_EQ(failure(std::string("a\0b", 3)), "file name contained an unexpected NUL byte");
}

TEST(FileIo, MessagesShowPathsAsText) {
  // The valid accented letter passes through, while the stray byte and the unfinished sequence
  // after it each become one replacement sequence.
  EXPECT_EQ(display_path("caf\xC3\xA9/a\xFF\xE2\x82.bin"),
            "caf\xC3\xA9/a\xEF\xBF\xBD\xEF\xBF\xBD.bin");
  // The operation and the shown path go into one sentence before the error's detail, and the 'io
  // error' label is dropped.
  EXPECT_EQ(
      snapshot_file_error("read", "/x/\xFF", DbError::io("No such file (os error 2)")).message,
      "failed to read resolver snapshot '/x/\xEF\xBF\xBD': No such file (os error 2)");
}

}  // namespace
}  // namespace vk::db
