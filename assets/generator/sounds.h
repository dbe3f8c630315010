// Every sound of the game, synthesised: raw samples, before fades and scaling.
#pragma once

#include <vector>

namespace gen {

using Samples = std::vector<double>;

Samples KeyClick();   // key.wav, 30 ms
Samples ClockTick();  // time.wav, 60 ms
Samples Thunder();    // kaminari.wav, 580 ms
Samples Screech();    // gya1.wav, 480 ms
Samples Groan();      // gya2.wav, 480 ms
Samples StartSting(); // start.wav, 760 ms
Samples Chime();      // on.wav, 680 ms

}  // namespace gen
