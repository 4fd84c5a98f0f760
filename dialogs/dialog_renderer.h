// Draws Dear ImGui's draw lists through the game's drawing device, and
// keeps the textures dialogs show (the font atlas, pictures, the game's
// last frame under the dialog) as device textures named by ImTextureID.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/device.h"
#include "platform/graphics_device.h"

struct ImDrawData;

namespace vendrel::dialogs {

// A picture on the device for dialogs; [id] goes into ImGui as its
// ImTextureID. The texture may be larger than the picture (the device
// wants powers of two): [u] and [v] are the picture's right and bottom
// texture coordinates.
struct DialogTexture {
  platform::TextureHandle handle = platform::kNoTexture;
  int width = 0;
  int height = 0;
  float u = 1.0f;
  float v = 1.0f;

  void* id() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(handle)); }
  bool valid() const { return handle != platform::kNoTexture; }
};

// Uploads [width] by [height] pixels (0xAARRGGBB rows from the top); an
// invalid texture when there is no device or the size cannot be held.
DialogTexture MakeDialogTexture(const uint32_t* pixels, int width, int height);
// Replaces the whole picture of [texture] with as many pixels as it holds.
void UpdateDialogTexture(const DialogTexture& texture, const uint32_t* pixels);
// A render-target texture holding a copy of [rect] of the back buffer.
DialogTexture CaptureBackBuffer(const platform::DeviceRect& rect);
// Copies a captured picture back to ([x], [y]) of the back buffer.
void RestoreBackBuffer(const DialogTexture& texture, int x, int y);
void FreeDialogTexture(DialogTexture& texture);

// Draws [data] into the back buffer, clipped as ImGui asks, with the
// device states dialogs need (the view transform among them).
void RenderDrawData(const ImDrawData& data);
// The same into the render-target texture [target] of [width] by [height]
// pixels, for a runner window other than the game window.
void RenderDrawDataInto(const ImDrawData& data, platform::TextureHandle target, int width,
                        int height);
// The render states and world transform of the game again, and the
// viewport and view transforms [view] it had before the dialog.
void RestoreGameDrawing(const graphics::ViewState& view);

}  // namespace vendrel::dialogs
