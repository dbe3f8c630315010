// Loading Windows bitmaps: every depth and compression the decoder knows,
// built here byte by byte, and the damaged files it must refuse.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "platform/copy_batch.h"
#include "platform/errors.h"
#include "platform/picture.h"
#include "platform/text.h"
#include "tests/allocation_count.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Rows = std::vector<std::vector<uint32_t>>;  // top row first

enum class Header { kCore, kInfo, kV4, kV5 };

// What a file says about itself; the writer lays it out as Windows does.
struct BmpFile {
  Header header = Header::kInfo;
  int32_t width = 0, height = 0;  // negative height: top row first
  uint16_t bits = 24;
  uint32_t compression = 0;
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  std::vector<uint32_t> masks;    // BI_BITFIELDS red, green, blue
  uint32_t colors_used = 0;
  Bytes pixels;                   // the encoded pixel data
};

void Put16(Bytes& b, uint32_t v) {
  b.push_back(v & 0xFF), b.push_back((v >> 8) & 0xFF);
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF), Put16(b, v >> 16);
}

uint32_t HeaderSize(Header h) {
  switch (h) {
    case Header::kCore: return 12;
    case Header::kInfo: return 40;
    case Header::kV4: return 108;
    case Header::kV5: return 124;
  }
  return 0;
}

void PutInfoHeader(Bytes& b, const BmpFile& f) {
  const uint32_t size = HeaderSize(f.header);
  Put32(b, size), Put32(b, f.width), Put32(b, f.height), Put16(b, 1), Put16(b, f.bits);
  Put32(b, f.compression), Put32(b, f.pixels.size()), Put32(b, 2835), Put32(b, 2835);
  Put32(b, f.colors_used), Put32(b, 0);
  if (f.header == Header::kInfo) {
    for (uint32_t m : f.masks) Put32(b, m);
    return;
  }
  for (size_t i = 0; i < 4; ++i) Put32(b, i < f.masks.size() ? f.masks[i] : 0);
  b.resize(size, 0);  // colour space and the rest of V4/V5 left zero
}

Bytes Write(const BmpFile& f) {
  Bytes b;
  if (f.header == Header::kCore) {
    Put32(b, 12), Put16(b, f.width), Put16(b, f.height), Put16(b, 1), Put16(b, f.bits);
  } else {
    PutInfoHeader(b, f);
  }
  for (uint32_t c : f.palette) {
    b.push_back(c & 0xFF), b.push_back((c >> 8) & 0xFF), b.push_back((c >> 16) & 0xFF);
    if (f.header != Header::kCore) b.push_back(0);
  }
  Bytes file{'B', 'M'};
  Put32(file, 14 + b.size() + f.pixels.size()), Put32(file, 0), Put32(file, 14 + b.size());
  file.insert(file.end(), b.begin(), b.end());
  file.insert(file.end(), f.pixels.begin(), f.pixels.end());
  return file;
}

// Uncompressed rows: values of `bits` bits, the first pixel in the high bits
// of a byte below 8 bits, little-endian from 16 on; rows padded to 4 bytes,
// stored bottom row first unless top_down.
Bytes Pack(int bits, const Rows& rows, bool top_down = false) {
  Bytes out;
  for (size_t r = 0; r < rows.size(); ++r) {
    const auto& row = rows[top_down ? r : rows.size() - 1 - r];
    Bytes line((row.size() * bits + 7) / 8, 0);
    for (size_t x = 0; x < row.size(); ++x) {
      if (bits < 8) {
        line[x * bits / 8] |= row[x] << (8 - bits - (x * bits) % 8);
      } else {
        for (int k = 0; k < bits / 8; ++k) line[x * bits / 8 + k] = (row[x] >> (8 * k)) & 0xFF;
      }
    }
    line.resize((line.size() + 3) / 4 * 4, 0);
    out.insert(out.end(), line.begin(), line.end());
  }
  return out;
}

