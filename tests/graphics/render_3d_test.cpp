// Small 3D scenes rendered by OpenGL without a display and read back pixel
// by pixel: projections, the world transform and its stack, the depth
// buffer, culling, lighting as a fixed-function device computes it, fog
// and textured shapes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "graphics/device.h"
#include "graphics/draw.h"
#include "graphics/shapes_3d.h"
#include "graphics/texture.h"
#include "graphics/three_d.h"
#include "tests/graphics/headless_gl.h"
#include "tests/solid_image.h"

namespace vendrel::graphics {
namespace {

constexpr int kSize = 64;
constexpr int64_t kRed = 255, kBlue = 16711680, kWhite = 16777215;

class Render3DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VENDREL_OPEN_GL_OR_SKIP(gl_, kSize, kSize, kSize, kSize);
    InstallDevice(gl_.TakeDevice(), kSize, kSize, false);
    ResetDrawState();
    BeginScene();
    Start3D();
    SetDrawColor(kWhite);
  }

  void TearDown() override {
    End3D();
    SetLighting(false);
    SetCulling(false);
    SetFog(false, 0, 0, 1);
    SetHiddenSurfaceRemoval(true);
    SetTextureInterpolation(true);
    TransformStackClear();
    TransformSetIdentity();
    for (int i = 0; i < 2; ++i) LightEnable(i, false);
    ResetDrawState();
    DestroyDevice();
  }

  // The camera on the z axis at [distance] before the origin, looking at
  // it with y up and 90 degrees of view: at the origin's depth the screen
  // shows x and y from -distance to distance.
  static void CameraOnZ(double distance) {
    SetProjectionExt({0, 0, -distance}, {0, 0, 0}, {0, 1, 0}, 90, 1, 1, 1000);
  }

  // A square facing the camera of CameraOnZ, centred on (x, y) at depth z.
  static void Square(double x, double y, double z, double half, int64_t color) {
    uint32_t c = DeviceColor(color, 1);
    Primitive3DBegin(kPrTriangleFan, -1);
    Primitive3DVertex({x - half, y - half, z}, {0, 0, -1}, c, 0, 0);
    Primitive3DVertex({x - half, y + half, z}, {0, 0, -1}, c, 0, 0);
    Primitive3DVertex({x + half, y + half, z}, {0, 0, -1}, c, 0, 0);
    Primitive3DVertex({x + half, y - half, z}, {0, 0, -1}, c, 0, 0);
    Primitive3DEnd();
  }

  static void Clear() {
    DrawClear(0);
    if (platform::GraphicsDevice* device = Device()) device->Clear(false, true, 0, 1.0f);
  }

  static int32_t Pixel(int x, int y) { return ScreenPixel(x, y); }
  static int Red(int32_t color) { return color & 0xFF; }
  static int Green(int32_t color) { return (color >> 8) & 0xFF; }
  static int Blue(int32_t color) { return (color >> 16) & 0xFF; }

  testing::HeadlessGl gl_;
};

TEST_F(Render3DTest, PerspectiveShowsFartherThingsSmaller) {
  CameraOnZ(50);
  Clear();
  Square(0, 0, 50, 50, kRed);  // at distance 100 it covers the middle half
  EXPECT_EQ(Pixel(20, 32), kRed);
  EXPECT_EQ(Pixel(43, 32), kRed);
  EXPECT_EQ(Pixel(12, 32), 0);
  EXPECT_EQ(Pixel(52, 32), 0);
  // The 2D perspective camera: what lies at the drawing depth of the width
  // shows at half size, what lies at depth 0 as in 2D.
  SetProjectionPerspective(0, 0, kSize, kSize, 0);
  Clear();
  SetDrawDepth(kSize);
  SetDrawColor(kRed);
  DrawRectangle(0, 0, kSize, kSize, false);
  SetDrawDepth(0);
  SetDrawColor(kBlue);
  DrawRectangle(0, 0, 8, 8, false);
  EXPECT_EQ(Pixel(4, 4), kBlue);
  EXPECT_EQ(Pixel(12, 12), 0);
  EXPECT_EQ(Pixel(20, 20), kRed);
  EXPECT_EQ(Pixel(44, 44), kRed);
  EXPECT_EQ(Pixel(52, 52), 0);
  // The flat camera shows the same rectangle whole at any depth.
  SetProjectionOrtho(0, 0, kSize, kSize, 0);
  Clear();
  SetDrawDepth(kSize);
  SetDrawColor(kRed);
  DrawRectangle(0, 0, kSize, kSize, false);
  EXPECT_EQ(Pixel(1, 1), kRed);
  EXPECT_EQ(Pixel(62, 62), kRed);
}

TEST_F(Render3DTest, TheTransformStackMovesWhatIsDrawnAndComesBack) {
  CameraOnZ(50);
  Clear();
  EXPECT_TRUE(TransformStackPush());
  TransformAdd(TranslationTransform(20, 0, 0));
  Square(0, 0, 0, 4, kRed);  // shows 20 / 50 of the half screen right
  EXPECT_TRUE(TransformStackPop());
  Square(0, 0, 0, 4, kBlue);
  EXPECT_EQ(Pixel(45, 32), kRed);
  EXPECT_EQ(Pixel(32, 32), kBlue);
  // Rotations apply after the translation: round the z axis by 90 the
  // square moves from the right to the bottom of the screen (-y is down).
  Clear();
  TransformSet(TranslationTransform(20, 0, 0));
  TransformAdd(RotationZTransform(90));
  Square(0, 0, 0, 4, kRed);
  TransformSetIdentity();
  EXPECT_EQ(Pixel(32, 45), kRed);
  EXPECT_EQ(Pixel(45, 32), 0);
}

