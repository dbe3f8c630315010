/*
 * Draws come from one generator seeded with 0, so runs repeat the same sequence until it is
 * reseeded, unless a replacement source is set.
 */
#include "platform/random.h"

#include <chrono>
#include <random>

namespace plat {
namespace {

std::mt19937& Generator() {
  static std::mt19937 gen(0);
  return gen;
}

RandomSource& Source() {
  static RandomSource source;
  return source;
}

}  // namespace

void Randomize() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  SeedRandom(static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
}

void SeedRandom(uint32_t seed) { Generator().seed(seed); }

int32_t Random(int32_t n) {
  if (n <= 0) return 0;
  if (Source()) return Source()(n);
  // Both bounds are inclusive: n = 6 gives 0 to 5.
  return std::uniform_int_distribution<int32_t>(0, n - 1)(Generator());
}

void SetRandomSource(RandomSource source) { Source() = std::move(source); }

}  // namespace plat