// Palette indices as the colours they name.
Rows Through(const std::vector<uint32_t>& palette, const Rows& indices) {
  Rows out = indices;
  for (auto& row : out)
    for (auto& v : row) v = v < palette.size() ? palette[v] : 0;
  return out;
}

const std::vector<uint32_t> kPalette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF,
                                        0xFFFFFF, 0x808080, 0x123456};
const Rows kIndices = {{1, 2, 3}, {4, 0, 5}};
const Rows kColours = Through(kPalette, kIndices);
const Rows kIndices9 = {{1, 0, 1, 1, 0, 0, 1, 0, 1}, {0, 1, 1, 0, 1, 0, 0, 1, 0}};

BmpFile Palettized(uint16_t bits, const Rows& indices, std::vector<uint32_t> palette = kPalette) {
  BmpFile f;
  f.width = indices[0].size(), f.height = indices.size(), f.bits = bits;
  f.palette = std::move(palette);
  f.colors_used = f.palette.size();
  f.pixels = Pack(bits, indices);
  return f;
}

BmpFile Direct(uint16_t bits, const Rows& values, uint32_t compression = 0,
               std::vector<uint32_t> masks = {}, Header header = Header::kInfo) {
  BmpFile f;
  f.header = header;
  f.width = values[0].size(), f.height = values.size(), f.bits = bits;
  f.compression = compression, f.masks = std::move(masks);
  f.pixels = Pack(bits, values);
  return f;
}

BmpFile TopDown(BmpFile f, const Rows& values) {
  f.height = -f.height;
  f.pixels = Pack(f.bits, values, true);
  return f;
}

BmpFile Core(BmpFile f) {
  f.header = Header::kCore;
  f.colors_used = 0;
  if (!f.palette.empty()) f.palette.resize(1u << f.bits, 0);
  return f;
}

BmpFile Rle(uint16_t bits, int32_t w, int32_t h, Bytes codes) {
  BmpFile f;
  f.width = w, f.height = h, f.bits = bits, f.compression = bits == 8 ? 1 : 2;
  f.palette = kPalette, f.colors_used = kPalette.size();
  f.pixels = std::move(codes);
  return f;
}

uint32_t Bgr(uint32_t rgb) { return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | rgb >> 16; }

// The values of kColours as 5-5-5 / 5-6-5 words, and the colours these decode to.
const Rows k555 = {{0x7C00, 0x03E0, 0x001F}, {0x7FFF, 0x0000, 0x4210}};
const Rows k565 = {{0xF800, 0x07E0, 0x001F}, {0xFFFF, 0x0000, 0x8410}};
const Rows k555Colours = {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0x848484}};
const Rows k565Colours = {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x000000, 0x848284}};
const Rows kColoursWithAlpha = {{0xAAFF0000, 0x5500FF00, 0xFF0000FF}, {0x01FFFFFF, 0, 0x80808080}};

Rows Map(const Rows& rows, uint32_t (*f)(uint32_t)) {
  Rows out = rows;
  for (auto& row : out)
    for (auto& v : row) v = f(v);
  return out;
}

struct GoodCase {
  const char* name;
  Bytes file;
  Rows expected;  // 0x00RRGGBB, top row first
};

