/*
 * Implements the recording device. The back buffer and every texture are Image records holding a
 * width, a height and a row-major pixel array, and a texture handle is its one-based index into
 * textures_. The setters only change state_ or public fields. Each draw call copies state_ into a
 * RecordedDraw and appends it to draws, so a draw captures whatever states were set before it.
 * Clears, texture updates and copies write real pixels, so ReadPixels and PixelsOf show their
 * effect.
 */
#include "platform/recording_graphics_device.h"

#include <algorithm>

namespace vendrel::platform {

// Sizes below 1 are raised to 1 so the back buffer is never empty. It starts as an in-use render
// target filled with opaque black, and the viewport covers all of it with depth range 0 to 1.
RecordingGraphicsDevice::RecordingGraphicsDevice(int back_buffer_width, int back_buffer_height) {
  back_.width = std::max(back_buffer_width, 1);
  back_.height = std::max(back_buffer_height, 1);
  back_.render_target = true;
  back_.in_use = true;
  back_.pixels.assign(size_t(back_.width) * size_t(back_.height), 0xFF000000);
  state_.viewport = {0, 0, back_.width, back_.height, 0.0f, 1.0f};
}

// Neither resets nor stats_ is cleared here.
void RecordingGraphicsDevice::ClearRecord() {
  draws.clear();
  clears.clear();
  presents.clear();
  scenes_begun = scenes_ended = vertical_blank_waits = 0;
}

// Handle 3 is textures_[2] and handle 0 never names a texture. A released slot stays in the vector
// with in_use false, so a stale handle yields null until CreateTexture reuses the slot.
RecordingGraphicsDevice::Image* RecordingGraphicsDevice::Find(TextureHandle handle) {
  if (handle == 0 || handle > textures_.size()) return nullptr;
  Image& image = textures_[handle - 1];
  return image.in_use ? &image : nullptr;
}

const RecordingGraphicsDevice::Image* RecordingGraphicsDevice::Find(TextureHandle handle) const {
  if (handle == 0 || handle > textures_.size()) return nullptr;
  const Image& image = textures_[handle - 1];
  return image.in_use ? &image : nullptr;
}

// The back buffer handle is checked first, so it is always a valid target. A texture qualifies
// only if it was created as a render target.
RecordingGraphicsDevice::Image* RecordingGraphicsDevice::TargetImage(TextureHandle handle) {
  if (handle == kBackBuffer) return &back_;
  Image* image = Find(handle);
  return image && image->render_target ? image : nullptr;
}

// Unlike TargetImage, this accepts any live texture, render target or not.
const std::vector<uint32_t>* RecordingGraphicsDevice::PixelsOf(TextureHandle handle) const {
  if (handle == kBackBuffer) return &back_.pixels;
  const Image* image = Find(handle);
  return image ? &image->pixels : nullptr;
}

int RecordingGraphicsDevice::LiveTextures() const {
  return int(std::count_if(textures_.begin(), textures_.end(),
                           [](const Image& image) { return image.in_use; }));
}

// The reset is counted even when the size is rejected, and a rejected size leaves the buffer as it
// was. A successful reset refills with opaque black but leaves the viewport unchanged.
bool RecordingGraphicsDevice::Reset(int width, int height) {
  ++resets;
  if (width < 1 || height < 1) return false;
  back_.width = width;
  back_.height = height;
  back_.pixels.assign(size_t(width) * size_t(height), 0xFF000000);
  return true;
}

// The present is recorded even when fail_present makes it report failure.
bool RecordingGraphicsDevice::Present(const DeviceRect& source, const DeviceRect& dest,
                                      const PresentOptions& options) {
  presents.push_back({source, dest, options});
  return !fail_present;
}

// Every call is recorded, even when target is false or the current target is invalid. The fill is
// clipped to the overlap of the viewport and the image: a viewport at x=-5 with width 20 on a
// 10-wide image fills columns 0 to 9. The z value is ignored.
void RecordingGraphicsDevice::Clear(bool target, bool zbuffer, uint32_t color, float /*z*/) {
  clears.push_back({state_.target, state_.viewport, target, zbuffer, color});
  Image* image = TargetImage(state_.target);
  if (!target || image == nullptr) return;
  // The back buffer has no alpha of its own.
  if (image == &back_) color |= 0xFF000000;
  const DeviceViewport& v = state_.viewport;
  int x0 = std::max(v.x, 0), y0 = std::max(v.y, 0);
  int x1 = std::min(v.x + v.width, image->width), y1 = std::min(v.y + v.height, image->height);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) image->pixels[size_t(y) * size_t(image->width) + size_t(x)] = color;
  }
}

