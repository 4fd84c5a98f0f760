// Defining the game's own constants at start-up: each value is compiled and
// evaluated, in order, for a temporary instance, so a value may use the
// constants before it.
#pragma once

#include <span>

#include "resources/settings.h"

namespace vendrel::runner {

// Compiles and evaluates each value in order and appends the constants.
// Shows "Constant name ...  is not valid." or "Value for constant ...  is
// not valid." and returns false on the first bad entry.
bool DefineUserConstants(std::span<const resources::GameConstant> constants);

}  // namespace vendrel::runner
