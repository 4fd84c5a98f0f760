// The command line of vrun: options before GAME, the game's own parameters
// after it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/game_graphics.h"

namespace vendrel::runner {

struct RunOptions {
  bool help = false;
  bool version = false;
  bool headless = false;       // no window, no sound device, dialogs take their default
  bool no_wait = false;        // virtual clock: no frame wait
  int64_t frames = -1;         // end after this many steps; -1: run until the game ends
  std::optional<uint32_t> seed;
  std::vector<graphics::Screenshot> screenshots;
  std::string audio_out;       // write the mixed sound here instead of playing it
  std::string input;           // scripted keyboard, mouse and joystick input (runtime/input_script.h)
  // Multiplayer: the port of sessions whose address names none (0: the
  // default), and where session queries go when a connection names no
  // address (empty: the local network's broadcast address).
  uint16_t net_port = 0;
  std::string net_discovery;
  std::string game;            // empty: the container is in vrun's own file
  // parameter_string(0) is the game file, then what followed it.
  std::vector<std::string> game_parameters;
};

struct CommandLine {
  RunOptions options;
  std::string error;  // empty when the command line is valid
};

// The environment variable whose blank-separated options come before those
// of the command line: a game file that starts itself ("./mygame", through
// its "#!/usr/bin/env vrun" line) hands everything after its name to the
// game, so this is how it gets runner options.
inline constexpr const char* kOptionsVariable = "VRUN_OPTIONS";

// Options from [environment_options] (the value of kOptionsVariable, which
// may hold options only), then from [arguments] up to GAME.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                             std::string_view environment_options = {});

const char* UsageText();

}  // namespace vendrel::runner