TEST_F(Render3DTest, TheDepthBufferHidesWhatLiesBehindUnlessHiddenSurfacesAreShown) {
  CameraOnZ(50);
  struct Case {
    bool hidden;
    int64_t expected;
  };
  for (Case c : {Case{true, kRed}, Case{false, kBlue}}) {
    SetHiddenSurfaceRemoval(c.hidden);
    Clear();
    Square(0, 0, 0, 10, kRed);
    Square(0, 0, 20, 30, kBlue);  // farther, drawn later
    EXPECT_EQ(Pixel(32, 32), c.expected) << c.hidden;
    EXPECT_EQ(Pixel(20, 32), kBlue);
  }
}

TEST_F(Render3DTest, CullingDropsTheFacesTurnedAway) {
  // Seen from inside the block every face turns its back to the camera.
  struct Case {
    double distance;
    bool culling;
    bool drawn;
  };
  for (Case c : {Case{50, true, true}, Case{5, true, false}, Case{5, false, true}}) {
    CameraOnZ(c.distance);
    SetCulling(c.culling);
    Clear();
    SetDrawColor(kRed);
    DrawBlock({-20, -20, -10, 20, 20, 10}, -1, 1, 1);
    EXPECT_EQ(Pixel(32, 32), c.drawn ? kRed : 0) << c.distance << " " << c.culling;
  }
}

TEST_F(Render3DTest, LightsShadeEachVertexAsAFixedFunctionDeviceDoes) {
  CameraOnZ(50);
  SetLighting(true);
  struct Case {
    const char* name;
    void (*light)();
    int red, green, blue;  // at the middle of the block's front face
  };
  const Case cases[] = {
      {"none enabled", [] {}, 0, 0, 0},
      {"head on, orange",
       [] {
         LightDefineDirection(0, 0, 0, 1, 0x0080FF);
         LightEnable(0, true);
       },
       255, 128, 0},
      {"at 60 degrees",
       [] {
         LightDefineDirection(0, 0, 0.8660254, 0.5, kWhite);  // half of it reaches the face
         LightEnable(0, true);
       },
       128, 128, 128},
      {"from behind", [] {
         LightDefineDirection(0, 0, 0, -1, kWhite);
         LightEnable(0, true);
       },
       0, 0, 0},
      // A point light 10 before the middle, reaching 100: each corner is 30
      // away, at a third of the face's normal, faded by 1 / (1 + 30 * 4 /
      // 100); the middle gets what the corners get.
      {"point, per vertex",
       [] {
         LightDefinePoint(1, 0, 0, -20, 100, kWhite);
         LightEnable(1, true);
       },
       39, 39, 39},
      {"point out of range",
       [] {
         LightDefinePoint(1, 0, 0, -20, 29, kWhite);
         LightEnable(1, true);
       },
       0, 0, 0},
  };
  for (const Case& c : cases) {
    LightEnable(0, false);
    LightEnable(1, false);
    c.light();
    Clear();
    DrawBlock({-20, -20, -10, 20, 20, 10}, -1, 1, 1);
    int32_t pixel = Pixel(32, 32);
    EXPECT_NEAR(Red(pixel), c.red, 2) << c.name;
    EXPECT_NEAR(Green(pixel), c.green, 2) << c.name;
    EXPECT_NEAR(Blue(pixel), c.blue, 2) << c.name;
  }
  // Lighting off, the vertices keep their colour.
  SetLighting(false);
  Clear();
  DrawBlock({-20, -20, -10, 20, 20, 10}, -1, 1, 1);
  EXPECT_EQ(Pixel(32, 32), kWhite);
}

TEST_F(Render3DTest, FogTurnsThingsIntoItsColourWithDistance) {
  CameraOnZ(50);
  SetFog(true, kBlue, 100, 200);
  struct Case {
    double z;  // the camera is 50 before 0
    int red, blue;
  };
  for (Case c : {Case{0, 255, 0}, Case{100, 128, 127}, Case{200, 0, 255}}) {
    Clear();
    Square(0, 0, c.z, 200, kRed);
    int32_t pixel = Pixel(32, 32);
    EXPECT_NEAR(Red(pixel), c.red, 2) << c.z;
    EXPECT_NEAR(Blue(pixel), c.blue, 2) << c.z;
  }
}

TEST_F(Render3DTest, FloorsRepeatTheirTexture) {
  runner::CBitmap32 checker = testing::SolidImage(2, 2, 0xFFFF0000);
  checker.pixels[1] = checker.pixels[2] = 0xFF00FF00;
  int texture = TextureFromBitmap(checker);
  SetTextureInterpolation(false);
  // Looking down on a floor that fills the screen, repeated twice each way:
  // a 4 by 4 checker of 16-pixel squares.
  SetProjectionExt({0, 0, 32}, {0, 0, 0}, {0, 1, 0}, 90, 1, 1, 1000);
  Clear();
  DrawFloor({-32, -32, 0, 32, 32, 0}, texture, 2, 2);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      int32_t expected = Pixel(8, 8);
      if ((x + y) % 2 == 1) expected = expected == kRed ? 65280 : kRed;
      EXPECT_EQ(Pixel(8 + 16 * x, 8 + 16 * y), expected) << x << ", " << y;
    }
  }
  EXPECT_TRUE(Pixel(8, 8) == kRed || Pixel(8, 8) == 65280);
  FreeTexture(texture);
}

}  // namespace
}  // namespace vendrel::graphics
