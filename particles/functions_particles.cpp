// Built-ins of particle types, particle systems, their particles, emitters,
// attractors, destroyers, deflectors and changers, and the ready-made
// effects. Every one does nothing for an id that does not exist; the
// "exists" queries then give false and the creators of per-system items -1.
#include "code/function_registry.h"
#include "interpreter/function_families.h"
#include "particles/draw.h"
#include "particles/effects.h"
#include "particles/function_families.h"
#include "particles/systems.h"
#include "particles/types.h"

namespace vendrel::particles {
namespace {

using interp::ArgBool;
using interp::ArgInt32;
using interp::ArgReal;
using interp::RValue;
using interp::SetBool;

// Both look-ups turn the script value into an int32 id and give nullptr when no such type or
// system exists; each built-in below tests that pointer before writing, and otherwise leaves the
// script result as it came in.
RParticleType* TypeArg(const RValue& value) { return FindType(ArgInt32(value)); }
CParticleSystem* SystemArg(const RValue& value) { return FindSystem(ArgInt32(value)); }

// Types ------------------------------------------------------------------------

VENDREL_BUILTIN(PartTypeCreate) { result.SetReal(CreateType()); }
VENDREL_BUILTIN(PartTypeDestroy) { DestroyType(ArgInt32(args[0])); }
VENDREL_BUILTIN(PartTypeExists) { SetBool(result, TypeExists(ArgInt32(args[0]))); }
VENDREL_BUILTIN(PartTypeClear) {
  if (RParticleType* t = TypeArg(args[0])) t->Clear();
}

// Choosing a shape also sets the sprite to -1, so a shape chosen after part_type_sprite drops that
// sprite; part_type_sprite leaves the shape alone.
VENDREL_BUILTIN(PartTypeShape) {
  if (RParticleType* t = TypeArg(args[0])) {
    t->shape = ArgInt32(args[1]);
    t->sprite = -1;
  }
}

// The argument order is type, sprite, animate, stretch, random start. With random start set, each
// new particle gets a frame_start drawn below 10000 in MakeParticle; otherwise it gets 0.
VENDREL_BUILTIN(PartTypeSprite) {
  if (RParticleType* t = TypeArg(args[0])) {
    t->sprite = ArgInt32(args[1]);
    t->animate = ArgBool(args[2]);
    t->stretch = ArgBool(args[3]);
    t->random_start = ArgBool(args[4]);
  }
}

// Sets a group of four reals (min, max, increment, wiggle) from args 1..4.
void SetRange(const RValue* args, double& min, double& max, double& increment, double& wiggle) {
  min = ArgReal(args[1]);
  max = ArgReal(args[2]);
  increment = ArgReal(args[3]);
  wiggle = ArgReal(args[4]);
}

VENDREL_BUILTIN(PartTypeSize) {
  if (RParticleType* t = TypeArg(args[0]))
    SetRange(args, t->size_min, t->size_max, t->size_increment, t->size_wiggle);
}

VENDREL_BUILTIN(PartTypeScale) {
  if (RParticleType* t = TypeArg(args[0])) {
    t->x_scale = ArgReal(args[1]);
    t->y_scale = ArgReal(args[2]);
  }
}

// MakeParticle draws each life uniformly between these two and rounds it; a particle dies in the
// Update where its age reaches its life, so a life of 0 or 1 ends at the first Update after
// creation.
VENDREL_BUILTIN(PartTypeLife) {
  if (RParticleType* t = TypeArg(args[0])) {
    t->life_min = ArgInt32(args[1]);
    t->life_max = ArgInt32(args[2]);
  }
}

// On each Update, every particle of this type that survives its aging spawns step_number particles
// of step_type at its position; a negative number makes one particle only when a random integer
// below |number| is 0.
VENDREL_BUILTIN(PartTypeStep) {
  if (RParticleType* t = TypeArg(args[0])) {
    t->step_number = ArgInt32(args[1]);
    t->step_type = ArgInt32(args[2]);
  }
}

// When a particle's age reaches its life, it is killed and death_number particles of death_type
// appear where it was, with the same negative-number chance rule as steps; destroyers kill without
// this spawn.
VENDREL_BUILTIN(PartTypeDeath) {
  if (RParticleType* t = TypeArg(args[0])) {
    t->death_number = ArgInt32(args[1]);
    t->death_type = ArgInt32(args[2]);
  }
}

VENDREL_BUILTIN(PartTypeSpeed) {
  if (RParticleType* t = TypeArg(args[0]))
    SetRange(args, t->speed_min, t->speed_max, t->speed_increment, t->speed_wiggle);
}

// Update turns each particle's direction by direction_increment degrees per step,
// counter-clockwise on screen for a positive value, and adds a swing of up to ±direction_wiggle
// degrees that leaves the stored direction unchanged.
VENDREL_BUILTIN(PartTypeDirection) {
  if (RParticleType* t = TypeArg(args[0]))
    SetRange(args, t->direction_min, t->direction_max, t->direction_increment,
             t->direction_wiggle);
}

VENDREL_BUILTIN(PartTypeOrientation) {
  if (RParticleType* t = TypeArg(args[0])) {
    SetRange(args, t->orientation_min, t->orientation_max, t->orientation_increment,
             t->orientation_wiggle);
    t->orientation_relative = ArgBool(args[5]);
  }
}

// PrepareTypeSteps turns amount and direction into a per-step velocity with y negated, since y
// grows downwards: amount 0.5 at 270 degrees adds (0, 0.5), pulling down the screen.
VENDREL_BUILTIN(PartTypeGravity) {
  if (RParticleType* t = TypeArg(args[0])) {
    t->gravity_amount = ArgReal(args[1]);
    t->gravity_direction = ArgReal(args[2]);
  }
}

// Sets colour kind [kind] with the colour values of args 1..argc-1.
void SetColors(RParticleType& t, int kind, int argc, const RValue* args) {
  t.color_kind = kind;
  for (int i = 1; i < argc && i <= 6; ++i) t.color[i - 1] = ArgReal(args[i]);
}

VENDREL_BUILTIN(PartTypeColor1) {
  if (RParticleType* t = TypeArg(args[0])) SetColors(*t, kColorOne, argc, args);
}
VENDREL_BUILTIN(PartTypeColor2) {
  if (RParticleType* t = TypeArg(args[0])) SetColors(*t, kColorTwo, argc, args);
}
VENDREL_BUILTIN(PartTypeColor3) {
  if (RParticleType* t = TypeArg(args[0])) SetColors(*t, kColorThree, argc, args);
}
// With the mix kind, ParticleColor picks each new particle's colour once, merging color[0] and
// color[1] at a random fraction.
VENDREL_BUILTIN(PartTypeColorMix) {
  if (RParticleType* t = TypeArg(args[0])) SetColors(*t, kColorMix, argc, args);
}
VENDREL_BUILTIN(PartTypeColorRgb) {
  if (RParticleType* t = TypeArg(args[0])) SetColors(*t, kColorRgb, argc, args);
}
// The HSV kind reads three min/max pairs (hue, saturation, value), each drawn uniformly for every
// new particle.
VENDREL_BUILTIN(PartTypeColorHsv) {
  if (RParticleType* t = TypeArg(args[0])) SetColors(*t, kColorHsv, argc, args);
}

VENDREL_BUILTIN(PartTypeAlpha1) {
  if (RParticleType* t = TypeArg(args[0])) t->alpha[0] = t->alpha[1] = t->alpha[2] = ArgReal(args[1]);
}

// The middle stage is the mean of start and end, so ParticleAlpha's two half-life blends form one
// straight fade: start 1 and end 0 give 0.5 at half the life.
VENDREL_BUILTIN(PartTypeAlpha2) {
  if (RParticleType* t = TypeArg(args[0])) {
    t->alpha[0] = ArgReal(args[1]);
    t->alpha[2] = ArgReal(args[2]);
    t->alpha[1] = (t->alpha[0] + t->alpha[2]) / 2;
  }
}

VENDREL_BUILTIN(PartTypeAlpha3) {
  if (RParticleType* t = TypeArg(args[0]))
    for (int i = 0; i < 3; ++i) t->alpha[i] = ArgReal(args[i + 1]);
}

VENDREL_BUILTIN(PartTypeBlend) {
  if (RParticleType* t = TypeArg(args[0])) t->additive = ArgBool(args[1]);
}

// Systems ----------------------------------------------------------------------

VENDREL_BUILTIN(PartSystemCreate) { result.SetReal(CreateSystem()); }
VENDREL_BUILTIN(PartSystemDestroy) { DestroySystem(ArgInt32(args[0])); }
VENDREL_BUILTIN(PartSystemExists) { SetBool(result, SystemExists(ArgInt32(args[0]))); }
VENDREL_BUILTIN(PartSystemClear) {
  if (CParticleSystem* s = SystemArg(args[0])) s->Clear();
}
VENDREL_BUILTIN(PartSystemDrawOrder) {
  if (CParticleSystem* s = SystemArg(args[0])) s->draw_old_to_new = ArgBool(args[1]);
}
VENDREL_BUILTIN(PartSystemDepth) {
  if (CParticleSystem* s = SystemArg(args[0])) s->depth = ArgReal(args[1]);
}
VENDREL_BUILTIN(PartSystemPosition) {
  if (CParticleSystem* s = SystemArg(args[0])) {
    s->x = ArgReal(args[1]);
    s->y = ArgReal(args[2]);
  }
}
VENDREL_BUILTIN(PartSystemAutomaticUpdate) {
  if (CParticleSystem* s = SystemArg(args[0])) s->automatic_update = ArgBool(args[1]);
}
VENDREL_BUILTIN(PartSystemAutomaticDraw) {
  if (CParticleSystem* s = SystemArg(args[0])) s->automatic_draw = ArgBool(args[1]);
}
// Runs one full step at once: aging, spawning, motion, region items, looks, compaction and emitter
// streams.
VENDREL_BUILTIN(PartSystemUpdate) {
  if (CParticleSystem* s = SystemArg(args[0])) s->Update();
}
VENDREL_BUILTIN(PartSystemDrawit) {
  if (CParticleSystem* s = SystemArg(args[0])) DrawSystem(*s);
}

// Particles --------------------------------------------------------------------

VENDREL_BUILTIN(PartParticlesCreate) {
  // The arguments are system, x, y, type, count; CreateParticles makes nothing for an unknown type
  // or for a count of 0 or below.
  if (CParticleSystem* s = SystemArg(args[0]))
    s->CreateParticles(ArgReal(args[1]), ArgReal(args[2]), ArgInt32(args[3]),
                       ArgInt32(args[4]));
}
// The colour given replaces the type's starting colour. After the first step, Update overwrites it
// for the two- and three-colour kinds, so it lasts only with the other kinds.
VENDREL_BUILTIN(PartParticlesCreateColor) {
  if (CParticleSystem* s = SystemArg(args[0]))
    s->CreateParticlesColor(ArgReal(args[1]), ArgReal(args[2]), ArgInt32(args[3]),
                            ArgInt32(args[4]), ArgInt32(args[5]));
}
// Only the particles go; emitters, attractors and the other items stay, whereas part_system_clear
// resets the whole system to its defaults.
VENDREL_BUILTIN(PartParticlesClear) {
  if (CParticleSystem* s = SystemArg(args[0])) s->particles.Clear();
}
VENDREL_BUILTIN(PartParticlesCount) {
  if (CParticleSystem* s = SystemArg(args[0])) result.SetReal(double(s->particles.Count()));
}

// Emitters, attractors, destroyers, deflectors and changers share their
// create, destroy, exists and clear built-ins through the system's member
// table they work on.

template <auto kTable>
VENDREL_BUILTIN(ItemCreate) {
  // kTable is a pointer to one of the system's item tables (kEmitters .. kChangers below), so one
  // template body serves all five kinds; a missing system answers -1 instead of an id.
  CParticleSystem* s = SystemArg(args[0]);
  result.SetReal(s == nullptr ? -1 : (s->*kTable).Create());
}
template <auto kTable>
VENDREL_BUILTIN(ItemDestroyAll) {
  if (CParticleSystem* s = SystemArg(args[0])) (s->*kTable).DestroyAll();
}
template <auto kTable>
VENDREL_BUILTIN(ItemDestroy) {
  if (CParticleSystem* s = SystemArg(args[0])) (s->*kTable).Destroy(ArgInt32(args[1]));
}
template <auto kTable>
VENDREL_BUILTIN(ItemExists) {
  CParticleSystem* s = SystemArg(args[0]);
  // The && stops before s is used when the system is missing, giving false.
  SetBool(result, s != nullptr && (s->*kTable).Exists(ArgInt32(args[1])));
}
template <auto kTable>
VENDREL_BUILTIN(ItemClear) {
  if (CParticleSystem* s = SystemArg(args[0])) (s->*kTable).Clear(ArgInt32(args[1]));
}

// The item (system args[0], id args[1]) of the table, or nullptr.
template <auto kTable>
auto* ItemArg(const RValue* args) {
  // The return type follows the table's Find, so callers get REmitter*, RAttractor* and so on
  // without a cast.
  CParticleSystem* s = SystemArg(args[0]);
  return s == nullptr ? nullptr : (s->*kTable).Find(ArgInt32(args[1]));
}

// Sets x min, x max, y min, y max from args 2..5.
template <typename Region>
void SetRegion(Region& region, const RValue* args) {
  // Args 0 and 1 are the system and item ids, so the bounds start at 2; Update skips a region item
  // unless x_min < x_max and y_min < y_max.
  region.x_min = ArgReal(args[2]);
  region.x_max = ArgReal(args[3]);
  region.y_min = ArgReal(args[4]);
  region.y_max = ArgReal(args[5]);
}

// Member pointers used as template arguments; each gives its own instantiation of the Item
// built-ins.
constexpr auto kEmitters = &CParticleSystem::emitters;
constexpr auto kAttractors = &CParticleSystem::attractors;
constexpr auto kDestroyers = &CParticleSystem::destroyers;
constexpr auto kDeflectors = &CParticleSystem::deflectors;
constexpr auto kChangers = &CParticleSystem::changers;

// Shape (arg 6) and distribution (arg 7) steer Burst. The distribution picks a linear or Gaussian
// spread, while the shape rejects points outside an ellipse or diamond, or places them on the
// region's diagonal for a line.
VENDREL_BUILTIN(PartEmitterRegion) {
  if (REmitter* e = ItemArg<kEmitters>(args)) {
    SetRegion(*e, args);
    e->shape = ArgInt32(args[6]);
    e->distribution = ArgInt32(args[7]);
  }
}
// Takes the emitter id directly; Burst does nothing for a missing emitter or type, and a negative
// count is a chance of one particle.
VENDREL_BUILTIN(PartEmitterBurst) {
  if (CParticleSystem* s = SystemArg(args[0]))
    s->Burst(ArgInt32(args[1]), ArgInt32(args[2]), ArgInt32(args[3]));
}
// At the end of every Update, each emitter in use with a nonzero stream_number bursts that many
// particles of stream_type, so a number of 0 stops the stream.
VENDREL_BUILTIN(PartEmitterStream) {
  if (REmitter* e = ItemArg<kEmitters>(args)) {
    e->stream_type = ArgInt32(args[2]);
    e->stream_number = ArgInt32(args[3]);
  }
}

VENDREL_BUILTIN(PartAttractorPosition) {
  if (RAttractor* a = ItemArg<kAttractors>(args)) {
    a->x = ArgReal(args[2]);
    a->y = ArgReal(args[3]);
  }
}
// Within [distance] of the attractor, Update pulls with a strength of [force], scaled down towards
// the edge by the linear and quadratic kinds. Additive pulls change the velocity the particle
// keeps; the others only shift its position for that step.
VENDREL_BUILTIN(PartAttractorForce) {
  if (RAttractor* a = ItemArg<kAttractors>(args)) {
    a->force = ArgReal(args[2]);
    a->distance = ArgReal(args[3]);
    a->kind = ArgInt32(args[4]);
    a->additive = ArgBool(args[5]);
  }
}

// A destroyer kills each live particle inside its shaped region during Update, without any death
// spawn.
VENDREL_BUILTIN(PartDestroyerRegion) {
  if (RDestroyer* d = ItemArg<kDestroyers>(args)) {
    SetRegion(*d, args);
    d->shape = ArgInt32(args[6]);
  }
}

VENDREL_BUILTIN(PartDeflectorRegion) {
  if (RDeflector* d = ItemArg<kDeflectors>(args)) SetRegion(*d, args);
}
// The horizontal kind reverses the x motion and mirrors x about the previous position; any other
// kind does the same on y.
VENDREL_BUILTIN(PartDeflectorKind) {
  if (RDeflector* d = ItemArg<kDeflectors>(args)) d->kind = ArgInt32(args[2]);
}
// Subtracted from the speed at each bounce, with speed floored at 0.
VENDREL_BUILTIN(PartDeflectorFriction) {
  if (RDeflector* d = ItemArg<kDeflectors>(args)) d->friction = ArgReal(args[2]);
}

VENDREL_BUILTIN(PartChangerRegion) {
  if (RChanger* c = ItemArg<kChangers>(args)) {
    SetRegion(*c, args);
    c->shape = ArgInt32(args[6]);
  }
}
// Live particles of type1 inside the region become type2; a missing type2 makes the changer do
// nothing.
VENDREL_BUILTIN(PartChangerTypes) {
  if (RChanger* c = ItemArg<kChangers>(args)) {
    c->type1 = ArgInt32(args[2]);
    c->type2 = ArgInt32(args[3]);
  }
}
// Only the all, shape and motion kinds act; Change skips any other value.
VENDREL_BUILTIN(PartChangerKind) {
  if (RChanger* c = ItemArg<kChangers>(args)) c->kind = ArgInt32(args[2]);
}

// Effects ----------------------------------------------------------------------

void CreateEffectFromArgs(bool above, const RValue* args) {
  // The args are kind, x, y, size and colour; only the above flag differs between the two
  // built-ins below.
  CreateEffect(above, ArgInt32(args[0]), ArgReal(args[1]), ArgReal(args[2]), ArgInt32(args[3]),
               ArgInt32(args[4]));
}
VENDREL_BUILTIN(EffectCreateBelow) { CreateEffectFromArgs(false, args); }
VENDREL_BUILTIN(EffectCreateAbove) { CreateEffectFromArgs(true, args); }
VENDREL_BUILTIN(EffectClear) { ClearEffects(); }

// Each row gives the script name, the argument count and the handler, and the count is one past
// the highest args index the handler reads. part_type_color and part_type_alpha reuse the
// three-stage handlers. The colour handlers read argc, so the count here also decides how many
// colour slots are filled.
constexpr code::FunctionTableRow kParticleFunctions[] = {
    {"part_type_create", 0, PartTypeCreate},
    {"part_type_destroy", 1, PartTypeDestroy},
    {"part_type_exists", 1, PartTypeExists},
    {"part_type_clear", 1, PartTypeClear},
    {"part_type_shape", 2, PartTypeShape},
    {"part_type_sprite", 5, PartTypeSprite},
    {"part_type_size", 5, PartTypeSize},
    {"part_type_scale", 3, PartTypeScale},
    {"part_type_life", 3, PartTypeLife},
    {"part_type_step", 3, PartTypeStep},
    {"part_type_death", 3, PartTypeDeath},
    {"part_type_speed", 5, PartTypeSpeed},
    {"part_type_direction", 5, PartTypeDirection},
    {"part_type_orientation", 6, PartTypeOrientation},
    {"part_type_gravity", 3, PartTypeGravity},
    {"part_type_color1", 2, PartTypeColor1},
    {"part_type_color2", 3, PartTypeColor2},
    {"part_type_color3", 4, PartTypeColor3},
    {"part_type_color", 4, PartTypeColor3},
    {"part_type_color_mix", 3, PartTypeColorMix},
    {"part_type_color_rgb", 7, PartTypeColorRgb},
    {"part_type_color_hsv", 7, PartTypeColorHsv},
    {"part_type_alpha1", 2, PartTypeAlpha1},
    {"part_type_alpha2", 3, PartTypeAlpha2},
    {"part_type_alpha3", 4, PartTypeAlpha3},
    {"part_type_alpha", 4, PartTypeAlpha3},
    {"part_type_blend", 2, PartTypeBlend},
    {"part_system_create", 0, PartSystemCreate},
    {"part_system_destroy", 1, PartSystemDestroy},
    {"part_system_exists", 1, PartSystemExists},
    {"part_system_clear", 1, PartSystemClear},
    {"part_system_draw_order", 2, PartSystemDrawOrder},
    {"part_system_depth", 2, PartSystemDepth},
    {"part_system_position", 3, PartSystemPosition},
    {"part_system_automatic_update", 2, PartSystemAutomaticUpdate},
    {"part_system_automatic_draw", 2, PartSystemAutomaticDraw},
    {"part_system_update", 1, PartSystemUpdate},
    {"part_system_drawit", 1, PartSystemDrawit},
    {"part_particles_create", 5, PartParticlesCreate},
    {"part_particles_create_color", 6, PartParticlesCreateColor},
    {"part_particles_clear", 1, PartParticlesClear},
    {"part_particles_count", 1, PartParticlesCount},
    {"part_emitter_create", 1, ItemCreate<kEmitters>},
    {"part_emitter_destroy", 2, ItemDestroy<kEmitters>},
    {"part_emitter_destroy_all", 1, ItemDestroyAll<kEmitters>},
    {"part_emitter_exists", 2, ItemExists<kEmitters>},
    {"part_emitter_clear", 2, ItemClear<kEmitters>},
    {"part_emitter_region", 8, PartEmitterRegion},
    {"part_emitter_burst", 4, PartEmitterBurst},
    {"part_emitter_stream", 4, PartEmitterStream},
    {"part_attractor_create", 1, ItemCreate<kAttractors>},
    {"part_attractor_destroy", 2, ItemDestroy<kAttractors>},
    {"part_attractor_destroy_all", 1, ItemDestroyAll<kAttractors>},
    {"part_attractor_exists", 2, ItemExists<kAttractors>},
    {"part_attractor_clear", 2, ItemClear<kAttractors>},
    {"part_attractor_position", 4, PartAttractorPosition},
    {"part_attractor_force", 6, PartAttractorForce},
    {"part_destroyer_create", 1, ItemCreate<kDestroyers>},
    {"part_destroyer_destroy", 2, ItemDestroy<kDestroyers>},
    {"part_destroyer_destroy_all", 1, ItemDestroyAll<kDestroyers>},
    {"part_destroyer_exists", 2, ItemExists<kDestroyers>},
    {"part_destroyer_clear", 2, ItemClear<kDestroyers>},
    {"part_destroyer_region", 7, PartDestroyerRegion},
    {"part_deflector_create", 1, ItemCreate<kDeflectors>},
    {"part_deflector_destroy", 2, ItemDestroy<kDeflectors>},
    {"part_deflector_destroy_all", 1, ItemDestroyAll<kDeflectors>},
    {"part_deflector_exists", 2, ItemExists<kDeflectors>},
    {"part_deflector_clear", 2, ItemClear<kDeflectors>},
    {"part_deflector_region", 6, PartDeflectorRegion},
    {"part_deflector_kind", 3, PartDeflectorKind},
    {"part_deflector_friction", 3, PartDeflectorFriction},
    {"part_changer_create", 1, ItemCreate<kChangers>},
    {"part_changer_destroy", 2, ItemDestroy<kChangers>},
    {"part_changer_destroy_all", 1, ItemDestroyAll<kChangers>},
    {"part_changer_exists", 2, ItemExists<kChangers>},
    {"part_changer_clear", 2, ItemClear<kChangers>},
    {"part_changer_region", 7, PartChangerRegion},
    {"part_changer_types", 4, PartChangerTypes},
    {"part_changer_kind", 3, PartChangerKind},
    {"effect_create_below", 5, EffectCreateBelow},
    {"effect_create_above", 5, EffectCreateAbove},
    {"effect_clear", 0, EffectClear},
};

}  // namespace

void RegisterParticleFunctions() { code::RegisterFamily(kParticleFunctions); }

}  // namespace vendrel::particles
