/*
 * Keeps each particle system's particles as parallel arrays, one vector per field plus an alive
 * flag, and runs them step by step. MakeParticle fills a new particle from its type's random
 * ranges, and CreateParticles, Burst and Spawn append such particles. Update ages them and spawns
 * step and death particles, then moves them by speed, turning, gravity, attractors and wiggle. It
 * then applies deflectors, changers and destroyers, sets colour and alpha, compacts the arrays
 * when most slots are dead, and finally runs emitter streams. Directions are stored as unit
 * vectors with y negated, because y grows downwards while angles count counter-clockwise.
 */
#include "particles/system.h"

#include <cmath>
#include <numbers>

#include "graphics/color.h"
#include "interpreter/random.h"
#include "particles/types.h"

namespace vendrel::particles {
namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// A colour setting as a whole game colour, rounded halves to even and kept
// within 32 bits.
int64_t ColorValue(double color) {
  // The negated test also catches NaN and infinities, which become 0.
  if (!(std::abs(color) < 2147483648.0)) return 0;
  return int64_t(std::nearbyint(color));
}

int32_t RoundToInt(double value) {
  // Out-of-range values saturate: 3e9 gives INT32_MAX and -3e9 gives INT32_MIN.
  if (!(std::abs(value) < 2147483647.0)) return value > 0 ? INT32_MAX : INT32_MIN;
  return int32_t(std::nearbyint(value));
}

// The chance rule of spawns and bursts: a negative [count] becomes 1 when
// a random integer below |count| is 0, else 0.
int ResolveChance(int count) {
  if (count >= 0) return count;
  // The count goes through int64 so that negating INT32_MIN cannot overflow; -4 yields one
  // particle only when the draw below 4 is 0.
  return interp::RandomInteger(-int64_t(count)) == 0 ? 1 : 0;
}

// Whether (x, y) lies in the shape within the region (bounds inclusive).
bool InsideShape(double x, double y, double x_min, double x_max, double y_min, double y_max,
                 int shape) {
  if (x < x_min || x > x_max || y < y_min || y > y_max) return false;
  // Rectangles and every other shape cover the whole box.
  if (shape != kShapeEllipse && shape != kShapeDiamond) return true;
  // Offsets are scaled so the box edges lie at -1 and 1. In a box from 0 to 10, the point (8, 8)
  // gives 0.6 and 0.6: inside the ellipse (0.72) but outside the diamond (1.2).
  const double half_width = (x_max - x_min) / 2, half_height = (y_max - y_min) / 2;
  const double dx = (x - (x_min + half_width)) / half_width;
  const double dy = (y - (y_min + half_height)) / half_height;
  if (shape == kShapeEllipse) return dx * dx + dy * dy <= 1;
  return std::abs(dx) + std::abs(dy) <= 1;
}

template <typename Region>
bool ProperRegion(const Region& region) {
  // Regions whose min is not below their max are skipped, which also keeps InsideShape from
  // dividing by a zero half width.
  return region.x_min < region.x_max && region.y_min < region.y_max;
}

// The angle of a velocity in degrees in [0, 360): 0 to the right, 90 up
// (y grows downwards); 0 at rest.
double DirectionOf(double vx, double vy) {
  if (vx == 0 && vy == 0) return 0;
  // y is negated for the screen: a velocity (0, -1), straight up, gives atan2(1, 0), which is 90.
  double direction = std::atan2(-vy, vx) / kRadiansPerDegree;
  if (direction < 0) direction += 360;
  // Adding 360 to a tiny negative angle can round to exactly 360, so it is wrapped once more.
  if (direction >= 360) direction -= 360;
  return direction;
}

}  // namespace

double RandomInRange(double min, double max, int distribution) {
  // Equal, reversed or NaN bounds all return min.
  if (!(max > min)) return min;
  if (distribution != kDistributionGaussian) return min + (max - min) * interp::RandomUnit();
  // Rejection sampling: d is uniform in [-3, 3) and kept with probability exp(-d²/2), giving a
  // normal spread cut at three standard deviations. It is then mapped so that d = 0 lands in the
  // middle, e.g. 3 for the range 0..6.
  double d;
  do {
    d = (interp::RandomUnit() - 0.5) * 6;
  } while (!(interp::RandomUnit() < std::exp(-d * d / 2)));
  return min + (max - min) * (d + 3) / 6;
}

