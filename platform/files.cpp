#include "platform/files.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/errors.h"
#include "platform/text.h"

namespace plat {
namespace {

std::string& Folder() {
  static std::string folder = [] {
    char* base = SDL_GetBasePath();
    std::string f = base ? base : "./";
    SDL_free(base);
    if (f.empty() || f.back() != '/') f += '/';
    return f;
  }();
  return folder;
}

[[noreturn]] void ThrowErrno(bool writing) {
  throw EInOutError(IoErrorCodeFromErrno(errno, writing));
}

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

}  // namespace

const std::string& ProgramFolder() { return Folder(); }

void SetProgramFolder(const std::string& folder) {
  Folder() = folder;
  if (Folder().empty() || Folder().back() != '/') Folder() += '/';
}

std::string DataPath(std::string_view relative_cp932) {
  // Convert first: a CP932 trail byte may be 0x5C, so the raw bytes are never
  // scanned for the separator.
  std::string rel = Utf8(relative_cp932);
  for (char& c : rel)
    if (c == '\\') c = '/';
  size_t start = rel.find_first_not_of('/');
  return ProgramFolder() + (start == std::string::npos ? std::string() : rel.substr(start));
}

std::string ReadWholeFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowErrno(false);
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      ::close(fd);
      errno = err;
      ThrowErrno(false);
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
  std::string tmp = path + ".XXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) ThrowErrno(true);
  bool ok = ::fchmod(fd, 0644) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    errno = err;
    ThrowErrno(true);
  }
  // Make the rename itself durable.
  std::string dir = path.substr(0, path.find_last_of('/') + 1);
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

}  // namespace plat