std::vector<GoodCase> GoodCases() {
  const Rows top_down_indices = {{3, 3, 1}, {0, 6, 2}};
  return {
      {"1 bit, 9 wide", Write(Palettized(1, kIndices9, {0x000000, 0xFFFFFF})),
       Through({0x000000, 0xFFFFFF}, kIndices9)},
      {"4 bit", Write(Palettized(4, kIndices)), kColours},
      {"8 bit", Write(Palettized(8, kIndices)), kColours},
      {"8 bit top-down", Write(TopDown(Palettized(8, kIndices), top_down_indices)),
       Through(kPalette, top_down_indices)},
      {"8 bit core header", Write(Core(Palettized(8, kIndices))), kColours},
      {"4 bit index past the palette is black",
       Write(Palettized(4, {{1, 9, 15}}, {0, 0xFF0000})), {{0xFF0000, 0, 0}}},
      {"24 bit", Write(Direct(24, kColours)), kColours},
      {"24 bit core header", Write(Core(Direct(24, kColours))), kColours},
      {"24 bit top-down", Write(TopDown(Direct(24, kColours), kColours)), kColours},
      {"24 bit V5 header", Write(Direct(24, kColours, 0, {}, Header::kV5)), kColours},
      // Pixels read a word at a time but the last of each row: 1 and 5 wide.
      {"24 bit, 1 wide", Write(Direct(24, {{0x123456}, {0xFFFFFF}})), {{0x123456}, {0xFFFFFF}}},
      {"24 bit, 5 wide", Write(Direct(24, {{0xFFFFFF, 0x0000FF, 0xFF00FF, 0x00FF00, 0x123456}, {1, 2, 3, 4, 5}})),
       {{0xFFFFFF, 0x0000FF, 0xFF00FF, 0x00FF00, 0x123456}, {1, 2, 3, 4, 5}}},
      {"32 bit, alpha byte ignored", Write(Direct(32, kColoursWithAlpha)), kColours},
      {"16 bit 5-5-5", Write(Direct(16, k555)), k555Colours},
      {"16 bit bitfields 5-6-5", Write(Direct(16, k565, 3, {0xF800, 0x07E0, 0x001F})), k565Colours},
      {"32 bit bitfields, red in the low byte",
       Write(Direct(32, Map(kColours, Bgr), 3, {0xFF, 0xFF00, 0xFF0000})), kColours},
      {"32 bit bitfields V4 header",
       Write(Direct(32, Map(kColours, Bgr), 3, {0xFF, 0xFF00, 0xFF0000}, Header::kV4)), kColours},
      // Bottom row: a run of three 1s, then a literal 2 3 1 cut at the edge;
      // a delta skips row 1 to x 1 of the top row, where a run of two 3s ends.
      {"RLE8",
       Write(Rle(8, 4, 3, {3, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 1, 1, 2, 3, 0, 1})),
       Through(kPalette, {{0, 3, 3, 0}, {0, 0, 0, 0}, {1, 1, 1, 2}})},
      {"RLE4", Write(Rle(4, 5, 2, {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 2, 0x66, 0, 1})),
       Through(kPalette, {{3, 4, 5, 6, 6}, {1, 2, 1, 2, 1}})},
      {"RLE8 ending after its top row without end code", Write(Rle(8, 2, 2, {2, 4, 0, 0, 2, 5, 0, 0})),
       Through(kPalette, {{5, 5}, {4, 4}})},
  };
}

Rows Read(const plat::TBitmap& b) {
  Rows out(b.Height(), std::vector<uint32_t>(b.Width()));
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) out[y][x] = b.Row(y)[x];
  return out;
}

TEST(BmpLoad, DecodesEveryDepthAndCompression) {
  for (const auto& c : GoodCases()) {
    SCOPED_TRACE(c.name);
    plat::TBitmap b;
    ASSERT_NO_THROW(b.LoadFromMemory(c.file.data(), c.file.size()));
    EXPECT_EQ(Read(b), c.expected);
  }
}

TEST(BmpLoad, PixelSpeaksTColor) {
  Bytes file = Write(Palettized(8, kIndices));
  plat::TBitmap b;
  b.LoadFromMemory(file.data(), file.size());
  EXPECT_EQ(b.Pixel(0, 0), plat::clRed);
  EXPECT_EQ(b.Pixel(2, 0), plat::clBlue);
  EXPECT_EQ(b.Pixel(3, 0), plat::TBitmap::kNoPixel);
}

