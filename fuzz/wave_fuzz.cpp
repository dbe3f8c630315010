// Any bytes as a wave file: they decode to whole stereo frames, or raise
// plat::Exception.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/errors.h"
#include "platform/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    auto samples = plat::DecodeWave(std::string_view(reinterpret_cast<const char*>(data), size));
    if (samples.size() % 2 != 0) __builtin_trap();
  } catch (const plat::Exception&) {
  }
  return 0;
}
