// vpack: packs a readable project folder into a game file and back.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "runner/container.h"
#include "tools/vpack/project_json.h"

namespace vendrel::vpack {

// The first line of every game file, so that Linux runs it with vrun.
inline constexpr const char* kLaunchLine = "#!/usr/bin/env vrun\n";

// The container of [project]: its container.json settings, extension
// files and game data. Throws std::runtime_error naming the file (with the
// project folder) and what is wrong; a folder without game.json is no
// project.
runner::Container BuildContainer(const std::filesystem::path& project);

// The files of [project] (relative, with "/") that the build recorded in
// [log] did not read; hidden files and folders are left out.
std::vector<std::string> UnusedFiles(const std::filesystem::path& project, const ReadLog& log);

// Writes [container] as a game file: the launch line, padding up to the
// container's offset, then the container. Written atomically and marked
// executable.
void WriteGameFile(const runner::Container& container, const std::filesystem::path& game);

// Compiles every piece of game code of [game_data] (built from [project]
// with [log] recording) as the runner does at start-up and when rooms and
// the library code first run. Gives one "FILE:LINE:POSITION: message" per
// piece of code that does not compile, FILE naming the project file (for
// code inline in JSON, "FILE.json:FIELD"), the message the runner's.
std::vector<std::string> CheckGameCode(const std::vector<uint8_t>& game_data, const ReadLog& log);

// Packs [project] into the game file [game]: the launch line, padding up to
// the container's offset, then the container with the project's extension
// files and its game data. The file is written atomically and marked
// executable. Throws std::runtime_error naming what is wrong.
void BuildGameFile(const std::filesystem::path& project, const std::filesystem::path& game);

// Unpacks the game file [game] into the project folder [project].
void UnpackGameFile(const std::filesystem::path& game, const std::filesystem::path& project);

}  // namespace vendrel::vpack
