// The game window, created headless when there is no display.
#include "platform/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/input_events.h"
#include "tests/graphics/headless_gl.h"

namespace vendrel::platform {
namespace {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Done before the window is created, so a machine without a display can still create one;
    // without any driver every test here is skipped.
    testing::UseOffscreenVideoWithoutDisplay();
    WindowOptions options;
    options.caption = "first";
    options.width = 120;
    options.height = 90;
    // Hidden, so Visible reports false until SetVisible(true).
    options.visible = false;
    std::string error;
    window_ = Window::Create(options, &error);
    if (!window_) GTEST_SKIP() << "no video driver: " << error;
  }

  std::unique_ptr<Window> window_;
};

TEST_F(WindowTest, KeepsItsCaptionSizeAndFlags) {
  EXPECT_EQ(window_->ClientWidth(), 120);
  EXPECT_EQ(window_->ClientHeight(), 90);
  EXPECT_EQ(window_->Caption(), "first");
  window_->SetCaption("Score: 10");
  EXPECT_EQ(window_->Caption(), "Score: 10");
  window_->SetClientSize(200, 150);
  EXPECT_EQ(window_->ClientWidth(), 200);
  EXPECT_EQ(window_->ClientHeight(), 150);
  // Zero and negative sizes end up at least one pixel.
  window_->SetClientSize(0, -5);  // sizes stay positive
  EXPECT_GE(window_->ClientWidth(), 1);
  EXPECT_GE(window_->ClientHeight(), 1);
  EXPECT_FALSE(window_->Visible());
  window_->SetVisible(true);
  EXPECT_TRUE(window_->Visible());
  window_->SetFullscreen(true);
  EXPECT_TRUE(window_->Fullscreen());
  window_->SetFullscreen(false);
  EXPECT_FALSE(window_->Fullscreen());
}

TEST_F(WindowTest, WithoutADisplayTheWindowLivesInMemory) {
  const char* display = std::getenv("DISPLAY");
  // Only meaningful without a display, since otherwise a real driver is in use.
  if (display != nullptr && *display != '\0') GTEST_SKIP() << "a display is present";
  EXPECT_TRUE(window_->Offscreen());
  EXPECT_EQ(VideoDriverName(), "offscreen");
  // Even in memory, the desktop mode reports a positive size.
  DisplayMode mode = DesktopDisplayMode();
  EXPECT_GT(mode.width, 0);
  EXPECT_GT(mode.height, 0);
}

// A display server named in the environment, or a video driver chosen
// explicitly, is a display; nothing at all is none.
TEST(FindDisplay, NoDisplayServerAndNoChosenDriverIsNoDisplay) {
  struct Saved {
    std::string name;
    std::string value;
    bool set;
  };
  std::vector<Saved> saved;
  // Each variable is saved and unset so FindDisplay sees none of them; afterwards each is
  // restored, or unset again if it was absent.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(name);
    saved.push_back({name, value ? value : "", value != nullptr});
    ::unsetenv(name);
  }
  std::string reason;
  EXPECT_FALSE(FindDisplay(&reason));
  EXPECT_EQ(reason, "neither DISPLAY nor WAYLAND_DISPLAY is set");
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  // Naming a driver explicitly counts as a display even without a server.
  EXPECT_TRUE(FindDisplay(&reason)) << reason;
  for (const Saved& variable : saved) {
    if (variable.set)
      ::setenv(variable.name.c_str(), variable.value.c_str(), 1);
    else
      ::unsetenv(variable.name.c_str());
  }
}

TEST_F(WindowTest, SeveralWindowsComeAndGo) {
  // Windows made and dropped one after another each get a working context.
  for (int i = 0; i < 3; ++i) {
    // Each headless context is opened and destroyed in turn; clearing it to green and reading back
    // one pixel shows it works.
    testing::HeadlessGl gl;
    ASSERT_TRUE(gl.Open(16, 16, 16, 16)) << gl.failure;
    gl.device->Clear(true, false, 0xFF00FF00, 0.0f);
    std::vector<uint32_t> pixel;
    ASSERT_TRUE(gl.device->ReadPixels(kBackBuffer, {0, 0, 1, 1}, pixel));
    EXPECT_EQ(pixel[0], 0xFF00FF00u);
  }
}

TEST_F(WindowTest, AQuitRequestIsSeenWithoutTakingItFromTheQueue) {
  // Flushed first so no leftover event makes the first check true.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  EXPECT_FALSE(CloseRequestWaiting());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  EXPECT_TRUE(CloseRequestWaiting());
  // Asked twice to show the check only peeks: the quit event is still there for SDL_PeepEvents to
  // take.
  EXPECT_TRUE(CloseRequestWaiting());
  SDL_Event left;
  EXPECT_EQ(SDL_PeepEvents(&left, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT), 1);
}

}  // namespace
}  // namespace vendrel::platform
