// Shared libraries opened while the game runs, and calls into them whose
// argument list is only known at run time (dlopen and libffi).
#pragma once

#include <span>
#include <string>

namespace vendrel::platform {

// Opens the shared library at [path]; a name without a slash is searched in
// the system's library paths. Null when it cannot be opened.
void* OpenSharedLibrary(const std::string& path);
// Releases one opening of [library].
void CloseSharedLibrary(void* library);
// The address of the function [name] that [library] exports, or null.
void* FindSharedLibraryFunction(void* library, const std::string& name);

// One argument of a native call: a double, or a pointer to a
// zero-terminated string.
struct NativeArgument {
  bool is_string = false;
  double real = 0.0;
  const char* text = nullptr;
};

// What a native call returned: a double, or a string pointer (possibly
// null) when the result was declared a string.
struct NativeResult {
  double real = 0.0;
  const char* text = nullptr;
};

// Calls [function] with the C calling convention, passing [arguments] in
// order and reading a result of the declared kind. False when the call
// cannot be prepared (nothing is called then).
bool CallNativeFunction(void* function, std::span<const NativeArgument> arguments,
                        bool string_result, NativeResult& result);

}  // namespace vendrel::platform
