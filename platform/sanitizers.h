// Whether this build runs under AddressSanitizer (gcc and clang spell it
// differently): code that manages memory of its own stands aside for it.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define HOLLOWMERE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOLLOWMERE_ADDRESS_SANITIZER 1
#endif
#endif
