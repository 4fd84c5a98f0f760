// Sorted map and priority queue of game values against std::multimap doing
// the same operations on the same keys, at 1,000,000 entries (or the count
// given as the first argument). Prints each phase's times and their ratio
// (Vendrel / std::multimap); lower is better, 1 means as fast.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "library/data_structures.h"

namespace {

using vendrel::interp::RValue;
using Clock = std::chrono::steady_clock;

// Wall time since start, in seconds, from the steady clock.
double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Keeps results alive so the work cannot be optimised away.
double g_sink = 0;
// Feeds each result into g_sink, which main prints, so the timed lookups have an observable
// effect.
void Use(const RValue& value) { g_sink += value.IsReal() ? value.real : double(value.str.size()); }

// The ratio divides our time by the std::multimap time, so 0.5 means twice as fast.
void Report(const char* phase, size_t count, double ours, double theirs) {
  std::printf("%-34s %9zu  vendrel %8.3f s  std::multimap %8.3f s  ratio %5.2f\n", phase, count,
              ours, theirs, ours / theirs);
}

// The RValues are built before any timing, so converting keys is not measured. Both maps receive
// the same keys in the same order, and lookups use one shuffled order fixed by seed 7 so runs
// repeat.
template <class Key>
void BenchmarkMap(const char* kind, const std::vector<Key>& keys,
                  RValue (*make)(const Key&)) {
  const size_t count = keys.size();
  std::vector<RValue> values;
  values.reserve(count);
  for (const Key& key : keys) values.push_back(make(key));
  std::vector<size_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));

  vendrel::library::CDS_Map map;
  std::multimap<Key, double> reference;
  std::string phase;

  auto start = Clock::now();
  // The value of each key is its insertion index, matching the double stored in the reference map.
  for (size_t i = 0; i < count; ++i) map.Add(values[i], RValue(double(i)));
  double ours = Seconds(start);
  start = Clock::now();
  for (size_t i = 0; i < count; ++i) reference.emplace(keys[i], double(i));
  // The phase string stays alive across Report, which only holds its c_str pointer.
  Report((phase = std::string(kind) + " map add").c_str(), count, ours, Seconds(start));

  start = Clock::now();
  for (size_t i : order) Use(map.FindValue(values[i]));
  ours = Seconds(start);
  start = Clock::now();
  for (size_t i : order) g_sink += reference.find(keys[i])->second;
  Report((phase = std::string(kind) + " map find_value").c_str(), count, ours, Seconds(start));

  start = Clock::now();
  // FindNext is measured against upper_bound, the first key strictly greater; the reference skips
  // the end when the key is the largest.
  for (size_t i : order) Use(map.FindNext(values[i]));
  ours = Seconds(start);
  start = Clock::now();
  for (size_t i : order) {
    auto next = reference.upper_bound(keys[i]);
    if (next != reference.end()) g_sink += next->second;
  }
  Report((phase = std::string(kind) + " map find_next").c_str(), count, ours, Seconds(start));

  start = Clock::now();
  // Each key is deleted once, and the reference erases one entry per find, so both should end
  // empty.
  for (size_t i : order) map.Delete(values[i]);
  ours = Seconds(start);
  start = Clock::now();
  for (size_t i : order) reference.erase(reference.find(keys[i]));
  Report((phase = std::string(kind) + " map delete").c_str(), count, ours, Seconds(start));
  if (map.Size() != 0 || !reference.empty()) std::printf("error: maps not empty\n");
}

// Keeps the compiler from hoisting a read of [object] out of a loop.
template <class T>
void Clobber(T& object) {
  // The empty asm with a memory clobber makes the compiler assume the object may have changed.
  // Each iteration must therefore look up the minimum again instead of reusing the first result.
  asm volatile("" : : "g"(&object) : "memory");
}

