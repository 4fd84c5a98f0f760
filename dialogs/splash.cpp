#include "dialogs/splash.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "code/errors.h"
#include "dialogs/dialog_answer.h"
#include "dialogs/dialog_pictures.h"
#include "dialogs/modal_session.h"
#include "dialogs/rich_text.h"
#include "dialogs/rich_text_view.h"
#include "graphics/picture_file.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "runtime/game_loop.h"

namespace vendrel::dialogs {

namespace {

constexpr float kTextBorder = 20.0f;
constexpr size_t kLongestVideoName = 126;

// Closes on a key, a click or when its delay has passed (0: never).
class SplashWindow : public ModalDialog {
 public:
  explicit SplashWindow(int64_t delay_ms)
      : delay_ms_(delay_ms), start_(std::chrono::steady_clock::now()) {}

  bool Frame(const DialogInput& input, int width, int height) override {
    if (!input.keys.empty() || input.mouse_pressed || input.close_requested) return false;
    if (delay_ms_ > 0 && std::chrono::steady_clock::now() - start_ >=
                             std::chrono::milliseconds(delay_ms_))
      return false;
    const ImVec4 area = Area(float(width), float(height));
    ImGui::SetNextWindowPos(ImVec2(area.x, area.y));
    ImGui::SetNextWindowSize(ImVec2(area.z, area.w));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImColorOf(Ground()));
    ImGui::Begin("###splash", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollWithMouse);
    DrawContents(*ImGui::GetWindowDrawList(), area);
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    return true;
  }

 protected:
  virtual int32_t Ground() const { return 0; }
  // The splash's rectangle (x, y, width, height) in a client area of
  // [width] by [height]: all of it unless a splash says otherwise.
  virtual ImVec4 Area(float width, float height) const { return ImVec4(0, 0, width, height); }
  virtual void DrawContents(ImDrawList& draw, const ImVec4& area) = 0;

 private:
  int64_t delay_ms_;
  std::chrono::steady_clock::time_point start_;
};

class ImageSplash final : public SplashWindow {
 public:
  ImageSplash(const runner::CBitmap32& picture, bool full, int64_t delay_ms)
      : SplashWindow(delay_ms), full_(full), texture_(PictureTexture(picture, false)) {}
  ~ImageSplash() override { FreeDialogTexture(texture_); }

 private:
  // Not full, the splash takes the picture's size, centred.
  ImVec4 Area(float width, float height) const override {
    if (full_) return ImVec4(0, 0, width, height);
    const float w = float(texture_.width), h = float(texture_.height);
    return ImVec4(std::trunc((width - w) / 2), std::trunc((height - h) / 2), w, h);
  }
  // Full, the picture is scaled to fit and centred.
  void DrawContents(ImDrawList& draw, const ImVec4& area) override {
    if (!texture_.valid()) return;
    float w = float(texture_.width), h = float(texture_.height);
    if (full_) {
      const float f = std::min(area.w / h, area.z / w);
      w = std::round(w * f);
      h = std::round(h * f);
    }
    const float x = area.x + std::trunc((area.z - w) / 2);
    const float y = area.y + std::trunc((area.w - h) / 2);
    draw.AddImage(texture_.id(), ImVec2(x, y), ImVec2(x + w, y + h), ImVec2(0, 0),
                  ImVec2(texture_.u, texture_.v));
  }
  bool full_;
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
    view_.Layout(std::max(area.z - 2 * kTextBorder, 16.0f));
    view_.Draw(draw, area.x + kTextBorder, area.y + kTextBorder);
  }
  RichDocument document_;
  RichTextView view_;
  int32_t back_color_;
};

// The wait of a splash nobody sees: its delay on the loop's clock.
void WaitWithoutPerson(int64_t delay_ms) {
  if (delay_ms > 0) runtime::Wait(delay_ms * 1000);
}

std::string HostFile(const std::string& game_name) { return platform::ResolveGamePath(game_name); }

}  // namespace

bool ShowImageSplash(const std::string& game_name, bool full, int64_t delay_ms) {
  const std::string path = HostFile(game_name);
  graphics::Picture picture;
  if (game_name.empty() || !platform::FileExists(path) || !graphics::ReadPicture(path, picture)) {
    code::ShowRunError("Image file not found.", false);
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
    code::ShowRunError("Text file not found.", false);
    return false;
  }
  RichDocument document = ParseRichText(contents);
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

bool ShowVideoSplash(const std::string& game_name, bool full, bool loop) {
  (void)full;
  (void)loop;
  const std::string path = HostFile(game_name);
  if (game_name.empty() || game_name.size() > kLongestVideoName || !platform::FileExists(path)) {
    code::ShowRunError("Video file not found (or name too long).", false);
    return false;
  }
  // No video decoder is built in: the failure is reported and the game
  // goes on as after a missing file.
  code::ShowRunError("Cannot play the video file: this runner has no video decoder.", false);
  return false;
}

}  // namespace vendrel::dialogs
