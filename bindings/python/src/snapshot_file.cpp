#include "bindings/python/src/snapshot_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "db/base/os_error.hpp"

namespace vk::py {
namespace {

// Texts and values are both std::string here, so failures are always spelled Unexpected.
Unexpected<std::string> os_failure(int err) {
  return Unexpected<std::string>(db::os_error_text(err));
}
Unexpected<std::string> nul_in_path() {
  return Unexpected<std::string>(db::kNulInPathText);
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

// The file a plain open of `path` would write: each symbolic link at the end of the path is
// followed, a relative one from its own folder, also when the file it names does not exist yet
// (the save creates it and the link stays). More than 40 links is ELOOP, as for the kernel.
BasicResult<std::string, std::string> replacement_target(std::string path) {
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

}  // namespace

BasicResult<std::string, std::string> read_whole_file(const std::string& path) {
  if (path.find('\0') != std::string::npos) return nul_in_path();
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return os_failure(errno);
  std::string out;
  struct stat st {};
  if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    out.reserve(static_cast<std::size_t>(st.st_size));
  }
  char buf[65536];
  while (true) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_failure(errno);
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

BasicResult<void, std::string> write_file_replacing(const std::string& path,
                                                    std::string_view bytes) {
  if (path.find('\0') != std::string::npos) return nul_in_path();
  BasicResult<std::string, std::string> resolved = replacement_target(path);
  if (!resolved.has_value()) return Unexpected<std::string>(resolved.error());
  const std::string& target = resolved.value();
  // A file the caller may not write is refused as opening it for writing would refuse it; the
  // rename alone would replace it whenever its folder is writable.
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
      ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    return os_failure(errno);
  }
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
  if (S_ISREG(existing.st_mode)) (void)::fchmod(fd.get(), existing.st_mode & 07777);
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

}  // namespace vk::py
