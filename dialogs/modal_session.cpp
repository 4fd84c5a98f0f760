/*
 * Runs modal dialogs over a frozen picture of the game. A ModalSession switches to the shared
 * modal ImGui context and captures the back buffer. When destroyed, it restores the back buffer
 * and the game's drawing state and clears the game's input. RunModal loops until the dialog's
 * Frame returns false: DialogEvents resets the per-frame input, the platform's pending events are
 * pumped into it (feeding both ImGui's IO and a DialogInput), the dialog is drawn over the
 * picture, and the frame is presented. MakeContext gives every context the same settings;
 * CreateDialogContext shares the modal context's font atlas.
 */
#include "dialogs/modal_session.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "dialogs/dialog_fonts.h"
#include "graphics/device.h"
#include "graphics/font_system.h"
#include "graphics/game_window.h"
#include "platform/message_box.h"
#include "runtime/input.h"

namespace vendrel::dialogs {

namespace {

// Windows virtual-key codes of Control, Shift and Alt, used as indexes into io.KeysDown.
constexpr int kControlKey = 17;
constexpr int kShiftKey = 16;
constexpr int kAltKey = 18;

// A context with the dialogs' settings; [shared_fonts] null for one with
// an atlas of its own. The current context stays as it was.
ImGuiContext* MakeContext(ImFontAtlas* shared_fonts) {
  // GetIO and GetStyle act on the current context, so the new one is made current only while it is
  // set up.
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGuiContext* context = ImGui::CreateContext(shared_fonts);
  ImGui::SetCurrentContext(context);
  ImGuiIO& io = ImGui::GetIO();
  // No settings or log files are written.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  // Keys arrive as Windows virtual-key codes.
  const std::pair<ImGuiKey, int> kKeys[] = {
      {ImGuiKey_Tab, 9},        {ImGuiKey_LeftArrow, 37}, {ImGuiKey_RightArrow, 39},
      {ImGuiKey_UpArrow, 38},   {ImGuiKey_DownArrow, 40}, {ImGuiKey_PageUp, 33},
      {ImGuiKey_PageDown, 34},  {ImGuiKey_Home, 36},      {ImGuiKey_End, 35},
      {ImGuiKey_Insert, 45},    {ImGuiKey_Delete, 46},    {ImGuiKey_Backspace, 8},
      {ImGuiKey_Space, 32},     {ImGuiKey_Enter, 13},     {ImGuiKey_Escape, 27},
      {ImGuiKey_KeyPadEnter, 13}, {ImGuiKey_A, 'A'},      {ImGuiKey_C, 'C'},
      {ImGuiKey_V, 'V'},        {ImGuiKey_X, 'X'},        {ImGuiKey_Y, 'Y'},
      {ImGuiKey_Z, 'Z'}};
  // io.KeyMap maps ImGui keys to indexes into KeysDown. Enter and keypad Enter share code 13, so
  // both read the same slot.
  for (const auto& [key, vk] : kKeys) io.KeyMap[key] = vk;
  ImGui::StyleColorsLight();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 0.0f;
  style.FrameRounding = 2.0f;
  ImGui::SetCurrentContext(previous);
  return context;
}

// The context of the modal sessions, made on first use; it owns the
// dialogs' font atlas.
ImGuiContext* ModalContext() {
  // Made once on the first call and reused by every later session.
  static ImGuiContext* context = MakeContext(nullptr);
  return context;
}

void UpdateModifiers(ImGuiIO& io) {
  // Modifiers are read back from KeysDown after each key event.
  io.KeyCtrl = io.KeysDown[kControlKey];
  io.KeyShift = io.KeysDown[kShiftKey];
  io.KeyAlt = io.KeysDown[kAltKey];
}

// Takes events and does nothing with them.
class DroppedEvents final : public platform::InputEventSink {
 public:
  // Used by DropWindowInput to empty the event queue.
  void KeyDown(int, int) override {}
  void KeyUp(int, int) override {}
  void Character(unsigned char) override {}
  void MouseButton(int, bool) override {}
  void MouseMoved(int, int) override {}
  void Wheel(int) override {}
  void CloseRequested() override {}
};

}  // namespace

void DialogEvents::NextFrame() {
  // Per-frame input starts empty on every frame.
  input_ = DialogInput();
  ImGuiIO& io = ImGui::GetIO();
  for (size_t i = 0; i < kButtons; ++i) {
    // A button pressed and released between two frames had its release held back, so ImGui saw it
    // down for one frame; it is released now. Without this, such a quick click would be missed.
    if (release_pending_[i]) io.MouseDown[i] = false;
    release_pending_[i] = pressed_this_frame_[i] = false;
  }
}

void DialogEvents::KeyDown(int vk, int) {
  ImGuiIO& io = ImGui::GetIO();
  // Codes outside KeysDown are still recorded in the dialog's key list. Ctrl is read after the
  // update, so Ctrl's own press is recorded with ctrl set.
  if (vk >= 0 && vk < int(IM_ARRAYSIZE(io.KeysDown))) io.KeysDown[vk] = true;
  UpdateModifiers(io);
  input_.keys.push_back({vk, io.KeyCtrl});
}

void DialogEvents::KeyUp(int vk, int) {
  ImGuiIO& io = ImGui::GetIO();
  if (vk >= 0 && vk < int(IM_ARRAYSIZE(io.KeysDown))) io.KeysDown[vk] = false;
  UpdateModifiers(io);
}

void DialogEvents::Character(unsigned char c) {
  input_.characters.push_back(c);
  // Every character reaches the dialog, but only those from 32 up go to ImGui as text; Enter,
  // Escape and Backspace reach ImGui as keys.
  if (c >= 32) ImGui::GetIO().AddInputCharacter(graphics::Cp1252ToUnicode(c));
}

void DialogEvents::MouseButton(int button, bool down) {
  // Platform buttons 1 to 3 only; any others are ignored.
  if (button < 1 || button > 3) return;
  // ImGui numbers left, right, middle as 0, 1, 2.
  const size_t index = size_t(button - 1);
  ImGuiIO& io = ImGui::GetIO();
  if (down) {
    io.MouseDown[index] = true;
    pressed_this_frame_[index] = true;
    // A press cancels any release still held back for that button.
    release_pending_[index] = false;
    input_.mouse_pressed = true;
  } else if (pressed_this_frame_[index]) {
    // Released in the same frame it was pressed: the release waits for NextFrame. For example, a
    // down and an up between two frames leave MouseDown true for one frame, then false.
    release_pending_[index] = true;
  } else {
    io.MouseDown[index] = false;
  }
}

void DialogEvents::MouseMoved(int x, int y) { ImGui::GetIO().MousePos = ImVec2(float(x), float(y)); }

// Steps add up until ImGui reads them at the next NewFrame.
void DialogEvents::Wheel(int steps) { ImGui::GetIO().MouseWheel += float(steps); }

void DialogEvents::CloseRequested() { input_.close_requested = true; }

ImGuiContext* CreateDialogContext() {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  // Makes the modal context if needed and borrows its font atlas; the current context is put back
  // before the new one is made.
  ImGui::SetCurrentContext(ModalContext());
  ImFontAtlas* fonts = ImGui::GetIO().Fonts;
  ImGui::SetCurrentContext(previous);
  return MakeContext(fonts);
}

bool CanShowDialogs() {
  // Dialogs show only with a display, unscripted interactive input, a graphics device and a game
  // window.
  return !platform::IsHeadless() && !runtime::InputScripted() &&
         platform::HasInteractiveInput() && graphics::Device() != nullptr &&
         graphics::GameWindow() != nullptr;
}

ModalSession::ModalSession() {
  // The modal context becomes current even without a device; in that case the session captures and
  // changes nothing else.
  ImGui::SetCurrentContext(ModalContext());
  platform::GraphicsDevice* device = graphics::Device();
  if (device == nullptr) return;
  game_view_ = graphics::CurrentViewState();
  if (platform::Window* window = graphics::GameWindow()) {
    width_ = window->ClientWidth();
    height_ = window->ClientHeight();
  } else {
    width_ = graphics::DeviceWidth();
    height_ = graphics::DeviceHeight();
  }
  // The area is clamped to the back buffer: a client area 1024 wide with a back buffer 800 wide
  // gives 800.
  width_ = std::clamp(width_, 1, device->BackBufferWidth());
  height_ = std::clamp(height_, 1, device->BackBufferHeight());
  game_picture_ = CaptureBackBuffer({0, 0, graphics::DeviceWidth(), graphics::DeviceHeight()});
  ImGuiIO& io = ImGui::GetIO();
  // Keys and buttons held before the dialog would otherwise stay down in ImGui.
  std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
  std::fill(std::begin(io.MouseDown), std::end(io.MouseDown), false);
  // The cursor where the game saw it last, so that a click made without
  // moving the mouse first lands where it points.
  const runtime::KeyboardMouseState& devices = runtime::Devices();
  io.MousePos = ImVec2(float(devices.cursor_x), float(devices.cursor_y));
  io.KeyCtrl = io.KeyShift = io.KeyAlt = false;
}

ModalSession::~ModalSession() {
  // Restores the game's picture and drawing state only when a device exists.
  if (graphics::Device() != nullptr) {
    ReleaseFontTexture();
    RestoreBackBuffer(game_picture_, 0, 0);
    FreeDialogTexture(game_picture_);
    RestoreGameDrawing(game_view_);
  }
  // Always clears input, so nothing pressed in the dialog reaches the game.
  runtime::ClearAllInput();
}

bool ModalSession::DrawFrame(ModalDialog& dialog, const DialogInput& input) {
  platform::GraphicsDevice* device = graphics::Device();
  if (device == nullptr) return false;
  // The font atlas is brought up to date before the frame starts.
  UpdateFontAtlas();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(float(width_), float(height_));
  // A fixed step of 1/60 second is used instead of the measured time.
  io.DeltaTime = 1.0f / 60.0f;
  ImGui::NewFrame();
  // The captured picture goes on the background draw list, behind every dialog window, in the
  // game's destination rectangle when a game window exists.
  if (game_picture_.valid()) {
    const platform::DeviceRect dest = graphics::GameWindow() != nullptr
                                          ? graphics::DestinationRect(width_, height_)
                                          : platform::DeviceRect{0, 0, width_, height_};
    ImGui::GetBackgroundDrawList()->AddImage(
        game_picture_.id(), ImVec2(float(dest.x), float(dest.y)),
        ImVec2(float(dest.x + dest.width), float(dest.y + dest.height)), ImVec2(0, 0),
        ImVec2(game_picture_.u, game_picture_.v));
  }
  // The closing frame is still rendered, but RunModal stops without presenting it.
  const bool open = dialog.Frame(input, width_, height_);
  ImGui::Render();
  device->SetViewport({0, 0, width_, height_, 0.0f, 1.0f});
  // Cleared to opaque black first, so anything outside the game picture is black.
  device->Clear(true, false, 0xFF000000, 1.0f);
  RenderDrawData(*ImGui::GetDrawData());
  return open;
}

void ModalSession::Present() {
  platform::GraphicsDevice* device = graphics::Device();
  if (device == nullptr) return;
  // The scene is ended for presenting and begun again, so the device is drawing-ready for the next
  // frame and for the game afterwards.
  device->EndScene();
  platform::PresentOptions options;
  options.fill_border = true;
  const platform::DeviceRect area{0, 0, width_, height_};
  device->Present(area, area, options);
  device->BeginScene();
}

void RunModal(ModalDialog& dialog) {
  ModalSession session;
  DialogInput input;
  DialogEvents events(input);
  for (;;) {
    events.NextFrame();
    platform::PumpInputEvents(events);
    if (!session.DrawFrame(dialog, input)) break;
    session.Present();
    // About 15 ms between frames keeps the loop near 60 frames a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
}

void DropWindowInput() {
  DroppedEvents dropped;
  // Pending window events are taken and discarded.
  platform::PumpInputEvents(dropped);
}

}  // namespace vendrel::dialogs