TEST(BmpLoad, LastRowMayLackItsPadding) {
  Bytes file = Write(Direct(24, kColours));
  file.resize(file.size() - 3);  // 3 pixels of 3 bytes: 3 bytes of padding
  plat::TBitmap b;
  ASSERT_NO_THROW(b.LoadFromMemory(file.data(), file.size()));
  EXPECT_EQ(Read(b), kColours);
}

// Both sides of the 16 Mi pixel cap, with RLE data that is tiny either way.
TEST(BmpLoad, CapsThePixelCount) {
  plat::TBitmap b;
  Bytes at_cap = Write(Rle(8, 4096, 4096, {0, 1}));
  ASSERT_NO_THROW(b.LoadFromMemory(at_cap.data(), at_cap.size()));
  EXPECT_EQ(b.Width(), 4096);
  Bytes over = Write(Rle(8, 4097, 4096, {0, 1}));
  EXPECT_THROW(b.LoadFromMemory(over.data(), over.size()), plat::EInvalidGraphic);
  EXPECT_EQ(b.Width(), 4096);
}

// ---- Refused files ----------------------------------------------------------

Bytes Patched(Bytes b, size_t at, uint32_t value, int width = 4) {
  for (int k = 0; k < width; ++k) b[at + k] = (value >> (8 * k)) & 0xFF;
  return b;
}

Bytes Cut(Bytes b, size_t by) {
  b.resize(b.size() - by);
  return b;
}

struct BadCase {
  const char* name;
  Bytes file;
};

std::vector<BadCase> BadCases() {
  const Bytes p8 = Write(Palettized(8, kIndices));
  const Bytes rgb = Write(Direct(24, kColours));
  const Bytes rle = Write(Rle(8, 4, 3, {3, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 1, 1, 2, 3, 0, 1}));
  const size_t rle_data = rle.size() - 18;
  BmpFile bitfields24 = Direct(24, kColours, 3, {0xFF0000, 0xFF00, 0xFF});
  BmpFile rle_top_down = Rle(8, 2, 2, {2, 1, 0, 0, 2, 1, 0, 1});
  rle_top_down.height = -2;
  return {
      {"empty", {}},
      {"magic only", {'B', 'M'}},
      {"wrong magic", Patched(p8, 0, 'X', 1)},
      {"header cut short", Bytes(p8.begin(), p8.begin() + 30)},
      {"unknown header size", Patched(p8, 14, 20)},
      {"zero width", Patched(p8, 18, 0)},
      {"negative width", Patched(p8, 18, static_cast<uint32_t>(-3))},
      {"zero height", Patched(p8, 22, 0)},
      {"most negative height", Patched(p8, 22, 0x80000000)},
      {"absurd size", Patched(Patched(rgb, 18, 100000), 22, 100000)},
      {"7 bits per pixel", Patched(p8, 28, 7, 2)},
      {"RLE8 at 24 bits", Patched(rgb, 30, 1)},
      {"bitfields at 24 bits", Write(bitfields24)},
      {"JPEG inside", Patched(rgb, 30, 4)},
      {"top-down RLE", Write(rle_top_down)},
      {"pixel data short by a row", Cut(rgb, 12)},
      {"pixel offset past the end", Patched(rgb, 10, rgb.size() + 1)},
      {"pixel offset inside the headers", Patched(rgb, 10, 20)},
      {"palette past the end", Patched(Write(Palettized(8, {{1}}, {0xFF})), 46, 256)},
      {"RLE cut inside a literal", Bytes(rle.begin(), rle.begin() + rle_data + 5)},
      {"RLE cut inside a delta", Bytes(rle.begin(), rle.begin() + rle_data + 12)},
      {"RLE without its end code", Cut(rle, 2)},
  };
}

const std::string& InvalidText() {
  static const std::string t = plat::Cp932("ビットマップ イメージは有効ではありません");
  return t;
}

