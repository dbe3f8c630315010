// A tiny RIFF WAVE writer for the sound tests: builds files byte by byte so
// each test can make exactly the header it needs, right or wrong.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace wavetest {

inline void Put16(std::string& b, uint32_t v) {
  b.push_back(static_cast<char>(v & 0xFF));
  b.push_back(static_cast<char>(v >> 8 & 0xFF));
}
inline void Put32(std::string& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

inline std::string Chunk(const std::string& id, const std::string& body, uint32_t claimed_size) {
  std::string b = id;
  Put32(b, claimed_size);
  b += body;
  if (body.size() % 2 == 1) b.push_back('\0');
  return b;
}
inline std::string Chunk(const std::string& id, const std::string& body) {
  return Chunk(id, body, static_cast<uint32_t>(body.size()));
}

struct Format {
  uint16_t tag = 1;
  uint16_t channels = 2;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  bool extensible_pcm = false;  // tag 0xFFFE with the PCM sub-format
};

inline std::string FmtBody(const Format& f) {
  std::string b;
  const uint16_t block = static_cast<uint16_t>(f.channels * (f.bits / 8));
  Put16(b, f.extensible_pcm ? 0xFFFE : f.tag);
  Put16(b, f.channels);
  Put32(b, f.rate);
  Put32(b, f.rate * block);
  Put16(b, block);
  Put16(b, f.bits);
  if (f.extensible_pcm) {
    Put16(b, 22);
    Put16(b, f.bits);
    Put32(b, f.channels == 2 ? 3 : 4);
    const uint8_t guid[16] = {0x01, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    b.append(reinterpret_cast<const char*>(guid), 16);
  }
  return b;
}

inline std::string Riff(const std::string& chunks) {
  std::string b = "RIFF";
  Put32(b, static_cast<uint32_t>(chunks.size() + 4));
  return b + "WAVE" + chunks;
}

inline std::string Wave(const Format& f, const std::string& data) {
  return Riff(Chunk("fmt ", FmtBody(f)) + Chunk("data", data));
}

// 16-bit samples, interleaved as given.
inline std::string Samples16(const std::vector<int16_t>& v) {
  std::string b;
  for (int16_t s : v) Put16(b, static_cast<uint16_t>(s));
  return b;
}

// A stereo 16-bit 44.1 kHz wave: `frames` frames, every sample `value`.
inline std::string Constant(int frames, int16_t value) {
  return Wave(Format{}, Samples16(std::vector<int16_t>(2 * frames, value)));
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder for one test, removed with it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hollowmere-wave-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name, const std::string& bytes) const {
    WriteFile(path_ / name, bytes);
    return (path_ / name).string();
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace wavetest
