// Every sound of the game goes through PlayWave: queued on channel 0, never
// waited for, every failure dropped.
#include "platform/files.h"
#include "shell/Unit1.h"

void TForm1::PlayWave(const std::string& name) {
  try {
    // Each file is decoded once; later plays queue the same wave again.
    auto it = opened_waves_.find(name);
    plat::TWaveMix::Wave wave =
        it != opened_waves_.end() ? it->second : WaveMix1.OpenWave(plat::DataPath("\\dat\\" + name));
    opened_waves_[name] = wave;
    last_wave = wave;
    WaveMix1.Play(0, wave, 0, 0);
  } catch (...) {
    // A missing or broken sound is simply not heard.
  }
}

void TForm1::FormDestroy() {
  try {
    WaveMix1.FreeWave(last_wave);
  } catch (...) {
    // No sound was ever played: nothing to free.
  }
}
