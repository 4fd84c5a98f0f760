// The loading screen's layout, its progress bar and its headless output.
#include "runner/loading_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/bmp.h"
#include "runner/game_data.h"
#include "platform/message_box.h"
#include "tests/solid_image.h"

namespace vendrel::runner {
namespace {

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF,
                   kYellow = 0xFFFFFF00;

// Reads the pixel at (x, y) from row-major storage. The index is multiplied in size_t, so a large
// row times width cannot overflow int.
uint32_t At(const CBitmap32& bitmap, int x, int y) {
  return bitmap.pixels[size_t(y) * size_t(bitmap.width) + size_t(x)];
}

// Compares all four edges of a rectangle, and each mismatch is reported on its own line.
void ExpectRect(const LoadingRect& rect, int left, int top, int width, int height) {
  EXPECT_EQ(rect.left, left);
  EXPECT_EQ(rect.top, top);
  EXPECT_EQ(rect.width, width);
  EXPECT_EQ(rect.height, height);
}

TEST(LoadingScreenLayout, DefaultPicturesFollowTheDesignSizes) {
  resources::GameSettings settings;
  LoadingLayout layout = LayOutLoadingScreen(settings, false, 1024, 768);
  EXPECT_EQ(layout.picture.width, 332);
  EXPECT_EQ(layout.picture.height, 92);
  EXPECT_EQ(layout.bar_back.width, 289);
  EXPECT_EQ(layout.bar_back.height, 16);
  EXPECT_EQ(layout.bar_front.width, 105);
  EXPECT_EQ(layout.bar_front.height, 14);
  // Each built-in picture must hold exactly width times height pixels, and every pixel must have
  // 0xFF in its top byte, so the picture is fully opaque.
  for (const CBitmap32* picture : {&layout.picture, &layout.bar_back, &layout.bar_front}) {
    ASSERT_EQ(picture->pixels.size(), size_t(picture->width) * size_t(picture->height));
    for (uint32_t pixel : picture->pixels) ASSERT_EQ(pixel >> 24, 0xFFu);
  }

  // The client area is the picture; the bar keeps 24 pixels from each side.
  EXPECT_EQ(layout.client_width, 332);
  EXPECT_EQ(layout.client_height, 92);
  // The window is centred on the 1024 by 768 screen: (1024 - 332) / 2 = 346 and (768 - 92) / 2 =
  // 338.
  EXPECT_EQ(layout.window_left, 346);
  EXPECT_EQ(layout.window_top, 338);
  // The background is 332 - 2 * 24 = 284 wide and its top is 92 - 32 = 60. The filled part sits 2
  // pixels lower, is 2 pixels shorter and starts at width 0.
  ExpectRect(layout.back, 24, 60, 284, 16);
  ExpectRect(layout.front, 24, 62, 0, 14);
  EXPECT_EQ(layout.label.top, 60);
  EXPECT_TRUE(layout.bars_visible);
  // Default settings stretch the filled part; with ScaleProgressBar false the stored-picture case
  // expects stretch_front false.
  EXPECT_TRUE(layout.stretch_front);
  EXPECT_FALSE(layout.label_visible);
  EXPECT_FALSE(layout.transparent);
  EXPECT_EQ(layout.alpha, 255);
}

TEST(LoadingScreenLayout, CentringDropsHalvesTowardsZero) {
  resources::GameSettings settings;
  struct Case {
    int screen_width, screen_height, left, top;
  };
  // Each case checks (screen - picture) / 2 for the 332 by 92 picture, truncated towards zero: 691
  // / 2 gives 345, and -31 / 2 gives -15, not -16. A screen smaller than the picture gives a
  // negative position.
  const Case cases[] = {
      {1023, 767, 345, 337},  // 345.5, 337.5
      {332, 92, 0, 0},
      {300, 80, -16, -6},     // picture larger than the screen
      {301, 81, -15, -5},     // -15.5, -5.5: towards zero, not down
  };
  for (const Case& c : cases) {
    // Adds the screen size to every failure reported in this iteration.
    SCOPED_TRACE(::testing::Message() << c.screen_width << "x" << c.screen_height);
    LoadingLayout layout = LayOutLoadingScreen(settings, false, c.screen_width, c.screen_height);
    EXPECT_EQ(layout.window_left, c.left);
    EXPECT_EQ(layout.window_top, c.top);
  }
}

TEST(LoadingScreenLayout, StoredPicturesSetTheSizesAndTheTransparentColour) {
  resources::GameSettings settings;
  CBitmap32 picture = testing::SolidImage(200, 50, kRed);
  // The transparent colour is taken from the bottom-left pixel, row 49 of column 0 in row-major
  // order. The top-left pixel gets another value so that reading the wrong corner fails.
  picture.pixels[size_t(49) * 200] = 0xFF123456;  // left of the bottom row
  picture.pixels[0] = 0xFF654321;                 // top left: not it
  settings.LoadingImage = graphics::EncodeBmp(picture);
  settings.ProgressBackImage = graphics::EncodeBmp(testing::SolidImage(7, 3, kGreen));
  settings.ProgressFrontImage = graphics::EncodeBmp(testing::SolidImage(5, 2, kBlue));
  settings.LoadingImageTransparent = true;
  settings.LoadingImageAlpha = 128;
  settings.ScaleProgressBar = false;

  // On 800 by 600 the 200 by 50 picture sits at (300, 275). The bar is 200 - 48 = 152 wide and its
  // top is 50 - 32 = 18, the same offset from the bottom as the default picture.
  LoadingLayout layout = LayOutLoadingScreen(settings, false, 800, 600);
  EXPECT_EQ(layout.picture.pixels, picture.pixels);
  EXPECT_EQ(layout.client_width, 200);
  EXPECT_EQ(layout.client_height, 50);
  EXPECT_EQ(layout.window_left, 300);
  EXPECT_EQ(layout.window_top, 275);
  ExpectRect(layout.back, 24, 18, 152, 16);
  ExpectRect(layout.front, 24, 20, 0, 14);
  EXPECT_EQ(layout.label.top, 18);
  EXPECT_EQ(layout.bar_back.pixels, testing::SolidImage(7, 3, kGreen).pixels);
  EXPECT_EQ(layout.bar_front.pixels, testing::SolidImage(5, 2, kBlue).pixels);
  EXPECT_TRUE(layout.transparent);
  // Only the low 24 bits of 0xFF123456 are kept, so the alpha byte is dropped.
  EXPECT_EQ(layout.transparent_color, 0x123456u);
  EXPECT_EQ(layout.alpha, 128);
  EXPECT_FALSE(layout.stretch_front);

  // Without the progress bar the stored bar pictures are not used; a
  // picture that does not decode leaves the default in its place.
  settings.ShowProgressBar = false;
  // A BMP signature followed by too few bytes to decode.
  settings.LoadingImage = {'B', 'M', 1, 2, 3};
  settings.LoadingImageTransparent = false;
  // Debug mode is on, but with ShowProgressBar false the label stays hidden. The stored bar
  // pictures are still in the settings, yet the defaults are expected in their place.
  layout = LayOutLoadingScreen(settings, true, 800, 600);
  EXPECT_EQ(layout.picture.pixels, DefaultLoadingPicture().pixels);
  EXPECT_EQ(layout.bar_back.pixels, DefaultBarBack().pixels);
  EXPECT_EQ(layout.bar_front.pixels, DefaultBarFront().pixels);
  EXPECT_FALSE(layout.transparent);

  // A picture narrower than the two margins gives a bar of no width.
  settings.LoadingImage = graphics::EncodeBmp(testing::SolidImage(40, 40, kRed));
  // 40 - 2 * 24 is negative, so the width is held at 0, and any percentage of that width is also
  // 0.
  layout = LayOutLoadingScreen(settings, false, 800, 600);
  EXPECT_EQ(layout.back.width, 0);
  EXPECT_EQ(ProgressBarWidth(100, layout.back.width), 0);
}

TEST(LoadingScreenLayout, LabelShowsOnlyInDebugModeWithTheProgressBar) {
  struct Case {
    bool debug, show_progress_bar, label, bars;
  };
  // The label needs both debug mode and the progress bar, while the bars follow ShowProgressBar
  // alone.
  const Case cases[] = {
      {false, false, false, false},
      {true, false, false, false},
      {false, true, false, true},
      {true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "debug " << c.debug << ", bar " << c.show_progress_bar);
    resources::GameSettings settings;
    settings.ShowProgressBar = c.show_progress_bar;
    LoadingLayout layout = LayOutLoadingScreen(settings, c.debug, 1024, 768);
    EXPECT_EQ(layout.label_visible, c.label);
    EXPECT_EQ(layout.bars_visible, c.bars);
  }
}

TEST(LoadingScreenProgress, BarWidthRoundsHalvesToEven) {
  struct Case {
    int percent, back_width, width;
  };
  // The width is the percentage of the background width, rounded half to even: 144.5 gives 144,
  // 2.5 gives 2 and 0.5 gives 0, while 1.5 and 3.5 round up to 2 and 4. A negative percentage or a
  // zero width gives 0.
  const Case cases[] = {
      {0, 289, 0},    {50, 289, 144},  // 144.5
      {33, 289, 95},  // 95.37
      {100, 289, 289}, {49, 289, 142},  // 141.61
      {50, 284, 142}, {33, 284, 94},   // 93.72
      {50, 3, 2},     // 1.5
      {50, 5, 2},     // 2.5
      {10, 5, 0},     // 0.5
      {30, 5, 2},     // 1.5
      {70, 5, 4},     // 3.5
      {-10, 289, 0},  {50, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressBarWidth(c.percent, c.back_width), c.width)
        << c.percent << "% of " << c.back_width;
  }
}

// A loading screen of plain colours: red picture 100 by 40, so the bar's
// background lies at (24, 8) and is 52 by 16, its filled part at (24, 10).
LoadingLayout PlainLayout(bool stretch) {
  resources::GameSettings settings;
  settings.LoadingImage = graphics::EncodeBmp(testing::SolidImage(100, 40, kRed));
  settings.ProgressBackImage = graphics::EncodeBmp(testing::SolidImage(3, 3, kGreen));
  CBitmap32 front = testing::SolidImage(10, 2, kBlue);
  // Paints the last column of the 10 by 2 front picture yellow, so its right edge can be found
  // after stretching or clipping.
  for (int y = 0; y < 2; ++y) front.pixels[size_t(y) * 10 + 9] = kYellow;
  settings.ProgressFrontImage = graphics::EncodeBmp(front);
  settings.ScaleProgressBar = stretch;
  return LayOutLoadingScreen(settings, false, 1024, 768);
}

TEST(LoadingScreenProgress, FrameStretchesTheBackgroundAndTheFilledPart) {
  LoadingLayout layout = PlainLayout(true);
  // 100 - 48 = 52. Every later pixel position depends on this width, so the test stops if it
  // differs.
  ASSERT_EQ(layout.back.width, 52);

  CBitmap32 empty = ComposeLoadingFrame(layout, 0);
  // Columns 24 to 75 and rows 8 to 23 are background. The pixel just outside on each side still
  // shows the red picture.
  EXPECT_EQ(At(empty, 23, 8), kRed);
  EXPECT_EQ(At(empty, 24, 8), kGreen);
  EXPECT_EQ(At(empty, 75, 23), kGreen);
  EXPECT_EQ(At(empty, 76, 23), kRed);
  EXPECT_EQ(At(empty, 24, 24), kRed);
  EXPECT_EQ(At(empty, 24, 12), kGreen);  // nothing filled at 0

  // 50 percent: 26 pixels, the front picture stretched over 26 by 14.
  CBitmap32 half = ComposeLoadingFrame(layout, 50);
  // Half of 52 is 26 columns, 24 to 49, over rows 10 to 23. Stretching the 10-wide picture over 26
  // columns puts its yellow last column at column 49.
  EXPECT_EQ(At(half, 24, 9), kGreen);  // the filled part starts 2 lower
  EXPECT_EQ(At(half, 24, 10), kBlue);
  EXPECT_EQ(At(half, 24, 23), kBlue);
  EXPECT_EQ(At(half, 47, 10), kBlue);
  EXPECT_EQ(At(half, 49, 10), kYellow);  // its last column, stretched
  EXPECT_EQ(At(half, 50, 10), kGreen);

  // At 100 percent the filled part spans all 52 columns, so the stretched yellow edge reaches
  // column 75.
  CBitmap32 full = ComposeLoadingFrame(layout, 100);
  EXPECT_EQ(At(full, 75, 23), kYellow);
  EXPECT_EQ(At(full, 76, 23), kRed);
}

TEST(LoadingScreenProgress, UnstretchedFilledPartIsClippedToItsWidth) {
  // Unstretched, the front picture is drawn at its own 10 by 2 size from (24, 10) and cut to the
  // filled width. At 50 percent it therefore ends at column 33 and row 11, even though 26 columns
  // are filled.
  LoadingLayout layout = PlainLayout(false);
  // 50 percent is 26 pixels, but the picture is only 10 by 2.
  CBitmap32 half = ComposeLoadingFrame(layout, 50);
  EXPECT_EQ(At(half, 24, 10), kBlue);
  EXPECT_EQ(At(half, 33, 11), kYellow);
  EXPECT_EQ(At(half, 34, 10), kGreen);
  EXPECT_EQ(At(half, 24, 12), kGreen);
  // 10 percent is 5 pixels: the picture is cut there.
  CBitmap32 tenth = ComposeLoadingFrame(layout, 10);
  EXPECT_EQ(At(tenth, 28, 10), kBlue);
  EXPECT_EQ(At(tenth, 29, 10), kGreen);
  // Column 33 holds the yellow edge at 50 percent but shows background here, so the picture is cut
  // off rather than squeezed.
  EXPECT_EQ(At(tenth, 33, 10), kGreen);

  // Without the progress bar the frame is the picture alone.
  resources::GameSettings settings;
  settings.ShowProgressBar = false;
  // Debug mode does not bring the bar back: with no bars the frame equals the picture pixel for
  // pixel at any percentage.
  LoadingLayout plain = LayOutLoadingScreen(settings, true, 1024, 768);
  EXPECT_EQ(ComposeLoadingFrame(plain, 100).pixels, plain.picture.pixels);
}

TEST(LoadingScreenHeadless, OpensNoWindowPrintsProgressAndReleasesThePictures) {
  // Headless mode and the settings are process-wide, so the settings are saved here and both are
  // restored at the end for later tests.
  platform::SetHeadless(true);
  resources::GameSettings saved = resources::Settings();
  resources::Settings().LoadingImage = graphics::EncodeBmp(testing::SolidImage(4, 4, kRed));
  // Bar pictures made of a bare BMP signature still have to end up emptied.
  resources::Settings().ProgressBackImage = {'B', 'M'};
  resources::Settings().ProgressFrontImage = {'B', 'M'};

  ::testing::internal::CaptureStderr();
  // Headless mode opens no window. Each progress step goes to stderr as the percentage,
  // right-aligned in three characters inside brackets, followed by the text.
  ShowLoadingScreen(true);
  EXPECT_FALSE(LoadingScreenShown());
  ShowProgress(0, "Loading");
  ShowProgress(5, "Loading sounds");
  ShowProgress(100, "Ready");
  HideLoadingScreen();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[  0%] Loading\n[  5%] Loading sounds\n[100%] Ready\n");
  // After the screen is shown and hidden, all three stored pictures are empty, whether or not they
  // decoded.
  EXPECT_TRUE(resources::Settings().LoadingImage.empty());
  EXPECT_TRUE(resources::Settings().ProgressBackImage.empty());
  EXPECT_TRUE(resources::Settings().ProgressFrontImage.empty());

  resources::Settings() = saved;
  platform::SetHeadless(false);
}

TEST(LoadingScreenHeadless, LoadShowsTheScreenRightAfterTheSettingsAndKeepsThemReleased) {
  platform::SetHeadless(true);
  // Builds a game with debug mode, a loading picture and alpha 77, writes it to bytes and reads it
  // back through two callbacks.
  GameData game;
  game.identity.DebugMode = true;
  game.settings.LoadingImage = graphics::EncodeBmp(testing::SolidImage(4, 4, kRed));
  game.settings.LoadingImageAlpha = 77;
  game.resources.room_order.rooms = {0};  // a game has at least one room
  CStream stream(WriteGameData(game));

  std::vector<std::string> steps;
  ::testing::internal::CaptureStderr();
  // The first callback receives each progress step; the second sets up the screen.
  LoadResult result = ReadGameData(
      stream, [&](int percent, std::string_view text) {
        ShowProgress(percent, text);
        steps.push_back(std::to_string(percent) + " " + std::string(text));
      },
      [&] {
        // The settings and the identity are in place when the screen is set up.
        steps.push_back("screen " + std::to_string(resources::Settings().LoadingImageAlpha) + " " +
                        std::to_string(resources::Identity().DebugMode));
        EXPECT_FALSE(resources::Settings().LoadingImage.empty());
        ShowLoadingScreen(resources::Identity().DebugMode);
      });
  std::string printed = ::testing::internal::GetCapturedStderr();
  // On failure, the last recorded step shows how far the load got.
  ASSERT_TRUE(result.Loaded()) << result.message << " after " << steps.back();
  ASSERT_GE(steps.size(), 2u);
  // The screen callback runs before the first progress step, and it already sees the loaded alpha
  // 77 and debug mode 1.
  EXPECT_EQ(steps[0], "screen 77 1");
  EXPECT_EQ(steps[1], "0 Loading");
  // rfind at position 0 checks only that the output begins with these two lines, because later
  // load steps print more lines after them.
  EXPECT_EQ(printed.rfind("[  0%] Loading\n[  5%] Loading sounds\n", 0), 0u) << printed;
  // The whole load keeps the pictures the loading screen released.
  EXPECT_TRUE(resources::Settings().LoadingImage.empty());
  // The picture the screen released stays empty through the rest of the load, while other settings
  // such as the alpha are kept.
  EXPECT_EQ(resources::Settings().LoadingImageAlpha, 77);

  // Clears the globals the load filled, so later tests start from defaults.
  resources::Settings().Reset();
  resources::Identity() = resources::GameIdentity();
  resources::Resources().Clear();
  platform::SetHeadless(false);
}

}  // namespace
}  // namespace vendrel::runner
