// The dialogs as they are drawn over the game, on the OpenGL device
// (headless: the software renderer). With VENDREL_DIALOG_SHOTS set to a
// folder, each test also saves what it drew there as a PNG file; run under
// xvfb-run that gives the pictures in docs/.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/highscore_form.h"
#include "dialogs/info_window.h"
#include "dialogs/message_dialog.h"
#include "dialogs/modal_session.h"
#include "dialogs/video_splash.h"
#include "graphics/device.h"
#include "platform/screenshot.h"
#include "resources/game_resources.h"
#include "runtime/input.h"
#include "tests/graphics/headless_gl.h"
#include "tests/video_fixture/test_video.h"

namespace vendrel::testing {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr uint32_t kGamePicture = 0xFF306080;  // what the game drew last

class DialogRender : public ::testing::Test {
 protected:
  void SetUp() override {
    VENDREL_OPEN_GL_OR_SKIP(gl_, kWidth, kHeight, 1024, 768);
    graphics::InstallDevice(gl_.TakeDevice(), kWidth, kHeight, false);
    platform::GraphicsDevice* device = graphics::Device();
    device->SetViewport({0, 0, kWidth, kHeight, 0.0f, 1.0f});
    device->Clear(true, false, kGamePicture, 1.0f);
  }
  void TearDown() override {
    resources::Resources().Clear();
    graphics::DestroyDevice();
  }

  // Draws frames of [dialog] until the fonts it asked for are in the
  // atlas; gives whether it is still open.
  bool Draw(dialogs::ModalSession& session, dialogs::ModalDialog& dialog,
            const dialogs::DialogInput& input = {}) {
    session.DrawFrame(dialog, {});
    return session.DrawFrame(dialog, input);
  }

  std::vector<uint32_t> Pixels() {
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(graphics::Device()->ReadPixels(platform::kBackBuffer, {0, 0, kWidth, kHeight},
                                               pixels));
    return pixels;
  }
  static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) {
    return pixels[size_t(y) * kWidth + size_t(x)] | 0xFF000000u;
  }
  static int Count(const std::vector<uint32_t>& pixels, bool (*match)(uint32_t)) {
    int count = 0;
    for (uint32_t pixel : pixels) count += match(pixel) ? 1 : 0;
    return count;
  }
  static void SaveShot(const std::vector<uint32_t>& pixels, const char* name) {
    const char* folder = std::getenv("VENDREL_DIALOG_SHOTS");
    if (folder == nullptr || *folder == '\0') return;
    std::string error;
    EXPECT_TRUE(platform::WriteScreenshotPng(std::string(folder) + "/" + name, kWidth, kHeight,
                                             pixels, &error))
        << error;
  }

  HeadlessGl gl_;
};

// Text pixels, allowing for the smoothing at glyph edges.
bool IsLight(uint32_t pixel) {
  return ((pixel >> 16) & 0xFF) > 160 && ((pixel >> 8) & 0xFF) > 160 && (pixel & 0xFF) > 160;
}
bool IsRed(uint32_t pixel) {
  const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  return r > g + 80 && r > b + 80;
}

TEST_F(DialogRender, MessageDialogOverTheGame) {
  dialogs::MessageRequest request;
  request.text = "Do you want to save the game\nbefore you leave?";
  request.buttons = {"&Yes", "&Cancel", "&No"};
  std::vector<uint32_t> pixels;
  {
    dialogs::ModalSession session;
    dialogs::MessageWindow window(request);
    EXPECT_TRUE(Draw(session, window));
    pixels = Pixels();
    SaveShot(pixels, "dialog-message.png");
    // The dialog sits in the middle; the game's picture shows around it.
    EXPECT_NE(At(pixels, kWidth / 2, kHeight / 2), kGamePicture);
    EXPECT_EQ(At(pixels, 4, 4), kGamePicture);
    EXPECT_GT(Count(pixels, IsLight), 200) << "no text drawn";
    // "n" chooses the third button, "&No".
    dialogs::DialogInput input;
    input.characters.push_back('n');
    EXPECT_FALSE(session.DrawFrame(window, input));
    EXPECT_EQ(window.answer().button, 3);
  }
  // Closed, the game's picture is back as it was.
  EXPECT_EQ(At(Pixels(), kWidth / 2, kHeight / 2), kGamePicture);
}

