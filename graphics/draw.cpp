/*
 * Draws shapes, textured quads, user-built primitives and tiled images onto the single device, and
 * reads screen pixels back. All calls share one DrawState, built on first use, which holds the
 * draw colour (alpha already folded in), the alpha, the depth, the circle tables and the primitive
 * being built. Shapes turn that state into vertex arrays for DrawShape or DrawQuad, and both do
 * nothing while there is no device. A primitive needs PrimitiveBegin or PrimitiveBeginTexture,
 * then its vertices, then PrimitiveEnd; a TextureQuadBatch needs Begin, then AddExt calls, then
 * Draw. Texture numbers are looked up through TextureEntry, and an unknown number draws nothing.
 */
#include "graphics/draw.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <numbers>

#include "graphics/color.h"
#include "graphics/device.h"
#include "graphics/texture.h"

namespace vendrel::graphics {

namespace {

using platform::DeviceVertex;
using platform::PrimitiveType;

// The shared drawing state behind every call of this file; ResetDrawState puts the same defaults
// back as the constructor.
struct DrawState {
  // A device colour 0xAARRGGBB whose alpha byte always matches [alpha], because both setters
  // rebuild it.
  uint32_t color = 0xFF000000;
  double alpha = 1.0;
  double depth = 0.0;
  // The number of rim segments of circles; it stays a multiple of 4 from 4 to 64, so the tables
  // need at most 65 entries.
  int precision = 24;
  // Entry k holds the point at angle 2*pi*k/precision; entry [precision] repeats entry 0, which
  // closes the rim. Entries past [precision] are not rebuilt and are never read.
  std::array<double, 65> cos_table{};
  std::array<double, 65> sin_table{};
  int primitive_kind = 0;
  int primitive_texture = -1;
  int vertex_count = 0;
  // Holds the vertices of the open primitive; vertices past kMaxPrimitiveVertices are dropped.
  std::array<DeviceVertex, kMaxPrimitiveVertices> primitive{};

  DrawState() { BuildTables(); }

