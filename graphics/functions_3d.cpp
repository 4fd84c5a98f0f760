// The 3D built-ins (d3d_* but the models): 3D mode and its settings, the
// camera, the world transform and its stack, lights, 3D primitives and the
// ready-made shapes. Handlers convert their arguments and call
// graphics/three_d.h and graphics/shapes_3d.h.
#include "code/function_registry.h"
#include "graphics/device.h"
#include "graphics/draw.h"
#include "graphics/function_arguments.h"
#include "graphics/function_families.h"
#include "graphics/shapes_3d.h"
#include "graphics/three_d.h"
#include "interpreter/function_families.h"

namespace vendrel::graphics {

namespace {

using interp::ArgInt;
using interp::ArgReal;
using interp::RValue;

// Reads three consecutive arguments as x, y and z. Callers pass args already offset to where the
// triple starts, as D3dSetProjection does with args + 3 and args + 6.
Vec3 ArgVec3(const RValue* args) { return {ArgReal(args[0]), ArgReal(args[1]), ArgReal(args[2])}; }

// Reads the first six arguments, in order, as the two corners that every shape handler below takes
// from args[0] to args[5].
ShapeCorners ArgCorners(const RValue* args) {
  return {ArgReal(args[0]), ArgReal(args[1]), ArgReal(args[2]),
          ArgReal(args[3]), ArgReal(args[4]), ArgReal(args[5])};
}

// Mode and settings ------------------------------------------------------------

VENDREL_BUILTIN(D3dStart) { Start3D(); }
VENDREL_BUILTIN(D3dEnd) { End3D(); }
VENDREL_BUILTIN(D3dSetPerspective) { SetPerspective(ArgBool(args[0])); }
VENDREL_BUILTIN(D3dSetHidden) { SetHiddenSurfaceRemoval(ArgBool(args[0])); }
// Sets the drawing depth shared with the 2D drawing functions; there is no separate 3D depth
// value.
VENDREL_BUILTIN(D3dSetDepth) { SetDrawDepth(ArgReal(args[0])); }
VENDREL_BUILTIN(D3dSetLighting) { SetLighting(ArgBool(args[0])); }
VENDREL_BUILTIN(D3dSetShading) { SetShading(ArgBool(args[0])); }
VENDREL_BUILTIN(D3dSetCulling) { SetCulling(ArgBool(args[0])); }
// args[0] is read as a bool, args[1] is narrowed to int32_t, and args[2] and args[3] are passed as
// reals.
VENDREL_BUILTIN(D3dSetFog) {
  SetFog(ArgBool(args[0]), int32_t(ArgInt(args[1])), ArgReal(args[2]), ArgReal(args[3]));
}

// Primitives --------------------------------------------------------------------

VENDREL_BUILTIN(D3dPrimitiveBegin) { Primitive3DBegin(ArgInt32(args[0]), -1); }
// Same as D3dPrimitiveBegin, except that it reads a texture id from args[1] where the plain form
// passes -1.
VENDREL_BUILTIN(D3dPrimitiveBeginTexture) {
  Primitive3DBegin(ArgInt32(args[0]), ArgId(args[1]));
}
VENDREL_BUILTIN(D3dPrimitiveEnd) { Primitive3DEnd(); }

// The vertex forms: what follows the position in the arguments.
enum VertexParts { kPosition = 0, kColor = 1, kTexture = 2, kNormal = 4 };

// One handler body serves all eight d3d_vertex_* forms, and kParts, a mix of VertexParts bits,
// decides at compile time which argument groups follow the position. The groups come in the order
// normal, texture, colour. So for kNormal | kTexture | kColor the normal is args[3..5], u and v
// are args[6] and args[7], the colour is args[8] and the alpha is args[9], which makes the ten
// arguments the table declares.
template <int kParts>
VENDREL_BUILTIN(D3dVertex) {
  // The position always occupies args[0..2]. next tracks the first unread argument as each present
  // group is consumed, so reordering these blocks would misread the arguments.
  int next = 3;
  Vec3 normal;
  if constexpr ((kParts & kNormal) != 0) {
    normal = ArgVec3(args + next);
    next += 3;
  }
  // Without a texture group, u and v stay 0.
  double u = 0, v = 0;
  if constexpr ((kParts & kTexture) != 0) {
    u = ArgReal(args[next]);
    v = ArgReal(args[next + 1]);
    next += 2;
  }
  // Forms without a colour group take the current drawing colour with the drawing alpha merged in.
  // The colour forms instead combine their own colour with their own alpha argument.
  uint32_t color = DrawDeviceColor();
  if constexpr ((kParts & kColor) != 0) color = DeviceColor(ArgInt(args[next]), ArgReal(args[next + 1]));
  // The position is read last but always comes from args[0..2], independent of next.
  Primitive3DVertex(ArgVec3(args), normal, color, u, v);
}

// Shapes --------------------------------------------------------------------------
// Corners, texture, horizontal and vertical repeat, then what the shape adds.

VENDREL_BUILTIN(D3dDrawBlock) {
  // The shape handlers share one argument layout: corners in args[0..5], the texture id in
  // args[6], and the horizontal and vertical repeat in args[7] and args[8].
  DrawBlock(ArgCorners(args), ArgId(args[6]), ArgReal(args[7]), ArgReal(args[8]));
}
VENDREL_BUILTIN(D3dDrawCylinder) {
  // Cylinder and cone add a bool in args[9] and an int32 in args[10], which makes eleven
  // arguments.
  DrawCylinder(ArgCorners(args), ArgId(args[6]), ArgReal(args[7]), ArgReal(args[8]),
               ArgBool(args[9]), ArgInt32(args[10]));
}
VENDREL_BUILTIN(D3dDrawCone) {
  DrawCone(ArgCorners(args), ArgId(args[6]), ArgReal(args[7]), ArgReal(args[8]),
           ArgBool(args[9]), ArgInt32(args[10]));
}
VENDREL_BUILTIN(D3dDrawEllipsoid) {
  // The ellipsoid adds only an int32, in args[9], which makes ten arguments.
  DrawEllipsoid(ArgCorners(args), ArgId(args[6]), ArgReal(args[7]), ArgReal(args[8]),
                ArgInt32(args[9]));
}
VENDREL_BUILTIN(D3dDrawWall) {
  DrawWall(ArgCorners(args), ArgId(args[6]), ArgReal(args[7]), ArgReal(args[8]));
}
VENDREL_BUILTIN(D3dDrawFloor) {
  DrawFloor(ArgCorners(args), ArgId(args[6]), ArgReal(args[7]), ArgReal(args[8]));
}

// Camera ----------------------------------------------------------------------------

VENDREL_BUILTIN(D3dSetProjection) {
  // Three vectors from args[0..2], args[3..5] and args[6..8], nine arguments in all.
  SetProjection(ArgVec3(args), ArgVec3(args + 3), ArgVec3(args + 6));
}
VENDREL_BUILTIN(D3dSetProjectionExt) {
  // The three vectors as in D3dSetProjection, then four reals from args[9] to args[12], thirteen
  // arguments.
  SetProjectionExt(ArgVec3(args), ArgVec3(args + 3), ArgVec3(args + 6), ArgReal(args[9]),
                   ArgReal(args[10]), ArgReal(args[11]), ArgReal(args[12]));
}
VENDREL_BUILTIN(D3dSetProjectionOrtho) {
  SetProjectionOrtho(ArgReal(args[0]), ArgReal(args[1]), ArgReal(args[2]), ArgReal(args[3]),
                     ArgReal(args[4]));
}
VENDREL_BUILTIN(D3dSetProjectionPerspective) {
  SetProjectionPerspective(ArgReal(args[0]), ArgReal(args[1]), ArgReal(args[2]),
                           ArgReal(args[3]), ArgReal(args[4]));
}

// World transform -------------------------------------------------------------------

// The transforms by their arguments; [kAdd] applies them after the current
// one instead of replacing it.
template <bool kAdd>
void ApplyTransform(const Matrix& matrix) {
  // The branch is chosen at compile time. Each transform handler below is written once and
  // instanced with false for the d3d_transform_set_* names and true for the d3d_transform_add_*
  // names.
  if constexpr (kAdd) {
    TransformAdd(matrix);
  } else {
    TransformSet(matrix);
  }
}
template <bool kAdd>
VENDREL_BUILTIN(D3dTransformTranslation) {
  // The matrix is built from the arguments first. ApplyTransform then either replaces the current
  // transform with it or applies it after the current one.
  ApplyTransform<kAdd>(TranslationTransform(ArgReal(args[0]), ArgReal(args[1]), ArgReal(args[2])));
}
template <bool kAdd>
VENDREL_BUILTIN(D3dTransformScaling) {
  ApplyTransform<kAdd>(ScalingTransform(ArgReal(args[0]), ArgReal(args[1]), ArgReal(args[2])));
}
template <bool kAdd>
VENDREL_BUILTIN(D3dTransformRotationX) {
  ApplyTransform<kAdd>(RotationXTransform(ArgReal(args[0])));
}
template <bool kAdd>
VENDREL_BUILTIN(D3dTransformRotationY) {
  ApplyTransform<kAdd>(RotationYTransform(ArgReal(args[0])));
}
template <bool kAdd>
VENDREL_BUILTIN(D3dTransformRotationZ) {
  ApplyTransform<kAdd>(RotationZTransform(ArgReal(args[0])));
}
template <bool kAdd>
VENDREL_BUILTIN(D3dTransformRotationAxis) {
  ApplyTransform<kAdd>(RotationAxisTransform(ArgReal(args[0]), ArgReal(args[1]),
                                             ArgReal(args[2]), ArgReal(args[3])));
}
VENDREL_BUILTIN(D3dTransformSetIdentity) { TransformSetIdentity(); }
VENDREL_BUILTIN(D3dTransformStackClear) { TransformStackClear(); }
// The stack handlers store in result the bool that the stack call reports. The identity and clear
// handlers leave result untouched.
VENDREL_BUILTIN(D3dTransformStackEmpty) { SetBool(result, TransformStackEmpty()); }
VENDREL_BUILTIN(D3dTransformStackPush) { SetBool(result, TransformStackPush()); }
VENDREL_BUILTIN(D3dTransformStackPop) { SetBool(result, TransformStackPop()); }
VENDREL_BUILTIN(D3dTransformStackTop) { SetBool(result, TransformStackTop()); }
VENDREL_BUILTIN(D3dTransformStackDiscard) { SetBool(result, TransformStackDiscard()); }

// Lights ----------------------------------------------------------------------------

VENDREL_BUILTIN(D3dLightDefineDirection) {
  // args[0] and args[4] are passed as integers, and the three reals between them are passed in
  // order.
  LightDefineDirection(ArgInt(args[0]), ArgReal(args[1]), ArgReal(args[2]), ArgReal(args[3]),
                       ArgInt(args[4]));
}
// Like the direction form with one more real: integers in args[0] and args[5], reals in args[1] to
// args[4].
VENDREL_BUILTIN(D3dLightDefinePoint) {
  LightDefinePoint(ArgInt(args[0]), ArgReal(args[1]), ArgReal(args[2]), ArgReal(args[3]),
                   ArgReal(args[4]), ArgInt(args[5]));
}
VENDREL_BUILTIN(D3dLightEnable) { LightEnable(ArgInt(args[0]), ArgBool(args[1])); }

// Each row gives the script name, the argument count and the handler. The count must cover the
// highest argument the handler reads; for example, d3d_draw_cylinder reads args[10] and so
// declares 11. The eight vertex rows and the paired set and add transform rows are instances of
// the templates above.
const code::FunctionTableRow k3DFunctions[] = {
    {"d3d_start", 0, D3dStart},
    {"d3d_end", 0, D3dEnd},
    {"d3d_set_perspective", 1, D3dSetPerspective},
    {"d3d_set_hidden", 1, D3dSetHidden},
    {"d3d_set_depth", 1, D3dSetDepth},
    {"d3d_set_lighting", 1, D3dSetLighting},
    {"d3d_set_shading", 1, D3dSetShading},
    {"d3d_set_culling", 1, D3dSetCulling},
    {"d3d_set_fog", 4, D3dSetFog},
    {"d3d_primitive_begin", 1, D3dPrimitiveBegin},
    {"d3d_primitive_begin_texture", 2, D3dPrimitiveBeginTexture},
    {"d3d_primitive_end", 0, D3dPrimitiveEnd},
    {"d3d_vertex", 3, D3dVertex<kPosition>},
    {"d3d_vertex_color", 5, D3dVertex<kColor>},
    {"d3d_vertex_texture", 5, D3dVertex<kTexture>},
    {"d3d_vertex_texture_color", 7, D3dVertex<kTexture | kColor>},
    {"d3d_vertex_normal", 6, D3dVertex<kNormal>},
    {"d3d_vertex_normal_color", 8, D3dVertex<kNormal | kColor>},
    {"d3d_vertex_normal_texture", 8, D3dVertex<kNormal | kTexture>},
    {"d3d_vertex_normal_texture_color", 10, D3dVertex<kNormal | kTexture | kColor>},
    {"d3d_draw_block", 9, D3dDrawBlock},
    {"d3d_draw_cylinder", 11, D3dDrawCylinder},
    {"d3d_draw_cone", 11, D3dDrawCone},
    {"d3d_draw_ellipsoid", 10, D3dDrawEllipsoid},
    {"d3d_draw_wall", 9, D3dDrawWall},
    {"d3d_draw_floor", 9, D3dDrawFloor},
    {"d3d_set_projection", 9, D3dSetProjection},
    {"d3d_set_projection_ext", 13, D3dSetProjectionExt},
    {"d3d_set_projection_ortho", 5, D3dSetProjectionOrtho},
    {"d3d_set_projection_perspective", 5, D3dSetProjectionPerspective},
    {"d3d_transform_set_identity", 0, D3dTransformSetIdentity},
    {"d3d_transform_set_translation", 3, D3dTransformTranslation<false>},
    {"d3d_transform_set_scaling", 3, D3dTransformScaling<false>},
    {"d3d_transform_set_rotation_x", 1, D3dTransformRotationX<false>},
    {"d3d_transform_set_rotation_y", 1, D3dTransformRotationY<false>},
    {"d3d_transform_set_rotation_z", 1, D3dTransformRotationZ<false>},
    {"d3d_transform_set_rotation_axis", 4, D3dTransformRotationAxis<false>},
    {"d3d_transform_add_translation", 3, D3dTransformTranslation<true>},
    {"d3d_transform_add_scaling", 3, D3dTransformScaling<true>},
    {"d3d_transform_add_rotation_x", 1, D3dTransformRotationX<true>},
    {"d3d_transform_add_rotation_y", 1, D3dTransformRotationY<true>},
    {"d3d_transform_add_rotation_z", 1, D3dTransformRotationZ<true>},
    {"d3d_transform_add_rotation_axis", 4, D3dTransformRotationAxis<true>},
    {"d3d_transform_stack_clear", 0, D3dTransformStackClear},
    {"d3d_transform_stack_empty", 0, D3dTransformStackEmpty},
    {"d3d_transform_stack_push", 0, D3dTransformStackPush},
    {"d3d_transform_stack_pop", 0, D3dTransformStackPop},
    {"d3d_transform_stack_top", 0, D3dTransformStackTop},
    {"d3d_transform_stack_discard", 0, D3dTransformStackDiscard},
    {"d3d_light_define_direction", 5, D3dLightDefineDirection},
    {"d3d_light_define_point", 6, D3dLightDefinePoint},
    {"d3d_light_enable", 2, D3dLightEnable},
};

}  // namespace

// Passes the whole table to the registry in one call, so a handler needs a row in k3DFunctions to
// be registered here.
void Register3DFunctions() { code::RegisterFamily(k3DFunctions); }

}  // namespace vendrel::graphics
