// The particle actions. They share one particle system, sixteen particle
// type slots and sixteen emitter slots, created on demand; a slot number
// outside 0..15 makes the action do nothing.
#include <cstdint>

#include "interpreter/error_display.h"
#include "interpreter/function_families.h"
#include "runtime/actions_support.h"
#include "runtime/game_state.h"

namespace vendrel::runtime {

namespace {

using interp::ArgInt;
using interp::RValue;

// Shared bound for both the types and emitters tables, so the single range check in ValidSlot
// covers every slot lookup in this file.
constexpr int kSlotCount = ActionParticles::kSlots;

// Every particle action reads and writes this one record in the game state, so the system id and
// the slot ids carry over between actions and between instances.
ActionParticles& Particles() { return Game().action_particles; }

// Accepts only 0 .. kSlotCount - 1. With sixteen slots, 15 passes while 16 and -1 fail. The test
// runs on the 64-bit value before the size_t conversion, so a negative or huge argument never
// reaches an array index.
bool ValidSlot(int64_t slot) { return slot >= 0 && slot < kSlotCount; }

// Calls a builtin that answers with a new id and narrows that answer with ArgInt32.
int CallForId(interp::Vm& machine, const char* function, CInstance* self, CInstance* other) {
  return int(interp::ArgInt32(CallBuiltin(machine, function, self, other)));
}

// A negative system id means no system exists yet. The first action that needs one creates it, and
// later calls see an id of 0 or more until ActionPartsystDestroy sets it back to -1.
void EnsureSystem(interp::Vm& machine, CInstance* self, CInstance* other) {
  ActionParticles& particles = Particles();
  if (particles.system < 0)
    particles.system = CallForId(machine, "part_system_create", self, other);
}

// The type of slot args[0], created when the slot has none; -1 for a slot
// outside the table.
int TypeSlot(interp::Vm& machine, const RValue& slot, CInstance* self, CInstance* other) {
  // Runs before the slot check, so a call with an out-of-range slot still leaves a system behind.
  EnsureSystem(machine, self, other);
  const int64_t index = ArgInt(slot);
  if (!ValidSlot(index)) return -1;
  // A reference into the table, so the id created below is stored in the slot and later calls on
  // the same slot reuse it.
  int& type = Particles().types[size_t(index)];
  if (type < 0) type = CallForId(machine, "part_type_create", self, other);
  return type;
}

// The type in a slot without creating one (the step and death types).
int StoredType(const RValue& slot) {
  // Unlike TypeSlot, this creates neither a system nor a type. An empty or invalid slot yields -1,
  // which the callers pass on unchanged.
  const int64_t index = ArgInt(slot);
  return ValidSlot(index) ? Particles().types[size_t(index)] : -1;
}

// Reuses an existing system by clearing it instead of creating a second one. The depth from
// args[0] is applied on every call.
VENDREL_BUILTIN(ActionPartsystCreate) {
  ActionParticles& particles = Particles();
  if (particles.system < 0)
    particles.system = CallForId(machine, "part_system_create", self, other);
  CallBuiltin(machine, "part_system_clear", self, other, particles.system);
  CallBuiltin(machine, "part_system_depth", self, other, particles.system, args[0]);
  // After the clear, every type and emitter slot is reset to -1, so the next action on any slot
  // creates a new id.
  particles.types.fill(-1);
  particles.emitters.fill(-1);
}

VENDREL_BUILTIN(ActionPartsystDestroy) {
  ActionParticles& particles = Particles();
  if (particles.system >= 0)
    CallBuiltin(machine, "part_system_destroy", self, other, particles.system);
  // Set to -1 even when no system existed, so the next particle action creates a fresh one through
  // EnsureSystem. The type and emitter slots keep their ids.
  particles.system = -1;
}

// Does nothing when no system exists; unlike the other actions, it never creates one.
VENDREL_BUILTIN(ActionPartsystClear) {
  if (Particles().system >= 0)
    CallBuiltin(machine, "part_particles_clear", self, other, Particles().system);
}

VENDREL_BUILTIN(ActionParttypeCreateOld) {
  // Each type action starts with TypeSlot. It returns -1 only for a slot outside the table, so the
  // action can stop there before touching any type.
  const int type = TypeSlot(machine, args[0], self, other);
  if (type < 0) return;
  CallBuiltin(machine, "part_type_shape", self, other, type, args[1]);
  // args[2] and args[3] become the minimum and maximum size; the last two size arguments are fixed
  // at 0.
  CallBuiltin(machine, "part_type_size", self, other, type, args[2], args[3], 0, 0);
  CallBuiltin(machine, "part_type_color2", self, other, type, args[4], args[5]);
}

VENDREL_BUILTIN(ActionParttypeCreate) {
  const int type = TypeSlot(machine, args[0], self, other);
  if (type < 0) return;
  CallBuiltin(machine, "part_type_shape", self, other, type, args[1]);
  // args[2] is the sprite; the three values after it are fixed at 1, 0 and 0.
  CallBuiltin(machine, "part_type_sprite", self, other, type, args[2], 1, 0, 0);
  CallBuiltin(machine, "part_type_size", self, other, type, args[3], args[4], args[5], 0);
}

VENDREL_BUILTIN(ActionParttypeColor) {
  const int type = TypeSlot(machine, args[0], self, other);
  if (type < 0) return;
  // args[1] picks the builtin: 0 selects part_type_color_mix and any other value selects
  // part_type_color2. Both receive the colours args[2] and args[3].
  CallBuiltin(machine, ArgInt(args[1]) == 0 ? "part_type_color_mix" : "part_type_color2", self,
              other, type, args[2], args[3]);
  CallBuiltin(machine, "part_type_alpha2", self, other, type, args[4], args[5]);
}

VENDREL_BUILTIN(ActionParttypeLife) {
  const int type = TypeSlot(machine, args[0], self, other);
  // A type id of 0 or more is the only condition; args[1] and args[2] go straight to
  // part_type_life.
  if (type >= 0) CallBuiltin(machine, "part_type_life", self, other, type, args[1], args[2]);
}

VENDREL_BUILTIN(ActionParttypeSpeed) {
  const int type = TypeSlot(machine, args[0], self, other);
  if (type < 0) return;
  // args[5] is negated before it is passed as the fourth argument, so 0.1 there becomes -0.1. The
  // last argument is 0.
  CallBuiltin(machine, "part_type_speed", self, other, type, args[1], args[2],
              -interp::ArgReal(args[5]), 0);
  // args[3] and args[4] are the direction range; the two values after them are fixed at 0.
  CallBuiltin(machine, "part_type_direction", self, other, type, args[3], args[4], 0, 0);
}

VENDREL_BUILTIN(ActionParttypeGravity) {
  const int type = TypeSlot(machine, args[0], self, other);
  if (type >= 0) CallBuiltin(machine, "part_type_gravity", self, other, type, args[1], args[2]);
}

VENDREL_BUILTIN(ActionParttypeSecondary) {
  const int type = TypeSlot(machine, args[0], self, other);
  if (type < 0) return;
  // The step and death types are read from other slots with StoredType, so naming an empty slot
  // passes -1 instead of creating a type. args[2] and args[4] are passed beside them.
  CallBuiltin(machine, "part_type_step", self, other, type, args[2], StoredType(args[1]));
  CallBuiltin(machine, "part_type_death", self, other, type, args[4], StoredType(args[3]));
}

VENDREL_BUILTIN(ActionPartemitCreate) {
  // The emitter lives in the system, and both the create call and the region call name it, so the
  // system must exist first.
  EnsureSystem(machine, self, other);
  const int64_t index = ArgInt(args[0]);
  if (!ValidSlot(index)) return;
  ActionParticles& particles = Particles();
  // A reference, so a newly created emitter id is stored back into the slot.
  int& emitter = particles.emitters[size_t(index)];
  if (emitter < 0)
    emitter = int(interp::ArgInt32(
        CallBuiltin(machine, "part_emitter_create", self, other, particles.system)));
  // The four bounds args[2..5] come first, followed by args[1] and a fixed 0. The region is set
  // again on every call, even when the slot already held an emitter.
  CallBuiltin(machine, "part_emitter_region", self, other, particles.system, emitter, args[2],
              args[3], args[4], args[5], args[1], 0);
}

VENDREL_BUILTIN(ActionPartemitDestroy) {
  // This runs even on the destroy path, so destroying an empty slot can still create a system.
  EnsureSystem(machine, self, other);
  const int64_t index = ArgInt(args[0]);
  if (!ValidSlot(index)) return;
  ActionParticles& particles = Particles();
  int& emitter = particles.emitters[size_t(index)];
  // An empty slot is left alone with no error shown, unlike in Emit.
  if (emitter < 0) return;
  CallBuiltin(machine, "part_emitter_destroy", self, other, particles.system, emitter);
  // Marks the slot empty, so the next create on it makes a new emitter.
  emitter = -1;
}

// Bursts or streams particles of the type in slot args[1] from the emitter
// in slot args[0], which must have been created.
void Emit(interp::Vm& machine, const char* function, CInstance* self, CInstance* other,
          const RValue* args) {
  EnsureSystem(machine, self, other);
  const int64_t index = ArgInt(args[0]);
  if (!ValidSlot(index)) return;
  ActionParticles& particles = Particles();
  const int emitter = particles.emitters[size_t(index)];
  // A slot that is in range but has no emitter shows a run error and emits nothing. A slot outside
  // the table already returned silently above.
  if (emitter < 0) {
    interp::ShowRunError("The particle emitter must first be created.", false);
    return;
  }
  // args[2] is passed as the count. StoredType gives -1 for an empty or out-of-range type slot,
  // and that -1 is passed on unchanged.
  CallBuiltin(machine, function, self, other, particles.system, emitter, StoredType(args[1]),
              args[2]);
}

// Burst and stream share Emit and differ only in the builtin they name.
VENDREL_BUILTIN(ActionPartemitBurst) { Emit(machine, "part_emitter_burst", self, other, args); }
VENDREL_BUILTIN(ActionPartemitStream) { Emit(machine, "part_emitter_stream", self, other, args); }

// In each row, the number equals one more than the highest args index its handler reads. For
// example, action_partemit_burst reads args[2] and lists 3.
const code::FunctionTableRow kParticleActions[] = {
    {"action_partsyst_create", 1, ActionPartsystCreate},
    {"action_partsyst_destroy", 0, ActionPartsystDestroy},
    {"action_partsyst_clear", 0, ActionPartsystClear},
    {"action_parttype_create_old", 6, ActionParttypeCreateOld},
    {"action_parttype_create", 6, ActionParttypeCreate},
    {"action_parttype_color", 6, ActionParttypeColor},
    {"action_parttype_life", 3, ActionParttypeLife},
    {"action_parttype_speed", 6, ActionParttypeSpeed},
    {"action_parttype_gravity", 3, ActionParttypeGravity},
    {"action_parttype_secondary", 5, ActionParttypeSecondary},
    {"action_partemit_create", 6, ActionPartemitCreate},
    {"action_partemit_destroy", 1, ActionPartemitDestroy},
    {"action_partemit_burst", 3, ActionPartemitBurst},
    {"action_partemit_stream", 3, ActionPartemitStream},
};

}  // namespace

// The table has static storage, so the returned span stays valid for as long as the action family
// holds it.
std::span<const code::FunctionTableRow> ParticleActionRows() { return kParticleActions; }

}  // namespace vendrel::runtime
