/*
 * Keeps the process-wide table of particle types as two parallel vectors, the settings and their
 * in-use flags, which are grown and cleared together. CreateType reuses the first free slot after
 * resetting it, else appends. DestroyType resets and frees a slot without shrinking the table, so
 * a type index held by a particle stays a valid index.
 */
#include "particles/types.h"

#include <cstddef>

namespace vendrel::particles {
namespace {

struct TypeTable {
  std::vector<RParticleType> types;
  std::vector<bool> in_use;
};

TypeTable& Table() {
  static TypeTable table;
  return table;
}

}  // namespace

void RParticleType::Clear() {
  // The blend flag survives a reset of every other setting.
  const bool kept_additive = additive;
  *this = RParticleType{};
  additive = kept_additive;
}

const std::vector<RParticleType>& Types() { return Table().types; }

int CreateType() {
  TypeTable& table = Table();
  for (size_t i = 0; i < table.in_use.size(); ++i) {
    if (!table.in_use[i]) {
      table.in_use[i] = true;
      // Reset again on reuse; the additive flag of the slot's previous type carries over to the
      // new one.
      table.types[i].Clear();
      return int(i);
    }
  }
  table.types.emplace_back();
  table.in_use.push_back(true);
  return int(table.types.size()) - 1;
}

bool TypeExists(int id) {
  const TypeTable& table = Table();
  return id >= 0 && size_t(id) < table.in_use.size() && table.in_use[size_t(id)];
}

RParticleType* FindType(int id) {
  return TypeExists(id) ? &Table().types[size_t(id)] : nullptr;
}

const RParticleType& TypeSettings(int id) {
  // Static so the returned reference outlives the call; it serves ids outside the table, such as
  // any left after DestroyAllTypes.
  static const RParticleType kDefaults;
  const TypeTable& table = Table();
  return id >= 0 && size_t(id) < table.types.size() ? table.types[size_t(id)] : kDefaults;
}

void DestroyType(int id) {
  if (RParticleType* type = FindType(id)) {
    type->Clear();
    Table().in_use[size_t(id)] = false;
  }
}

void DestroyAllTypes() {
  Table().types.clear();
  Table().in_use.clear();
}

}  // namespace vendrel::particles
