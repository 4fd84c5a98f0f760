// A runner window of its own beside the game window (a tool window of
// platform/) that shows a dialog drawn with Dear ImGui: the dialog is drawn
// through the game's drawing device into a texture of its own, read back
// and shown from there, so the game's picture and drawing states stay as
// they are and the game goes on while the window is open.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dialogs/dialog_renderer.h"
#include "dialogs/modal_session.h"

struct ImGuiContext;

namespace vendrel::platform {
class ToolWindow;
struct ToolWindowOptions;
}  // namespace vendrel::platform

namespace vendrel::dialogs {

class ToolDialog {
 public:
  // Opens the window when a person can see it: a display (not headless,
  // not in memory) and the game's drawing device. Null otherwise.
  static std::unique_ptr<ToolDialog> Open(const platform::ToolWindowOptions& options);
  ~ToolDialog();
  ToolDialog(const ToolDialog&) = delete;
  ToolDialog& operator=(const ToolDialog&) = delete;

  // Whether input waits for the window.
  bool HasInput() const;
  // Brings the window to the front.
  void Raise();
  // Hands the window's waiting input to [dialog], draws its frame on
  // [background] (0xAARRGGBB) and shows it; false once the dialog has
  // closed (its frame said so).
  bool Update(ModalDialog& dialog, uint32_t background);

 private:
  ToolDialog() = default;
  // Draws [dialog] into pixels_; false when it closed or could not be drawn.
  bool DrawFrame(ModalDialog& dialog, uint32_t background, int width, int height, bool& open);

  std::unique_ptr<platform::ToolWindow> tool_;
  ImGuiContext* context_ = nullptr;
  DialogTexture target_;
  std::vector<uint32_t> pixels_;
  double last_frame_time_ = 0.0;
};

}  // namespace vendrel::dialogs