// A small picture whose survival shows that a failed load changed nothing.
plat::TBitmap OldPicture() {
  plat::TBitmap b(2, 2, plat::clLime);
  b.SetPixel(1, 1, plat::clRed);
  return b;
}

void ExpectOldPicture(const plat::TBitmap& b) {
  ASSERT_EQ(b.Width(), 2);
  ASSERT_EQ(b.Height(), 2);
  EXPECT_EQ(b.Pixel(0, 0), plat::clLime);
  EXPECT_EQ(b.Pixel(1, 1), plat::clRed);
}

TEST(BmpLoad, RefusesDamagedFilesAndKeepsTheOldPicture) {
  for (const auto& c : BadCases()) {
    SCOPED_TRACE(c.name);
    plat::TBitmap b = OldPicture();
    try {
      b.LoadFromMemory(c.file.data(), c.file.size());
      ADD_FAILURE() << "loaded";
    } catch (const plat::EInvalidGraphic& e) {
      EXPECT_EQ(e.what(), InvalidText());
    }
    ExpectOldPicture(b);
  }
}

// Every prefix of every good file either loads or is refused; uncompressed
// files cut by more than a row's padding are always refused.
TEST(BmpLoad, EveryTruncationLoadsOrIsRefused) {
  for (const auto& c : GoodCases()) {
    SCOPED_TRACE(c.name);
    const bool compressed = c.file[14] != 12 && (c.file[30] == 1 || c.file[30] == 2);
    for (size_t len = 0; len < c.file.size(); ++len) {
      plat::TBitmap b;
      bool loaded = true;
      try {
        b.LoadFromMemory(c.file.data(), len);
      } catch (const plat::EInvalidGraphic&) {
        loaded = false;
      }
      if (!compressed && len + 4 <= c.file.size()) {
        EXPECT_FALSE(loaded) << "length " << len;
      }
    }
  }
}

TEST(BmpLoad, RandomDamageLoadsOrIsRefused) {
  std::mt19937 rng(20240601);
  const auto cases = GoodCases();
  int refused = 0;
  for (int round = 0; round < 3000; ++round) {
    Bytes f = cases[round % cases.size()].file;
    const int flips = 1 + rng() % 4;
    for (int k = 0; k < flips; ++k) f[rng() % f.size()] = static_cast<uint8_t>(rng());
    plat::TBitmap b;
    try {
      b.LoadFromMemory(f.data(), f.size());
      EXPECT_LE(int64_t{b.Width()} * b.Height(), int64_t{16} << 20);
    } catch (const plat::EInvalidGraphic&) {
      ++refused;
    }
  }
  EXPECT_GT(refused, 0);  // the damage did reach the checks
}

// ---- Files ------------------------------------------------------------------

class BmpFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("hollowmere_bmp_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Save(const std::string& name, const Bytes& bytes) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(BmpFileTest, LoadsAFile) {
  plat::TBitmap b = OldPicture();
  b.LoadFromFile(Save("tujyo.bmp", Write(Palettized(8, kIndices))));
  EXPECT_EQ(Read(b), kColours);
}

TEST_F(BmpFileTest, DamagedFileIsInvalidGraphic) {
  plat::TBitmap b = OldPicture();
  EXPECT_THROW(b.LoadFromFile(Save("bad.bmp", {'B', 'M', 0, 0})), plat::EInvalidGraphic);
  ExpectOldPicture(b);
}

// The path appears in CP932 where it can; otherwise only its ASCII part.
TEST_F(BmpFileTest, UnopenableFileNamesItsPath) {
  struct Case {
    const char* name;
    std::string path, shown;
  };
  const std::string dir = dir_.string();
  const std::vector<Case> cases = {
      {"missing", dir + "/none.bmp", dir + "/none.bmp"},
      {"missing, Japanese name", dir + "/背景.bmp", dir + "/" + plat::Cp932("背景") + ".bmp"},
      {"missing, name without CP932 form", dir + "/\xF0\x9F\x99\x82x.bmp", dir + "/x.bmp"},
      {"a folder", dir, dir},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plat::TBitmap b = OldPicture();
    try {
      b.LoadFromFile(c.path);
      ADD_FAILURE() << "opened";
    } catch (const plat::EFOpenError& e) {
      EXPECT_EQ(e.what(), plat::Cp932("ファイル ") + c.shown + plat::Cp932(" を開けません"));
    }
    ExpectOldPicture(b);
  }
}

