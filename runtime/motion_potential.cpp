#include "runtime/motion_potential.h"

#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>
#include <vector>

#include "interpreter/function_families.h"
#include "runtime/collision.h"
#include "runtime/motion.h"

namespace vendrel::runtime {

namespace {

using resources::RPathPoint;

constexpr double kRouteSpeed = 100.0;
// A route search gives up after this many points: a tiny step over a long
// way, or a huge length factor while circling an obstacle, would otherwise
// run (and grow the path) practically without end.
constexpr size_t kMaxRoutePoints = 1000000;

double Distance(double x1, double y1, double x2, double y2) {
  return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

// Whether [instance] placed at (x, y) meets none of the obstacles.
bool FreeAt(CInstance& instance, double x, double y, const Obstacles& obstacles) {
  if (obstacles.obj == kAllInstances)
    return obstacles.avoid_all ? PlaceEmpty(instance, x, y) : PlaceFree(instance, x, y);
  return InstancePlace(instance, x, y, obstacles.obj) == kNoone;
}

// Faces towards (x, y) and moves there.
void MoveTo(CInstance& instance, double x, double y) {
  instance.SetDirection(interp::PointDirection(instance.x, instance.y, x, y));
  instance.SetPosition(x, y);
}

// Moves one step in [direction] when that turn is allowed and both the
// look-ahead point and the step point are free.
bool TryDirection(CInstance& instance, double direction, double step,
                  const Obstacles& obstacles) {
  const PotentialSettings& settings = MotionPotentialSettings();
  if (AngleDifference(instance.direction, direction) > settings.max_rotation) return false;
  const double radians = direction * std::numbers::pi / 180.0;
  const double dx = std::cos(radians) * step, dy = -std::sin(radians) * step;
  if (!FreeAt(instance, instance.x + dx * settings.look_ahead,
              instance.y + dy * settings.look_ahead, obstacles))
    return false;
  const double x = instance.x + dx, y = instance.y + dy;
  if (!FreeAt(instance, x, y, obstacles)) return false;
  instance.SetDirection(direction);
  instance.SetPosition(x, y);
  return true;
}

// Keeps the instance's position and direction across a route search.
class SavedPlace {
 public:
  explicit SavedPlace(CInstance& instance)
      : instance_(instance), x_(instance.x), y_(instance.y), direction_(instance.direction) {}
  ~SavedPlace() {
    instance_.SetPosition(x_, y_);
    instance_.SetDirection(direction_);
  }
  SavedPlace(const SavedPlace&) = delete;
  SavedPlace& operator=(const SavedPlace&) = delete;

 private:
  CInstance& instance_;
  double x_, y_, direction_;
};

// Settings from game code hold at least 1 (a NaN counts as below).
double AtLeastOne(double value) { return value >= 1.0 ? value : 1.0; }

}  // namespace

PotentialSettings& MotionPotentialSettings() {
  static PotentialSettings settings;
  return settings;
}

void SetPotentialSettings(double max_rotation, double rotation_step, double look_ahead,
                          bool rotate_on_spot) {
  MotionPotentialSettings() = {AtLeastOne(max_rotation), AtLeastOne(rotation_step),
                               AtLeastOne(look_ahead), rotate_on_spot};
}

double AngleDifference(double a, double b) {
  const auto wrapped = [](double angle) {
    angle = std::fmod(angle, 360.0);
    return angle < 0.0 ? angle + 360.0 : angle;
  };
  const double d = std::fabs(wrapped(a) - wrapped(b));
  return d > 180.0 ? 360.0 - d : d;
}

bool LinearStep(CInstance& instance, double goal_x, double goal_y, double step,
                const Obstacles& obstacles) {
  if (instance.x == goal_x && instance.y == goal_y) return true;
  const double distance = Distance(instance.x, instance.y, goal_x, goal_y);
  const bool reached = distance <= step;
  const double x = reached ? goal_x : instance.x + (goal_x - instance.x) * step / distance;
  const double y = reached ? goal_y : instance.y + (goal_y - instance.y) * step / distance;
  if (FreeAt(instance, x, y, obstacles)) MoveTo(instance, x, y);
  return reached;
}

bool PotentialStep(CInstance& instance, double goal_x, double goal_y, double step,
                   const Obstacles& obstacles) {
  if (instance.x == goal_x && instance.y == goal_y) return true;
  if (Distance(instance.x, instance.y, goal_x, goal_y) <= step) {
    if (FreeAt(instance, goal_x, goal_y, obstacles)) MoveTo(instance, goal_x, goal_y);
    return true;
  }
  const double goal_direction = interp::PointDirection(instance.x, instance.y, goal_x, goal_y);
  const PotentialSettings& settings = MotionPotentialSettings();
  // Directions ever further from the goal's, on one side and then the
  // other (the goal's own direction is tried twice).
  for (double k = 0.0; k < 180.0; k += settings.rotation_step) {
    if (TryDirection(instance, goal_direction - k, step, obstacles) ||
        TryDirection(instance, goal_direction + k, step, obstacles))
      return false;
  }
  if (settings.rotate_on_spot) instance.SetDirection(instance.direction + settings.max_rotation);
  return false;
}

bool LinearPath(CInstance& instance, resources::CPath& path, double goal_x, double goal_y,
                double step, const Obstacles& obstacles) {
  if (!(step > 0.0)) return false;
  std::vector<RPathPoint> route;
  bool reached = false;
  {
    const SavedPlace saved(instance);
    while (route.size() < kMaxRoutePoints) {
      const double x = instance.x, y = instance.y;
      route.push_back({x, y, kRouteSpeed});
      if (LinearStep(instance, goal_x, goal_y, step, obstacles)) {
        reached = true;
        break;
      }
      if (instance.x == x && instance.y == y) break;  // blocked
    }
  }
  if (reached) route.push_back({goal_x, goal_y, kRouteSpeed});
  path.SetOpenStraightRoute(std::move(route));
  return reached;
}

bool PotentialPath(CInstance& instance, resources::CPath& path, double goal_x, double goal_y,
                   double step, double factor, const Obstacles& obstacles) {
  if (!(factor >= 1.0) || !(step > 0.0)) return false;
  const double length_limit = factor * Distance(instance.x, instance.y, goal_x, goal_y);
  // An instance that cannot move only turns on the spot: once it has
  // turned through a whole circle every direction it could ever take has
  // been tried, and without turning nothing changes at all.
  const PotentialSettings& settings = MotionPotentialSettings();
  const int most_steps_in_place =
      settings.rotate_on_spot ? int(std::ceil(360.0 / settings.max_rotation)) + 1 : 1;
  std::vector<RPathPoint> route{{instance.x, instance.y, kRouteSpeed}};
  double length = 0.0;
  int steps_in_place = 0;
  bool reached = false;
  {
    const SavedPlace saved(instance);
    while (route.size() < kMaxRoutePoints) {
      if (PotentialStep(instance, goal_x, goal_y, step, obstacles)) {
        reached = true;
        break;
      }
      const RPathPoint& last = route.back();
      const bool moved = instance.x != last.x || instance.y != last.y;
      // The same sum the path computes for its total length.
      length += Distance(last.x, last.y, instance.x, instance.y);
      route.push_back({instance.x, instance.y, kRouteSpeed});
      if (length > length_limit) break;
      steps_in_place = moved ? 0 : steps_in_place + 1;
      if (steps_in_place >= most_steps_in_place) break;
    }
  }
  if (reached) route.push_back({goal_x, goal_y, kRouteSpeed});
  path.SetOpenStraightRoute(std::move(route));
  return reached;
}

}  // namespace vendrel::runtime
