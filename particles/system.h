// A particle system: its particles, stored field by field in contiguous
// arrays, and the emitters, attractors, destroyers, deflectors and changers
// that act on them; one update step and the particle creation rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vendrel::particles {

struct RParticleType;

// Region shapes of emitters, destroyers and changers (ps_shape_*).
inline constexpr int kShapeRectangle = 0;
inline constexpr int kShapeEllipse = 1;
inline constexpr int kShapeDiamond = 2;
inline constexpr int kShapeLine = 3;
// Emitter distributions (ps_distr_*).
inline constexpr int kDistributionLinear = 0;
inline constexpr int kDistributionGaussian = 1;
// Attractor kinds (ps_force_*).
inline constexpr int kForceConstant = 0;
inline constexpr int kForceLinear = 1;
inline constexpr int kForceQuadratic = 2;
// Deflector kinds (ps_deflect_*).
inline constexpr int kDeflectVertical = 0;
inline constexpr int kDeflectHorizontal = 1;
// Changer kinds (ps_change_*).
inline constexpr int kChangeAll = 0;
inline constexpr int kChangeShape = 1;
inline constexpr int kChangeMotion = 2;

// rand(min, max, distribution): min when max is not above min; else a
// value in [min, max), uniform or (Gaussian) bell-shaped around the middle.
double RandomInRange(double min, double max, int distribution);

// The triangle wave the wiggles follow: between -1 and 1 with period [p]
// steps, shifted by [q] times the particle's wiggle seed.
double Wiggle(int32_t age, int32_t seed, int p, int q);

// One particle as a value (creation, changers, tests).
struct RParticle {
  int32_t type = 0;
  int32_t age = 0;
  int32_t life = 0;
  double x = 0, y = 0, x_previous = 0, y_previous = 0;
  double speed = 0, direction = 0, orientation = 0;
  int32_t color = 0;
  double alpha = 1;
  double size = 1;
  int32_t frame_start = 0;
  int32_t wiggle_seed = 0;
};

// The particles of a system, one array per field, in creation order. A
// particle that dies leaves a hole (alive 0) instead of moving the ones
// after it; the holes are squeezed out in one pass, keeping the order, once
// they outnumber the living. Loops run over every slot and skip the holes.
// The direction is kept as a unit vector (cos d, -sin d), so that moving
// needs no trigonometry.
struct ParticleArrays {
  std::vector<int32_t> type, age, life, color, frame_start, wiggle_seed;
  std::vector<double> x, y, x_previous, y_previous, speed, direction_x, direction_y, orientation,
      alpha, size;
  std::vector<uint8_t> alive;

  // Living particles.
  size_t Count() const { return live_; }
  // Slots, holes included.
  size_t Slots() const { return type.size(); }
  // No living particle lies before this slot, so loops start there.
  // Particles mostly die in the order they were made: the holes gather at
  // the front until they are squeezed out.
  size_t FirstLive() const { return first_live_; }
  // Moves FirstLive past the holes at the front.
  void SkipLeadingHoles() {
    while (first_live_ < alive.size() && !alive[first_live_]) ++first_live_;
  }
  void Append(const RParticle& particle);
  // Replaces the particle in slot [i] (which stays alive).
  void Set(size_t i, const RParticle& particle);
  void Kill(size_t i) {
    alive[i] = 0;
    --live_;
  }
  void SetDirection(size_t i, double degrees);
  // The direction in slot [i] in degrees in [0, 360): 0 to the right, 90 up.
  double Direction(size_t i) const;
  // Squeezes out the holes when they outnumber the living.
  void CompactIfSparse();
  // Squeezes out every hole now, keeping the order.
  void Compact();
  void Clear();

 private:
  size_t live_ = 0;
  size_t first_live_ = 0;  // no living particle before it
};

struct REmitter {
  bool in_use = false;
  int32_t stream_number = 0;
  double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
  int32_t distribution = kDistributionLinear;
  int32_t shape = kShapeRectangle;
  int32_t stream_type = 0;
};

struct RAttractor {
  bool in_use = false;
  double x = 0, y = 0;
  double force = 0, distance = 0;
  int32_t kind = kForceConstant;
  bool additive = true;
};

struct RDestroyer {
  bool in_use = false;
  double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
  int32_t shape = kShapeRectangle;
};

struct RDeflector {
  bool in_use = false;
  double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
  int32_t kind = kDeflectVertical;
  double friction = 0;
};

struct RChanger {
  bool in_use = false;
  double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
  int32_t shape = kShapeRectangle;
  int32_t type1 = -1, type2 = -1;
  int32_t kind = kChangeAll;
};

// A per-system table of emitters (or attractors...): ids are slots,
// creation reuses the first free slot, destroying frees it.
template <typename Item>
class SlotTable {
 public:
  int Create() {
    for (size_t i = 0; i < items_.size(); ++i) {
      if (!items_[i].in_use) {
        items_[i] = Item{};
        items_[i].in_use = true;
        return int(i);
      }
    }
    items_.emplace_back().in_use = true;
    return int(items_.size()) - 1;
  }
  Item* Find(int id) {
    return id >= 0 && size_t(id) < items_.size() && items_[size_t(id)].in_use
               ? &items_[size_t(id)]
               : nullptr;
  }
  bool Exists(int id) { return Find(id) != nullptr; }
  // Back to the settings of a new one.
  void Clear(int id) {
    if (Item* item = Find(id)) *item = Item{.in_use = true};
  }
  void Destroy(int id) {
    if (Item* item = Find(id)) item->in_use = false;
  }
  void DestroyAll() { items_.clear(); }
  bool AnyInUse() const {
    for (const Item& item : items_)
      if (item.in_use) return true;
    return false;
  }
  const std::vector<Item>& Items() const { return items_; }

 private:
  std::vector<Item> items_;
};

class CParticleSystem {
 public:
  ParticleArrays particles;
  SlotTable<REmitter> emitters;
  SlotTable<RAttractor> attractors;
  SlotTable<RDestroyer> destroyers;
  SlotTable<RDeflector> deflectors;
  SlotTable<RChanger> changers;
  bool draw_old_to_new = true;
  double depth = 0;
  double x = 0, y = 0;
  bool automatic_update = true;
  bool automatic_draw = true;

  // Everything back to the state of a new system.
  void Clear();

  // Appends [count] particles of type [type] at (x, y); nothing for a type
  // that does not exist.
  void CreateParticles(double x, double y, int type, int count);
  // The same, each new particle then taking [color].
  void CreateParticlesColor(double x, double y, int type, int32_t color, int count);
  // Creates particles of [type] in the emitter's region; [count] negative
  // means one particle with probability 1/|count|.
  void Burst(int emitter, int type, int count);
  // One step: age and spawn, move, deflectors, changers, destroyers,
  // looks, streams.
  void Update();

 private:
  void Deflect();
  void Change();
  void Destroy();
  void Stream();
  // Spawns [number] particles of [type] at (x, y) as the step and death
  // rules say (a negative number is a chance of one).
  void Spawn(int type, int number, double x, double y);
};

// A new particle of type [type] at (x, y), its random settings drawn.
RParticle MakeParticle(int type, double x, double y);
// A particle's colour for its current age (see CParticleSystem::Update).
int32_t ParticleColor(int type, int32_t age, int32_t life, int32_t current_color);
// A particle's alpha for its age: the type's three alphas over the life
// (the middle one for a particle without a life).
double ParticleAlpha(const RParticleType& type, int32_t age, int32_t life);

}  // namespace vendrel::particles
