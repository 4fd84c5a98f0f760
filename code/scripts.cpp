/*
 * Forwards script lookups by name and by index to the script table of the game's resources.
 */
#include "code/scripts.h"

#include "resources/game_resources.h"

namespace vendrel::code {

int FindScript(std::string_view name) { return resources::Resources().scripts.Find(name); }

std::string ScriptName(int index) { return resources::Resources().scripts.Name(index); }

}  // namespace vendrel::code
