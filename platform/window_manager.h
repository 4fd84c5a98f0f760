// What the window system does for a window beyond SDL's own bookkeeping.
#pragma once

namespace vendrel::platform {

// Whether the window system shows [sdl_window] (an SDL_Window) full screen
// when SDL asks it to. On X11 the window manager does that on SDL's
// request; a bare X server without one (Xvfb, a kiosk session) leaves the
// window where and as large as it was, while SDL reports the desktop's
// size as the window's from then on. Other video drivers do it themselves.
bool WindowSystemShowsFullScreen(void* sdl_window);

}  // namespace vendrel::platform
