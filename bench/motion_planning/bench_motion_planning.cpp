// Grid route search: mp_grid_path, called through the built-in registry as
// game code calls it, against a plain breadth-first search in C++ over the
// same cells, on mazes of 200 by 200 and 1000 by 1000 cells (or the sizes
// given as arguments). Both search four ways from one corner of the maze to
// the other and build the route of cell centres. Prints the median times
// and their ratio (Vendrel / plain BFS); lower is better, 1 means as fast.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "base/value.h"
#include "code/function_registry.h"
#include "interpreter/vm.h"
#include "resources/game_resources.h"
#include "runtime/function_families.h"

namespace {

using vendrel::interp::RValue;
using Clock = std::chrono::steady_clock;

constexpr int kCellSize = 16;

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A perfect maze: blocked[row * size + column]; the rooms lie at odd
// coordinates and every room reaches every other by exactly one way, so a
// search from corner to corner walks a long winding corridor.
std::vector<char> MakeMaze(int size, unsigned seed) {
  std::vector<char> blocked(size_t(size) * size, 1);
  std::mt19937 random(seed);
  const int rooms = (size - 1) / 2;
  std::vector<char> visited(size_t(rooms) * rooms, 0);
  std::vector<std::pair<int, int>> stack{{0, 0}};
  visited[0] = 1;
  blocked[size_t(1) * size + 1] = 0;
  const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  while (!stack.empty()) {
    const auto [a, b] = stack.back();
    int choices[4], count = 0;
    for (int k = 0; k < 4; ++k) {
      const int na = a + steps[k][0], nb = b + steps[k][1];
      if (na >= 0 && na < rooms && nb >= 0 && nb < rooms && !visited[size_t(nb) * rooms + na])
        choices[count++] = k;
    }
    if (count == 0) {
      stack.pop_back();
      continue;
    }
    const int k = choices[random() % unsigned(count)];
    const int na = a + steps[k][0], nb = b + steps[k][1];
    visited[size_t(nb) * rooms + na] = 1;
    blocked[size_t(2 * b + 1 + steps[k][1]) * size + 2 * a + 1 + steps[k][0]] = 0;
    blocked[size_t(2 * nb + 1) * size + 2 * na + 1] = 0;
    stack.push_back({na, nb});
  }
  return blocked;
}

// The plain search: distances in their own array, a vector as the queue,
// then the way back from the goal through ever smaller distances.
class PlainSearch {
 public:
  PlainSearch(const std::vector<char>& blocked, int size)
      : blocked_(blocked), size_(size), distance_(blocked.size()) {
    queue_.reserve(blocked.size());
  }

  std::vector<std::pair<double, double>> Route(int start_column, int start_row, int goal_column,
                                               int goal_row) {
    std::fill(distance_.begin(), distance_.end(), -1);
    queue_.clear();
    const int start = start_row * size_ + start_column, goal = goal_row * size_ + goal_column;
    distance_[size_t(start)] = 0;
    queue_.push_back(start);
    const int offsets[4] = {-1, 1, -size_, size_};
    for (size_t head = 0; head < queue_.size(); ++head) {
      const int cell = queue_[head];
      if (cell == goal) break;
      const int column = cell % size_, row = cell / size_;
      const bool inside[4] = {column > 0, column + 1 < size_, row > 0, row + 1 < size_};
      for (int k = 0; k < 4; ++k) {
        const int next = cell + offsets[k];
        if (inside[k] && !blocked_[size_t(next)] && distance_[size_t(next)] < 0) {
          distance_[size_t(next)] = distance_[size_t(cell)] + 1;
          queue_.push_back(next);
        }
      }
    }
    std::vector<std::pair<double, double>> route;
    if (distance_[size_t(goal)] < 0) return route;
    for (int cell = goal;;) {
      route.emplace_back((cell % size_) * kCellSize + kCellSize / 2,
                         (cell / size_) * kCellSize + kCellSize / 2);
      if (cell == start) break;
      const int column = cell % size_, row = cell / size_;
      const bool inside[4] = {column > 0, column + 1 < size_, row > 0, row + 1 < size_};
      for (int k = 0; k < 4; ++k) {
        const int next = cell + offsets[k];
        if (inside[k] && distance_[size_t(next)] == distance_[size_t(cell)] - 1) {
          cell = next;
          break;
        }
      }
    }
    std::reverse(route.begin(), route.end());
    return route;
  }

 private:
  const std::vector<char>& blocked_;
  int size_;
  std::vector<int> distance_;
  std::vector<int> queue_;
};

// A built-in function found by name once, as the compiler resolves a call
// in game code, then called with its arguments.
class Builtin {
 public:
  explicit Builtin(const char* name)
      : handler_(vendrel::code::BuiltinFunctionAt(vendrel::code::FindBuiltinFunction(name))
                     .handler) {}
  RValue operator()(std::vector<RValue> arguments) const {
    RValue result;
    handler_(vendrel::interp::TheVm(), nullptr, nullptr, int(arguments.size()), result,
             arguments.data());
    return result;
  }

 private:
  vendrel::code::FunctionHandler handler_;
};

void Benchmark(int size, int rounds) {
  const std::vector<char> blocked = MakeMaze(size, 5);
  const int last = size % 2 == 1 ? size - 2 : size - 3;  // the last room
  const double centre = kCellSize / 2;

  const Builtin grid_create("mp_grid_create"), add_cell("mp_grid_add_cell"),
      grid_path("mp_grid_path"), grid_destroy("mp_grid_destroy");
  const RValue grid = grid_create({RValue(0.0), RValue(0.0), RValue(double(size)),
                                              RValue(double(size)), RValue(double(kCellSize)),
                                              RValue(double(kCellSize))});
  for (int row = 0; row < size; ++row)
    for (int column = 0; column < size; ++column)
      if (blocked[size_t(row) * size + column])
        add_cell({grid, RValue(double(column)), RValue(double(row))});
  auto& paths = vendrel::resources::Resources().paths;
  const int path_id = paths.Add(std::make_unique<vendrel::resources::CPath>(), "route");
  const std::vector<RValue> search = {grid,
                                      RValue(double(path_id)),
                                      RValue(kCellSize + centre),
                                      RValue(kCellSize + centre),
                                      RValue(last * kCellSize + centre),
                                      RValue(last * kCellSize + centre),
                                      RValue(0.0)};
  PlainSearch plain(blocked, size);

  std::vector<double> ours, theirs;
  size_t our_points = 0, their_points = 0;
  for (int round = 0; round < rounds; ++round) {
    auto start = Clock::now();
    if (grid_path(search).real != 1.0) std::printf("error: no route found\n");
    ours.push_back(Seconds(start));
    our_points = paths.Get(path_id)->points.size();
    start = Clock::now();
    their_points = plain.Route(1, 1, last, last).size();
    theirs.push_back(Seconds(start));
  }
  if (our_points != their_points)
    std::printf("error: routes differ: %zu and %zu points\n", our_points, their_points);
  const double our_median = Median(ours), their_median = Median(theirs);
  std::printf("maze %4d x %-4d route %7zu points  vendrel %8.3f ms  plain BFS %8.3f ms  ratio %5.2f\n",
              size, size, our_points, our_median * 1e3, their_median * 1e3,
              our_median / their_median);
  grid_destroy({grid});
}

}  // namespace

int main(int argc, char** argv) {
  vendrel::runtime::RegisterMotionPlanningFunctions();
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {200, 1000};
  for (int size : sizes) {
    if (size < 5) continue;
    // About the same total time for each size.
    Benchmark(size, std::max(5, 2000000 / (size * size) * 10));
  }
  return 0;
}