// The flash pictures are loaded on every answer, into storage kept from the
// loads before: whatever came before (another picture, a failed load, a
// compressed picture whose skipped pixels stay black), each load gives
// exactly its own picture, and loading pictures of one size again and again
// allocates nothing.
TEST_F(BmpFileTest, LoadsOneAfterAnotherIntoKeptStorage) {
  Rows a(30, std::vector<uint32_t>(40)), b = a;
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x) a[y][x] = 0x010203u * (x + y), b[y][x] = 0xFFFFFFu - 0x000305u * (x * y % 50);
  const std::string pa = Save("a.bmp", Write(Direct(24, a))), pb = Save("b.bmp", Write(Direct(24, b)));
  const std::string bad = Save("bad.bmp", {'B', 'M', 0, 0});
  // One green pixel at the bottom left, then the end: the rest is skipped.
  const std::string rle = Save("rle.bmp", Write(Rle(8, 2, 2, {1, 2, 0, 1})));
  const Rows rle_rows = {{0, 0}, {0x00FF00, 0}};
  struct Step {
    const std::string& path;
    const Rows& shown;  // after the load, which may fail
  };
  const Step steps[] = {{pa, a}, {pb, b}, {bad, b}, {rle, rle_rows}, {pa, a}, {pb, b}, {pa, a}};
  plat::TBitmap picture;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.path);
    try {
      picture.LoadFromFile(step.path);
    } catch (const plat::EInvalidGraphic&) {
      EXPECT_EQ(step.path, bad);
    }
    EXPECT_EQ(Read(picture), step.shown);
  }
  alloc_count::Start();
  for (int i = 0; i < 3; ++i) picture.LoadFromFile(i % 2 ? pb : pa);
  EXPECT_EQ(alloc_count::Stop(), 0);
  EXPECT_EQ(Read(picture), a);
}

