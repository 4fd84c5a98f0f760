/*
 * Shows the image and text splash screens that game code asks for. Each entry point resolves the
 * game's file name to a host path and reports a run-time error, giving false, when the file cannot
 * be read. Otherwise it builds a modal splash window and runs it when dialogs can be shown, or
 * waits out the delay on the loop's clock when they cannot. Either way the splash is echoed with
 * "closed" as its answer. ImageSplash hands a converted picture to PictureSplash as a texture, and
 * TextSplash lays out its rich document again on every frame at the width of the area.
 */
#include "dialogs/splash.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "dialogs/dialog_answer.h"
#include "dialogs/dialog_pictures.h"
#include "dialogs/modal_session.h"
#include "dialogs/rich_text.h"
#include "dialogs/rich_text_view.h"
#include "dialogs/splash_window.h"
#include "graphics/picture_file.h"
#include "interpreter/error_display.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "runtime/game_loop.h"

namespace vendrel::dialogs {

namespace {

// Margin in pixels on every side between the splash area's edges and the laid-out text.
constexpr float kTextBorder = 20.0f;

class ImageSplash final : public PictureSplash {
 public:
  ImageSplash(const runner::CBitmap32& picture, bool full, int64_t delay_ms)
      : PictureSplash(full, delay_ms), texture_(PictureTexture(picture, false)) {}
  ~ImageSplash() override { FreeDialogTexture(texture_); }

 private:
  const DialogTexture& Picture() const override { return texture_; }
  DialogTexture texture_;
};

class TextSplash final : public SplashWindow {
 public:
  TextSplash(RichDocument document, int32_t back_color, int64_t delay_ms)
      : SplashWindow(delay_ms), document_(std::move(document)), view_(document_),
        back_color_(back_color) {}

 private:
  int32_t Ground() const override { return back_color_; }
  void DrawContents(ImDrawList& draw, const ImVec4& area) override {
    // Layout runs on every frame, so a resized client area wraps the text anew. The width never
    // drops below 16: an area 30 wide gives 30 - 40 = -10, which becomes 16.
    view_.Layout(std::max(area.z - 2 * kTextBorder, 16.0f));
    view_.Draw(draw, area.x + kTextBorder, area.y + kTextBorder);
  }
  // document_ must be declared before view_, because members are built in declaration order and
  // view_ keeps a reference to document_.
  RichDocument document_;
  RichTextView view_;
  int32_t back_color_;
};

// The wait of a splash nobody sees: its delay on the loop's clock.
void WaitWithoutPerson(int64_t delay_ms) {
  // Wait counts in microseconds, as the video splash's frame durations show. A delay of 0, which
  // means "never close", waits nothing here.
  if (delay_ms > 0) runtime::Wait(delay_ms * 1000);
}

std::string HostFile(const std::string& game_name) { return platform::ResolveGamePath(game_name); }

}  // namespace

bool ShowImageSplash(const std::string& game_name, bool full, int64_t delay_ms) {
  const std::string path = HostFile(game_name);
  graphics::Picture picture;
  if (game_name.empty() || !platform::FileExists(path) || !graphics::ReadPicture(path, picture)) {
    interp::ShowRunError("Image file not found.", false);
    return false;
  }
  const runner::CBitmap32 image = graphics::ConvertPicture(picture, false, false);
  if (CanShowDialogs()) {
    ImageSplash window(image, full, delay_ms);
    RunModal(window);
  } else {
    WaitWithoutPerson(delay_ms);
  }
  EchoDialog("image", Quoted(game_name) + " " + std::to_string(image.width) + "x" +
                          std::to_string(image.height) + (full ? " full" : ""),
             "closed");
  return true;
}

bool ShowTextSplash(const std::string& game_name, bool full, int32_t back_color,
                    int64_t delay_ms) {
  std::string contents;
  if (game_name.empty() || !platform::ReadWholeFile(HostFile(game_name), contents)) {
    interp::ShowRunError("Text file not found.", false);
    return false;
  }
  RichDocument document = ParseRichText(contents);
  // The plain text is taken before the document is moved into the window, because the echo below
  // still needs it.
  const std::string text = document.PlainText();
  // The page covers the game window's client area either way: the
  // splash is drawn inside the game window.
  (void)full;
  if (CanShowDialogs()) {
    TextSplash window(std::move(document), back_color, delay_ms);
    RunModal(window);
  } else {
    WaitWithoutPerson(delay_ms);
  }
  EchoDialog("text", Quoted(game_name) + " " + Quoted(text), "closed");
  return true;
}

}  // namespace vendrel::dialogs
