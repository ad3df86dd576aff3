// db/base/file_io.hpp
//
// Whole-file reads and writes by a path's raw file-system bytes, for both classes' save and
// load and for the CSV reader. Every failure is an io error (DbError) whose detail is the
// operating system's text ("No such file or directory (os error 2)", os_error.hpp) or, for a
// path holding a NUL byte, "file name contained an unexpected NUL byte".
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

#include <string>
#include <string_view>

#include "core/base/argument_error.hpp"
#include "db/base/db_error.hpp"

namespace vk::db {

// The path as it may be passed to the operating system: an io error when it holds a NUL byte.
Result<void> check_path(const std::string& path);

// A file descriptor open for reading (close-on-exec), owned by the caller.
Result<int> open_for_reading(const std::string& path);

Result<std::string> read_whole_file(const std::string& path);
// At most `max_bytes` from the start of the file.
Result<std::string> read_file_head(const std::string& path, std::size_t max_bytes);

Result<void> write_file_replacing(const std::string& path, std::string_view bytes);

// The path's bytes as text for messages: invalid UTF-8 shown as U+FFFD, one per maximal subpart.
std::string display_path(std::string_view path);

// "failed to {verb} resolver snapshot '{path}': {io detail}", the message of a snapshot file
// that cannot be read ("read") or written ("write"), for both classes' files.
ArgumentError snapshot_file_error(std::string_view verb, std::string_view path, const DbError& io);

}  // namespace vk::db
