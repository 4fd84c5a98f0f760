// Motion planning: grids (cells from rectangles and instances, routes found
// breadth-first, the grid table, drawing), straight-line steps and routes
// that stop at the first obstacle, and potential-field steps that steer
// around obstacles within a bounded turn.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "runtime/motion_grid.h"
#include "runtime/motion_potential.h"
#include "tests/builtin_call.h"
#include "tests/runtime/motion_fixture.h"

namespace vendrel::testing {
namespace {

using runtime::CGrid;
using runtime::CInstance;

std::vector<std::vector<double>>& DrawnRectangles() {
  static std::vector<std::vector<double>> calls;
  return calls;
}

// Stands in for the drawing side's draw_rectangle_color.
VENDREL_BUILTIN(RecordRectangle) {
  std::vector<double> call;
  for (int i = 0; i < argc; ++i) call.push_back(args[i].real);
  DrawnRectangles().push_back(call);
}

class MotionPlanningTest : public MotionGameTest {
 protected:
  void SetUp() override {
    MotionGameTest::SetUp();
    runtime::RegisterMotionPlanningFunctions();
    static const code::FunctionTableRow kDraw[] = {{"draw_rectangle_color", 9, RecordRectangle}};
    code::RegisterFamily(kDraw);
    DrawnRectangles().clear();
    runtime::SetPotentialSettings(30, 10, 3, true);
    // One point that a search which fails must leave in place.
    path_ = AddPath("route", {{1, 2, 50}});
  }

  void TearDown() override {
    for (int id = 0; id < 16; ++id) runtime::DestroyGrid(id);
    MotionGameTest::TearDown();
  }

  // Calls the built-in [name] with real arguments.
  double Mp(const std::string& name, const std::vector<double>& arguments,
            CInstance* self = nullptr) {
    std::vector<interp::RValue> values;
    for (double argument : arguments) values.emplace_back(argument);
    return CallBuiltin(name, values, self).real;
  }

  // The control points of [path] as "x y" pairs.
  std::string Route(int path) {
    std::string text;
    for (const resources::RPathPoint& point : R().paths.Get(path)->points) {
      if (!text.empty()) text += ", ";
      text += interp::FormatReal(point.x) + " " + interp::FormatReal(point.y);
    }
    return text;
  }

  // The cells of grid [id], one text per row: '#' blocked, '.' free, and
  // the value itself for anything else (a search's marks left behind).
  std::vector<std::string> Cells(int id) {
    const CGrid& grid = *runtime::FindGrid(id);
    std::vector<std::string> rows;
    for (int j = 0; j < grid.Rows(); ++j) {
      std::string row;
      for (int i = 0; i < grid.Columns(); ++i) {
        const int32_t cell = grid.Cell(i, j);
        row += cell == CGrid::kBlocked ? "#" : cell == CGrid::kFree ? "." : std::to_string(cell);
      }
      rows.push_back(row);
    }
    return rows;
  }

  const std::string& LastError() { return code::Errors().last_error; }

