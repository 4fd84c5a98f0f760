/*
 * Gives game code its 3D controls on top of the drawing layer: the 3D switch, camera and
 * projection, the world transform with a stack of saved transforms, and lights. Rotation helpers
 * negate game angles before building device matrices. TransformAdd multiplies the current world
 * matrix by the given one. The transform stack is a static vector capped at kTransformStackSize;
 * pop, top and discard either restore the world matrix, remove an entry, or do both. Lights are
 * converted into DeviceLight records and reach the device only when one exists and the index fits
 * 32 bits.
 */
#include "graphics/three_d.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "graphics/device.h"
#include "graphics/draw.h"

namespace vendrel::graphics {

namespace {

// Lives for the whole run; only TransformStackClear empties it.
std::vector<Matrix>& TransformStack() {
  static std::vector<Matrix> stack;
  return stack;
}

// Game angles turn the other way round from the device's rotations.
double DeviceAngle(double degrees) { return degrees * -std::numbers::pi / 180.0; }

// The device's light index of a game's; false for one it cannot have.
bool LightIndex(int64_t index, uint32_t& out) {
  // Negative indices and indices above the 32-bit range are ignored rather than cut down.
  if (index < 0 || index > int64_t(UINT32_MAX)) return false;
  out = uint32_t(index);
  return true;
}

void ColorComponents(int64_t color, platform::DeviceLight& light) {
  // The low byte is red, then green, then blue: color 0xFF gives red 1, green 0, blue 0.
  uint32_t c = uint32_t(color);
  light.red = float(c & 0xFF) / 255.0f;
  light.green = float((c >> 8) & 0xFF) / 255.0f;
  light.blue = float((c >> 16) & 0xFF) / 255.0f;
}

void SetLight(int64_t index, const platform::DeviceLight& light) {
  uint32_t device_index = 0;
  platform::GraphicsDevice* device = Device();
  if (device == nullptr || !LightIndex(index, device_index)) return;
  device->SetLight(device_index, light);
}

}  // namespace

void Start3D() { Set3DMode(true); }

void End3D() {
  // Leaving 3D also puts the drawing depth back to 0.
  Set3DMode(false);
  SetDrawDepth(0);
}

void SetProjection(Vec3 from, Vec3 to, Vec3 up) {
  // Only the view changes; the projection in force is kept.
  SetViewMatrices(MatrixLookAtLH(from, to, up), CurrentViewState().projection);
}

void SetProjectionExt(Vec3 from, Vec3 to, Vec3 up, double angle, double aspect, double z_near,
                      double z_far) {
  // The field-of-view angle arrives in degrees and is converted to radians.
  SetViewMatrices(MatrixLookAtLH(from, to, up),
                  MatrixPerspectiveFovLH(angle * std::numbers::pi / 180.0, aspect, z_near, z_far));
}

void SetProjectionOrtho(double x, double y, double width, double height, double angle) {
  SetViewTransformAs(x, y, width, height, angle, false);
}

void SetProjectionPerspective(double x, double y, double width, double height, double angle) {
  SetViewTransformAs(x, y, width, height, angle, true);
}

void TransformSetIdentity() { SetWorldMatrix(MatrixIdentity()); }

void TransformSet(const Matrix& matrix) { SetWorldMatrix(matrix); }

void TransformAdd(const Matrix& matrix) {
  // The existing world matrix is the left operand of the product.
  SetWorldMatrix(MatrixMultiply(WorldMatrix(), matrix));
}

Matrix TranslationTransform(double x, double y, double z) { return MatrixTranslation(x, y, z); }
Matrix ScalingTransform(double x, double y, double z) { return MatrixScaling(x, y, z); }
Matrix RotationXTransform(double angle) { return MatrixRotationX(DeviceAngle(angle)); }
Matrix RotationYTransform(double angle) { return MatrixRotationY(DeviceAngle(angle)); }
Matrix RotationZTransform(double angle) { return MatrixRotationZ(DeviceAngle(angle)); }
Matrix RotationAxisTransform(double x, double y, double z, double angle) {
  return MatrixRotationAxis({x, y, z}, DeviceAngle(angle));
}

bool TransformStackPush() {
  std::vector<Matrix>& stack = TransformStack();
  // When the stack is full, nothing is pushed and the world matrix stays as it is.
  if (int(stack.size()) >= kTransformStackSize) return false;
  stack.push_back(WorldMatrix());
  return true;
}

bool TransformStackPop() {
  std::vector<Matrix>& stack = TransformStack();
  if (stack.empty()) return false;
  // Pop restores then removes the entry; TransformStackTop restores but keeps it, and
  // TransformStackDiscard removes it without restoring.
  SetWorldMatrix(stack.back());
  stack.pop_back();
  return true;
}

bool TransformStackTop() {
  std::vector<Matrix>& stack = TransformStack();
  if (stack.empty()) return false;
  SetWorldMatrix(stack.back());
  return true;
}

bool TransformStackDiscard() {
  std::vector<Matrix>& stack = TransformStack();
  if (stack.empty()) return false;
  stack.pop_back();
  return true;
}

void TransformStackClear() { TransformStack().clear(); }

bool TransformStackEmpty() { return TransformStack().empty(); }

void LightDefineDirection(int64_t index, double dx, double dy, double dz, int64_t color) {
  platform::DeviceLight light;
  light.type = platform::LightType::Directional;
  ColorComponents(color, light);
  light.dx = float(dx);
  light.dy = float(dy);
  light.dz = float(dz);
  SetLight(index, light);
}

void LightDefinePoint(int64_t index, double x, double y, double z, double range, int64_t color) {
  platform::DeviceLight light;
  light.type = platform::LightType::Point;
  ColorComponents(color, light);
  light.x = float(x);
  light.y = float(y);
  light.z = float(z);
  light.range = float(range);
  light.attenuation0 = 1.0f;
  // With constant 1 and linear 4 / range, a constant-plus-linear falloff leaves a fifth of the
  // strength at distance range. A range of 0 or below keeps only the constant term.
  if (range > 0) light.attenuation1 = float(4.0 / range);
  SetLight(index, light);
}

void LightEnable(int64_t index, bool on) {
  uint32_t device_index = 0;
  platform::GraphicsDevice* device = Device();
  // The same guards as SetLight: without a device or with an unusable index, nothing changes.
  if (device == nullptr || !LightIndex(index, device_index)) return;
  device->EnableLight(device_index, on);
}

}  // namespace vendrel::graphics
