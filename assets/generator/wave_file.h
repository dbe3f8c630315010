// PCM WAVE output: 16-bit mono. Every sound is faded at both ends and scaled
// to a fixed peak below full scale, so none clicks or clips.
#pragma once

#include <vector>

#include "bmp_file.h"

namespace gen {

inline constexpr int kSampleRate = 22050;
inline constexpr double kPeak = 0.84;  // -1.5 dBFS

// Scales to kPeak, fades in over fade_in_ms and out over fade_out_ms (first
// and last samples exactly 0), and encodes as a RIFF file.
Bytes EncodeWave(std::vector<double> samples, double fade_in_ms, double fade_out_ms);

}  // namespace gen
