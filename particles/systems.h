// The table of particle systems, what the game loop and the room drawer
// ask of it (the automatic update and drawing at the systems' depths), and
// the installation of those entries.
#pragma once

#include "particles/system.h"

namespace vendrel::particles {

// Room drawing's marker for "no particle system left to draw".
inline constexpr double kNoDepth = -1000000000.0;

// Creates a system in the first free slot (else a new one); its id.
int CreateSystem();
bool SystemExists(int id);
// The system in use with [id], or nullptr.
CParticleSystem* FindSystem(int id);
void DestroySystem(int id);
// Destroys every system (between games; tests).
void DestroyAllSystems();

// One update of every system whose automatic update is on (once per step).
void UpdateAutomaticSystems();
// The greatest depth of the automatically drawn systems, or kNoDepth.
double HighestAutomaticDepth();
// The greatest depth of an automatically drawn system below [depth], or
// kNoDepth.
double NextLowerAutomaticDepth(double depth);
// Draws the automatically drawn systems whose depth is within 0.01 of
// [depth].
void DrawAutomaticSystemsAt(double depth);

// Installs the particle entries of the game loop's hooks and the room
// drawer's particle layers.
void InstallParticleHooks();

}  // namespace vendrel::particles