  void BuildTables() {
    for (int k = 0; k <= precision; ++k) {
      double a = 2 * std::numbers::pi * k / precision;
      cos_table[size_t(k)] = std::cos(a);
      sin_table[size_t(k)] = std::sin(a);
    }
  }
};

DrawState& State() {
  static DrawState state;
  return state;
}

// Rounds halves to even; values beyond the int range saturate.
int64_t RoundInt(double value) {
  if (std::isnan(value)) return 0;
  // NaN gives 0. The clamp keeps the value well inside the int64 range before conversion.
  return int64_t(std::nearbyint(std::clamp(value, -4.0e18, 4.0e18)));
}

// A game colour with the drawing alpha.
uint32_t WithDrawAlpha(int64_t color) { return DeviceColor(color, State().alpha); }

DeviceVertex ShapeVertex(double x, double y, uint32_t color) {
  DeviceVertex v;
  v.x = float(x);
  v.y = float(y);
  // Every vertex takes the current draw depth; outside 3D mode that depth is always 0.
  v.z = float(State().depth);
  v.color = color;
  return v;
}

// Every shape: no texture, the vertices as given.
void DrawShape(PrimitiveType type, int count, const DeviceVertex* vertices) {
  platform::GraphicsDevice* device = Device();
  if (device == nullptr) return;
  device->SetTexture(platform::kNoTexture);
  device->DrawPrimitive(type, count, vertices);
}

void Rectangle4(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2,
                uint32_t c3, uint32_t c4, bool outline) {
  // The fifth vertex repeats the first. The outline's 4-line strip uses all five to close the
  // loop; the fill's 2-triangle fan uses only the first four. The colours go top-left, top-right,
  // bottom-right, bottom-left.
  DeviceVertex v[5] = {ShapeVertex(x1, y1, c1), ShapeVertex(x2, y1, c2),
                       ShapeVertex(x2, y2, c3), ShapeVertex(x1, y2, c4),
                       ShapeVertex(x1, y1, c1)};
  if (outline) {
    DrawShape(PrimitiveType::LineStrip, 4, v);
  } else {
    DrawShape(PrimitiveType::TriangleFan, 2, v);
  }
}

void Triangle3(double x1, double y1, double x2, double y2, double x3, double y3, uint32_t c1,
               uint32_t c2, uint32_t c3, bool outline) {
  // The repeated first vertex closes the 3-line outline; the filled triangle list reads only the
  // first three.
  DeviceVertex v[4] = {ShapeVertex(x1, y1, c1), ShapeVertex(x2, y2, c2), ShapeVertex(x3, y3, c3),
                       ShapeVertex(x1, y1, c1)};
  if (outline) {
    DrawShape(PrimitiveType::LineStrip, 3, v);
  } else {
    DrawShape(PrimitiveType::TriangleList, 1, v);
  }
}

void Ellipse(double x1, double y1, double x2, double y2, uint32_t inner, uint32_t outer,
             bool outline) {
  const DrawState& s = State();
  int p = s.precision;
  double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  double rx = std::abs(x2 - x1) / 2, ry = std::abs(y2 - y1) / 2;
  // Holds the centre plus p+1 rim points; p=64 gives 66 entries. The fan of p triangles uses all
  // p+2 of them, and the last rim point equals the first.
  std::array<DeviceVertex, 66> v;
  v[0] = ShapeVertex(cx, cy, inner);
  for (int k = 0; k <= p; ++k) {
    v[size_t(k) + 1] = ShapeVertex(cx + rx * s.cos_table[size_t(k)],
                                   cy + ry * s.sin_table[size_t(k)], outer);
  }
  if (outline) {
    // The centre is swapped for rim point p-1, so the strip of p lines runs from there through rim
    // points 0 to p-1. With p=24 that gives 24 segments that close the ellipse.
    v[0] = v[size_t(p)];
    DrawShape(PrimitiveType::LineStrip, p, v.data());
  } else {
    DrawShape(PrimitiveType::TriangleFan, p, v.data());
  }
}

void RoundRect(double x1, double y1, double x2, double y2, uint32_t inner, uint32_t outer,
               bool outline) {
  const DrawState& s = State();
  int p = s.precision;
  double w = std::abs(x2 - x1), h = std::abs(y2 - y1);
  // The corner arcs are at most 10 pixels across. For a 100 by 4 rectangle: a=10, b=4, bx=45,
  // by=0, so each corner is an arc 5 wide and 2 high.
  double a = std::min(10.0, w), b = std::min(10.0, h);
  double bx = w / 2 - a / 2, by = h / 2 - b / 2;
  double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
  std::array<DeviceVertex, 72> v;
  size_t n = 0;
  v[n++] = ShapeVertex(cx, cy, inner);
  // Quarter arcs from the bottom right, clockwise on the screen.
  const double centre_x[4] = {cx + bx, cx - bx, cx - bx, cx + bx};
  const double centre_y[4] = {cy + by, cy + by, cy - by, cy - by};
  for (int quarter = 0; quarter < 4; ++quarter) {
    // Each quarter takes p/4+1 angles. The angle shared by two quarters appears twice with
    // different arc centres, and that pair forms the straight side. The result is p+4 rim points;
    // p=64 gives a total of 70 with the centre and the closing vertex, within 72.
    for (int k = quarter * p / 4; k <= (quarter + 1) * p / 4; ++k) {
      v[n++] = ShapeVertex(centre_x[quarter] + s.cos_table[size_t(k)] * a / 2,
                           centre_y[quarter] + s.sin_table[size_t(k)] * b / 2, outer);
    }
  }
  // The rim is closed by repeating its first point: n is now p+6, which the fan of p+4 triangles
  // uses in full.
  v[n++] = v[1];
  if (outline) {
    v[0] = v[1];
    // With v[0] equal to v[1], the first of the p+5 segments has zero length and the rest trace
    // the closed outline.
    DrawShape(PrimitiveType::LineStrip, p + 5, v.data());
  } else {
    DrawShape(PrimitiveType::TriangleFan, p + 4, v.data());
  }
}

// The textured quad itself: four corners in the order top-left, top-right,
// bottom-right, bottom-left of the unturned image.
void DrawQuad(const RTexture& texture, const double (&corners)[4][2], const uint32_t (&colors)[4],
              double u0, double v0, double u1, double v1) {
  platform::GraphicsDevice* device = Device();
  if (device == nullptr) return;
  // Quads always clamp; the repeat setting returns only when the render
  // states are sent again.
  device->SetTextureAddress(platform::TextureAddress::Clamp);
  device->SetTexture(texture.texture);
  // Texture coordinates follow the corner order: (u0,v0) top-left, (u1,v0) top-right, (u1,v1)
  // bottom-right, (u0,v1) bottom-left.
  const double u[4] = {u0, u1, u1, u0};
  const double v[4] = {v0, v0, v1, v1};
  DeviceVertex quad[4];
  float z = float(State().depth);
  for (int i = 0; i < 4; ++i) {
    quad[i].x = float(corners[i][0]);
    quad[i].y = float(corners[i][1]);
    quad[i].z = z;
    quad[i].color = colors[i];
    quad[i].u = float(u[i]);
    quad[i].v = float(v[i]);
  }
  // The texture stays set after the draw; shapes unset it themselves in DrawShape.
  device->DrawPrimitive(PrimitiveType::TriangleFan, 2, quad);
}

// Places the offsets (left, top, right, bottom) around (x, y), turned by
// [angle] radians counter-clockwise on the screen.
void Corners(double x, double y, double l, double t, double r, double b, double angle,
             double (&corners)[4][2]) {
  const double offsets[4][2] = {{l, t}, {r, t}, {r, b}, {l, b}};
  // Below 0.01 radians the rotation is skipped and the offsets are added as they are.
  if (std::abs(angle) < 0.01) {
    for (int i = 0; i < 4; ++i) {
      corners[i][0] = x + offsets[i][0];
      corners[i][1] = y + offsets[i][1];
    }
    return;
  }
  double c = std::cos(angle), s = std::sin(angle);
  for (int i = 0; i < 4; ++i) {
    double dx = offsets[i][0], dy = offsets[i][1];
    // Because y grows downward on screen, this turns counter-clockwise there. For example, angle
    // pi/2 moves offset (1,0) to (x, y-1), straight up.
    corners[i][0] = x + dx * c + dy * s;
    corners[i][1] = y - dx * s + dy * c;
  }
}

// The corners of an image of [w] by [h] with its origin at (x, y), scaled
// and turned, half a pixel up and left so whole coordinates cover whole
// pixels.
void ExtCorners(double w, double h, double x_origin, double y_origin, double x, double y,
                double x_scale, double y_scale, double angle, double (&corners)[4][2]) {
  // Example: w=32, origin 16, scale 1 gives l=-16.5, r=15.5. Scale -1 gives l=15.5, r=-16.5, which
  // mirrors the image around the origin.
  double l = -x_scale * x_origin - 0.5, top = -y_scale * y_origin - 0.5;
  double r = x_scale * w + l, b = y_scale * h + top;
  Corners(x, y, l, top, r, b, angle, corners);
}

}  // namespace

void ResetDrawState() {
  DrawState& s = State();
  s.color = 0xFF000000;
  s.alpha = 1.0;
  s.depth = 0.0;
  s.precision = 24;
  s.BuildTables();
  s.primitive_kind = 0;
  s.primitive_texture = -1;
  // The vertex buffer keeps its contents, but the count of 0 hides them.
  s.vertex_count = 0;
}

void SetDrawColor(int64_t color) {
  DrawState& s = State();
  // The draw alpha is folded in here, so the colour and the alpha never disagree.
  s.color = DeviceColor(color, s.alpha);
}

void SetDrawAlpha(double alpha) {
  DrawState& s = State();
  // NaN counts as 0. The stored colour gets the new alpha, so a later SetDrawColor is not needed.
  s.alpha = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0);
  s.color = DeviceColorWithAlpha(s.color, s.alpha);
}

