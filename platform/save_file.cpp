#include "platform/save_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/errors.h"

namespace plat {
namespace {

constexpr int kMaxLinks = 40;
// Temporaries are named <file>.hollowmere-tmp-<8 letters>: recognisably
// ours, so that the next start can clear what a killed save left.
constexpr std::string_view kTempMark = ".hollowmere-tmp-";
constexpr size_t kTempLetters = 8;
constexpr int kTempAttempts = 16;

[[noreturn]] void ThrowErrno() { throw EInOutError(IoErrorCodeFromErrno(errno, true)); }

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a chain of symbolic links ends at; a loop stops after kMaxLinks,
// and opening the result then fails as the OS says.
std::string FollowLinks(std::string path) {
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char buf[PATH_MAX];
    ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) break;
    std::string to(buf, static_cast<size_t>(n));
    path = to[0] == '/' ? to : FolderOf(path) + to;
  }
  return path;
}

// Closes on every way out.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now; false (errno set) when the close itself failed.
  bool Reset(int fd = -1) {
    bool ok = fd_ < 0 || ::close(fd_) == 0;
    fd_ = fd;
    return ok;
  }

 private:
  int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string RandomLetters(int attempt) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  uint64_t x = (uint64_t(ts.tv_sec) << 30) ^ uint64_t(ts.tv_nsec) ^ (uint64_t(::getpid()) << 40) ^
               (uint64_t(attempt) * 0x9E3779B97F4A7C15u);
  std::string out;
  for (size_t i = 0; i < kTempLetters; ++i) {
    x ^= x >> 33, x *= 0xFF51AFD7ED558CCDu, x ^= x >> 29;
    out += kLetters[x % (sizeof kLetters - 1)];
  }
  return out;
}

// A new temporary beside the target, or -1 with errno set.
int CreateTemporary(const std::string& folder, const std::string& name, mode_t mode, std::string& path) {
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    path = folder + name + std::string(kTempMark) + RandomLetters(attempt);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The temporary takes the old file's owner and mode; false when it cannot.
bool TakeOwnerAndMode(int fd, const struct stat& old) {
  if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
    return false;
  return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// No temporary beside the file for want of permission: not for a full disk,
// where truncating the old file first would lose it.
bool NoRoomForTemporary(int err) { return err == EACCES || err == EPERM; }

void WriteInPlace(Fd& fd, std::string_view bytes) {
  bool ok = ::ftruncate(fd.get(), 0) == 0 && WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
  int err = errno;
  if (!fd.Reset() && ok) ok = false, err = errno;
  if (!ok) {
    errno = err;
    ThrowErrno();
  }
}

void SyncFolder(const std::string& folder) {
  int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  ::fsync(dfd);
  ::close(dfd);
}

}  // namespace

TSaveFile::TSaveFile(const std::string& path)
    : target_(FollowLinks(path)), folder_(FolderOf(target_)), name_(NameOf(target_)) {
  lock_fd_ = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (lock_fd_ < 0) return;
  int rc;
  while ((rc = ::flock(lock_fd_, LOCK_EX)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    ::close(lock_fd_);
    lock_fd_ = -1;
  }
}

TSaveFile::~TSaveFile() {
  if (lock_fd_ >= 0) ::close(lock_fd_);  // releases the lock
}

void TSaveFile::Replace(std::string_view bytes) {
  struct stat old{};
  const bool exists = ::stat(target_.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) ThrowErrno();
  if (exists && !S_ISREG(old.st_mode)) throw EInOutError(kAccessDenied);
  // Opening the old file for writing asks the OS whether we may change it.
  Fd in_place(exists ? ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC) : -1);
  if (exists && in_place.get() < 0) ThrowErrno();

  std::string temp;
  Fd fd(CreateTemporary(folder_, name_, exists ? 0600 : 0666, temp));
  if (fd.get() < 0) {
    if (!exists || !NoRoomForTemporary(errno)) ThrowErrno();
    WriteInPlace(in_place, bytes);
    return;
  }
  if (exists && !TakeOwnerAndMode(fd.get(), old)) {
    fd.Reset();
    ::unlink(temp.c_str());
    WriteInPlace(in_place, bytes);
    return;
  }
  bool ok = WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
  int err = errno;
  if (!fd.Reset() && ok) ok = false, err = errno;
  if (ok && ::rename(temp.c_str(), target_.c_str()) != 0) ok = false, err = errno;
  if (!ok) {
    ::unlink(temp.c_str());
    errno = err;
    ThrowErrno();
  }
  SyncFolder(folder_);  // makes the rename itself durable
}

void TSaveFile::RemoveStaleTemporaries() {
  // Only under the lock: a temporary of a save running now is not stale.
  if (lock_fd_ < 0) return;
  DIR* dir = ::opendir(folder_.c_str());
  if (!dir) return;
  const std::string prefix = name_ + std::string(kTempMark);
  while (const dirent* e = ::readdir(dir)) {
    std::string_view entry = e->d_name;
    if (entry.size() != prefix.size() + kTempLetters || entry.substr(0, prefix.size()) != prefix) continue;
    const std::string path = folder_ + std::string(entry);
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
  }
  ::closedir(dir);
}

}  // namespace plat
