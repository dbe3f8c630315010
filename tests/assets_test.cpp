// Every data file the game loads: present, in the format it needs, and
// reproduced byte for byte by the generator.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "assets/builtin.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives an empty vector, not an error, so the tests check for
// emptiness to tell a missing file from a malformed one.
Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
fs::path Source(const std::string& rel) { return fs::path(HOLLOWMERE_SOURCE_DIR) / rel; }

// Little-endian: the bytes 90 01 (hex) read as 0x0190 = 400. at() throws past the end instead of
// reading outside the buffer. The result is 32 bits wide so that U32 can shift the upper half by
// 16 in unsigned arithmetic.
uint32_t U16(const Bytes& b, size_t at) { return b.at(at) | b.at(at + 1) << 8; }
uint32_t U32(const Bytes& b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }
int32_t S32(const Bytes& b, size_t at) { return static_cast<int32_t>(U32(b, at)); }
int16_t S16(const Bytes& b, size_t at) { return static_cast<int16_t>(U16(b, at)); }

// ---- Pictures -------------------------------------------------------------

struct Bmp {
  int32_t width = 0, height = 0;
  int bits = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, top row first
};

// Parses an uncompressed bottom-up BMP with a BITMAPINFOHEADER, as the game's
// loader and the generator agree on; any other layout fails the test.
Bmp ParseBmp(const Bytes& b) {
  Bmp bmp;
  EXPECT_GE(b.size(), 54u);
  // EXPECT records a failure and carries on, so this return is what keeps the unchecked b[0] and
  // b[1] below within the buffer.
  if (b.size() < 54) return bmp;
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(U32(b, 2), b.size()) << "file size field";
  EXPECT_EQ(U32(b, 14), 40u) << "BITMAPINFOHEADER";
  EXPECT_EQ(U16(b, 26), 1u) << "planes";
  EXPECT_EQ(U32(b, 30), 0u) << "uncompressed";
  bmp.width = S32(b, 18);
  bmp.height = S32(b, 22);
  bmp.bits = static_cast<int>(U16(b, 28));
  EXPECT_GT(bmp.height, 0) << "bottom-up";
  const uint32_t offset = U32(b, 10);
  // A colour count of 0 in the header means a full palette: 256 entries at 8 bits, 16 at 4 bits.
  // Deeper pictures have no palette, hence 0.
  const uint32_t colours = bmp.bits <= 8 ? (U32(b, 46) ? U32(b, 46) : 1u << bmp.bits) : 0;
  EXPECT_LE(colours, bmp.bits <= 8 ? 1u << bmp.bits : 0u);
  // The pixels must start after the two headers (14 + 40 bytes) and the 4-byte palette entries;
  // with 256 colours that is byte 1078 or later.
  EXPECT_GE(offset, 54 + colours * 4);
  // Rows are padded to a multiple of 4 bytes: 37 pixels at 8 bits are 296 bits, (296 + 31) / 32 =
  // 10 words, so 40 bytes.
  const size_t row = ((static_cast<size_t>(bmp.width) * bmp.bits + 31) / 32) * 4;
  // The pixel loop indexes b without checks and relies on this test. The picture returned here has
  // a size but no pixels, which callers notice by the pixel count.
  if (bmp.width <= 0 || bmp.height <= 0 || offset + row * bmp.height > b.size()) {
    ADD_FAILURE() << "pixel data runs past the end of the file";
    return bmp;
  }
  // The file stores the bottom row first, so going from its last row to its first puts the top row
  // at the front of pixels.
  for (int32_t y = bmp.height - 1; y >= 0; --y) {
    const size_t start = offset + row * y;
    for (int32_t x = 0; x < bmp.width; ++x) {
      uint32_t index = 0;
      if (bmp.bits == 24) {
        bmp.pixels.push_back(b[start + 3 * x] | b[start + 3 * x + 1] << 8 | b[start + 3 * x + 2] << 16);
        continue;
      }
      // At 4 bits the left pixel of a pair is in the high half of the byte: x = 5 reads the low
      // half of byte 2.
      if (bmp.bits == 8) index = b[start + x];
      else if (bmp.bits == 4) index = (x % 2 == 0) ? b[start + x / 2] >> 4 : b[start + x / 2] & 15;
      else {
        ADD_FAILURE() << "unexpected depth " << bmp.bits;
        return bmp;
      }
      EXPECT_LT(index, colours) << "pixel refers past the palette";
      // Palette entries are blue, green, red and a spare byte. Read little-endian with the top
      // byte masked off, they give the same 0xRRGGBB as the 24-bit branch.
      bmp.pixels.push_back(U32(b, 54 + 4 * index) & 0xFFFFFF);
    }
  }
  return bmp;
}