// Only the colour comes back; the alpha is dropped.
int32_t DrawColor() { return GameColor(State().color); }
uint32_t DrawDeviceColor() { return State().color; }
double DrawAlpha() { return State().alpha; }

void SetDrawDepth(double depth) {
  // Depth is honoured only in 3D mode and clamped to plus or minus 16000; otherwise, or for NaN,
  // it becomes 0.
  State().depth = Settings().mode_3d && !std::isnan(depth) ? std::clamp(depth, -16000.0, 16000.0)
                                                           : 0.0;
}
double DrawDepth() { return State().depth; }

void SetCirclePrecision(int n) {
  DrawState& s = State();
  // The value is clamped to 4..64 and then rounded down to a multiple of 4, which the quarter arcs
  // of RoundRect need: 30 gives 28, 3 gives 4, 100 gives 64.
  s.precision = std::min(64, std::max(4, n)) / 4 * 4;
  s.BuildTables();
}

int CirclePrecision() { return State().precision; }

void DrawPoint(double x, double y) {
  DeviceVertex v = ShapeVertex(x, y, State().color);
  DrawShape(PrimitiveType::PointList, 1, &v);
}

void DrawPointColor(double x, double y, int64_t color) {
  // The given colour takes the current draw alpha, not an alpha of its own; this holds for every
  // *Color shape.
  DeviceVertex v = ShapeVertex(x, y, WithDrawAlpha(color));
  DrawShape(PrimitiveType::PointList, 1, &v);
}

