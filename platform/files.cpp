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

TFileReader::TFileReader(const std::string& path) {
  // Non-blocking, so that a FIFO opens at once and is then refused.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) ThrowErrno(false);
  struct stat st;
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    throw EInOutError(kAccessDenied);
  }
}

TFileReader::~TFileReader() { ::close(fd_); }

size_t TFileReader::Read(char* buf, size_t size) {
  for (;;) {
    ssize_t n = ::read(fd_, buf, size);
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) ThrowErrno(false);
  }
}

}  // namespace plat