// A quick click (pressed and released between two frames, as a touchpad's
// tap gives) with the mouse left where the game last saw it chooses the
// button under the cursor. Tried down the lower middle of the dialog,
// where the OK button is; a miss leaves the dialog open.
TEST_F(DialogRender, QuickClickWithoutAMoveChoosesTheButtonUnderTheCursor) {
  dialogs::MessageRequest request;
  request.text = "Ready?";
  request.buttons = {"", "OK", ""};
  int hits = 0;
  for (int y = kHeight / 2; y < kHeight / 2 + 60; y += 3) {
    runtime::HandleCursor(kWidth / 2, y);
    dialogs::ModalSession session;
    dialogs::MessageWindow window(request);
    dialogs::DialogInput input;
    dialogs::DialogEvents events(input);
    events.NextFrame();
    ASSERT_TRUE(Draw(session, window, input));
    events.NextFrame();
    events.MouseButton(1, true);
    events.MouseButton(1, false);
    ASSERT_TRUE(session.DrawFrame(window, input));
    events.NextFrame();
    if (!session.DrawFrame(window, input)) {
      EXPECT_EQ(window.answer().button, 2) << "at y " << y;
      ++hits;
    }
  }
  runtime::HandleCursor(0, 0);
  // The button is more than a few pixels high.
  EXPECT_GE(hits, 3) << "no quick click chose the button";
}

TEST_F(DialogRender, MessageDialogWithEditBoxClosesWithEscape) {
  dialogs::MessageRequest request;
  request.text = "Your name?";
  request.buttons = {"", "OK", ""};
  request.edit = true;
  request.edit_text = "player";
  dialogs::ModalSession session;
  dialogs::MessageWindow window(request);
  EXPECT_TRUE(Draw(session, window));
  // The edit box's colour is there.
  EXPECT_GT(Count(Pixels(), [](uint32_t p) { return (p & 0xFFFFFF) == 0x3C3C3C; }), 100);
  dialogs::DialogInput input;
  input.keys.push_back({27, false});
  EXPECT_FALSE(session.DrawFrame(window, input));
  EXPECT_EQ(window.answer().button, 0);
  EXPECT_EQ(window.answer().text, "player");
}

TEST_F(DialogRender, HighscoreTableWithANewEntry) {
  dialogs::HighscoreTable table;
  const char* names[] = {"Ann", "", "Bob", "Cy", "Dee", "Eve", "Fay", "Gus", "<nobody>", "<nobody>"};
  for (int i = 0; i < 10; ++i) table[size_t(i)] = {names[i], 900 - 100 * i};
  dialogs::ModalSession session;
  dialogs::HighscoreWindow window(table, 1);
  dialogs::DialogInput typed;
  for (char c : std::string("Zed")) typed.characters.push_back(static_cast<unsigned char>(c));
  EXPECT_TRUE(Draw(session, window, typed));
  EXPECT_EQ(window.typed_name(), "Zed");
  const std::vector<uint32_t> pixels = Pixels();
  SaveShot(pixels, "dialog-highscores.png");
  // The back colour 0xF0FBFF (a game colour) inside the table, the game
  // around it, the new row in red.
  EXPECT_EQ(At(pixels, kWidth / 2 - 170, kHeight / 2), 0xFFFFFBF0u);
  EXPECT_EQ(At(pixels, 4, 4), kGamePicture);
  EXPECT_GT(Count(pixels, IsRed), 20);
  dialogs::DialogInput backspace;
  backspace.keys.push_back({8, false});
  EXPECT_TRUE(session.DrawFrame(window, backspace));
  EXPECT_EQ(window.typed_name(), "Ze");
  dialogs::DialogInput enter;
  enter.keys.push_back({13, false});
  EXPECT_FALSE(session.DrawFrame(window, enter));
}

TEST_F(DialogRender, InformationWindowInTheGameWindow) {
  resources::GameInformation& info = resources::Resources().information;
  info.in_game_window = true;
  info.background_color = 0xC0FFFF;  // light yellow
  const std::string rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
      "{\\colortbl ;\\red200\\green0\\blue0;}"
      "\\qc\\f1\\fs48\\b Orb Chase\\b0\\par\\pard\\f0\\fs24 Collect the \\cf1\\b gold orbs \\cf0\\b0 "
      "before the time runs out.\\par\\par\\ul Keys\\ulnone\\par Arrows: move\\tab F1: this "
      "page\\par\\i Esc ends the game.\\i0\\par}";
  info.text.assign(rtf.begin(), rtf.end());
  dialogs::ModalSession session;
  dialogs::InfoWindow window(false);
  EXPECT_TRUE(Draw(session, window));
  const std::vector<uint32_t> pixels = Pixels();
  SaveShot(pixels, "dialog-information.png");
  EXPECT_EQ(At(pixels, kWidth - 30, kHeight - 4), 0xFFFFFFC0u);
  EXPECT_GT(Count(pixels, IsRed), 20) << "the red run is missing";
  dialogs::DialogInput escape;
  escape.keys.push_back({27, false});
  EXPECT_FALSE(session.DrawFrame(window, escape));
}


