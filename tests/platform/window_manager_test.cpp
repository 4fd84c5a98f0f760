// Full screen on an X server without a window manager, where nothing but
// the game itself resizes its window. Its own test entry runs it under
// Xvfb; elsewhere it is skipped.
#include "platform/window_manager.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/window.h"

// Last: the X headers define macros (None, CursorShape...) that clash with
// names above.
#include <SDL.h>
#include <SDL_syswm.h>
#if defined(VENDREL_HAVE_X11)
#include <X11/Xlib.h>
#endif

namespace vendrel::platform {
namespace {

#if defined(VENDREL_HAVE_X11)

// Left, top, width and height of an X window as the X server has it.
std::array<int, 4> OnScreen(Display* display, ::Window window) {
  XSync(display, False);
  SDL_PumpEvents();
  XWindowAttributes attributes;
  XGetWindowAttributes(display, window, &attributes);
  int left = 0, top = 0;
  ::Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &left, &top, &child);
  return {left, top, attributes.width, attributes.height};
}

TEST(BareXServer, FullScreenCoversTheScreenAndComesBack) {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') GTEST_SKIP() << "no X display";
  WindowOptions options;
  options.width = 200;
  options.height = 150;
  std::string error;
  std::unique_ptr<Window> window = Window::Create(options, &error);
  ASSERT_NE(window, nullptr) << error;
  if (VideoDriverName() != "x11") GTEST_SKIP() << "video driver " << VideoDriverName();
  SDL_Window* sdl = static_cast<SDL_Window*>(window->NativeHandle());
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(sdl, &info));
  Display* display = info.info.x11.display;
  const ::Window x_window = info.info.x11.window;
  ASSERT_FALSE(WindowSystemShowsFullScreen(sdl)) << "a window manager runs on " << name;

  const std::array<int, 4> windowed = OnScreen(display, x_window);
  EXPECT_EQ(windowed[2], 200);
  EXPECT_EQ(windowed[3], 150);
  const Screen* screen = DefaultScreenOfDisplay(display);
  const std::array<int, 4> whole_screen = {0, 0, WidthOfScreen(screen), HeightOfScreen(screen)};
  window->SetFullscreen(true);
  EXPECT_EQ(OnScreen(display, x_window), whole_screen);
  // What the drawing is sized by agrees with the screen.
  EXPECT_EQ(window->ClientWidth(), whole_screen[2]);
  EXPECT_EQ(window->ClientHeight(), whole_screen[3]);
  window->SetFullscreen(false);
  EXPECT_EQ(OnScreen(display, x_window), windowed);
  EXPECT_EQ(window->ClientWidth(), 200);
}

#endif

}  // namespace
}  // namespace vendrel::platform
