// 3D models: recorded lists of 3D primitives and shapes that are drawn
// again in one call and kept in model files (graphics/model_file.h). Models
// live in a table whose free slots are reused first; an id that names no
// model makes every function do nothing (load and save give false).
//
// What each entry kind records (its values in order; unused values are 0):
//   0 primitive begin: kind          1 primitive end
//   2 vertex: x, y, z                3 + colour, alpha
//   4 vertex: x, y, z, u, v          5 + colour, alpha
//   6 vertex: x, y, z, nx, ny, nz    7 + colour, alpha
//   8 vertex: x, y, z, nx, ny, nz, u, v    9 + colour, alpha
//   10 block, 14 wall, 15 floor: x1, y1, z1, x2, y2, z2, h repeat, v repeat
//   11 cylinder, 12 cone: the same, closed, steps
//   13 ellipsoid: the same as a block, steps
#pragma once

#include <string>

#include "graphics/model_file.h"

namespace vendrel::graphics {

enum ModelEntryKind : int32_t {
  kModelPrimitiveBegin = 0,
  kModelPrimitiveEnd = 1,
  kModelVertex = 2,
  kModelVertexColor = 3,
  kModelVertexTexture = 4,
  kModelVertexTextureColor = 5,
  kModelVertexNormal = 6,
  kModelVertexNormalColor = 7,
  kModelVertexNormalTexture = 8,
  kModelVertexNormalTextureColor = 9,
  kModelBlock = 10,
  kModelCylinder = 11,
  kModelCone = 12,
  kModelEllipsoid = 13,
  kModelWall = 14,
  kModelFloor = 15,
};

// A new empty model's id.
int ModelCreate();
void ModelDestroy(int id);
void ModelClear(int id);
bool ModelExists(int id);
// Appends an entry to the model.
void ModelRecord(int id, const ModelEntry& entry);
// The model's entries (empty for an id that names none).
const std::vector<ModelEntry>& ModelEntries(int id);
// Replays the model moved by (x, y, z), its primitives and shapes drawn
// with [texture].
void ModelDraw(int id, double x, double y, double z, int texture);
// Replaces the model's entries by those of the file; false (and an empty
// model) when the file cannot be read or is no model file.
bool ModelLoad(int id, const std::string& path);
// Writes the model file (atomically); false on failure.
bool ModelSave(int id, const std::string& path);

}  // namespace vendrel::graphics