// A 64 x 48 video at ten pictures a second, stepped through on a clock of
// the test's own: each picture is shown from its time, the video closes
// after the last one has had its time, and a looping one starts again.
TEST_F(DialogRender, VideoPicturesAtTheirTimes) {
  std::string folder = ::testing::TempDir() + "video-XXXXXX";
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const std::string path = folder + "/movie.avi";
  TestVideo video;
  video.width = 64;
  video.height = 48;
  std::string error;
  ASSERT_TRUE(WriteTestVideo(path, video, &error)) << error;
  int64_t now = 1000000;
  const dialogs::VideoClock clock = [&now] { return now; };
  // Plays the video from its start; gives the splash for stepping.
  auto play = [&](std::unique_ptr<platform::VideoDecoder>& decoder, bool full, bool loop) {
    decoder = platform::VideoDecoder::Open(path, &error);
    EXPECT_NE(decoder, nullptr) << error;
    platform::VideoFrame first;
    EXPECT_TRUE(decoder->NextFrame(first));
    static dialogs::VideoSound silent("", false);
    return std::make_unique<dialogs::VideoSplash>(*decoder, std::move(first), silent, full, loop,
                                                  clock);
  };
  const uint32_t red = video.colors[0], blue = video.colors[2];
  {
    std::unique_ptr<platform::VideoDecoder> decoder;
    auto splash = play(decoder, false, false);
    dialogs::ModalSession session;
    // In its own size, centred, the game's picture around it.
    const int left = (kWidth - 64) / 2, top = (kHeight - 48) / 2;
    ASSERT_TRUE(Draw(session, *splash));
    std::vector<uint32_t> pixels = Pixels();
    EXPECT_EQ(At(pixels, left + 16, top + 24), red);
    EXPECT_EQ(At(pixels, left + 48, top + 8), kMarkerColor);
    EXPECT_EQ(At(pixels, left + 48, top + 40), 0xFF000000u);
    EXPECT_EQ(At(pixels, left - 10, top + 24), kGamePicture);
    now += 250000;
    ASSERT_TRUE(Draw(session, *splash));
    EXPECT_EQ(At(Pixels(), left + 16, top + 24), blue);
    EXPECT_EQ(splash->PicturesShown(), 3);
    now += 249999;
    EXPECT_TRUE(Draw(session, *splash));
    EXPECT_EQ(splash->PicturesShown(), 5);
    now += 1;
    EXPECT_FALSE(session.DrawFrame(*splash, {}));
  }
  {
    std::unique_ptr<platform::VideoDecoder> decoder;
    auto splash = play(decoder, true, true);
    dialogs::ModalSession session;
    now += 500000;
    ASSERT_TRUE(Draw(session, *splash));
    // Full: 64 x 48 scaled ten times fills the game window; the second
    // pass has begun with the first picture.
    std::vector<uint32_t> pixels = Pixels();
    SaveShot(pixels, "splash-video.png");
    EXPECT_EQ(At(pixels, 100, 240), red);
    // Out to the window's edges, unblended with anything beyond the picture.
    EXPECT_EQ(At(pixels, 0, 240), red);
    EXPECT_EQ(At(pixels, 100, kHeight - 1), red);
    EXPECT_EQ(At(pixels, kWidth - 1, 100), kMarkerColor);
    EXPECT_EQ(At(pixels, 500, 100), kMarkerColor);
    EXPECT_EQ(splash->PicturesShown(), 6);
    EXPECT_EQ(splash->PlayedUs(), 500000);
    dialogs::DialogInput click;
    click.mouse_pressed = true;
    EXPECT_FALSE(session.DrawFrame(*splash, click));
  }
  std::system(("rm -rf '" + folder + "'").c_str());
}

}  // namespace
}  // namespace vendrel::testing
