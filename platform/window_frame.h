// The fixed dialog frame of the main window: the window manager is asked
// for a title bar with the system menu and the close button only (no
// minimize, no maximize, no resizing). Called by the window backend right
// after it creates the window; a display without a window manager ignores it.
#pragma once

struct SDL_Window;

namespace plat {

void UseDialogFrame(SDL_Window* window);

}  // namespace plat
