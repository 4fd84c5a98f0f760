// Particle updates on fixed settings: life, speed, gravity, attractors,
// deflectors, destroyers, changers, emitters, colour and alpha over life,
// and the chance rules, with the game's generator seeded.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "interpreter/random.h"
#include "particles/system.h"
#include "particles/systems.h"
#include "particles/types.h"

namespace vendrel::particles {
namespace {

// Every test gets a fresh system, but the type table is reached through free functions, so SetUp
// and TearDown both empty it; otherwise types made by one test would shift the ids and settings
// another sees. Seeding the interpreter's generator with 12345 fixes every random draw, which is
// what lets the statistical bounds below stay fixed.
class ParticleSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DestroyAllTypes();
    interp::SeedRandom(12345);
  }
  void TearDown() override { DestroyAllTypes(); }

  // A type with the defaults but [life].
  int TypeWithLife(int life) {
    const int id = CreateType();
    // Equal bounds leave the life draw nothing to choose, so each particle of the type lives
    // exactly [life] updates.
    FindType(id)->life_min = FindType(id)->life_max = life;
    return id;
  }

  // Runs n updates back to back; n of zero does nothing.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) system.Update();
  }

  CParticleSystem system;
};

// With life 5, four updates leave every particle alive at age 4; the fifth brings age to 5, equal
// to the life, and all three are removed in that same update.
TEST_F(ParticleSystemTest, ParticlesLiveTheirLifeInSteps) {
  system.CreateParticles(0, 0, TypeWithLife(5), 3);
  EXPECT_EQ(system.particles.Count(), 3u);
  Steps(4);
  EXPECT_EQ(system.particles.Count(), 3u);
  EXPECT_EQ(system.particles.age[0], 4);
  Steps(1);
  EXPECT_EQ(system.particles.Count(), 0u);
}

// Every drawn life is a whole number from 10 to 20, both ends allowed; 200 particles give the
// draws many chances to stray.
TEST_F(ParticleSystemTest, LifeRangeIsRoundedAndWithinBounds) {
  const int type = CreateType();
  FindType(type)->life_min = 10;
  FindType(type)->life_max = 20;
  system.CreateParticles(0, 0, type, 200);
  for (int32_t life : system.particles.life) {
    EXPECT_GE(life, 10);
    EXPECT_LE(life, 20);
  }
}

// SetUp emptied the table, so id 7 was never made; a destroyed id is refused the same way, and
// neither request adds anything.
TEST_F(ParticleSystemTest, ParticlesOfAMissingTypeAreNotCreated) {
  system.CreateParticles(0, 0, 7, 5);
  const int type = CreateType();
  DestroyType(type);
  system.CreateParticles(0, 0, type, 5);
  EXPECT_EQ(system.particles.Count(), 0u);
}

// Moves on fixed settings: (speed, direction, increment, gravity amount,
// gravity direction) and the position after each of three steps.
struct MotionCase {
  // Label printed by SCOPED_TRACE when a case fails.
  const char* name;
  double speed, direction, speed_increment, gravity, gravity_direction;
  // Expected position after updates one, two and three, starting from the origin.
  double x[3], y[3];
};

// Direction is in degrees with y growing downwards, so 90 moves to negative y. The increment is
// applied before the move: speed 1 with increment 1 moves 2, 3, 4, giving x 2, 5, 9. Slowing from
// 3 by 2 moves 1, then the speed stops at zero instead of reversing, so x stays -1. Gravity 1 at
// 270 makes a resting particle fall 1, 2, 3, giving y 1, 3, 6, and a thrown one keeps its sideways
// 2 per step while falling the same.
TEST_F(ParticleSystemTest, MotionOnFixedSettings) {
  const MotionCase cases[] = {
      {"right", 2, 0, 0, 0, 270, {2, 4, 6}, {0, 0, 0}},
      {"up", 3, 90, 0, 0, 270, {0, 0, 0}, {-3, -6, -9}},
      {"speeding up", 1, 0, 1, 0, 270, {2, 5, 9}, {0, 0, 0}},
      {"slowing to rest", 3, 180, -2, 0, 270, {-1, -1, -1}, {0, 0, 0}},
      {"falling", 0, 0, 0, 1, 270, {0, 0, 0}, {1, 3, 6}},
      {"thrown right, falling", 2, 0, 0, 1, 270, {2, 4, 6}, {1, 3, 6}},
  };
  for (const MotionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clear empties the particles so index 0 is always this case's particle; the type is global
    // and is freed separately at the end of the case.
    system.Clear();
    const int type = CreateType();
    RParticleType& t = *FindType(type);
    t.speed_min = t.speed_max = c.speed;
    t.direction_min = t.direction_max = c.direction;
    t.speed_increment = c.speed_increment;
    t.gravity_amount = c.gravity;
    t.gravity_direction = c.gravity_direction;
    system.CreateParticles(0, 0, type, 1);
    for (int step = 0; step < 3; ++step) {
      system.Update();
      // Positions go through sines and cosines of the direction, so exact zeros come out as tiny
      // residues; hence the tolerance.
      EXPECT_NEAR(system.particles.x[0], c.x[step], 1e-9) << "step " << step + 1;
      EXPECT_NEAR(system.particles.y[0], c.y[step], 1e-9) << "step " << step + 1;
    }
    DestroyType(type);
  }
}