double Wiggle(int32_t age, int32_t seed, int p, int q) {
  // A triangle wave of period p with peaks at ±1, shifted per particle by q times the seed. With p
  // = 20, phase 0 gives -1, 5 gives 0, 10 gives 1 and 15 gives 0. The int64 keeps q times the seed
  // from overflowing.
  const int64_t phase = (int64_t(age) + int64_t(q) * seed) % p;
  const double h = double(phase) / (p / 4.0);
  return (h > 2 ? 4 - h : h) - 1;
}

// Particle arrays ------------------------------------------------------------

void ParticleArrays::Append(const RParticle& p) {
  // Every field vector grows by one here, so all stay the same length and index i names the same
  // particle in each.
  type.push_back(p.type);
  age.push_back(p.age);
  life.push_back(p.life);
  color.push_back(p.color);
  frame_start.push_back(p.frame_start);
  wiggle_seed.push_back(p.wiggle_seed);
  x.push_back(p.x);
  y.push_back(p.y);
  x_previous.push_back(p.x_previous);
  y_previous.push_back(p.y_previous);
  speed.push_back(p.speed);
  // Placeholders come first so SetDirection can write index size-1 of both direction vectors; type
  // was pushed earlier, so size-1 is the new slot.
  direction_x.push_back(0);
  direction_y.push_back(0);
  SetDirection(type.size() - 1, p.direction);
  orientation.push_back(p.orientation);
  alpha.push_back(p.alpha);
  size.push_back(p.size);
  alive.push_back(1);
  ++live_;
}

// Overwrites every field of a slot but leaves its alive flag and the live count alone; Change uses
// it on a live particle.
void ParticleArrays::Set(size_t i, const RParticle& p) {
  type[i] = p.type;
  age[i] = p.age;
  life[i] = p.life;
  color[i] = p.color;
  frame_start[i] = p.frame_start;
  wiggle_seed[i] = p.wiggle_seed;
  x[i] = p.x;
  y[i] = p.y;
  x_previous[i] = p.x_previous;
  y_previous[i] = p.y_previous;
  speed[i] = p.speed;
  SetDirection(i, p.direction);
  orientation[i] = p.orientation;
  alpha[i] = p.alpha;
  size[i] = p.size;
}

// 90 degrees gives (0, -1), moving up the screen; Update rotates and rescales this vector rather
// than storing an angle.
void ParticleArrays::SetDirection(size_t i, double degrees) {
  direction_x[i] = std::cos(degrees * kRadiansPerDegree);
  direction_y[i] = -std::sin(degrees * kRadiansPerDegree);
}

double ParticleArrays::Direction(size_t i) const {
  // Read back through DirectionOf, so a direction set as 450 returns in [0, 360) as 90, up to
  // rounding.
  return DirectionOf(direction_x[i], direction_y[i]);
}

namespace {

// Moves the entries of [field] whose particle is alive to the front, in
// order, run by run, and drops the rest.
template <typename T>
void KeepAlive(std::vector<T>& field, const std::vector<uint8_t>& alive, size_t kept) {
  // Two cursors walk the flags: skip a dead run, measure the next live run, copy it down to [to].
  // Since to never passes from, a forward copy moves overlapping runs correctly. Flags 1,0,1,1
  // move entries 2..3 to 1..2, and the vector is cut to 3. [kept] must equal the number of set
  // flags.
  size_t to = 0, from = 0;
  const size_t n = field.size();
  while (from < n) {
    while (from < n && !alive[from]) ++from;
    size_t run = from;
    while (run < n && alive[run]) ++run;
    if (to != from) std::copy(field.begin() + ptrdiff_t(from), field.begin() + ptrdiff_t(run),
                              field.begin() + ptrdiff_t(to));
    to += run - from;
    from = run;
  }
  field.resize(kept);
}

}  // namespace