// A picture loaded again reads the kept pixels of its file until it is
// written to. Whatever writes to it, the write shows in that picture only:
// a picture loaded from the same file before or after, or the file loaded
// into the same picture again, shows the file.
TEST_F(BmpFileTest, AWriteToALoadedPictureStaysInIt) {
  Rows rows(12, std::vector<uint32_t>(16)), other = rows;
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 16; ++x) rows[y][x] = 0x0A0B0Cu * (x + 3 * y) & 0xFFFFFFu, other[y][x] = 0x00FF00u;
  const std::string path = Save("kaminari.bmp", Write(Direct(24, rows)));
  plat::TBitmap source;
  source.LoadFromFile(Save("other.bmp", Write(Direct(24, other))));
  struct Case {
    const char* name;
    std::function<void(plat::TBitmap&)> write;
  };
  const std::vector<Case> cases = {
      {"a pixel", [](plat::TBitmap& b) { b.SetPixel(3, 4, plat::clRed); }},
      {"a fill", [](plat::TBitmap& b) { b.Fill({2, 2, 9, 7}, plat::clBlue); }},
      {"a copy from another picture", [&](plat::TBitmap& b) {
         b.Canvas().CopyRect({1, 1, 9, 5}, source.Canvas(), {0, 0, 4, 2});
       }},
      {"a copy from itself", [](plat::TBitmap& b) { b.Canvas().CopyRect({0, 0, 16, 6}, b.Canvas(), {4, 6, 12, 9}); }},
      {"text", [](plat::TBitmap& b) { b.Canvas().TextOut(1, 1, "7"); }},
      {"a batch of copies", [&](plat::TBitmap& b) {
         plat::CopyBatch batch;
         batch.Begin(b);
         batch.Copy({5, 5, 15, 11}, source, {0, 0, 10, 6});
         batch.Flush();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::TBitmap before, written;
    before.LoadFromFile(path);
    written.LoadFromFile(path);  // found again: reads what is kept
    plat::TBitmap expected(before);  // pixels of its own, written as always
    c.write(expected);
    c.write(written);
    EXPECT_EQ(Read(written), Read(expected));
    EXPECT_NE(Read(written), rows);
    EXPECT_EQ(Read(before), rows);
    plat::TBitmap after;
    after.LoadFromFile(path);
    EXPECT_EQ(Read(after), rows);
    written.LoadFromFile(path);
    EXPECT_EQ(Read(written), rows);
  }
}

// A file loaded again shows what it holds now, whatever it held before and
// however many other pictures were loaded in between: rewritten in place at
// the same size, damaged, put back as it was, or pushed out of the pictures
// the loader remembers by more of them than it keeps.
TEST_F(BmpFileTest, ALoadShowsTheFileAsItIsNow) {
  const auto picture = [](uint32_t seed) {
    Rows r(30, std::vector<uint32_t>(40));
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 40; ++x) r[y][x] = (0x9E3779u * seed + 0x010203u * (x + 7 * y)) & 0xFFFFFFu;
    return r;
  };
  Bytes damaged = Write(Direct(24, picture(1)));
  damaged[0] = 'X';  // the same size, not a bitmap
  struct Step {
    const char* name;
    int file;          // a0.bmp ... a7.bmp
    int write;         // the picture written to it first, 0: none, -1: the damaged file
    uint32_t shown;    // the picture loaded after the step
  };
  const Step steps[] = {
      {"first load", 0, 1, 1},
      {"again, unchanged", 0, 0, 1},
      {"rewritten in place, same size", 0, 2, 2},
      {"damaged, same size: the last picture stays", 0, -1, 2},
      {"put back as it first was", 0, 1, 1},
      {"another file, same bytes", 1, 1, 1},
      {"six others", 2, 3, 3}, {"", 3, 4, 4}, {"", 4, 5, 5}, {"", 5, 6, 6}, {"", 6, 7, 7}, {"", 7, 8, 8},
      {"the first, pushed out", 0, 0, 1},
      {"one of the others, rewritten", 4, 9, 9},
      {"another of them, unchanged", 5, 0, 6},
  };
  plat::TBitmap b;
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.name) + " a" + std::to_string(step.file));
    const std::string name = std::string("a").append(std::to_string(step.file)).append(".bmp");
    std::string path = (dir_ / name).string();
    if (step.write > 0) path = Save(name, Write(Direct(24, picture(static_cast<uint32_t>(step.write)))));
    if (step.write < 0) path = Save(name, damaged);
    if (step.write < 0)
      EXPECT_THROW(b.LoadFromFile(path), plat::EInvalidGraphic);
    else
      b.LoadFromFile(path);
    EXPECT_EQ(Read(b), picture(step.shown));
  }
}