// Gravity is folded into the particle's own speed and direction, not kept as a separate velocity:
// from rest, one update at strength 1 leaves speed 1 heading 270.
TEST_F(ParticleSystemTest, GravityTurnsTheDirection) {
  const int type = CreateType();
  FindType(type)->gravity_amount = 1;
  system.CreateParticles(0, 0, type, 1);
  system.Update();
  EXPECT_DOUBLE_EQ(system.particles.speed[0], 1);
  EXPECT_NEAR(system.particles.Direction(0), 270, 1e-9);
}

// The step type lives 100 updates, so any step particle made would still be counted; none is,
// because a life-1 particle dies in its first update without emitting.
TEST_F(ParticleSystemTest, ParticleOfLifeOneDiesAtOnceWithoutStepParticles) {
  const int step_type = TypeWithLife(100);
  const int type = TypeWithLife(1);
  FindType(type)->step_type = step_type;
  FindType(type)->step_number = 1;
  system.CreateParticles(0, 0, type, 4);
  system.Update();
  EXPECT_EQ(system.particles.Count(), 0u);
}

// Life 3 with two step and five death particles: the count goes 1, then 3, then 5, then loses the
// dying particle and gains five, giving 9.
TEST_F(ParticleSystemTest, StepAndDeathParticlesAppearAtTheParticle) {
  const int spawned = TypeWithLife(100);
  const int type = TypeWithLife(3);
  RParticleType& t = *FindType(type);
  t.speed_min = t.speed_max = 1;
  t.step_type = spawned;
  t.step_number = 2;
  t.death_type = spawned;
  t.death_number = 5;
  system.CreateParticles(10, 20, type, 1);
  system.Update();  // age 1: two step particles at (10, 20), then it moves
  ASSERT_EQ(system.particles.Count(), 3u);
  EXPECT_EQ(system.particles.type[1], spawned);
  // Step particles take the position from before this update's move, and start at age 0 since they
  // are not aged in the update that made them.
  EXPECT_EQ(system.particles.x[1], 10);
  EXPECT_EQ(system.particles.age[1], 0);
  system.Update();  // age 2: two more at (11, 20)
  EXPECT_EQ(system.particles.Count(), 5u);
  system.Update();  // age 3: it dies, five death particles at (12, 20)
  ASSERT_EQ(system.particles.Count(), 9u);
  // The dead particle leaves a hole in the arrays, so Compact closes it before indexing; index 8
  // is then the last death particle made.
  system.particles.Compact();
  EXPECT_EQ(system.particles.x[8], 12);
  for (int32_t each : system.particles.type) EXPECT_EQ(each, spawned);
}

// A negative number -n makes one particle with a chance of one in n. 3000 dying particles at -3
// expect about 1000 death particles, and 5000 bursts at -5 also about 1000; the window of 150
// either side holds for the fixed seed. The dying particles all have life 1, so only the spawned
// ones remain to be counted.
TEST_F(ParticleSystemTest, NegativeNumbersAreAChanceOfOne) {
  const int spawned = TypeWithLife(1000);
  const int dying = TypeWithLife(1);
  FindType(dying)->death_type = spawned;
  FindType(dying)->death_number = -3;
  system.CreateParticles(0, 0, dying, 3000);
  system.Update();
  const size_t deaths_spawned = system.particles.Count();
  EXPECT_GT(deaths_spawned, 850u);
  EXPECT_LT(deaths_spawned, 1150u);

  system.Clear();
  // A default emitter is enough; only the number of particles matters here.
  const int emitter = system.emitters.Create();
  for (int i = 0; i < 5000; ++i) system.Burst(emitter, spawned, -5);
  EXPECT_GT(system.particles.Count(), 850u);
  EXPECT_LT(system.particles.Count(), 1150u);
}