void DrawLine(double x1, double y1, double x2, double y2) {
  uint32_t c = State().color;
  DeviceVertex v[2] = {ShapeVertex(x1, y1, c), ShapeVertex(x2, y2, c)};
  DrawShape(PrimitiveType::LineList, 1, v);
}

void DrawLineColor(double x1, double y1, double x2, double y2, int64_t color1,
                   int64_t color2) {
  DeviceVertex v[2] = {ShapeVertex(x1, y1, WithDrawAlpha(color1)),
                       ShapeVertex(x2, y2, WithDrawAlpha(color2))};
  DrawShape(PrimitiveType::LineList, 1, v);
}

void DrawRectangle(double x1, double y1, double x2, double y2, bool outline) {
  uint32_t c = State().color;
  Rectangle4(x1, y1, x2, y2, c, c, c, c, outline);
}

void DrawRectangleColor(double x1, double y1, double x2, double y2, int64_t c1, int64_t c2,
                        int64_t c3, int64_t c4, bool outline) {
  Rectangle4(x1, y1, x2, y2, WithDrawAlpha(c1), WithDrawAlpha(c2), WithDrawAlpha(c3),
             WithDrawAlpha(c4), outline);
}

void DrawTriangle(double x1, double y1, double x2, double y2, double x3, double y3,
                  bool outline) {
  uint32_t c = State().color;
  Triangle3(x1, y1, x2, y2, x3, y3, c, c, c, outline);
}

void DrawTriangleColor(double x1, double y1, double x2, double y2, double x3, double y3,
                       int64_t c1, int64_t c2, int64_t c3, bool outline) {
  Triangle3(x1, y1, x2, y2, x3, y3, WithDrawAlpha(c1), WithDrawAlpha(c2), WithDrawAlpha(c3),
            outline);
}

void DrawEllipse(double x1, double y1, double x2, double y2, bool outline) {
  uint32_t c = State().color;
  Ellipse(x1, y1, x2, y2, c, c, outline);
}

void DrawEllipseColor(double x1, double y1, double x2, double y2, int64_t inner, int64_t outer,
                      bool outline) {
  Ellipse(x1, y1, x2, y2, WithDrawAlpha(inner), WithDrawAlpha(outer), outline);
}

void DrawCircle(double x, double y, double r, bool outline) {
  DrawEllipse(x - r, y - r, x + r, y + r, outline);
}

void DrawCircleColor(double x, double y, double r, int64_t inner, int64_t outer, bool outline) {
  DrawEllipseColor(x - r, y - r, x + r, y + r, inner, outer, outline);
}

