// make_assets OUTDIR: draws every picture and synthesises every sound of the
// game into OUTDIR/cg, OUTDIR/dat and OUTDIR/assets/builtin.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bmp_file.h"
#include "pictures.h"
#include "sounds.h"
#include "wave_file.h"

namespace {

using gen::Bytes;

// A path relative to OUTDIR and the function that produces its bytes. Nothing is drawn or
// synthesised until `make` is called.
struct Output {
  std::string path;
  std::function<Bytes()> make;
};

std::vector<Output> Outputs() {
  using namespace gen;
  // These helpers return closures that hold the function pointer by value, since they are called
  // after Outputs has returned. Lightning takes an argument and does not fit this signature, so it
  // gets lambdas of its own.
  auto bg = [](Image (*draw)()) { return [draw] { return EncodeBmp24(draw()); }; };
  auto sprite = [](Image (*draw)()) {
    return [draw] {
      Image img = draw();
      // The top-left pixel stands for the background, so a sprite drawn through this helper must
      // leave that corner unpainted.
      return EncodeBmpPalettized(img, 8, {img.Packed(0, 0)});  // its background, exactly
    };
  };
  auto wave = [](Samples (*make)(), double in_ms, double out_ms) {
    return [=] { return EncodeWave(make(), in_ms, out_ms); };
  };
  return {
      {"cg/tujyo.bmp", bg(NormalScene)},
      {"cg/start.bmp", bg(StartFlash)},
      {"cg/kaminari.bmp", [] { return EncodeBmp24(Lightning(1)); }},
      {"cg/kaminari2.bmp", [] { return EncodeBmp24(Lightning(2)); }},
      {"cg/kaminari3.bmp", [] { return EncodeBmp24(Lightning(3)); }},
      {"cg/gya1.bmp", bg(GhostFright)},
      {"cg/gya2.bmp", bg(HandsFright)},
      {"cg/end2.bmp", bg(EndScene)},
      {"assets/builtin/owl.bmp", sprite(Owl)},
      {"assets/builtin/credits.bmp", sprite(Credits)},
      {"assets/builtin/bat.bmp", sprite(Bat)},
      {"assets/builtin/zombie.bmp", sprite(Zombie)},
      {"assets/builtin/cat.bmp", sprite(Cat)},
      {"assets/builtin/moon.bmp", sprite(Moon)},
      {"assets/builtin/day.bmp", sprite(WingedSprite)},
      {"assets/builtin/icon.bmp", [] { return EncodeBmpPalettized(Icon(), 4, {}); }},
      {"dat/key.wav", wave(KeyClick, 0.5, 5)},
      {"dat/time.wav", wave(ClockTick, 0.5, 10)},
      {"dat/kaminari.wav", wave(Thunder, 1, 40)},
      {"dat/gya1.wav", wave(Screech, 3, 30)},
      {"dat/gya2.wav", wave(Groan, 5, 40)},
      {"dat/start.wav", wave(StartSting, 2, 40)},
      {"dat/on.wav", wave(Chime, 1, 40)},
      // A first record to beat: name, hi-score, 1, hits 0, misses 0.
      {"dat/my.dat", [] { std::string r = "Hollow\r\n300\r\n1\r\n0\r\n0\r\n"; return Bytes(r.begin(), r.end()); }},
  };
}

}  // namespace

// Returns 0 on success, 1 when an exception stops the run and 2 for a wrong argument count. Files
// written before a failure stay in place.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  try {
    const std::filesystem::path root = argv[1];
    for (const Output& out : Outputs()) {
      const std::filesystem::path path = root / out.path;
      std::filesystem::create_directories(path.parent_path());
      // The bytes are complete before WriteFile opens the file, so an exception while drawing
      // leaves an existing file untouched.
      gen::WriteFile(path.string(), out.make());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_assets: %s\n", e.what());
    return 1;
  }
  return 0;
}
