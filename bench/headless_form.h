// A TForm1 without a window or a sound device, in the game's data folders
// (copied beside the game, one folder up from the benchmarks).
#pragma once

#include <memory>
#include <string>

#include "platform/application.h"
#include "platform/files.h"
#include "platform/random.h"
#include "shell/Unit1.h"

inline std::unique_ptr<TForm1> MakeHeadlessForm() {
  plat::Application().Initialize(plat::RunMode::Headless);
  static const std::string game_folder = plat::ProgramFolder() + "../";
  plat::SetProgramFolder(game_folder);
  plat::SeedRandom(1);
  return std::make_unique<TForm1>(plat::TWaveMix::Output::Manual);
}
