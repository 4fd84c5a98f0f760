// The compilation of every script at start-up.
#pragma once

namespace vendrel::interp {

// Compiles every script in slot order. At the first failure shows
// "COMPILATION ERROR in Script: NAME" with the error (aborting) and
// returns false.
bool CompileScripts();

}  // namespace vendrel::interp
