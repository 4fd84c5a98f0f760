/*
 * Keeps numbered 3D models, each a list of recorded entries, in one table that Models() makes on
 * first use. Every public call looks its id up through Find, which turns a negative, out-of-range
 * or emptied slot into nullptr. ModelDraw replays each entry through ReplayEntry, which adds the
 * offset to the coordinates and turns recorded numbers into integers, colours and flags. ModelLoad
 * and ModelSave pass the entries to the model file text functions and the platform file calls.
 */
#include "graphics/model_3d.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "graphics/draw.h"
#include "graphics/device.h"
#include "graphics/shapes_3d.h"
#include "platform/file_system.h"
#include "platform/files.h"

namespace vendrel::graphics {

namespace {

using Model = std::vector<ModelEntry>;

std::vector<std::optional<Model>>& Models() {
  static std::vector<std::optional<Model>> models;
  return models;
}

Model* Find(int id) {
  std::vector<std::optional<Model>>& models = Models();
  if (id < 0 || size_t(id) >= models.size() || !models[size_t(id)]) return nullptr;
  return &*models[size_t(id)];
}

// Recorded values as the integers they stand for: rounded, halves to even,
// held within the int range.
int WholeValue(double value) {
  // NaN is checked first because std::clamp passes NaN through and converting NaN to int is
  // undefined. Clamping keeps the conversion defined: 1e20 gives INT32_MAX, 2.5 gives 2 and 3.5
  // gives 4.
  if (std::isnan(value)) return 0;
  return int(std::nearbyint(std::clamp(value, double(INT32_MIN), double(INT32_MAX))));
}

// The ±4e18 bound lies inside the int64 range, so the conversion stays defined; NaN gives 0.
int64_t ColorValue(double value) {
  if (std::isnan(value)) return 0;
  return int64_t(std::nearbyint(std::clamp(value, -4.0e18, 4.0e18)));
}

void ReplayEntry(const ModelEntry& e, double x, double y, double z, int texture) {
  const auto& v = e.values;
  // The moved point and the moved corners are built for every kind. Shapes take v[0..2] and
  // v[3..5] as their two corners, each moved by the same offset.
  const Vec3 at{v[0] + x, v[1] + y, v[2] + z};
  // The draw colour is read at replay, so a vertex without a recorded colour takes the colour set
  // when the model is drawn, not when it was recorded.
  const uint32_t draw_color = DrawDeviceColor();
  const ShapeCorners corners{v[0] + x, v[1] + y, v[2] + z, v[3] + x, v[4] + y, v[5] + z};
  switch (e.kind) {
    // The primitive kind is v[0] itself, not moved by the offset; the model's texture goes to the
    // primitive.
    case kModelPrimitiveBegin: Primitive3DBegin(WholeValue(v[0]), texture); break;
    case kModelPrimitiveEnd: Primitive3DEnd(); break;
    case kModelVertex: Primitive3DVertex(at, {}, draw_color, 0, 0); break;
    case kModelVertexColor:
      Primitive3DVertex(at, {}, DeviceColor(ColorValue(v[3]), v[4]), 0, 0);
      break;
    case kModelVertexTexture: Primitive3DVertex(at, {}, draw_color, v[3], v[4]); break;
    case kModelVertexTextureColor:
      Primitive3DVertex(at, {}, DeviceColor(ColorValue(v[5]), v[6]), v[3], v[4]);
      break;
    case kModelVertexNormal: Primitive3DVertex(at, {v[3], v[4], v[5]}, draw_color, 0, 0); break;
    case kModelVertexNormalColor:
      Primitive3DVertex(at, {v[3], v[4], v[5]}, DeviceColor(ColorValue(v[6]), v[7]), 0, 0);
      break;
    case kModelVertexNormalTexture:
      Primitive3DVertex(at, {v[3], v[4], v[5]}, draw_color, v[6], v[7]);
      break;
    case kModelVertexNormalTextureColor:
      Primitive3DVertex(at, {v[3], v[4], v[5]}, DeviceColor(ColorValue(v[8]), v[9]), v[6], v[7]);
      break;
    case kModelBlock: DrawBlock(corners, texture, v[6], v[7]); break;
    case kModelCylinder:
      // The closed flag is a recorded number: 0.5 or more closes the ends, so 1 closes them and
      // 0.4 leaves them open.
      DrawCylinder(corners, texture, v[6], v[7], v[8] >= 0.5, WholeValue(v[9]));
      break;
    case kModelCone: DrawCone(corners, texture, v[6], v[7], v[8] >= 0.5, WholeValue(v[9])); break;
    case kModelEllipsoid: DrawEllipsoid(corners, texture, v[6], v[7], WholeValue(v[8])); break;
    case kModelWall: DrawWall(corners, texture, v[6], v[7]); break;
    case kModelFloor: DrawFloor(corners, texture, v[6], v[7]); break;
    default: break;  // kinds no function records are passed over
  }
}

}  // namespace

int ModelCreate() {
  std::vector<std::optional<Model>>& models = Models();
  for (size_t i = 0; i < models.size(); ++i) {
    if (!models[i]) {
      // Free slots are reused lowest first: with models 0, 1 and 2 and model 1 destroyed, the next
      // create returns 1.
      models[i].emplace();
      return int(i);
    }
  }
  models.emplace_back(Model());
  return int(models.size() - 1);
}

void ModelDestroy(int id) {
  // Resetting the slot instead of erasing it keeps the ids of later models unchanged.
  if (Find(id) != nullptr) Models()[size_t(id)].reset();
}

void ModelClear(int id) {
  if (Model* model = Find(id)) model->clear();
}

bool ModelExists(int id) { return Find(id) != nullptr; }

void ModelRecord(int id, const ModelEntry& entry) {
  if (Model* model = Find(id)) model->push_back(entry);
}

const std::vector<ModelEntry>& ModelEntries(int id) {
  // The static empty list gives a reference that outlives the call. A real model's list is held
  // only until ModelCreate grows the table or the model is destroyed.
  static const Model kNone;
  const Model* model = Find(id);
  return model ? *model : kNone;
}

void ModelDraw(int id, double x, double y, double z, int texture) {
  const Model* model = Find(id);
  if (model == nullptr) return;
  // A shape drawn by the model cannot change the model's list.
  for (const ModelEntry& entry : *model) ReplayEntry(entry, x, y, z, texture);
}

bool ModelLoad(int id, const std::string& path) {
  Model* model = Find(id);
  if (model == nullptr) return false;
  // The model is emptied before the file is read, so a missing file also leaves it empty.
  model->clear();
  std::string text;
  if (!platform::ReadWholeFile(path, text)) return false;
  return ParseModelFile(text, *model);
}

bool ModelSave(int id, const std::string& path) {
  const Model* model = Find(id);
  if (model == nullptr) return false;
  std::string text = FormatModelFile(*model);
  return platform::WriteFileAtomically(path, text.data(), text.size());
}

}  // namespace vendrel::graphics
