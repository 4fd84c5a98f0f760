/*
 * Gives each ToolWindow a hidden SDL window and a Queue sink that appends input to that window's
 * queue_. Create registers the window in a static list, and ToolWindowQueue finds it there by SDL
 * window id, so the event pump sends its input to the queue instead of the game. TakeEvents later
 * replays the queue to the owner's sink in batches. Present copies a finished picture onto the
 * window surface in software. Each window holds one AcquireVideo from Create until its destructor.
 */
#include "platform/tool_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>

#include "platform/message_box.h"
#include "platform/window.h"

namespace vendrel::platform {

namespace {

// Input beyond this many waiting events is dropped (the owner has not
// looked for a long time, as while a modal dialog is open).
constexpr size_t kMaxQueuedEvents = 4096;

SDL_Window* Sdl(void* handle) { return static_cast<SDL_Window*>(handle); }

// Every live ToolWindow: Create adds it once it is set up, the destructor removes it.
std::vector<ToolWindow*>& OpenToolWindows() {
  static std::vector<ToolWindow*> windows;
  return windows;
}

}  // namespace

// Holds a reference to its owner's queue_; queue_ is declared before sink_, so it is built before
// the Queue and outlives it.
class ToolWindow::Queue final : public InputEventSink {
 public:
  explicit Queue(std::vector<QueuedEvent>& events) : events_(events) {}
  void KeyDown(int vk, int side_vk) override { Push(QueuedEvent::Kind::KeyDown, vk, side_vk); }
  void KeyUp(int vk, int side_vk) override { Push(QueuedEvent::Kind::KeyUp, vk, side_vk); }
  void Character(unsigned char c) override { Push(QueuedEvent::Kind::Character, c, 0); }
  void MouseButton(int button, bool down) override {
    Push(QueuedEvent::Kind::MouseButton, button, down ? 1 : 0);
  }
  void MouseMoved(int x, int y) override { Push(QueuedEvent::Kind::MouseMoved, x, y); }
  void Wheel(int steps) override { Push(QueuedEvent::Kind::Wheel, steps, 0); }
  void CloseRequested() override { Push(QueuedEvent::Kind::Close, 0, 0); }

