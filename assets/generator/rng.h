// A small seeded generator (SplitMix64): every picture and sound draws from
// its own fixed seed, so a run is reproducible to the byte.
#pragma once

#include <cstdint>

namespace gen {

class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}

  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
  // Uniform integer in [0, n).
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

 private:
  uint64_t state_;
};

// A stateless hash to [0, 1) for value noise.
inline double Hash01(int32_t x, int32_t y, uint32_t seed) {
  uint64_t h = static_cast<uint32_t>(x) * 0x8DA6B343ull ^ static_cast<uint32_t>(y) * 0xD8163841ull ^
               seed * 0xCB1AB31Full;
  Rng r(h);
  return r.Unit();
}

}  // namespace gen
