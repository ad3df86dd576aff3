// bindings/python/src/frame/snapshot_files.hpp
//
// Snapshot files of both classes: whole-file reads and writes through db/base/file_io.hpp (a
// save never destroys the previous file), failures raised as ValueError "failed to {read|write}
// resolver snapshot '{path}': {system text}".
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <string>
#include <string_view>

namespace vk::py {

// The whole file at `path` (raw file-system bytes) into `out`; false with the error raised.
bool read_snapshot_file(const std::string& path, std::string& out);

// Writes `bytes` to `path`: None, or nullptr with the error raised.
PyObject* write_snapshot_file(const std::string& path, std::string_view bytes);

}  // namespace vk::py
