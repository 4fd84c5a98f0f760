/*
 * Turns vrun's arguments into RunOptions. ParseCommandLine splits the environment variable's text
 * into blank-separated words and runs ParseOptions over them, then runs ParseOptions over the real
 * arguments into the same RunOptions, so a command-line value replaces the environment's value for
 * the same option, while screenshots from both accumulate. Parsing stops at the first word that is
 * not an option: in the environment that word is an error; on the command line it is the game,
 * which, with everything after it, becomes the game's parameters.
 */
#include "runner/options.h"

#include <cctype>
#include <charconv>

namespace vendrel::runner {

namespace {

template <class T>
bool ParseNumber(const std::string& text, T& value) {
  // Succeeds only when from_chars consumes the whole text: "12x" leaves end short and fails, ""
  // fails, and an out-of-range value fails too, e.g. "70000" for a uint16_t port.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

const char* UsageText() {
  return "Usage: vrun [OPTIONS] GAME [GAME-PARAMETERS...]\n"
         "Plays a Vendrel 6 game file. Without GAME, plays the game stored in vrun itself.\n"
         "\n"
         "Options:\n"
         "  --help                  show this text and exit\n"
         "  --version               show the version and exit\n"
         "  --headless              no window and no sound device; dialogs take their default\n"
         "  --frames N              end the game after N steps\n"
         "  --no-wait               do not wait between frames (virtual clock)\n"
         "  --seed N                fix the seed of the random numbers\n"
         "  --screenshot N:FILE.png save frame N as a PNG file (may be repeated)\n"
         "  --audio-out FILE.wav    write the mixed sound to a file instead of playing it\n"
         "  --input FILE            play scripted input, one \"STEP EVENT ...\" per line, e.g.\n"
         "                          \"3 key_down vk_left\" (format: runtime/README.md)\n"
         "  --net-port N            UDP port of multiplayer sessions (default 26270)\n"
         "  --net-discovery ADDRESS where to look for sessions when the game names no\n"
         "                          address (default: the local network's broadcast address)\n"
         "\n"
         "Options are also read from the environment variable VRUN_OPTIONS, before those of\n"
         "the command line; a game file that starts itself gets them that way, e.g.\n"
         "  VRUN_OPTIONS=--headless ./mygame\n";
}

namespace {

// Reads the options at the start of [arguments] into [options]; returns the
// index of the first argument that is not an option (the game), or sets
// [error].
size_t ParseOptions(const std::vector<std::string>& arguments, RunOptions& options,
                    std::string& error) {
  // i is shared with value_of, which moves it onto the consumed value, so the loop's ++i lands on
  // the next option.
  size_t i = 0;
  auto value_of = [&](const std::string& option, std::string& value) {
    // When the option is the last argument, error is set and i still points at the option.
    if (i + 1 >= arguments.size()) {
      error = "option " + option + " needs a value";
      return false;
    }
    value = arguments[++i];
    return true;
  };
  for (; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    std::string value;
    // "--" ends the options, so the next word is taken as the game even if it starts with '-'.
    if (argument == "--") {
      return i + 1;
    } else if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else if (argument == "--headless") {
      options.headless = true;
    } else if (argument == "--no-wait") {
      options.no_wait = true;
    } else if (argument == "--frames") {
      // On any error the index returned does not matter; callers check error instead.
      if (!value_of(argument, value)) return i;
      // -1 means "run until the game ends" in RunOptions, but it is rejected here.
      if (!ParseNumber(value, options.frames) || options.frames < 0) {
        error = "--frames needs a number of steps, not \"" + value + "\"";
        return i;
      }
    } else if (argument == "--seed") {
      if (!value_of(argument, value)) return i;
      uint32_t seed;
      if (!ParseNumber(value, seed)) {
        error = "--seed needs a number from 0 to 4294967295, not \"" + value + "\"";
        return i;
      }
      options.seed = seed;
    } else if (argument == "--screenshot") {
      if (!value_of(argument, value)) return i;
      // The frame is the text before the first colon and the file is everything after it, so
      // "10:a:b.png" saves frame 10 to "a:b.png"; a missing colon or an empty file name is
      // rejected.
      size_t colon = value.find(':');
      graphics::Screenshot shot{};
      if (colon == std::string::npos || colon + 1 == value.size() ||
          !ParseNumber(value.substr(0, colon), shot.frame) || shot.frame < 0) {
        error = "--screenshot needs FRAME:FILE.png, not \"" + value + "\"";
        return i;
      }
      shot.file = value.substr(colon + 1);
      options.screenshots.push_back(shot);
    } else if (argument == "--audio-out") {
      if (!value_of(argument, value)) return i;
      options.audio_out = value;
    } else if (argument == "--input") {
      if (!value_of(argument, value)) return i;
      options.input = value;
    } else if (argument == "--net-port") {
      if (!value_of(argument, value)) return i;
      // 0 means "the default port" in RunOptions, so it is refused here.
      if (!ParseNumber(value, options.net_port) || options.net_port == 0) {
        error = "--net-port needs a port number from 1 to 65535, not \"" + value + "\"";
        return i;
      }
    } else if (argument == "--net-discovery") {
      if (!value_of(argument, value)) return i;
      options.net_discovery = value;
    } else if (argument.size() > 1 && argument[0] == '-') {
      error = "unknown option " + argument;
      return i;
    } else {
      break;
    }
  }
  return i;
}

// The words of [text], separated by blanks.
std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    size_t start = i;
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // Trailing blanks leave an empty span that is not added, so " --seed 5 " gives two words.
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                             std::string_view environment_options) {
  CommandLine result;
  RunOptions& options = result.options;
  // The environment's options come first, so the command line overrides them.
  std::vector<std::string> words = SplitWords(environment_options);
  size_t end = ParseOptions(words, options, result.error);
  if (!result.error.empty()) {
    result.error = std::string(kOptionsVariable) + ": " + result.error;
    return result;
  }
  // A "--" in the environment is accepted only when nothing follows it.
  if (end < words.size()) {
    result.error = std::string(kOptionsVariable) + " holds \"" + words[end] +
                   "\", which is not an option; it may only hold options";
    return result;
  }
  size_t i = ParseOptions(arguments, options, result.error);
  if (!result.error.empty()) return result;
  // Without a game word, game stays empty and game_parameters stays empty.
  if (i < arguments.size()) {
    options.game = arguments[i];
    // The parameters include the game itself at index 0: "--seed 5 g.gm a b" gives i = 2, game
    // "g.gm" and parameters {"g.gm", "a", "b"}.
    options.game_parameters.assign(arguments.begin() + long(i), arguments.end());
  }
  return result;
}

}  // namespace vendrel::runner
