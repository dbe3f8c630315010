#include "platform/alsa_messages.h"

#include <dlfcn.h>

namespace plat {
namespace {

// snd_lib_error_handler_t of <alsa/error.h>; declared here so that neither
// the headers nor a link to libasound are needed.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* fmt, ...);
using SetHandler = int (*)(AlsaErrorHandler);

extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void SilenceAlsaMessages() {
  static const bool done = [] {
    // SDL opens the same library; the handle is kept, so the library (and
    // the handler set in it) stays through SDL unloading and reloading it.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return false;
    auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(IgnoreAlsaError);
    return true;
  }();
  (void)done;
}

}  // namespace plat
