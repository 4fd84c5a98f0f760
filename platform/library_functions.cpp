#include "platform/library_functions.h"

#include <dlfcn.h>

namespace vendrel::platform {

LibraryFunctions::LibraryFunctions(const char* soname) : soname_(soname) {
  // Every symbol is resolved now, so that a missing dependency shows here
  // and not in the middle of a call; the symbols stay private to it.
  library_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (library_ == nullptr) {
    const char* reason = dlerror();
    error_ = soname_ + " cannot be loaded (" + (reason != nullptr ? reason : "not found") + ")";
  }
}

void* LibraryFunctions::Find(const char* name) {
  if (library_ == nullptr) return nullptr;
  void* function = dlsym(library_, name);
  if (function == nullptr && error_.empty()) error_ = soname_ + " has no function " + name;
  return function;
}

}  // namespace vendrel::platform
