#include "interpreter/external_functions.h"

#include <algorithm>
#include <utility>

#include "interpreter/function_families.h"
#include "platform/paths.h"
#include "platform/shared_library.h"

namespace vendrel::interp {

namespace {

// The file names under which a library that game code names [file] may
// exist: a Windows name "NAME.dll" (or a NAME without an extension, which
// Windows completes with ".dll") as "NAME.so", "libNAME.so", and the name
// as given.
std::vector<std::string> LibraryFileNames(const std::string& file) {
  std::string base = file;
  if (base.size() >= 4 && platform::FoldWindowsCase(base.substr(base.size() - 4)) == ".dll")
    base.resize(base.size() - 4);
  std::vector<std::string> names{base + ".so", "lib" + base + ".so"};
  if (std::find(names.begin(), names.end(), file) == names.end()) names.push_back(file);
  return names;
}

bool SameLibrary(const std::string& a, const std::string& b) {
  return platform::FoldWindowsCase(a) == platform::FoldWindowsCase(b);
}

}  // namespace

ExternalFunctions& TheExternalFunctions() {
  static ExternalFunctions table;
  return table;
}

ExternalFunctions::~ExternalFunctions() { FreeAll(); }

void ExternalFunctions::FreeAll() {
  for (const RFunction& function : functions_)
    if (function.module != nullptr) Free(function.library_name);
}

void* ExternalFunctions::OpenLibrary(const std::string& library_name) const {
  std::string name = library_name;
  std::replace(name.begin(), name.end(), '\\', '/');
  const size_t slash = name.rfind('/');
  // A name with a folder is looked for in that folder alone; any other
  // first in the game's folder. Folders are searched as game file names
  // are, without case.
  const std::string folder = slash != std::string::npos ? name.substr(0, slash) : game_folder_;
  const std::vector<std::string> files =
      LibraryFileNames(slash != std::string::npos ? name.substr(slash + 1) : name);
  if (!folder.empty()) {
    for (const std::string& file : files) {
      if (void* library = platform::OpenSharedLibrary(platform::ResolveGamePath(folder + "/" + file)))
        return library;
    }
  }
  if (slash != std::string::npos) return nullptr;
  // Then the system's library paths.
  for (const std::string& file : files)
    if (void* library = platform::OpenSharedLibrary(file)) return library;
  return nullptr;
}

int ExternalFunctions::Define(const std::string& library_name, const std::string& function_name,
                              int convention, const std::vector<int>& kinds, int result_kind) {
  const bool has_string =
      std::find(kinds.begin(), kinds.end(), kExternalString) != kinds.end();
  if (kinds.size() > size_t(kMaxExternalArguments) ||
      (kinds.size() > size_t(kMaxExternalStringArguments) && has_string))
    return -1;
  void* module = nullptr;
  for (const RFunction& function : functions_) {
    if (function.module != nullptr && SameLibrary(function.library_name, library_name)) {
      module = function.module;
      break;
    }
  }
  const bool opened_now = module == nullptr;
  if (opened_now) module = OpenLibrary(library_name);
  if (module == nullptr) return -1;
  void* address = platform::FindSharedLibraryFunction(module, function_name);
  if (address == nullptr) {
    // A library opened for nothing is not kept open.
    if (opened_now) platform::CloseSharedLibrary(module);
    return -1;
  }
  functions_.push_back(
      RFunction{library_name, module, function_name, address, convention, kinds, result_kind});
  return int(functions_.size()) - 1;
}

void ExternalFunctions::Call(int64_t id, std::span<const RValue> arguments, RValue& result) const {
  result.SetReal(0.0);
  if (id < 0 || id >= int64_t(functions_.size())) return;
  const RFunction& function = functions_[size_t(id)];
  if (function.module == nullptr || arguments.size() != function.argument_kinds.size()) return;
  // Strings go out as copies that live until the call returns, so the
  // library can neither change nor keep the game's own values. Each
  // argument is read as its declared kind.
  std::vector<std::string> texts(arguments.size());
  std::vector<platform::NativeArgument> native(arguments.size());
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (function.argument_kinds[i] == kExternalString) {
      texts[i] = ArgString(arguments[i]);
      native[i] = {true, 0.0, texts[i].c_str()};
    } else {
      native[i] = {false, ArgReal(arguments[i]), nullptr};
    }
  }
  const bool string_result = function.result_kind == kExternalString;
  platform::NativeResult returned;
  if (!platform::CallNativeFunction(function.address, native, string_result, returned)) return;
  // A returned string is copied at once: the library may reuse its buffer.
  if (string_result)
    result.SetString(returned.text != nullptr ? returned.text : "");
  else
    result.SetReal(returned.real);
}

void ExternalFunctions::Free(const std::string& library_name) {
  bool released = false;
  for (RFunction& function : functions_) {
    if (function.module == nullptr || !SameLibrary(function.library_name, library_name)) continue;
    if (!released) platform::CloseSharedLibrary(function.module);
    released = true;
    function.module = nullptr;
  }
}

}  // namespace vendrel::interp
