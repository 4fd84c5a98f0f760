// Particle systems drawn by OpenGL without a display and read back: colour
// and alpha over a particle's life, draw order, additive blending, one
// batch per run of the same image, and the built-in shapes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "graphics/device.h"
#include "graphics/draw.h"
#include "interpreter/random.h"
#include "particles/draw.h"
#include "particles/shapes.h"
#include "particles/system.h"
#include "particles/types.h"
#include "tests/graphics/headless_gl.h"

namespace vendrel::particles {
namespace {

constexpr int kSize = 64;

class ParticleDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test is skipped when no headless context can be made. A 64 by 64 device then becomes the
    // current one.
    VENDREL_OPEN_GL_OR_SKIP(gl_, kSize, kSize, kSize, kSize);
    graphics::InstallDevice(gl_.TakeDevice(), kSize, kSize, false);
    graphics::ResetDrawState();
    graphics::BeginScene();
    // Types are cleared, and seed 7 makes random choices repeat from run to run.
    DestroyAllTypes();
    interp::SeedRandom(7);
  }

  void TearDown() override {
    DestroyAllTypes();
    graphics::ResetDrawState();
    graphics::DestroyDevice();
  }

  // A square of 14 by 14 pixels, opaque in the middle.
  int SquareType(int life) {
    const int id = CreateType();
    RParticleType& t = *FindType(id);
    t.shape = 2;  // square
    // With equal minimum and maximum, every particle gets the same size and life.
    t.size_min = t.size_max = 0.25;
    t.life_min = t.life_max = life;
    return id;
  }

  // Clears to black, draws the system and reads the pixel at (x, y).
  uint32_t DrawAndRead(const CParticleSystem& system, int x, int y) {
    // The frame is cleared to black, so an empty spot reads as 0.
    graphics::DrawClear(0);
    DrawSystem(system);
    return graphics::Capture(x, y, 1, 1).pixels.at(0);
  }

  testing::HeadlessGl gl_;
};

// Read-back pixels carry red in bits 16 to 23, while type colours are written the other way round:
// 0x0000FF is red.
int Red(uint32_t pixel) { return int((pixel >> 16) & 0xFF); }
int Green(uint32_t pixel) { return int((pixel >> 8) & 0xFF); }
int Blue(uint32_t pixel) { return int(pixel & 0xFF); }

TEST_F(ParticleDrawTest, ColourAndAlphaOverLife) {
  const int type = SquareType(10);
  RParticleType& t = *FindType(type);
  t.color_kind = kColorTwo;
  t.color[0] = 0x0000FF;  // red
  t.color[1] = 0xFF0000;  // blue
  t.alpha[0] = 1;
  t.alpha[1] = 0.5;
  t.alpha[2] = 0;
  CParticleSystem system;
  system.CreateParticles(32, 32, type, 1);
  int age = 0;
  // At age 5, f is 0.5 and alpha is 0.5. Over black, red and blue are then each about 255 × 0.5 ×
  // 0.5 ≈ 64.
  for (int next : {0, 2, 5, 8}) {
    for (; age < next; ++age) system.Update();
    const double f = age / 10.0;
    const double alpha = 1 - f;  // 1, 0.5 at half life, 0 at the end
    const uint32_t pixel = DrawAndRead(system, 32, 32);
    SCOPED_TRACE(age);
    EXPECT_NEAR(Red(pixel), 255 * (1 - f) * alpha, 3);
    EXPECT_NEAR(Blue(pixel), 255 * f * alpha, 3);
    EXPECT_EQ(Green(pixel), 0);
  }
}

