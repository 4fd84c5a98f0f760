// vrun: plays a game file, or a project folder packed in memory as
// `vpack build` would pack it.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "platform/files.h"
#include "runner/container.h"
#include "runner/options.h"
#include "runner/runner.h"
#include "tools/vpack/vpack.h"

namespace {

using namespace vendrel::runner;

bool BuildProject(const std::string& folder, Container& container, std::string& message) {
  try {
    container = vendrel::vpack::BuildContainer(folder);
    return true;
  } catch (const std::exception& error) {
    message = error.what();
    return false;
  }
}

int Run(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  const char* environment_options = std::getenv(kOptionsVariable);
  CommandLine command_line =
      ParseCommandLine(arguments, environment_options ? environment_options : "");
  if (!command_line.error.empty()) {
    std::fprintf(stderr, "vrun: %s\n\n%s", command_line.error.c_str(), UsageText());
    return kExitUsage;
  }
  if (command_line.options.help) {
    std::fputs(UsageText(), stdout);
    return kExitOk;
  }
  if (command_line.options.version) {
    std::puts("vrun (Vendrel) " VENDREL_VERSION);
    return kExitOk;
  }
  // Without GAME the game is the one stored in vrun itself, if any.
  if (command_line.options.game.empty() && !HoldsContainer(vendrel::platform::OwnExecutablePath())) {
    std::fputs(UsageText(), stderr);
    return kExitUsage;
  }
  return RunGame(command_line.options, BuildProject);
}

}  // namespace

int main(int argc, char** argv) {
  // Whatever escapes the game's own handling ends the run with a message
  // and a status, never with an abort.
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("vrun: Out of memory.\n", stderr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vrun: unexpected error: %s\n", error.what());
  } catch (...) {
    std::fputs("vrun: unexpected error\n", stderr);
  }
  return kExitStartupFailed;
}
