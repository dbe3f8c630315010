// A check for the tests and the real-window test runs: with it on, every
// partial repaint (the scene's, the form's, the window's) is compared with a
// full one, and any difference stops the program with a message naming the
// first pixel that differs. Off by default; HOLLOWMERE_VERIFY_REPAINT=1 in
// the environment turns it on at start.
#pragma once

#include <cstdint>

namespace plat {

class TBitmap;

bool VerifyRepaint();
void SetVerifyRepaint(bool on);

// Stops the program (abort, after a line on stderr) when the two pictures
// differ anywhere; `what` names the repaint being checked.
void CheckSameAsFull(const char* what, const TBitmap& partial, const TBitmap& full);

}  // namespace plat
