// vpack: packs a project folder into a game file, checks one, or unpacks a
// game file.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "tools/vpack/vpack.h"

namespace {

namespace fs = std::filesystem;
using namespace vendrel::vpack;

// Printed to stdout with exit 0 for --help or -h, and to stderr with exit 2 for any misuse.
const char* kUsage =
    "Usage: vpack build [--no-compile] PROJECT -o GAME\n"
    "                                 pack a project folder into a game file\n"
    "       vpack check PROJECT       report what build would, without writing a game file\n"
    "       vpack unpack GAME -o PROJECT\n"
    "                                 unpack a game file into a project folder\n"
    "\n"
    "build and check compile all game code and report errors as FILE:LINE:POSITION: message;\n"
    "--no-compile packs code with errors as it is (they show when the game starts).\n";

// Builds [project]: warns about the files it does not use and, when
// [compile], reports code that does not compile. Gives the container, or
// nothing after printing the errors.
bool BuildChecked(const fs::path& project, bool compile, vendrel::runner::Container& container) {
  ReadLog log;
  // [container] is filled in even when the function then returns false.
  container = BuildContainer(project);
  for (const std::string& file : UnusedFiles(project, log))
    std::fprintf(stderr, "vpack: warning: %s: the project does not use this file\n",
                 (project / file).c_str());
  if (!compile) return true;
  std::vector<std::string> errors = CheckGameCode(container.game_data, log);
  for (const std::string& error : errors)
    std::fprintf(stderr, "%s\n", (project / error).c_str());
  // Unused-file warnings never make the build fail; only compile errors do.
  return errors.empty();
}

int Run(const std::vector<std::string>& arguments) {
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const std::string command = arguments.empty() ? "" : arguments[0];
  // Everything after the command; it is empty when no arguments are given.
  std::vector<std::string> rest(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end());
  bool compile = true;
  // --no-compile counts only directly after "build".
  if (command == "build" && !rest.empty() && rest[0] == "--no-compile") {
    compile = false;
    rest.erase(rest.begin());
  }
  vendrel::runner::Container container;
  // check takes exactly one argument, always compiles, and writes nothing.
  if (command == "check" && rest.size() == 1) return BuildChecked(rest[0], true, container) ? 0 : 1;
  // build and unpack both need exactly "SOURCE -o TARGET".
  if (rest.size() != 3 || rest[1] != "-o") {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (command == "build") {
    if (!BuildChecked(rest[0], compile, container)) return 1;
    WriteGameFile(container, rest[2]);
    return 0;
  }
  if (command == "unpack") {
    UnpackGameFile(rest[0], rest[2]);
    return 0;
  }
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

// Every exception ends in a message on stderr and exit 1. bad_alloc is caught first because it
// also derives from std::exception.
int main(int argc, char** argv) {
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::bad_alloc&) {
    std::fputs("vpack: Out of memory.\n", stderr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vpack: %s\n", error.what());
  } catch (...) {
    std::fputs("vpack: unexpected error\n", stderr);
  }
  return 1;
}
