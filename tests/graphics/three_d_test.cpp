// 3D mode, the camera, the world transform and its stack, lights, 3D
// primitives and shapes, checked on what reaches a recording device.
#include "graphics/three_d.h"

#include <gtest/gtest.h>

#include <cmath>

#include "graphics/device.h"
#include "graphics/draw.h"
#include "graphics/function_families.h"
#include "graphics/shapes_3d.h"
#include "graphics/texture.h"
#include "tests/builtin_call.h"
#include "tests/graphics/recording_fixture.h"
#include "tests/solid_image.h"

namespace vendrel::graphics {
namespace {

using interp::RValue;
using platform::DeviceVertex3D;
using platform::PrimitiveType;
using platform::RecordedDraw;
using testing::CallBuiltin;

// Fixture for the 3D tests: SetUp adds the 3D builtins on top of the recording device, and
// TearDown puts every piece of 3D state the tests touch back to its default.
class ThreeDTest : public testing::RecordingDeviceTest {
 protected:
  // The base SetUp runs first so the device exists; Register3DFunctions must run before any
  // CallBuiltin here can find a d3d_ name.
  void SetUp() override {
    testing::RecordingDeviceTest::SetUp();
    Register3DFunctions();
  }

  // The 3D mode, world matrix, matrix stack, lighting and texture repeat outlive a single test, so
  // a test that stops midway in 3D mode or with pushed matrices would otherwise change what the
  // next test records. The base TearDown runs last, after this state no longer needs the device.
  void TearDown() override {
    End3D();
    TransformStackClear();
    TransformSetIdentity();
    SetLighting(false);
    SetTextureRepeat(false);
    testing::RecordingDeviceTest::TearDown();
  }
};

// TransformCoord takes the point first; this helper swaps the order so checks read as matrix
// applied to point.
Vec3 Apply(const Matrix& m, Vec3 p) { return TransformCoord(p, m); }

// Outside 3D mode the depth reads 0 even after SetDrawDepth(500). In 3D mode it is kept as given,
// and -20000 comes back as -16000.
TEST_F(ThreeDTest, SwitchingModesSetsPerspectiveAndTheDepthRule) {
  SetDrawDepth(500);
  EXPECT_EQ(DrawDepth(), 0);  // always 0 in 2D mode
  CallBuiltin("d3d_start", {});
  EXPECT_TRUE(Settings().mode_3d);
  EXPECT_TRUE(Settings().perspective);
  EXPECT_TRUE(device_->depth_test);
  CallBuiltin("d3d_set_depth", {RValue(500.0)});
  EXPECT_EQ(DrawDepth(), 500);
  CallBuiltin("d3d_set_depth", {RValue(-20000.0)});
  EXPECT_EQ(DrawDepth(), -16000);
  // Perspective is turned off before d3d_end so the check after it shows that end keeps the value
  // that was set rather than restoring the one start chose.
  CallBuiltin("d3d_set_perspective", {RValue(0.0)});
  CallBuiltin("d3d_end", {});
  EXPECT_FALSE(Settings().mode_3d);
  EXPECT_FALSE(Settings().perspective);
  EXPECT_FALSE(device_->depth_test);
  EXPECT_EQ(DrawDepth(), 0);
  // Ending again changes nothing: the perspective setting stays as set.
  SetPerspective(true);
  CallBuiltin("d3d_end", {});
  EXPECT_TRUE(Settings().perspective);
}

// An added transform is applied after the current one. The origin is first moved to (100, 0, 0)
// and then turned 90 degrees about z, which ends at (0, -100, 0).
TEST_F(ThreeDTest, AddedTransformsApplyAfterTheCurrentOne) {
  CallBuiltin("d3d_transform_set_translation", {RValue(100.0), RValue(0.0), RValue(0.0)});
  CallBuiltin("d3d_transform_add_rotation_z", {RValue(90.0)});
  const Matrix& world = device_->Transform(platform::TransformKind::World);
  Vec3 p = Apply(world, {0, 0, 0});
  EXPECT_NEAR(p.x, 0, 1e-4);
  EXPECT_NEAR(p.y, -100, 1e-4);  // turned as game angles turn on screen
  // Scaling by (2, 3, 4) and then adding a translation of (1, 1, 1) takes (1, 1, 1) to (2, 3, 4)
  // and then to (3, 4, 5).
  CallBuiltin("d3d_transform_set_scaling", {RValue(2.0), RValue(3.0), RValue(4.0)});
  CallBuiltin("d3d_transform_add_translation", {RValue(1.0), RValue(1.0), RValue(1.0)});
  p = Apply(device_->Transform(platform::TransformKind::World), {1, 1, 1});
  EXPECT_NEAR(p.x, 3, 1e-5);
  EXPECT_NEAR(p.y, 4, 1e-5);
  EXPECT_NEAR(p.z, 5, 1e-5);
  // The axis (0, 0, 2) has length 2, yet (1, 0, 0) still lands at y = -1.
  CallBuiltin("d3d_transform_set_rotation_axis", {RValue(0.0), RValue(0.0), RValue(2.0), RValue(90.0)});
  p = Apply(device_->Transform(platform::TransformKind::World), {1, 0, 0});
  EXPECT_NEAR(p.y, -1, 1e-5);
  // A 90-degree turn about x takes (0, 1, 0) to z = -1.
  CallBuiltin("d3d_transform_set_rotation_x", {RValue(90.0)});
  p = Apply(device_->Transform(platform::TransformKind::World), {0, 1, 0});
  EXPECT_NEAR(p.z, -1, 1e-5);
  CallBuiltin("d3d_transform_set_identity", {});
  p = Apply(device_->Transform(platform::TransformKind::World), {7, 8, 9});
  EXPECT_NEAR(p.x, 7, 1e-6);
}

// On an empty stack, pop, top and discard each return 0. A full stack refuses the next push, and
// top copies the top matrix to the world without removing it, so a later discard and pop still
// succeed.
TEST_F(ThreeDTest, TheTransformStackHoldsAThousandAndOneMatrices) {
  EXPECT_EQ(CallBuiltin("d3d_transform_stack_empty", {}).real, 1);
  EXPECT_EQ(CallBuiltin("d3d_transform_stack_pop", {}).real, 0);
  EXPECT_EQ(CallBuiltin("d3d_transform_stack_top", {}).real, 0);
  EXPECT_EQ(CallBuiltin("d3d_transform_stack_discard", {}).real, 0);
  // Each pushed copy moves the origin to x = 5, which tells a restored matrix apart from identity.
  TransformSet(TranslationTransform(5, 0, 0));
  for (int i = 0; i < kTransformStackSize; ++i) ASSERT_TRUE(TransformStackPush()) << i;
  EXPECT_EQ(CallBuiltin("d3d_transform_stack_push", {}).real, 0);  // the 1002nd
  TransformSetIdentity();
  EXPECT_EQ(CallBuiltin("d3d_transform_stack_top", {}).real, 1);
  EXPECT_NEAR(Apply(WorldMatrix(), {0, 0, 0}).x, 5, 1e-6);
  // The world matrix is reset again so that an origin still at x = 0 after discard shows discard
  // leaves the world matrix alone.
  TransformSetIdentity();
  EXPECT_EQ(CallBuiltin("d3d_transform_stack_discard", {}).real, 1);
  EXPECT_NEAR(Apply(WorldMatrix(), {0, 0, 0}).x, 0, 1e-6);  // discard sends nothing
  // About a thousand copies remain after discard, so pop succeeds and sends the x = 5 translation
  // back to the device.
  EXPECT_EQ(CallBuiltin("d3d_transform_stack_pop", {}).real, 1);
  EXPECT_NEAR(Apply(device_->Transform(platform::TransformKind::World), {0, 0, 0}).x, 5, 1e-6);
  CallBuiltin("d3d_transform_stack_clear", {});
  EXPECT_EQ(CallBuiltin("d3d_transform_stack_empty", {}).real, 1);
}

// The camera sits at z = -10 looking at the origin, with y up, a 90-degree view angle, aspect 1,
// near plane 1 and far plane 100. View times projection maps a world point straight to the screen
// cube.
TEST_F(ThreeDTest, ProjectionsSetTheCameraMatrices) {
  Start3D();
  CallBuiltin("d3d_set_projection_ext",
              {RValue(0.0), RValue(0.0), RValue(-10.0), RValue(0.0), RValue(0.0), RValue(0.0),
               RValue(0.0), RValue(1.0), RValue(0.0), RValue(90.0), RValue(1.0), RValue(1.0),
               RValue(100.0)});
  Matrix camera = MatrixMultiply(device_->Transform(platform::TransformKind::View),
                                 device_->Transform(platform::TransformKind::Projection));
  Vec3 centre = Apply(camera, {0, 0, 0});
  EXPECT_NEAR(centre.x, 0, 1e-6);
  EXPECT_NEAR(Apply(camera, {10, 0, 0}).x, 1, 1e-5);  // 90 degrees: the edge at distance 10
  EXPECT_NEAR(Apply(camera, {0, 0, 90}).z, 1, 1e-5);  // the far plane
  // The plain form keeps that projection and moves the camera.
  CallBuiltin("d3d_set_projection", {RValue(0.0), RValue(0.0), RValue(-20.0), RValue(0.0),
                                     RValue(0.0), RValue(0.0), RValue(0.0), RValue(1.0),
                                     RValue(0.0)});
  camera = MatrixMultiply(device_->Transform(platform::TransformKind::View),
                          device_->Transform(platform::TransformKind::Projection));
  // With the camera at z = -20 the edge of a 90-degree view at the origin is 20 * tan(45) = 20
  // away, so x = 20 maps to 1.
  EXPECT_NEAR(Apply(camera, {20, 0, 0}).x, 1, 1e-5);
  // The 2D forms, flat or in perspective whatever the setting.
  SetPerspective(true);
  // The ortho form maps the corner (100, 50) of the 100 by 50 area to x = 1 and y = -1, with y
  // flipped. Even at z = 3000 and with perspective set, distance changes nothing.
  CallBuiltin("d3d_set_projection_ortho",
              {RValue(0.0), RValue(0.0), RValue(100.0), RValue(50.0), RValue(0.0)});
  camera = MatrixMultiply(device_->Transform(platform::TransformKind::View),
                          device_->Transform(platform::TransformKind::Projection));
  EXPECT_NEAR(Apply(camera, {100, 50, 3000}).x, 1, 1e-5);
  EXPECT_NEAR(Apply(camera, {100, 50, 3000}).y, -1, 1e-5);
  // The perspective form keeps the corner at x = 1 on the z = 0 plane, and points farther along z
  // draw closer to the centre.
  CallBuiltin("d3d_set_projection_perspective",
              {RValue(0.0), RValue(0.0), RValue(100.0), RValue(50.0), RValue(0.0)});
  camera = MatrixMultiply(device_->Transform(platform::TransformKind::View),
                          device_->Transform(platform::TransformKind::Projection));
  EXPECT_NEAR(Apply(camera, {100, 50, 0}).x, 1, 1e-5);
  EXPECT_LT(Apply(camera, {100, 50, 100}).x, 0.6);  // farther away looks smaller
}

TEST_F(ThreeDTest, LightsReachTheDeviceAsDefined) {
  // Light -1 is a negative index and is not stored, so only lights 0, 3 and 4 end up on the
  // device.
  CallBuiltin("d3d_light_define_direction",
              {RValue(0.0), RValue(1.0), RValue(0.0), RValue(-1.0), RValue(double(0x804020))});
  CallBuiltin("d3d_light_define_point", {RValue(3.0), RValue(10.0), RValue(20.0), RValue(30.0),
                                         RValue(200.0), RValue(255.0)});
  CallBuiltin("d3d_light_define_point", {RValue(4.0), RValue(0.0), RValue(0.0), RValue(0.0),
                                         RValue(0.0), RValue(255.0)});
  CallBuiltin("d3d_light_define_direction",
              {RValue(-1.0), RValue(1.0), RValue(0.0), RValue(0.0), RValue(0.0)});
  CallBuiltin("d3d_light_enable", {RValue(3.0), RValue(1.0)});
  ASSERT_EQ(device_->lights.size(), 3u);  // the negative index names no light
  const platform::DeviceLight& direction = device_->lights[0];
  EXPECT_EQ(direction.type, platform::LightType::Directional);
  // For the colour 0x804020, the low byte 0x20 becomes red and the high byte 0x80 becomes blue, so
  // red is read from the lowest byte.
  EXPECT_FLOAT_EQ(direction.red, 0x20 / 255.0f);
  EXPECT_FLOAT_EQ(direction.blue, 0x80 / 255.0f);
  EXPECT_FLOAT_EQ(direction.dz, -1);
  const platform::DeviceLight& point = device_->lights[3];
  EXPECT_EQ(point.type, platform::LightType::Point);
  EXPECT_FLOAT_EQ(point.z, 30);
  EXPECT_FLOAT_EQ(point.range, 200);
  EXPECT_FLOAT_EQ(point.attenuation0, 1);
  // The linear attenuation is 4 over the range: 4 / 200 = 0.02. The constant term stays at 1.
  EXPECT_FLOAT_EQ(point.attenuation1, 4.0f / 200);
  EXPECT_FLOAT_EQ(device_->lights[4].attenuation1, 0);  // no range, no fading
  EXPECT_TRUE(device_->light_enabled[3]);
  // Once lighting is on it shows on later draws, here a plain point.
  CallBuiltin("d3d_set_lighting", {RValue(1.0)});
  DrawPoint(0, 0);
  EXPECT_TRUE(OnlyDraw().lighting);
}

TEST_F(ThreeDTest, PrimitiveVerticesTakeTheirDefaultsAndTheBufferIsBounded) {
  // The drawing colour 65280 is green and alpha 0.5 becomes 0x80. d3d_vertex takes both, giving
  // 0x8000FF00, with a zero normal and texture coordinates of 0.
  int texture = TextureFromBitmap(testing::SolidImage(4, 4));
  SetDrawColor(65280);
  SetDrawAlpha(0.5);
  CallBuiltin("d3d_primitive_begin_texture", {RValue(double(kPrTriangleList)), RValue(double(texture))});
  CallBuiltin("d3d_vertex", {RValue(1.0), RValue(2.0), RValue(3.0)});
  // An explicit colour of 255 with alpha 1 comes out as device colour 0xFFFF0000, so the device
  // keeps red in bits 16 to 23.
  CallBuiltin("d3d_vertex_normal_texture_color",
              {RValue(4.0), RValue(5.0), RValue(6.0), RValue(0.0), RValue(0.0), RValue(-1.0),
               RValue(0.25), RValue(0.75), RValue(255.0), RValue(1.0)});
  CallBuiltin("d3d_vertex_texture", {RValue(7.0), RValue(8.0), RValue(9.0), RValue(1.0), RValue(2.0)});
  CallBuiltin("d3d_primitive_end", {});
  const RecordedDraw& draw = OnlyDraw();
  EXPECT_EQ(draw.texture, TextureEntry(texture)->texture);
  ASSERT_EQ(draw.vertices_3d.size(), 3u);
  const DeviceVertex3D* v = draw.vertices_3d.data();
  EXPECT_EQ(v[0].color, 0x8000FF00u);  // the drawing colour and alpha
  EXPECT_FLOAT_EQ(v[0].z, 3);
  EXPECT_FLOAT_EQ(v[0].nx, 0);
  EXPECT_FLOAT_EQ(v[0].u, 0);
  EXPECT_EQ(v[1].color, 0xFFFF0000u);
  EXPECT_FLOAT_EQ(v[1].nz, -1);
  EXPECT_FLOAT_EQ(v[1].v, 0.75);
  EXPECT_FLOAT_EQ(v[2].u, 1);
  // The texture is unset afterwards.
  DrawPoint(0, 0);
  EXPECT_EQ(device_->draws.back().texture, platform::kNoTexture);

  // The buffer stops taking vertices at kMaxPrimitiveVertices, whatever is added after that. A
  // line strip of N vertices is N - 1 segments, which is the count the draw records.
  Primitive3DBegin(kPrLineStrip, -1);
  for (int i = 0; i < 1500; ++i) Primitive3DVertex({double(i), 0, 0}, {}, 0xFFFFFFFF, 0, 0);
  EXPECT_EQ(Primitive3DVertexCount(), kMaxPrimitiveVertices);
  // The record is cleared before Primitive3DEnd so OnlyDraw sees only the strip's draw.
  device_->ClearRecord();
  Primitive3DEnd();
  EXPECT_EQ(OnlyDraw().count, kMaxPrimitiveVertices - 1);
  device_->ClearRecord();
  Primitive3DBegin(kPrTriangleList, -1);
  Primitive3DVertex({0, 0, 0}, {}, 0, 0, 0);
  Primitive3DVertex({1, 0, 0}, {}, 0, 0, 0);
  Primitive3DEnd();  // too few vertices for one triangle
  EXPECT_TRUE(device_->draws.empty());
}

Vec3 Position(const DeviceVertex3D& v) { return {v.x, v.y, v.z}; }

// The triangles a recorded draw holds, in the winding the device draws.
std::vector<std::array<DeviceVertex3D, 3>> Triangles(const RecordedDraw& draw) {
  // draw.count is the number of triangles. Fan triangle i uses v0, v[i+1] and v[i+2]. Strip
  // triangle i uses v[i], v[i+1] and v[i+2], and odd ones swap their first two so every triangle
  // keeps one winding. For example, strip vertices 0 to 3 give (0, 1, 2) and (2, 1, 3).
  std::vector<std::array<DeviceVertex3D, 3>> triangles;
  const auto& v = draw.vertices_3d;
  for (int i = 0; i < draw.count; ++i) {
    size_t k = size_t(i);
    switch (draw.type) {
      case PrimitiveType::TriangleFan: triangles.push_back({v[0], v[k + 1], v[k + 2]}); break;
      case PrimitiveType::TriangleStrip:
        if (i % 2 == 0) {
          triangles.push_back({v[k], v[k + 1], v[k + 2]});
        } else {
          triangles.push_back({v[k + 1], v[k], v[k + 2]});
        }
        break;
      // Every shape in these tests is expected to draw only fans and strips, so any other type
      // fails the test.
      default: ADD_FAILURE() << "shapes draw fans and strips"; break;
    }
  }
  return triangles;
}

// Each shape is drawn inside the same box. For every triangle with area, the face normal from the
// edge cross product must point away from the box centre, each vertex normal must lean the same
// way, and each texture coordinate must stay within the repeats 2 and 3 passed in.
TEST_F(ThreeDTest, EveryShapeFacesOutwardsWithItsNormals) {
  const ShapeCorners box{10, 20, 30, 50, 80, 70};
  // This is the box's midpoint: ((10+50)/2, (20+80)/2, (30+70)/2).
  const Vec3 centre{30, 50, 50};
  struct Case {
    const char* name;
    void (*draw)(const ShapeCorners&);
  };
  const Case cases[] = {
      {"block", [](const ShapeCorners& c) { DrawBlock(c, -1, 2, 3); }},
      {"cylinder", [](const ShapeCorners& c) { DrawCylinder(c, -1, 2, 3, true, 12); }},
      {"cone", [](const ShapeCorners& c) { DrawCone(c, -1, 2, 3, true, 12); }},
      {"ellipsoid", [](const ShapeCorners& c) { DrawEllipsoid(c, -1, 2, 3, 12); }},
  };
  for (const Case& c : cases) {
    device_->ClearRecord();
    c.draw(box);
    ASSERT_FALSE(device_->draws.empty()) << c.name;
    for (const RecordedDraw& draw : device_->draws) {
      EXPECT_EQ(draw.address, platform::TextureAddress::Wrap) << c.name;
      for (const auto& t : Triangles(draw)) {
        Vec3 a = Position(t[0]), b = Position(t[1]), d = Position(t[2]);
        Vec3 e1{b.x - a.x, b.y - a.y, b.z - a.z}, e2{d.x - a.x, d.y - a.y, d.z - a.z};
        // The cross product of the two edges follows the winding Triangles gives. Its length,
        // named area here, is twice the triangle's area.
        Vec3 front{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z,
                   e1.x * e2.y - e1.y * e2.x};
        double area = std::sqrt(front.x * front.x + front.y * front.y + front.z * front.z);
        if (area < 1e-6) continue;  // the pole and apex triangles have no area
        // The direction from the centre to a corner of the triangle stands in for outward on these
        // shapes, which enclose the centre.
        Vec3 out{a.x - centre.x, a.y - centre.y, a.z - centre.z};
        EXPECT_GT(front.x * out.x + front.y * out.y + front.z * out.z, 0) << c.name;
        for (const DeviceVertex3D& v : t) {
          // Only the sign against the face normal is checked, so smoothed normals on round shapes
          // pass as long as they lean outward.
          EXPECT_GT(front.x * v.nx + front.y * v.ny + front.z * v.nz, 0) << c.name;
          // u is bounded by the horizontal repeat 2 and v by the vertical repeat 3.
          EXPECT_GE(v.u, 0) << c.name;
          EXPECT_LE(v.u, 2) << c.name;
          EXPECT_GE(v.v, 0) << c.name;
          EXPECT_LE(v.v, 3) << c.name;
        }
      }
    }
  }
  // Texture repeat is back as it was.
  DrawPoint(0, 0);
  EXPECT_EQ(device_->draws.back().address, platform::TextureAddress::Clamp);
}

TEST_F(ThreeDTest, RoundShapesClampTheirSteps) {
  const ShapeCorners box{0, 0, 0, 10, 10, 10};
  struct Case {
    int steps;
    int strip_triangles;
  };
  // An open cylinder draws one side strip with two triangles per step. Steps 1 and 3 both give 6
  // triangles, 40 gives 80, and 500 gives 256, so the step count is held between 3 and 128.
  for (Case c : {Case{1, 6}, Case{3, 6}, Case{40, 80}, Case{500, 256}}) {
    device_->ClearRecord();
    DrawCylinder(box, -1, 1, 1, false, c.steps);
    EXPECT_EQ(OnlyDraw().count, c.strip_triangles) << c.steps;
  }
  device_->ClearRecord();
  DrawCylinder(box, -1, 1, 1, true, 8);
  EXPECT_EQ(device_->draws.size(), 3u);  // side and both ends
  device_->ClearRecord();
  DrawCone(box, -1, 1, 1, true, 8);
  EXPECT_EQ(device_->draws.size(), 2u);  // side and base
  device_->ClearRecord();
  DrawEllipsoid(box, -1, 1, 1, 7);
  EXPECT_EQ(device_->draws.size(), 4u);  // (7 + 1) / 2 bands
}

TEST_F(ThreeDTest, WallsAndFloorsAreQuadsWithTheirNormals) {
  SetDrawColor(255);
  // The wall runs from (0, 0) to (30, 40), which is 50 long across the ground. Its normal is (40 /
  // 50, -30 / 50) = (0.8, -0.6), and the drawing colour 255 becomes 0xFFFF0000.
  CallBuiltin("d3d_draw_wall", {RValue(0.0), RValue(0.0), RValue(0.0), RValue(30.0), RValue(40.0),
                                RValue(10.0), RValue(-1.0), RValue(1.0), RValue(1.0)});
  const RecordedDraw& wall = OnlyDraw();
  EXPECT_EQ(wall.type, PrimitiveType::TriangleFan);
  EXPECT_FLOAT_EQ(wall.vertices_3d[0].nx, 0.8f);
  EXPECT_FLOAT_EQ(wall.vertices_3d[0].ny, -0.6f);
  EXPECT_EQ(wall.vertices_3d[0].color, 0xFFFF0000u);
  device_->ClearRecord();
  DrawWall({5, 5, 0, 5, 5, 10}, -1, 1, 1);  // one vertical line: nothing
  EXPECT_TRUE(device_->draws.empty());
  // This floor rises from z 0 to z 5. Vertex 2 takes the height 5 and the full repeats as u = 4
  // and v = 2, and every normal points straight up.
  DrawFloor({0, 0, 0, 10, 20, 5}, -1, 4, 2);
  const RecordedDraw& floor = OnlyDraw();
  EXPECT_FLOAT_EQ(floor.vertices_3d[2].z, 5);
  EXPECT_FLOAT_EQ(floor.vertices_3d[2].u, 4);
  EXPECT_FLOAT_EQ(floor.vertices_3d[2].v, 2);
  for (const DeviceVertex3D& v : floor.vertices_3d) EXPECT_FLOAT_EQ(v.nz, 1);
}

}  // namespace
}  // namespace vendrel::graphics