TEST_F(ParticleDrawTest, DrawOrderDecidesWhatIsOnTop) {
  const int red = SquareType(10), green = SquareType(10);
  FindType(red)->color[0] = 0x0000FF;
  FindType(green)->color[0] = 0x00FF00;
  CParticleSystem system;
  system.CreateParticles(32, 32, red, 1);
  system.CreateParticles(32, 32, green, 1);
  // By default the newer green particle is drawn last and lies on top. Turning draw_old_to_new off
  // puts red on top.
  EXPECT_EQ(DrawAndRead(system, 32, 32) & 0xFFFFFF, 0x00FF00u);
  system.draw_old_to_new = false;
  EXPECT_EQ(DrawAndRead(system, 32, 32) & 0xFFFFFF, 0xFF0000u);
  // The system's position moves every particle.
  system.x = 20;
  // Setting x to 20 shifts every particle 20 pixels right, from 32 to 52.
  EXPECT_EQ(DrawAndRead(system, 32, 32) & 0xFFFFFF, 0u);
  EXPECT_EQ(DrawAndRead(system, 52, 32) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(ParticleDrawTest, AdditiveParticlesAddUpAndLeaveNormalBlendingBehind) {
  const int type = SquareType(10);
  // Three additive particles at alpha 0.25 each add about 64 per channel over a clear red of 64.
  // Red reaches 256 and clamps to 255, which is within the tolerance of 3.
  FindType(type)->alpha[0] = FindType(type)->alpha[1] = FindType(type)->alpha[2] = 0.25;
  FindType(type)->additive = true;
  CParticleSystem system;
  system.CreateParticles(32, 32, type, 3);
  graphics::DrawClear(0x000040);  // red 64
  DrawSystem(system);
  const uint32_t pixel = graphics::Capture(32, 32, 1, 1).pixels.at(0);
  EXPECT_NEAR(Red(pixel), 64 + 3 * 64, 3);
  EXPECT_NEAR(Green(pixel), 3 * 64, 3);
  // After drawing, the blend factors read 5 and 6 again, the normal source-alpha pair.
  EXPECT_EQ(graphics::Settings().blend_source, 5);  // bm_src_alpha again
  EXPECT_EQ(graphics::Settings().blend_destination, 6);
}

TEST_F(ParticleDrawTest, OneBatchForARunOfTheSameImage) {
  const int type = SquareType(100);
  CParticleSystem system;
  // All 2000 particles share one type, so the device counts a single batch for the whole draw.
  for (int i = 0; i < 2000; ++i) system.CreateParticles(i % 64, i / 32, type, 1);
  graphics::Device()->Flush();
  const uint64_t before = graphics::Device()->Stats().batches;
  DrawSystem(system);
  graphics::Device()->Flush();
  EXPECT_EQ(graphics::Device()->Stats().batches - before, 1u);
}

TEST_F(ParticleDrawTest, InterpolationIsRestored) {
  graphics::SetTextureInterpolation(false);
  CParticleSystem system;
  system.CreateParticles(32, 32, SquareType(10), 1);
  DrawSystem(system);
  // Drawing leaves interpolation as the caller had set it.
  EXPECT_FALSE(graphics::Settings().interpolation);
}

TEST_F(ParticleDrawTest, ParticlesWithoutLifeOrShapeAreNotDrawn) {
  const int no_life = SquareType(0);
  const int no_shape = SquareType(10);
  // Shape 14 has no picture, and a life of 0 means the particle does not live. Neither leaves a
  // mark.
  FindType(no_shape)->shape = 14;
  CParticleSystem system;
  system.CreateParticles(32, 32, no_life, 1);
  system.CreateParticles(32, 32, no_shape, 1);
  EXPECT_EQ(DrawAndRead(system, 32, 32) & 0xFFFFFF, 0u);
}

TEST(ParticleShapeTest, EveryShapeHasAPictureWithinItsImage) {
  for (int shape = 0; shape < kShapeCount; ++shape) {
    // Each shape image is kShapeSize squared, with more than four visible pixels and clear first
    // and last pixels.
    const std::vector<uint8_t> alpha = ShapeAlpha(shape);
    ASSERT_EQ(alpha.size(), size_t(kShapeSize * kShapeSize));
    int covered = 0;
    for (uint8_t a : alpha) covered += a > 0;
    EXPECT_GT(covered, 4) << shape;
    EXPECT_EQ(alpha[0], 0) << shape;  // the corners stay clear
    EXPECT_EQ(alpha.back(), 0) << shape;
  }
  // Shape numbers outside 0 to kShapeCount - 1 give -1.
  EXPECT_EQ(ShapeTexture(-1), -1);
  EXPECT_EQ(ShapeTexture(kShapeCount), -1);
}

}  // namespace
}  // namespace vendrel::particles