  int path_ = -1;
};

// Grids -----------------------------------------------------------------------

TEST_F(MotionPlanningTest, GridRoutesFollowTheBreadthFirstSearch) {
  struct Case {
    const char* name;
    int columns, rows;
    std::vector<std::pair<int, int>> blocked;
    double start_x, start_y, goal_x, goal_y;
    bool diagonal;
    const char* route;  // empty: no route, the path left alone
  };
  // Cells of 10 by 10 pixels from (0, 0): cell (i, j) has its centre at
  // (10i + 5, 10j + 5).
  const Case cases[] = {
      {"start and goal in one cell", 3, 3, {}, 5, 5, 7, 3, false, "5 5, 7 3"},
      {"four ways across an open grid", 3, 3, {}, 5, 5, 25, 25, false,
       "5 5, 5 15, 5 25, 15 25, 25 25"},
      {"diagonally across an open grid", 3, 3, {}, 5, 5, 25, 25, true, "5 5, 15 15, 25 25"},
      {"round a wall, back through the first neighbour one nearer", 5, 3, {{2, 0}, {2, 1}},
       5, 5, 45, 5, false, "5 5, 5 15, 5 25, 15 25, 25 25, 35 25, 35 15, 35 5, 45 5"},
      {"no diagonal past a blocked side", 3, 3, {{1, 0}}, 5, 5, 17, 13, true,
       "5 5, 5 15, 17 13"},
      {"the way back cuts no blocked corner", 4, 3, {{0, 2}, {2, 1}}, 35, 15, 5, 15, true,
       "35 15, 35 5, 25 5, 15 5, 5 15"},
      {"coordinates rounded half to even", 3, 1, {}, 4.5, 5, 25.5, 5, false,
       "4 5, 15 5, 26 5"},
      {"blocked goal", 3, 3, {{2, 2}}, 5, 5, 25, 25, true, ""},
      {"blocked start", 3, 3, {{0, 0}}, 5, 5, 25, 25, true, ""},
      {"walled off", 3, 3, {{1, 0}, {1, 1}, {1, 2}}, 5, 5, 25, 5, true, ""},
      {"start left of the grid", 3, 3, {}, -1, 5, 25, 5, false, ""},
      {"goal on the grid's right edge", 3, 3, {}, 5, 5, 30, 5, false, ""},
  };
  for (const Case& c : cases) {
    SetUp();
    const int id = int(Mp("mp_grid_create", {0, 0, double(c.columns), double(c.rows), 10, 10}));
    for (auto [i, j] : c.blocked) Mp("mp_grid_add_cell", {double(id), double(i), double(j)});
    const std::vector<std::string> cells_before = Cells(id);
    const double found = Mp("mp_grid_path", {double(id), double(path_), c.start_x, c.start_y,
                                             c.goal_x, c.goal_y, c.diagonal ? 1.0 : 0.0});
    const bool expected = *c.route != '\0';
    EXPECT_EQ(found, expected ? 1.0 : 0.0) << c.name;
    EXPECT_EQ(Route(path_), expected ? c.route : "1 2") << c.name;
    if (expected) {
      const resources::CPath& path = *R().paths.Get(path_);
      EXPECT_EQ(path.kind, 0) << c.name;
      EXPECT_FALSE(path.closed) << c.name;
    }
    // The search's distance marks are gone again.
    EXPECT_EQ(Cells(id), cells_before) << c.name;
    TearDown();
  }
}

TEST_F(MotionPlanningTest, GridOffsetAndCellSizePlaceTheCentres) {
  const double id = Mp("mp_grid_create", {100, 50, 3, 2, 8, 6});
  EXPECT_EQ(Mp("mp_grid_path", {id, double(path_), 101, 51, 117, 61, 0}), 1.0);
  // Cells (0, 0), (0, 1), (1, 1), (2, 1): the centres are (left + 8i + 4,
  // top + 6j + 3).
  EXPECT_EQ(Route(path_), "101 51, 104 59, 112 59, 117 61");
}

TEST_F(MotionPlanningTest, RectanglesCoverTheCellsTheyReachInAnyCornerOrder) {
  const double id = Mp("mp_grid_create", {10, 20, 4, 4, 10, 10});
  // Right-to-left and bottom-to-top corners: columns 1 to 2, rows 1 to 2.
  Mp("mp_grid_add_rectangle", {id, 35, 45, 21, 31});
  EXPECT_EQ(Cells(int(id)), (std::vector<std::string>{"....", ".##.", ".##.", "...."}));
  // Less than a cell before the grid's edge still falls into the first
  // cell (division truncates towards zero); far before it reaches nothing.
  Mp("mp_grid_add_rectangle", {id, 5, 15, 5, 15});
  Mp("mp_grid_add_rectangle", {id, -50, -50, -20, -20});
  // Beyond the grid the range stops at its last column.
  Mp("mp_grid_add_rectangle", {id, 30, 50, 1e9, 50});
  EXPECT_EQ(Cells(int(id)), (std::vector<std::string>{"#...", ".##.", ".##.", "..##"}));
}

TEST_F(MotionPlanningTest, CellsAreSetByIndexAndOutsideIndexesAreIgnored) {
  const double id = Mp("mp_grid_create", {0, 0, 3, 2, 10, 10});
  Mp("mp_grid_add_cell", {id, 2.5, 0});  // column 2: halves to even
  Mp("mp_grid_add_cell", {id, 0, 1});
  Mp("mp_grid_add_cell", {id, 3, 0});
  Mp("mp_grid_add_cell", {id, -1, 0});
  Mp("mp_grid_add_cell", {id, 0, 2});
  EXPECT_EQ(Cells(int(id)), (std::vector<std::string>{"..#", "#.."}));
  Mp("mp_grid_clear_cell", {id, 2, 0});
  EXPECT_EQ(Cells(int(id)), (std::vector<std::string>{"...", "#.."}));
  Mp("mp_grid_add_rectangle", {id, 0, 0, 29, 19});
  Mp("mp_grid_clear_rectangle", {id, 10, 0, 10, 19});
  EXPECT_EQ(Cells(int(id)), (std::vector<std::string>{"#.#", "#.#"}));
  Mp("mp_grid_clear_all", {id});
  EXPECT_EQ(Cells(int(id)), (std::vector<std::string>{"...", "..."}));
}

TEST_F(MotionPlanningTest, GridTableReusesTheLowestEmptySlot) {
  EXPECT_EQ(Mp("mp_grid_create", {0, 0, 1, 1, 1, 1}), 0.0);
  EXPECT_EQ(Mp("mp_grid_create", {0, 0, 1, 1, 1, 1}), 1.0);
  EXPECT_EQ(Mp("mp_grid_create", {0, 0, 1, 1, 1, 1}), 2.0);
  Mp("mp_grid_destroy", {1});
  Mp("mp_grid_destroy", {0.5});  // rounds to 0
  EXPECT_EQ(runtime::FindGrid(0), nullptr);
  EXPECT_EQ(runtime::FindGrid(1), nullptr);
  EXPECT_EQ(Mp("mp_grid_create", {0, 0, 1, 1, 1, 1}), 0.0);
  EXPECT_EQ(Mp("mp_grid_create", {0, 0, 1, 1, 1, 1}), 1.0);
  EXPECT_EQ(Mp("mp_grid_create", {0, 0, 1, 1, 1, 1}), 3.0);
}

TEST_F(MotionPlanningTest, AGridTooLargeIsRefusedWithAnError) {
  EXPECT_EQ(Mp("mp_grid_create", {0, 0, 100000, 100000, 1, 1}), -1.0);
  EXPECT_NE(LastError().find("Cannot create a grid of 100000 by 100000 cells"), std::string::npos)
      << LastError();
  EXPECT_EQ(LastError().rfind("ERROR in", 0), 0u) << "not fatal: " << LastError();
  EXPECT_EQ(runtime::FindGrid(0), nullptr);
  // The limit lies at 8192 by 8192 cells.
  EXPECT_TRUE(CGrid::CellCountAllowed(8192, 8192));
  EXPECT_FALSE(CGrid::CellCountAllowed(8192, 8193));
  EXPECT_FALSE(CGrid::CellCountAllowed(INT32_MAX, INT32_MAX));
}

TEST_F(MotionPlanningTest, DegenerateGridsNeitherCrashNorFindRoutes) {
  const double no_columns = Mp("mp_grid_create", {0, 0, -5, 3, 10, 10});
  const double flat_cells = Mp("mp_grid_create", {0, 0, 3, 3, 0, 10});
  const double backwards_cells = Mp("mp_grid_create", {0, 0, 3, 3, -10, -10});
  for (double id : {no_columns, flat_cells, backwards_cells}) {
    Mp("mp_grid_add_rectangle", {id, -100, -100, 100, 100});
    Mp("mp_grid_add_cell", {id, 1, 1});
    EXPECT_EQ(Mp("mp_grid_path", {id, double(path_), 0, 0, 0, 0, 1}), 0.0) << id;
    EXPECT_EQ(Mp("mp_grid_path", {id, double(path_), -5, -5, -5, -5, 1}), 0.0) << id;
  }
  EXPECT_EQ(runtime::FindGrid(int(no_columns))->Columns(), 0);
  // Only the cell set by index is blocked.
  EXPECT_EQ(Cells(int(flat_cells)), (std::vector<std::string>{"...", ".#.", "..."}));
  EXPECT_EQ(Route(path_), "1 2");
}

TEST_F(MotionPlanningTest, UnknownGridsAreIgnoredAndMissingPathsReported) {
  for (const char* name : {"mp_grid_destroy", "mp_grid_clear_all", "mp_grid_draw"})
    Mp(name, {7});
  Mp("mp_grid_add_cell", {7, 0, 0});
  Mp("mp_grid_add_rectangle", {7, 0, 0, 9, 9});
  Mp("mp_grid_add_instances", {-1, -3, 0});
  EXPECT_EQ(Mp("mp_grid_path", {7, double(path_), 0, 0, 0, 0, 0}), 0.0);
  EXPECT_EQ(LastError(), "");

  const double id = Mp("mp_grid_create", {0, 0, 2, 2, 10, 10});
  EXPECT_EQ(Mp("mp_grid_path", {id, 9, 5, 5, 15, 15, 0}), 0.0);
  EXPECT_NE(LastError().find("Trying to assign to a non-existing path."), std::string::npos)
      << LastError();
}

// A room with a 16 by 16 wall, a precise diagonal stroke, an instance
// without a sprite, and a grid of 8 by 8 cells over it.
class GridInstancesTest : public MotionPlanningTest {
 protected:
  void SetUp() override {
    MotionPlanningTest::SetUp();
    wall_ = AddObject("wall");
    Object(wall_).sprite = AddBoxSprite("box", 16, 16);
    stroke_ = AddObject("stroke");
    std::vector<std::string> rows;
    for (int y = 0; y < 16; ++y) {
      std::string row(16, '.');
      row[size_t(y)] = '#';
      rows.push_back(row);
    }
    Object(stroke_).sprite = AddMaskSprite("stroke", rows);
    ghost_ = AddObject("ghost");
    const int room = AddRoom("r");
    Place(room, wall_, 8, 8);
    Place(room, stroke_, 32, 32);
    Place(room, ghost_, 16, 40);
    Begin();
    grid_ = Mp("mp_grid_create", {0, 0, 8, 6, 8, 8});
  }
  int wall_ = -1, stroke_ = -1, ghost_ = -1;
  double grid_ = -1;
};

TEST_F(GridInstancesTest, BoxesBlockTheCellsTheyReach) {
  Mp("mp_grid_add_instances", {grid_, -3, 0});
  EXPECT_EQ(Cells(int(grid_)), (std::vector<std::string>{"........", ".##.....", ".##.....",
                                                         "........", "....##..", "....##.."}));
}

TEST_F(GridInstancesTest, PreciseMasksBlockOnlyTheCellsTheyTouch) {
  Mp("mp_grid_add_instances", {grid_, double(stroke_), 1});
  EXPECT_EQ(Cells(int(grid_)), (std::vector<std::string>{"........", "........", "........",
                                                         "........", "....#...", ".....#.."}));
  // A cell already blocked stays blocked.
  Mp("mp_grid_add_cell", {grid_, 5, 4});
  Mp("mp_grid_add_instances", {grid_, double(stroke_), 1});
  EXPECT_EQ(Cells(int(grid_))[4], "....##..");
}

TEST_F(GridInstancesTest, InstancesAreChosenBySelfObjectOrIdDestroyedOnesIncluded) {
  CInstance& wall = At(0);
  Mp("mp_grid_add_instances", {grid_, -1, 0}, &At(2));  // the ghost: no box
  Mp("mp_grid_add_instances", {grid_, double(ghost_), 0});
  EXPECT_EQ(Cells(int(grid_))[1], "........");
  wall.destroyed = true;
  Mp("mp_grid_add_instances", {grid_, double(wall.id), 0});
  EXPECT_EQ(Cells(int(grid_))[1], ".##.....");
  Mp("mp_grid_clear_all", {grid_});
  Mp("mp_grid_add_instances", {grid_, -1, 0}, &wall);
  EXPECT_EQ(Cells(int(grid_))[2], ".##.....");
  Mp("mp_grid_clear_all", {grid_});
  Mp("mp_grid_add_instances", {grid_, -4, 0});
  EXPECT_EQ(Cells(int(grid_))[2], "........");
}

TEST_F(MotionPlanningTest, GridDrawingFillsEachCellInItsColour) {
  const double id = Mp("mp_grid_create", {4, 6, 2, 1, 10, 5});
  Mp("mp_grid_add_cell", {id, 1, 0});
  Mp("mp_grid_draw", {id});
  const std::vector<std::vector<double>> expected = {
      {4, 6, 14, 11, 32768, 32768, 32768, 32768, 0},
      {14, 6, 24, 11, 255, 255, 255, 255, 0},
  };
  EXPECT_EQ(DrawnRectangles(), expected);
}

// Linear steps and routes -----------------------------------------------------

// A 16 by 16 mover at (0, 0), a solid wall at (64, 0) and a ghost (not
// solid) at (0, 64), both 16 by 16.
class StepTest : public MotionPlanningTest {
 protected:
  void SetUp() override {
    MotionPlanningTest::SetUp();
    const int box = AddBoxSprite("box", 16, 16);
    mover_ = AddObject("mover");
    wall_ = AddObject("wall");
    ghost_ = AddObject("ghost");
    for (int object : {mover_, wall_, ghost_}) Object(object).sprite = box;
    Object(wall_).solid = true;
    room_ = AddRoom("r");
    Place(room_, mover_, 0, 0);
    Place(room_, wall_, 64, 0);
    Place(room_, ghost_, 0, 64);
  }
  CInstance& Mover() { return At(0); }
  std::string Where() {
    return interp::FormatReal(Mover().x) + " " + interp::FormatReal(Mover().y) + " " +
           interp::FormatReal(Mover().direction);
  }
  int mover_ = -1, wall_ = -1, ghost_ = -1, room_ = -1;
};

TEST_F(StepTest, LinearStepsMoveStraightUntilBlocked) {
  Begin();
  struct Case {
    const char* name;
    double x, y, direction;  // the mover's start
    std::vector<double> call;
    double result;
    const char* after;  // x y direction
  };
  const Case cases[] = {
      {"one step along the line", 0, 0, 0, {40, 30, 10, 0}, 0, "8 6 323.13"},
      {"at the goal: nothing changes", 8, 6, 45, {8, 6, 10, 0}, 1, "8 6 45"},
      {"the goal within one step", 0, 0, 0, {3, 4, 5, 0}, 1, "3 4 306.87"},
      {"the goal within one step but occupied", 50, 0, 90, {60, 0, 10, 0}, 1, "50 0 90"},
      {"the next step occupied", 40, 0, 90, {100, 0, 10, 0}, 0, "40 0 90"},
      {"not solid: passed by default", 0, 40, 0, {0, 50, 10, 0}, 1, "0 50 270"},
      {"not solid: avoided when avoiding all", 0, 40, 0, {0, 50, 10, 1}, 1, "0 40 0"},
  };
  for (const Case& c : cases) {
    Mover().SetPosition(c.x, c.y);
    Mover().SetDirection(c.direction);
    EXPECT_EQ(Mp("mp_linear_step", c.call, &Mover()), c.result) << c.name;
    Mover().direction = std::round(Mover().direction * 100) / 100;
    EXPECT_EQ(Where(), c.after) << c.name;
  }
}

TEST_F(StepTest, ObjectStepsAvoidOnlyThatObject) {
  Begin();
  // The ghost blocks; the solid wall does not.
  Mover().SetPosition(0, 40);
  EXPECT_EQ(Mp("mp_linear_step_object", {0, 50, 10, double(ghost_)}, &Mover()), 1.0);
  EXPECT_EQ(Mover().y, 40.0);
  Mover().SetPosition(50, 0);
  EXPECT_EQ(Mp("mp_linear_step_object", {60, 0, 10, double(ghost_)}, &Mover()), 1.0);
  EXPECT_EQ(Mover().x, 60.0);
  // -3 avoids every instance, solid or not.
  Mover().SetPosition(0, 40);
  EXPECT_EQ(Mp("mp_potential_step_object", {0, 50, 10, -3}, &Mover()), 1.0);
  EXPECT_EQ(Mover().y, 40.0);
}

TEST_F(StepTest, LinearPathStopsAtTheFirstObstacleAndLeavesTheMover) {
  Begin();
  Mover().SetDirection(90);
  EXPECT_EQ(Mp("mp_linear_path", {double(path_), 100, 0, 10, 0}, &Mover()), 0.0);
  // The step from 40 to 50 would overlap the wall at 64.
  EXPECT_EQ(Route(path_), "0 0, 10 0, 20 0, 30 0, 40 0");
  EXPECT_EQ(Where(), "0 0 90");

  EXPECT_EQ(Mp("mp_linear_path", {double(path_), 30, 40, 10, 0}, &Mover()), 1.0);
  EXPECT_EQ(Route(path_), "0 0, 6 8, 12 16, 18 24, 24 32, 30 40");
  EXPECT_EQ(Where(), "0 0 90");
  EXPECT_EQ(R().paths.Get(path_)->total_length, 50.0);

  // A step of 0 or less cannot start: the path stays as it was.
  EXPECT_EQ(Mp("mp_linear_path", {double(path_), 100, 0, 0, 0}, &Mover()), 0.0);
  EXPECT_EQ(Route(path_), "0 0, 6 8, 12 16, 18 24, 24 32, 30 40");
  // The object variant avoids only the ghost, so it passes the wall.
  EXPECT_EQ(Mp("mp_linear_path_object", {double(path_), 100, 0, 50, double(ghost_)}, &Mover()),
            1.0);
  EXPECT_EQ(Route(path_), "0 0, 50 0, 100 0");
}

TEST_F(StepTest, ARouteOfCountlessTinyStepsIsGivenUp) {
  Begin();
  EXPECT_EQ(Mp("mp_linear_path", {double(path_), 10, 0, 1e-6, 0}, &Mover()), 0.0);
  EXPECT_EQ(R().paths.Get(path_)->points.size(), 1000000u);
  EXPECT_EQ(Where(), "0 0 0");
}

TEST_F(StepTest, MissingPathsAreReportedByEveryRouteFunction) {
  Begin();
  for (const char* name : {"mp_linear_path", "mp_linear_path_object"}) {
    code::Errors() = code::ErrorState();
    EXPECT_EQ(Mp(name, {5, 10, 0, 1, 0}, &Mover()), 0.0) << name;
    EXPECT_NE(LastError().find("Trying to assign to a non-existing path."), std::string::npos)
        << name;
  }
  for (const char* name : {"mp_potential_path", "mp_potential_path_object"}) {
    code::Errors() = code::ErrorState();
    EXPECT_EQ(Mp(name, {5, 10, 0, 1, 2, 0}, &Mover()), 0.0) << name;
    EXPECT_NE(LastError().find("Trying to assign to a non-existing path."), std::string::npos)
        << name;
  }
  EXPECT_EQ(Where(), "0 0 0");
}

// Potential steps and routes ---------------------------------------------------

TEST_F(MotionPlanningTest, PotentialSettingsHoldAtLeastOne) {
  Mp("mp_potential_settings", {0, 0, 0, 0});
  const runtime::PotentialSettings& settings = runtime::MotionPotentialSettings();
  EXPECT_EQ(settings.max_rotation, 1.0);
  EXPECT_EQ(settings.rotation_step, 1.0);
  EXPECT_EQ(settings.look_ahead, 1.0);
  EXPECT_FALSE(settings.rotate_on_spot);
  Mp("mp_potential_settings", {45, 5, 2.5, 0.5});
  EXPECT_EQ(settings.max_rotation, 45.0);
  EXPECT_EQ(settings.rotation_step, 5.0);
  EXPECT_EQ(settings.look_ahead, 2.5);
  EXPECT_TRUE(settings.rotate_on_spot);
}

TEST_F(MotionPlanningTest, AngleDifferenceIsTheSmallerAngle) {
  struct Case {
    double a, b, difference;
  };
  const Case cases[] = {{10, 350, 20}, {-30, 30, 60}, {720, 180, 180}, {0, 0, 0}, {90, -90, 180}};
  for (const Case& c : cases)
    EXPECT_EQ(runtime::AngleDifference(c.a, c.b), c.difference) << c.a << " " << c.b;
}

TEST_F(StepTest, PotentialStepsAtOrNearTheGoal) {
  Begin();
  Mover().SetDirection(45);
  EXPECT_EQ(Mp("mp_potential_step", {0, 0, 4, 0}, &Mover()), 1.0);
  EXPECT_EQ(Where(), "0 0 45");
  // Within one step but occupied by the wall: reached, and no move.
  Mover().SetPosition(50, 0);
  EXPECT_EQ(Mp("mp_potential_step", {60, 0, 10, 0}, &Mover()), 1.0);
  EXPECT_EQ(Where(), "50 0 45");
  Mover().SetPosition(0, 0);
  EXPECT_EQ(Mp("mp_potential_step", {0, 3, 4, 0}, &Mover()), 1.0);
  EXPECT_EQ(Where(), "0 3 270");
}

TEST_F(StepTest, PotentialStepTurnsAtMostTheMaximumRotation) {
  Begin();
  // The goal lies straight down, the mover faces right: the first free
  // direction within 30 degrees is 330 (tried as 270 + 60).
  Mover().SetDirection(0);
  EXPECT_EQ(Mp("mp_potential_step", {0, 200, 4, 0}, &Mover()), 0.0);
  EXPECT_EQ(Mover().direction, 330.0);
  EXPECT_NEAR(Mover().x, 4 * std::cos(std::numbers::pi / 6), 1e-9);
  EXPECT_NEAR(Mover().y, 4 * std::sin(std::numbers::pi / 6), 1e-9);
}

// A mover inside a ring of four solid walls that leave it no step at all.
class BoxedInTest : public StepTest {
 protected:
  void SetUp() override {
    StepTest::SetUp();
    Room(room_).instances.clear();
    Place(room_, mover_, 100, 100);
    for (auto [x, y] : {std::pair{84, 100}, {116, 100}, {100, 84}, {100, 116}})
      Place(room_, wall_, x, y);
    Begin();
  }
};

TEST_F(BoxedInTest, WithNoWayOutThePotentialStepTurnsOnTheSpot) {
  for (double expected : {30, 60, 90}) {
    EXPECT_EQ(Mp("mp_potential_step", {300, 100, 4, 0}, &Mover()), 0.0);
    EXPECT_EQ(Mover().direction, expected);
    EXPECT_EQ(Mover().x, 100.0);
    EXPECT_EQ(Mover().y, 100.0);
  }
  Mp("mp_potential_settings", {30, 10, 3, 0});
  EXPECT_EQ(Mp("mp_potential_step", {300, 100, 4, 0}, &Mover()), 0.0);
  EXPECT_EQ(Mover().direction, 90.0);
}

TEST_F(BoxedInTest, APotentialRouteWithoutProgressFails) {
  for (bool rotate : {true, false}) {
    Mp("mp_potential_settings", {7, 10, 3, rotate ? 1.0 : 0.0});
    EXPECT_EQ(Mp("mp_potential_path", {double(path_), 300, 100, 4, 1000, 0}, &Mover()), 0.0);
    const resources::CPath& path = *R().paths.Get(path_);
    // It turned in place through a whole circle (ceil(360 / 7) + 1 = 53
    // turns) when it may turn, and gave up at once when it may not.
    EXPECT_EQ(path.points.size(), rotate ? 54u : 2u);
    EXPECT_EQ(path.total_length, 0.0);
    EXPECT_EQ(Mover().x, 100.0);
    EXPECT_EQ(Mover().direction, 0.0);
  }
}

// A mover at (0, 40) facing a solid wall 16 wide and 80 tall at (80, 8),
// with the goal straight behind it.
class WallTest : public StepTest {
 protected:
  void SetUp() override {
    StepTest::SetUp();
    Room(room_).instances.clear();
    Object(wall_).sprite = AddBoxSprite("tall", 16, 80);
    Place(room_, mover_, 0, 40);
    Place(room_, wall_, 80, 8);
    Begin();
  }
  CInstance& Wall() { return At(1); }
};

TEST_F(WallTest, PotentialStepsSteerAroundAWall) {
  double previous_direction = Mover().direction;
  bool passed_the_wall_end = false;
  int steps = 0;
  while (steps < 400 && Mp("mp_potential_step", {200, 40, 4, 0}, &Mover()) == 0.0) {
    ++steps;
    EXPECT_FALSE(runtime::InstancesOverlap(Mover(), Wall(), true)) << "step " << steps;
    EXPECT_LE(runtime::AngleDifference(previous_direction, Mover().direction), 30.0 + 1e-9);
    previous_direction = Mover().direction;
    if (Mover().bbox_top > Wall().bbox_bottom || Mover().bbox_bottom < Wall().bbox_top)
      passed_the_wall_end = true;
  }
  EXPECT_LT(steps, 400);
  EXPECT_TRUE(passed_the_wall_end);
  EXPECT_EQ(Mover().x, 200.0);
  EXPECT_EQ(Mover().y, 40.0);
}

TEST_F(WallTest, PotentialRoutesGoAroundTheWallAndLeaveTheMover) {
  Mover().SetDirection(10);
  EXPECT_EQ(Mp("mp_potential_path", {double(path_), 200, 40, 4, 4, 0}, &Mover()), 1.0);
  const resources::CPath& path = *R().paths.Get(path_);
  EXPECT_EQ(Route(path_).substr(0, 6), "0 40, ");
  EXPECT_EQ(path.points.back().x, 200.0);
  EXPECT_EQ(path.points.back().y, 40.0);
  // Within the allowance, but for the last step onto the goal.
  EXPECT_LE(path.total_length, 4 * 200.0 + 4);
  // Where the mover's box (x to x + 15, rounded) passes the wall's columns
  // (80 to 95), it lies wholly above or below the wall's rows (8 to 87).
  int points_beside_the_wall = 0;
  for (const resources::RPathPoint& point : path.points) {
    if (point.x < 64.5 || point.x > 95.5) continue;
    ++points_beside_the_wall;
    EXPECT_TRUE(point.y > 87.5 || point.y < -7.5) << point.x << " " << point.y;
  }
  EXPECT_GT(points_beside_the_wall, 0);
  EXPECT_EQ(Where(), "0 40 10");
  // A length factor below 1, or no step, cannot start.
  const std::string route = Route(path_);
  EXPECT_EQ(Mp("mp_potential_path", {double(path_), 200, 40, 4, 0.9, 0}, &Mover()), 0.0);
  EXPECT_EQ(Mp("mp_potential_path", {double(path_), 200, 40, 0, 4, 0}, &Mover()), 0.0);
  EXPECT_EQ(Route(path_), route);
  // Too short a length allowance gives up part of the way.
  EXPECT_EQ(Mp("mp_potential_path", {double(path_), 200, 40, 4, 1, 0}, &Mover()), 0.0);
  EXPECT_GT(R().paths.Get(path_)->total_length, 200.0);
  EXPECT_EQ(Where(), "0 40 10");
}

}  // namespace
}  // namespace vendrel::testing
