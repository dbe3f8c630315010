// Handlers whose subsystems are still being built. Each moves to its own
// folder when it lands.
#include "shell/Unit1.h"

void TForm1::Timer1Timer() {}

void TForm1::ComposeScene() {}

void TForm1::DrawBanner() {}
