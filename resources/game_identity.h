// GameIdentity: who the game is (its id and multiplayer GUID) and whether it
// runs with the debug window. Read from the game data right before the
// settings.
#pragma once

#include <array>
#include <cstdint>

namespace vendrel::resources {

struct GameIdentity {
  // Run with the debug window.
  bool DebugMode = false;
  // Names the F5/F6 save file and the high-score key; game_id.
  int32_t GameId = 0;
  // The application GUID of multiplayer sessions.
  std::array<uint8_t, 16> GameGuid{};
};

// The identity of the running game.
GameIdentity& Identity();

}  // namespace vendrel::resources
