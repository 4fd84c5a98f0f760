// Built-in functions that define and call functions of shared libraries:
// external_define, external_call, external_free and their fixed-argument
// forms, over the table of interpreter/external_functions.h.
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "code/function_registry.h"
#include "interpreter/error_display.h"
#include "interpreter/external_functions.h"
#include "interpreter/function_families.h"

namespace vendrel::interp {

namespace {

// The first argument of external_define that holds a kind.
constexpr int kFirstKindArgument = 5;

// Every function of the family is refused in secure mode.
bool RefusedInSecureMode() {
  if (!TheExternalFunctions().SecureMode()) return false;
  interp::ShowRunError("In secure mode you cannot use DLLs", false);
  return true;
}

// A kind counts as a string exactly when it rounds to 1.
int KindArg(const RValue& value) {
  return ArgInt(value) == kExternalString ? kExternalString : kExternalReal;
}

// Defines the function and gives its id, or -1 with the error shown.
void Define(const RValue& library, const RValue& name, int convention,
            const std::vector<int>& kinds, int result_kind, RValue& result) {
  const int id = TheExternalFunctions().Define(ArgString(library), ArgString(name), convention,
                                                   kinds, result_kind);
  if (id < 0) interp::ShowRunError("Error defining an external function.", false);
  result.SetReal(id);
}

// external_define(library, name, convention, result kind, n, kind 1 ..
// kind n).
VENDREL_BUILTIN(ExternalDefine) {
  if (RefusedInSecureMode()) return;
  const char* const kWrongCount = "Wrong number of arguments to external_define()";
  if (argc < kFirstKindArgument) {
    interp::ShowRunError(kWrongCount, false);
    return;
  }
  const int64_t count = ArgInt(args[4]);
  if (count < 0 || count > kMaxExternalArguments) {
    interp::ShowRunError("DLL functions can have at most 12 arguments", false);
    return;
  }
  if (argc != count + kFirstKindArgument) {
    interp::ShowRunError(kWrongCount, false);
    return;
  }
  std::vector<int> kinds;
  for (int i = kFirstKindArgument; i < argc; ++i) kinds.push_back(KindArg(args[i]));
  if (count > kMaxExternalStringArguments &&
      std::find(kinds.begin(), kinds.end(), kExternalString) != kinds.end()) {
    interp::ShowRunError("DLL functions with more than 4 arguments cannot have string arguments",
                       false);
    return;
  }
  Define(args[0], args[1], ArgInt32(args[2]), kinds, KindArg(args[3]), result);
}

// external_define0 .. external_define4(library, name, kind 1 .. kind N,
// result kind), with the C convention.
template <int N>
VENDREL_BUILTIN(ExternalDefineKinds) {
  if (RefusedInSecureMode()) return;
  std::vector<int> kinds;
  for (int i = 0; i < N; ++i) kinds.push_back(KindArg(args[2 + i]));
  Define(args[0], args[1], 0, kinds, KindArg(args[2 + N]), result);
}

// external_define5 .. external_define8(library, name, result kind): N real
// arguments, the C convention.
template <int N>
VENDREL_BUILTIN(ExternalDefineReals) {
  if (RefusedInSecureMode()) return;
  Define(args[0], args[1], 0, std::vector<int>(N, kExternalReal), KindArg(args[2]),
         result);
}

// external_call and external_call0 .. external_call8 (id, arguments).
VENDREL_BUILTIN(ExternalCall) {
  if (RefusedInSecureMode() || argc < 1) return;
  TheExternalFunctions().Call(ArgInt(args[0]), std::span<const RValue>(args + 1, argc - 1),
                                  result);
}

VENDREL_BUILTIN(ExternalFree) {
  if (RefusedInSecureMode()) return;
  TheExternalFunctions().Free(ArgString(args[0]));
}

static const code::FunctionTableRow kExternalFunctions[] = {
    {"external_define", code::kAnyArgCount, ExternalDefine},
    {"external_call", code::kAnyArgCount, ExternalCall},
    {"external_free", 1, ExternalFree},
    {"external_define0", 3, ExternalDefineKinds<0>},
    {"external_define1", 4, ExternalDefineKinds<1>},
    {"external_define2", 5, ExternalDefineKinds<2>},
    {"external_define3", 6, ExternalDefineKinds<3>},
    {"external_define4", 7, ExternalDefineKinds<4>},
    {"external_define5", 3, ExternalDefineReals<5>},
    {"external_define6", 3, ExternalDefineReals<6>},
    {"external_define7", 3, ExternalDefineReals<7>},
    {"external_define8", 3, ExternalDefineReals<8>},
    {"external_call0", 1, ExternalCall},
    {"external_call1", 2, ExternalCall},
    {"external_call2", 3, ExternalCall},
    {"external_call3", 4, ExternalCall},
    {"external_call4", 5, ExternalCall},
    {"external_call5", 6, ExternalCall},
    {"external_call6", 7, ExternalCall},
    {"external_call7", 8, ExternalCall},
    {"external_call8", 9, ExternalCall},
};

}  // namespace

void RegisterExternalFunctions() { code::RegisterFamily(kExternalFunctions); }

}  // namespace vendrel::interp