void DrawRoundRect(double x1, double y1, double x2, double y2, bool outline) {
  uint32_t c = State().color;
  RoundRect(x1, y1, x2, y2, c, c, outline);
}

void DrawRoundRectColor(double x1, double y1, double x2, double y2, int64_t inner,
                        int64_t outer, bool outline) {
  RoundRect(x1, y1, x2, y2, WithDrawAlpha(inner), WithDrawAlpha(outer), outline);
}

void DrawArrow(double x1, double y1, double x2, double y2, double size) {
  double d = std::hypot(x2 - x1, y2 - y1);
  // A zero-length arrow would divide by zero below, so it draws nothing.
  if (d == 0) return;
  size = std::min(size, d);
  DrawLine(x1, y1, x2, y2);
  // (gx, gy) is the line direction scaled to the head size. The head's base lies that far back
  // from the tip, and its half-width is size/3 along the perpendicular. Example: (0,0) to (100,0)
  // with size 15 gives the head (85,5), (100,0), (85,-5).
  double gx = (x2 - x1) * size / d, gy = (y2 - y1) * size / d;
  DrawTriangle(x2 - gx - gy / 3, y2 - gy + gx / 3, x2, y2, x2 - gx + gy / 3, y2 - gy - gx / 3,
               false);
}

void DrawButton(double x1, double y1, double x2, double y2, bool up) {
  uint32_t light = WithDrawAlpha(16777215), dark = WithDrawAlpha(8421504);
  uint32_t first = up ? light : dark, second = up ? dark : light;
  // The two triangles split the rectangle along its diagonal from top-right to bottom-left. [up]
  // gives the top-left half the first colour, otherwise the second. The face, inset 2 pixels, is
  // then drawn in the draw colour.
  Triangle3(x1, y1, x2, y1, x1, y2, first, first, first, false);
  Triangle3(x1, y2, x2, y1, x2, y2, second, second, second, false);
  DrawRectangle(x1 + 2, y1 + 2, x2 - 2, y2 - 2, false);
}

void DrawHealthBar(double x1, double y1, double x2, double y2, double amount,
                   int64_t back_color, int64_t min_color, int64_t max_color, int direction,
                   bool show_back, bool show_border) {
  if (show_back) {
    DrawRectangleColor(x1, y1, x2, y2, back_color, back_color, back_color, back_color, false);
    // The border, drawn with colour 0 at the draw alpha, is drawn once around the back and again
    // around the bar.
    if (show_border) DrawRectangleColor(x1, y1, x2, y2, 0, 0, 0, 0, true);
  }
  double clamped = std::isnan(amount) ? 0.0 : std::clamp(amount, 0.0, 100.0);
  double f = clamped / 100;
  switch (direction) {
    // Directions: 1 grows from the right, 2 from the top, 3 from the bottom, and any other value
    // from the left.
    case 1: x1 = x2 - (x2 - x1) * f; break;
    case 2: y2 = y1 + (y2 - y1) * f; break;
    case 3: y1 = y2 - (y2 - y1) * f; break;
    default: x2 = x1 + (x2 - x1) * f; break;
  }
  int32_t middle = MergeColor(min_color, max_color, 0.5);
  // The colour runs from min to the midpoint over 0..50, and from the midpoint to max over
  // 50..100. Example: an amount of 75 merges the midpoint and max with factor 0.5.
  int32_t color = clamped > 50 ? MergeColor(middle, max_color, (clamped - 50) / 50)
                               : MergeColor(min_color, middle, clamped / 50);
  DrawRectangleColor(x1, y1, x2, y2, color, color, color, color, false);
  if (show_border) DrawRectangleColor(x1, y1, x2, y2, 0, 0, 0, 0, true);
}

void DrawClear(int64_t color) { DrawClearAlpha(color, 1.0); }

void DrawClearAlpha(int64_t color, double alpha) {
  if (platform::GraphicsDevice* device = Device()) {
    // The alpha given here is used, not the draw alpha.
    device->Clear(true, false, DeviceColor(color, alpha), 0.0f);
  }
}

