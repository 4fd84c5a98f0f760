/*
 * Builds grids that divide a rectangle of the room into free and blocked cells, fills them from
 * rectangles or instance bounding boxes, and finds shortest routes by breadth-first search, which
 * are written into a path resource. The search treats a cell index as column * rows + row. While
 * it runs, it overwrites the cells it reaches with distance marks and resets all of them to kFree
 * before returning. Grids live in a static table of owned pointers whose indices are the ids
 * returned by CreateGrid; destroyed slots become null and the next creation reuses them.
 */
#include "runtime/motion_grid.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "runtime/collision.h"

namespace vendrel::runtime {

namespace {

// The speed value given to every point of a found route.
constexpr double kRouteSpeed = 100.0;

}  // namespace

// Negative counts become 0 and give an empty grid; cell sizes are kept as given, and RangeOf
// treats a nonpositive size as covering nothing.
CGrid::CGrid(int left, int top, int columns, int rows, int cell_width, int cell_height)
    : left_(left),
      top_(top),
      cell_width_(cell_width),
      cell_height_(cell_height),
      columns_(std::max(columns, 0)),
      rows_(std::max(rows, 0)),
      cells_(size_t(columns_) * size_t(rows_), kFree) {}

// Tests columns * rows <= kMaxCells by division so the product cannot overflow; zero rows are
// always allowed.
bool CGrid::CellCountAllowed(int64_t columns, int64_t rows) {
  columns = std::max<int64_t>(columns, 0);
  rows = std::max<int64_t>(rows, 0);
  return rows == 0 || columns <= kMaxCells / rows;
}

void CGrid::ClearAll() { std::fill(cells_.begin(), cells_.end(), kFree); }

void CGrid::SetCell(int column, int row, int32_t value) {
  if (Contains(column, row)) cells_[Index(column, row)] = value;
}

// Gives inclusive column and row ranges clipped to the grid. A rectangle at least one cell past an
// edge gives first > last, so callers' loops do nothing; for example x2 = -40 with 32-pixel cells
// from left 0 gives last column -1.
CGrid::CellRange CGrid::RangeOf(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const {
  // A grid whose cells have no size covers nothing.
  if (cell_width_ <= 0 || cell_height_ <= 0) return {0, -1, 0, -1};
  // Division truncates towards zero, so a point less than one cell before
  // the grid's edge still falls into the first column or row.
  return {std::max<int64_t>((std::min(x1, x2) - left_) / cell_width_, 0),
          std::min<int64_t>((std::max(x1, x2) - left_) / cell_width_, columns_ - 1),
          std::max<int64_t>((std::min(y1, y2) - top_) / cell_height_, 0),
          std::min<int64_t>((std::max(y1, y2) - top_) / cell_height_, rows_ - 1)};
}

// The corners may come in any order; every covered cell is overwritten, blocked or not.
void CGrid::SetRectangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int32_t value) {
  const CellRange range = RangeOf(x1, y1, x2, y2);
  for (int64_t i = range.first_column; i <= range.last_column; ++i)
    for (int64_t j = range.first_row; j <= range.last_row; ++j)
      cells_[Index(int(i), int(j))] = value;
}

// Without [precise], every cell the box touches is blocked. With it, a cell is blocked only when
// RectangleTest finds the instance in the cell's pixel rectangle; cell (2, 1) with 32x32 cells
// from (0, 0) spans x 64..95 and y 32..63. Cells already below kFree are not retested.
void CGrid::AddInstance(const CInstance& instance, bool precise) {
  const CellRange range =
      RangeOf(instance.bbox_left, instance.bbox_top, instance.bbox_right, instance.bbox_bottom);
  for (int64_t i = range.first_column; i <= range.last_column; ++i) {
    for (int64_t j = range.first_row; j <= range.last_row; ++j) {
      int32_t& cell = cells_[Index(int(i), int(j))];
      if (!precise) {
        cell = kBlocked;
        continue;
      }
      const double x = double(left_ + i * cell_width_), y = double(top_ + j * cell_height_);
      if (cell >= kFree &&
          RectangleTest(instance, x, y, x + cell_width_ - 1, y + cell_height_ - 1, true))
        cell = kBlocked;
    }
  }
}

// -1 outside the grid; the far edges are excluded, so x = left + columns * cell_width is outside.
int64_t CGrid::CellAt(int64_t x, int64_t y) const {
  if (x < left_ || x >= left_ + int64_t(columns_) * cell_width_) return -1;
  if (y < top_ || y >= top_ + int64_t(rows_) * cell_height_) return -1;
  return Index(int((x - left_) / cell_width_), int((y - top_) / cell_height_));
}

bool CGrid::FindPath(resources::CPath& path, int64_t start_x, int64_t start_y, int64_t goal_x,
                     int64_t goal_y, bool diagonal) {
  const int64_t start = CellAt(start_x, start_y), goal = CellAt(goal_x, goal_y);
  // A start or goal cell below kFree is blocked, and the search fails at once.
  if (start < 0 || cells_[start] < kFree || goal < 0 || cells_[goal] < kFree) return false;

  // Each reached cell holds its distance from the start plus 1 and is
  // appended to the queue; no cell is reached twice.
  const int64_t rows = rows_;
  // queue_ is a reused member buffer; head walks it while new cells are appended, so it also
  // serves as the list of cells to reset afterwards.
  queue_.clear();
  cells_[start] = 1;
  queue_.push_back(int32_t(start));
  bool found = false;
  for (size_t head = 0; head < queue_.size(); ++head) {
    const int64_t cell = queue_[head];
    if (cell == goal) {
      found = true;
      break;
    }
    const int64_t column = cell / rows, row = cell % rows;
    const int32_t next = cells_[cell] + 1;
    const auto reach = [&](int64_t neighbour) {
      cells_[neighbour] = next;
      queue_.push_back(int32_t(neighbour));
    };
    // Whether each side is free and not yet reached, all taken before any
    // of them is marked.
    const bool left = column > 0 && cells_[cell - rows] == kFree;
    const bool right = column + 1 < columns_ && cells_[cell + rows] == kFree;
    const bool up = row > 0 && cells_[cell - 1] == kFree;
    const bool down = row + 1 < rows && cells_[cell + 1] == kFree;
    if (left) reach(cell - rows);
    if (right) reach(cell + rows);
    if (up) reach(cell - 1);
    if (down) reach(cell + 1);
    // A diagonal is taken only when both orthogonal sides next to it were free before this cell
    // marked any of them, so the route never cuts a blocked corner.
    if (!diagonal) continue;
    if (down && left && cells_[cell - rows + 1] == kFree) reach(cell - rows + 1);
    if (up && left && cells_[cell - rows - 1] == kFree) reach(cell - rows - 1);
    if (down && right && cells_[cell + rows + 1] == kFree) reach(cell + rows + 1);
    if (up && right && cells_[cell + rows - 1] == kFree) reach(cell + rows - 1);
  }

  // The route runs from the exact goal point through the centre of each cell between, found by
  // walking back along the marks, to the exact start point, and is then reversed; column 2 with
  // 32-pixel cells from left 0 has centre x 80.
  if (found) {
    // The goal's mark is the number of cells on the route.
    std::vector<resources::RPathPoint> route;
    route.reserve(size_t(cells_[goal]) + 1);
    route.push_back({double(goal_x), double(goal_y), kRouteSpeed});
    int64_t cell = goal;
    while (cell >= 0 && cell != start) {
      cell = Predecessor(cell, diagonal);
      if (cell < 0 || cell == start) break;
      const int64_t column = cell / rows, row = cell % rows;
      route.push_back({double(left_ + column * cell_width_ + cell_width_ / 2),
                       double(top_ + row * cell_height_ + cell_height_ / 2), kRouteSpeed});
    }
    // The path is written only when the walk back reached the start.
    found = cell == start;
    route.push_back({double(start_x), double(start_y), kRouteSpeed});
    std::reverse(route.begin(), route.end());
    if (found) path.SetOpenStraightRoute(std::move(route));
  }
  // Every queued cell, the start included, goes back to kFree, so the next search again sees only
  // its own marks.
  for (const int32_t cell : queue_) cells_[cell] = kFree;
  return found;
}

// Finds a neighbour whose mark is one less, trying left, right, up and down first and then the
// diagonals; -1 when there is none.
int64_t CGrid::Predecessor(int64_t cell, bool diagonal) const {
  const int64_t rows = rows_;
  const int64_t column = cell / rows, row = cell % rows;
  const int32_t previous = cells_[cell] - 1;
  const bool left = column > 0, right = column + 1 < columns_;
  const bool up = row > 0, down = row + 1 < rows;
  if (left && cells_[cell - rows] == previous) return cell - rows;
  if (right && cells_[cell + rows] == previous) return cell + rows;
  if (up && cells_[cell - 1] == previous) return cell - 1;
  if (down && cells_[cell + 1] == previous) return cell + 1;
  // A diagonal step back is taken only past two open sides, as the search
  // took it, so that the route never cuts the corner of a blocked cell.
  const auto open = [&](int64_t side) { return cells_[side] != kBlocked; };
  const auto diagonal_back = [&](bool inside, int64_t corner, int64_t side1, int64_t side2) {
    return inside && cells_[corner] == previous && open(side1) && open(side2);
  };
  if (diagonal) {
    if (diagonal_back(down && left, cell - rows + 1, cell + 1, cell - rows)) return cell - rows + 1;
    if (diagonal_back(down && right, cell + rows + 1, cell + 1, cell + rows))
      return cell + rows + 1;
    if (diagonal_back(up && left, cell - rows - 1, cell - 1, cell - rows)) return cell - rows - 1;
    if (diagonal_back(up && right, cell + rows - 1, cell - 1, cell + rows)) return cell + rows - 1;
  }
  // Not reached: the cell that marked this one is always among the above.
  return -1;
}

// The table -------------------------------------------------------------------

namespace {

// A function-local static, so the table exists before first use from any caller.
std::vector<std::unique_ptr<CGrid>>& Grids() {
  static std::vector<std::unique_ptr<CGrid>> grids;
  return grids;
}

}  // namespace

CGrid* FindGrid(int64_t id) {
  const auto& grids = Grids();
  return id >= 0 && id < int64_t(grids.size()) ? grids[size_t(id)].get() : nullptr;
}

// Returns -1 when the cell count is too large. Otherwise it fills the first null slot: with ids
// 0..2 and grid 1 destroyed, the next grid gets id 1.
int CreateGrid(int left, int top, int columns, int rows, int cell_width, int cell_height) {
  if (!CGrid::CellCountAllowed(columns, rows)) return -1;
  auto grid = std::make_unique<CGrid>(left, top, columns, rows, cell_width, cell_height);
  auto& grids = Grids();
  const auto empty = std::find(grids.begin(), grids.end(), nullptr);
  if (empty != grids.end()) {
    *empty = std::move(grid);
    return int(empty - grids.begin());
  }
  grids.push_back(std::move(grid));
  return int(grids.size()) - 1;
}

// Unknown or already destroyed ids are ignored; the slot stays null so other grids keep their ids.
void DestroyGrid(int64_t id) {
  if (FindGrid(id) != nullptr) Grids()[size_t(id)].reset();
}

// Instance ids are tested before object indices because both are nonnegative and ids start at
// kFirstInstanceId. Other negative values, and a self or other that is null, add nothing.
void AddInstancesToGrid(CGrid& grid, int obj, bool precise, const CInstance* self,
                        const CInstance* other) {
  // Unlike the collision searches, instances marked destroyed count.
  if (obj == kOwnerSelf || obj == kOwnerOther) {
    const CInstance* chosen = obj == kOwnerSelf ? self : other;
    if (chosen != nullptr) grid.AddInstance(*chosen, precise);
  } else if (obj == kAllInstances) {
    // Every active instance is added, whatever its object.
    for (int i = 0; i < ActiveInstanceCount(); ++i) grid.AddInstance(*ActiveInstanceAt(i), precise);
  } else if (obj >= kFirstInstanceId) {
    const InstanceAccess& access = Instances();
    const CInstance* instance = access.find != nullptr ? access.find(obj) : nullptr;
    if (instance != nullptr) grid.AddInstance(*instance, precise);
  } else if (obj >= 0) {
    // An object index adds each instance in that object's family.
    for (int i = 0; i < FamilyInstanceCount(obj); ++i)
      grid.AddInstance(*FamilyInstanceAt(obj, i), precise);
  }
}

}  // namespace vendrel::runtime