void ParticleArrays::CompactIfSparse() {
  // Compacts once dead slots outnumber live ones: 10 slots with 4 live are compacted, with 5 live
  // they are not.
  if (Slots() - live_ > live_) Compact();
}

void ParticleArrays::Compact() {
  if (live_ == Slots()) return;
  // Every field is compacted against the same alive flags before those flags are rebuilt at the
  // end, all set; rebuilding them earlier would mismatch the fields.
  KeepAlive(type, alive, live_);
  KeepAlive(age, alive, live_);
  KeepAlive(life, alive, live_);
  KeepAlive(color, alive, live_);
  KeepAlive(frame_start, alive, live_);
  KeepAlive(wiggle_seed, alive, live_);
  KeepAlive(x, alive, live_);
  KeepAlive(y, alive, live_);
  KeepAlive(x_previous, alive, live_);
  KeepAlive(y_previous, alive, live_);
  KeepAlive(speed, alive, live_);
  KeepAlive(direction_x, alive, live_);
  KeepAlive(direction_y, alive, live_);
  KeepAlive(orientation, alive, live_);
  KeepAlive(alpha, alive, live_);
  KeepAlive(size, alive, live_);
  alive.assign(live_, 1);
  // No holes remain, so scanning can start at slot 0.
  first_live_ = 0;
}

void ParticleArrays::Clear() { *this = ParticleArrays{}; }

// Creation ---------------------------------------------------------------------

int32_t ParticleColor(int type, int32_t age, int32_t life, int32_t current_color) {
  const RParticleType& t = TypeSettings(type);
  const double* c = t.color;
  // At creation (age 0), or with no positive life, the starting colour is chosen per kind; later,
  // only the two- and three-colour kinds change it.
  if (age == 0 || life <= 0) {
    switch (t.color_kind) {
      case kColorOne:
      case kColorTwo:
      case kColorThree:
        return int32_t(ColorValue(c[0]));
      case kColorRgb: {
        // Each channel is drawn uniformly from its own min/max pair and rounded before the colour
        // is built.
        const double red = std::nearbyint(RandomInRange(c[0], c[1], kDistributionLinear));
        const double green = std::nearbyint(RandomInRange(c[2], c[3], kDistributionLinear));
        const double blue = std::nearbyint(RandomInRange(c[4], c[5], kDistributionLinear));
        return int32_t(ColorValue(graphics::MakeColorRgb(red, green, blue)));
      }
      case kColorHsv: {
        const double hue = RandomInRange(c[0], c[1], kDistributionLinear);
        const double saturation = RandomInRange(c[2], c[3], kDistributionLinear);
        const double value = RandomInRange(c[4], c[5], kDistributionLinear);
        return graphics::MakeColorHsv(hue, saturation, value);
      }
      case kColorMix:
        return graphics::MergeColor(ColorValue(c[0]), ColorValue(c[1]), interp::RandomUnit());
      default:
        // Unknown kinds keep the colour passed in; MakeParticle passes 0.
        return current_color;
    }
  }
  if (t.color_kind == kColorTwo)
    return graphics::MergeColor(ColorValue(c[0]), ColorValue(c[1]),
                                std::min(double(age) / life, 1.0));
  if (t.color_kind == kColorThree) {
    // e runs from 0 to 2 over the life. The first half blends colour 0 into 1 and the second
    // blends 1 into 2, so age 15 of life 20 gives e = 1.5, halfway from colour 1 to colour 2.
    const double e = std::min(2.0 * age / life, 2.0);
    return e >= 1 ? graphics::MergeColor(ColorValue(c[1]), ColorValue(c[2]), e - 1)
                  : graphics::MergeColor(ColorValue(c[0]), ColorValue(c[1]), e);
  }
  return current_color;
}

double ParticleAlpha(const RParticleType& type, int32_t age, int32_t life) {
  // The same two-stage scheme applies to alpha, and no positive life means e = 1, the middle
  // alpha. Age 3 of life 10 gives e = 0.6: 0.4 of alpha[0] plus 0.6 of alpha[1].
  const double e = life > 0 ? 2.0 * age / life : 1.0;
  return e >= 1 ? (2 - e) * type.alpha[1] + (e - 1) * type.alpha[2]
                : (1 - e) * type.alpha[0] + e * type.alpha[1];
}

