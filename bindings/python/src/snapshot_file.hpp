// bindings/python/src/snapshot_file.hpp
//
// Reading and writing whole snapshot files, by the path's raw file-system bytes. Failures carry
// the operating system's text ("No such file or directory (os error 2)") or the NUL-in-path
// text; the caller wraps them in its "failed to {read|write} ... snapshot" message.
//
// Writing never destroys the previous file: the bytes go to a new temporary file in the target's
// folder, are flushed to disk, and the temporary file is then renamed over the target (atomic on
// POSIX file systems). On any failure the temporary file is removed and the target is untouched.
// A target that is a symbolic link is written through to the file it names (created when it does
// not exist yet); an existing target's permission bits are kept, and one the caller may not write
// is refused with EACCES, as opening it for writing would be.
#pragma once

#include <string>
#include <string_view>

#include "core/base/result.hpp"

namespace vk::py {

BasicResult<std::string, std::string> read_whole_file(const std::string& path);
BasicResult<void, std::string> write_file_replacing(const std::string& path,
                                                    std::string_view bytes);

}  // namespace vk::py
