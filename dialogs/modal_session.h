// Runner-owned windows shown over the game: while one is open the game
// waits, the game window shows the game's last picture with the window
// drawn over it by Dear ImGui, and the window system's input goes to the
// window instead of the game. When it closes, the picture and drawing
// states of the game are put back and every key and button is cleared,
// so that nothing pressed in the window reaches the game.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "dialogs/dialog_renderer.h"
#include "platform/input_events.h"

struct ImGuiContext;

namespace vendrel::dialogs {

// The input of one frame of a dialog, besides what ImGui reads itself.
struct DialogInput {
  struct KeyPress {
    int vk = 0;  // Windows virtual-key code
    bool ctrl = false;
  };
  std::vector<KeyPress> keys;             // keys that went down
  std::vector<unsigned char> characters;  // typed Windows-1252 characters
  bool mouse_pressed = false;             // a button went down
  bool close_requested = false;           // the window's close button
};

// A window that runs frame by frame until it closes.
class ModalDialog {
 public:
  virtual ~ModalDialog() = default;
  // Builds this frame's ImGui windows for a client area of [width] by
  // [height] pixels; false once the dialog has closed.
  virtual bool Frame(const DialogInput& input, int width, int height) = 0;
};

// Whether a person can answer: a game window with its drawing device, not
// headless, and no input script.
bool CanShowDialogs();

// A Dear ImGui context set up as the dialogs' own (keys as Windows
// virtual-key codes, the same look), drawing with the dialogs' font atlas,
// for a runner window other than the game window; the current context
// stays as it was.
ImGuiContext* CreateDialogContext();

// Hands the window system's input to the current ImGui context and to the
// dialog's [input], frame by frame. ImGui looks at the mouse buttons once
// a frame, so a button pressed and released within one frame (a quick
// click, a touchpad's tap) is held down until the next frame starts: the
// click is seen.
class DialogEvents final : public platform::InputEventSink {
 public:
  explicit DialogEvents(DialogInput& input) : input_(input) {}
  // Starts the input of a new frame: [input] emptied, the buttons released
  // during the last frame let go.
  void NextFrame();

  void KeyDown(int vk, int side_vk) override;
  void KeyUp(int vk, int side_vk) override;
  void Character(unsigned char c) override;
  void MouseButton(int button, bool down) override;
  void MouseMoved(int x, int y) override;
  void Wheel(int steps) override;
  void CloseRequested() override;

 private:
  static constexpr size_t kButtons = 3;
  DialogInput& input_;
  std::array<bool, kButtons> pressed_this_frame_{};
  std::array<bool, kButtons> release_pending_{};
};

class ModalSession {
 public:
  // Keeps the game's picture and opens ImGui's frame cycle on the device.
  ModalSession();
  // Puts back the game's picture and drawing states; clears the input.
  ~ModalSession();
  ModalSession(const ModalSession&) = delete;
  ModalSession& operator=(const ModalSession&) = delete;

  // Draws one frame, the game's picture and [dialog] over it, into the
  // back buffer with [input]; false when the dialog has closed.
  bool DrawFrame(ModalDialog& dialog, const DialogInput& input);
  // Shows the drawn frame in the game window.
  void Present();
  // The size of the area dialogs are drawn in: the game window's client
  // area (the drawing region without a window), cut to the back buffer.
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  DialogTexture game_picture_;
  graphics::ViewState game_view_;
  int width_ = 0;
  int height_ = 0;
};

// Runs [dialog] until it closes, taking the window system's input.
void RunModal(ModalDialog& dialog);

// Takes the window system's pending events and drops them: the game
// window stays responsive while a window of another program (the
// desktop's chooser) asks the person.
void DropWindowInput();

}  // namespace vendrel::dialogs
