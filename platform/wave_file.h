// PCM WAVE decoding for the sound mixer: a RIFF WAVE file is parsed, then
// converted once to the mixer's output format (stereo signed 16-bit at
// kOutputRate), so the audio callback only copies and sums samples.
// Called by TWaveMix::OpenWave on the UI thread; pure functions otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

inline constexpr int kOutputRate = 44100;
inline constexpr int kOutputChannels = 2;
// A sound effect longer than this is surely a wrong file; refusing it keeps
// a bad file from taking hundreds of megabytes.
inline constexpr int kMaxWaveSeconds = 60;
// The largest file read at all: a full minute at 192 kHz, 32-bit stereo
// is about 92 MB, plus room for other chunks.
inline constexpr std::uintmax_t kMaxWaveFileBytes = 128u << 20;

// What the "fmt " and "data" chunks say, before conversion. data points
// into the bytes given to ParseWave and holds whole frames only.
struct WaveSource {
  int channels = 0;         // 1 or 2
  int sample_rate = 0;      // 4000 .. 192000
  int bits = 0;             // 8, 16, 24 or 32 (integer PCM)
  std::string_view data;    // interleaved frames, little-endian
  std::size_t Frames() const { return data.size() / (channels * (bits / 8)); }
};

// Parses a RIFF WAVE file held in memory. A "data" chunk shorter than its
// header claims is taken as far as it goes. Throws plat::Exception for
// anything that is not integer PCM with 1 or 2 channels.
WaveSource ParseWave(std::string_view bytes);

// Converts to interleaved stereo S16 at kOutputRate, resampling linearly.
// Throws plat::Exception when the wave is longer than kMaxWaveSeconds.
std::vector<int16_t> ConvertToOutput(const WaveSource& source);

// ParseWave, then ConvertToOutput.
std::vector<int16_t> DecodeWave(std::string_view bytes);
// Reads the whole file and decodes it. Throws plat::Exception when it is
// missing, unreadable, too large or not PCM WAVE.
std::vector<int16_t> DecodeWaveFile(const std::string& utf8_path);

}  // namespace plat
