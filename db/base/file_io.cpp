#include "db/base/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <limits>
#include <optional>
#include <utility>

#include "core/base/utf8.hpp"
#include "db/base/os_error.hpp"

namespace vk::db {
namespace {

DbError os_failure(int err) {
  return DbError::io(os_error_text(err));
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Gives up ownership without closing.
  void release() { fd_ = -1; }
  // Closes now, reporting the error a deferred write may only show here.
  int close() {
    int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

bool write_all(int fd, std::string_view bytes, int& err) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The refusal of a file of type `mode` that is not a regular file; none for a regular file.
std::optional<DbError> special_file_error(const std::string& path, mode_t mode) {
  if (S_ISREG(mode)) return std::nullopt;
  const char* kind = S_ISDIR(mode)    ? "a directory"
                     : S_ISFIFO(mode) ? "a FIFO"
                     : S_ISSOCK(mode) ? "a socket"
                     : S_ISCHR(mode)  ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                                      : nullptr;
  std::string text = quoted_path(path);
  text.append(" is ").append(kind != nullptr ? kind : "not a regular file");
  if (kind != nullptr) text.append(", not a regular file");
  return DbError::io(std::move(text));
}

// The file a plain open of `path` would write: each symbolic link at the end of the path is
// followed, a relative one from its own folder, also when the file it names does not exist yet
// (the save creates it and the link stays). More than 40 links is ELOOP, as for the kernel.
Result<std::string> replacement_target(std::string path) {
  for (int links = 0; links < 40; ++links) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
    if (n < 0) return os_failure(errno);
    if (n == 0) return os_failure(ENOENT);
    if (static_cast<std::size_t>(n) == sizeof buf) return os_failure(ENAMETOOLONG);
    std::string named(buf, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    if (named.front() != '/' && slash != std::string::npos) {
      named.insert(0, path, 0, slash + 1);
    }
    path = std::move(named);
  }
  return os_failure(ELOOP);
}

// A special file (device, FIFO, socket) written where it is. O_NONBLOCK only for the open, so a
// FIFO without a reader fails with ENXIO rather than waiting; writes then block as usual.
Result<void> write_in_place(const std::string& target, std::string_view bytes) {
  Fd fd(::open(target.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return os_failure(errno);
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) < 0) return os_failure(errno);
  int err = 0;
  if (!write_all(fd.get(), bytes, err)) return os_failure(err);
  if (fd.close() != 0) return os_failure(errno);
  return {};
}

// The temporary file beside `target`, then the rename over it.
Result<void> write_through_rename(const std::string& target, const struct stat* existing,
                                  std::string_view bytes) {
  const std::size_t slash = target.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

  // A fresh name beside the target; O_EXCL makes a clash with any existing file fail, so retry.
  static std::atomic<unsigned> counter{0};
  std::string temp;
  int fd_raw = -1;
  for (int attempt = 0; attempt < 100 && fd_raw < 0; ++attempt) {
    temp = folder + "." + base + "." + std::to_string(::getpid()) + "." +
           std::to_string(counter.fetch_add(1)) + ".tmp";
    fd_raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_raw < 0 && errno != EEXIST) return os_failure(errno);
  }
  if (fd_raw < 0) return os_failure(EEXIST);
  Fd fd(fd_raw);
  auto fail = [&](int err) {
    ::unlink(temp.c_str());
    return os_failure(err);
  };
  if (existing != nullptr) (void)::fchmod(fd.get(), existing->st_mode & 07777);
  int err = 0;
  if (!write_all(fd.get(), bytes, err)) return fail(err);
  if (::fsync(fd.get()) != 0) return fail(errno);
  if (fd.close() != 0) return fail(errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);
  // Make the rename itself durable; a failure here no longer endangers either file.
  Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) (void)::fsync(dir.get());
  return {};
}

}  // namespace

Result<void> check_path(const std::string& path) {
  if (path.find('\0') != std::string::npos) return DbError::io(kNulInPathText);
  return {};
}

Result<void> check_not_special_file(const std::string& path) {
  VK_TRY(check_path(path));
  struct stat st {};
  // A path that cannot be examined is left to the open, which reports why.
  if (::stat(path.c_str(), &st) != 0) return {};
  if (auto refused = special_file_error(path, st.st_mode)) return *std::move(refused);
  return {};
}

Result<ReadOnlyFile> ReadOnlyFile::open(const std::string& path) {
  VK_TRY(check_not_special_file(path));
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return os_failure(errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return os_failure(errno);
  if (auto refused = special_file_error(path, st.st_mode)) return *std::move(refused);
  // O_NONBLOCK changes nothing for a regular file's reads.
  std::string owned_path = path;
  const int opened = fd.get();
  fd.release();
  return ReadOnlyFile(opened, std::move(owned_path));
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

ReadOnlyFile::~ReadOnlyFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::size_t> ReadOnlyFile::read_at(std::uint64_t offset, char* buffer,
                                          std::size_t size) const {
  for (;;) {
    const ssize_t n = ::pread(fd_, buffer, size, static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return os_failure(errno);
  }
}

Result<std::string> ReadOnlyFile::read_head(std::size_t max_bytes) const {
  std::string out;
  struct stat st {};
  if (::fstat(fd_, &st) == 0 && st.st_size > 0) {
    out.reserve(std::min(max_bytes, static_cast<std::size_t>(st.st_size)));
  }
  char buf[65536];
  while (out.size() < max_bytes) {
    VK_ASSIGN_OR_RETURN(const std::size_t n,
                        read_at(out.size(), buf, std::min(sizeof buf, max_bytes - out.size())));
    if (n == 0) break;
    out.append(buf, n);
  }
  return out;
}

Result<std::string> read_whole_file(const std::string& path) {
  VK_ASSIGN_OR_RETURN(const ReadOnlyFile file, ReadOnlyFile::open(path));
  return file.read_head(std::numeric_limits<std::size_t>::max());
}

Result<void> write_file_replacing(const std::string& path, std::string_view bytes) {
  VK_TRY(check_path(path));
  VK_ASSIGN_OR_RETURN(const std::string target, replacement_target(path));
  struct stat existing {};
  if (::stat(target.c_str(), &existing) != 0) {
    return write_through_rename(target, nullptr, bytes);
  }
  if (!S_ISREG(existing.st_mode)) return write_in_place(target, bytes);
  // A file the caller may not write is refused as opening it for writing would refuse it; the
  // rename alone would replace it whenever its folder is writable.
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return os_failure(errno);
  return write_through_rename(target, &existing, bytes);
}

std::string display_path(std::string_view path) {
  if (validate_utf8(path).ok) return std::string(path);
  return encode_utf8(decode_utf8(path));
}

std::string quoted_path(std::string_view path) {
  std::string text = "'";
  text.append(display_path(path)).push_back('\'');
  return text;
}

std::string naming_path(const std::string& path, const DbError& open_failure) {
  std::string quoted = quoted_path(path);
  const std::string& detail = open_failure.detail();
  if (!check_path(path) || detail.starts_with(quoted)) return detail;
  return quoted.append(": ").append(detail);
}

ArgumentError snapshot_file_error(std::string_view verb, std::string_view path, const DbError& io) {
  std::string message = "failed to ";
  message.append(verb).append(" resolver snapshot ").append(quoted_path(path));
  message.append(": ").append(io.detail());
  return ArgumentError{std::move(message)};
}

}  // namespace vk::db
