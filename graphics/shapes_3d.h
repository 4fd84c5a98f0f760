// 3D primitives and the ready-made shapes. A 3D primitive is built like a
// user primitive of graphics/draw.h (begin, at most kMaxPrimitiveVertices
// vertices, end) from vertices with a position in space, a normal and
// texture coordinates. The shapes draw in the drawing colour with texture
// repeat on: texture coordinates run from 0 to the horizontal repeat across
// a shape and from 0 to the vertical repeat along it, from z1 to z2 on
// upright surfaces. Seen from outside, every face turns its front (the
// side culling keeps) and its normal outwards.
#pragma once

#include <cstdint>

#include "graphics/matrix.h"

namespace vendrel::graphics {

void Primitive3DBegin(int kind, int texture);
// Appends a vertex while fewer than kMaxPrimitiveVertices are gathered.
// [color] is a device colour (0xAARRGGBB).
void Primitive3DVertex(Vec3 position, Vec3 normal, uint32_t color, double u, double v);
void Primitive3DEnd();
int Primitive3DVertexCount();

// The two corners of a shape.
struct ShapeCorners {
  double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
};

// Round shapes use between these many steps around.
inline constexpr int kMinShapeSteps = 3;
inline constexpr int kMaxShapeSteps = 128;

// The box between the corners, six faces with axis normals.
void DrawBlock(const ShapeCorners& c, int texture, double h_repeat, double v_repeat);
// The upright cylinder in the box: its side around the ellipse inscribed in
// the x-y extent from z1 to z2, and when [closed] its two ends.
void DrawCylinder(const ShapeCorners& c, int texture, double h_repeat, double v_repeat,
                  bool closed, int steps);
// As the cylinder with its top drawn to the centre; [closed] adds the base.
void DrawCone(const ShapeCorners& c, int texture, double h_repeat, double v_repeat, bool closed,
              int steps);
// The ellipsoid in the box, in (steps + 1) / 2 bands from pole to pole.
void DrawEllipsoid(const ShapeCorners& c, int texture, double h_repeat, double v_repeat,
                   int steps);
// An upright quad from (x1, y1, z1) to (x2, y2, z2); nothing when the two
// points are on one vertical line.
void DrawWall(const ShapeCorners& c, int texture, double h_repeat, double v_repeat);
// A quad facing up (+z) between the corners, z1 along y1 and z2 along y2.
void DrawFloor(const ShapeCorners& c, int texture, double h_repeat, double v_repeat);

}  // namespace vendrel::graphics
