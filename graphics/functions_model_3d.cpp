// The 3D model built-ins (d3d_model_*): models made, recorded, drawn,
// saved and loaded. Recording appends one entry of graphics/model_3d.h per
// call, its values in the order of the matching d3d_ drawing function.
#include "code/function_registry.h"
#include "graphics/function_arguments.h"
#include "graphics/function_families.h"
#include "graphics/model_3d.h"
#include "interpreter/function_families.h"
#include "platform/paths.h"

namespace vendrel::graphics {

namespace {

using interp::ArgReal;
using interp::ArgString;

VENDREL_BUILTIN(D3dModelCreate) { result.SetReal(ModelCreate()); }
VENDREL_BUILTIN(D3dModelDestroy) { ModelDestroy(ArgId(args[0])); }
VENDREL_BUILTIN(D3dModelClear) { ModelClear(ArgId(args[0])); }
VENDREL_BUILTIN(D3dModelLoad) {
  SetBool(result, ModelLoad(ArgId(args[0]), platform::ResolveGamePath(ArgString(args[1]))));
}
VENDREL_BUILTIN(D3dModelSave) {
  SetBool(result, ModelSave(ArgId(args[0]), platform::ResolveGamePath(ArgString(args[1]))));
}
VENDREL_BUILTIN(D3dModelDraw) {
  ModelDraw(ArgId(args[0]), ArgReal(args[1]), ArgReal(args[2]), ArgReal(args[3]),
            ArgId(args[4]));
}

// Records an entry of [kKind] from the arguments after the model id. The
// shapes' argument lists match their entries' values one for one.
template <ModelEntryKind kKind>
VENDREL_BUILTIN(D3dModelRecord) {
  ModelEntry entry;
  entry.kind = kKind;
  for (int i = 1; i < argc && i <= int(entry.values.size()); ++i) {
    entry.values[size_t(i - 1)] = ArgReal(args[i]);
  }
  ModelRecord(ArgId(args[0]), entry);
}

const code::FunctionTableRow kModelFunctions[] = {
    {"d3d_model_create", 0, D3dModelCreate},
    {"d3d_model_destroy", 1, D3dModelDestroy},
    {"d3d_model_clear", 1, D3dModelClear},
    {"d3d_model_load", 2, D3dModelLoad},
    {"d3d_model_save", 2, D3dModelSave},
    {"d3d_model_draw", 5, D3dModelDraw},
    {"d3d_model_primitive_begin", 2, D3dModelRecord<kModelPrimitiveBegin>},
    {"d3d_model_primitive_end", 1, D3dModelRecord<kModelPrimitiveEnd>},
    {"d3d_model_vertex", 4, D3dModelRecord<kModelVertex>},
    {"d3d_model_vertex_color", 6, D3dModelRecord<kModelVertexColor>},
    {"d3d_model_vertex_texture", 6, D3dModelRecord<kModelVertexTexture>},
    {"d3d_model_vertex_texture_color", 8, D3dModelRecord<kModelVertexTextureColor>},
    {"d3d_model_vertex_normal", 7, D3dModelRecord<kModelVertexNormal>},
    {"d3d_model_vertex_normal_color", 9, D3dModelRecord<kModelVertexNormalColor>},
    {"d3d_model_vertex_normal_texture", 9, D3dModelRecord<kModelVertexNormalTexture>},
    {"d3d_model_vertex_normal_texture_color", 11, D3dModelRecord<kModelVertexNormalTextureColor>},
    {"d3d_model_block", 9, D3dModelRecord<kModelBlock>},
    {"d3d_model_cylinder", 11, D3dModelRecord<kModelCylinder>},
    {"d3d_model_cone", 11, D3dModelRecord<kModelCone>},
    {"d3d_model_ellipsoid", 10, D3dModelRecord<kModelEllipsoid>},
    {"d3d_model_wall", 9, D3dModelRecord<kModelWall>},
    {"d3d_model_floor", 9, D3dModelRecord<kModelFloor>},
};

}  // namespace

void RegisterModelFunctions() { code::RegisterFamily(kModelFunctions); }

}  // namespace vendrel::graphics
