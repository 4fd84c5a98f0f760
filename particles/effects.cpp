/*
 * Builds the ready-made effects. Each call resets one cached particle type for the effect's kind
 * and size (0..2) and emits particles into one of two effect systems, below (depth 100000) or
 * above (depth -100000). Systems and types are created on first use and kept in one static state;
 * any that game code destroyed are made again. Timings are set for 30 steps a second and scaled by
 * SpeedFactor.
 */
#include "particles/effects.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "interpreter/random.h"
#include "particles/systems.h"
#include "particles/types.h"
#include "runtime/game_state.h"

namespace vendrel::particles {
namespace {

enum Kind {
  kExplosion, kRing, kEllipse, kFirework, kSmoke, kSmokeUp, kStar, kSpark, kFlare, kCloud,
  kRain, kSnow
};
enum Shape {
  kPixel, kDisk, kSquare, kLine, kStarShape, kCircle, kRingShape, kSphere, kFlareShape,
  kSparkShape, kExplosionShape, kCloudShape, kSmokeShape, kSnowShape
};

// Ids of the two effect systems (-1 until made) and of the cached types, remembered until
// ForgetEffects resets them.
struct EffectState {
  int below = -1, above = -1;
  // One type per kind and size; the explosion's second type in an extra row.
  std::array<std::array<int, 3>, kEffectKinds + 1> types{};
  bool types_made = false;
};

EffectState& State() {
  static EffectState state;
  return state;
}

// The extra row past the kinds holds the explosion's second type, so the other rows are indexed by
// their Kind values.
constexpr int kExplosionSecond = kEffectKinds;

// Timings are made for 30 steps a second; faster games scale them by e.
double SpeedFactor() {
  const runtime::CRunRoom* room = runtime::CurrentRoom();
  const double room_speed = room != nullptr ? room->data.speed : 30;
  const double frame_rate = runtime::Game().fps;
  // Rooms or games at or below 30 steps a second keep the base timings (e = 1).
  if (room_speed <= 30 || frame_rate <= 30) return 1;
  // Room speed within 1.2 times the frame rate sets e, otherwise the frame rate does: room 60 at
  // 60 fps gives 0.5; room 60 at 40 fps (ratio 1.5) gives 30/40 = 0.75.
  if (room_speed / frame_rate < 1.2) return 30 / room_speed;
  return 30 / frame_rate;
}

int32_t Steps(double steps) { return int32_t(std::nearbyint(steps)); }

// The type of [kind] and [size], made again when game code destroyed it;
// cleared to the defaults for the caller to set up.
RParticleType& FreshType(int row, int size) {
  int& id = State().types[size_t(row)][size_t(size)];
  // An id that game code destroyed gets a fresh type, so the cached ids survive destroy calls.
  if (!TypeExists(id)) id = CreateType();
  RParticleType& type = *FindType(id);
  // Clearing on every use keeps settings from an earlier effect or from game code out of this one.
  type.Clear();
  return type;
}

void SetLife(RParticleType& t, double min, double max, double e) {
  // Dividing by e lengthens lives in steps for faster games: 15 steps at e = 0.5 become 30, the
  // same time in seconds.
  t.life_min = Steps(min / e);
  t.life_max = Steps(max / e);
}

void SetAlpha(RParticleType& t, double a1, double a2, double a3) {
  t.alpha[0] = a1;
  t.alpha[1] = a2;
  t.alpha[2] = a3;
}

void SetSize(RParticleType& t, double min, double max, double increment) {
  t.size_min = min;
  t.size_max = max;
  t.size_increment = increment;
}

// A point a random whole number of pixels from (x, y): offset + i with i
// below [spread] on each axis.
void Scatter(double x, double y, int offset, int spread, double& px, double& py) {
  // With offset -5 and spread 10 (small smoke), each coordinate lies from 5 pixels below to under
  // 5 pixels above the given point.
  px = x + offset + double(interp::RandomInteger(spread));
  py = y + offset + double(interp::RandomInteger(spread));
}

int SystemFor(bool above) {
  EffectState& state = State();
  int& id = above ? state.above : state.below;
  if (!SystemExists(id)) {
    id = CreateSystem();
    FindSystem(id)->depth = above ? -100000 : 100000;
  }
  return id;
}

void MakeTypesOnce() {
  EffectState& state = State();
  if (state.types_made) return;
  state.types_made = true;
  for (auto& row : state.types)
    for (int& id : row) id = CreateType();
}

}  // namespace

void CreateEffect(bool above, int kind, double x, double y, int size, int32_t color) {
  // Unknown kinds are ignored, and sizes outside 0..2 are clamped: size 5 draws as size 2.
  if (kind < 0 || kind >= kEffectKinds) return;
  size = std::clamp(size, 0, 2);
  MakeTypesOnce();
  CParticleSystem& system = *FindSystem(SystemFor(above));
  const double e = SpeedFactor();
  const runtime::CRunRoom* room = runtime::CurrentRoom();
  const double room_width = room != nullptr ? room->data.width : 0;
  const double room_height = room != nullptr ? room->data.height : 0;
  const int s = size;
  auto create = [&](int row, double px, double py, int count) {
    system.CreateParticlesColor(px, py, State().types[size_t(row)][size_t(s)], color, count);
  };

  switch (kind) {
    case kExplosion: {
      RParticleType& a = FreshType(kExplosion, s);
      a.shape = kExplosionShape;
      const double sizes[3] = {0.1, 0.3, 0.4}, growth_a[3] = {0.05, 0.1, 0.2};
      const double speeds[3] = {2, 4, 7}, slowing[3] = {-0.1, -0.18, -0.2};
      SetSize(a, sizes[s], sizes[s], growth_a[s] * e);
      a.speed_min = a.speed_max = speeds[s] * e;
      // A negative increment slows the puffs. Large ones start at 7 and lose 0.2 per step at e =
      // 1, which would take 35 steps, more than their 15 to 20 step life.
      a.speed_increment = slowing[s] * e;
      a.direction_max = 360;
      a.orientation_max = 360;
      SetAlpha(a, 0.6, 0.3, 0);
      const double life_a[3][2] = {{10, 15}, {12, 17}, {15, 20}};
      SetLife(a, life_a[s][0], life_a[s][1], e);
      RParticleType& b = FreshType(kExplosionSecond, s);
      b.shape = kExplosionShape;
      const double growth_b[3] = {0.1, 0.2, 0.4}, life_b[3] = {15, 17, 20};
      SetSize(b, sizes[s], sizes[s], growth_b[s] * e);
      b.orientation_max = 360;
      SetAlpha(b, 0.8, 0.4, 0);
      SetLife(b, life_b[s], life_b[s], e);
      create(kExplosion, x, y, 20);
      // The central puff of the second type gets color 0, not [color]. No speed is set for it.
      system.CreateParticlesColor(x, y, State().types[kExplosionSecond][size_t(s)], 0, 1);
      break;
    }
    case kRing:
    case kEllipse: {
      RParticleType& t = FreshType(kind, s);
      t.shape = kRingShape;
      const double ring_growth[3] = {0.15, 0.25, 0.4}, ellipse_growth[3] = {0.2, 0.35, 0.6};
      SetSize(t, 0, 0, (kind == kRing ? ring_growth : ellipse_growth)[s] * e);
      if (kind == kEllipse) t.y_scale = 0.5;
      SetAlpha(t, 1, 0.5, 0);
      const double life[3][2] = {{10, 12}, {13, 15}, {18, 20}};
      SetLife(t, life[s][0], life[s][1], e);
      create(kind, x, y, 1);
      break;
    }
    case kFirework: {
      RParticleType& t = FreshType(kind, s);
      t.shape = kFlareShape;
      SetSize(t, 0.1, 0.2, 0);
      const double top_speed[3] = {3, 6, 8}, gravity[3] = {0.1, 0.15, 0.17};
      t.speed_min = 0.5 * e;
      t.speed_max = top_speed[s] * e;
      t.direction_max = 360;
      t.gravity_amount = gravity[s] * e;
      t.gravity_direction = 270;
      SetAlpha(t, 1, 0.7, 0.4);
      const double life[3][2] = {{15, 25}, {20, 30}, {30, 40}};
      SetLife(t, life[s][0], life[s][1], e);
      const int counts[3] = {75, 150, 250};
      create(kind, x, y, counts[s]);
      break;
    }
    case kSmoke:
    case kSmokeUp: {
      RParticleType& t = FreshType(kind, s);
      t.shape = kExplosionShape;
      const double size_max[3] = {0.4, 0.7, 1.0}, size_min[3] = {0.2, 0.4, 0.4};
      SetSize(t, size_min[s], size_max[s], -0.01 * e);
      SetAlpha(t, 0.4, 0.2, 0);
      const double life[3] = {25, 30, 50};
      SetLife(t, life[s], life[s], e);
      if (kind == kSmokeUp) {
        const double speed_min[3] = {3, 5, 6};
        t.speed_min = speed_min[s] * e;
        t.speed_max = (speed_min[s] + 1) * e;
        t.direction_min = t.direction_max = 90;
      }
      // Each puff is scattered separately; large smoke places 16 puffs over a 60-pixel square that
      // starts 30 pixels before x and y.
      const int counts[3] = {6, 11, 16}, offsets[3] = {-5, -15, -30}, spreads[3] = {10, 30, 60};
      for (int i = 0; i < counts[s]; ++i) {
        double px, py;
        Scatter(x, y, offsets[s], spreads[s], px, py);
        create(kind, px, py, 1);
      }
      break;
    }
    case kStar:
    case kSpark:
    case kFlare: {
      RParticleType& t = FreshType(kind, s);
      t.shape = kind == kStar ? kStarShape : kind == kSpark ? kSparkShape : kFlareShape;
      // The small size's range is 0.4 to 0.3, which the random rule reads as 0.4.
      const double size_min[3] = {0.4, 0.75, 1.2}, size_max[3] = {0.3, 0.75, 1.2};
      const double shrink[3] = {-0.02, -0.03, -0.04}, life[3] = {20, 25, 30};
      SetSize(t, size_min[s], size_max[s], shrink[s] * e);
      t.orientation_max = 360;
      SetLife(t, life[s], life[s], e);
      create(kind, x, y, 1);
      break;
    }
    case kCloud: {
      RParticleType& t = FreshType(kind, s);
      t.shape = kExplosionShape;
      const double sizes[3] = {2, 4, 8};
      SetSize(t, sizes[s], sizes[s], 0);
      t.y_scale = 0.5;
      SetAlpha(t, 0, 0.3, 0);
      SetLife(t, 100, 100, e);
      create(kind, x, y, 1);
      break;
    }
    case kRain:
    case kSnow: {
      RParticleType& t = FreshType(kind, s);
      if (kind == kRain) {
        t.shape = kLine;
        SetSize(t, 0.2, 0.3, 0);
        t.speed_min = t.speed_max = 7 * e;
        t.direction_min = t.direction_max = 260;
        t.orientation_relative = true;
        SetAlpha(t, 0.4, 0.4, 0.4);
        SetLife(t, 150, 150, e);
      } else {
        t.shape = kSnowShape;
        SetSize(t, 0.1, 0.25, 0);
        t.speed_min = 2.5 * e;
        t.speed_max = 3 * e;
        t.direction_min = 240;
        t.direction_max = 300;
        t.direction_wiggle = 20;
        t.orientation_max = 360;
        SetAlpha(t, 0.6, 0.6, 0.6);
        // Snow's life follows the room height: 480 pixels give 240 steps at e = 1 and 480 at e =
        // 0.5. Without a room it is 0.
        t.life_min = t.life_max = Steps(room_height / 2 / e);
      }
      const int rain_counts[3] = {2, 5, 9}, snow_counts[3] = {1, 3, 7};
      const int count = (kind == kRain ? rain_counts : snow_counts)[s];
      const double shift = kind == kRain ? 0 : -60;
      for (int i = 0; i < count; ++i) {
        // Drops and flakes start across 1.2 room widths, with snow shifted 60 pixels toward lower
        // x, at y from -30 to -11.
        const double px = interp::RandomUnit() * 1.2 * room_width + shift;
        const double py = double(interp::RandomInteger(20)) - 30;
        create(kind, px, py, 1);
      }
      break;
    }
    default:
      break;
  }
}

void ClearEffects() {
  // Only the particles are cleared; the systems and cached types stay for later effects.
  for (int id : {State().below, State().above})
    if (CParticleSystem* system = FindSystem(id)) system->particles.Clear();
}

// Resetting forgets the ids without destroying anything, so the next effect makes new systems and,
// since types_made is false again, a new set of types.
void ForgetEffects() { State() = EffectState{}; }

}  // namespace vendrel::particles
