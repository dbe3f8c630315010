// Handlers whose subsystems are still being built. Each moves to its own
// folder when it lands.
#include "shell/Unit1.h"

void TForm1::EndGame() {}

void TForm1::Button2Click() {}

void TForm1::about_bClick() {}

void TForm1::Image1MouseDown() {}

void TForm1::WritePostingFile() {}