// The colour that most pixels of rows y0..y1-1 have.
uint32_t CommonColour(const Bmp& bmp, int y0, int y1) {
  // The map is ordered by colour and only a strictly larger count replaces the best, so a tie goes
  // to the numerically smallest colour. The rows asked for must exist in pixels; nothing here
  // checks that.
  std::map<uint32_t, int> count;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < bmp.width; ++x) ++count[bmp.pixels[static_cast<size_t>(y) * bmp.width + x]];
  uint32_t best = 0;
  int most = -1;
  for (auto& [c, n] : count)
    if (n > most) best = c, most = n;
  return best;
}

// Which rows of the scene a sprite's box is compared with: kSky is rows 0 to 99, kGround rows 200
// to 299. kNone leaves the picture out of the SpriteBox suite.
enum class Backdrop { kNone, kSky, kGround };

struct PictureCase {
  const char* path;
  int width, height;
  std::set<int> depths;          // bits per pixel that the game accepts here
  Backdrop backdrop;             // the sprite's box must match this band of tujyo.bmp
  assets::Blob (*builtin)();     // the embedded copy, for the built-in pictures
};

// The one table behind the three picture suites. Its paths are also the pictures the generator is
// expected to write, so a picture added to or dropped from the generator needs the same change
// here.
const std::vector<PictureCase>& Pictures() {
  static const std::vector<PictureCase> cases = {
      {"cg/tujyo.bmp", 400, 300, {8, 24}, Backdrop::kNone, nullptr},
      {"cg/start.bmp", 400, 300, {8, 24}, Backdrop::kNone, nullptr},
      {"cg/kaminari.bmp", 400, 300, {8, 24}, Backdrop::kNone, nullptr},
      {"cg/kaminari2.bmp", 400, 300, {8, 24}, Backdrop::kNone, nullptr},
      {"cg/kaminari3.bmp", 400, 300, {8, 24}, Backdrop::kNone, nullptr},
      {"cg/gya1.bmp", 400, 300, {8, 24}, Backdrop::kNone, nullptr},
      {"cg/gya2.bmp", 400, 300, {8, 24}, Backdrop::kNone, nullptr},
      {"cg/end2.bmp", 400, 300, {8, 24}, Backdrop::kNone, nullptr},
      {"assets/builtin/owl.bmp", 24, 55, {8}, Backdrop::kSky, assets::OwlBmp},
      {"assets/builtin/credits.bmp", 300, 150, {8}, Backdrop::kNone, assets::CreditsBmp},
      {"assets/builtin/bat.bmp", 37, 25, {8}, Backdrop::kSky, assets::BatBmp},
      {"assets/builtin/zombie.bmp", 69, 99, {8}, Backdrop::kGround, assets::ZombieBmp},
      {"assets/builtin/cat.bmp", 74, 39, {8}, Backdrop::kGround, assets::CatBmp},
      {"assets/builtin/moon.bmp", 55, 69, {8}, Backdrop::kSky, assets::MoonBmp},
      {"assets/builtin/day.bmp", 128, 128, {8}, Backdrop::kSky, assets::DayBmp},
      {"assets/builtin/icon.bmp", 32, 32, {4}, Backdrop::kNone, assets::IconBmp},
  };
  return cases;
}

