// The particle built-in functions (part_*, effect_*), one family in
// functions_particles.cpp; runner/builtin_families.cpp registers it.
#pragma once

namespace vendrel::particles {

void RegisterParticleFunctions();

}  // namespace vendrel::particles
