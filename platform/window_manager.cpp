/*
 * Tells Window::SetFullscreen whether SDL's full-screen request will be carried out or must be
 * done by resizing. On X11 it looks for a window manager's check window on the root window; other
 * SDL subsystems, and builds without X11, answer true.
 */
#include "platform/window_manager.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(VENDREL_HAVE_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace vendrel::platform {

bool WindowSystemShowsFullScreen(void* sdl_window) {
#if defined(VENDREL_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdl_window), &info) ||
      info.subsystem != SDL_SYSWM_X11)
    return true;
  // A window manager following the desktop conventions, the kind that
  // handles full-screen requests, names its check window on the root.
  Display* display = info.info.x11.display;
  // Passing True only looks the atom up: if no client ever made it, no such window manager has
  // run.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  // Reads at most one window id; anything else counts as no window manager.
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                        XA_WINDOW, &type, &format, &count, &remaining, &data);
  const bool found = status == Success && type == XA_WINDOW && count == 1;
  if (data != nullptr) XFree(data);
  return found;
#else
  (void)sdl_window;
  return true;
#endif
}

}  // namespace vendrel::platform