RParticle MakeParticle(int type, double x, double y) {
  const RParticleType& t = TypeSettings(type);
  RParticle p;
  p.type = type;
  p.x = p.x_previous = x;
  p.y = p.y_previous = y;
  p.speed = RandomInRange(t.speed_min, t.speed_max, kDistributionLinear);
  p.direction = RandomInRange(t.direction_min, t.direction_max, kDistributionLinear);
  p.orientation = RandomInRange(t.orientation_min, t.orientation_max, kDistributionLinear);
  // Life is rounded with saturation, so huge ranges cannot overflow the int32.
  p.life = RoundToInt(RandomInRange(t.life_min, t.life_max, kDistributionLinear));
  p.age = 0;
  p.color = ParticleColor(type, 0, p.life, 0);
  // alpha[0] matches what ParticleAlpha gives at age 0.
  p.alpha = t.alpha[0];
  p.size = RandomInRange(t.size_min, t.size_max, kDistributionLinear);
  p.frame_start = t.random_start ? int32_t(interp::RandomInteger(10000)) : 0;
  // A per-particle seed keeps the wiggles of particles made together out of step.
  p.wiggle_seed = int32_t(interp::RandomInteger(100000));
  return p;
}

// System ---------------------------------------------------------------------------

void CParticleSystem::Clear() { *this = CParticleSystem{}; }

void CParticleSystem::CreateParticles(double px, double py, int type, int count) {
  // Unknown types, and counts of 0 or less, make nothing.
  if (!TypeExists(type)) return;
  for (int i = 0; i < count; ++i) particles.Append(MakeParticle(type, px, py));
}

void CParticleSystem::CreateParticlesColor(double px, double py, int type, int32_t color,
                                           int count) {
  if (!TypeExists(type)) return;
  for (int i = 0; i < count; ++i) {
    RParticle p = MakeParticle(type, px, py);
    // MakeParticle still draws its own colour first, consuming the same random numbers as an
    // ordinary creation, before that colour is overwritten.
    p.color = color;
    particles.Append(p);
  }
}

void CParticleSystem::Burst(int emitter_id, int type, int count) {
  const REmitter* emitter = emitters.Find(emitter_id);
  if (emitter == nullptr || !TypeExists(type)) return;
  // Counts below zero become a chance of one particle.
  count = ResolveChance(count);
  const double width = emitter->x_max - emitter->x_min;
  const double height = emitter->y_max - emitter->y_min;
  for (int i = 0; i < count; ++i) {
    double b, c;
    // b and c are positions across the region in [0, 1]. The loop redraws until the point fits the
    // shape: within 0.5 of the centre for an ellipse, |e| + |f| at most 0.5 for a diamond, and the
    // first draw for anything else.
    for (;;) {
      b = RandomInRange(0, 1, emitter->distribution);
      c = RandomInRange(0, 1, emitter->distribution);
      const double e = b - 0.5, f = c - 0.5;
      if (emitter->shape == kShapeEllipse && e * e + f * f > 0.25) continue;
      if (emitter->shape == kShapeDiamond && std::abs(e) + std::abs(f) > 0.5) continue;
      break;
    }
    // A line emitter uses b for both axes, placing particles on the diagonal from (x_min, y_min)
    // to (x_max, y_max).
    if (emitter->shape == kShapeLine) c = b;
    particles.Append(MakeParticle(type, emitter->x_min + b * width, emitter->y_min + c * height));
  }
}

void CParticleSystem::Spawn(int type, int number, double px, double py) {
  // Used for step and death particles; an unknown type makes nothing.
  CreateParticles(px, py, type, ResolveChance(number));
}

