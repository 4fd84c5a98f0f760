// Drawing a particle system: its particles as extended sprite quads, in
// creation order or the reverse, with linear texture filtering; runs of
// particles with the same image and blend go to the device as one batch.
#pragma once

#include "particles/system.h"

namespace vendrel::particles {

void DrawSystem(const CParticleSystem& system);

}  // namespace vendrel::particles
