// A drawing device that starts without a back end and makes one (through a
// factory: an OpenGL context, in practice) only when something needs real
// pixels: reading them back, copying between targets, drawing into a
// render target, or more work kept than is worth keeping. Until then it
// keeps what decides the pixels of the back buffer: the states, the
// textures with their pixels, and the clears and draws since the last
// clear of the whole presented area; when the back end starts, all of it
// is sent there, so reads give what drawing all along would have given.
// A run that never needs pixels (a headless run that takes no screenshot
// and reads none back) never loads the renderer at all.
//
// Texture handles are this device's own; once the back end runs they are
// translated to its handles.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics_device.h"

namespace vendrel::platform {

class DeferredGraphicsDevice final : public GraphicsDevice {
 public:
  // Makes the back end with a back buffer of the given size; nullptr, with
  // the reason in [error], when it cannot.
  using Factory =
      std::function<std::unique_ptr<GraphicsDevice>(int width, int height, std::string* error)>;

  // [max_texture_size]: the largest texture side the back end will take.
  DeferredGraphicsDevice(int width, int height, int max_texture_size, Factory factory);
  ~DeferredGraphicsDevice() override;

  // Whether the back end runs.
  bool Started() const { return real_ != nullptr; }

  int BackBufferWidth() const override { return width_; }
  int BackBufferHeight() const override { return height_; }
  bool Reset(int width, int height) override;
  void BeginScene() override;
  void EndScene() override;
  bool Present(const DeviceRect& source, const DeviceRect& dest,
               const PresentOptions& options) override;
  void WaitForVerticalBlank() override;
  void Clear(bool target, bool zbuffer, uint32_t color, float z) override;
  void SetPresentedArea(const DeviceRect& area) override;
  void SetViewport(const DeviceViewport& viewport) override;
  DeviceViewport Viewport() const override { return real_ ? real_->Viewport() : viewport_; }
  void SetTransform(TransformKind kind, const DeviceMatrix& matrix) override;
  void SetAlphaBlendEnable(bool enable) override;
  void SetBlendFactors(BlendFactor source, BlendFactor dest) override;
  void SetAlphaTest(bool enable, CompareFunc func, int reference) override;
  void SetDepthTest(bool enable, bool write, CompareFunc func) override;
  void SetCullMode(CullMode mode) override;
  void SetFlatShading(bool flat) override;
  void SetLighting(bool enable) override;
  void SetLight(uint32_t index, const DeviceLight& light) override;
  void EnableLight(uint32_t index, bool enable) override;
  bool SupportsFog() const override { return true; }
  void SetFog(bool enable, uint32_t color, float start, float end) override;
  void SetTextureFilter(TextureFilter filter) override;
  void SetTextureAddress(TextureAddress address) override;
  void SetTextureOp(TextureOp op) override;
  bool CheckTextureRequirements(int& width, int& height) const override;
  TextureHandle CreateTexture(int width, int height, bool render_target) override;
  void ReleaseTexture(TextureHandle texture) override;
  bool UpdateTexture(TextureHandle texture, int x, int y, int width, int height,
                     const uint32_t* pixels, int pitch) override;
  void SetTexture(TextureHandle texture) override;
  bool SetRenderTarget(TextureHandle target) override;
  TextureHandle RenderTarget() const override { return target_; }
  bool CopyRect(TextureHandle source, const DeviceRect& rect, TextureHandle dest, int dest_x,
                int dest_y) override;
  bool ReadPixels(TextureHandle source, const DeviceRect& rect,
                  std::vector<uint32_t>& pixels) override;
  void DrawPrimitive(PrimitiveType type, int count, const DeviceVertex* vertices) override;
  void DrawPrimitive(PrimitiveType type, int count, const DeviceVertex3D* vertices) override;
  void Flush() override;
  DeviceStats Stats() const override;

 private:
  // What a kept call does to the pixels, for dropping what a clear hides.
  enum class Kind { State, Texture, Pixels };
  struct Call {
    Kind kind = Kind::State;
    uint64_t key = 0;  // states: which one (a later call of the same key replaces it)
    TextureHandle texture = kNoTexture;  // texture calls: the texture
    size_t bytes = 0;  // pixels and vertices the call holds
    std::function<void(DeferredGraphicsDevice&, GraphicsDevice&)> send;
  };

  // Starts the back end and sends it what was kept; false when it cannot
  // be made (said once on stderr).
  bool Start();
  void Keep(Call call);
  void KeepState(uint64_t key, std::function<void(DeferredGraphicsDevice&, GraphicsDevice&)> send);
  // Draws [count] primitives of [type] from [vertices] (2D or 3D), on the
  // back end once it runs, else keeps a copy of the vertices to send later.
  template <typename Vertex>
  void DrawOrKeep(PrimitiveType type, int count, const Vertex* vertices);
  // Drops the clears and draws before a clear that hides them all, the
  // states that later ones replaced, and released textures.
  void DropHidden();
  bool CoversPresentedArea(const DeviceViewport& viewport) const;
  // Whether [texture] is none (the back buffer) or one of ours in use.
  bool Known(TextureHandle texture) const;
  // The back end's handle of one of ours.
  TextureHandle Real(TextureHandle texture) const;
  TextureHandle NewHandle();

  int width_, height_;
  int max_texture_size_;
  Factory factory_;
  std::unique_ptr<GraphicsDevice> real_;
  bool start_failed_ = false;

  std::vector<Call> calls_;
  size_t kept_bytes_ = 0;
  // Our handles: index = handle - 1; the back end's handle once started.
  std::vector<TextureHandle> real_handles_;
  std::vector<bool> handle_in_use_;
  std::vector<std::pair<int, int>> texture_sizes_;

  DeviceViewport viewport_;
  DeviceRect presented_area_;
  bool has_presented_area_ = false;
  TextureHandle target_ = kBackBuffer;
  bool depth_test_ = false;
  bool depth_drawn_ = false;  // draws since the last depth clear tested depth
  DeviceStats stats_;
};

}  // namespace vendrel::platform