TEST_F(ParticleSystemTest, AlphaFallsThroughItsThreeValues) {
  const int type = TypeWithLife(10);
  RParticleType& t = *FindType(type);
  // part_type_alpha2(t, 1, 0): 1, 0.5, 0.
  t.alpha[0] = 1;
  t.alpha[1] = 0.5;
  t.alpha[2] = 0;
  system.CreateParticles(0, 0, type, 1);
  EXPECT_EQ(system.particles.alpha[0], 1);
  // The first half of the life fades from the first value to the second, the second half from the
  // second to the third. With life 10, age 1 gives e = 0.2 and 0.8 × 1 + 0.2 × 0.5 = 0.9; age 6
  // gives e = 1.2 and 0.8 × 0.5 + 0.2 × 0 = 0.4.
  const double expected[] = {0.9, 0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1};
  for (double alpha : expected) {
    system.Update();
    EXPECT_NEAR(system.particles.alpha[0], alpha, 1e-12);
  }
}

TEST_F(ParticleSystemTest, ColoursOverLife) {
  const int two = TypeWithLife(4);
  // Colours are packed with red in the low byte and blue in the high byte.
  FindType(two)->color_kind = kColorTwo;
  FindType(two)->color[0] = 0;         // black
  FindType(two)->color[1] = 0x0000FF;  // red
  const int three = TypeWithLife(4);
  FindType(three)->color_kind = kColorThree;
  FindType(three)->color[0] = 0x0000FF;  // red
  FindType(three)->color[1] = 0x00FF00;  // green
  FindType(three)->color[2] = 0xFF0000;  // blue
  system.CreateParticles(0, 0, two, 1);
  system.CreateParticles(0, 0, three, 1);
  EXPECT_EQ(system.particles.color[0], 0);
  EXPECT_EQ(system.particles.color[1], 0x0000FF);
  // Each channel is blended by age over life and rounded: a quarter of 255 is 63.75, giving 64,
  // and half is 127.5, giving 128.
  const int32_t two_colors[] = {64, 128, 191};                  // a quarter, half, three quarters red
  // With three colours, half the life reaches the second one; age 1 of 4 is half way from red to
  // green, so both channels are 128 (0x80).
  const int32_t three_colors[] = {0x008080, 0x00FF00, 0x808000};  // red-green, green, green-blue
  for (int step = 0; step < 3; ++step) {
    system.Update();
    EXPECT_EQ(system.particles.color[0], two_colors[step]) << step;
    EXPECT_EQ(system.particles.color[1], three_colors[step]) << step;
  }
}

TEST_F(ParticleSystemTest, GivenColourLastsUntilTheNextUpdateForTwoColourTypes) {
  const int type = TypeWithLife(10);
  FindType(type)->color_kind = kColorTwo;
  FindType(type)->color[0] = 0xFFFFFF;
  FindType(type)->color[1] = 0xFFFFFF;
  // A two-colour type replaces the given colour at the next update with its blend for the
  // particle's age, here white at both ends.
  system.CreateParticlesColor(0, 0, type, 0x123456, 1);
  EXPECT_EQ(system.particles.color[0], 0x123456);
  system.Update();
  EXPECT_EQ(system.particles.color[0], 0xFFFFFF);
  // A one-colour type keeps the given colour.
  const int one = TypeWithLife(10);
  system.CreateParticlesColor(0, 0, one, 0x123456, 1);
  system.Update();
  EXPECT_EQ(system.particles.color[1], 0x123456);
}