namespace {

// What an update needs of each type, worked out once per update rather
// than per particle.
struct TypeStep {
  // Points into Types(), so a TypeStep is only used within the Update that built it.
  const RParticleType* type;
  double gravity_x, gravity_y;  // the gravity vector
  double turn_cos, turn_sin;    // the direction increment as a rotation
  bool turns;
};

// The static vector is refilled on every Update, so type changes made between updates take effect
// without a new allocation each time.
const std::vector<TypeStep>& PrepareTypeSteps() {
  static std::vector<TypeStep> steps;
  const std::vector<RParticleType>& types = Types();
  steps.resize(types.size());
  for (size_t i = 0; i < types.size(); ++i) {
    const RParticleType& t = types[i];
    const double gravity = t.gravity_direction * kRadiansPerDegree;
    const double turn = t.direction_increment * kRadiansPerDegree;
    // The gravity y is negated for the screen: amount 0.5 at 270 degrees gives (0, 0.5),
    // downwards.
    steps[i] = {&t, t.gravity_amount * std::cos(gravity), -t.gravity_amount * std::sin(gravity),
                std::cos(turn), std::sin(turn), t.direction_increment != 0};
  }
  return steps;
}

const TypeStep& StepOf(const std::vector<TypeStep>& steps, int32_t type) {
  static const RParticleType kDefaults;
  static const TypeStep kDefaultStep{&kDefaults, 0, 0, 1, 0, false};
  // The unsigned compare also sends negative types to the defaults, whose step neither pulls nor
  // turns.
  return uint32_t(type) < steps.size() ? steps[size_t(type)] : kDefaultStep;
}

}  // namespace

