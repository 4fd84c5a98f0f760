// show_debug_message: the text goes to stderr, each message followed by an
// empty line, and into the debug window's Messages when the debugger runs.
#include <cstdio>

#include "code/function_registry.h"
#include "debugger/debug_session.h"
#include "debugger/debugger.h"
#include "debugger/function_families.h"
#include "interpreter/function_families.h"
#include "platform/system_services.h"

namespace vendrel::debugger {

namespace {

VENDREL_BUILTIN(ShowDebugMessage) {
  const std::string& text = interp::ArgString(args[0]);
  std::fprintf(stderr, "%s\n\n", platform::Utf8FromCp1252(text).c_str());
  std::fflush(stderr);
  if (DebuggerRunning()) Session().AddMessage(text);
}

const code::FunctionTableRow kDebugFunctions[] = {
    {"show_debug_message", 1, ShowDebugMessage},
};

}  // namespace

void RegisterDebugFunctions() { code::RegisterFamily(kDebugFunctions); }

}  // namespace vendrel::debugger
