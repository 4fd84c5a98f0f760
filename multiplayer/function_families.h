// The multiplayer built-in functions (mplay_*), one family in
// functions_multiplayer.cpp; runner/builtin_families.cpp registers it.
#pragma once

namespace vendrel::multiplayer {

void RegisterMultiplayerFunctions();

}  // namespace vendrel::multiplayer
