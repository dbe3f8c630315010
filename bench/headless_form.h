// A TForm1 without a window or a sound device, in the game's data folders
// (copied beside the game, one folder up from the benchmarks).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/files.h"
#include "platform/random.h"
#include "shell/Unit1.h"

// Plays out what the form has queued on its mixer, so that a benchmark's
// sounds never pile up between iterations.
inline void DrainSound(TForm1& form) {
  static std::vector<int16_t> sink(2 * 44100);
  while (!form.WaveMix1.QueuedPaths(0).empty()) form.WaveMix1.Pull(sink.data(), 44100);
}

inline std::unique_ptr<TForm1> MakeHeadlessForm() {
  plat::Application().Initialize(plat::RunMode::Headless);
  static const std::string game_folder = plat::ProgramFolder() + "../";
  plat::SetProgramFolder(game_folder);
  plat::SeedRandom(1);
  return std::make_unique<TForm1>(plat::TWaveMix::Output::Manual);
}
