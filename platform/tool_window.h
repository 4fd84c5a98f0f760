// A window of the runner's own beside the game window (the debug window,
// the game information when it does not stop the game): drawn in software from finished pictures,
// so that it never touches the game's OpenGL context. The input aimed at
// it never reaches the game: PumpInputEvents queues it here until the
// window's owner takes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/input_events.h"

namespace vendrel::platform {

struct ToolWindowOptions {
  std::string caption;  // UTF-8
  int x = 10;           // screen position of the client area
  int y = 10;
  bool centred = false;  // centred on the screen instead of at x, y
  int width = 480;      // client size
  int height = 360;
  int minimum_width = 200;
  int minimum_height = 150;
  bool always_on_top = false;
  bool border = true;  // a frame and caption from the window manager
  bool resizable = true;
};

class ToolWindow {
 public:
  // Opens the window, hidden until the first Present. Gives nullptr, with
  // the reason in [error], without a real display (headless, in memory).
  static std::unique_ptr<ToolWindow> Create(const ToolWindowOptions& options, std::string* error);
  ~ToolWindow();
  ToolWindow(const ToolWindow&) = delete;
  ToolWindow& operator=(const ToolWindow&) = delete;

  // Brings the window to the front and gives it the input focus.
  void Raise();

  // Client size in pixels, as the user left it.
  int ClientWidth() const;
  int ClientHeight() const;

  // Shows [pixels]: [width] by [height] words 0xAARRGGBB (alpha ignored),
  // rows from the top, at the top-left of the client area.
  void Present(const uint32_t* pixels, int width, int height);

  // Hands the input that reached the window since the last call to [sink],
  // in order. The batch ends before a key or button goes up that went down
  // in it, so that whoever draws a frame per batch sees it down; the rest
  // waits for the next call.
  void TakeEvents(InputEventSink& sink);
  // Whether input waits to be taken.
  bool HasEvents() const { return !queue_.empty(); }

  // One input event as the queue keeps it.
  struct QueuedEvent {
    enum class Kind { KeyDown, KeyUp, Character, MouseButton, MouseMoved, Wheel, Close };
    Kind kind;
    int a = 0;
    int b = 0;
  };

 private:
  friend InputEventSink* ToolWindowQueue(uint32_t window_id);
  class Queue;
  ToolWindow();

  void* window_ = nullptr;  // SDL_Window
  uint32_t window_id_ = 0;
  bool shown_ = false;
  std::vector<QueuedEvent> queue_;
  std::unique_ptr<Queue> sink_;
};

// For PumpInputEvents: the queue of the open tool window with SDL window id
// [window_id], or null when no tool window has that id.
InputEventSink* ToolWindowQueue(uint32_t window_id);

}  // namespace vendrel::platform
