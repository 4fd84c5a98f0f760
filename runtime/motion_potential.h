// Straight-line and potential-field motion planning: one step of the
// calling instance towards a goal (straight, stopping at the first
// obstacle, or steering around obstacles within a bounded turn), and whole
// routes of such steps written into a path while the instance stays where
// it was.
#pragma once

#include "resources/path.h"
#include "runtime/instance.h"

namespace vendrel::runtime {

// The one global set of potential-field settings (not part of saved
// games).
struct PotentialSettings {
  // Largest turn from the current direction to a direction tried, and the
  // turn made on the spot (degrees).
  double max_rotation = 30.0;
  // Tried directions move away from the goal direction by this much.
  double rotation_step = 10.0;
  // The look-ahead point lies this many step sizes ahead.
  double look_ahead = 3.0;
  // Turn by max_rotation when no direction can be taken.
  bool rotate_on_spot = true;
};

PotentialSettings& MotionPotentialSettings();
// Stores the settings as game code gives them: each real at least 1.
void SetPotentialSettings(double max_rotation, double rotation_step, double look_ahead,
                          bool rotate_on_spot);

// What a planner avoids: with obj -3 (all), every instance when
// [avoid_all], else solid instances only; any other obj, the instances
// that obj names (an object with its descendants, or an id).
struct Obstacles {
  int obj = -3;
  bool avoid_all = false;
};

// The smaller angle between two directions, in [0, 180].
double AngleDifference(double a, double b);

// One step of [step] pixels straight towards the goal, taken only when the
// new position is free. True when the goal lay within one step, whether or
// not the instance could move onto it.
bool LinearStep(CInstance& instance, double goal_x, double goal_y, double step,
                const Obstacles& obstacles);
// One step towards the goal along the free direction closest to it within
// the allowed turn; turns on the spot when none is free (if so set). True
// when the goal lay within one step.
bool PotentialStep(CInstance& instance, double goal_x, double goal_y, double step,
                   const Obstacles& obstacles);

// The route of linear steps to the goal written into [path] (an open
// straight path); the instance keeps its position and direction. True when
// the goal is reached; on failure the path holds the route up to the first
// obstacle. A step of 0 or less leaves the path alone and gives false.
bool LinearPath(CInstance& instance, resources::CPath& path, double goal_x, double goal_y,
                double step, const Obstacles& obstacles);
// The route of potential steps to the goal, given up once it grows longer
// than [factor] times the straight distance, or when the instance can make
// no more progress. A step of 0 or less or a factor below 1 leaves the path
// alone and gives false.
bool PotentialPath(CInstance& instance, resources::CPath& path, double goal_x, double goal_y,
                   double step, double factor, const Obstacles& obstacles);

}  // namespace vendrel::runtime