TEST_F(ParticleSystemTest, InterleavedParticlesTakeTheLooksOfTheirOwnTypeAgeAndLife) {
  // Particles of several types and lives side by side, made at different
  // steps: every one has the colour and alpha of its own type, age and
  // life after every update, however its neighbours differ.
  struct Kind {
    // Colour kind and up to three colours, copied into each type below.
    int32_t color_kind;
    double colors[3];
  };
  const Kind kinds[] = {{kColorTwo, {0x0000FF, 0xFF0000, 0}},
                        {kColorThree, {0x0000FF, 0x00FF00, 0xFF0000}},
                        {kColorTwo, {0x00FF00, 0x102030, 0}},
                        {kColorOne, {0x445566, 0, 0}}};
  std::vector<int> types;
  for (const Kind& kind : kinds) {
    const int type = CreateType();
    RParticleType& t = *FindType(type);
    t.life_min = 3;
    t.life_max = 9;
    t.color_kind = kind.color_kind;
    for (int i = 0; i < 3; ++i) t.color[i] = kind.colors[i];
    t.alpha[0] = 1;
    t.alpha[1] = 0.3;
    t.alpha[2] = 0.1;
    types.push_back(type);
  }
  const ParticleArrays& p = system.particles;
  for (int step = 0; step < 12; ++step) {
    // Each step makes particles of types 0, 1, 2, 3, 0, 1 in batches of one and two alternately,
    // nine in all, so kinds and lives from 3 to 9 lie next to each other in the arrays.
    for (int n = 0; n < 6; ++n) system.CreateParticles(0, 0, types[size_t(n % 4)], 1 + n % 2);
    // A given-colour particle of the two-colour type 0, whose colour the update must replace.
    system.CreateParticlesColor(0, 0, types[0], 0x123456, 1);
    system.Update();
    // Slots before FirstLive are holes, and slots after it may be holes too, hence the alive
    // check.
    for (size_t i = p.FirstLive(); i < p.Slots(); ++i) {
      if (!p.alive[i]) continue;
      const RParticleType& t = TypeSettings(p.type[i]);
      // e runs from 0 at birth to 2 at the end of life, the split the alpha test traces.
      const double e = 2.0 * p.age[i] / p.life[i];
      const double alpha = e >= 1 ? (2 - e) * t.alpha[1] + (e - 1) * t.alpha[2]
                                  : (1 - e) * t.alpha[0] + e * t.alpha[1];
      // Compared exactly, so the update must produce the very same double as this expression, not
      // merely a close one.
      EXPECT_EQ(p.alpha[i], alpha) << step << " " << i;
      // One-colour types keep the colour set on them; every other particle must match
      // ParticleColor for its own type, age and life.
      const int32_t color = t.color_kind == kColorOne
                                ? 0x445566
                                : ParticleColor(p.type[i], p.age[i], p.life[i], 0);
      EXPECT_EQ(p.color[i], color) << step << " " << i;
    }
  }
}

TEST_F(ParticleSystemTest, LoopsStartPastTheHolesAtTheFront) {
  // Four particles of life 2 first, then six of life 20 at x 5; two updates kill the first four,
  // leaving slots 0 to 3 as holes.
  system.CreateParticles(0, 0, TypeWithLife(2), 4);
  system.CreateParticles(5, 0, TypeWithLife(20), 6);
  Steps(2);
  const ParticleArrays& p = system.particles;
  EXPECT_EQ(p.Count(), 6u);
  EXPECT_EQ(p.Slots(), 10u);  // four holes, fewer than the living
  // Updates start at the first live slot, 4, skipping the dead front.
  EXPECT_EQ(p.FirstLive(), 4u);
  EXPECT_EQ(p.age[4], 2);
  // A particle made now lies behind the living and is updated with them.
  system.CreateParticles(7, 0, TypeWithLife(20), 1);
  Steps(1);
  EXPECT_EQ(p.FirstLive(), 4u);
  EXPECT_EQ(p.age[4], 3);
  // Age 1: it was made before the update and aged with the rest.
  EXPECT_EQ(p.age[10], 1);
  system.particles.Compact();
  // Compact moves the living to the front in order, so slot 0 holds the first particle of life 20,
  // made at x 5.
  EXPECT_EQ(p.FirstLive(), 0u);
  EXPECT_EQ(p.x[0], 5);
}

// An RGB kind takes three low–high pairs, red, green and blue in that order, each channel drawn
// within its pair; the green pair 100..100 leaves no choice.
TEST_F(ParticleSystemTest, RandomColourKindsStayInTheirRanges) {
  const int rgb = TypeWithLife(10);
  FindType(rgb)->color_kind = kColorRgb;
  const double ranges[6] = {10, 20, 100, 100, 200, 250};
  for (int i = 0; i < 6; ++i) FindType(rgb)->color[i] = ranges[i];
  system.CreateParticles(0, 0, rgb, 50);
  for (int32_t color : system.particles.color) {
    EXPECT_GE(color & 0xFF, 10);
    EXPECT_LE(color & 0xFF, 20);
    EXPECT_EQ((color >> 8) & 0xFF, 100);
    // Nothing above the blue byte is set, so the shift alone gives blue.
    EXPECT_GE(color >> 16, 200);
    EXPECT_LE(color >> 16, 250);
  }
}

