// The ready-made effects (ef_explosion .. ef_snow): particle types set up
// per kind and size, created in one of two internal systems, one drawn
// below everything (depth 100000) and one above (depth -100000).
#pragma once

#include <cstdint>

namespace vendrel::particles {

inline constexpr int kEffectKinds = 12;

// Creates effect [kind] (0..11; others do nothing) of [size] (0 small,
// 1 medium, 2 large) at (x, y) with [color], in the system below or above.
void CreateEffect(bool above, int kind, double x, double y, int size, int32_t color);
// Removes the particles of both effect systems.
void ClearEffects();
// Forgets the effect systems and types (a new run; tests).
void ForgetEffects();

}  // namespace vendrel::particles
