/*
 * Runs a modal dialog in a tool window of its own, with its own ImGui context. Open needs the
 * game's drawing device and a tool window that could be created. Each Update switches to the
 * dialog's context and feeds the window's events to the dialog's frame. It then renders the draw
 * data on the game's device into an off-screen texture the size of the client area and reads the
 * pixels back for the tool window to present. Afterwards it restores the game's render target, its
 * view state and the previous ImGui context. The destructor frees the texture, the font texture
 * and the context.
 */
#include "dialogs/tool_dialog.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>

#include "dialogs/dialog_fonts.h"
#include "graphics/device.h"
#include "platform/tool_window.h"

namespace vendrel::dialogs {

namespace {

// Seconds on the steady clock. Only differences between two calls are used, as ImGui's frame
// delta.
double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::unique_ptr<ToolDialog> ToolDialog::Open(const platform::ToolWindowOptions& options) {
  if (graphics::Device() == nullptr) return nullptr;
  std::string error;
  std::unique_ptr<platform::ToolWindow> tool = platform::ToolWindow::Create(options, &error);
  if (tool == nullptr) return nullptr;
  std::unique_ptr<ToolDialog> dialog(new ToolDialog());
  dialog->tool_ = std::move(tool);
  dialog->context_ = CreateDialogContext();
  // Starting the clock here keeps the first frame's delta short instead of measuring it from the
  // clock's epoch.
  dialog->last_frame_time_ = Seconds();
  return dialog;
}

ToolDialog::~ToolDialog() {
  FreeDialogTexture(target_);
  if (context_ != nullptr) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    // The font texture lives on the game's device, which goes after this.
    ReleaseFontTexture();
    ImGui::DestroyContext(context_);
    // If this context was the current one, none is left current, so nothing points at the
    // destroyed context.
    ImGui::SetCurrentContext(previous == context_ ? nullptr : previous);
  }
}

bool ToolDialog::HasInput() const { return tool_->HasEvents(); }

void ToolDialog::Raise() { tool_->Raise(); }

bool ToolDialog::Update(ModalDialog& dialog, uint32_t background) {
  const int width = tool_->ClientWidth();
  const int height = tool_->ClientHeight();
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context_);
  bool open = true;
  const bool drawn = DrawFrame(dialog, background, width, height, open);
  // The previous context comes back whether or not anything was drawn, so the game's own ImGui
  // state is never left switched.
  ImGui::SetCurrentContext(previous);
  // pixels_ holds this frame only when DrawFrame returned true, so nothing is presented otherwise.
  if (drawn) tool_->Present(pixels_.data(), width, height);
  return open;
}

bool ToolDialog::DrawFrame(ModalDialog& dialog, uint32_t background, int width, int height,
                           bool& open) {
  DialogInput input;
  DialogEvents events(input);
  // Events are taken before the device check, so they are consumed even on frames that cannot be
  // drawn.
  tool_->TakeEvents(events);
  platform::GraphicsDevice* device = graphics::Device();
  if (device == nullptr) return false;
  // The render target is rebuilt whenever the client size changes. The device may adjust the
  // texture's size, while target_ keeps the client size that drawing and the read-back use.
  if (!target_.valid() || target_.width != width || target_.height != height) {
    FreeDialogTexture(target_);
    int texture_width = width, texture_height = height;
    if (!device->CheckTextureRequirements(texture_width, texture_height)) return false;
    target_.handle = device->CreateTexture(texture_width, texture_height, true);
    if (!target_.valid()) return false;
    target_.width = width;
    target_.height = height;
  }
  UpdateFontAtlas();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(float(width), float(height));
  const double now = Seconds();
  // ImGui needs a positive delta. The gap between updates is held between 1 ms and 1 s, so after a
  // 5-second pause ImGui sees 1 second.
  io.DeltaTime = float(std::clamp(now - last_frame_time_, 1.0 / 1000.0, 1.0));
  last_frame_time_ = now;
  ImGui::NewFrame();
  open = dialog.Frame(input, width, height);
  ImGui::Render();
  // Render runs before this check, so the frame begun by NewFrame is ended even when the dialog
  // closes.
  if (!open) return false;

  // The game's view state and render target are saved here, so drawing into target_ leaves the
  // game's drawing as it was.
  const graphics::ViewState game_view = graphics::CurrentViewState();
  const platform::TextureHandle game_target = device->RenderTarget();
  device->SetRenderTarget(target_.handle);
  device->SetViewport({0, 0, width, height, 0.0f, 1.0f});
  device->Clear(true, false, background, 1.0f);
  RenderDrawDataInto(*ImGui::GetDrawData(), target_.handle, width, height);
  const bool read = device->ReadPixels(target_.handle, {0, 0, width, height}, pixels_);
  // The game's target is restored whether or not the read succeeded.
  device->SetRenderTarget(game_target);
  RestoreGameDrawing(game_view);
  return read;
}

}  // namespace vendrel::dialogs
