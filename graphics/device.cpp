/*
 * Holds the game's one drawing device and the settings mirrored onto it. All of this lives in a
 * single function-local DeviceState: the device, its window, the drawing region's size, the render
 * settings and the matrices last sent. Setters store a setting and then send it only if a device
 * exists, so SendRenderState (on install, on reset or through ResendRenderState) can replay every
 * stored setting in a fixed order. Presenting copies the drawing region to the layout's
 * destination in the window, either at once or in the 80 steps of a transition. The colour helpers
 * convert between game colours (red low) and device colours (0xAARRGGBB).
 */
#include "graphics/device.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/bmp.h"
#include "graphics/game_window.h"
#include "graphics/matrix.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "platform/deferred_graphics_device.h"
#include "platform/gl_device.h"
#include "platform/message_box.h"
#include "platform/screenshot.h"
#include "platform/window.h"

namespace vendrel::graphics {

namespace {

using platform::DeviceRect;
using platform::GraphicsDevice;

struct DeviceState {
  std::unique_ptr<GraphicsDevice> device;
  platform::Window* window = nullptr;
  // The drawing region is kept between 1 and the back buffer's size by InstallDevice and
  // SetDeviceSize.
  int width = 0;  // the drawing region on the back buffer
  int height = 0;
  RenderSettings settings;
  // These copies exist so CurrentViewState can report the matrices without reading them back from
  // the device.
  Matrix view, projection, world;  // as last sent
  std::function<PresentationLayout()> layout_provider;
};

DeviceState& State() {
  // A function-local static, created on first use.
  static DeviceState state;
  return state;
}

// nearbyint follows the current rounding mode; in the default mode halves go to even, so 2.5 gives
// 2.
int RoundInt(double value) { return int(std::nearbyint(value)); }

void StartupFailure(const char* message) {
  platform::ShowMessageBox("Vendrel", message, platform::MessageIcon::Error, {"OK"}, 0, true);
}

void SendFog() {
  DeviceState& s = State();
  if (!s.device) return;
  // The stored setting itself is switched off when the device lacks fog, so Settings() reports fog
  // as off from then on.
  if (s.settings.fog && !s.device->SupportsFog()) s.settings.fog = false;
  if (!s.settings.fog) {
    s.device->SetFog(false, 0, 0.0f, 1.0f);
    return;
  }
  s.device->SetFog(true, DeviceColor(s.settings.fog_color, 1.0), float(s.settings.fog_start),
                   float(s.settings.fog_end));
}

void SendHiddenSurfaceRemoval() {
  DeviceState& s = State();
  if (!s.device) return;
  // Depth and alpha tests run only when both 3D mode and hidden surface removal are on. The alpha
  // test rejects pixels whose alpha is 0.
  if (s.settings.mode_3d && s.settings.hidden_surface_removal) {
    s.device->SetDepthTest(true, true, platform::CompareFunc::LessEqual);
    s.device->SetAlphaTest(true, platform::CompareFunc::Greater, 0);
  } else {
    s.device->SetDepthTest(false, true, platform::CompareFunc::LessEqual);
    s.device->SetAlphaTest(false, platform::CompareFunc::Greater, 0);
  }
}

// Sends the whole render state record, in the fixed order.
void SendRenderState() {
  DeviceState& s = State();
  if (!s.device) return;
  const RenderSettings& r = s.settings;
  // Alpha blending is switched on unconditionally; only the blend factors vary.
  s.device->SetAlphaBlendEnable(true);
  s.device->SetCullMode(r.culling ? platform::CullMode::CounterClockwise
                                  : platform::CullMode::None);
  s.device->SetBlendFactors(platform::BlendFactor(r.blend_source),
                            platform::BlendFactor(r.blend_destination));
  s.device->SetLighting(r.lighting);
  // Shading on means smooth shading, so the device's flat-shading flag is its negation.
  s.device->SetFlatShading(!r.shading);
  SendHiddenSurfaceRemoval();
  SendFog();
  s.device->SetTextureFilter(r.interpolation ? platform::TextureFilter::Linear
                                             : platform::TextureFilter::Point);
  s.device->SetTextureOp(r.blending ? platform::TextureOp::Modulate
                                    : platform::TextureOp::SelectTexture);
  s.device->SetTextureAddress(r.repeat ? platform::TextureAddress::Wrap
                                       : platform::TextureAddress::Clamp);
}

void ClearToBlack() {
  DeviceState& s = State();
  // Clears the whole back buffer, not just the current viewport, then puts the viewport back. It
  // relies on the device existing, which its callers ensure.
  platform::DeviceViewport saved = s.device->Viewport();
  s.device->SetViewport({0, 0, s.device->BackBufferWidth(), s.device->BackBufferHeight()});
  // Colour 0 with alpha 0 clears to transparent black.
  s.device->Clear(true, false, 0, 0.0f);
  s.device->SetViewport(saved);
}

bool PresentRegion(const DeviceRect& source, const DeviceRect& dest, bool fill_border,
                   bool wait) {
  DeviceState& s = State();
  platform::PresentOptions options;
  options.fill_border = fill_border;
  options.border = CurrentPresentationLayout().border;
  options.wait_for_vertical_blank = wait;
  return s.device->Present(source, dest, options);
}

}  // namespace

bool CreateDevice(platform::Window& window, int wanted_width, int wanted_height,
                  bool synchronization) {
  platform::DisplayMode mode = CurrentDisplayMode();
  // A mode of 0 bits per pixel passes this check; only other depths besides 16 and 32 are refused.
  if (mode.bits_per_pixel != 0 && mode.bits_per_pixel != 16 && mode.bits_per_pixel != 32) {
    StartupFailure(
        "This program requires 16-bit (High Color) or 32-bit (Full Color) mode. Please change "
        "this in your display properties and run again.");
    return false;
  }
  if (mode.width <= 0 || mode.height <= 0) {
    StartupFailure("Failed to retrieve display mode.");
    return false;
  }
  std::string error;
  std::unique_ptr<GraphicsDevice> device;
  if (window.OpenGlCapable()) {
    device = platform::CreateGlDevice(window, mode.width, mode.height, &error);
  } else {
    // A window made without OpenGL: the renderer starts when pixels are
    // first needed.
    device = std::make_unique<platform::DeferredGraphicsDevice>(
        mode.width, mode.height, platform::kSoftwareMaxTextureSize,
        [&window](int width, int height, std::string* reason) -> std::unique_ptr<GraphicsDevice> {
          if (!window.MakeOpenGlCapable(reason)) return nullptr;
          return platform::CreateGlDevice(window, width, height, reason);
        });
  }
  if (!device) {
    // rfind with start position 0 tests whether the error text begins with "the back buffer".
    if (error.rfind("the back buffer", 0) == 0) {
      StartupFailure(
          "Failed to initialize drawing surfaces. Please check that you graphics card meets the "
          "minimum requirements and that your drivers are up-to-date. If you graphics card has "
          "little memory, try switching your computer to a lower resolution.");
    } else {
      StartupFailure(
          "Failed to initialize Direct3D. Old graphics cards do not support this. Also make "
          "sure version 8.0 or later of DirectX is installed on your machine.");
    }
    return false;
  }
  // The window is recorded after InstallDevice, because InstallDevice calls DestroyDevice, which
  // clears it.
  InstallDevice(std::move(device), wanted_width, wanted_height, synchronization);
  State().window = &window;
  return true;
}

void InstallDevice(std::unique_ptr<GraphicsDevice> device, int wanted_width, int wanted_height,
                   bool synchronization) {
  // Destroying the old device first frees its surfaces and textures before the new device takes
  // its place.
  DestroyDevice();
  DeviceState& s = State();
  s.device = std::move(device);
  // A wanted width of 2000 on a 1920-wide back buffer gives 1920, and a width of 0 gives 1.
  s.width = std::clamp(wanted_width, 1, s.device->BackBufferWidth());
  s.height = std::clamp(wanted_height, 1, s.device->BackBufferHeight());
  s.settings.synchronization = synchronization;
  s.world = Matrix();
  s.device->SetPresentedArea({0, 0, s.width, s.height});
  ClearToBlack();
  SetViewport(0, 0, s.width, s.height);
  SetViewTransform(0, 0, s.width, s.height, 0);
  // The texture table is emptied because its textures belonged to the previous device.
  EmptyTextureTable();
  SendRenderState();
}

void DestroyDevice() {
  DeviceState& s = State();
  if (!s.device) return;
  FreeAllSurfaces();
  EmptyTextureTable();
  s.device.reset();
  s.window = nullptr;
}

GraphicsDevice* Device() { return State().device.get(); }

platform::Window* DeviceWindow() { return State().window; }

bool ResetDevice() {
  DeviceState& s = State();
  if (!s.device) return false;
  // Without a window, the back buffer's current size is kept. With a window, the display mode's
  // size is used.
  int width = s.device->BackBufferWidth(), height = s.device->BackBufferHeight();
  if (s.window != nullptr) {
    platform::DisplayMode mode = CurrentDisplayMode();
    if (mode.width <= 0 || mode.height <= 0) return false;
    width = mode.width;
    height = mode.height;
  }
  // Surfaces are freed and the viewport saved before the reset. The viewport and all render
  // settings are sent again after it, so the reset device carries the game's settings.
  FreeAllSurfaces();
  platform::DeviceViewport viewport = s.device->Viewport();
  if (!s.device->Reset(width, height)) return false;
  ClearToBlack();
  s.device->SetViewport(viewport);
  SendRenderState();
  return true;
}

int DeviceWidth() { return State().width; }
int DeviceHeight() { return State().height; }

int ScreenWidth() {
  GraphicsDevice* device = Device();
  return device ? device->BackBufferWidth() : 0;
}

int ScreenHeight() {
  GraphicsDevice* device = Device();
  return device ? device->BackBufferHeight() : 0;
}

void SetDeviceSize(int width, int height) {
  DeviceState& s = State();
  if (!s.device) return;
  width = std::clamp(width, 1, ScreenWidth());
  height = std::clamp(height, 1, ScreenHeight());
  // When the size does not change, the viewport and view transform are left untouched.
  if (width == s.width && height == s.height) return;
  s.width = width;
  s.height = height;
  s.device->SetPresentedArea({0, 0, width, height});
  SetViewport(0, 0, width, height);
  SetViewTransform(0, 0, width, height, 0);
}

void SetViewport(int x, int y, int width, int height) {
  if (GraphicsDevice* device = Device()) device->SetViewport({x, y, width, height, 0.0f, 1.0f});
}

void SetViewTransform(double x, double y, double width, double height, double angle) {
  const RenderSettings& r = State().settings;
  SetViewTransformAs(x, y, width, height, angle, r.mode_3d && r.perspective);
}

void SetViewTransformAs(double x, double y, double width, double height, double angle,
                        bool perspective) {
  if (Device() == nullptr) return;
  // The angle is in degrees and negated. For example, 90 gives a = -pi/2 and the up vector (-1, 0,
  // 0).
  double a = -angle * std::numbers::pi / 180.0;
  Vec3 up{std::sin(a), std::cos(a), 0};
  Vec3 centre{x + width / 2, y + height / 2, 0};
  Matrix view, projection;
  if (perspective) {
    view = MatrixLookAtLH({centre.x, centre.y, -width}, centre, up);
    // Negative like the flat camera's height, so that y grows downwards
    // here too instead of the room showing upside down.
    projection = MatrixPerspectiveLH(1.0, -height / width, 1.0, 32000.0);
  } else {
    // The flat camera sits 16000 in front of the centre, so with near 1 and far 32000 it sees
    // depths from about -15999 to 16000.
    view = MatrixLookAtLH({centre.x, centre.y, -16000.0}, centre, up);
    // The negative height flips the y axis, so y grows downwards as in the room.
    projection = MatrixOrthoLH(width, -height, 1.0, 32000.0);
  }
  SetViewMatrices(view, projection);
}

void SetViewMatrices(const platform::DeviceMatrix& view, const platform::DeviceMatrix& projection) {
  DeviceState& s = State();
  if (!s.device) return;
  s.view = view;
  s.projection = projection;
  s.device->SetTransform(platform::TransformKind::View, view);
  s.device->SetTransform(platform::TransformKind::Projection, projection);
}

void SetWorldMatrix(const platform::DeviceMatrix& world) {
  DeviceState& s = State();
  if (!s.device) return;
  s.world = world;
  s.device->SetTransform(platform::TransformKind::World, world);
}

const platform::DeviceMatrix& WorldMatrix() { return State().world; }

ViewState CurrentViewState() {
  DeviceState& s = State();
  ViewState state;
  if (s.device) state.viewport = s.device->Viewport();
  state.view = s.view;
  state.projection = s.projection;
  return state;
}

void RestoreViewState(const ViewState& state) {
  DeviceState& s = State();
  if (!s.device) return;
  s.device->SetViewport(state.viewport);
  SetViewMatrices(state.view, state.projection);
}

void SetPresentationLayoutProvider(std::function<PresentationLayout()> provider) {
  State().layout_provider = std::move(provider);
}

PresentationLayout CurrentPresentationLayout() {
  DeviceState& s = State();
  // Without a provider, the destination is the drawing region itself at the window's origin.
  if (s.layout_provider) return s.layout_provider();
  PresentationLayout layout;
  layout.dest = {0, 0, s.width, s.height};
  return layout;
}

void ResendRenderState() { SendRenderState(); }

void BeginScene() {
  if (GraphicsDevice* device = Device()) device->BeginScene();
}

void EndFrameAndPresent() {
  DeviceState& s = State();
  if (!s.device) return;
  s.device->EndScene();
  PresentationLayout layout = CurrentPresentationLayout();
  if (!PresentRegion({0, 0, s.width, s.height}, layout.dest, true,
                     s.settings.synchronization)) {
    // A failed present resets the device.
    ResetDevice();
  }
}

void Refresh() {
  DeviceState& s = State();
  if (!s.device) return;
  PresentationLayout layout = CurrentPresentationLayout();
  PresentRegion({0, 0, s.width, s.height}, layout.dest, true, s.settings.synchronization);
}

void WaitForVerticalBlank() {
  if (GraphicsDevice* device = Device()) device->WaitForVerticalBlank();
}

TransitionStep TransitionFractions(int kind, int i) {
  // a grows from 1/80 to 1 and v shrinks from 79/80 to 0, so step 80 covers the whole region for
  // every kind.
  double a = i / 80.0, v = (80 - i) / 80.0;
  TransitionStep t{{0, 0, 1, 1}, {0, 0, 1, 1}};
  auto both = [&t](double l, double top, double r, double b) {
    t.source[0] = t.dest[0] = l;
    t.source[1] = t.dest[1] = top;
    t.source[2] = t.dest[2] = r;
    t.source[3] = t.dest[3] = b;
  };
  // Interlaced kinds: the span of steps 1..39, then a growing block.
  auto interlaced_forward = [i](double& low, double& high) {
    // For example, step 10 gives the strip 19/80..20/80, step 40 an empty span at 0, step 60 the
    // block 0..40/80, and step 80 the whole span 0..1.
    if (i < 40) {
      low = (2 * i - 1) / 80.0;
      high = 2 * i / 80.0;
    } else {
      low = 0;
      high = (2 * i - 80) / 80.0;
    }
  };
  auto interlaced_backward = [i](double& low, double& high) {
    // For example, step 10 gives 61/80..62/80, step 60 gives 40/80..1, and step 80 gives 0..1.
    if (i < 40) {
      low = (81 - 2 * i) / 80.0;
      high = (82 - 2 * i) / 80.0;
    } else {
      low = (160 - 2 * i) / 80.0;
      high = 1;
    }
  };
  double low = 0, high = 1;
  switch (kind) {
    case 1: both(0, 0, a, 1); break;
    case 2: both(v, 0, 1, 1); break;
    case 3: both(0, 0, 1, a); break;
    case 4: both(0, v, 1, 1); break;
    // A square grows from the centre by 1/160 per side each step: step 40 gives 0.25..0.75.
    case 5: both(0.5 - i / 160.0, 0.5 - i / 160.0, 0.5 + i / 160.0, 0.5 + i / 160.0); break;
    case 6:
      // In kinds 6 to 9 the source and destination differ, so the picture slides in. For kind 6 at
      // step 40, the right half of the drawing region is shown in the left half of the window.
      t = {{v, 0, 1, 1}, {0, 0, a, 1}};
      break;
    case 7:
      t = {{0, 0, a, 1}, {v, 0, 1, 1}};
      break;
    case 8:
      t = {{0, v, 1, 1}, {0, 0, 1, a}};
      break;
    case 9:
      t = {{0, 0, 1, a}, {0, v, 1, 1}};
      break;
    case 10:
      interlaced_forward(low, high);
      both(low, 0, high, 1);
      break;
    case 11:
      interlaced_backward(low, high);
      both(low, 0, high, 1);
      break;
    case 12:
      interlaced_forward(low, high);
      both(0, low, 1, high);
      break;
    case 13:
      interlaced_backward(low, high);
      both(0, low, 1, high);
      break;
    default: break;
  }
  return t;
}

void PresentWithTransition(int kind) {
  DeviceState& s = State();
  if (!s.device) return;
  // Kinds outside 1..13, including 0, present at once with no transition.
  if (kind < 1 || kind > 13) {
    EndFrameAndPresent();
    return;
  }
  // The scene ends once. Then each of the 80 steps waits for a vertical blank, so at 60 Hz the
  // transition takes about 1.3 seconds.
  s.device->EndScene();
  DeviceRect d = CurrentPresentationLayout().dest;
  for (int i = 1; i <= 80; ++i) {
    TransitionStep t = TransitionFractions(kind, i);
    int sl = RoundInt(t.source[0] * s.width), st = RoundInt(t.source[1] * s.height);
    int sr = RoundInt(t.source[2] * s.width), sb = RoundInt(t.source[3] * s.height);
    // Destination edges are fractions of the layout's destination rectangle, offset by its
    // position.
    int dl = d.x + RoundInt(t.dest[0] * d.width), dt = d.y + RoundInt(t.dest[1] * d.height);
    int dr = d.x + RoundInt(t.dest[2] * d.width), db = d.y + RoundInt(t.dest[3] * d.height);
    // Each step shows one more part over what the window already shows;
    // failures are ignored.
    PresentRegion({sl, st, sr - sl, sb - st}, {dl, dt, dr - dl, db - dt}, false, true);
  }
  // A final full present fills the border and shows the whole region, whatever the steps left out.
  PresentRegion({0, 0, s.width, s.height}, d, true, true);
}

runner::CBitmap32 Capture(int x, int y, int width, int height) {
  runner::CBitmap32 bitmap;
  DeviceState& s = State();
  if (!s.device) return bitmap;
  x = std::max(x, 0);
  y = std::max(y, 0);
  // The rectangle's right and bottom edges are cut to the drawing region. A rectangle left with no
  // area gives an empty bitmap.
  width = std::min(width, s.width - x);
  height = std::min(height, s.height - y);
  if (width <= 0 || height <= 0) return bitmap;
  std::vector<uint32_t> pixels;
  // Pixels are read from the back buffer.
  if (!s.device->ReadPixels(platform::kBackBuffer, {x, y, width, height}, pixels)) return bitmap;
  bitmap.width = width;
  bitmap.height = height;
  bitmap.pixels = std::move(pixels);
  return bitmap;
}

bool SaveScreen(const std::string& path, int x, int y, int width, int height) {
  runner::CBitmap32 bitmap = Capture(x, y, width, height);
  if (bitmap.Empty()) return false;
  return WriteBmpFile(path, bitmap);
}

bool SaveScreenshot(const std::string& path, std::string* error) {
  DeviceState& s = State();
  if (!s.device) {
    if (error) *error = "no drawing device";
    return false;
  }
  runner::CBitmap32 bitmap = Capture(0, 0, s.width, s.height);
  return platform::WriteScreenshotPng(path, bitmap.width, bitmap.height, bitmap.pixels, error);
}

const RenderSettings& Settings() { return State().settings; }

void SetTextureInterpolation(bool on) {
  State().settings.interpolation = on;
  if (GraphicsDevice* device = Device()) {
    device->SetTextureFilter(on ? platform::TextureFilter::Linear : platform::TextureFilter::Point);
  }
}

void SetTextureBlending(bool on) {
  State().settings.blending = on;
  if (GraphicsDevice* device = Device()) {
    device->SetTextureOp(on ? platform::TextureOp::Modulate : platform::TextureOp::SelectTexture);
  }
}

void SetTextureRepeat(bool on) {
  State().settings.repeat = on;
  if (GraphicsDevice* device = Device()) {
    device->SetTextureAddress(on ? platform::TextureAddress::Wrap
                                 : platform::TextureAddress::Clamp);
  }
}

// Only stored: each present reads it.
void SetSynchronization(bool on) { State().settings.synchronization = on; }

void SetHiddenSurfaceRemoval(bool on) {
  State().settings.hidden_surface_removal = on;
  SendHiddenSurfaceRemoval();
}

// Only stored: the next SetViewTransform uses it.
void SetPerspective(bool on) { State().settings.perspective = on; }

void SetLighting(bool on) {
  State().settings.lighting = on;
  if (GraphicsDevice* device = Device()) device->SetLighting(on);
}

void SetShading(bool on) {
  State().settings.shading = on;
  if (GraphicsDevice* device = Device()) device->SetFlatShading(!on);
}

void SetFog(bool enable, int32_t color, double start, double end) {
  RenderSettings& r = State().settings;
  r.fog = enable;
  r.fog_color = color;
  r.fog_start = start;
  r.fog_end = end;
  SendFog();
}

void SetBlendMode(int kind) {
  // Any other kind, including 0, gives the pair (5, 6).
  switch (kind) {
    case 1: SetBlendModeExt(5, 2); break;
    case 2: SetBlendModeExt(5, 4); break;
    case 3: SetBlendModeExt(1, 4); break;
    default: SetBlendModeExt(5, 6); break;
  }
}

void SetBlendModeExt(int source, int destination) {
  // Numbers that are no blend factor would make the device refuse every
  // later draw; they are ignored.
  if (!platform::IsBlendFactor(source) || !platform::IsBlendFactor(destination)) return;
  RenderSettings& r = State().settings;
  r.blend_source = source;
  r.blend_destination = destination;
  if (GraphicsDevice* device = Device()) {
    device->SetBlendFactors(platform::BlendFactor(source), platform::BlendFactor(destination));
  }
}

void SetCulling(bool on) {
  State().settings.culling = on;
  if (GraphicsDevice* device = Device()) {
    device->SetCullMode(on ? platform::CullMode::CounterClockwise : platform::CullMode::None);
  }
}

void Set3DMode(bool on) {
  RenderSettings& r = State().settings;
  // Switching 3D mode also sets perspective to match. Nothing is sent if the mode does not change.
  if (r.mode_3d == on) return;
  // The back buffer always has its depth buffer, so unlike a device that
  // must be reset to gain one, switching loses no surfaces.
  r.mode_3d = on;
  r.perspective = on;
  SendHiddenSurfaceRemoval();
}

uint8_t AlphaByte(double alpha) {
  if (std::isnan(alpha)) return 0;
  // Alpha 0.5 gives nearbyint(127.5) = 128. NaN and values outside 0..1 give 0 or the clamped end.
  return uint8_t(std::nearbyint(std::clamp(alpha * 255.0, 0.0, 255.0)));
}

uint32_t DeviceColor(int64_t color, double alpha) {
  // Red moves from the game's low byte to bits 16..23. Game red (0x0000FF) with alpha 1 becomes
  // 0xFFFF0000.
  uint32_t c = uint32_t(color);
  uint32_t red = c & 0xFF, green = (c >> 8) & 0xFF, blue = (c >> 16) & 0xFF;
  return (uint32_t(AlphaByte(alpha)) << 24) | (red << 16) | (green << 8) | blue;
}

uint32_t DeviceColorWithAlpha(uint32_t device_color, double alpha) {
  return (device_color & 0x00FFFFFF) | (uint32_t(AlphaByte(alpha)) << 24);
}

int32_t GameColor(uint32_t device_color) {
  uint32_t red = (device_color >> 16) & 0xFF, green = (device_color >> 8) & 0xFF,
           blue = device_color & 0xFF;
  // The inverse of DeviceColor, with the alpha byte dropped.
  return int32_t(red | (green << 8) | (blue << 16));
}

}  // namespace vendrel::graphics
