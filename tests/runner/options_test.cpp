/*
 * Tests ParseCommandLine, which splits arguments into runner options and the game's own arguments
 * and reports problems in an error string that stays empty on success. Options are read up to the
 * first argument that is not an option. That argument becomes the game, and it and everything
 * after it become the game parameters. A second string, the VRUN_OPTIONS text, is parsed first, so
 * values given on the command line replace it.
 */
#include "runner/options.h"

#include <gtest/gtest.h>

namespace vendrel::runner {
namespace {

TEST(CommandLine, OptionsBeforeGameAndParametersAfter) {
  CommandLine line = ParseCommandLine({"--headless", "--frames", "30", "--seed", "7", "--no-wait",
                                       "--screenshot", "3:a.png", "--screenshot", "10:b:c.png",
                                       "--audio-out", "o.wav", "game", "--frames", "x"});
  ASSERT_EQ(line.error, "");
  const RunOptions& o = line.options;
  EXPECT_TRUE(o.headless);
  EXPECT_TRUE(o.no_wait);
  EXPECT_EQ(o.frames, 30);
  EXPECT_EQ(o.seed, 7u);
  ASSERT_EQ(o.screenshots.size(), 2u);
  // A screenshot value is split at its first colon only, so "10:b:c.png" gives frame 10 and file
  // "b:c.png".
  EXPECT_EQ(o.screenshots[1].frame, 10);
  EXPECT_EQ(o.screenshots[1].file, "b:c.png");
  EXPECT_EQ(o.audio_out, "o.wav");
  EXPECT_EQ(o.game, "game");
  // The game name is itself the first game parameter, and the later --frames is passed on
  // untouched.
  EXPECT_EQ(o.game_parameters, (std::vector<std::string>{"game", "--frames", "x"}));
}

TEST(CommandLine, InputScriptFile) {
  CommandLine line = ParseCommandLine({"--input", "keys.txt", "game", "--input", "x"});
  ASSERT_EQ(line.error, "");
  EXPECT_EQ(line.options.input, "keys.txt");
  // After GAME the option belongs to the game.
  EXPECT_EQ(line.options.game_parameters, (std::vector<std::string>{"game", "--input", "x"}));
  // An option that needs a value fails when nothing follows it.
  EXPECT_EQ(ParseCommandLine({"--input"}).error, "option --input needs a value");
}

TEST(CommandLine, MultiplayerPortAndDiscoveryAddress) {
  CommandLine line = ParseCommandLine({"--net-port", "4100", "--net-discovery", "127.0.0.1", "g"},
                                      "--net-port 5000");
  ASSERT_EQ(line.error, "");
  EXPECT_EQ(line.options.net_port, 4100);
  EXPECT_EQ(line.options.net_discovery, "127.0.0.1");
  // Without --net-port the port stays 0.
  EXPECT_EQ(ParseCommandLine({"g"}).options.net_port, 0);  // the default port
}

TEST(CommandLine, NoGameMeansTheOwnFile) {
  CommandLine line = ParseCommandLine({"--headless"});
  EXPECT_EQ(line.error, "");
  EXPECT_EQ(line.options.game, "");
  EXPECT_TRUE(line.options.game_parameters.empty());
}

TEST(CommandLine, BadValuesAreErrors) {
  // Each list must fail: a missing, negative or non-numeric count; a screenshot value without a
  // valid frame, colon or file; an unknown option; a port of 0 or 65536, outside 1 to 65535; and a
  // discovery option with no address.
  for (std::vector<std::string> arguments :
       {std::vector<std::string>{"--frames"}, {"--frames", "-1"}, {"--frames", "ten"},
        {"--seed", "-3"}, {"--screenshot", "5"}, {"--screenshot", "x:a.png"},
        {"--screenshot", "5:"}, {"--bogus", "game"}, {"--net-port", "0"},
        {"--net-port", "65536"}, {"--net-port", "http"}, {"--net-discovery"}}) {
    EXPECT_NE(ParseCommandLine(arguments).error, "") << arguments[0];
  }
}

TEST(CommandLine, EnvironmentOptionsComeFirst) {
  // A self-launching game: everything after its name is the game's.
  CommandLine line = ParseCommandLine({"--seed", "9", "./mygame", "--headless"},
                                      "  --headless\t--frames 5 --seed 3 ");
  ASSERT_EQ(line.error, "");
  EXPECT_TRUE(line.options.headless);
  EXPECT_EQ(line.options.frames, 5);
  // The environment text is split on spaces and tabs. Its --seed 3 is replaced by the command
  // line's 9, and the --headless after the game goes to the game.
  EXPECT_EQ(line.options.seed, 9u);  // the command line's value wins
  EXPECT_EQ(line.options.game_parameters, (std::vector<std::string>{"./mygame", "--headless"}));
}

TEST(CommandLine, EnvironmentOptionsHoldOnlyOptions) {
  struct Case {
    const char* variable;
    const char* error;
  } cases[] = {
      {"--headless game", "VRUN_OPTIONS holds \"game\", which is not an option; it may only hold options"},
      {"--frames", "VRUN_OPTIONS: option --frames needs a value"},
      {"--bogus", "VRUN_OPTIONS: unknown option --bogus"},
  };
  // Errors from the environment text carry a VRUN_OPTIONS prefix, and a non-option there is
  // rejected, because that text may not name a game.
  for (const Case& c : cases)
    EXPECT_EQ(ParseCommandLine({"game"}, c.variable).error, c.error) << c.variable;
}

}  // namespace
}  // namespace vendrel::runner