 private:
  // Once kMaxQueuedEvents wait, every further event is dropped, releases and Close included, until
  // TakeEvents empties the queue.
  void Push(QueuedEvent::Kind kind, int a, int b) {
    if (events_.size() < kMaxQueuedEvents) events_.push_back({kind, a, b});
  }
  std::vector<QueuedEvent>& events_;
};

ToolWindow::ToolWindow() : sink_(std::make_unique<Queue>(queue_)) {}

std::unique_ptr<ToolWindow> ToolWindow::Create(const ToolWindowOptions& options,
                                               std::string* error) {
  // A headless run never acquires video, so nothing needs releasing here.
  if (IsHeadless()) {
    if (error) *error = "headless run";
    return nullptr;
  }
  // Every later failure in Create releases this acquisition; a finished window releases it in its
  // destructor.
  if (!AcquireVideo(error)) return nullptr;
  const std::string driver = VideoDriverName();
  // These drivers show nothing on screen, so a window there would be useless.
  if (driver == "offscreen" || driver == "dummy") {
    ReleaseVideo();
    if (error) *error = "no display server";
    return nullptr;
  }
  // The window surface must be plain memory sent to the display server: a
  // surface kept in an OpenGL texture would make a context of its own
  // current under the feet of the game's device.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Stays hidden until Present sets shown_ and shows it.
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (!options.border) flags |= SDL_WINDOW_BORDERLESS;
  const int x = options.centred ? int(SDL_WINDOWPOS_CENTERED) : options.x;
  const int y = options.centred ? int(SDL_WINDOWPOS_CENTERED) : options.y;
  // A size below 1 becomes 1, e.g. a width of 0 opens a window 1 pixel wide.
  SDL_Window* sdl = SDL_CreateWindow(options.caption.c_str(), x, y, std::max(options.width, 1),
                                     std::max(options.height, 1), flags);
  if (sdl == nullptr) {
    if (error) *error = SDL_GetError();
    ReleaseVideo();
    return nullptr;
  }
  std::unique_ptr<ToolWindow> window(new ToolWindow());
  window->window_ = sdl;
  window->window_id_ = SDL_GetWindowID(sdl);
  SDL_SetWindowMinimumSize(sdl, options.minimum_width, options.minimum_height);
  if (options.always_on_top) SDL_SetWindowAlwaysOnTop(sdl, SDL_TRUE);
  // Registered last, so ToolWindowQueue only finds fully set-up windows.
  OpenToolWindows().push_back(window.get());
  return window;
}

ToolWindow::~ToolWindow() {
  auto& windows = OpenToolWindows();
  // Unregistered before the SDL window goes, so no input is routed to a window being destroyed.
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
  SDL_DestroyWindow(Sdl(window_));
  ReleaseVideo();
}

void ToolWindow::Raise() { SDL_RaiseWindow(Sdl(window_)); }

int ToolWindow::ClientWidth() const {
  int width = 0, height = 0;
  SDL_GetWindowSize(Sdl(window_), &width, &height);
  // Never below 1, so callers can size pictures by it without checking for zero.
  return std::max(width, 1);
}

int ToolWindow::ClientHeight() const {
  int width = 0, height = 0;
  SDL_GetWindowSize(Sdl(window_), &width, &height);
  return std::max(height, 1);
}

void ToolWindow::Present(const uint32_t* pixels, int width, int height) {
  SDL_Window* window = Sdl(window_);
  if (!shown_) {
    SDL_ShowWindow(window);
    shown_ = true;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  // Wraps the caller's pixels without copying them, with rows of width × 4 bytes; they only need
  // to live until the blit below.
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(pixels), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
  // With no surface or no wrapper the picture is dropped without notice.
  if (surface == nullptr || picture == nullptr) {
    if (picture != nullptr) SDL_FreeSurface(picture);
    return;
  }
  // No blending, so the alpha byte is ignored and each pixel is copied as it is.
  SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
  // Unscaled at the top-left; whatever is larger than the window is clipped.
  SDL_BlitSurface(picture, nullptr, surface, nullptr);
  SDL_FreeSurface(picture);
  SDL_UpdateWindowSurface(window);
}

void ToolWindow::TakeEvents(InputEventSink& sink) {
  // Button codes are negated so that keys and buttons share one list, e.g. button 1 is kept as -1.
  std::vector<int> went_down;  // keys, and buttons as their negatives
  size_t taken = 0;
  for (; taken < queue_.size(); ++taken) {
    const QueuedEvent& event = queue_[taken];
    const bool button = event.kind == QueuedEvent::Kind::MouseButton;
    const bool release = event.kind == QueuedEvent::Kind::KeyUp || (button && event.b == 0);
    const int code = button ? -event.a : event.a;
    // E.g. with KeyDown A, KeyUp A, KeyDown B waiting, this call hands over KeyDown A and stops at
    // KeyUp A; the next call starts with KeyUp A and then KeyDown B.
    if (release && std::count(went_down.begin(), went_down.end(), code) > 0) break;
    if (event.kind == QueuedEvent::Kind::KeyDown || (button && event.b != 0))
      went_down.push_back(code);
    switch (event.kind) {
      case QueuedEvent::Kind::KeyDown: sink.KeyDown(event.a, event.b); break;
      case QueuedEvent::Kind::KeyUp: sink.KeyUp(event.a, event.b); break;
      case QueuedEvent::Kind::Character: sink.Character(static_cast<unsigned char>(event.a)); break;
      case QueuedEvent::Kind::MouseButton: sink.MouseButton(event.a, event.b != 0); break;
      case QueuedEvent::Kind::MouseMoved: sink.MouseMoved(event.a, event.b); break;
      case QueuedEvent::Kind::Wheel: sink.Wheel(event.a); break;
      case QueuedEvent::Kind::Close: sink.CloseRequested(); break;
    }
  }
  // Only the events handed over leave the queue.
  queue_.erase(queue_.begin(), queue_.begin() + std::ptrdiff_t(taken));
}

InputEventSink* ToolWindowQueue(uint32_t window_id) {
  // Id 0 belongs to events aimed at no window, which no tool window has.
  if (window_id == 0) return nullptr;
  for (ToolWindow* window : OpenToolWindows())
    if (window->window_id_ == window_id) return window->sink_.get();
  return nullptr;
}

}  // namespace vendrel::platform