// GoogleTest finds this overload by argument type and prints the path in its messages instead of
// the raw bytes of the struct.
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.path; }

std::vector<PictureCase> PicturesWhere(bool (*keep)(const PictureCase&)) {
  std::vector<PictureCase> out;
  for (const PictureCase& c : Pictures())
    if (keep(c)) out.push_back(c);
  return out;
}

// Test names must be unique and hold only letters, digits and underscores, so the path is reduced
// to folder and stem: assets/builtin/owl.bmp becomes builtin_owl.
std::string CaseName(const testing::TestParamInfo<PictureCase>& info) {
  const fs::path path(info.param.path);
  return path.parent_path().filename().string() + "_" + path.stem().string();
}

// The three fixtures are empty; they are separate types so that each suite can be instantiated
// with its own selection from the table.
class PictureFile : public testing::TestWithParam<PictureCase> {};
class SpriteBox : public testing::TestWithParam<PictureCase> {};
class BuiltInCopy : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureFile, HasTheSizeAndDepthTheGameNeeds) {
  const PictureCase& c = GetParam();
  const Bytes bytes = ReadAll(Source(c.path));
  ASSERT_FALSE(bytes.empty()) << c.path << " is missing";
  const Bmp bmp = ParseBmp(bytes);
  EXPECT_EQ(bmp.width, c.width);
  EXPECT_EQ(bmp.height, c.height);
  EXPECT_TRUE(c.depths.count(bmp.bits)) << bmp.bits << " bits per pixel";
  // Fails when ParseBmp gave up early, because the pixels are then missing or incomplete whatever
  // size the header claims.
  ASSERT_EQ(bmp.pixels.size(), static_cast<size_t>(c.width) * c.height);
  // A drawn picture, not a blank box.
  EXPECT_GE(std::set<uint32_t>(bmp.pixels.begin(), bmp.pixels.end()).size(), 5u);
}

// Sprites are copied opaque, box and all: the box must be the colour of the
// part of the scene the sprite moves over, or it shows as a rectangle.
TEST_P(SpriteBox, MatchesTheSceneBehindIt) {
  const PictureCase& c = GetParam();
  const Bmp sprite = ParseBmp(ReadAll(Source(c.path)));
  const Bmp scene = ParseBmp(ReadAll(Source("cg/tujyo.bmp")));
  ASSERT_FALSE(sprite.pixels.empty());
  ASSERT_EQ(scene.pixels.size(), 400u * 300u);
  // Taking the commonest colour of the band lets details drawn in the sky or on the ground differ
  // without upsetting the comparison.
  const uint32_t behind = c.backdrop == Backdrop::kSky ? CommonColour(scene, 0, 100) : CommonColour(scene, 200, 300);
  // Only two opposite corners stand for the box, so a sprite's artwork must not reach into either
  // of those pixels.
  EXPECT_EQ(sprite.pixels.front(), behind) << "top-left corner";
  EXPECT_EQ(sprite.pixels.back(), behind) << "bottom-right corner";
}

TEST_P(BuiltInCopy, IsTheCommittedFile) {
  const PictureCase& c = GetParam();
  const assets::Blob blob = c.builtin();
  ASSERT_NE(blob.data, nullptr);
  // Compares the bytes, not the decoded picture, so a file edited without renewing its embedded
  // copy fails even if both look alike.
  EXPECT_EQ(Bytes(blob.data, blob.data + blob.size), ReadAll(Source(c.path)));
}

INSTANTIATE_TEST_SUITE_P(Assets, PictureFile, testing::ValuesIn(Pictures()), CaseName);
INSTANTIATE_TEST_SUITE_P(Assets, SpriteBox, testing::ValuesIn(PicturesWhere([](const PictureCase& c) {
                           return c.backdrop != Backdrop::kNone;
                         })),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Assets, BuiltInCopy, testing::ValuesIn(PicturesWhere([](const PictureCase& c) {
                           return c.builtin != nullptr;
                         })),
                         CaseName);

