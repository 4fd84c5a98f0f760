/*
 * Picks a base folder from the environment, /tmp and the current directory, makes one randomly
 * named run directory in it and keeps its path in g_temp_dir, which TempDir, RemoveTempDir and
 * MakeTempFileName all read. CreateTempDir has to succeed first; before that, and after
 * RemoveTempDir, the path is empty and the other calls do nothing or return an empty name.
 */
#include "platform/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>
#include <vector>

#include "platform/exit_cleanup.h"
#include "platform/leftovers.h"

namespace vendrel::platform {

namespace fs = std::filesystem;

namespace {

// Empty means there is no run directory.
std::string g_temp_dir;

// Separate from the game's generator so that a seeded game still gets
// fresh directory names.
std::mt19937& NameGenerator() {
  static std::mt19937 generator{std::random_device{}()};
  return generator;
}

// Draws from 0 to 99999, so a base or a suffix has at most 100000 distinct names.
int RandomNumber() { return std::uniform_int_distribution<int>(0, 99999)(NameGenerator()); }

bool TryBase(const fs::path& base) {
  if (base.empty()) return false;
  std::error_code error;
  // Give up on a base after a bounded number of names taken.
  for (int attempt = 0; attempt < 1000; ++attempt) {
    fs::path candidate =
        base / ("vn_ttt_" + std::to_string(RandomNumber()) + platform::OwnerMark());
    // A taken name costs one of the 1000 attempts; a name that cannot be created ends this base at
    // once.
    if (fs::exists(candidate, error)) continue;
    fs::create_directories(candidate, error);
    if (error || !fs::is_directory(candidate, error)) return false;
    g_temp_dir = fs::absolute(candidate, error).string();
    // Keeps the relative path when it cannot be made absolute.
    if (error) g_temp_dir = candidate.string();
    return true;
  }
  return false;
}

}  // namespace

bool CreateTempDir() {
  std::vector<fs::path> bases;
  if (const char* temp = std::getenv("temp"); temp && *temp) {
    bases.emplace_back(temp);
  } else if (const char* tmp = std::getenv("tmp"); tmp && *tmp) {
    bases.emplace_back(tmp);
  }
  if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir && *tmpdir) bases.emplace_back(tmpdir);
  bases.emplace_back("/tmp");
  std::error_code error;
  // On failure current_path gives an empty path, which TryBase rejects.
  bases.push_back(fs::current_path(error));
  for (const fs::path& base : bases) {
    if (TryBase(base)) {
      // The directories of runs that were killed before they could remove
      // theirs.
      platform::RemoveLeftovers(base.string());
      platform::RemoveDirectoryAtExit(g_temp_dir);
      return true;
    }
  }
  return false;
}

const std::string& TempDir() { return g_temp_dir; }

void RemoveTempDir() {
  if (g_temp_dir.empty()) return;
  platform::RemoveTrackedDirectoryNow();
  g_temp_dir.clear();
}

std::string MakeTempFileName(std::string_view suffix) {
  if (g_temp_dir.empty()) return {};
  std::error_code error;
  // The name is not created here, so two calls can return the same name until a file is made under
  // it.
  for (;;) {
    fs::path candidate =
        fs::path(g_temp_dir) / ("a" + std::to_string(RandomNumber()) + std::string(suffix));
    if (!fs::exists(candidate, error)) return candidate.string();
  }
}

}  // namespace vendrel::platform
