// The run time's random generator: Randomize and Random(n) over one shared
// uniform generator. Tests replace the source to script every draw.
#pragma once

#include <cstdint>
#include <functional>

namespace plat {

// Seeds the generator from the time of day.
void Randomize();

// An integer in 0 .. n-1 (0 when n <= 0).
int32_t Random(int32_t n);

// For tests: every draw goes to source(n) until it is reset with nullptr.
using RandomSource = std::function<int32_t(int32_t n)>;
void SetRandomSource(RandomSource source);
void SeedRandom(uint32_t seed);

}  // namespace plat
