// Functions of shared libraries that game code defines and calls
// (external_define, external_call, external_free): the table of defined
// functions, finding a library by the Windows name the game gives, and the
// conversion of game values at the boundary.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/value.h"

namespace vendrel::interp {

// Argument and result kinds (ty_real, ty_string).
inline constexpr int kExternalReal = 0;
inline constexpr int kExternalString = 1;
inline constexpr int kMaxExternalArguments = 12;
// More arguments than this may only be reals.
inline constexpr int kMaxExternalStringArguments = 4;

// One defined function.
struct RFunction {
  std::string library_name;  // as the game gave it
  void* module = nullptr;    // the opened library; null once freed
  std::string function_name;
  void* address = nullptr;
  // 1 stdcall, anything else cdecl; both are the C convention on Linux.
  int convention = 0;
  std::vector<int> argument_kinds;
  int result_kind = kExternalReal;
};

class ExternalFunctions {
 public:
  ExternalFunctions() = default;
  ExternalFunctions(const ExternalFunctions&) = delete;
  ExternalFunctions& operator=(const ExternalFunctions&) = delete;
  // Every library still open is released.
  ~ExternalFunctions();

  // The folder searched first for libraries: the game file's.
  void SetGameFolder(std::string host_directory) { game_folder_ = std::move(host_directory); }
  // Where the secure-mode switch is read (the game state, which lies above
  // the interpreter); without one, secure mode is off.
  void SetSecureModeSource(bool (*secure_mode)()) { secure_mode_ = secure_mode; }
  bool SecureMode() const { return secure_mode_ != nullptr && secure_mode_(); }

  // Defines [function_name] of [library_name] with the argument kinds
  // [kinds] and the result kind [result_kind]; the id of the definition, or
  // -1 when there are too many arguments, strings among more than four, or
  // the library or function cannot be found. A library already open under
  // the same name (without case) is used again.
  int Define(const std::string& library_name, const std::string& function_name,
             int convention, const std::vector<int>& kinds, int result_kind);
  // Calls definition [id] with [arguments] into [result] (real 0 to begin
  // with). Nothing is called when [id] names no definition, the argument
  // count differs from the definition's, or its library was freed. Strings
  // go out as copies and come back copied.
  void Call(int64_t id, std::span<const RValue> arguments, RValue& result) const;
  // Releases the library opened under [library_name] (without case); its
  // definitions do nothing until the library is defined again.
  void Free(const std::string& library_name);
  // Releases every library (the definitions stay, doing nothing).
  void FreeAll();

  size_t Count() const { return functions_.size(); }

 private:
  // Opens a library by the name game code gives (see the .cpp); null when
  // no file is found.
  void* OpenLibrary(const std::string& library_name) const;

  std::string game_folder_;
  bool (*secure_mode_)() = nullptr;
  std::vector<RFunction> functions_;
};

// The table of the running game, which the family's handlers use.
ExternalFunctions& TheExternalFunctions();

// Registers external_define, external_call, external_free and their
// fixed-argument forms (interpreter/functions_external.cpp).
void RegisterExternalFunctions();

}  // namespace vendrel::interp