// The attractor at (10, 0) has range 20: the particle at the origin is 10 away and moves one unit
// toward it, to x 1, while its speed stays 0, since a non-additive attractor shifts the position
// alone; with the default kind the whole force applies at half the range. The one at -30 is 40
// away and stays put.
TEST_F(ParticleSystemTest, NonAdditiveAttractorDisplacesOnlyInRange) {
  const int type = TypeWithLife(100);
  RAttractor& a = *system.attractors.Find(system.attractors.Create());
  a.x = 10;
  a.force = 1;
  a.distance = 20;
  a.additive = false;
  system.CreateParticles(0, 0, type, 1);
  system.CreateParticles(-30, 0, type, 1);  // out of range
  system.Update();
  EXPECT_DOUBLE_EQ(system.particles.x[0], 1);
  EXPECT_DOUBLE_EQ(system.particles.speed[0], 0);
  EXPECT_DOUBLE_EQ(system.particles.x[1], -30);
  // Marking the attractor unused stops it; with speed 0 the particle then stays at x 1.
  a.in_use = false;
  system.Update();
  EXPECT_DOUBLE_EQ(system.particles.x[0], 1);
}

// The default attractor is additive: the pull of 2 from (0, -10) becomes the particle's speed 2
// heading 90, moving it to y -2; after the attractor is destroyed that motion carries on, to y -4.
TEST_F(ParticleSystemTest, AdditiveAttractorChangesSpeedForGood) {
  const int type = TypeWithLife(100);
  const int id = system.attractors.Create();
  RAttractor& a = *system.attractors.Find(id);
  a.x = 0;
  a.y = -10;
  a.force = 2;
  a.distance = 20;
  system.CreateParticles(0, 0, type, 1);
  system.Update();
  EXPECT_DOUBLE_EQ(system.particles.speed[0], 2);
  EXPECT_NEAR(system.particles.Direction(0), 90, 1e-9);
  EXPECT_NEAR(system.particles.y[0], -2, 1e-9);
  system.attractors.Destroy(id);
  system.Update();
  EXPECT_NEAR(system.particles.y[0], -4, 1e-9);
}

TEST_F(ParticleSystemTest, LinearAndQuadraticAttractorsWeakenWithDistance) {
  const int type = TypeWithLife(100);
  // Force 4 at half the range gives 2 for linear and 1 for quadratic; attractors are additive by
  // default, so the speed after one update equals the force received.
  for (int kind : {kForceLinear, kForceQuadratic}) {
    // The expected speeds hold only if Clear also drops the attractor of the previous kind;
    // otherwise both would pull.
    system.Clear();
    RAttractor& a = *system.attractors.Find(system.attractors.Create());
    a.x = 10;
    a.force = 4;
    a.distance = 20;
    a.kind = kind;
    system.CreateParticles(0, 0, type, 1);
    system.Update();
    // Half the distance away: half the force, or a quarter.
    EXPECT_DOUBLE_EQ(system.particles.speed[0], kind == kForceLinear ? 2 : 1) << kind;
  }
}

TEST_F(ParticleSystemTest, DeflectorsBounceAndSlow) {
  const int type = TypeWithLife(100);
  RParticleType& t = *FindType(type);
  // Speed 4 straight down toward a box from y 6 to 20 with friction 1.
  t.speed_min = t.speed_max = 4;
  t.direction_min = t.direction_max = 270;  // down
  RDeflector& d = *system.deflectors.Find(system.deflectors.Create());
  d.x_min = -10;
  d.x_max = 10;
  d.y_min = 6;
  d.y_max = 20;
  d.friction = 1;
  system.CreateParticles(0, 0, type, 1);
  system.Update();  // y 4: above the deflector
  EXPECT_DOUBLE_EQ(system.particles.y[0], 4);
  system.Update();  // y 8 is inside: back to 4, turned up, slowed
  // The bounce leaves the particle at y 0 heading 90, and friction 1 takes its speed from 4 to 3.
  EXPECT_DOUBLE_EQ(system.particles.y[0], 0);
  EXPECT_NEAR(system.particles.Direction(0), 90, 1e-9);
  EXPECT_DOUBLE_EQ(system.particles.speed[0], 3);

  system.Clear();
  // t is the type itself, so only particles made from here on head right.
  t.direction_min = t.direction_max = 0;  // right
  RDeflector& h = *system.deflectors.Find(system.deflectors.Create());
  h.x_min = 2;
  h.x_max = 10;
  h.y_min = -5;
  h.y_max = 5;
  // A horizontal deflector reverses sideways motion: moving right 4 takes the particle into the
  // box at x 4, and it ends at -4 heading 180.
  h.kind = kDeflectHorizontal;
  system.CreateParticles(0, 0, type, 1);
  system.Update();
  EXPECT_DOUBLE_EQ(system.particles.x[0], -4);
  EXPECT_NEAR(system.particles.Direction(0), 180, 1e-9);
}

