// The game clock: once a second during play a second off the time, with a
// tick sound; at the title and during play the owl and the moon come and go.
#include <cstdint>
#include <limits>

#include "platform/random.h"
#include "shell/Unit1.h"
#include "shell/texts.h"

namespace {

// The moon's path runs from -60 to 400; it may come on near either end.
constexpr int32_t kMoonRight = 400;
constexpr int32_t kMoonLeftWindow = -50;
constexpr int32_t kMoonStartX = -60;
constexpr int32_t kMoonStartY = 5;

}  // namespace

void TForm1::Timer2Timer() {
  if (main_l.Caption != texts::kTitlePrompt) {
    // The game ends at 0 long before this could wrap; guard it all the same.
    if (time_left > std::numeric_limits<int32_t>::min()) --time_left;
    PlayWave("time.wav");
  }
  if (fukurou.Visible && plat::Random(30) == 0) fukurou.Visible = false;
  // Tested again after the hiding: an owl just hidden may show at once.
  if (!fukurou.Visible && plat::Random(30) == 0) fukurou.Visible = true;
  if (moon_on && moon_x >= kMoonRight) moon_on = false;
  if (!moon_on && (moon_x <= kMoonLeftWindow || moon_x >= kMoonRight) && plat::Random(2) == 0) {
    moon_on = true;
    moon_y = kMoonStartY;
    moon_x = kMoonStartX;
  }
}
