// Particle types: the settings that every particle of a type follows, in
// one table shared by all particle systems. Ids are slots of that table; a
// destroyed slot goes back to the default settings and is reused by the
// next type made. The table only grows, so the type index a particle
// carries always names a slot (possibly a free one with the defaults).
#pragma once

#include <cstdint>
#include <vector>

namespace vendrel::particles {

// Built-in shapes (pt_shape_*).
inline constexpr int kShapeCount = 14;

// Colour kinds.
inline constexpr int kColorOne = 0;
inline constexpr int kColorTwo = 1;
inline constexpr int kColorThree = 2;
inline constexpr int kColorRgb = 3;
inline constexpr int kColorHsv = 4;
inline constexpr int kColorMix = 5;

struct RParticleType {
  int32_t sprite = -1;
  bool animate = true, stretch = false, random_start = false;
  int32_t shape = 0;
  double size_min = 1, size_max = 1, size_increment = 0, size_wiggle = 0;
  double x_scale = 1, y_scale = 1;
  int32_t life_min = 100, life_max = 100;
  int32_t step_type = 0, step_number = 0;
  int32_t death_type = 0, death_number = 0;
  double speed_min = 0, speed_max = 0, speed_increment = 0, speed_wiggle = 0;
  double direction_min = 0, direction_max = 0, direction_increment = 0, direction_wiggle = 0;
  double gravity_amount = 0, gravity_direction = 270;
  double orientation_min = 0, orientation_max = 0, orientation_increment = 0,
         orientation_wiggle = 0;
  bool orientation_relative = false;
  int32_t color_kind = kColorOne;
  // c1, c2, c3, or the channel ranges (min, max) x 3 of the RGB and HSV kinds.
  double color[6] = {16777215, 16777215, 16777215, 0, 0, 0};
  double alpha[3] = {1, 1, 1};
  // Not part of the defaults: clearing or destroying a type keeps it.
  bool additive = false;

  // Every setting but the blend back to the default.
  void Clear();
};

// The type table. Types() holds every slot, free ones included.
const std::vector<RParticleType>& Types();
// Creates a type in the first free slot (else a new one); its id.
int CreateType();
bool TypeExists(int id);
// The type in use with [id], or nullptr.
RParticleType* FindType(int id);
// The settings a particle of type [id] follows: the slot's, in use or not.
const RParticleType& TypeSettings(int id);
// Resets the settings and frees the slot.
void DestroyType(int id);
// Empties the table (a new run; tests).
void DestroyAllTypes();

}  // namespace vendrel::particles
