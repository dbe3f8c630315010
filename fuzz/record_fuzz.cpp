// Any bytes as a record file: they load, or raise the invalid-number error.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/errors.h"
#include "shell/record_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tmy rec;
  try {
    ParseRecord(std::string_view(reinterpret_cast<const char*>(data), size), rec);
  } catch (const plat::EInOutError& e) {
    if (e.ErrorCode() != plat::kInvalidNumber) __builtin_trap();
  }
  return 0;
}
