/*
 * Reads and writes whole snapshot files through the db file helpers. Each failure is wrapped by
 * snapshot_file_error and raised as ValueError through raise_error.
 */
#include "bindings/python/src/frame/snapshot_files.hpp"

#include <utility>

#include "bindings/python/src/frame/errors.hpp"
#include "db/base/file_io.hpp"

namespace vk::py {

bool read_snapshot_file(const std::string& path, std::string& out) {
  db::Result<std::string> contents = db::read_whole_file(path);
  if (!contents.has_value()) {
    raise_error(db::snapshot_file_error("read", path, contents.error()));
    return false;
  }
  // Moving out of the result avoids copying the file's contents into out.
  out = std::move(contents).value();
  return true;
}

PyObject* write_snapshot_file(const std::string& path, std::string_view bytes) {
  db::Result<void> written = db::write_file_replacing(path, bytes);
  if (!written.has_value())
    return raise_error(db::snapshot_file_error("write", path, written.error()));
  Py_RETURN_NONE;
}

}  // namespace vk::py