void RecordingGraphicsDevice::SetTransform(TransformKind kind, const DeviceMatrix& matrix) {
  switch (kind) {
    case TransformKind::World: state_.world = matrix; break;
    case TransformKind::View: state_.view = matrix; break;
    case TransformKind::Projection: state_.projection = matrix; break;
  }
}

// Any kind other than World or View yields the projection.
const DeviceMatrix& RecordingGraphicsDevice::Transform(TransformKind kind) const {
  return kind == TransformKind::World ? state_.world
         : kind == TransformKind::View ? state_.view
                                       : state_.projection;
}

void RecordingGraphicsDevice::SetBlendFactors(BlendFactor source, BlendFactor dest) {
  state_.blend_source = source;
  state_.blend_dest = dest;
}

// Only the enable flag goes into state_ and so into recorded draws; the function and the reference
// keep just their last setting.
void RecordingGraphicsDevice::SetAlphaTest(bool enable, CompareFunc func, int reference) {
  state_.alpha_test = enable;
  alpha_func = func;
  alpha_reference = reference;
}

void RecordingGraphicsDevice::SetDepthTest(bool enable, bool write, CompareFunc func) {
  depth_test = enable;
  depth_write = write;
  depth_func = func;
}

bool RecordingGraphicsDevice::CheckTextureRequirements(int& width, int& height) const {
  return FitTextureSize(width, height, max_texture_size);
}

// The first released slot is reused, else the image is appended and the handle is the new size.
// For example, with handles 1 and 2 live and 1 then released, the next call returns 1. New pixels
// are all zero.
TextureHandle RecordingGraphicsDevice::CreateTexture(int width, int height, bool render_target) {
  if (fail_texture_creation || width < 1 || height < 1 || width > max_texture_size ||
      height > max_texture_size) {
    return kNoTexture;
  }
  Image image;
  image.width = width;
  image.height = height;
  image.render_target = render_target;
  image.in_use = true;
  image.pixels.assign(size_t(width) * size_t(height), 0);
  for (size_t i = 0; i < textures_.size(); ++i) {
    if (!textures_[i].in_use) {
      textures_[i] = std::move(image);
      return TextureHandle(i + 1);
    }
  }
  textures_.push_back(std::move(image));
  return TextureHandle(textures_.size());
}

// Bindings to the released texture are dropped so later draws and clears do not record a dead
// handle. The target falls back to the back buffer.
void RecordingGraphicsDevice::ReleaseTexture(TextureHandle handle) {
  Image* image = Find(handle);
  if (image == nullptr) return;
  if (state_.texture == handle) state_.texture = kNoTexture;
  if (state_.target == handle) state_.target = kBackBuffer;
  *image = Image();
}

// The pitch is in pixels between source rows, and the rectangle must lie inside the texture: x=2
// with width 4 fits a 6-wide texture, width 5 fails. Any live texture can be updated, not only
// render targets.
bool RecordingGraphicsDevice::UpdateTexture(TextureHandle handle, int x, int y, int width,
                                            int height, const uint32_t* pixels, int pitch) {
  Image* image = Find(handle);
  if (image == nullptr || pixels == nullptr || x < 0 || y < 0 || width <= 0 || height <= 0 ||
      x + width > image->width || y + height > image->height || pitch < width) {
    return false;
  }
  for (int row = 0; row < height; ++row) {
    std::copy_n(pixels + size_t(row) * size_t(pitch), width,
                image->pixels.begin() + ptrdiff_t(size_t(y + row) * size_t(image->width) + size_t(x)));
  }
  return true;
}