void PrimitiveBegin(int kind) { PrimitiveBeginTexture(kind, -1); }

void PrimitiveBeginTexture(int kind, int texture) {
  DrawState& s = State();
  s.primitive_kind = kind;
  // A texture of -1 means the primitive is drawn without one.
  s.primitive_texture = texture;
  s.vertex_count = 0;
}

void PrimitiveVertexTextureColor(double x, double y, double u, double v, int64_t color,
                                 double alpha) {
  DrawState& s = State();
  // Vertices past the buffer size are dropped silently; the count stops at kMaxPrimitiveVertices.
  if (s.vertex_count >= kMaxPrimitiveVertices) return;
  DeviceVertex& vertex = s.primitive[size_t(s.vertex_count++)];
  // This vertex uses its own alpha, not the draw alpha.
  vertex = ShapeVertex(x, y, DeviceColor(color, alpha));
  vertex.u = float(u);
  vertex.v = float(v);
}

void PrimitiveVertex(double x, double y) {
  DrawState& s = State();
  if (s.vertex_count >= kMaxPrimitiveVertices) return;
  s.primitive[size_t(s.vertex_count++)] = ShapeVertex(x, y, s.color);
}

void PrimitiveVertexColor(double x, double y, int64_t color, double alpha) {
  PrimitiveVertexTextureColor(x, y, 0, 0, color, alpha);
}

void PrimitiveVertexTexture(double x, double y, double u, double v) {
  DrawState& s = State();
  if (s.vertex_count >= kMaxPrimitiveVertices) return;
  DeviceVertex& vertex = s.primitive[size_t(s.vertex_count++)];
  vertex = ShapeVertex(x, y, s.color);
  vertex.u = float(u);
  vertex.v = float(v);
}

void PrimitiveEnd() {
  const DrawState& s = State();
  platform::GraphicsDevice* device = Device();
  if (device == nullptr) return;
  // Example: 5 vertices in a line list give 2 lines, and the odd vertex is ignored. Too few
  // vertices or an unknown kind give 0, and nothing is drawn.
  int count = PrimitiveCountFor(s.primitive_kind, s.vertex_count);
  if (count <= 0) return;
  SetCurrentTexture(s.primitive_texture);
  // The kind is cast straight to PrimitiveType, so the kPr numbers must match that enum. The
  // vertices stay after drawing: a second PrimitiveEnd without a new Begin draws them again.
  device->DrawPrimitive(PrimitiveType(s.primitive_kind), count, s.primitive.data());
  device->SetTexture(platform::kNoTexture);
}

int PrimitiveVertexCount() { return State().vertex_count; }

int PrimitiveCountFor(int kind, int vertices) {
  switch (kind) {
    case kPrPointList: return vertices;
    case kPrLineList: return vertices / 2;
    case kPrLineStrip: return vertices - 1;
    case kPrTriangleList: return vertices / 3;
    case kPrTriangleStrip:
    case kPrTriangleFan: return vertices - 2;
    default: return 0;
  }
}

