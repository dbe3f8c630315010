// The game folders speak only to the platform layer: no SDL header may be
// included there, directly or through a header of their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace fs = std::filesystem;

TEST(Layering, GameFoldersIncludeNoSdlHeader) {
  // Either kind of bracket matches, with or without an SDL/ or SDL2/ folder, so both <SDL.h> and
  // "SDL2/SDL_image.h" are found.
  const std::regex sdl_include(R"(#\s*include\s*[<"](SDL2?/)?SDL[^>"]*[>"])");
  int files = 0;
  for (const char* dir : {"shell", "play", "scene", "results"}) {
    fs::path root = fs::path(HOLLOWMERE_SOURCE_DIR) / dir;
    // The directory iterator throws on a missing path, so an absent folder is passed over and adds
    // nothing to files.
    if (!fs::exists(root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file()) continue;
      ++files;
      std::ifstream in(entry.path());
      std::string line;
      int n = 0;
      while (std::getline(in, line)) {
        ++n;
        EXPECT_FALSE(std::regex_search(line, sdl_include)) << entry.path() << ":" << n << ": " << line;
      }
    }
  }
  // With a wrong source path every folder is skipped and no line is tested; this count keeps that
  // from passing.
  EXPECT_GT(files, 0);
}

TEST(Layering, PlatformHeadersIncludedByTheGameKeepSdlOutOfSight) {
  const std::regex sdl_include(R"(#\s*include\s*[<"](SDL2?/)?SDL[^>"]*[>"])");
  fs::path root = fs::path(HOLLOWMERE_SOURCE_DIR) / "platform";
  for (const auto& entry : fs::directory_iterator(root)) {
    // Headers directly in the folder are read; its other files may include SDL.
    if (entry.path().extension() != ".h") continue;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) EXPECT_FALSE(std::regex_search(line, sdl_include)) << entry.path() << ": " << line;
  }
}
