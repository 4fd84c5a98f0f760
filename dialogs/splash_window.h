// The window of splash screens: a borderless area over the game on a
// plain ground that closes on a key, a click or when its delay has passed
// (0: never), and the kind of it that shows one picture.
#pragma once

#include <chrono>
#include <cstdint>

#include "dialogs/dialog_renderer.h"
#include "dialogs/modal_session.h"

struct ImDrawList;
struct ImVec4;

namespace vendrel::dialogs {

class SplashWindow : public ModalDialog {
 public:
  explicit SplashWindow(int64_t delay_ms)
      : delay_ms_(delay_ms), start_(std::chrono::steady_clock::now()) {}
  bool Frame(const DialogInput& input, int width, int height) override;

 protected:
  virtual int32_t Ground() const { return 0; }
  // The splash's rectangle (x, y, width, height) in a client area of
  // [width] by [height]: all of it unless a splash says otherwise.
  virtual ImVec4 Area(float width, float height) const;
  virtual void DrawContents(ImDrawList& draw, const ImVec4& area) = 0;

 private:
  int64_t delay_ms_;
  std::chrono::steady_clock::time_point start_;
};

// A picture in its own size, centred, or full: scaled to fit the client
// area (each side rounded), centred.
class PictureSplash : public SplashWindow {
 public:
  PictureSplash(bool full, int64_t delay_ms) : SplashWindow(delay_ms), full_(full) {}

 protected:
  virtual const DialogTexture& Picture() const = 0;

 private:
  ImVec4 Area(float width, float height) const override;
  void DrawContents(ImDrawList& draw, const ImVec4& area) override;
  bool full_;
};

}  // namespace vendrel::dialogs
