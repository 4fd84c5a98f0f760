// Built-in functions of motion planning: mp_linear_*, mp_potential_* and
// mp_grid_*. Handlers convert their arguments and call
// runtime/motion_potential.h and runtime/motion_grid.h.
#include <cstdint>
#include <string>

#include "code/function_registry.h"
#include "interpreter/error_display.h"
#include "interpreter/function_families.h"
#include "resources/game_resources.h"
#include "runtime/collision.h"
#include "runtime/function_families.h"
#include "runtime/motion_grid.h"
#include "runtime/motion_potential.h"

namespace vendrel::runtime {

namespace {

using interp::ArgBool;
using interp::ArgInt;
using interp::ArgInt32;
using interp::ArgReal;
using interp::RValue;
using resources::CPath;

// Drawing colours of free and blocked cells (green and red).
constexpr int kFreeCellColour = 32768;
constexpr int kBlockedCellColour = 255;

// The functions without "_object" take an avoid-all flag and test against
// every instance; those with it take an object and avoid all its instances.
Obstacles AvoidByFlag(const RValue& flag) { return {kAllInstances, ArgBool(flag)}; }
Obstacles AvoidObject(const RValue& obj) { return {ArgInt32(obj), true}; }
using ObstaclesArgument = Obstacles (*)(const RValue&);

// The path a route is written into; null, with the error shown, when the
// argument names no path.
CPath* RoutePath(const RValue& value) {
  CPath* path = resources::Resources().paths.Get(ArgInt32(value));
  if (path == nullptr) interp::ShowRunError("Trying to assign to a non-existing path.", false);
  return path;
}

CGrid* GridArg(const RValue& value) { return FindGrid(ArgInt(value)); }

// mp_linear_step and mp_potential_step (goal x, goal y, step size, avoid).
template <bool (*Step)(CInstance&, double, double, double, const Obstacles&),
          ObstaclesArgument Avoid>
VENDREL_BUILTIN(PlannerStep) {
  if (self == nullptr) return;
  SetBool(result, Step(*self, ArgReal(args[0]), ArgReal(args[1]), ArgReal(args[2]),
                       Avoid(args[3])));
}

// mp_linear_path (path, goal x, goal y, step size, avoid).
template <ObstaclesArgument Avoid>
VENDREL_BUILTIN(LinearPathFn) {
  CPath* path = RoutePath(args[0]);
  if (path == nullptr || self == nullptr) return;
  SetBool(result, LinearPath(*self, *path, ArgReal(args[1]), ArgReal(args[2]), ArgReal(args[3]),
                             Avoid(args[4])));
}

// mp_potential_path (path, goal x, goal y, step size, factor, avoid).
template <ObstaclesArgument Avoid>
VENDREL_BUILTIN(PotentialPathFn) {
  CPath* path = RoutePath(args[0]);
  if (path == nullptr || self == nullptr) return;
  SetBool(result, PotentialPath(*self, *path, ArgReal(args[1]), ArgReal(args[2]),
                                ArgReal(args[3]), ArgReal(args[4]), Avoid(args[5])));
}

VENDREL_BUILTIN(PotentialSettingsFn) {
  SetPotentialSettings(ArgReal(args[0]), ArgReal(args[1]), ArgReal(args[2]), ArgBool(args[3]));
}

// mp_grid_create(left, top, columns, rows, cell width, cell height).
VENDREL_BUILTIN(GridCreate) {
  const int columns = ArgInt32(args[2]), rows = ArgInt32(args[3]);
  const int id = CreateGrid(ArgInt32(args[0]), ArgInt32(args[1]), columns, rows,
                            ArgInt32(args[4]), ArgInt32(args[5]));
  if (id < 0) {
    interp::ShowRunError("Cannot create a grid of " + std::to_string(columns) + " by " +
                           std::to_string(rows) + " cells: a grid has at most " +
                           std::to_string(CGrid::kMaxCells) + " cells.",
                       false);
  }
  result.SetReal(id);
}

VENDREL_BUILTIN(GridDestroy) { DestroyGrid(ArgInt(args[0])); }

VENDREL_BUILTIN(GridClearAll) {
  if (CGrid* grid = GridArg(args[0])) grid->ClearAll();
}

// mp_grid_clear_cell and mp_grid_add_cell (id, column, row).
template <int32_t kValue>
VENDREL_BUILTIN(GridSetCell) {
  if (CGrid* grid = GridArg(args[0])) grid->SetCell(ArgInt32(args[1]), ArgInt32(args[2]), kValue);
}

// mp_grid_clear_rectangle and mp_grid_add_rectangle (id, x1, y1, x2, y2).
template <int32_t kValue>
VENDREL_BUILTIN(GridSetRectangle) {
  if (CGrid* grid = GridArg(args[0]))
    grid->SetRectangle(ArgInt32(args[1]), ArgInt32(args[2]), ArgInt32(args[3]),
                       ArgInt32(args[4]), kValue);
}

VENDREL_BUILTIN(GridAddInstances) {
  if (CGrid* grid = GridArg(args[0]))
    AddInstancesToGrid(*grid, ArgInt32(args[1]), ArgBool(args[2]), self, other);
}

// mp_grid_path(id, path, start x, start y, goal x, goal y, diagonal).
VENDREL_BUILTIN(GridPath) {
  CPath* path = RoutePath(args[1]);
  if (path == nullptr) return;
  CGrid* grid = GridArg(args[0]);
  if (grid == nullptr) return;
  SetBool(result, grid->FindPath(*path, ArgInt32(args[2]), ArgInt32(args[3]), ArgInt32(args[4]),
                                 ArgInt32(args[5]), ArgBool(args[6])));
}

// Each cell as a filled rectangle through draw_rectangle_color, so that
// the drawing alpha and the drawing side's rules apply as to game code.
VENDREL_BUILTIN(GridDraw) {
  const CGrid* grid = GridArg(args[0]);
  const int draw_index = code::FindBuiltinFunction("draw_rectangle_color");
  if (grid == nullptr || draw_index < 0) return;
  const code::FunctionHandler draw = code::BuiltinFunctionAt(draw_index).handler;
  RValue corners[9];
  RValue ignored;
  for (int i = 0; i < grid->Columns(); ++i) {
    for (int j = 0; j < grid->Rows(); ++j) {
      const double x = grid->Left() + double(i) * grid->CellWidth();
      const double y = grid->Top() + double(j) * grid->CellHeight();
      const int colour =
          grid->Cell(i, j) == CGrid::kBlocked ? kBlockedCellColour : kFreeCellColour;
      corners[0].SetReal(x);
      corners[1].SetReal(y);
      corners[2].SetReal(x + grid->CellWidth());
      corners[3].SetReal(y + grid->CellHeight());
      for (int k = 4; k < 8; ++k) corners[k].SetReal(colour);
      corners[8].SetReal(0.0);  // filled
      draw(machine, self, other, 9, ignored, corners);
    }
  }
}

static const code::FunctionTableRow kMotionPlanningFunctions[] = {
    {"mp_linear_step", 4, PlannerStep<LinearStep, AvoidByFlag>},
    {"mp_linear_step_object", 4, PlannerStep<LinearStep, AvoidObject>},
    {"mp_potential_step", 4, PlannerStep<PotentialStep, AvoidByFlag>},
    {"mp_potential_step_object", 4, PlannerStep<PotentialStep, AvoidObject>},
    {"mp_potential_settings", 4, PotentialSettingsFn},
    {"mp_linear_path", 5, LinearPathFn<AvoidByFlag>},
    {"mp_linear_path_object", 5, LinearPathFn<AvoidObject>},
    {"mp_potential_path", 6, PotentialPathFn<AvoidByFlag>},
    {"mp_potential_path_object", 6, PotentialPathFn<AvoidObject>},
    {"mp_grid_create", 6, GridCreate},
    {"mp_grid_destroy", 1, GridDestroy},
    {"mp_grid_clear_all", 1, GridClearAll},
    {"mp_grid_clear_cell", 3, GridSetCell<CGrid::kFree>},
    {"mp_grid_add_cell", 3, GridSetCell<CGrid::kBlocked>},
    {"mp_grid_clear_rectangle", 5, GridSetRectangle<CGrid::kFree>},
    {"mp_grid_add_rectangle", 5, GridSetRectangle<CGrid::kBlocked>},
    {"mp_grid_add_instances", 3, GridAddInstances},
    {"mp_grid_path", 7, GridPath},
    {"mp_grid_draw", 1, GridDraw},
};

}  // namespace

void RegisterMotionPlanningFunctions() { code::RegisterFamily(kMotionPlanningFunctions); }

}  // namespace vendrel::runtime