// The same, for files that had long been left alone when first loaded, so
// that their stamps find them without opening them: whatever changes such
// a file gives it a new stamp, and the load after shows the change, or
// fails to open what is no longer a file. The tools
// that keep a file's modification time (cp -p, tar, rsync -t) still change
// its inode or its change time.
TEST_F(BmpFileTest, ASettledFileShowsItsChange) {
  const auto picture = [](uint32_t seed) {
    Rows r(20, std::vector<uint32_t>(24));
    for (int32_t y = 0; y < 20; ++y)
      for (int32_t x = 0; x < 24; ++x) r[y][x] = (0x7F4A7Cu * seed + 0x030201u * (3 * x + y)) & 0xFFFFFFu;
    return r;
  };
  const auto bytes_of = [&](uint32_t seed) { return Write(Direct(24, picture(seed))); };
  const auto modified = [](const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mtim;
  };
  const auto put_back_modified = [](const std::string& path, const timespec& t) {
    const timespec times[2] = {t, t};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  };
  enum class After { Same, Changed, Refused, Missing };
  struct Case {
    const char* name;
    std::function<void(const std::string& path, uint32_t seed)> change;  // to the picture of seed + 1
    After after;
  };
  const std::vector<Case> cases = {
      {"unchanged", [](const std::string&, uint32_t) {}, After::Same},
      {"rewritten in place", [&](const std::string& path, uint32_t seed) {
         Save(std::filesystem::path(path).filename(), bytes_of(seed + 1));
       },
       After::Changed},
      {"rewritten in place, modification time put back", [&](const std::string& path, uint32_t seed) {
         const timespec was = modified(path);
         Save(std::filesystem::path(path).filename(), bytes_of(seed + 1));
         put_back_modified(path, was);
       },
       After::Changed},
      {"replaced by another file, modification time copied", [&](const std::string& path, uint32_t seed) {
         const timespec was = modified(path);
         const std::string other = Save("other.bmp", bytes_of(seed + 1));
         put_back_modified(other, was);
         ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
       },
       After::Changed},
      {"damaged in place", [&](const std::string& path, uint32_t seed) {
         Bytes damaged = bytes_of(seed + 1);
         damaged[1] = 'X';
         Save(std::filesystem::path(path).filename(), damaged);
       },
       After::Refused},
      {"removed", [](const std::string& path, uint32_t) { ASSERT_EQ(::unlink(path.c_str()), 0); }, After::Missing},
      {"replaced by a folder", [](const std::string& path, uint32_t) {
         ASSERT_EQ(::unlink(path.c_str()), 0);
         ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
       },
       After::Missing},
  };
  std::vector<std::string> paths;
  for (size_t i = 0; i < cases.size(); ++i)
    paths.push_back(Save("settled" + std::to_string(i) + ".bmp", bytes_of(static_cast<uint32_t>(10 * i))));
  // Until every file's last change lies far enough back to trust its stamp.
  struct stat st {};
  ASSERT_EQ(::stat(paths.back().c_str(), &st), 0);
  while (::time(nullptr) < st.st_ctim.tv_sec + 3) ::usleep(50'000);

  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const uint32_t seed = static_cast<uint32_t>(10 * i);
    plat::TBitmap b;
    b.LoadFromFile(paths[i]);
    b.LoadFromFile(paths[i]);  // found by its stamp
    ASSERT_EQ(Read(b), picture(seed));
    c.change(paths[i], seed);
    // A refused load leaves the picture as it was.
    if (c.after == After::Refused)
      EXPECT_THROW(b.LoadFromFile(paths[i]), plat::EInvalidGraphic);
    else if (c.after == After::Missing)
      EXPECT_THROW(b.LoadFromFile(paths[i]), plat::EFOpenError);
    else
      b.LoadFromFile(paths[i]);
    EXPECT_EQ(Read(b), picture(c.after == After::Changed ? seed + 1 : seed));
  }
}

// A FIFO in a picture's place is refused at once, as a folder is: opening it
// for reading would wait for a writer that never comes, and the game would
// hang. The load runs in a child, so that a blocked open fails the test
// instead of stopping it.
TEST_F(BmpFileTest, AFifoIsRefusedAtOnce) {
  const std::string path = (dir_ / "tujyo.bmp").string();
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    plat::TBitmap b;
    try {
      b.LoadFromFile(path);
    } catch (const plat::EFOpenError&) {
      ::_exit(0);
    } catch (...) {
    }
    ::_exit(1);
  }
  int status = 0;
  pid_t done = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((done = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
    ::usleep(10'000);
  if (done == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "the load waited on the FIFO";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "not refused with EFOpenError";
}

}  // namespace
