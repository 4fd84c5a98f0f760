/*
 * Builds 3D geometry as device vertices and hands it to the graphics device. It covers two cases:
 * a user primitive collected vertex by vertex between Primitive3DBegin and Primitive3DEnd, and
 * blocks, cylinders, cones, ellipsoids, walls and floors made from the corners of a box. Every
 * shape function draws inside a ShapeDrawing guard. The guard turns texture repeat on, sets the
 * shape's texture and reads the drawing colour once for all vertices; on leaving, it clears the
 * texture and restores the repeat setting. Positions, normals and texture coordinates pass through
 * DeviceFloat, and round shapes clamp their steps to kMinShapeSteps..kMaxShapeSteps.
 */
#include "graphics/shapes_3d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "graphics/device.h"
#include "graphics/draw.h"
#include "graphics/texture.h"

namespace vendrel::graphics {

namespace {

using platform::DeviceVertex3D;
using platform::PrimitiveType;

// [count] is kept after End, so Primitive3DVertexCount reports the last primitive's vertices until
// the next Begin.
struct Primitive3DState {
  int kind = 0;
  int texture = -1;
  int count = 0;
  std::array<DeviceVertex3D, kMaxPrimitiveVertices> vertices{};
};

Primitive3DState& PrimitiveState() {
  static Primitive3DState state;
  return state;
}

// Game values can be any double; the device takes floats.
float DeviceFloat(double value) {
  constexpr double kMax = std::numeric_limits<float>::max();
  // NaN passes through; other values are held to the float range, so 1e300 reaches the device as
  // the largest float instead of infinity.
  return std::isnan(value) ? float(value) : float(std::clamp(value, -kMax, kMax));
}

DeviceVertex3D MakeVertex(Vec3 p, Vec3 n, uint32_t color, double u, double v) {
  DeviceVertex3D vertex;
  vertex.x = DeviceFloat(p.x);
  vertex.y = DeviceFloat(p.y);
  vertex.z = DeviceFloat(p.z);
  vertex.nx = DeviceFloat(n.x);
  vertex.ny = DeviceFloat(n.y);
  vertex.nz = DeviceFloat(n.z);
  vertex.color = color;
  vertex.u = DeviceFloat(u);
  vertex.v = DeviceFloat(v);
  return vertex;
}

// While a shape draws: texture repeat on and its texture set; afterwards
// no texture and the repeat setting as it was.
class ShapeDrawing {
 public:
  // The repeat setting and drawing colour are read once here, so every vertex of a shape gets the
  // same colour; without a device nothing changes and the guard tests false.
  explicit ShapeDrawing(int texture)
      : device_(Device()), repeat_(Settings().repeat), color_(DrawDeviceColor()) {
    if (device_ == nullptr) return;
    SetTextureRepeat(true);
    SetCurrentTexture(texture);
  }
  ~ShapeDrawing() {
    if (device_ == nullptr) return;
    device_->SetTexture(platform::kNoTexture);
    SetTextureRepeat(repeat_);
  }
  ShapeDrawing(const ShapeDrawing&) = delete;
  ShapeDrawing& operator=(const ShapeDrawing&) = delete;

  explicit operator bool() const { return device_ != nullptr; }
  uint32_t Color() const { return color_; }
  // The device pointer is not checked here, so callers test the guard first.
  void Draw(PrimitiveType type, int count, const DeviceVertex3D* vertices) {
    device_->DrawPrimitive(type, count, vertices);
  }

