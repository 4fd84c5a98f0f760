// Lookups in the game's script table.
#pragma once

#include <string>
#include <string_view>

namespace vendrel::code {

// The first existing script of that exact name, or -1.
int FindScript(std::string_view name);
// The script's name, or "<undefined>".
std::string ScriptName(int index);
}  // namespace vendrel::code
