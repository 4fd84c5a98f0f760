// 3D mode and the 3D camera, world transform and lights. In 3D mode the
// back buffer's depth buffer hides what lies behind, every 2D drawing call
// draws at the drawing depth, and game code places the camera, transforms
// what it draws and lights it. The settings themselves (hidden-surface
// removal, lighting, shading, fog, culling) are render settings
// (graphics/device.h); 3D primitives and shapes are in graphics/shapes_3d.h.
#pragma once

#include <cstdint>

#include "graphics/matrix.h"

namespace vendrel::graphics {

// Switches 3D mode on or off; the drawing depth goes back to 0 when it is
// switched off.
void Start3D();
void End3D();

// The camera at [from] looking at [to], [up] pointing up; the projection is
// kept.
void SetProjection(Vec3 from, Vec3 to, Vec3 up);
// The same camera with a perspective projection of [angle] degrees of
// vertical field of view, [aspect] width over height, between [z_near] and
// [z_far].
void SetProjectionExt(Vec3 from, Vec3 to, Vec3 up, double angle, double aspect, double z_near,
                      double z_far);
// The 2D camera on the rectangle (x, y, width, height) turned by [angle],
// flat or in perspective.
void SetProjectionOrtho(double x, double y, double width, double height, double angle);
void SetProjectionPerspective(double x, double y, double width, double height, double angle);

// The world transform. Angles are in degrees and turn the way the game's
// angles do on the 2D screen (rotation about z by 90 takes +x to -y). The
// set forms replace the transform; the add forms apply the new transform
// after the current one.
void TransformSetIdentity();
void TransformSet(const Matrix& matrix);
void TransformAdd(const Matrix& matrix);
Matrix TranslationTransform(double x, double y, double z);
Matrix ScalingTransform(double x, double y, double z);
Matrix RotationXTransform(double angle);
Matrix RotationYTransform(double angle);
Matrix RotationZTransform(double angle);
Matrix RotationAxisTransform(double x, double y, double z, double angle);

// The transform stack holds at most this many world transforms.
inline constexpr int kTransformStackSize = 1001;
// Stores the current world transform on top; false when the stack is full.
bool TransformStackPush();
// Makes the top transform the world transform and removes it; false when
// the stack is empty.
bool TransformStackPop();
// Makes the top transform the world transform and keeps it; false when the
// stack is empty.
bool TransformStackTop();
// Removes the top transform; false when the stack is empty.
bool TransformStackDiscard();
void TransformStackClear();
bool TransformStackEmpty();

// Lights by index (0 and up); colours are game colours. A point light
// reaches [range] and fades with distance.
void LightDefineDirection(int64_t index, double dx, double dy, double dz, int64_t color);
void LightDefinePoint(int64_t index, double x, double y, double z, double range, int64_t color);
void LightEnable(int64_t index, bool on);

}  // namespace vendrel::graphics