 private:
  platform::GraphicsDevice* device_;
  bool repeat_;
  uint32_t color_;
};

int ClampSteps(int steps) { return std::clamp(steps, kMinShapeSteps, kMaxShapeSteps); }

// The side of a cylinder or cone, and its ends when closed.
void DrawRoundSide(const ShapeCorners& c, int texture, double h_repeat, double v_repeat,
                   bool closed, int steps, bool cone) {
  ShapeDrawing drawing(texture);
  if (!drawing) return;
  steps = ClampSteps(steps);
  // The centre and radii of the ellipse that the corners bound in the x-y plane.
  const double cx = (c.x1 + c.x2) / 2, cy = (c.y1 + c.y2) / 2;
  const double rx = (c.x2 - c.x1) / 2, ry = (c.y2 - c.y1) / 2;
  const uint32_t color = drawing.Color();
  struct Around {
    double cosine, sine;
  };
  // There are steps + 1 ring points, the last at 2π again, so u ends at h_repeat instead of
  // wrapping to 0; steps 4 gives 0, 90, 180, 270 and 360 degrees.
  std::vector<Around> ring(size_t(steps) + 1);
  std::vector<DeviceVertex3D> side;
  side.reserve(2 * (size_t(steps) + 1));
  for (int i = 0; i <= steps; ++i) {
    double a = 2 * std::numbers::pi * i / steps;
    double cosine = std::cos(a), sine = std::sin(a);
    double x = cx + rx * cosine, y = cy + ry * sine;
    double u = h_repeat * i / steps;
    Vec3 normal{cosine, sine, 0};
    // A cone's top vertices all meet at the centre at z2, while the normal stays horizontal as for
    // a cylinder.
    Vec3 top = cone ? Vec3{cx, cy, c.z2} : Vec3{x, y, c.z2};
    // Top vertices take v_repeat and bottom ones 0, so the texture runs upwards from z1.
    side.push_back(MakeVertex(top, normal, color, u, v_repeat));
    side.push_back(MakeVertex({x, y, c.z1}, normal, color, u, 0));
    ring[size_t(i)] = {cosine, sine};
  }
  // The 2 * (steps + 1) vertices, in top/bottom pairs, make 2 * steps triangles.
  drawing.Draw(PrimitiveType::TriangleStrip, 2 * steps, side.data());
  if (!closed) return;
  // The ends as fans from their centres, the texture laid flat over each:
  // the base turning clockwise seen from above so that it faces down, the
  // top the other way.
  std::vector<DeviceVertex3D> fan(size_t(steps) + 2);
  // A fan of the centre and steps + 1 rim vertices gives steps triangles; texture coordinates map
  // the ellipse's bounding box onto (0, 0)..(h_repeat, v_repeat).
  auto end = [&](double z, double normal_z, bool reversed) {
    fan[0] = MakeVertex({cx, cy, z}, {0, 0, normal_z}, color, h_repeat / 2, v_repeat / 2);
    for (int i = 0; i <= steps; ++i) {
      const Around& a = ring[size_t(reversed ? steps - i : i)];
      Vec3 position{cx + rx * a.cosine, cy + ry * a.sine, z};
      fan[size_t(i) + 1] = MakeVertex(position, {0, 0, normal_z}, color,
                                      h_repeat * (1 + a.cosine) / 2, v_repeat * (1 + a.sine) / 2);
    }
    drawing.Draw(PrimitiveType::TriangleFan, steps, fan.data());
  };
  end(c.z1, -1, true);
  // A cone closes only its base.
  if (!cone) end(c.z2, 1, false);
}

// A quad as a fan of its corners, in order, with texture coordinates
// (0, 0), (h, 0), (h, v), (0, v).
void DrawQuad3D(ShapeDrawing& drawing, const Vec3 (&corners)[4], Vec3 normal, double h_repeat,
                double v_repeat) {
  const double u[4] = {0, h_repeat, h_repeat, 0};
  const double v[4] = {0, 0, v_repeat, v_repeat};
  DeviceVertex3D quad[4];
  for (int i = 0; i < 4; ++i) quad[i] = MakeVertex(corners[i], normal, drawing.Color(), u[i], v[i]);
  drawing.Draw(PrimitiveType::TriangleFan, 2, quad);
}

}  // namespace

void Primitive3DBegin(int kind, int texture) {
  Primitive3DState& s = PrimitiveState();
  s.kind = kind;
  s.texture = texture;
  s.count = 0;
}

void Primitive3DVertex(Vec3 position, Vec3 normal, uint32_t color, double u, double v) {
  Primitive3DState& s = PrimitiveState();
  // Vertices beyond kMaxPrimitiveVertices are dropped without notice.
  if (s.count >= kMaxPrimitiveVertices) return;
  s.vertices[size_t(s.count++)] = MakeVertex(position, normal, color, u, v);
}

void Primitive3DEnd() {
  const Primitive3DState& s = PrimitiveState();
  platform::GraphicsDevice* device = Device();
  // Nothing is drawn without a device or when the primitive count for the kind and vertices is not
  // positive; the kind is cast directly to a PrimitiveType.
  int count = PrimitiveCountFor(s.kind, s.count);
  if (device == nullptr || count <= 0) return;
  SetCurrentTexture(s.texture);
  device->DrawPrimitive(PrimitiveType(s.kind), count, s.vertices.data());
  device->SetTexture(platform::kNoTexture);
}

int Primitive3DVertexCount() { return PrimitiveState().count; }

void DrawBlock(const ShapeCorners& c, int texture, double h_repeat, double v_repeat) {
  ShapeDrawing drawing(texture);
  if (!drawing) return;
  // Corners by bits: 1 takes x2, 2 takes y2, 4 takes z2.
  auto corner = [&c](int bits) {
    return Vec3{bits & 1 ? c.x2 : c.x1, bits & 2 ? c.y2 : c.y1, bits & 4 ? c.z2 : c.z1};
  };
  // Clockwise seen from outside; the sides start along their lower edge,
  // so that their texture runs upwards from z1.
  struct Face {
    int corners[4];
    Vec3 normal;
  };
  // Face {0, 2, 3, 1} is (x1,y1,z1), (x1,y2,z1), (x2,y2,z1), (x2,y1,z1): the bottom, with normal
  // -z. Each face repeats the texture h_repeat by v_repeat times.
  static constexpr Face kFaces[6] = {
      {{0, 2, 3, 1}, {0, 0, -1}}, {{4, 5, 7, 6}, {0, 0, 1}},  {{2, 0, 4, 6}, {-1, 0, 0}},
      {{1, 3, 7, 5}, {1, 0, 0}},  {{0, 1, 5, 4}, {0, -1, 0}}, {{3, 2, 6, 7}, {0, 1, 0}},
  };
  for (const Face& face : kFaces) {
    const Vec3 corners[4] = {corner(face.corners[0]), corner(face.corners[1]),
                             corner(face.corners[2]), corner(face.corners[3])};
    DrawQuad3D(drawing, corners, face.normal, h_repeat, v_repeat);
  }
}

void DrawCylinder(const ShapeCorners& c, int texture, double h_repeat, double v_repeat,
                  bool closed, int steps) {
  DrawRoundSide(c, texture, h_repeat, v_repeat, closed, steps, false);
}

void DrawCone(const ShapeCorners& c, int texture, double h_repeat, double v_repeat, bool closed,
              int steps) {
  DrawRoundSide(c, texture, h_repeat, v_repeat, closed, steps, true);
}

void DrawEllipsoid(const ShapeCorners& c, int texture, double h_repeat, double v_repeat,
                   int steps) {
  ShapeDrawing drawing(texture);
  if (!drawing) return;
  steps = ClampSteps(steps);
  // There are half as many latitude bands as steps around, rounded up: steps 24 gives 12 bands,
  // and 25 gives 13.
  const int bands = (steps + 1) / 2;
  const double cx = (c.x1 + c.x2) / 2, cy = (c.y1 + c.y2) / 2, cz = (c.z1 + c.z2) / 2;
  const double rx = (c.x2 - c.x1) / 2, ry = (c.y2 - c.y1) / 2, rz = (c.z2 - c.z1) / 2;
  // One buffer of 2 * (steps + 1) vertices is reused for every band.
  std::vector<DeviceVertex3D> strip(2 * (size_t(steps) + 1));
  // Each band from its upper latitude (towards z2) to its lower one.
  for (int band = 0; band < bands; ++band) {
    const int latitudes[2] = {band, band + 1};
    size_t n = 0;
    for (int i = 0; i <= steps; ++i) {
      double around = 2 * std::numbers::pi * i / steps;
      for (int latitude : latitudes) {
        // The polar angle runs from 0 at the z2 pole to π at the z1 pole; the unit direction
        // serves as the normal and, scaled by the radii, as the position.
        double polar = std::numbers::pi * latitude / bands;
        Vec3 normal{std::sin(polar) * std::cos(around), std::sin(polar) * std::sin(around),
                    std::cos(polar)};
        Vec3 position{cx + rx * normal.x, cy + ry * normal.y, cz + rz * normal.z};
        // v falls from v_repeat at the z2 pole to 0 at the z1 pole, while u runs from 0 to
        // h_repeat around.
        strip[n++] = MakeVertex(position, normal, drawing.Color(), h_repeat * i / steps,
                                v_repeat * (bands - latitude) / bands);
      }
    }
    drawing.Draw(PrimitiveType::TriangleStrip, 2 * steps, strip.data());
  }
}

void DrawWall(const ShapeCorners& c, int texture, double h_repeat, double v_repeat) {
  double dx = c.x2 - c.x1, dy = c.y2 - c.y1;
  double length = std::hypot(dx, dy);
  // A zero length or NaN coordinates draw nothing, before any device state is touched, so the
  // normal never divides by zero.
  if (!(length > 0)) return;
  ShapeDrawing drawing(texture);
  if (!drawing) return;
  const Vec3 corners[4] = {
      {c.x1, c.y1, c.z1}, {c.x2, c.y2, c.z1}, {c.x2, c.y2, c.z2}, {c.x1, c.y1, c.z2}};
  // The normal is perpendicular to the wall in the x-y plane: a wall from (0,0) to (10,0) gets (0,
  // -1, 0).
  DrawQuad3D(drawing, corners, {dy / length, -dx / length, 0}, h_repeat, v_repeat);
}

void DrawFloor(const ShapeCorners& c, int texture, double h_repeat, double v_repeat) {
  ShapeDrawing drawing(texture);
  if (!drawing) return;
  // The y1 edge lies at z1 and the y2 edge at z2, so the floor slopes when they differ, yet the
  // normal stays (0, 0, 1).
  const Vec3 corners[4] = {
      {c.x1, c.y1, c.z1}, {c.x2, c.y1, c.z1}, {c.x2, c.y2, c.z2}, {c.x1, c.y2, c.z2}};
  DrawQuad3D(drawing, corners, {0, 0, 1}, h_repeat, v_repeat);
}

}  // namespace vendrel::graphics
