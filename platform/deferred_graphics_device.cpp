/*
 * Stands in for a GraphicsDevice whose back end is created only when first needed. Until then each
 * call is recorded as a closure; Start builds the back end through the factory and replays the
 * record in order, after which calls pass straight through. Recorded calls are state settings
 * keyed by what they set, texture creation, uploads and releases tagged with their handle, and
 * pixel work (clears and draws). A colour clear of the back buffer covering the presented area, or
 * a Reset, drops the pixel work and all but the last setting of each state. Render targets, copies
 * and readbacks start the back end, as does a record over 64 MiB.
 */
#include "platform/deferred_graphics_device.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

namespace vendrel::platform {

namespace {

// Which state a kept call sets; lights add their index above these.
enum StateKey : uint64_t {
  // Values start at 1 and stay far below 1 << 32, so they never meet the light keys.
  kViewport = 1, kWorld, kView, kProjection, kAlphaBlend, kBlendFactors, kAlphaTest,
  kDepthTest, kCull, kFlatShading, kLighting, kFog, kFilter, kAddress, kTextureOp, kTexture,
  kPresentedArea,
};
// A light key carries the 32-bit light index in its low bits: SetLight(3) uses 0x100000003 and
// EnableLight(3) 0x200000003, so each light's two settings are kept apart.
constexpr uint64_t kLight = uint64_t(1) << 32;
constexpr uint64_t kLightEnabled = uint64_t(2) << 32;

// Past this many bytes of kept pixels and vertices the back end starts
// anyway: a game that never clears its whole screen would otherwise keep
// every frame it draws.
constexpr size_t kMaxKeptBytes = size_t(64) << 20;

}  // namespace

DeferredGraphicsDevice::DeferredGraphicsDevice(int width, int height, int max_texture_size,
                                               Factory factory)
    : width_(width), height_(height), max_texture_size_(max_texture_size),
      factory_(std::move(factory)) {
  viewport_ = {0, 0, width, height, 0.0f, 1.0f};
}

DeferredGraphicsDevice::~DeferredGraphicsDevice() = default;

bool DeferredGraphicsDevice::Start() {
  if (real_) return true;
  // A failed start is not retried; every later call needing the back end fails at once.
  if (start_failed_) return false;
  std::string error;
  // The factory gets the current width_ and height_, so a Reset made before starting sizes the
  // back end.
  real_ = factory_(width_, height_, &error);
  if (!real_) {
    start_failed_ = true;
    std::fprintf(stderr, "vrun: drawing cannot start: %s\n", error.c_str());
    return false;
  }
  // The record is emptied and its byte count zeroed before replay; with real_ set, any later call
  // goes straight to the back end.
  std::vector<Call> calls = std::move(calls_);
  calls_.clear();
  kept_bytes_ = 0;
  // Replay follows recording order, so textures are created before their uploads and the draws
  // that use them; texture closures fill real_handles_ as they run.
  for (Call& call : calls) call.send(*this, *real_);
  return true;
}

void DeferredGraphicsDevice::Keep(Call call) {
  if (real_) {
    call.send(*this, *real_);
    return;
  }
  kept_bytes_ += call.bytes;
  calls_.push_back(std::move(call));
  // Starting replays the whole record, this call included.
  if (kept_bytes_ > kMaxKeptBytes) Start();
}

void DeferredGraphicsDevice::KeepState(
    uint64_t key, std::function<void(DeferredGraphicsDevice&, GraphicsDevice&)> send) {
  Keep({Kind::State, key, kNoTexture, 0, std::move(send)});
}

void DeferredGraphicsDevice::DropHidden() {
  std::vector<Call> kept;
  std::map<uint64_t, size_t> last_state;
  for (size_t i = 0; i < calls_.size(); ++i)
    if (calls_[i].kind == Kind::State) last_state[calls_[i].key] = i;
  kept_bytes_ = 0;
  // Textures first: the states may name them.
  for (Call& call : calls_) {
    // A released handle loses every call, creation included, as its texture was never made on the
    // back end. A state still naming it resolves to no texture on replay because its real handle
    // stays unset.
    if (call.kind != Kind::Texture || !handle_in_use_[call.texture - 1]) continue;
    kept_bytes_ += call.bytes;
    kept.push_back(std::move(call));
  }
  // States follow in key order rather than call order, and all pixel calls are dropped, so
  // kept_bytes_ now counts only texture uploads.
  for (const auto& [key, index] : last_state) kept.push_back(std::move(calls_[index]));
  calls_ = std::move(kept);
}

bool DeferredGraphicsDevice::CoversPresentedArea(const DeviceViewport& viewport) const {
  DeviceRect area = has_presented_area_ ? presented_area_ : DeviceRect{0, 0, width_, height_};
  // True when the viewport contains the presented area, or the whole device when none was set: an
  // 800x600 viewport at the origin covers a 640x480 area at the origin.
  return viewport.x <= area.x && viewport.y <= area.y &&
         viewport.x + viewport.width >= area.x + area.width &&
         viewport.y + viewport.height >= area.y + area.height;
}

bool DeferredGraphicsDevice::Known(TextureHandle texture) const {
  // Handle h lives at index h - 1; no texture counts as known, a handle past the end or already
  // released does not.
  return texture == kNoTexture || (texture <= handle_in_use_.size() && handle_in_use_[texture - 1]);
}

TextureHandle DeferredGraphicsDevice::Real(TextureHandle texture) const {
  // Until the back end creates the texture its slot holds kNoTexture, so calls made before then
  // name no texture.
  if (texture == kNoTexture || texture > real_handles_.size()) return kNoTexture;
  return real_handles_[texture - 1];
}

TextureHandle DeferredGraphicsDevice::NewHandle() {
  // Handles are not given out twice, so that the kept calls of a released
  // texture never mix with those of a new one.
  real_handles_.push_back(kNoTexture);
  handle_in_use_.push_back(true);
  texture_sizes_.push_back({0, 0});
  return TextureHandle(real_handles_.size());
}

bool DeferredGraphicsDevice::Reset(int width, int height) {
  if (real_) {
    // With a back end, a refused reset leaves the size as it was.
    if (!real_->Reset(width, height)) return false;
  } else {
    // Without one, the texture size limit also bounds the back buffer.
    if (width < 1 || height < 1 || width > max_texture_size_ || height > max_texture_size_)
      return false;
    // The back buffer's contents are lost.
    DropHidden();
    depth_drawn_ = false;
  }
  width_ = width;
  height_ = height;
  return true;
}

void DeferredGraphicsDevice::BeginScene() {
  if (real_) real_->BeginScene();
}

void DeferredGraphicsDevice::EndScene() {
  if (real_) real_->EndScene();
}

bool DeferredGraphicsDevice::Present(const DeviceRect& source, const DeviceRect& dest,
                                     const PresentOptions& options) {
  // Without the back end there is no window picture anyone could see.
  return real_ ? real_->Present(source, dest, options) : true;
}

void DeferredGraphicsDevice::WaitForVerticalBlank() {
  if (real_) real_->WaitForVerticalBlank();
}

void DeferredGraphicsDevice::Clear(bool target, bool zbuffer, uint32_t color, float z) {
  // Earlier drawing can be dropped only if this colour clear covers everything presented and no
  // leftover depth values can affect later draws: the depth buffer is cleared too, or no
  // depth-tested draw happened since it last was.
  if (!real_ && target && target_ == kBackBuffer && CoversPresentedArea(viewport_) &&
      (zbuffer || !depth_drawn_)) {
    DropHidden();
  }
  if (zbuffer) depth_drawn_ = false;
  // The clear is recorded after the drop, so the replay starts from it.
  Keep({Kind::Pixels, 0, kNoTexture, 0,
        [=](DeferredGraphicsDevice&, GraphicsDevice& device) { device.Clear(target, zbuffer, color, z); }});
}

void DeferredGraphicsDevice::SetPresentedArea(const DeviceRect& area) {
  // Kept here too, because CoversPresentedArea must judge clears before the back end exists.
  presented_area_ = area;
  has_presented_area_ = true;
  KeepState(kPresentedArea,
            [=](DeferredGraphicsDevice&, GraphicsDevice& device) { device.SetPresentedArea(area); });
}

void DeferredGraphicsDevice::SetViewport(const DeviceViewport& viewport) {
  // Kept for CoversPresentedArea as well.
  viewport_ = viewport;
  KeepState(kViewport,
            [=](DeferredGraphicsDevice&, GraphicsDevice& device) { device.SetViewport(viewport); });
}

void DeferredGraphicsDevice::SetTransform(TransformKind kind, const DeviceMatrix& matrix) {
  uint64_t key = kind == TransformKind::World ? kWorld : kind == TransformKind::View ? kView
                                                                                      : kProjection;
  KeepState(key, [=](DeferredGraphicsDevice&, GraphicsDevice& device) {
    device.SetTransform(kind, matrix);
  });
}

void DeferredGraphicsDevice::SetAlphaBlendEnable(bool enable) {
  KeepState(kAlphaBlend, [=](DeferredGraphicsDevice&, GraphicsDevice& device) {
    device.SetAlphaBlendEnable(enable);
  });
}

void DeferredGraphicsDevice::SetBlendFactors(BlendFactor source, BlendFactor dest) {
  KeepState(kBlendFactors, [=](DeferredGraphicsDevice&, GraphicsDevice& device) {
    device.SetBlendFactors(source, dest);
  });
}

void DeferredGraphicsDevice::SetAlphaTest(bool enable, CompareFunc func, int reference) {
  KeepState(kAlphaTest, [=](DeferredGraphicsDevice&, GraphicsDevice& device) {
    device.SetAlphaTest(enable, func, reference);
  });
}

void DeferredGraphicsDevice::SetDepthTest(bool enable, bool write, CompareFunc func) {
  // Kept so DrawOrKeep knows whether a draw leaves depth values behind.
  depth_test_ = enable;
  KeepState(kDepthTest, [=](DeferredGraphicsDevice&, GraphicsDevice& device) {
    device.SetDepthTest(enable, write, func);
  });
}

void DeferredGraphicsDevice::SetCullMode(CullMode mode) {
  KeepState(kCull,
            [=](DeferredGraphicsDevice&, GraphicsDevice& device) { device.SetCullMode(mode); });
}

void DeferredGraphicsDevice::SetFlatShading(bool flat) {
  KeepState(kFlatShading,
            [=](DeferredGraphicsDevice&, GraphicsDevice& device) { device.SetFlatShading(flat); });
}

void DeferredGraphicsDevice::SetLighting(bool enable) {
  KeepState(kLighting,
            [=](DeferredGraphicsDevice&, GraphicsDevice& device) { device.SetLighting(enable); });
}

void DeferredGraphicsDevice::SetLight(uint32_t index, const DeviceLight& light) {
  KeepState(kLight | index, [=](DeferredGraphicsDevice&, GraphicsDevice& device) {
    device.SetLight(index, light);
  });
}

void DeferredGraphicsDevice::EnableLight(uint32_t index, bool enable) {
  KeepState(kLightEnabled | index, [=](DeferredGraphicsDevice&, GraphicsDevice& device) {
    device.EnableLight(index, enable);
  });
}

void DeferredGraphicsDevice::SetFog(bool enable, uint32_t color, float start, float end) {
  KeepState(kFog, [=](DeferredGraphicsDevice&, GraphicsDevice& device) {
    device.SetFog(enable, color, start, end);
  });
}

void DeferredGraphicsDevice::SetTextureFilter(TextureFilter filter) {
  KeepState(kFilter, [=](DeferredGraphicsDevice&, GraphicsDevice& device) {
    device.SetTextureFilter(filter);
  });
}

void DeferredGraphicsDevice::SetTextureAddress(TextureAddress address) {
  KeepState(kAddress, [=](DeferredGraphicsDevice&, GraphicsDevice& device) {
    device.SetTextureAddress(address);
  });
}

void DeferredGraphicsDevice::SetTextureOp(TextureOp op) {
  KeepState(kTextureOp,
            [=](DeferredGraphicsDevice&, GraphicsDevice& device) { device.SetTextureOp(op); });
}

bool DeferredGraphicsDevice::CheckTextureRequirements(int& width, int& height) const {
  if (real_) return real_->CheckTextureRequirements(width, height);
  return FitTextureSize(width, height, max_texture_size_);
}

TextureHandle DeferredGraphicsDevice::CreateTexture(int width, int height, bool render_target) {
  // Drawing into a texture needs the back end.
  if (render_target && !Start()) return kNoTexture;
  if (width < 1 || height < 1 || width > max_texture_size_ || height > max_texture_size_)
    return kNoTexture;
  // The handle is issued before the back end knows the texture; its size is kept for
  // UpdateTexture's bounds checks.
  TextureHandle handle = NewHandle();
  texture_sizes_[handle - 1] = {width, height};
  if (real_) {
    real_handles_[handle - 1] = real_->CreateTexture(width, height, render_target);
    if (real_handles_[handle - 1] == kNoTexture) {
      // A failed creation uses up the handle, which is marked released so it is never known again.
      handle_in_use_[handle - 1] = false;
      return kNoTexture;
    }
    return handle;
  }
  // Only textures that are not render targets reach this point, since a render target has already
  // started the back end; hence the false.
  Keep({Kind::Texture, 0, handle, 0,
        [=](DeferredGraphicsDevice& self, GraphicsDevice& device) {
          self.real_handles_[handle - 1] = device.CreateTexture(width, height, false);
        }});
  return handle;
}

void DeferredGraphicsDevice::ReleaseTexture(TextureHandle texture) {
  if (texture == kNoTexture || !Known(texture)) return;
  // Marked released at once so later calls with the handle are refused, while the release itself
  // waits in the record.
  handle_in_use_[texture - 1] = false;
  // Drawing falls back to the back buffer when its target goes away.
  if (target_ == texture) target_ = kBackBuffer;
  Keep({Kind::Texture, 0, texture, 0,
        [=](DeferredGraphicsDevice& self, GraphicsDevice& device) {
          device.ReleaseTexture(self.Real(texture));
          self.real_handles_[texture - 1] = kNoTexture;
        }});
}

bool DeferredGraphicsDevice::UpdateTexture(TextureHandle texture, int x, int y, int width,
                                           int height, const uint32_t* pixels, int pitch) {
  if (texture == kNoTexture || !Known(texture)) return false;
  // With a back end, the call passes through without the checks below.
  if (real_) return real_->UpdateTexture(Real(texture), x, y, width, height, pixels, pitch);
  const auto [texture_width, texture_height] = texture_sizes_[texture - 1];
  if (pixels == nullptr || x < 0 || y < 0 || width < 1 || height < 1 || pitch < width ||
      x + width > texture_width || y + height > texture_height)
    return false;
  // Rows are packed tight: width 3, height 2 and pitch 4 (in pixels) copy pixels 0-2 and 4-6 into
  // six entries, 24 bytes counted towards the limit, and the replay passes [width] as the pitch.
  std::vector<uint32_t> copy(size_t(width) * size_t(height));
  for (int row = 0; row < height; ++row)
    std::copy_n(pixels + size_t(row) * size_t(pitch), width, copy.data() + size_t(row) * size_t(width));
  size_t bytes = copy.size() * sizeof(uint32_t);
  Keep({Kind::Texture, 0, texture, bytes,
        [=, copy = std::move(copy)](DeferredGraphicsDevice& self, GraphicsDevice& device) {
          device.UpdateTexture(self.Real(texture), x, y, width, height, copy.data(), width);
        }});
  return true;
}

void DeferredGraphicsDevice::SetTexture(TextureHandle texture) {
  // The handle is resolved at replay, after the texture calls before it have set its real handle.
  KeepState(kTexture, [=](DeferredGraphicsDevice& self, GraphicsDevice& device) {
    device.SetTexture(self.Real(texture));
  });
}

bool DeferredGraphicsDevice::SetRenderTarget(TextureHandle target) {
  // The back buffer needs no back end; any other target starts it.
  if (target == kBackBuffer && !real_) {
    target_ = kBackBuffer;
    return true;
  }
  if (!Known(target) || !Start() || !real_->SetRenderTarget(Real(target))) return false;
  target_ = target;
  return true;
}

bool DeferredGraphicsDevice::CopyRect(TextureHandle source, const DeviceRect& rect,
                                      TextureHandle dest, int dest_x, int dest_y) {
  // Starting first replays the record, which produces the pixels being copied or read.
  return Known(source) && Known(dest) && Start() && real_->CopyRect(Real(source), rect, Real(dest), dest_x, dest_y);
}

bool DeferredGraphicsDevice::ReadPixels(TextureHandle source, const DeviceRect& rect,
                                        std::vector<uint32_t>& pixels) {
  return Known(source) && Start() && real_->ReadPixels(Real(source), rect, pixels);
}

template <typename Vertex>
void DeferredGraphicsDevice::DrawOrKeep(PrimitiveType type, int count, const Vertex* vertices) {
  if (real_) {
    real_->DrawPrimitive(type, count, vertices);
    return;
  }
  int n = VertexCountFor(type, count);
  // A bad count or missing vertices records nothing.
  if (n <= 0 || vertices == nullptr) return;
  // Counted only while deferred; Stats reports the back end's own figures once it runs.
  ++stats_.primitive_calls;
  // Once depth values exist, a later colour-only clear can no longer drop earlier drawing.
  if (depth_test_) depth_drawn_ = true;
  // The caller's vertices are copied because the replay happens after this call returns.
  std::vector<Vertex> copy(vertices, vertices + n);
  size_t bytes = copy.size() * sizeof(Vertex);
  Keep({Kind::Pixels, 0, kNoTexture, bytes,
        [=, copy = std::move(copy)](DeferredGraphicsDevice&, GraphicsDevice& device) {
          device.DrawPrimitive(type, count, copy.data());
        }});
}

void DeferredGraphicsDevice::DrawPrimitive(PrimitiveType type, int count,
                                           const DeviceVertex* vertices) {
  DrawOrKeep(type, count, vertices);
}

void DeferredGraphicsDevice::DrawPrimitive(PrimitiveType type, int count,
                                           const DeviceVertex3D* vertices) {
  DrawOrKeep(type, count, vertices);
}

void DeferredGraphicsDevice::Flush() {
  if (real_) real_->Flush();
}

DeviceStats DeferredGraphicsDevice::Stats() const { return real_ ? real_->Stats() : stats_; }

}  // namespace vendrel::platform
