// The built-in function family of the debugger.
#pragma once

namespace vendrel::debugger {

// Registration, called once from runner/builtin_families.cpp.
void RegisterDebugFunctions();

}  // namespace vendrel::debugger
