#include "db/source/spill_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "core/base/codec.hpp"

namespace vk::db {
namespace {

// A file in `folder` that has no name: O_TMPFILE where the file system has it, else a name made
// by mkostemp and removed at once. -1 when neither works; no name is left behind either way.
int open_unnamed(const std::string& folder) {
  if (folder.empty() || folder.find('\0') != std::string::npos) return -1;
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // Older kernels and some file systems refuse O_TMPFILE; a folder that is missing or not
  // writable refuses both ways, so it is not tried again.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
  std::string path = folder + "/velkorin-scan-XXXXXX";
  const int named = ::mkostemp(path.data(), O_CLOEXEC);
  if (named < 0) return -1;
  if (::unlink(path.c_str()) == 0) return named;
  // Some file systems refuse to remove a file that is open: the folder is given up, and its
  // file removed once closed.
  ::close(named);
  ::unlink(path.c_str());
  return -1;
}

}  // namespace

std::vector<std::string> SpillFile::temporary_folders() {
  std::vector<std::string> folders;
  for (const char* name : {"SQLITE_TMPDIR", "TMPDIR"}) {
    if (const char* value = std::getenv(name); value != nullptr && *value != '\0')
      folders.emplace_back(value);
  }
  for (const char* folder : {"/var/tmp", "/usr/tmp", "/tmp", "."}) folders.emplace_back(folder);
  return folders;
}

std::unique_ptr<SpillFile> SpillFile::create(std::span<const std::string> folders) {
  // Made before the descriptor it will own, so that running out of memory leaves nothing open.
  std::unique_ptr<SpillFile> file(new SpillFile());
  for (const std::string& folder : folders) {
    file->fd_ = open_unnamed(folder);
    if (file->fd_ >= 0) return file;
  }
  return nullptr;
}

SpillFile::~SpillFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool SpillFile::write_at(std::uint64_t at, const char* bytes, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::pwrite(fd_, bytes + done, size - done, static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // a full disk, a file too large, an I/O error
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool SpillFile::append(SpillChunk& last, std::span<char> chunk) {
  if (chunk.size() <= kChunkHeader) return false;
  store_raw<std::uint64_t>(chunk.data(), last.at);
  store_raw<std::uint64_t>(chunk.data() + 8, last.size);
  if (!write_at(end_, chunk.data(), chunk.size())) return false;
  last = {end_, chunk.size()};
  end_ += chunk.size();
  return true;
}

bool SpillFile::append(SpillChunk& last, std::span<const std::string_view> pieces) {
  std::uint64_t size = kChunkHeader;
  for (const std::string_view piece : pieces) size += piece.size();
  if (size == kChunkHeader) return false;
  char header[kChunkHeader];
  store_raw<std::uint64_t>(header, last.at);
  store_raw<std::uint64_t>(header + 8, last.size);
  if (!write_at(end_, header, kChunkHeader)) return false;
  std::uint64_t at = end_ + kChunkHeader;
  for (const std::string_view piece : pieces) {
    if (!write_at(at, piece.data(), piece.size())) return false;
    at += piece.size();
  }
  last = {end_, size};
  end_ = at;
  return true;
}

bool SpillFile::read(SpillChunk& at, std::size_t max_size, std::string& chunk) {
  if (at.size <= kChunkHeader || at.size > max_size || at.at > end_ || at.size > end_ - at.at)
    return false;
  const auto size = static_cast<std::size_t>(at.size);
  chunk.resize(size);
  for (std::size_t done = 0; done < size;) {
    const ssize_t n =
        ::pread(fd_, chunk.data() + done, size - done, static_cast<off_t>(at.at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  const SpillChunk previous{load_raw<std::uint64_t>(chunk.data()),
                            load_raw<std::uint64_t>(chunk.data() + 8)};
  // Chunks are written one after another, so the one before lies wholly before this one.
  if (previous.size != 0 && (previous.at > at.at || previous.size > at.at - previous.at))
    return false;
  at = previous;
  return true;
}

}  // namespace vk::db