void DrawTexture(int texture, double x, double y) {
  const RTexture* t = TextureEntry(texture);
  if (t == nullptr) return;
  double w = t->image_width, h = t->image_height;
  const double corners[4][2] = {
      {x - 0.5, y - 0.5}, {x + w - 0.5, y - 0.5}, {x + w - 0.5, y + h - 0.5}, {x - 0.5, y + h - 0.5}};
  const uint32_t colors[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  // Textures can be larger than their images, so u and v stop at the image's share. For example,
  // an image 30 wide in a texture 32 wide gives u1 = 0.9375. The quad is opaque white and ignores
  // the draw colour and alpha.
  DrawQuad(*t, corners, colors, 0, 0, w / t->texture_width, h / t->texture_height);
}

void DrawTextureExt(int texture, int64_t color, double x_origin, double y_origin, double x,
                    double y, double x_scale, double y_scale, double angle, double alpha) {
  const RTexture* t = TextureEntry(texture);
  if (t == nullptr) return;
  double w = t->image_width, h = t->image_height;
  double corners[4][2];
  ExtCorners(w, h, x_origin, y_origin, x, y, x_scale, y_scale, angle, corners);
  // The given alpha is used, not the draw alpha.
  uint32_t c = DeviceColor(color, alpha);
  const uint32_t colors[4] = {c, c, c, c};
  DrawQuad(*t, corners, colors, 0, 0, w / t->texture_width, h / t->texture_height);
}

bool TextureQuadBatch::Begin(int texture) {
  vertices_.clear();
  const RTexture* t = TextureEntry(texture);
  // An unknown texture leaves [texture_] at -1, and AddExt then ignores every quad until the next
  // successful Begin.
  texture_ = t == nullptr ? -1 : texture;
  if (t == nullptr) return false;
  width_ = t->image_width;
  height_ = t->image_height;
  u1_ = width_ / t->texture_width;
  v1_ = height_ / t->texture_height;
  return true;
}

void TextureQuadBatch::AddExt(double x_origin, double y_origin, double x, double y,
                              double x_scale, double y_scale, double angle,
                              uint32_t device_color) {
  if (texture_ < 0) return;
  double corners[4][2];
  ExtCorners(width_, height_, x_origin, y_origin, x, y, x_scale, y_scale, angle, corners);
  const float u[4] = {0, float(u1_), float(u1_), 0};
  const float v[4] = {0, 0, float(v1_), float(v1_)};
  for (int i = 0; i < 4; ++i) {
    // Each quad adds four vertices in fan order. Their z is filled in only at Draw, so the depth
    // in force then applies to all of them.
    DeviceVertex& vertex = vertices_.emplace_back();
    vertex.x = float(corners[i][0]);
    vertex.y = float(corners[i][1]);
    vertex.color = device_color;
    vertex.u = u[i];
    vertex.v = v[i];
  }
}

void TextureQuadBatch::Draw() {
  platform::GraphicsDevice* device = Device();
  // The texture is looked up again here, so a texture freed since Begin draws nothing. The
  // vertices are still cleared.
  const RTexture* t = TextureEntry(texture_);
  if (device != nullptr && t != nullptr && !vertices_.empty()) {
    device->SetTextureAddress(platform::TextureAddress::Clamp);
    device->SetTexture(t->texture);
    const float z = float(State().depth);
    for (DeviceVertex& vertex : vertices_) vertex.z = z;
    // Each quad is a separate 2-triangle fan, drawn with one device call per quad.
    for (size_t i = 0; i < vertices_.size(); i += 4)
      device->DrawPrimitive(PrimitiveType::TriangleFan, 2, &vertices_[i]);
  }
  vertices_.clear();
}

void DrawTexturePart(int texture, int64_t color, double left, double top, double width,
                     double height, double x, double y, double x_scale, double y_scale,
                     double angle, double alpha) {
  // The single colour goes to all four corners of the general form.
  DrawTextureGeneral(texture, color, color, left, top, width, height, x, y, x_scale, y_scale,
                     angle, color, color, alpha);
}

void DrawTextureGeneral(int texture, int64_t c1, int64_t c2, double left, double top,
                        double width, double height, double x, double y, double x_scale,
                        double y_scale, double angle, int64_t c3, int64_t c4, double alpha) {
  const RTexture* t = TextureEntry(texture);
  if (t == nullptr) return;
  double corners[4][2];
  // The part is placed with its top-left at (x, y) and turned around that point; there is no
  // origin.
  Corners(x, y, -0.5, -0.5, x_scale * width - 0.5, y_scale * height - 0.5, angle, corners);
  const uint32_t colors[4] = {DeviceColor(c1, alpha), DeviceColor(c2, alpha),
                              DeviceColor(c3, alpha), DeviceColor(c4, alpha)};
  double tw = t->texture_width, th = t->texture_height;
  // Example: a texture 64 wide with left=16 and width=16 gives u from 0.25 to 0.5.
  DrawQuad(*t, corners, colors, left / tw, top / th, (left + width) / tw, (top + height) / th);
}

void DrawTextureTiled(int texture, bool repeat_x, bool repeat_y, double x_origin,
                      double y_origin, double x, double y, double x_scale, double y_scale,
                      double region_left, double region_top, double region_width,
                      double region_height, int64_t color, double alpha) {
  const RTexture* t = TextureEntry(texture);
  if (t == nullptr) return;
  double w = t->image_width, h = t->image_height;
  int64_t tile_width = RoundInt(w * x_scale), tile_height = RoundInt(h * y_scale);
  // A zero or negative scaled size draws nothing. This also keeps the modulus and the loops below
  // away from a zero or negative step.
  if (tile_width < 1 || tile_height < 1) return;
  double l = -x_scale * x_origin - 0.5, top = -y_scale * y_origin - 0.5;
  double r = x_scale * w + l, b = y_scale * h + top;
  uint32_t c = DeviceColor(color, alpha);
  const uint32_t colors[4] = {c, c, c, c};
  double u1 = w / t->texture_width, v1 = h / t->texture_height;

  // The first tile: where the image is when not repeating, else the last
  // position at or before the region's start in the image's grid. The
  // remainder keeps the sign of the position (truncating division).
  auto first = [](bool repeat, double position, int64_t tile, double region_start) {
    // Example: x=100 with a tile of 32 gives d=4, then -28, so tiles start at -28, 4, 36, and so
    // on. With region_left=200, -28+32=4 falls short, so d grows by ceil(196/32)*32=224 to 196,
    // the first tile that reaches 200. For x=-40 the remainder is -8, which is kept.
    int64_t d = RoundInt(position);
    if (!repeat) return d;
    d %= tile;
    if (d > 0) d -= tile;
    if (double(d + tile) < region_start) {
      d += int64_t(std::ceil((region_start - double(d + tile)) / double(tile))) * tile;
    }
    return d;
  };
  for (int64_t dx = first(repeat_x, x, tile_width, region_left);
       double(dx) < region_left + region_width; dx += tile_width) {
    for (int64_t dy = first(repeat_y, y, tile_height, region_top);
         double(dy) < region_top + region_height; dy += tile_height) {
      double px = double(dx), py = double(dy);
      const double corners[4][2] = {
          {px + l, py + top}, {px + r, py + top}, {px + r, py + b}, {px + l, py + b}};
      DrawQuad(*t, corners, colors, 0, 0, u1, v1);
      // An axis that does not repeat draws exactly one position, and only if that position starts
      // before the region's end.
      if (!repeat_y) break;
    }
    if (!repeat_x) break;
  }
}

int32_t ScreenPixel(int x, int y) {
  runner::CBitmap32 pixel = Capture(x, y, 1, 1);
  if (pixel.Empty()) return 0;
  // Outside the region, or without a device, Capture is empty and the result is 0.
  return GameColor(pixel.pixels[0]);
}

namespace {
RoomToRegionMapping& Mapping() {
  // The room-to-region conversion used by DrawGetPixel; while empty, room coordinates are used as
  // pixel coordinates directly.
  static RoomToRegionMapping mapping;
  return mapping;
}
}  // namespace

void SetRoomToRegionMapping(RoomToRegionMapping mapping) { Mapping() = std::move(mapping); }

int32_t DrawGetPixel(double x, double y) {
  // The zeros remain if the mapping does not write rx and ry.
  int rx = 0, ry = 0;
  if (Mapping()) {
    Mapping()(x, y, rx, ry);
  } else {
    // The rounded value is clamped to the int range before narrowing, so far-off coordinates give
    // an edge value instead of overflowing.
    rx = int(std::clamp(RoundInt(x), int64_t(INT32_MIN), int64_t(INT32_MAX)));
    ry = int(std::clamp(RoundInt(y), int64_t(INT32_MIN), int64_t(INT32_MAX)));
  }
  return ScreenPixel(rx, ry);
}

}  // namespace vendrel::graphics
