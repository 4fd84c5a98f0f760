// The particle built-ins as game code calls them: names and argument
// counts, ids that do not exist, and the settings each one writes.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "particles/effects.h"
#include "particles/function_families.h"
#include "particles/systems.h"
#include "particles/types.h"
#include "tests/builtin_call.h"

namespace vendrel::particles {
namespace {

using testing::CallBuiltin;

class ParticleFunctionsTest : public ::testing::Test {
 protected:
  // The built-ins are registered once for the whole suite. Each test then starts with no types and
  // no systems.
  static void SetUpTestSuite() { RegisterParticleFunctions(); }
  void SetUp() override {
    DestroyAllTypes();
    DestroyAllSystems();
  }
  void TearDown() override {
    DestroyAllTypes();
    DestroyAllSystems();
  }
  // Every number is passed as a real value, and only the real part of the result is returned.
  static double Call(const std::string& name, std::initializer_list<double> numbers) {
    std::vector<interp::RValue> args;
    for (double number : numbers) args.emplace_back(number);
    return CallBuiltin(name, std::move(args)).real;
  }
};

TEST_F(ParticleFunctionsTest, MissingIdsGiveNeutralResults) {
  // Existence checks and counts on missing ids give 0, and creating any item in system 5, which is
  // missing, gives -1.
  EXPECT_EQ(Call("part_system_exists", {0}), 0);
  EXPECT_EQ(Call("part_type_exists", {3}), 0);
  EXPECT_EQ(Call("part_particles_count", {0}), 0);
  for (const char* create : {"part_emitter_create", "part_attractor_create", "part_destroyer_create",
                             "part_deflector_create", "part_changer_create"})
    EXPECT_EQ(Call(create, {5}), -1) << create;
  const double system = Call("part_system_create", {});
  EXPECT_EQ(Call("part_emitter_exists", {system, 0}), 0);
  // Setters on missing ids do nothing (and do not fail).
  Call("part_emitter_region", {system, 4, 0, 1, 0, 1, 0, 0});
  Call("part_type_size", {9, 1, 2, 3, 4});
  Call("part_particles_create", {system, 0, 0, 9, 5});
  EXPECT_EQ(Call("part_particles_count", {system}), 0);
}

TEST_F(ParticleFunctionsTest, ItemsOfASystem) {
  const double system = Call("part_system_create", {});
  const struct {
    const char* kind;
  } kinds[] = {{"emitter"}, {"attractor"}, {"destroyer"}, {"deflector"}, {"changer"}};
  for (const auto& k : kinds) {
    const std::string prefix = std::string("part_") + k.kind + "_";
    SCOPED_TRACE(prefix);
    // Item ids in a new system start at 0. After id 0 is destroyed, the next create reuses it.
    EXPECT_EQ(Call(prefix + "create", {system}), 0);
    EXPECT_EQ(Call(prefix + "create", {system}), 1);
    EXPECT_EQ(Call(prefix + "exists", {system, 1}), 1);
    Call(prefix + "destroy", {system, 0});
    EXPECT_EQ(Call(prefix + "exists", {system, 0}), 0);
    EXPECT_EQ(Call(prefix + "create", {system}), 0);  // the free slot again
    Call(prefix + "destroy_all", {system});
    EXPECT_EQ(Call(prefix + "exists", {system, 1}), 0);
  }
}

TEST_F(ParticleFunctionsTest, SettersWriteTheirFields) {
  const double type = Call("part_type_create", {});
  // With these arguments the test expects sprite to read -1, animate false and stretch true.
  Call("part_type_sprite", {type, 3, 0, 1, 1});
  Call("part_type_shape", {type, 5});
  // Given a start of 1 and an end of 0, the middle alpha becomes 0.5.
  Call("part_type_alpha2", {type, 1, 0});
  Call("part_type_color_rgb", {type, 1, 2, 3, 4, 5, 6});
  Call("part_type_step", {type, 2, 7});
  // Lives are rounded half to even: 2.5 becomes 2 and 3.5 becomes 4.
  Call("part_type_life", {type, 2.5, 3.5});
  const RParticleType& t = *FindType(int(type));
  EXPECT_EQ(t.sprite, -1);
  EXPECT_EQ(t.shape, 5);
  EXPECT_FALSE(t.animate);
  EXPECT_TRUE(t.stretch);
  EXPECT_EQ(t.alpha[1], 0.5);
  EXPECT_EQ(t.color_kind, kColorRgb);
  EXPECT_EQ(t.color[5], 6);
  EXPECT_EQ(t.step_number, 2);
  EXPECT_EQ(t.step_type, 7);
  EXPECT_EQ(t.life_min, 2);  // halves to even
  EXPECT_EQ(t.life_max, 4);

  const double system = Call("part_system_create", {});
  Call("part_system_depth", {system, -7.5});
  // A flag of 0.4 reads as false.
  Call("part_system_automatic_draw", {system, 0.4});
  EXPECT_EQ(FindSystem(int(system))->depth, -7.5);
  EXPECT_FALSE(FindSystem(int(system))->automatic_draw);
  const double attractor = Call("part_attractor_create", {system});
  // The arguments after the two ids are force 2, distance 30, kind 1 and additive 0.
  Call("part_attractor_force", {system, attractor, 2, 30, 1, 0});
  const RAttractor& a = *FindSystem(int(system))->attractors.Find(int(attractor));
  EXPECT_EQ(a.distance, 30);
  EXPECT_EQ(a.kind, 1);
  EXPECT_FALSE(a.additive);
}

TEST_F(ParticleFunctionsTest, ParticlesAndEffects) {
  const double system = Call("part_system_create", {});
  const double type = Call("part_type_create", {});
  // Four particles plus two coloured ones make 6, and index 5, the last created, carries colour
  // 255.
  Call("part_particles_create", {system, 5, 6, type, 4});
  Call("part_particles_create_color", {system, 5, 6, type, 255, 2});
  EXPECT_EQ(Call("part_particles_count", {system}), 6);
  EXPECT_EQ(FindSystem(int(system))->particles.color[5], 255);
  Call("part_system_update", {system});
  Call("part_particles_clear", {system});
  EXPECT_EQ(Call("part_particles_count", {system}), 0);

  ForgetEffects();
  // The "below" effect gets system 1 at depth 100000 and the "above" one gets system 2 at -100000.
  // Effect kind 12 adds nothing.
  Call("effect_create_below", {3, 10, 10, 1, 0xFFFFFF});  // a medium firework: 150
  Call("effect_create_above", {0, 10, 10, 0, 0xFFFFFF});  // a small explosion: 20 + 1
  Call("effect_create_above", {12, 10, 10, 0, 0xFFFFFF});  // no such effect
  EXPECT_EQ(FindSystem(1)->particles.Count(), 150u);
  EXPECT_EQ(FindSystem(1)->depth, 100000);
  EXPECT_EQ(FindSystem(2)->particles.Count(), 21u);
  EXPECT_EQ(FindSystem(2)->depth, -100000);
  // effect_clear removes the particles of both effect systems.
  Call("effect_clear", {});
  EXPECT_EQ(FindSystem(1)->particles.Count() + FindSystem(2)->particles.Count(), 0u);
  // ForgetEffects is called before and after the effect calls, so other tests do not see these
  // effect systems.
  ForgetEffects();
}

}  // namespace
}  // namespace vendrel::particles
