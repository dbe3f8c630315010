/*
 * Turns the bytes of a PCM WAVE file into stereo 16-bit samples at kOutputRate. ParseWave splits
 * the bytes into chunks, checks the format and picks out the sample data; ConvertToOutput then
 * widens or narrows each sample, doubles mono and resamples. DecodeWaveFile reads the file and
 * runs both steps. Unusable input is thrown out through Reject.
 */
#include "platform/wave_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/errors.h"

namespace plat {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// KSDATAFORMAT_SUBTYPE_PCM: the PCM tag followed by the fixed GUID tail.
constexpr std::array<uint8_t, 16> kPcmSubFormat = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                   0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

[[noreturn]] void Reject(const char* why) { throw Exception(std::string("wave file ") + why); }

uint16_t U16(std::string_view b, std::size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t U32(std::string_view b, std::size_t at) { return U16(b, at) | uint32_t{U16(b, at + 2)} << 16; }

// Both views point into the bytes given to ReadChunks, which must outlive the chunk.
struct Chunk {
  std::string_view id;
  std::string_view body;  // cut short when the file ends early
};

// The chunks after the 12-byte RIFF header. The RIFF size field is not
// trusted (writers that stream often leave it wrong); the bytes are.
std::vector<Chunk> ReadChunks(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
    Reject("is not RIFF WAVE");
  std::vector<Chunk> chunks;
  std::size_t at = 12;
  // The subtraction cannot wrap: the header check ensures at least 12 bytes, and the loop goes on
  // only while next is inside them. Fewer than 8 bytes left cannot hold a chunk header and are
  // ignored.
  while (bytes.size() - at >= 8) {
    const uint64_t size = U32(bytes, at + 4);
    const std::size_t body_at = at + 8;
    const std::size_t taken = static_cast<std::size_t>(std::min<uint64_t>(size, bytes.size() - body_at));
    chunks.push_back({bytes.substr(at, 4), bytes.substr(body_at, taken)});
    // Summed in 64 bits, so a size field near 4 GiB cannot wrap round to an earlier chunk. A body
    // of 5 bytes moves on by 8 + 5 + 1 = 14.
    const uint64_t next = body_at + size + (size & 1);  // bodies are padded to even sizes
    if (next >= bytes.size()) break;
    at = static_cast<std::size_t>(next);
  }
  return chunks;
}

void CheckSubFormat(std::string_view fmt) {
  // 16 bytes of plain format, a 2-byte extension size and 22 bytes of extension make 40; the
  // subformat GUID fills the last 16, from byte 24. The length is tested first, so U16 stays
  // within the chunk.
  if (fmt.size() < 40 || U16(fmt, 16) < 22) Reject("has a short extensible format");
  if (std::memcmp(fmt.data() + 24, kPcmSubFormat.data(), kPcmSubFormat.size()) != 0)
    Reject("is not PCM WAVE");
}

WaveSource ParseFormat(std::string_view fmt) {
  if (fmt.size() < 16) Reject("has a short format chunk");
  const uint16_t tag = U16(fmt, 0);
  if (tag == kFormatExtensible)
    CheckSubFormat(fmt);
  else if (tag != kFormatPcm)
    Reject("is not PCM WAVE");
  WaveSource s;
  s.channels = U16(fmt, 2);
  const uint32_t rate = U32(fmt, 4);
  const uint16_t block_align = U16(fmt, 12);
  s.bits = U16(fmt, 14);
  if (s.channels < 1 || s.channels > 2) Reject("has an unsupported channel count");
  if (s.bits != 8 && s.bits != 16 && s.bits != 24 && s.bits != 32) Reject("has an unsupported sample size");
  if (rate < 4000 || rate > 192000) Reject("has an unsupported sample rate");
  // With channels and bits already checked, this holds a frame to 1 to 8 bytes, so ParseWave never
  // divides by zero.
  if (block_align != s.channels * (s.bits / 8)) Reject("has an inconsistent block size");
  s.sample_rate = static_cast<int>(rate);
  return s;
}

// One sample scaled to 16 bits; wider samples keep their top 16 bits.
int16_t Sample(const char* p, int bits) {
  const auto byte = [p](int i) { return static_cast<uint8_t>(p[i]); };
  switch (bits) {
    // 8-bit samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and 255
    // becomes 32512.
    case 8: return static_cast<int16_t>((byte(0) - 128) * 256);
    case 16: return static_cast<int16_t>(byte(0) | byte(1) << 8);
    case 24: return static_cast<int16_t>(byte(1) | byte(2) << 8);
    default: return static_cast<int16_t>(byte(2) | byte(3) << 8);
  }
}

// The source as stereo S16 at its own rate.
std::vector<int16_t> ToStereo16(const WaveSource& s) {
  const std::size_t frames = s.Frames();
  const int width = s.bits / 8;
  std::vector<int16_t> out(frames * 2);
  const char* p = s.data.data();
  for (std::size_t f = 0; f < frames; ++f) {
    const int16_t left = Sample(p, s.bits);
    const int16_t right = s.channels == 2 ? Sample(p + width, s.bits) : left;
    out[2 * f] = left;
    out[2 * f + 1] = right;
    p += s.channels * width;
  }
  return out;
}

// Linear interpolation in exact integer steps: output frame j sits at source
// position j * rate / kOutputRate.
std::vector<int16_t> Resample(std::vector<int16_t> in, int rate) {
  const uint64_t in_frames = in.size() / 2;
  // An empty wave must leave here, as in_frames - 1 below would wrap.
  if (rate == kOutputRate || in_frames == 0) return in;
  // Rounded up, so the last j * rate / kOutputRate still falls inside the input. At half the
  // output rate, 3 frames become 6.
  const uint64_t out_frames = (in_frames * kOutputRate + rate - 1) / rate;
  std::vector<int16_t> out(out_frames * 2);
  for (uint64_t j = 0; j < out_frames; ++j) {
    const uint64_t pos = j * rate;
    const uint64_t i = pos / kOutputRate;
    const int64_t frac = static_cast<int64_t>(pos % kOutputRate);
    // The last input frame has no successor and is blended with itself, which holds its value to
    // the end.
    const uint64_t k = std::min(i + 1, in_frames - 1);
    for (int c = 0; c < 2; ++c) {
      const int64_t a = in[2 * i + c];
      const int64_t b = in[2 * k + c];
      // The result lies between a and b, so the cast loses nothing; 64-bit products leave room for
      // the difference times frac.
      out[2 * j + c] = static_cast<int16_t>(a + (b - a) * frac / kOutputRate);
    }
  }
  return out;
}

}  // namespace

WaveSource ParseWave(std::string_view bytes) {
  std::optional<WaveSource> format;
  std::optional<std::string_view> data;
  for (const Chunk& c : ReadChunks(bytes)) {
    // The first chunk of each kind wins and later duplicates are ignored; the two may come in
    // either order.
    if (c.id == "fmt " && !format) format = ParseFormat(c.body);
    if (c.id == "data" && !data) data = c.body;
  }
  if (!format) Reject("has no format chunk");
  if (!data) Reject("has no data chunk");
  WaveSource s = *format;
  const std::size_t frame_bytes = s.channels * (s.bits / 8);
  // Drops an incomplete last frame, as a truncated file can leave: 10 bytes of 4-byte frames keep
  // 8.
  s.data = data->substr(0, data->size() / frame_bytes * frame_bytes);
  return s;
}

std::vector<int16_t> ConvertToOutput(const WaveSource& source) {
  // Checked before converting, so an overlong wave is refused before its sample buffers are
  // allocated.
  if (source.Frames() > static_cast<std::size_t>(source.sample_rate) * kMaxWaveSeconds)
    Reject("is too long");
  return Resample(ToStereo16(source), source.sample_rate);
}

std::vector<int16_t> DecodeWave(std::string_view bytes) { return ConvertToOutput(ParseWave(bytes)); }

std::vector<int16_t> DecodeWaveFile(const std::string& utf8_path) {
  std::error_code ec;
  const std::filesystem::path path(utf8_path);
  if (!std::filesystem::is_regular_file(path, ec)) Reject("cannot be opened");
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) Reject("cannot be opened");
  // Tested before the string below allocates that many bytes.
  if (size > kMaxWaveFileBytes) Reject("is too large");
  std::ifstream in(path, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
    Reject("cannot be read");
  return DecodeWave(bytes);
}

}  // namespace plat
