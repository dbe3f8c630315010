// Handlers whose subsystems are still being built. Each moves to its own
// folder when it lands.
#include "shell/Unit1.h"

void TForm1::FormKeyDown(uint16_t) {}

void TForm1::NewQuestion() {}

void TForm1::Timer1Timer() {}

void TForm1::Timer2Timer() {}

void TForm1::Timer3Timer() {}

void TForm1::ComposeScene() {}

void TForm1::DrawBanner() {}
