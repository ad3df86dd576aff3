#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "db/base/file_io.hpp"

namespace vk::db::testing {

// A file in a fresh temporary folder, removed with the object.
class TempFile {
 public:
  explicit TempFile(const std::string& content, const std::string& name = "data.csv") {
    char pattern[] = "/tmp/velkorin-test-XXXXXX";
    dir_ = mkdtemp(pattern);
    path_ = dir_ + "/" + name;
    std::ofstream(path_, std::ios::binary) << content;
  }
  ~TempFile() { std::filesystem::remove_all(dir_); }
  const std::string& path() const { return path_; }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  std::string path_;
};

// `path` opened for reading; the test fails with the error when it cannot be.
inline ReadOnlyFile open_file(const std::string& path) {
  return ReadOnlyFile::open(path).value();
}

}  // namespace vk::db::testing