// The ellipse fills the box 0..100 by 0..50, centre (50, 25), radii 50 and 25. Edge points such as
// (0, 25) and (50, 0) count as inside and are destroyed. (5, 45) gives ((5 − 50)/50)² + ((45 −
// 25)/25)² = 0.81 + 0.64 = 1.45, outside, so it survives like (1, 1), (99, 49) and the far (150,
// 25).
TEST_F(ParticleSystemTest, EllipseDestroyerKeepsTheCorners) {
  const int type = TypeWithLife(100);
  RDestroyer& d = *system.destroyers.Find(system.destroyers.Create());
  d.x_min = 0;
  d.x_max = 100;
  d.y_min = 0;
  d.y_max = 50;
  d.shape = kShapeEllipse;
  const double points[][2] = {{50, 25}, {1, 1}, {99, 49}, {0, 25}, {100, 25}, {50, 0},
                              {10, 25}, {150, 25}, {5, 45}};
  for (const auto& p : points) system.CreateParticles(p[0], p[1], type, 1);
  system.Update();
  ASSERT_EQ(system.particles.Count(), 4u);
  system.particles.Compact();
  EXPECT_EQ(system.particles.x[0], 1);
  EXPECT_EQ(system.particles.x[1], 99);
  EXPECT_EQ(system.particles.x[2], 150);
  EXPECT_EQ(system.particles.x[3], 5);
}

// With x_min and y_min left at 0 the region is the square 0..100. (20, 20) lies 0.6 half-widths
// from the centre on each axis: 0.72 for the ellipse, inside, but 1.2 for the diamond, outside.
// (2, 2) lies 0.96 on each, inside only the rectangle. (100, 50) on the edge is destroyed by every
// shape.
TEST_F(ParticleSystemTest, DestroyerShapes) {
  const int type = TypeWithLife(100);
  struct Case {
    int shape;
    bool center, corner, edge_middle, diagonal_quarter;
  };
  // Region 0..100 square; points (50, 50), (2, 2), (100, 50), (20, 20).
  const Case cases[] = {
      {kShapeRectangle, true, true, true, true},
      {kShapeEllipse, true, false, true, true},
      {kShapeDiamond, true, false, true, false},
  };
  for (const Case& c : cases) {
    system.Clear();
    RDestroyer& d = *system.destroyers.Find(system.destroyers.Create());
    d.x_max = d.y_max = 100;
    d.shape = c.shape;
    const double points[][2] = {{50, 50}, {2, 2}, {100, 50}, {20, 20}};
    for (const auto& p : points) system.CreateParticles(p[0], p[1], type, 1);
    system.Update();
    const bool expected[] = {c.center, c.corner, c.edge_middle, c.diagonal_quarter};
    size_t left = 0;
    // Counts the points the case expects to survive.
    for (bool destroyed : expected) left += destroyed ? 0 : 1;
    EXPECT_EQ(system.particles.Count(), left) << "shape " << c.shape;
  }
}

TEST_F(ParticleSystemTest, RemovalKeepsTheOrder) {
  const int type = TypeWithLife(100);
  RDestroyer& d = *system.destroyers.Find(system.destroyers.Create());
  // The destroyer spans x 0.5..3.5, so the particles at 1, 2 and 3 go and five remain.
  d.x_min = 0.5;
  d.x_max = 3.5;
  d.y_min = -1;
  d.y_max = 1;
  for (int i = 0; i < 8; ++i) system.CreateParticles(i, 0, type, 1);
  system.Update();
  ASSERT_EQ(system.particles.Count(), 5u);
  EXPECT_EQ(system.particles.Slots(), 8u);  // three holes, fewer than the living
  // Compact keeps the survivors in creation order, which the expected x values list.
  system.particles.Compact();
  ASSERT_EQ(system.particles.Slots(), 5u);
  const double expected[] = {0, 4, 5, 6, 7};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(system.particles.x[i], expected[i]);
}

