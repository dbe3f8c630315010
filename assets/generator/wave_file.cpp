/*
 * Turns raw samples into a complete WAVE file in memory: fade, find the peak, write the 44-byte
 * header, then the samples as 16-bit integers.
 */
#include "wave_file.h"
#include "little_endian.h"

#include <cstdint>

#include "detmath.h"

namespace gen {
namespace {

// Writes exactly four characters, so t must have at least that many.
void Tag(Bytes& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
}

void Fade(std::vector<double>& s, double in_ms, double out_ms) {
  const size_t n = s.size();
  // The extra 1 keeps the divisor above zero and silences the first sample even for a 0 ms fade.
  const size_t in = static_cast<size_t>(in_ms * kSampleRate / 1000) + 1;
  const size_t out = static_cast<size_t>(out_ms * kSampleRate / 1000) + 1;
  for (size_t i = 0; i < n; ++i) {
    double k = 1.0;
    if (i < in) k *= static_cast<double>(i) / in;
    if (n - 1 - i < out) k *= static_cast<double>(n - 1 - i) / out;
    s[i] *= k;
  }
}

}  // namespace

Bytes EncodeWave(std::vector<double> samples, double fade_in_ms, double fade_out_ms) {
  // Fading comes before the peak search, so the loudest sample that remains is the one scaled to
  // kPeak.
  Fade(samples, fade_in_ms, fade_out_ms);
  double peak = 0;
  for (double v : samples) peak = v > peak ? v : (-v > peak ? -v : peak);
  // All-zero or empty input gets gain 0 instead of a division by zero.
  const double gain = peak > 0 ? kPeak / peak : 0;
  const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
  Bytes b;
  Tag(b, "RIFF");
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36.
  Put32(b, 36 + data_bytes);
  Tag(b, "WAVE");
  Tag(b, "fmt ");
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, 1);  // mono
  Put32(b, kSampleRate);
  Put32(b, kSampleRate * 2);
  Put16(b, 2);
  Put16(b, 16);
  Tag(b, "data");
  Put32(b, data_bytes);
  for (double v : samples) {
    double scaled = v * gain * 32767.0;
    // Rounds to nearest, halves away from zero; the peak becomes 27524, well within 16 bits.
    int32_t q = static_cast<int32_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
    Put16(b, static_cast<uint16_t>(static_cast<int16_t>(q)));
  }
  return b;
}

}  // namespace gen
