/*
 * Tests one instance against a point, rectangle, ellipse, line or another instance, and drives the
 * room's collision and boundary events. Each test first compares the instance's integer bounding
 * box and returns early on a miss, or on a hit when precise testing is off. Only when both the
 * caller and the instance ask for precision does it read the sprite mask, through a MaskPlacement
 * built from the instance. The collision_* searches wrap these tests in FindTarget predicates and
 * return the first matching id or kNoone. InstallCollisionHooks places the event handlers, path
 * stepping and a precise point test into the runtime hooks.
 */
#include "runtime/collision.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/value.h"
#include "interpreter/events.h"
#include "resources/event.h"
#include "resources/game_resources.h"
#include "runtime/collision_masks.h"
#include "runtime/hooks.h"
#include "runtime/object_lists.h"
#include "runtime/path.h"

namespace vendrel::runtime {

namespace {

// Event numbers of the two "other" events that HandleBoundaryEvents dispatches.
constexpr int kOtherOutsideRoom = 0;
constexpr int kOtherIntersectBoundary = 1;

// Rounds with interp::RoundHalfEven, then clamps into int range so that a huge coordinate
// saturates instead of overflowing the conversion.
int Round(double value) {
  return int(std::clamp<int64_t>(interp::RoundHalfEven(value), INT32_MIN, INT32_MAX));
}

// NaN maps to 0, and other values are floored and then clamped, so an image_index of 2.9 gives
// frame 2 and -0.5 gives -1.
int FloorToInt(double value) {
  if (std::isnan(value)) return 0;
  return int(std::clamp(std::floor(value), double(INT32_MIN), double(INT32_MAX)));
}

// The sprite that serves as [instance]'s mask, when it exists and has
// images.
const resources::CSprite* MaskSprite(const CInstance& instance) {
  // A non-negative mask_index overrides the drawn sprite for collisions.
  const int index = instance.mask_index >= 0 ? instance.mask_index : instance.sprite_index;
  const resources::CSprite* sprite = resources::Resources().sprites.Get(index);
  // A missing sprite or one with no frames gives null, and every precise test then reports no hit.
  return sprite != nullptr && sprite->FrameCount() > 0 ? sprite : nullptr;
}

// Copies the rounded position, floored frame, scale, angle and current bbox into the form that the
// mask functions take.
MaskPlacement Placement(const CInstance& instance, const resources::CSprite* sprite) {
  MaskPlacement mask;
  mask.sprite = sprite;
  mask.frame = FloorToInt(instance.image_index);
  mask.x = Round(instance.x);
  mask.y = Round(instance.y);
  mask.xscale = instance.image_xscale;
  mask.yscale = instance.image_yscale;
  mask.angle = instance.image_angle;
  mask.left = instance.bbox_left;
  mask.top = instance.bbox_top;
  mask.right = instance.bbox_right;
  mask.bottom = instance.bbox_bottom;
  return mask;
}

// A rectangle's extent rounded to integers, corners ordered.
struct RoundedBox {
  int left, top, right, bottom;
};

// Orders the corners before rounding, so (10.6, 5, 3.2, 8) gives left 3, top 5, right 11, bottom
// 8.
RoundedBox Rounded(double x1, double y1, double x2, double y2) {
  return {Round(std::min(x1, x2)), Round(std::min(y1, y2)), Round(std::max(x1, x2)),
          Round(std::max(y1, y2))};
}

// The edges are inclusive, so boxes that only share a row or column of pixels still meet.
bool BoxMeets(const CInstance& instance, const RoundedBox& box) {
  return instance.bbox_right >= box.left && instance.bbox_left <= box.right &&
         instance.bbox_bottom >= box.top && instance.bbox_top <= box.bottom;
}

}  // namespace

// The point is rounded before the inclusive bbox check, so (9.4, 0) hits a bbox whose right edge
// is 9.
bool PointTest(const CInstance& instance, double x, double y, bool prec) {
  if (instance.destroyed) return false;
  const int px = Round(x), py = Round(y);
  if (px < instance.bbox_left || px > instance.bbox_right || py < instance.bbox_top ||
      py > instance.bbox_bottom)
    return false;
  // When either side does not ask for precision, a bbox hit is enough.
  if (!prec || !instance.precise) return true;
  const resources::CSprite* sprite = MaskSprite(instance);
  return sprite != nullptr && MaskHitsPoint(Placement(instance, sprite), px, py);
}

// Uses the same rounded, ordered box both for the bbox check and for the mask test.
bool RectangleTest(const CInstance& instance, double x1, double y1, double x2, double y2,
                   bool prec) {
  if (instance.destroyed) return false;
  const RoundedBox box = Rounded(x1, y1, x2, y2);
  if (!BoxMeets(instance, box)) return false;
  if (!prec || !instance.precise) return true;
  const resources::CSprite* sprite = MaskSprite(instance);
  return sprite != nullptr &&
         MaskHitsRectangle(Placement(instance, sprite), box.left, box.top, box.right, box.bottom);
}

// The bbox check alone passes an instance near the ellipse's corners, so the non-precise path adds
// a corner test to remove those.
bool EllipseTest(const CInstance& instance, double x1, double y1, double x2, double y2,
                 bool prec) {
  if (instance.destroyed) return false;
  const RoundedBox box = Rounded(x1, y1, x2, y2);
  if (!BoxMeets(instance, box)) return false;
  // A flat ellipse is its rectangle.
  if (Round(x1) == Round(x2) || Round(y1) == Round(y2))
    return RectangleTest(instance, x1, y1, x2, y2, prec);
  // The centre uses the unrounded corners, while the ellipse below uses the rounded box.
  const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
  // If the bbox spans the centre's column or row, it reaches the ellipse's extreme point on that
  // axis, so the overlapping boxes imply contact.
  const bool spans_centre = (instance.bbox_left <= cx && cx <= instance.bbox_right) ||
                            (instance.bbox_top <= cy && cy <= instance.bbox_bottom);
  // Otherwise the bbox lies off to one diagonal side, and it touches the ellipse only if one of
  // its corners lies inside.
  if (!spans_centre) {
    // For box 0..10 by 0..4 this gives ex=5, rx=5, ey=2, ry=2, so corner (9,3) gives u=0.8, v=0.5
    // and 0.89 <= 1, which counts as inside. The radii are non-zero because flat ellipses returned
    // above.
    const double ex = (box.left + box.right) / 2.0, rx = (box.right - box.left) / 2.0;
    const double ey = (box.top + box.bottom) / 2.0, ry = (box.bottom - box.top) / 2.0;
    auto inside = [&](double px, double py) {
      const double u = (px - ex) / rx, v = (py - ey) / ry;
      return u * u + v * v <= 1.0;
    };
    if (!inside(instance.bbox_left, instance.bbox_top) &&
        !inside(instance.bbox_left, instance.bbox_bottom) &&
        !inside(instance.bbox_right, instance.bbox_top) &&
        !inside(instance.bbox_right, instance.bbox_bottom))
      return false;
  }
  if (!prec || !instance.precise) return true;
  const resources::CSprite* sprite = MaskSprite(instance);
  return sprite != nullptr &&
         MaskHitsEllipse(Placement(instance, sprite), box.left, box.top, box.right, box.bottom);
}

// Clips the segment to the bbox columns and then rejects it if both clipped ends lie above or both
// lie below the bbox.
bool LineTest(const CInstance& instance, double x1, double y1, double x2, double y2, bool prec) {
  if (instance.destroyed) return false;
  if (!BoxMeets(instance, Rounded(x1, y1, x2, y2))) return false;
  // Orders the endpoints left to right, so the clipping below only needs to move x1 up and x2
  // down.
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  // Clip the segment to the box's columns; a vertical segment stays.
  const double left = instance.bbox_left, right = instance.bbox_right;
  // Slides the start along the segment to the left edge: (0,0)-(10,10) with bbox_left 4 becomes
  // (4,4)-(10,10).
  if (x1 < x2 && left > x1) {
    y1 += (left - x1) * (y2 - y1) / (x2 - x1);
    x1 = left;
  }
  // This runs after the left clip, but the updated endpoints still lie on the same line, so the
  // slope is unchanged.
  if (x1 < x2 && x2 > right) {
    y2 += (right - x2) * (y2 - y1) / (x2 - x1);
    x2 = right;
  }
  if ((y1 < instance.bbox_top && y2 < instance.bbox_top) ||
      (y1 > instance.bbox_bottom && y2 > instance.bbox_bottom))
    return false;
  if (!prec || !instance.precise) return true;
  const resources::CSprite* sprite = MaskSprite(instance);
  // The mask test gets the clipped endpoints rounded, not the caller's originals.
  return sprite != nullptr &&
         MaskHitsLine(Placement(instance, sprite), Round(x1), Round(y1), Round(x2), Round(y2));
}

// The cheap bbox rejection comes before the identity and destroyed checks. An instance never
// overlaps itself.
bool InstancesOverlap(const CInstance& a, const CInstance& b, bool prec) {
  if (a.bbox_right < b.bbox_left || a.bbox_left > b.bbox_right || a.bbox_bottom < b.bbox_top ||
      a.bbox_top > b.bbox_bottom)
    return false;
  if (&a == &b || a.destroyed || b.destroyed) return false;
  // Precise testing applies if either instance is precise, and then both must have a mask sprite
  // or the result is false.
  if (!prec || (!a.precise && !b.precise)) return true;
  const resources::CSprite* sprite_a = MaskSprite(a);
  const resources::CSprite* sprite_b = MaskSprite(b);
  if (sprite_a == nullptr || sprite_b == nullptr) return false;
  return MasksOverlap(Placement(a, sprite_a), Placement(b, sprite_b));
}

// Turns the self and other keywords into the given instance's id, or kNoone when that instance is
// null. Any other value passes through unchanged.
int ReplaceSelfOther(int obj, const CInstance* self, const CInstance* other) {
  if (obj == kOwnerSelf) return self != nullptr ? self->id : kNoone;
  if (obj == kOwnerOther) return other != nullptr ? other->id : kNoone;
  return obj;
}

// Searches ---------------------------------------------------------------------

namespace {

// Returns the first candidate that FindTarget offers and the test accepts. With notme, self is
// skipped.
template <class Test>
int Search(const CInstance* self, int obj, bool notme, Test test) {
  const CInstance* found = FindTarget(obj, [&](const CInstance& candidate) {
    return !(notme && &candidate == self) && test(candidate);
  });
  return found != nullptr ? found->id : kNoone;
}

}  // namespace

int CollisionPoint(const CInstance* self, double x, double y, int obj, bool prec, bool notme) {
  return Search(self, obj, notme,
                [&](const CInstance& candidate) { return PointTest(candidate, x, y, prec); });
}

int CollisionRectangle(const CInstance* self, double x1, double y1, double x2, double y2,
                       int obj, bool prec, bool notme) {
  return Search(self, obj, notme, [&](const CInstance& candidate) {
    return RectangleTest(candidate, x1, y1, x2, y2, prec);
  });
}

int CollisionEllipse(const CInstance* self, double x1, double y1, double x2, double y2, int obj,
                     bool prec, bool notme) {
  return Search(self, obj, notme, [&](const CInstance& candidate) {
    return EllipseTest(candidate, x1, y1, x2, y2, prec);
  });
}

int CollisionLine(const CInstance* self, double x1, double y1, double x2, double y2, int obj,
                  bool prec, bool notme) {
  return Search(self, obj, notme, [&](const CInstance& candidate) {
    return LineTest(candidate, x1, y1, x2, y2, prec);
  });
}

// Always precise, and excludes no instance, because no self is given.
int InstancePosition(double x, double y, int obj) {
  return Search(nullptr, obj, false,
                [&](const CInstance& candidate) { return PointTest(candidate, x, y, true); });
}

namespace {

// The instance of [obj] whose squared distance from (x, y) [better] prefers
// over the best so far, starting from [start]; ties keep the earlier one.
template <class Better>
int ByDistance(double x, double y, int obj, double start, Better better) {
  // Only kAllInstances or an object index below kFirstInstanceId is accepted. Instance ids and
  // negative keywords give kNoone.
  if (obj != kAllInstances && (obj < 0 || obj >= kFirstInstanceId)) return kNoone;
  // Compares squared distances to the instance's x and y, not to its bbox.
  double best = start;
  int found = kNoone;
  FindTarget(obj, [&](const CInstance& candidate) {
    const double dx = candidate.x - x, dy = candidate.y - y;
    const double distance = dx * dx + dy * dy;
    if (better(distance, best)) {
      best = distance;
      found = candidate.id;
    }
    // Returning false makes FindTarget visit every candidate instead of stopping at the first.
    return false;
  });
  return found;
}

}  // namespace

int InstanceNearest(double x, double y, int obj) {
  // Squared distances of 1e10 or more never win, so an instance 100000 or more units away is never
  // found.
  return ByDistance(x, y, obj, 1e10, [](double d, double best) { return d < best; });
}

int InstanceFurthest(double x, double y, int obj) {
  // Starting at -1 lets even a candidate at distance 0 win.
  return ByDistance(x, y, obj, -1.0, [](double d, double best) { return d > best; });
}

// Always precise. The instance itself is excluded by InstancesOverlap.
bool OverlapsAny(const CInstance& instance, bool solid_only) {
  return FindTarget(kAllInstances, [&](const CInstance& candidate) {
           return (!solid_only || candidate.solid) &&
                  InstancesOverlap(instance, candidate, true);
         }) != nullptr;
}

CInstance* FirstOverlapping(const CInstance& instance, int obj) {
  return FindTarget(obj, [&](const CInstance& candidate) {
    return InstancesOverlap(instance, candidate, true);
  });
}

// Events -----------------------------------------------------------------------

namespace {

// Restores the previous position and path position together, so that a path-following instance is
// also rewound.
void MoveBack(CInstance& instance) {
  instance.SetPosition(instance.xprevious, instance.yprevious);
  instance.path_position = instance.path_positionprevious;
}

}  // namespace

// For each object pair, each live instance of the first object meets each instance of the second.
// Destroyed or identical instances fail InstancesOverlap and are skipped.
void HandleCollisions() {
  CRunRoom* room = CurrentRoom();
  if (room == nullptr) return;
  const std::vector<std::pair<int, int>>& pairs = CollisionPairs();
  for (size_t p = 0; p < pairs.size(); ++p) {
    const int a = pairs[p].first, b = pairs[p].second;
    // The lists are read afresh at each position: events may create
    // instances (appended) or change the activation (shortened).
    for (int i = 0; i < room->ObjectCount(a); ++i) {
      CInstance* first = room->ObjectAt(a, i);
      if (first->destroyed) continue;
      for (int j = 0; j < room->ObjectCount(b); ++j) {
        CInstance* second = room->ObjectAt(b, j);
        if (!InstancesOverlap(*first, *second, true)) continue;
        // If either instance is solid, both are moved back before the events, then after the
        // events they take one path step and one speed step. If they still overlap, both are moved
        // back again.
        const bool solid = first->solid || second->solid;
        if (solid) {
          MoveBack(*first);
          MoveBack(*second);
        }
        // Each side gets the collision event keyed by the other side's object index, first then
        // second.
        interp::PerformEvent(first, second, resources::kEventCollision, second->object_index);
        interp::PerformEvent(second, first, resources::kEventCollision, first->object_index);
        if (solid) {
          StepPath(*first);
          StepPath(*second);
          first->SetPosition(first->x + first->hspeed, first->y + first->vspeed);
          second->SetPosition(second->x + second->hspeed, second->y + second->vspeed);
          if (InstancesOverlap(*first, *second, true)) {
            MoveBack(*first);
            MoveBack(*second);
          }
        }
      }
    }
  }
}

// Outside-room events run for every object that has one, then intersect-boundary events run the
// same way.
void HandleBoundaryEvents() {
  CRunRoom* room = CurrentRoom();
  if (room == nullptr) return;
  // The lists and the room's size are read afresh for each instance: an
  // event may change them.
  auto dispatch = [room](int number, auto condition) {
    // The object list is fetched again on each pass because an event can change which objects have
    // handlers.
    for (size_t k = 0; k < ObjectsWithEvent(resources::kEventOther, number).size(); ++k) {
      const int object = ObjectsWithEvent(resources::kEventOther, number)[k];
      for (int j = 0; j < room->ObjectCount(object); ++j) {
        CInstance* instance = room->ObjectAt(object, j);
        if (instance->destroyed) continue;
        // Width and height are read at each test, so an event that resizes the room affects the
        // later instances.
        if (condition(*instance, room->data.width, room->data.height))
          interp::PerformEvent(instance, instance, resources::kEventOther, number);
      }
    }
  };
  // The bbox lies wholly past an edge. The edge itself still counts as inside, so a bbox_left
  // equal to width does not fire.
  dispatch(kOtherOutsideRoom, [](const CInstance& i, int width, int height) {
    return i.bbox_right < 0 || i.bbox_left > width || i.bbox_bottom < 0 || i.bbox_top > height;
  });
  // Any part of the bbox is past an edge. An instance wholly outside the room therefore fires this
  // event as well.
  dispatch(kOtherIntersectBoundary, [](const CInstance& i, int width, int height) {
    return !(i.bbox_left >= 0 && i.bbox_right <= width && i.bbox_top >= 0 &&
             i.bbox_bottom <= height);
  });
}

void InstallCollisionHooks() {
  RuntimeHooks& hooks = Hooks();
  hooks.step_path = [](CInstance* instance) { return StepPath(*instance); };
  hooks.boundary_events = HandleBoundaryEvents;
  hooks.collision_events = HandleCollisions;
  // The hook's point test is always precise.
  hooks.point_test = [](CInstance* instance, double x, double y) {
    return PointTest(*instance, x, y, true);
  };
}

}  // namespace vendrel::runtime
