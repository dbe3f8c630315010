/*
 * Builds each sound sample by sample from sine tones, seeded noise or both, shaped by envelopes
 * that mostly decay exponentially. A sound starts as a silent buffer of fixed length, which its
 * loop fills using the time in seconds. Levels are only relative and may pass 1, since EncodeWave
 * scales the result to a fixed peak.
 */
#include "sounds.h"

#include "detmath.h"
#include "rng.h"
#include "wave_file.h"

namespace gen {
namespace {

// The sample count is rounded down: 30 ms gives 661 samples, not 661.5.
Samples Silence(double ms) { return Samples(static_cast<size_t>(ms * kSampleRate / 1000), 0.0); }
double Time(size_t i) { return static_cast<double>(i) / kSampleRate; }

// A one-pole low-pass filter: coefficient from the cut-off frequency.
class LowPass {
 public:
  explicit LowPass(double hz) : k_(1.0 - Exp(-2.0 * kPi * hz / kSampleRate)) {}
  // Each call moves the output a fraction k_ towards the input, about 0.045 for 160 Hz. The output
  // is kept between calls, so a filter must get one sound's samples in order, once each.
  double operator()(double x) { return y_ += k_ * (x - y_); }

 private:
  double k_, y_ = 0;
};

// A tone of a few harmonics with falling weights: softer than a square wave.
double Reedy(double phase) {
  return Sin(phase) + 0.45 * Sin(2 * phase) + 0.25 * Sin(3 * phase) + 0.12 * Sin(4 * phase);
}

}  // namespace

Samples KeyClick() {
  Samples s = Silence(30);
  Rng rng(1);
  LowPass lp(5000);
  for (size_t i = 0; i < s.size(); ++i) {
    double t = Time(i);
    s[i] = (lp(rng.Range(-1, 1)) * 0.8 + 0.6 * Sin(2 * kPi * 1900 * t)) * Exp(-t / 0.004);
  }
  return s;
}

Samples ClockTick() {
  Samples s = Silence(60);
  Rng rng(2);
  for (size_t i = 0; i < s.size(); ++i) {
    double t = Time(i);
    double wood = Sin(2 * kPi * 1250 * t) + 0.5 * Sin(2 * kPi * 2710 * t + 0.4);
    // The noise dies six times faster than the tones, so it colours only the strike.
    s[i] = wood * Exp(-t / 0.009) + rng.Range(-1, 1) * 0.4 * Exp(-t / 0.0015);
  }
  return s;
}

Samples Thunder() {
  Samples s = Silence(580);
  Rng rng(3);
  LowPass crack(6000), rumble(160), deep(60);
  for (size_t i = 0; i < s.size(); ++i) {
    // One noise value feeds all three filters, so crack, rumble and deep belong to the same burst.
    double t = Time(i), n = rng.Range(-1, 1);
    double c = crack(n) * Exp(-t / 0.035);
    // The lower the cut-off, the less noise gets through, hence the gains of 3 and 6. The 20 ms
    // rise lets the crack come first.
    double r = rumble(n) * 3.0 * (1 - Exp(-t / 0.02)) * Exp(-t / 0.22);
    double d = deep(n) * 6.0 * Exp(-t / 0.3);
    // The rumble rolls: slow swells in loudness.
    double roll = 0.75 + 0.25 * Sin(2 * kPi * 7 * t + 1.0);
    s[i] = c + (r + d) * roll;
  }
  return s;
}

Samples Screech() {
  Samples s = Silence(480);
  Rng rng(4);
  double a = 0, b = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    double t = Time(i);
    double f = 1500 * Exp(-t * 3.2) + 220;  // falls away
    double vib = 1 + 0.03 * Sin(2 * kPi * 11 * t);
    // The phase is summed step by step because the pitch changes; multiplying the current f by t
    // would bend it wrongly.
    a += 2 * kPi * f * vib / kSampleRate;
    b += 2 * kPi * f * 1.047 * vib / kSampleRate;  // detuned partner
    // The 0.48 is the buffer's length in seconds and must change with it: past that point the
    // envelope would go negative and grow again.
    double env = (1 - Exp(-t / 0.01)) * (1 - t / 0.48);
    s[i] = (Reedy(a) + Reedy(b)) * env + rng.Range(-1, 1) * 0.15 * env;
  }
  return s;
}

Samples Groan() {
  Samples s = Silence(480);
  LowPass mouth(900);
  double ph = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    double t = Time(i);
    double f = 118 - 40 * t + 4 * Sin(2 * kPi * 5 * t);
    ph += 2 * kPi * f / kSampleRate;
    double buzz = Reedy(ph) + 0.35 * Sin(5 * ph) + 0.25 * Sin(7 * ph);
    // Swells between 0.4 and 1 but never decays, so the groan is still sounding at the buffer's
    // end and needs the later fade-out.
    double env = (1 - Exp(-t / 0.06)) * (0.7 + 0.3 * Sin(2 * kPi * 3 * t));
    s[i] = mouth(buzz) * env;
  }
  return s;
}

Samples StartSting() {
  Samples s = Silence(760);
  const double notes[] = {-3, 0, 4, 9};  // A minor, rising: A4 C5 E5 A5
  const double step = 0.14;
  for (int n = 0; n < 4; ++n) {
    // Notes are semitones from 523.251 Hz: -3 gives 440 and 9 gives 880.
    double f = 523.251 * Exp2(notes[n] / 12.0);
    double start = n * step;
    double decay = n == 3 ? 0.25 : 0.12;
    for (size_t i = static_cast<size_t>(start * kSampleRate); i < s.size(); ++i) {
      double t = Time(i) - start;
      double env = (1 - Exp(-t / 0.004)) * Exp(-t / decay);
      // Added, not assigned, because earlier notes still ring under the new one.
      s[i] += (Reedy(2 * kPi * f * t) + 0.3 * Sin(2 * kPi * 2 * f * t)) * env;
    }
  }
  return s;
}

Samples Chime() {
  Samples s = Silence(680);
  // A bell's inharmonic partials: (ratio, weight, decay in seconds).
  const double partials[][3] = {{1.0, 1.0, 0.32}, {2.0, 0.5, 0.22}, {2.76, 0.45, 0.16},
                                {5.40, 0.25, 0.08}, {8.93, 0.12, 0.05}};
  for (size_t i = 0; i < s.size(); ++i) {
    double t = Time(i);
    double v = 0;
    // The highest partial, 8.93 x 880 = 7858 Hz, stays below half the sample rate; one above 11025
    // Hz would fold back as a false tone.
    for (const auto& p : partials) v += p[1] * Sin(2 * kPi * 880 * p[0] * t) * Exp(-t / p[2]);
    s[i] = v * (1 - Exp(-t / 0.002));
  }
  return s;
}

}  // namespace gen