// The normal scene carries aqua question text across rows 128 to 157.
TEST(NormalScene, QuestionRowIsDarkEnoughForAquaText) {
  const Bmp scene = ParseBmp(ReadAll(Source("cg/tujyo.bmp")));
  ASSERT_EQ(scene.pixels.size(), 400u * 300u);
  for (int y = 128; y < 158; ++y)
    for (int x = 0; x < 400; ++x) {
      // The index takes 400 as the row width, while the check above proves only the total of
      // 120000 pixels; PictureFile checks the width itself.
      const uint32_t p = scene.pixels[y * 400 + x];
      // Pure aqua gives 255 + 255 = 510. A ground pixel of 0x204060 gives 64 + 96 = 160 and
      // passes. The ASSERT stops at the first bright pixel, as up to 12000 could fail.
      const int g = (p >> 8) & 255, b = p & 255;
      // Aqua is full green and blue: the ground under it must stay well below.
      ASSERT_LT(g + b, 260) << "at " << x << ", " << y;
    }
}

// ---- Sounds ---------------------------------------------------------------

struct SoundCase {
  const char* path;
  // The longest playing time allowed. At 22050 Hz, 40 ms allows 40 * 22050 / 1000 = 882 samples;
  // the test multiplies both sides out so that no rounding enters.
  int max_ms;
};

const std::vector<SoundCase>& Sounds() {
  static const std::vector<SoundCase> cases = {
      {"dat/key.wav", 40},      {"dat/time.wav", 80}, {"dat/kaminari.wav", 600}, {"dat/gya1.wav", 500},
      {"dat/gya2.wav", 500},    {"dat/start.wav", 800}, {"dat/on.wav", 700},
  };
  return cases;
}

struct Wave {
  uint32_t format = 0, channels = 0, rate = 0, bits = 0;
  std::vector<int16_t> samples;
};

// Walks the RIFF chunks: "fmt " and "data" may come with others between them.
Wave ParseWave(const Bytes& b) {
  // The fields start at zero, so a file without a "fmt " chunk comes back with format 0 and fails
  // the caller's checks.
  Wave w;
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
    ADD_FAILURE() << "not a RIFF WAVE file";
    return w;
  }
  // The RIFF size leaves out its own 8 bytes of tag and length, hence the + 8.
  EXPECT_EQ(U32(b, 4) + 8, b.size()) << "RIFF size field";
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string id(b.begin() + at, b.begin() + at + 4);
    const uint32_t size = U32(b, at + 4);
    if (at + 8 + size > b.size()) {
      ADD_FAILURE() << "chunk " << id << " runs past the end";
      break;
    }
    if (id == "fmt ") {
      w.format = U16(b, at + 8), w.channels = U16(b, at + 10);
      w.rate = U32(b, at + 12), w.bits = U16(b, at + 22);
    } else if (id == "data") {
      // Samples are taken as 16-bit whatever the format chunk says; the test checks the depth
      // separately. An odd last byte is dropped.
      for (size_t i = 0; i + 1 < size; i += 2) w.samples.push_back(S16(b, at + 8 + i));
    }
    // A chunk of odd size is followed by a pad byte its size does not count: size 5 moves on by 8
    // + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return w;
}

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.path; }

class SoundFile : public testing::TestWithParam<SoundCase> {};

