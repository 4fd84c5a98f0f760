#include "platform/shared_library.h"

#include <dlfcn.h>
#include <ffi.h>

#include <vector>

namespace vendrel::platform {

void* OpenSharedLibrary(const std::string& path) {
  // Resolve every symbol now, so that a library with a missing dependency
  // fails here rather than in the middle of a call; keep its symbols to
  // itself so that two libraries cannot clash.
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void CloseSharedLibrary(void* library) {
  if (library != nullptr) dlclose(library);
}

void* FindSharedLibraryFunction(void* library, const std::string& name) {
  if (library == nullptr) return nullptr;
  return dlsym(library, name.c_str());
}

bool CallNativeFunction(void* function, std::span<const NativeArgument> arguments,
                        bool string_result, NativeResult& result) {
  if (function == nullptr) return false;
  const size_t count = arguments.size();
  std::vector<ffi_type*> types(count);
  // libffi reads each argument through a pointer to where it is stored.
  std::vector<void*> values(count);
  for (size_t i = 0; i < count; ++i) {
    const NativeArgument& argument = arguments[i];
    types[i] = argument.is_string ? &ffi_type_pointer : &ffi_type_double;
    if (argument.is_string)
      values[i] = const_cast<const char**>(&argument.text);
    else
      values[i] = const_cast<double*>(&argument.real);
  }
  ffi_cif cif;
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, unsigned(count),
                   string_result ? &ffi_type_pointer : &ffi_type_double,
                   types.data()) != FFI_OK)
    return false;
  // Room for the result as libffi writes it (at least a full register).
  union {
    double real;
    const char* text;
    ffi_arg word;
  } returned{};
  ffi_call(&cif, FFI_FN(function), &returned, values.data());
  result = string_result ? NativeResult{0.0, returned.text} : NativeResult{returned.real, nullptr};
  return true;
}

}  // namespace vendrel::platform
