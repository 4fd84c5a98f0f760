#include "platform/leftovers.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/temp_path.h"

namespace vendrel::platform {
namespace {

namespace fs = std::filesystem;

// The owner mark of a child process that has ended: its id and start time
// read before it is reaped (a zombie keeps its /proc entry), then reaped.
std::string MarkOfEndedProcess() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::string after = line.substr(line.rfind(')') + 2);
  std::string field;
  std::istringstream fields(after);
  for (int number = 3; number <= 22; ++number) fields >> field;
  ::waitpid(child, nullptr, 0);
  return ".vendrel-tmp." + std::to_string(child) + "-" + field;
}

TEST(Leftovers, OnlyEntriesOfEndedOwnersAreRemoved) {
  const fs::path folder = vendrel::testing::TestTempPath("-leftovers");
  fs::create_directories(folder);
  const std::string ended = MarkOfEndedProcess();
  // Our own id with another start time: an earlier process given the same id.
  const std::string reused = ".vendrel-tmp." + std::to_string(::getpid()) + "-1";
  struct Entry {
    std::string name;
    bool directory;
    bool removed;
  };
  const std::vector<Entry> entries = {
      {"save.sav" + OwnerMark() + ".a1b2c3", false, false},  // this process's own
      {"save.sav" + ended + ".d4e5f6", false, true},
      {"game.ini" + reused + ".g7h8i9", false, true},
      {"vn_ttt_123" + ended, true, true},
      {"vn_ttt_456" + OwnerMark(), true, false},
      {"vn_ttt_789", true, false},                        // not named by this program
      {"notes.vendrel-tmp.x-y.z", false, false},          // a mark that is none
      {"save.sav.tmp-Ab12Cd", false, false},
      {"readme.txt", false, false},
  };
  for (const Entry& entry : entries) {
    if (entry.directory) {
      fs::create_directory(folder / entry.name);
      std::ofstream(folder / entry.name / "D3DX8.dll") << "x";
    } else {
      std::ofstream(folder / entry.name) << "x";
    }
  }
  EXPECT_EQ(RemoveLeftovers(folder.string()), 3);
  for (const Entry& entry : entries)
    EXPECT_EQ(fs::exists(folder / entry.name), !entry.removed) << entry.name;
  fs::remove_all(folder);
}

TEST(Leftovers, TemporaryNamesCarryTheMark) {
  EXPECT_EQ(TemporaryPatternBeside("/x/save.sav"), "/x/save.sav" + OwnerMark() + ".XXXXXX");
  EXPECT_FALSE(OwnerHasEnded("a" + OwnerMark() + ".abcdef"));
  EXPECT_EQ(OwnerMark().rfind(".vendrel-tmp." + std::to_string(::getpid()) + "-", 0), 0u);
}

}  // namespace
}  // namespace vendrel::platform