TEST_P(SoundFile, IsShortCleanPcm) {
  const SoundCase& c = GetParam();
  const Bytes bytes = ReadAll(Source(c.path));
  ASSERT_FALSE(bytes.empty()) << c.path << " is missing";
  const Wave w = ParseWave(bytes);
  EXPECT_EQ(w.format, 1u) << "PCM";
  EXPECT_EQ(w.channels, 1u);
  EXPECT_EQ(w.bits, 16u);
  EXPECT_TRUE(w.rate == 22050 || w.rate == 44100) << w.rate << " Hz";
  ASSERT_FALSE(w.samples.empty());
  ASSERT_GT(w.rate, 0u);
  // Sounds queue one after another, so each must stay within its length.
  EXPECT_LE(w.samples.size() * 1000, static_cast<size_t>(c.max_ms) * w.rate);
  int peak = 0;
  for (int16_t s : w.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  // Full scale is 32767: 1 dB below it is 32767 * 10^(-1/20), about 29204, and 20 dB below it is a
  // tenth, about 3277.
  EXPECT_LE(peak, 29204) << "above -1 dBFS";
  EXPECT_GE(peak, 3277) << "quieter than -20 dBFS: barely audible";
  // Starting or stopping away from zero clicks.
  EXPECT_LE(std::abs(w.samples.front()), 64);
  EXPECT_LE(std::abs(w.samples.back()), 64);
}

INSTANTIATE_TEST_SUITE_P(Assets, SoundFile, testing::ValuesIn(Sounds()),
                         [](const testing::TestParamInfo<SoundCase>& info) {
                           return fs::path(info.param.path).stem().string();
                         });

// ---- The record file ------------------------------------------------------

TEST(RecordFile, IsFiveCrLfLinesWithDecimalNumbers) {
  const Bytes bytes = ReadAll(Source("dat/my.dat"));
  ASSERT_FALSE(bytes.empty()) << "dat/my.dat is missing";
  const std::string text(bytes.begin(), bytes.end());
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    // The stop matters for the loop too: npos + 2 wraps round to 1, and the scan would start again
    // near the beginning.
    ASSERT_NE(end, std::string::npos) << "last line lacks CR LF";
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_FALSE(lines[0].empty()) << "a name to beat";
  for (size_t i = 1; i < 5; ++i) {
    const std::string& n = lines[i];
    ASSERT_FALSE(n.empty()) << "line " << i + 1;
    // Stricter than ParseInteger, which also takes signs and $ hexadecimal: the numbers must look
    // as FormatRecord writes them.
    EXPECT_EQ(n.find_first_not_of("0123456789"), std::string::npos) << "line " << i + 1 << ": " << n;
    EXPECT_TRUE(n == "0" || n[0] != '0') << "leading zero on line " << i + 1;
  }
  // The third line is rec.spare, which FormCreate also sets to 1.
  EXPECT_EQ(lines[2], "1");
  EXPECT_GT(std::stoi(lines[1]), 0) << "a record a player can beat, not nothing";
}

// ---- Reproducibility ------------------------------------------------------

class Regenerated : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char tmpl[] = "/tmp/hollowmere_assets_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // dir_ stays empty when SetUp could not create the folder, and TearDown still runs then.
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(Regenerated, GeneratorReproducesEveryCommittedFile) {
  const fs::path tool = fs::path(HOLLOWMERE_BINARY_DIR) / "assets" / "make_assets";
  ASSERT_TRUE(fs::exists(tool)) << tool;
  // The generator takes the output folder as its argument; the quotes keep paths with spaces whole
  // in the shell.
  const std::string command = std::string("'").append(tool.string()).append("' '").append(dir_.string()).append("'");
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  // The record file is in neither table, so it is named here.
  std::set<std::string> expected = {"dat/my.dat"};
  for (const PictureCase& c : Pictures()) expected.insert(c.path);
  for (const SoundCase& c : Sounds()) expected.insert(c.path);
  std::set<std::string> written;
  for (const auto& entry : fs::recursive_directory_iterator(dir_))
    if (entry.is_regular_file()) written.insert(fs::relative(entry.path(), dir_).string());
  // Comparing whole sets catches a file the generator no longer writes as well as one the tables
  // do not list.
  EXPECT_EQ(written, expected);
  for (const std::string& path : expected)
    EXPECT_TRUE(ReadAll(dir_ / path) == ReadAll(Source(path))) << path << " differs from the committed file";
}

}  // namespace
