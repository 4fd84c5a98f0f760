// Compiling a game's code without playing it, as vpack checks a project:
// the same built-in names and the same action preparation as the start-up,
// errors neither shown nor logged but left pending for the caller
// (code::Errors()).
#pragma once

#include "resources/action.h"

namespace vendrel::runner {

// Registers every built-in function and variable (once) and turns showing
// and logging errors off.
void PrepareCompileCheck();

// Forgets the last error and its run-time context: the next piece of code
// starts with none pending.
void ClearCompileError();

// Prepares [action] as the start-up does: its code and arguments compiled.
// False with the error pending.
bool CompileAction(resources::CAction& action);

}  // namespace vendrel::runner