void CParticleSystem::Update() {
  ParticleArrays& p = particles;
  const std::vector<TypeStep>& steps = PrepareTypeSteps();
  // Deflectors, changers and destroyers all need a second pass after motion; when there are none,
  // looks are done in the main loop.
  const bool regions = deflectors.AnyInUse() || changers.AnyInUse() || destroyers.AnyInUse();
  const bool attracted = attractors.AnyInUse();
  const std::vector<RAttractor>& pulls = attractors.Items();

  // Age and spawn (step and death particles are not aged this step).
  auto age_and_spawn = [&](size_t i, const RParticleType& t) {
    // A particle dies in the step in which its age reaches its life, so lives of 0 and 1 both end
    // at the first Update. Death particles appear at its last position.
    p.age[i] += 1;
    if (p.age[i] >= p.life[i]) {
      p.Kill(i);
      if (t.death_number != 0) Spawn(t.death_type, t.death_number, p.x[i], p.y[i]);
      return false;
    }
    if (t.step_number != 0) Spawn(t.step_type, t.step_number, p.x[i], p.y[i]);
    return true;
  };

  auto move = [&](size_t i, const TypeStep& step) {
    const RParticleType& t = *step.type;
    p.x_previous[i] = p.x[i];
    p.y_previous[i] = p.y[i];
    // The speed increment applies first, and speed is kept at 0 or above.
    double speed = p.speed[i] + t.speed_increment;
    if (speed < 0) speed = 0;
    double ux = p.direction_x[i], uy = p.direction_y[i];
    // Rotating the unit vector keeps it unit length: from (1, 0), an increment of 90 gives (0,
    // -1), which is direction 90.
    if (step.turns) {
      const double turned_x = ux * step.turn_cos + uy * step.turn_sin;
      uy = uy * step.turn_cos - ux * step.turn_sin;
      ux = turned_x;
    }
    p.orientation[i] += t.orientation_increment;
    double offset_x = 0, offset_y = 0;
    // Only with gravity or an attractor is the vector rebuilt from a velocity, so plain motion
    // keeps the exact stored direction.
    if (t.gravity_amount != 0 || attracted) {
      double vx = speed * ux + step.gravity_x;
      double vy = speed * uy + step.gravity_y;
      for (const RAttractor& a : pulls) {
        if (!a.in_use || a.force == 0 || a.distance == 0) continue;
        const double dx = a.x - p.x[i], dy = a.y - p.y[i];
        const double d = std::sqrt(dx * dx + dy * dy);
        // Beyond the reach, or exactly on the attractor, there is no pull; d = 0 would divide by
        // zero.
        if (d == 0 || d > a.distance) continue;
        // dx * force / d has length force and points at the attractor. With force 2, distance 100
        // and d = 50, the linear kind scales it to 1 and the quadratic kind to 0.5.
        double pull = a.force / d;
        if (a.kind == kForceLinear) pull *= (a.distance - d) / a.distance;
        if (a.kind == kForceQuadratic) {
          const double falloff = (a.distance - d) / a.distance;
          pull *= falloff * falloff;
        }
        // Additive pulls go into the velocity the particle keeps; others only shift this step's
        // position.
        if (a.additive) {
          vx += dx * pull;
          vy += dy * pull;
        } else {
          offset_x += dx * pull;
          offset_y += dy * pull;
        }
      }
      // Gravity and pulls accumulate into speed and direction from step to step.
      speed = std::sqrt(vx * vx + vy * vy);
      // At rest the direction becomes 0 (to the right).
      ux = speed > 0 ? vx / speed : 1;
      uy = speed > 0 ? vy / speed : 0;
    }
    p.speed[i] = speed;
    p.direction_x[i] = ux;
    p.direction_y[i] = uy;
    double step_x = speed * ux, step_y = speed * uy;
    if (t.speed_wiggle != 0 || t.direction_wiggle != 0) {
      // The wiggles move the particle off its course without changing it.
      const double length = speed + t.speed_wiggle * Wiggle(p.age[i], p.wiggle_seed[i], 20, 4);
      const double heading = (DirectionOf(ux, uy) +
                              t.direction_wiggle * Wiggle(p.age[i], p.wiggle_seed[i], 24, 3)) *
                             kRadiansPerDegree;
      step_x = length * std::cos(heading);
      step_y = -length * std::sin(heading);
    }
    // Non-additive attractor offsets are added after the step.
    p.x[i] += step_x + offset_x;
    p.y[i] += step_y + offset_y;
  };

  // Past its first step a particle with a life has the colour and alpha of
  // its type, age and life alone; particles made together share all three
  // and lie side by side, so the last colour and alpha worked out are kept
  // for the next particle that matches.
  struct Looks {
    // Cache key and result of the last colour and alpha worked out.
    int32_t type = -1, age = 0, life = 0;
    int32_t color = 0;
    double alpha = 0;
  } last;
  auto looks = [&](size_t i, const RParticleType& t) {
    p.size[i] += t.size_increment;
    if (p.size[i] < 0) p.size[i] = 0;
    const int32_t type = p.type[i], age = p.age[i], life = p.life[i];
    // Particles spawned in this pass still have age 0 and take this path, as do those without a
    // positive life; their colour may be random, so it is not cached.
    if (age == 0 || life <= 0) {
      p.color[i] = ParticleColor(type, age, life, p.color[i]);
      p.alpha[i] = ParticleAlpha(t, age, life);
      return;
    }
    if (type != last.type || age != last.age || life != last.life)
      last = {type, age, life, ParticleColor(type, age, life, 0), ParticleAlpha(t, age, life)};
    // Only these kinds change the colour over the life.
    if (t.color_kind == kColorTwo || t.color_kind == kColorThree) p.color[i] = last.color;
    p.alpha[i] = last.alpha;
  };

  // Each particle's age, motion and looks depend on it alone, so without
  // region items one pass does all three; spawned particles, appended
  // behind, get their motion and looks in the same pass.
  const size_t present = p.Slots();
  // Slots() is read on each turn, so particles appended by spawns are reached in the same pass;
  // present marks where the old ones end, so new ones are moved but not aged.
  for (size_t i = p.FirstLive(); i < p.Slots(); ++i) {
    if (!p.alive[i]) continue;
    const TypeStep& step = StepOf(steps, p.type[i]);
    if (i < present && !age_and_spawn(i, *step.type)) continue;
    move(i, step);
    // With region items, looks wait until after them, since a changer can give a particle a new
    // type.
    if (!regions) looks(i, *step.type);
  }
  if (regions) {
    // The order is deflect, change, destroy, all acting on positions already moved this step.
    if (deflectors.AnyInUse()) Deflect();
    if (changers.AnyInUse()) Change();
    if (destroyers.AnyInUse()) Destroy();
    for (size_t i = p.FirstLive(); i < p.Slots(); ++i)
      if (p.alive[i]) looks(i, *StepOf(steps, p.type[i]).type);
  }
  p.SkipLeadingHoles();
  // Compaction comes before streaming, so stream particles are appended behind the live ones.
  p.CompactIfSparse();
  // Streamed particles are neither aged nor moved until the next Update.
  Stream();
}

