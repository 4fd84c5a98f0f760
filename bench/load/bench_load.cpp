// Loads a large generated game (see game_generator.h) the way the runner
// does, reading the file, its container and the whole game data, and
// times it against plain zlib inflating the same compressed blocks (the
// game data block and every picture and sound in it) after reading the
// same file, each into a buffer of its known size. Both sides run ROUNDS
// times, alternated; prints the median times and the median of the
// rounds' ratios (Vendrel / zlib; lower is better).
//
// Usage: bench_load [ROUNDS]            (default 5; the game is written to
//                                        a temporary file and removed)
//        bench_load --write FILE        only writes the game file
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/stream.h"
#include "bench/load/game_generator.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "runner/container.h"
#include "runner/game_data.h"

using namespace vendrel;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A compressed block and the size it inflates to.
struct Block {
  std::vector<uint8_t> packed;
  size_t size;
};

void AddBlock(std::vector<Block>& blocks, const void* bytes, size_t size) {
  std::vector<uint8_t> content(size);
  std::memcpy(content.data(), bytes, size);
  blocks.push_back({runner::Deflate(content), size});
}

// The blocks the game file holds, as the writer compressed them.
std::vector<Block> GameBlocks(const runner::GameData& game, const std::vector<uint8_t>& data) {
  std::vector<Block> blocks;
  AddBlock(blocks, data.data(), data.size());
  const resources::GameResources& r = game.resources;
  for (int i = 0; i < r.sprites.Count(); ++i)
    for (const runner::CBitmap32& frame : r.sprites.Get(i)->frames)
      AddBlock(blocks, frame.pixels.data(), frame.pixels.size() * 4);
  for (int i = 0; i < r.sounds.Count(); ++i) {
    const std::vector<uint8_t>& sound = *r.sounds.Get(i)->data;
    AddBlock(blocks, sound.data(), sound.size());
  }
  return blocks;
}

// Returns a checksum so that no work is left out.
size_t LoadWithVendrel(const std::string& path) {
  runner::CStream file;
  file.LoadFromFile(path);
  runner::ContainerReadResult read = runner::ReadContainer(file);
  file.Clear();
  if (read.problem != runner::ContainerProblem::None) {
    std::fprintf(stderr, "bench_load: the container does not read\n");
    std::exit(1);
  }
  runner::CStream data(std::move(read.container.game_data));
  runner::GameData game;
  runner::LoadResult result = runner::ReadGameData(data, game);
  if (!result.Loaded()) {
    std::fprintf(stderr, "bench_load: %s\n", result.message.c_str());
    std::exit(1);
  }
  return size_t(game.resources.sprites.Count() + game.resources.sounds.Count());
}

size_t InflateWithZlib(const std::string& path, const std::vector<Block>& blocks) {
  std::string file, reason;
  if (!platform::ReadWholeFile(path, file, &reason)) {
    std::fprintf(stderr, "bench_load: %s\n", reason.c_str());
    std::exit(1);
  }
  size_t total = file.size() & 1;
  for (const Block& block : blocks) {
    std::vector<uint8_t> out(block.size);
    uLongf size = uLongf(out.size());
    if (uncompress(out.data(), &size, block.packed.data(), uLong(block.packed.size())) != Z_OK) {
      std::fprintf(stderr, "bench_load: a block does not inflate\n");
      std::exit(1);
    }
    total += out[size / 2];
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  const bool write_only = argc > 2 && std::strcmp(argv[1], "--write") == 0;
  const int rounds = !write_only && argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  runner::GameData game = bench::GenerateLargeGame();
  std::vector<uint8_t> file = bench::GameFileBytes(game);
  std::string path = write_only ? argv[2]
                                : (std::filesystem::temp_directory_path() /
                                   ("bench_load_" + std::to_string(getpid()) + ".game"))
                                      .string();
  if (!platform::WriteFileAtomically(path, file.data(), file.size())) {
    std::fprintf(stderr, "bench_load: cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("game file %s: %.1f MB\n", path.c_str(), double(file.size()) / 1e6);
  if (write_only) return 0;
  std::vector<Block> blocks = GameBlocks(game, runner::WriteGameData(game));
  file.clear();
  file.shrink_to_fit();
  game = {};

  std::vector<double> ours, theirs, ratios;
  size_t sink = 0;
  for (int round = 0; round < rounds; ++round) {
    auto start = Clock::now();
    sink += LoadWithVendrel(path);
    ours.push_back(Seconds(start));
    start = Clock::now();
    sink += InflateWithZlib(path, blocks);
    theirs.push_back(Seconds(start));
    ratios.push_back(ours.back() / theirs.back());
  }
  std::filesystem::remove(path);
  std::printf("%zu blocks; load %.3f s, zlib %.3f s, ratio %.2f (median of %d rounds; checksum %zu)\n",
              blocks.size(), Median(ours), Median(theirs), Median(ratios), rounds, sink);
  return 0;
}
