// Maths built from + - * / and sqrt only: those are exactly rounded on every
// IEEE machine, so the generator writes the same bytes wherever it is built
// (libm's sin and exp may differ in the last bit between versions).
#pragma once

#include <cmath>
#include <cstdint>

namespace gen {

inline constexpr double kPi = 3.14159265358979323846;

inline double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline double Clamp01(double v) { return Clamp(v, 0.0, 1.0); }
inline double Lerp(double a, double b, double t) { return a + (b - a) * t; }
inline double SmoothStep(double e0, double e1, double x) {
  double t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0 - 2.0 * t);
}
inline double Floor(double v) {
  double t = static_cast<double>(static_cast<int64_t>(v));
  return t > v ? t - 1.0 : t;
}

// Sine by reduction to [-pi/2, pi/2] and a Taylor series to x^17.
inline double Sin(double x) {
  double turns = Floor(x / (2.0 * kPi) + 0.5);
  x -= turns * 2.0 * kPi;  // now in [-pi, pi)
  if (x > kPi / 2) x = kPi - x;
  if (x < -kPi / 2) x = -kPi - x;
  double x2 = x * x, term = x, sum = x;
  for (int n = 1; n <= 8; ++n) {
    term *= -x2 / ((2.0 * n) * (2.0 * n + 1.0));
    sum += term;
  }
  return sum;
}
inline double Cos(double x) { return Sin(x + kPi / 2); }

// e^x: halve until small, a series, then square back.
inline double Exp(double x) {
  int halvings = 0;
  while (x > 0.5 || x < -0.5) {
    x *= 0.5;
    ++halvings;
  }
  double term = 1.0, sum = 1.0;
  for (int n = 1; n <= 14; ++n) {
    term *= x / n;
    sum += term;
  }
  while (halvings-- > 0) sum *= sum;
  return sum;
}

// 2^x for the pitch of notes (semitones / 12).
inline double Exp2(double x) { return Exp(x * 0.69314718055994530942); }

}  // namespace gen