// An unknown or released handle binds no texture instead.
void RecordingGraphicsDevice::SetTexture(TextureHandle handle) {
  state_.texture = Find(handle) ? handle : kNoTexture;
}

bool RecordingGraphicsDevice::SetRenderTarget(TextureHandle target) {
  if (TargetImage(target) == nullptr) return false;
  state_.target = target;
  return true;
}

// The source is read into a separate buffer first, so source and destination may be the same image
// with overlapping rectangles. Both must be the back buffer or render targets, and on failure the
// destination is untouched.
bool RecordingGraphicsDevice::CopyRect(TextureHandle source, const DeviceRect& rect,
                                       TextureHandle dest, int dest_x, int dest_y) {
  std::vector<uint32_t> pixels;
  if (!ReadPixels(source, rect, pixels)) return false;
  Image* to = TargetImage(dest);
  if (to == nullptr || dest_x < 0 || dest_y < 0 || dest_x + rect.width > to->width ||
      dest_y + rect.height > to->height) {
    return false;
  }
  for (int row = 0; row < rect.height; ++row) {
    std::copy_n(pixels.begin() + ptrdiff_t(size_t(row) * size_t(rect.width)), rect.width,
                to->pixels.begin() +
                    ptrdiff_t(size_t(dest_y + row) * size_t(to->width) + size_t(dest_x)));
  }
  return true;
}

// The rectangle must lie wholly inside the source. The result is packed row after row with no
// padding: a 3x2 rectangle gives 6 entries.
bool RecordingGraphicsDevice::ReadPixels(TextureHandle source, const DeviceRect& rect,
                                         std::vector<uint32_t>& pixels) {
  Image* from = TargetImage(source);
  if (from == nullptr || rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 ||
      rect.x + rect.width > from->width || rect.y + rect.height > from->height) {
    return false;
  }
  pixels.resize(size_t(rect.width) * size_t(rect.height));
  for (int row = 0; row < rect.height; ++row) {
    std::copy_n(from->pixels.begin() +
                    ptrdiff_t(size_t(rect.y + row) * size_t(from->width) + size_t(rect.x)),
                rect.width, pixels.begin() + ptrdiff_t(size_t(row) * size_t(rect.width)));
  }
  return true;
}

// Nothing is recorded for a non-positive count or null vertices. Count is taken as the primitive
// count, and the number of vertices copied is what VertexCountFor gives for the type and count, so
// the caller's array must hold at least that many.
void RecordingGraphicsDevice::DrawPrimitive(PrimitiveType type, int count,
                                            const DeviceVertex* vertices) {
  if (count <= 0 || vertices == nullptr) return;
  RecordedDraw draw = state_;
  draw.type = type;
  draw.count = count;
  int n = VertexCountFor(type, count);
  draw.vertices.assign(vertices, vertices + n);
  Record(std::move(draw), n);
}

// This overload fills vertices_3d and leaves vertices empty.
void RecordingGraphicsDevice::DrawPrimitive(PrimitiveType type, int count,
                                            const DeviceVertex3D* vertices) {
  if (count <= 0 || vertices == nullptr) return;
  RecordedDraw draw = state_;
  draw.type = type;
  draw.count = count;
  int n = VertexCountFor(type, count);
  draw.vertices_3d.assign(vertices, vertices + n);
  Record(std::move(draw), n);
}

// Nothing is merged, so each draw counts as one call and one batch.
void RecordingGraphicsDevice::Record(RecordedDraw draw, int vertex_count) {
  draws.push_back(std::move(draw));
  ++stats_.primitive_calls;
  ++stats_.batches;
  stats_.vertices += uint64_t(vertex_count);
}

}  // namespace vendrel::platform