// The operations on priorities alone, against one std::multimap from
// priority to value.
void BenchmarkPriorityOrder(const std::vector<double>& priorities) {
  const size_t count = priorities.size();
  vendrel::library::CDS_Priority queue;
  std::multimap<double, double> reference;

  auto start = Clock::now();
  for (size_t i = 0; i < count; ++i) queue.Add(RValue(double(i)), RValue(priorities[i]));
  double ours = Seconds(start);
  start = Clock::now();
  for (size_t i = 0; i < count; ++i) reference.emplace(priorities[i], double(i));
  Report("priority add", count, ours, Seconds(start));

  start = Clock::now();
  for (size_t i = 0; i < count; ++i) {
    Clobber(queue);
    Use(queue.FindMin());
  }
  ours = Seconds(start);
  start = Clock::now();
  for (size_t i = 0; i < count; ++i) {
    Clobber(reference);
    g_sink += reference.begin()->second;
  }
  Report("priority find_min", count, ours, Seconds(start));

  start = Clock::now();
  for (size_t i = 0; i < count; ++i) {
    Clobber(queue);
    Use(queue.FindMax());
  }
  ours = Seconds(start);
  start = Clock::now();
  for (size_t i = 0; i < count; ++i) {
    Clobber(reference);
    g_sink += std::prev(reference.end())->second;
  }
  Report("priority find_max", count, ours, Seconds(start));

  // Each round removes the minimum and the maximum and adds two entries, so the size stays at
  // count throughout.
  start = Clock::now();
  for (size_t i = 0; i < count; ++i) {
    Use(queue.DeleteMin());
    Use(queue.DeleteMax());
    queue.Add(RValue(double(i)), RValue(priorities[i]));
    queue.Add(RValue(double(i)), RValue(priorities[count - 1 - i]));
  }
  ours = Seconds(start);
  start = Clock::now();
  for (size_t i = 0; i < count; ++i) {
    g_sink += reference.begin()->second;
    reference.erase(reference.begin());
    g_sink += std::prev(reference.end())->second;
    reference.erase(std::prev(reference.end()));
    reference.emplace(priorities[i], double(i));
    reference.emplace(priorities[count - 1 - i], double(i));
  }
  Report("priority delete_min/max + add", count, ours, Seconds(start));

  start = Clock::now();
  while (size_t(queue.Size()) > count / 2) Use(queue.DeleteMax());
  ours = Seconds(start);
  start = Clock::now();
  while (reference.size() > count / 2) {
    g_sink += std::prev(reference.end())->second;
    reference.erase(std::prev(reference.end()));
  }
  Report("priority delete_max to half", count / 2, ours, Seconds(start));

  start = Clock::now();
  while (queue.Size() > 0) Use(queue.DeleteMin());
  ours = Seconds(start);
  start = Clock::now();
  while (!reference.empty()) {
    g_sink += reference.begin()->second;
    reference.erase(reference.begin());
  }
  Report("priority delete_min until empty", count / 2, ours, Seconds(start));
}

// The operations that find a pair by its value, against a std::multimap
// from priority to value plus one from value to the entry by priority.
void BenchmarkPriorityByValue(const std::vector<double>& priorities) {
  // A separate seed 5 orders the lookups by value differently from the map benchmark.
  const size_t count = priorities.size();
  std::vector<size_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(5));

  vendrel::library::CDS_Priority queue;
  std::multimap<double, double> by_priority;
  std::multimap<double, std::multimap<double, double>::iterator> by_value;
  for (size_t i = 0; i < count; ++i) {
    queue.Add(RValue(double(i)), RValue(priorities[i]));
    // by_value keeps the multimap iterator returned by emplace. Such iterators stay valid while
    // other entries are inserted or erased, so a change of priority can be done as an erase plus
    // an emplace.
    by_value.emplace(double(i), by_priority.emplace(priorities[i], double(i)));
  }

  auto start = Clock::now();
  for (size_t i : order) Use(queue.FindPriority(RValue(double(i))));
  double ours = Seconds(start);
  start = Clock::now();
  for (size_t i : order) g_sink += by_value.find(double(i))->second->first;
  Report("priority find_priority", count, ours, Seconds(start));

  start = Clock::now();
  // Raising every priority by 1 keeps them distinct from their old values, so each pair really
  // moves.
  for (size_t i : order) queue.ChangePriority(RValue(double(i)), RValue(priorities[i] + 1));
  ours = Seconds(start);
  start = Clock::now();
  for (size_t i : order) {
    auto found = by_value.find(double(i));
    by_priority.erase(found->second);
    found->second = by_priority.emplace(priorities[i] + 1, double(i));
  }
  Report("priority change_priority", count, ours, Seconds(start));

  start = Clock::now();
  for (size_t i : order) queue.DeleteValue(RValue(double(i)));
  ours = Seconds(start);
  start = Clock::now();
  for (size_t i : order) {
    auto found = by_value.find(double(i));
    by_priority.erase(found->second);
    by_value.erase(found);
  }
  Report("priority delete_value", count, ours, Seconds(start));
  if (queue.Size() != 0 || !by_priority.empty()) std::printf("error: queues not empty\n");
}

// Both priority benchmarks use the same priorities, drawn with seed 11.
void BenchmarkPriority(size_t count) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> uniform(0, 1e9);
  std::vector<double> priorities(count);
  for (double& priority : priorities) priority = uniform(random);
  BenchmarkPriorityOrder(priorities);
  BenchmarkPriorityByValue(priorities);
}

}  // namespace

int main(int argc, char** argv) {
  // The first argument is read in base 10; without one, one million entries are used.
  size_t count = argc > 1 ? size_t(std::strtoull(argv[1], nullptr, 10)) : 1000000;
  std::mt19937 random(3);
  std::uniform_real_distribution<double> uniform(0, 1e9);
  std::vector<double> reals(count);
  for (double& real : reals) real = uniform(random);
  // A lambda without captures converts to the function pointer that BenchmarkMap takes.
  BenchmarkMap<double>("real-key", reals, [](const double& key) { return RValue(key); });

  std::vector<std::string> strings(count);
  // Strings compare as bytes in both maps, so "key10" sorts before "key9" in each, and the orders
  // agree.
  for (std::string& text : strings) text = "key" + std::to_string(random());
  BenchmarkMap<std::string>("string-key", strings,
                            [](const std::string& key) { return RValue(key); });

  BenchmarkPriority(count);
  // Printing the checksum uses every result gathered by Use, so none of the work can be dropped.
  std::printf("(checksum %g)\n", g_sink);
  return 0;
}
