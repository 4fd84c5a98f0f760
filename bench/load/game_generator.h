// Builds a large game for the load benchmark: 20 sprites of 100 frames
// (96 by 96 pixels, 2,000 frames in all), 12 sounds (WAV files of 12
// seconds) and one empty room, about 55 MB as a game file. The pictures and sounds are noisy
// enough that deflate shrinks them about as much as real art and audio.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runner/game_data.h"

namespace vendrel::bench {

// The game, the same on every call.
runner::GameData GenerateLargeGame();

// The whole game file for [game]: padding, container and the compressed,
// scrambled game data.
std::vector<uint8_t> GameFileBytes(const runner::GameData& game);

}  // namespace vendrel::bench