TEST_F(ParticleSystemTest, ChangersChangeTheirKindOfSettings) {
  const int from = TypeWithLife(100);
  const int to = TypeWithLife(50);
  RParticleType& target = *FindType(to);
  // The target has life 50, speed 3 and size 2; the source keeps the defaults, size 1 and speed 0.
  target.speed_min = target.speed_max = 3;
  target.size_min = target.size_max = 2;
  struct Case {
    int kind;
    int32_t age;
    double speed, size;
  };
  // After the update: age, speed and size of the changed particle.
  const Case cases[] = {{kChangeAll, 0, 3, 2}, {kChangeShape, 1, 0, 2}, {kChangeMotion, 1, 3, 1}};
  for (const Case& c : cases) {
    // The expected values hold only if Clear also removes the previous case's changer.
    system.Clear();
    RChanger& changer = *system.changers.Find(system.changers.Create());
    changer.x_min = -5;
    changer.x_max = 5;
    changer.y_min = -5;
    changer.y_max = 5;
    changer.type1 = from;
    changer.type2 = to;
    changer.kind = c.kind;
    system.CreateParticles(0, 0, from, 1);
    // At x 20, outside the changer's box, this one keeps the old type.
    system.CreateParticles(20, 0, from, 1);  // outside
    system.Update();
    EXPECT_EQ(system.particles.type[0], to) << c.kind;
    EXPECT_EQ(system.particles.type[1], from) << c.kind;
    EXPECT_EQ(system.particles.age[0], c.age) << c.kind;
    EXPECT_EQ(system.particles.speed[0], c.speed) << c.kind;
    EXPECT_EQ(system.particles.size[0], c.size) << c.kind;
  }
}

TEST_F(ParticleSystemTest, EmitterShapesPlaceParticlesInTheirRegion) {
  // Every shape and distribution must keep all 300 particles inside the region 100..200 by
  // 50..150.
  const int type = TypeWithLife(100);
  for (int shape : {kShapeRectangle, kShapeEllipse, kShapeDiamond, kShapeLine}) {
    for (int distribution : {kDistributionLinear, kDistributionGaussian}) {
      system.Clear();
      const int id = system.emitters.Create();
      REmitter& e = *system.emitters.Find(id);
      e.x_min = 100;
      e.x_max = 200;
      e.y_min = 50;
      e.y_max = 150;
      e.shape = shape;
      e.distribution = distribution;
      system.Burst(id, type, 300);
      ASSERT_EQ(system.particles.Count(), 300u);
      for (size_t i = 0; i < 300; ++i) {
        // Maps the region to -1..1 on each axis around its centre (150, 100), with half-size 50.
        const double u = (system.particles.x[i] - 150) / 50, v = (system.particles.y[i] - 100) / 50;
        ASSERT_LE(std::abs(u), 1);
        ASSERT_LE(std::abs(v), 1);
        if (shape == kShapeEllipse) {
          // The 1e-12 absorbs rounding for points on the boundary.
          ASSERT_LE(u * u + v * v, 1 + 1e-12);
        }
        if (shape == kShapeDiamond) {
          ASSERT_LE(std::abs(u) + std::abs(v), 1 + 1e-12);
        }
        if (shape == kShapeLine) {
          // The line shape runs along the region's diagonal from (x_min, y_min) to (x_max, y_max),
          // where u equals v.
          ASSERT_NEAR(u, v, 1e-12);
        }
      }
    }
  }
}

TEST_F(ParticleSystemTest, StreamsEmitEveryStep) {
  const int type = TypeWithLife(100);
  const int id = system.emitters.Create();
  system.emitters.Find(id)->stream_type = type;
  system.emitters.Find(id)->stream_number = 3;
  // Three particles each update for four updates give 12, and life 100 keeps them all.
  Steps(4);
  EXPECT_EQ(system.particles.Count(), 12u);
  // Clearing the emitter stops its stream but leaves the particles already made.
  system.emitters.Clear(id);
  Steps(1);
  EXPECT_EQ(system.particles.Count(), 12u);
}

