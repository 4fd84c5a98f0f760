// Grid motion planning: grids of free and blocked cells laid over the
// room, filled from rectangles and instances, searched breadth-first for a
// route of cell centres that is written into a path; and the table of
// grids that game code addresses by id.
#pragma once

#include <cstdint>
#include <vector>

#include "resources/path.h"
#include "runtime/instance.h"

namespace vendrel::runtime {

class CGrid {
 public:
  static constexpr int32_t kFree = 0;
  static constexpr int32_t kBlocked = -1;
  // The most cells a grid may have (8192 by 8192): a search needs the cells
  // and a queue of as many indexes.
  static constexpr int64_t kMaxCells = int64_t(1) << 26;

  // Every cell free. Negative counts make an empty grid; the cell count
  // must not exceed kMaxCells (see CellCountAllowed).
  CGrid(int left, int top, int columns, int rows, int cell_width, int cell_height);
  static bool CellCountAllowed(int64_t columns, int64_t rows);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  int CellWidth() const { return cell_width_; }
  int CellHeight() const { return cell_height_; }
  bool Contains(int column, int row) const {
    return column >= 0 && column < columns_ && row >= 0 && row < rows_;
  }
  // kFree or kBlocked; the cell must lie in the grid.
  int32_t Cell(int column, int row) const { return cells_[Index(column, row)]; }

  void ClearAll();
  // A cell outside the grid is ignored.
  void SetCell(int column, int row, int32_t value);
  // Sets the cells that the room rectangle (x1, y1)..(x2, y2) reaches into,
  // corners in any order.
  void SetRectangle(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int32_t value);
  // Blocks the cells that [instance]'s bounding box reaches into; with
  // [precise], only those whose rectangle the instance's collision test
  // (with masks) finds it in.
  void AddInstance(const CInstance& instance, bool precise);

  // Searches breadth-first from the start's cell to the goal's, in four
  // directions, and also diagonally with [diagonal] where both cells beside
  // the diagonal are free. On success [path] becomes the open straight
  // route from the start through the centres of the cells between to the
  // goal, and the result is true; otherwise the path is left alone. The
  // cells are as before either way.
  bool FindPath(resources::CPath& path, int64_t start_x, int64_t start_y, int64_t goal_x,
                int64_t goal_y, bool diagonal);

 private:
  // Cells at or after first and at or before last, in both directions.
  struct CellRange {
    int64_t first_column, last_column, first_row, last_row;
  };
  // Cell (column, row) lies at column * rows + row.
  int64_t Index(int column, int row) const { return int64_t(column) * rows_ + row; }
  CellRange RangeOf(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const;
  // The index of the cell holding room point (x, y), or -1 off the grid.
  int64_t CellAt(int64_t x, int64_t y) const;
  // During a search: the reached neighbour one step nearer the start than
  // [cell], or -1.
  int64_t Predecessor(int64_t cell, bool diagonal) const;

  int left_, top_, cell_width_, cell_height_, columns_, rows_;
  std::vector<int32_t> cells_;
  // The cells a search reached, in order (kept between searches so that
  // repeated searches do not allocate).
  std::vector<int32_t> queue_;
};

// The grid table: an id is a position, counted from 0; a new grid takes the
// lowest empty position. Null for an id with no grid.
CGrid* FindGrid(int64_t id);
// The new grid's id, or -1 when its cell count is not allowed.
int CreateGrid(int left, int top, int columns, int rows, int cell_width, int cell_height);
void DestroyGrid(int64_t id);

// Blocks in grid [grid] the cells covered by the instances that [obj]
// names: -1 [self], -2 [other], -3 every active instance, an object (with
// its descendants) or an instance id; instances marked destroyed count too.
void AddInstancesToGrid(CGrid& grid, int obj, bool precise, const CInstance* self,
                        const CInstance* other);

}  // namespace vendrel::runtime
