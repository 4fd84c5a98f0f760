/*
 * Turns ImGui's draw data into textured triangle lists on the game's graphics device, and manages
 * the device textures that dialogs draw with. RenderDrawData and RenderDrawDataInto bind a target
 * and put the device into the 2D blending states of SetDialogStates. Then, for each draw command,
 * they narrow the viewport and projection to its clip rectangle and draw its indexed vertices
 * expanded into plain triangles. The texture helpers create and refill textures, capture parts of
 * the back buffer and copy them back, flushing the device before each copy. After dialog drawing,
 * RestoreGameDrawing gives the game its own states and transforms back.
 */
#include "dialogs/dialog_renderer.h"

#include <imgui.h>

#include <algorithm>

#include "graphics/device.h"

namespace vendrel::dialogs {

namespace {

using platform::DeviceMatrix;
using platform::DeviceVertex;
using platform::GraphicsDevice;

// ImGui colours hold red in the low byte; the device wants 0xAARRGGBB.
uint32_t DeviceColorOf(ImU32 color) {
  // Keeps alpha and green in place and swaps the red and blue bytes: 0xFF0000FF, opaque red in
  // ImGui, becomes 0xFFFF0000.
  return (color & 0xFF00FF00u) | ((color & 0xFFu) << 16) | ((color >> 16) & 0xFFu);
}

// Maps the rectangle [clip] of ImGui's coordinates (pixel edges on whole
// numbers) onto a viewport of the same rectangle.
DeviceMatrix ClipProjection(float x, float y, float width, float height) {
  DeviceMatrix m;
  // Row-vector layout with the translation in row 3. A point px maps to 2 * (px - x) / width - 1,
  // so x goes to -1 and x + width goes to +1. The y axis is flipped, so y goes to +1 and y +
  // height goes to -1. For x = 10 and width = 100, px = 60 gives 0.
  m.m[0][0] = 2.0f / width;
  m.m[1][1] = -2.0f / height;
  m.m[2][2] = 1.0f;
  m.m[3][0] = -2.0f * x / width - 1.0f;
  m.m[3][1] = 2.0f * y / height + 1.0f;
  return m;
}

// Sets everything the dialog triangles rely on except the projection, which RenderDrawDataInto
// sets per command. That means straight alpha blending with no alpha test, depth, culling or fog,
// and textures filtered linearly, clamped at the edges and multiplied by the vertex colour.
void SetDialogStates(GraphicsDevice& device) {
  device.SetTransform(platform::TransformKind::World, DeviceMatrix());
  device.SetTransform(platform::TransformKind::View, DeviceMatrix());
  device.SetAlphaBlendEnable(true);
  device.SetBlendFactors(platform::BlendFactor::SrcAlpha, platform::BlendFactor::InvSrcAlpha);
  device.SetAlphaTest(false, platform::CompareFunc::Always, 0);
  device.SetDepthTest(false, false, platform::CompareFunc::Always);
  device.SetCullMode(platform::CullMode::None);
  device.SetFlatShading(false);
  device.SetFog(false, 0, 0.0f, 1.0f);
  device.SetTextureFilter(platform::TextureFilter::Linear);
  device.SetTextureAddress(platform::TextureAddress::Clamp);
  device.SetTextureOp(platform::TextureOp::Modulate);
}

}  // namespace

DialogTexture MakeDialogTexture(const uint32_t* pixels, int width, int height) {
  DialogTexture texture;
  GraphicsDevice* device = graphics::Device();
  if (device == nullptr || width <= 0 || height <= 0) return texture;
  int texture_width = width, texture_height = height;
  // Can change texture_width and texture_height to a size the device accepts; when it returns
  // false, the invalid texture is returned.
  if (!device->CheckTextureRequirements(texture_width, texture_height)) return texture;
  texture.handle = device->CreateTexture(texture_width, texture_height, false);
  if (!texture.valid()) return texture;
  // Only the picture's own width-by-height area is filled; the rest of a larger texture stays as
  // the device created it.
  device->UpdateTexture(texture.handle, 0, 0, width, height, pixels, width);
  texture.width = width;
  texture.height = height;
  // These are the picture's right and bottom texture coordinates: a 100 by 60 picture in a 128 by
  // 64 texture gives u = 0.78125 and v = 0.9375.
  texture.u = float(width) / float(texture_width);
  texture.v = float(height) / float(texture_height);
  return texture;
}

// Writes texture.width by texture.height pixels, so [pixels] must hold at least that many; an
// invalid texture makes this do nothing.
void UpdateDialogTexture(const DialogTexture& texture, const uint32_t* pixels) {
  GraphicsDevice* device = graphics::Device();
  if (device == nullptr || !texture.valid()) return;
  device->UpdateTexture(texture.handle, 0, 0, texture.width, texture.height, pixels,
                        texture.width);
}

DialogTexture CaptureBackBuffer(const platform::DeviceRect& rect) {
  DialogTexture texture;
  GraphicsDevice* device = graphics::Device();
  if (device == nullptr || rect.width <= 0 || rect.height <= 0) return texture;
  int texture_width = rect.width, texture_height = rect.height;
  if (!device->CheckTextureRequirements(texture_width, texture_height)) return texture;
  // Created as a render target (third argument true) so that the back buffer can be copied into
  // it.
  texture.handle = device->CreateTexture(texture_width, texture_height, true);
  if (!texture.valid()) return texture;
  // Flushing first makes drawing that is already queued reach the back buffer before the copy
  // reads it.
  device->Flush();
  device->CopyRect(platform::kBackBuffer, rect, texture.handle, 0, 0);
  texture.width = rect.width;
  texture.height = rect.height;
  texture.u = float(rect.width) / float(texture_width);
  texture.v = float(rect.height) / float(texture_height);
  return texture;
}

void RestoreBackBuffer(const DialogTexture& texture, int x, int y) {
  GraphicsDevice* device = graphics::Device();
  if (device == nullptr || !texture.valid()) return;
  // Flushes first so that drawing already queued happens before the copy, not on top of it
  // afterwards.
  device->Flush();
  device->CopyRect(texture.handle, {0, 0, texture.width, texture.height}, platform::kBackBuffer,
                   x, y);
}

void FreeDialogTexture(DialogTexture& texture) {
  GraphicsDevice* device = graphics::Device();
  if (device != nullptr && texture.valid()) device->ReleaseTexture(texture.handle);
  // Resets to an invalid default even when there is no device, so a second call releases nothing.
  texture = DialogTexture();
}

void RenderDrawData(const ImDrawData& data) {
  GraphicsDevice* device = graphics::Device();
  if (device == nullptr) return;
  RenderDrawDataInto(data, platform::kBackBuffer, device->BackBufferWidth(),
                     device->BackBufferHeight());
}

void RenderDrawDataInto(const ImDrawData& data, platform::TextureHandle target, int target_width,
                        int target_height) {
  GraphicsDevice* device = graphics::Device();
  if (device == nullptr) return;
  // Everything below draws into [target] until another render target is set; to draw the game
  // again afterwards, callers use RestoreGameDrawing.
  device->SetRenderTarget(target);
  SetDialogStates(*device);
  std::vector<DeviceVertex> triangles;
  for (int list_index = 0; list_index < data.CmdListsCount; ++list_index) {
    const ImDrawList& list = *data.CmdLists[list_index];
    for (const ImDrawCmd& command : list.CmdBuffer) {
      // Callback commands are skipped rather than called, and empty commands draw nothing.
      if (command.UserCallback != nullptr || command.ElemCount == 0) continue;
      // The clip rectangle is clamped to the target, so one lying wholly outside it ends up empty
      // and is skipped.
      const float left = std::max(command.ClipRect.x, 0.0f);
      const float top = std::max(command.ClipRect.y, 0.0f);
      const float right = std::min(command.ClipRect.z, float(target_width));
      const float bottom = std::min(command.ClipRect.w, float(target_height));
      if (right <= left || bottom <= top) continue;
      // The viewport does the clipping: it covers the clip rectangle, and
      // the projection maps the same rectangle onto it.
      const int x = int(left), y = int(top);
      // The left and top edges are truncated and the right and bottom edges rounded: a clip
      // rectangle from 10.4 to 100.6 gives x = 10 and width = 91.
      const int width = int(right + 0.5f) - x, height = int(bottom + 0.5f) - y;
      if (width <= 0 || height <= 0) continue;
      device->SetViewport({x, y, width, height, 0.0f, 1.0f});
      device->SetTransform(platform::TransformKind::Projection,
                           ClipProjection(float(x), float(y), float(width), float(height)));
      // The inverse of DialogTexture::id(): the ImTextureID carries the device handle as an
      // integer.
      const auto handle = static_cast<platform::TextureHandle>(
          reinterpret_cast<uintptr_t>(command.TextureId));
      device->SetTexture(handle);
      triangles.clear();
      // Each index becomes one vertex, so the list holds ElemCount vertices, which make ElemCount
      // / 3 triangles.
      triangles.reserve(command.ElemCount);
      for (unsigned int i = 0; i < command.ElemCount; ++i) {
        // VtxOffset and IdxOffset locate this command's part of the list's shared vertex and index
        // buffers.
        const ImDrawVert& source = list.VtxBuffer[int(command.VtxOffset +
                                                      list.IdxBuffer[int(command.IdxOffset + i)])];
        DeviceVertex vertex;
        vertex.x = source.pos.x;
        vertex.y = source.pos.y;
        // Any fixed depth would do here, since depth testing is off.
        vertex.z = 0.5f;
        vertex.color = DeviceColorOf(source.col);
        vertex.u = source.uv.x;
        vertex.v = source.uv.y;
        triangles.push_back(vertex);
      }
      device->DrawPrimitive(platform::PrimitiveType::TriangleList, int(triangles.size() / 3),
                            triangles.data());
    }
  }
  // Flushes before unbinding, so queued triangles are drawn with the textures they were given.
  device->Flush();
  device->SetTexture(platform::kNoTexture);
}

void RestoreGameDrawing(const graphics::ViewState& view) {
  graphics::ResendRenderState();
  graphics::RestoreViewState(view);
  // SetDialogStates put its own world matrix on the device; reading the game's kept world matrix
  // and setting it again sends the game's matrix back.
  const platform::DeviceMatrix world = graphics::WorldMatrix();
  graphics::SetWorldMatrix(world);
}

}  // namespace vendrel::dialogs
