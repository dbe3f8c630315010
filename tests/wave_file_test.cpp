/*
 * Checks that WAVE bytes in memory decode to interleaved 16-bit stereo at 44.1 kHz, and that
 * broken or unsupported input ends in plat::Exception. The inputs are built with the wavetest
 * writer, whose Chunk can claim a size other than the real one, so right and wrong headers come
 * from the same helpers. Three value-parameterized suites take tables of good files, resampled
 * lengths and bad files. The plain tests after them cover the one-minute limit, truncation, seeded
 * random damage and reading from disk.
 */
#include "platform/wave_file.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/errors.h"
#include "tests/wave_writer.h"

namespace {

using plat::DecodeWave;
using wavetest::Chunk;
using wavetest::FmtBody;
using wavetest::Format;
using wavetest::Riff;
using wavetest::Samples16;
using wavetest::Wave;

// Takes ints so that values above 127, such as 0xBA, can be listed in braces without a narrowing
// error; each is cut to one byte.
std::string Bytes(std::initializer_list<int> v) {
  std::string b;
  for (int x : v) b.push_back(static_cast<char>(x));
  return b;
}

struct DecodeCase {
  // Becomes part of the test's name through the lambda given at instantiation, so it must be
  // unique in its table and hold only letters and digits.
  const char* name;
  std::string file;
  std::vector<int16_t> expected;  // interleaved stereo at 44.1 kHz
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of dumping
// the struct.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, GivesStereo16At44100) {
  EXPECT_EQ(DecodeWave(GetParam().file), GetParam().expected);
}

// Fields go in the order tag, channels, rate, bits; tag 1 is integer PCM.
const Format kMono16{1, 1, 44100, 16};
const Format kStereo16{};

// Samples of other widths are scaled to 16 bits: unsigned 8-bit 255 gives (255 - 128) * 256 =
// 32512, and the 24-bit bytes BA DC FE give 0xFEDC, which is -292. Upsampling from 22050 Hz puts
// midpoints between neighbours and holds the last sample, so 2000 appears for two frames. In
// ShortDataTakesWholeFramesPresent the chunk claims 1000 bytes but holds 6; a stereo frame takes
// 4, so one frame comes out and the odd sample is dropped.
INSTANTIATE_TEST_SUITE_P(
    Formats, DecodeTest,
    testing::Values(
        DecodeCase{"Stereo16", Wave(kStereo16, Samples16({1, -2, 300, -400})), {1, -2, 300, -400}},
        DecodeCase{"Mono16IsDoubled", Wave(kMono16, Samples16({5, -7})), {5, 5, -7, -7}},
        DecodeCase{"Mono8IsUnsigned",
                   Wave({1, 1, 44100, 8}, Bytes({0, 128, 255})),
                   {-32768, -32768, 0, 0, 32512, 32512}},
        DecodeCase{"Stereo24KeepsTopBits",
                   Wave({1, 2, 44100, 24}, Bytes({0x56, 0x34, 0x12, 0xBA, 0xDC, 0xFE})),
                   {0x1234, -292}},
        DecodeCase{"Mono32KeepsTopBits",
                   Wave({1, 1, 44100, 32}, Bytes({0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0x80})),
                   {32767, 32767, -32768, -32768}},
        DecodeCase{"ExtensiblePcm",
                   Wave({1, 2, 44100, 16, true}, Samples16({10, 20, 30, 40})),
                   {10, 20, 30, 40}},
        DecodeCase{"Upsampled22050",
                   Wave({1, 1, 22050, 16}, Samples16({0, 1000, 2000})),
                   {0, 0, 500, 500, 1000, 1000, 1500, 1500, 2000, 2000, 2000, 2000}},
        DecodeCase{"Downsampled88200",
                   Wave({1, 2, 88200, 16}, Samples16({0, -10, 100, -110, 200, -210, 300, -310})),
                   {0, -10, 200, -210}},
        DecodeCase{"OddChunksAreSkippedWithPadding",
                   Riff(Chunk("LIST", "abc") + Chunk("fmt ", FmtBody(kStereo16)) + Chunk("fact", "x") +
                        Chunk("data", Samples16({7, 8}))),
                   {7, 8}},
        DecodeCase{"DataBeforeFormat",
                   Riff(Chunk("data", Samples16({7, 8})) + Chunk("fmt ", FmtBody(kStereo16))),
                   {7, 8}},
        DecodeCase{"ShortDataTakesWholeFramesPresent",
                   Riff(Chunk("fmt ", FmtBody(kStereo16)) + Chunk("data", Samples16({1, 2, 3}), 1000)),
                   {1, 2}},
        DecodeCase{"AbsurdDataSizeTakesWhatIsThere",
                   Riff(Chunk("fmt ", FmtBody(kStereo16)) + Chunk("data", Samples16({1, 2}), 0xFFFFFFFF)),
                   {1, 2}},
        DecodeCase{"EmptyData", Wave(kStereo16, ""), {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct LengthCase {
  uint32_t rate;
  int frames;
  std::size_t expected_frames;
};

void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.frames << " frames at " << c.rate; }

class ResampleLengthTest : public testing::TestWithParam<LengthCase> {};

TEST_P(ResampleLengthTest, KeepsTheDuration) {
  const LengthCase& c = GetParam();
  const std::string file = Wave({1, 1, c.rate, 16}, Samples16(std::vector<int16_t>(c.frames, 1234)));
  const std::vector<int16_t> out = DecodeWave(file);
  // The size counts samples, two to a frame, even though the source is mono.
  EXPECT_EQ(out.size(), 2 * c.expected_frames);
  // A constant signal stays constant through interpolation.
  EXPECT_EQ(std::count(out.begin(), out.end(), 1234), static_cast<std::ptrdiff_t>(out.size()));
}

// The expected count is frames * 44100 / rate, with a fraction not cut off: 3 frames at 8000 Hz
// make 16.54, and 17 are expected.
INSTANTIATE_TEST_SUITE_P(Rates, ResampleLengthTest,
                         testing::Values(LengthCase{4000, 4000, 44100}, LengthCase{11025, 100, 400},
                                         LengthCase{44100, 441, 441}, LengthCase{48000, 48000, 44100},
                                         LengthCase{192000, 192000, 44100}, LengthCase{8000, 3, 17}));

struct RejectCase {
  const char* name;
  std::string file;
};

void PrintTo(const RejectCase& c, std::ostream* os) { *os << c.name; }

class RejectTest : public testing::TestWithParam<RejectCase> {};

TEST_P(RejectTest, ThrowsPlainAsciiText) {
  // FAIL() returns from the test when decoding succeeds; an exception of another type is not
  // caught here and fails the test too.
  try {
    DecodeWave(GetParam().file);
    FAIL() << "decoded";
  } catch (const plat::Exception& e) {
    const std::string text = e.what();
    EXPECT_FALSE(text.empty());
    for (char ch : text) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << text;
  }
}

// The four zero bytes are one whole 16-bit stereo frame, so the data chunk is present and the
// format body is what each case varies.
std::string WithFmt(std::string fmt_body) { return Riff(Chunk("fmt ", fmt_body) + Chunk("data", std::string(4, '\0'))); }

// Overwrites bytes in its own copy, starting at `at`. The range must lie inside the body, since
// operator[] checks nothing. In a format body, channels are at 2, block align at 12, bits at 14
// and the extensible sub-format at 24.
std::string Patched(std::string body, std::size_t at, std::initializer_list<int> bytes) {
  for (int b : bytes) body[at++] = static_cast<char>(b);
  return body;
}

// Most cases break one field and leave the rest valid. FormatCutByEndOfFile keeps the 8-byte chunk
// header and 10 of the 16 body bytes. TwelveBits is patched in afterwards, so the block align
// stays 4. LongerThanAMinute is one 8-bit frame over 4000 * 60.
INSTANTIATE_TEST_SUITE_P(
    BadFiles, RejectTest,
    testing::Values(
        RejectCase{"Empty", ""}, RejectCase{"RiffOnly", "RIFF"},
        RejectCase{"Garbage", "this is not a sound file at all, only text"},
        RejectCase{"NotWave", Patched(Wave(kStereo16, std::string(4, '\0')), 8, {'A', 'V', 'I', ' '})},
        RejectCase{"NoFormat", Riff(Chunk("data", std::string(4, '\0')))},
        RejectCase{"NoData", Riff(Chunk("fmt ", FmtBody(kStereo16)))},
        RejectCase{"ShortFormat", WithFmt(FmtBody(kStereo16).substr(0, 14))},
        RejectCase{"FormatCutByEndOfFile", Riff(Chunk("fmt ", FmtBody(kStereo16)).substr(0, 18))},
        RejectCase{"Float", WithFmt(FmtBody({3, 2, 44100, 32}))},
        RejectCase{"Adpcm", WithFmt(FmtBody({2, 2, 44100, 16}))},
        RejectCase{"ExtensibleFloat", WithFmt(Patched(FmtBody({1, 2, 44100, 32, true}), 24, {3}))},
        RejectCase{"ExtensibleTooShort", WithFmt(FmtBody({1, 2, 44100, 16, true}).substr(0, 18))},
        RejectCase{"ZeroChannels", WithFmt(Patched(FmtBody(kStereo16), 2, {0, 0}))},
        RejectCase{"ThreeChannels", WithFmt(FmtBody({1, 3, 44100, 16}))},
        RejectCase{"TwelveBits", WithFmt(Patched(FmtBody(kStereo16), 14, {12}))},
        RejectCase{"ZeroBits", WithFmt(Patched(FmtBody(kStereo16), 12, {0, 0, 0, 0}))},
        RejectCase{"RateTooLow", WithFmt(FmtBody({1, 2, 3999, 16}))},
        RejectCase{"RateTooHigh", WithFmt(FmtBody({1, 2, 192001, 16}))},
        RejectCase{"BlockAlignWrong", WithFmt(Patched(FmtBody(kStereo16), 12, {2}))},
        RejectCase{"HugeChunkHidesFormat",
                   Riff(Chunk("junk", "ab", 0xFFFFFFF0) + Chunk("fmt ", FmtBody(kStereo16)) + Chunk("data", ""))},
        RejectCase{"LongerThanAMinute", Wave({1, 1, 4000, 8}, std::string(4000 * 60 + 1, '\x80'))}),
    [](const auto& info) { return std::string(info.param.name); });

// The other side of the LongerThanAMinute case: 240000 one-byte frames at 4000 Hz are exactly 60
// seconds.
TEST(WaveLimit, ExactlyAMinuteIsAccepted) {
  const std::vector<int16_t> out = DecodeWave(Wave({1, 1, 4000, 8}, std::string(4000 * 60, '\x80')));
  EXPECT_EQ(out.size(), 2u * 44100 * 60);
}

// Every prefix of a good file either throws or gives exactly the whole
// frames it holds: the decoder never reads past what it was given.
TEST(WaveRobustness, EveryTruncationDecodesWhatIsThereOrThrows) {
  const std::string head = Chunk("LIST", "abc") + Chunk("fmt ", FmtBody(kStereo16));
  const std::string file = Riff(head + Chunk("data", Samples16({1, 2, 3, 4, 5, 6, 7, 8})));
  // Where the samples start: 12 bytes of RIFF header, 36 of head (LIST takes 8 + 3 + 1 of padding,
  // the format 8 + 16) and the 8-byte data header, so 56.
  const std::size_t data_at = 12 + head.size() + 8;
  for (std::size_t len = 0; len <= file.size(); ++len) {
    const std::string cut(file.substr(0, len));
    if (len < data_at) {
      EXPECT_THROW(DecodeWave(cut), plat::Exception) << len;
    } else if (len >= data_at) {
      // With the data header complete, a cut file is no error: 56 to 59 bytes give no frame, 60
      // give one, and the full 72 give four.
      EXPECT_EQ(DecodeWave(cut).size() / 2, (len - data_at) / 4) << len;
    }
  }
}

TEST(WaveRobustness, RandomCorruptionDecodesOrThrows) {
  const std::string good = Riff(Chunk("fmt ", FmtBody({1, 2, 22050, 24})) + Chunk("LIST", "abcde") +
                                Chunk("data", std::string(600, '\x11')));
  // The fixed seed makes every run damage the files in the same way, so a failing round can be
  // repeated.
  std::mt19937 rng(12345);
  int decoded = 0, rejected = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string file = good;
    const int flips = 1 + static_cast<int>(rng() % 6);
    // The first 60 bytes hold all the chunk headers, which end at 58, and two bytes of samples, so
    // the damage lands almost wholly on structure.
    for (int i = 0; i < flips; ++i) file[rng() % 60] = static_cast<char>(rng());
    // About one file in four is also cut, always to less than its full length and possibly to
    // nothing.
    if (rng() % 4 == 0) file.resize(rng() % file.size());
    try {
      const std::vector<int16_t> out = DecodeWave(file);
      EXPECT_EQ(out.size() % 2, 0u);
      // Damage to the rate or the sizes must not stretch the output past the limit; the 2 allows
      // one extra stereo frame.
      EXPECT_LE(out.size(), 2u * 44100 * plat::kMaxWaveSeconds + 2);
      ++decoded;
    } catch (const plat::Exception&) {
      ++rejected;
    }
  }
  // Both outcomes must occur, or the corruption is not reaching the header.
  EXPECT_GT(decoded, 0);
  EXPECT_GT(rejected, 0);
}

TEST(WaveFile, ReadsTheFileItNames) {
  wavetest::TempDir dir;
  // Decoding the same bytes from memory gives the expected value, so this tests only the reading
  // from disk.
  const std::string bytes = Wave({1, 1, 22050, 16}, Samples16({100, 300}));
  EXPECT_EQ(plat::DecodeWaveFile(dir.File("a.wav", bytes)), DecodeWave(bytes));
}

TEST(WaveFile, MissingFileOrFolderThrows) {
  wavetest::TempDir dir;
  EXPECT_THROW(plat::DecodeWaveFile((dir.Path() / "none.wav").string()), plat::Exception);
  // A folder's path exists but holds no file contents, and must raise the same exception type as a
  // missing file.
  EXPECT_THROW(plat::DecodeWaveFile(dir.Path().string()), plat::Exception);
  EXPECT_THROW(plat::DecodeWaveFile(dir.File("bad.wav", "RIFF")), plat::Exception);
}

}  // namespace