TEST_F(ParticleSystemTest, SeededRunsRepeat) {
  // The type draws speed, direction and life and wiggles its direction, so the run leans heavily
  // on the generator.
  const int type = CreateType();
  RParticleType& t = *FindType(type);
  t.speed_min = 1;
  t.speed_max = 5;
  t.direction_max = 360;
  t.life_min = 5;
  t.life_max = 40;
  t.direction_wiggle = 10;
  auto run = [&] {
    // Reseeding inside the lambda gives both runs the same draws from the start.
    interp::SeedRandom(99);
    CParticleSystem s;
    const int e = s.emitters.Create();
    *s.emitters.Find(e) = REmitter{true, 5, 0, 100, 0, 100, kDistributionGaussian, kShapeEllipse, type};
    for (int i = 0; i < 30; ++i) s.Update();
    // Returns the x positions by value, since s is destroyed when the lambda returns.
    return s.particles.x;
  };
  const std::vector<double> first = run();
  // A non-empty first run keeps the comparison from passing on two empty vectors.
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, run());
}

TEST(ParticleRandomTest, RangeRule) {
  interp::SeedRandom(1);
  // Equal bounds give the bound itself; a lower bound above the upper gives the lower one, 5.
  // Gaussian draws stay in [10, 20), upper end excluded, and over 2000 draws their mean lies
  // within 0.2 of the midpoint 15.
  EXPECT_EQ(RandomInRange(3, 3, kDistributionLinear), 3);
  EXPECT_EQ(RandomInRange(5, 2, kDistributionGaussian), 5);
  double sum = 0;
  for (int i = 0; i < 2000; ++i) {
    const double value = RandomInRange(10, 20, kDistributionGaussian);
    ASSERT_GE(value, 10);
    ASSERT_LT(value, 20);
    sum += value;
  }
  EXPECT_NEAR(sum / 2000, 15, 0.2);
}

TEST(ParticleWiggleTest, TriangleWave) {
  // Period 16, no seed: -1 at 0, 0 at 4, 1 at 8, 0 at 12, back to -1 at 16.
  const double expected[] = {-1, -0.75, -0.5, -0.25, 0, 0.25, 0.5, 0.75, 1, 0.75, 0.5, 0.25, 0, -0.25, -0.5, -0.75, -1};
  // The wave climbs from -1 to 1 over half the period, 2/8 = 0.25 per step, then falls back; age 5
  // gives -1 + 5 × 0.25 = 0.25.
  for (int age = 0; age <= 16; ++age) EXPECT_DOUBLE_EQ(Wiggle(age, 0, 16, 1), expected[age]) << age;
  // The seed shifts the phase: q times seed steps.
  EXPECT_DOUBLE_EQ(Wiggle(0, 2, 20, 4), Wiggle(8, 0, 20, 4));
}

// DestroyType frees the slot: the type no longer exists, yet TypeSettings still answers for the id
// with the defaults, size 1. The freed id is handed out again before a new one, and its additive
// setting survives the destroy and re-create; the next new id follows b.
TEST(ParticleTypeTableTest, SlotsAreReusedAndKeepTheBlend) {
  DestroyAllTypes();
  const int a = CreateType();
  const int b = CreateType();
  FindType(a)->additive = true;
  FindType(a)->size_min = 5;
  DestroyType(a);
  EXPECT_FALSE(TypeExists(a));
  EXPECT_EQ(TypeSettings(a).size_min, 1);  // living particles follow the defaults
  EXPECT_EQ(CreateType(), a);
  EXPECT_TRUE(FindType(a)->additive);
  EXPECT_EQ(CreateType(), b + 1);
  DestroyAllTypes();
}

// Depth queries ignore systems whose automatic_draw is off: c has the highest depth, 50, yet the
// highest seen is a's 10. NextLowerAutomaticDepth gives the next strictly lower depth, -5, and
// kNoDepth below the last or when there are no systems. A destroyed system's id is reused by the
// next CreateSystem.
TEST(ParticleSystemTableTest, DepthQueriesSeeOnlyAutomaticallyDrawnSystems) {
  DestroyAllSystems();
  EXPECT_EQ(HighestAutomaticDepth(), kNoDepth);
  const int a = CreateSystem(), b = CreateSystem(), c = CreateSystem();
  FindSystem(a)->depth = 10;
  FindSystem(b)->depth = -5;
  FindSystem(c)->depth = 50;
  FindSystem(c)->automatic_draw = false;
  EXPECT_EQ(HighestAutomaticDepth(), 10);
  EXPECT_EQ(NextLowerAutomaticDepth(10), -5);
  EXPECT_EQ(NextLowerAutomaticDepth(-5), kNoDepth);
  DestroySystem(a);
  EXPECT_FALSE(SystemExists(a));
  EXPECT_EQ(CreateSystem(), a);
  DestroyAllSystems();
}

}  // namespace
}  // namespace vendrel::particles
