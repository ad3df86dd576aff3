// db/base/file_io.hpp
//
// Reads and writes of a caller's file by its path's raw file-system bytes, for both classes'
// save and load and for the CSV readers. Every failure is an io error (DbError) whose detail is
// the operating system's text ("No such file or directory (os error 2)", os_error.hpp), for a
// path holding a NUL byte "file name contained an unexpected NUL byte", or for a special file
// the refusal below.
//
// Reading takes only a regular file (docs/design.md, item 13). An existing path that names
// anything else is refused before it is opened, since opening a FIFO for reading waits for a
// writer and reading a pipe or a device consumes what it gives: "'{path}' is a FIFO, not a
// regular file" (likewise a directory, a socket, a character device, a block device), so the
// message names the path whatever wraps it. The open itself never waits (O_NONBLOCK), and what
// it opened is checked again, so a path replaced in between is refused too. A file is then
// read by position from the one descriptor, so every reader sees the same file however often
// it reads it, and readers on several threads may share it.
//
// Writing (write_file_replacing) never destroys the previous file (docs/design.md, item 3): the
// bytes go to a new temporary file in the target's folder, are flushed to disk, and the temporary
// file is then renamed over the target (atomic on POSIX file systems); on any failure the
// temporary file is removed and the target is untouched. A target that is a symbolic link is
// written through to the file it names (created when it does not exist yet); an existing
// target's permission bits are kept, and one the caller may not write is refused with EACCES,
// as opening it for writing would be.
//
// Only a regular file or a missing path is replaced that way (docs/design.md, item 12). Any other
// existing target (a character or block device, a FIFO, a socket) is opened, truncated and
// written in place, so a save never replaces a special file and a write error there (ENOSPC on
// /dev/full) is reported. A FIFO is opened without waiting: one without a reader fails at once
// with ENXIO instead of blocking the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "core/base/argument_error.hpp"
#include "db/base/db_error.hpp"

namespace vk::db {

// The path as it may be passed to the operating system: an io error when it holds a NUL byte.
Result<void> check_path(const std::string& path);

// A regular file open for reading (close-on-exec). Move-only; closes its descriptor when
// destroyed.
class ReadOnlyFile {
 public:
  static Result<ReadOnlyFile> open(const std::string& path);

  ReadOnlyFile(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile();

  // The path it was opened by (raw bytes), for messages.
  const std::string& path() const noexcept { return path_; }
  // Up to `size` bytes at `offset` into `buffer`: the count read, 0 at the end of the file.
  Result<std::size_t> read_at(std::uint64_t offset, char* buffer, std::size_t size) const;
  // At most `max_bytes` from the start of the file.
  Result<std::string> read_head(std::size_t max_bytes) const;

 private:
  ReadOnlyFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

  int fd_;
  std::string path_;
};

// Refuses an existing path that is not a regular file, as ReadOnlyFile::open does, without
// opening anything; a path that names nothing passes. For files another library opens by name.
Result<void> check_not_special_file(const std::string& path);

Result<std::string> read_whole_file(const std::string& path);

Result<void> write_file_replacing(const std::string& path, std::string_view bytes);

// The path's bytes as text for messages: invalid UTF-8 shown as U+FFFD, one per maximal subpart.
std::string display_path(std::string_view path);

// The path as every message names it: its display_path between single quotes.
std::string quoted_path(std::string_view path);

// The failure of ReadOnlyFile::open(path) as a text that names the path, for a message that
// names it nowhere else (docs/design.md, item 13): the operating system's text follows the
// quoted path ("'data.csv': No such file or directory (os error 2)"); the refusal of a file
// that is not a regular one names it already, and a path holding a NUL byte is not shown.
std::string naming_path(const std::string& path, const DbError& open_failure);

// "failed to {verb} resolver snapshot '{path}': {io detail}", the message of a snapshot file
// that cannot be read ("read") or written ("write"), for both classes' files.
ArgumentError snapshot_file_error(std::string_view verb, std::string_view path, const DbError& io);

}  // namespace vk::db
