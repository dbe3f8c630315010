// The scene tick allocates nothing once it has run a few times: it runs 64
// times a second for the whole game.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/random.h"
#include "platform/text.h"
#include "tests/allocation_count.h"
#include "tests/fixture.h"

namespace {

class SceneAllocation : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // The game's own generator: the scripted one keeps a log of every draw.
    plat::SetRandomSource(nullptr);
    plat::SeedRandom(7);
  }

  // Allocations in `ticks` scene ticks, each preceded by step.
  template <typename Step>
  int64_t Count(int32_t ticks, Step step) {
    alloc_count::Start();
    for (int32_t t = 0; t < ticks; ++t) {
      step(t);
      form->Timer1Timer();
    }
    return alloc_count::Stop();
  }
};

TEST_F(SceneAllocation, NoneOnceTheScenesSizesAreKnown) {
  struct Stage {
    const char* what;
    int32_t zombies, level, streak;
    const char* banner;
  };
  const Stage stages[] = {{"title", 0, 1, 0, ""},
                          {"crowd", 99, 99, 114, "GREAT 114"},
                          {"huge banner", 99, 99, 999999999, "GREAT 999999999"},
                          {"miss", 40, 3, 0, "MISS"}};
  for (const Stage& s : stages) {
    form->zombies = s.zombies, form->level = s.level, form->streak = s.streak;
    form->banner = plat::Cp932(s.banner);
    // The zoom restarted before the tick that would read the background
    // from disk, which happens once per answer, not per tick.
    auto step = [this](int32_t t) {
      if (t % 3 == 0) form->effect_tick = 0;
    };
    Count(400, step);  // sprites come on stage, buffers reach their sizes
    EXPECT_EQ(Count(200, step), 0) << s.what;
    form->effect_tick = 5;
    Count(50, [](int32_t) {});
    EXPECT_EQ(Count(200, [](int32_t) {}), 0) << s.what << ", after the zoom";
  }
}

}  // namespace
