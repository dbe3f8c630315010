// The game in its real window, driven tick by tick so that every run shows
// the same pictures: the random generator seeded, the scene, status and game
// clock handlers called in a fixed order by one timer at the scene's pace,
// and keys given at fixed scene ticks. At each picture the game holds still,
// writes NAME.ready into the folder and waits for NAME.taken; in between,
// scripts/screenshots.sh takes the window's picture from the X server.
// A build of its own, so the game itself reads no argument.
//   Usage: hollowmere_camera FOLDER [SEED]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/random.h"
#include "platform/text.h"
#include "platform/timer.h"
#include "shell/Unit1.h"

namespace {

using Clock = std::chrono::steady_clock;

enum class Act { Enter, Right, Wrong, Shot, RunClock, ShotAtEnd };
struct Step {
  int tick;  // scene ticks since the window opened
  Act act;
  const char* name = "";
};

// The title, then a game: a miss (its zombie walks in), three right answers,
// and the miss whose banner and zombie the play picture shows, all within
// the first 64 scene ticks, before the game clock's first second, so the
// pictures do not depend on how the scene's ticks fall against it. Then the
// clock runs one second per tick to the end, with one more right answer.
constexpr Step kSteps[] = {
    {8, Act::Shot, "title"}, {10, Act::Enter}, {22, Act::Wrong},           {28, Act::Right},
    {34, Act::Right},        {40, Act::Right}, {46, Act::Wrong},           {57, Act::Shot, "play"},
    {62, Act::RunClock},     {62, Act::Right}, {0, Act::ShotAtEnd, "end"},
};

// The digits of n on the keypad, then Enter: the way a player answers.
void TypeAnswer(TForm1& f, int64_t n) {
  for (char c : std::to_string(n)) f.KeyDown(static_cast<uint16_t>(plat::vk::Numpad0 + (c - '0')));
  f.KeyDown(plat::vk::Return);
}

class Camera {
 public:
  Camera(TForm1& form, std::filesystem::path folder) : f_(form), folder_(std::move(folder)) {
    // The game's own timers stay, but only this camera calls their handlers.
    h1_ = std::exchange(f_.Timer1.OnTimer, nullptr);
    h2_ = std::exchange(f_.Timer2.OnTimer, nullptr);
    h3_ = std::exchange(f_.Timer3.OnTimer, nullptr);
    drive_.SetInterval(f_.Timer1.Interval());
    drive_.OnTimer = [this] { Tick(); };
  }

 private:
  void Tick() {
    if (waiting_) return Wait();
    while (step_ < std::size(kSteps) && Due(kSteps[step_])) {
      if (Do(kSteps[step_++])) return;
    }
    RunHandlers();
    ++tick_;
  }

  // The end picture a few ticks after the game has cleared its question.
  bool Due(const Step& s) {
    if (s.act != Act::ShotAtEnd) return s.tick <= tick_;
    if (f_.main_l.Caption.empty()) ++after_end_;
    return after_end_ > 4;
  }

  // True when the game holds still for a picture.
  bool Do(const Step& s) {
    const int64_t sum = int64_t{f_.num_a} + f_.num_b;
    switch (s.act) {
      case Act::Enter:
        f_.KeyDown(plat::vk::Return);
        break;
      case Act::Right:
        TypeAnswer(f_, sum);
        break;
      case Act::Wrong:
        TypeAnswer(f_, sum + 1);
        break;
      case Act::RunClock:
        clock_runs_ = true;
        break;
      case Act::Shot:
      case Act::ShotAtEnd:
        waiting_ = true;
        shot_ = s.name;
        held_since_ = Clock::now();
        return true;
    }
    return false;
  }

  void RunHandlers() {
    if (f_.Timer1.Enabled() && h1_) h1_();
    if (clock_runs_ && f_.Timer2.Enabled() && h2_) h2_();
    if (f_.Timer3.Enabled() && h3_) h3_();
  }

  // Long enough for the window to show the last picture, then the script's turn.
  void Wait() {
    const auto ready = folder_ / (shot_ + ".ready"), taken = folder_ / (shot_ + ".taken");
    if (Clock::now() - held_since_ < std::chrono::milliseconds(200)) return;
    if (!std::filesystem::exists(ready)) std::ofstream(ready) << tick_ << '\n';
    if (!std::filesystem::exists(taken)) return;
    waiting_ = false;
    if (step_ == std::size(kSteps)) f_.Close();
  }

  TForm1& f_;
  std::filesystem::path folder_;
  std::function<void()> h1_, h2_, h3_;
  plat::TTimer drive_;
  size_t step_ = 0;
  int tick_ = 0;
  int after_end_ = 0;
  bool clock_runs_ = false;
  bool waiting_ = false;
  std::string shot_;
  Clock::time_point held_since_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [SEED]\n", argv[0]);
    return 2;
  }
  plat::TApplication& app = plat::Application();
  app.Initialize(plat::RunMode::Window);
  app.Title = plat::Cp932("Hollowmere");
  auto form = std::make_unique<TForm1>();
  // After FormCreate, which seeds from the time of day.
  plat::SeedRandom(argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 7);
  Camera camera(*form, argv[1]);
  app.Run(*form);
  form.reset();
  return 0;
}
