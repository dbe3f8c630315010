// Preloaded into the game by the real-window runs: iconv knows no code page
// 932, as on a system without glibc's converter modules.
#include <dlfcn.h>
#include <iconv.h>
#include <strings.h>

#include <cerrno>

extern "C" iconv_t iconv_open(const char* to, const char* from) {
  if (strcasecmp(to, "CP932") == 0 || strcasecmp(from, "CP932") == 0) {
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
  }
  using IconvOpen = iconv_t (*)(const char*, const char*);
  static const IconvOpen real = reinterpret_cast<IconvOpen>(dlsym(RTLD_NEXT, "iconv_open"));
  return real(to, from);
}
