/*
 * Keeps every particle system in one process-wide table of owned pointers indexed by id, and lets
 * the game loop and the room drawer reach them through InstallParticleHooks. A destroyed system
 * leaves an empty slot that the next CreateSystem reuses, so the ids of the other systems never
 * shift. The depth functions support stepping down the layers: start at HighestAutomaticDepth,
 * draw that depth with DrawAutomaticSystemsAt, move to NextLowerAutomaticDepth, and stop when
 * kNoDepth comes back.
 */
#include "particles/systems.h"

#include <cmath>
#include <memory>
#include <vector>

#include "graphics/room_draw.h"
#include "particles/draw.h"
#include "particles/effects.h"
#include "runtime/hooks.h"

namespace vendrel::particles {
namespace {

// Slots of the table; an empty slot is a destroyed system. Systems are
// held by pointer so that a system stays where it is while the table
// grows.
std::vector<std::unique_ptr<CParticleSystem>>& Table() {
  // Function-local static, so the table is built on first use whatever the order of static
  // initialisation.
  static std::vector<std::unique_ptr<CParticleSystem>> table;
  return table;
}

bool DrawnAutomatically(const std::unique_ptr<CParticleSystem>& system) {
  return system != nullptr && system->automatic_draw;
}

}  // namespace

int CreateSystem() {
  auto& table = Table();
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i] == nullptr) {
      // Reuses the first emptied slot: after ids 0, 1 and 2 exist and 1 is destroyed, the next
      // system gets 1.
      table[i] = std::make_unique<CParticleSystem>();
      return int(i);
    }
  }
  table.push_back(std::make_unique<CParticleSystem>());
  return int(table.size()) - 1;
}

bool SystemExists(int id) { return FindSystem(id) != nullptr; }

CParticleSystem* FindSystem(int id) {
  auto& table = Table();
  // A destroyed slot holds null, so get() yields nullptr for it just as the range check does for
  // an unknown id.
  return id >= 0 && size_t(id) < table.size() ? table[size_t(id)].get() : nullptr;
}

void DestroySystem(int id) {
  // Resets the pointer but keeps the slot, so later systems keep their ids.
  if (SystemExists(id)) Table()[size_t(id)].reset();
}

void DestroyAllSystems() { Table().clear(); }

void UpdateAutomaticSystems() {
  auto& table = Table();
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i] != nullptr && table[i]->automatic_update) table[i]->Update();
  }
}

double HighestAutomaticDepth() {
  double highest = kNoDepth;
  for (const auto& system : Table())
    if (DrawnAutomatically(system) && system->depth > highest) highest = system->depth;
  return highest;
}

// Strictly below [depth]: with depths 10, 5, 5 and 0 the steps from HighestAutomaticDepth are 10,
// 5, 0, then kNoDepth, and both systems at 5 are drawn in the one call for 5.
double NextLowerAutomaticDepth(double depth) {
  double next = kNoDepth;
  for (const auto& system : Table())
    if (DrawnAutomatically(system) && system->depth < depth && system->depth > next)
      next = system->depth;
  return next;
}

void DrawAutomaticSystemsAt(double depth) {
  auto& table = Table();
  for (size_t i = 0; i < table.size(); ++i) {
    if (DrawnAutomatically(table[i]) && std::abs(table[i]->depth - depth) <= 0.01)
      DrawSystem(*table[i]);
  }
}

void InstallParticleHooks() {
  runtime::RuntimeHooks& hooks = runtime::Hooks();
  hooks.particles_step = UpdateAutomaticSystems;
  hooks.clear_effect_particles = ClearEffects;
  hooks.destroy_particle_systems = DestroyAllSystems;
  graphics::SetParticleLayers(
      {HighestAutomaticDepth, NextLowerAutomaticDepth, DrawAutomaticSystemsAt});
}

}  // namespace vendrel::particles