void CParticleSystem::Deflect() {
  ParticleArrays& p = particles;
  for (const RDeflector& d : deflectors.Items()) {
    // Deflectors use the plain rectangle, bounds inclusive, with no shape.
    if (!d.in_use || !ProperRegion(d)) continue;
    for (size_t i = 0; i < p.Slots(); ++i) {
      if (!p.alive[i] || p.x[i] < d.x_min || p.x[i] > d.x_max || p.y[i] < d.y_min ||
          p.y[i] > d.y_max)
        continue;
      if (d.kind == kDeflectHorizontal) {
        // direction 180 - d
        p.direction_x[i] = -p.direction_x[i];
        // The position is mirrored about the previous one: a previous x of 10 and a current x of
        // 12 give 8.
        p.x[i] = 2 * p.x_previous[i] - p.x[i];
      } else {
        // direction 360 - d
        p.direction_y[i] = -p.direction_y[i];
        p.y[i] = 2 * p.y_previous[i] - p.y[i];
      }
      p.speed[i] -= d.friction;
      if (p.speed[i] < 0) p.speed[i] = 0;
    }
  }
}

void CParticleSystem::Change() {
  ParticleArrays& p = particles;
  for (const RChanger& c : changers.Items()) {
    if (!c.in_use || !ProperRegion(c) || !TypeExists(c.type2)) continue;
    if (c.kind != kChangeAll && c.kind != kChangeShape && c.kind != kChangeMotion) continue;
    for (size_t i = 0; i < p.Slots(); ++i) {
      if (!p.alive[i] || p.type[i] != c.type1 ||
          !InsideShape(p.x[i], p.y[i], c.x_min, c.x_max, c.y_min, c.y_max, c.shape))
        continue;
      // A fresh particle is drawn even for the partial kinds, consuming random numbers, and only
      // some of its fields are copied.
      const RParticle fresh = MakeParticle(c.type2, p.x[i], p.y[i]);
      if (c.kind == kChangeAll) {
        // The all kind replaces everything, age and life included, restarting the particle as
        // type2.
        p.Set(i, fresh);
        continue;
      }
      // The shape and motion kinds keep age, life, position and wiggle seed.
      p.type[i] = c.type2;
      if (c.kind == kChangeShape) {
        p.orientation[i] = fresh.orientation;
        p.color[i] = fresh.color;
        p.alpha[i] = fresh.alpha;
        p.size[i] = fresh.size;
        p.frame_start[i] = fresh.frame_start;
      } else {
        p.speed[i] = fresh.speed;
        p.SetDirection(i, fresh.direction);
      }
    }
  }
}

void CParticleSystem::Destroy() {
  ParticleArrays& p = particles;
  for (const RDestroyer& d : destroyers.Items()) {
    if (!d.in_use || !ProperRegion(d)) continue;
    for (size_t i = 0; i < p.Slots(); ++i) {
      // Killed without death particles.
      if (p.alive[i] && InsideShape(p.x[i], p.y[i], d.x_min, d.x_max, d.y_min, d.y_max, d.shape))
        p.Kill(i);
    }
  }
}

void CParticleSystem::Stream() {
  const std::vector<REmitter>& list = emitters.Items();
  for (size_t i = 0; i < list.size(); ++i) {
    // The table index is passed as the emitter id; a negative stream_number gives a chance of one
    // particle each step.
    if (list[i].in_use && list[i].stream_number != 0)
      Burst(int(i), list[i].stream_type, list[i].stream_number);
  }
}

}  // namespace vendrel::particles
