// The time-line resource built-ins: name and existence, new and deleted
// time lines, and code added to or cleared from their moments.
#include <string>

#include "code/function_registry.h"
#include "interpreter/error_display.h"
#include "interpreter/function_families.h"
#include "resources/game_resources.h"
#include "runtime/function_families.h"
#include "runtime/resource_edits.h"

namespace vendrel::runtime {

namespace {

using interp::ArgInt32;
using interp::ArgString;

// This is the shared time-line table that each built-in in this file reads or edits.
resources::ResourceTable<resources::CTimeLine>& TimeLines() {
  return resources::Resources().time_lines;
}

VENDREL_BUILTIN(TimeLineName) { result.SetString(TimeLines().Name(ArgInt32(args[0]))); }
// Existence is asked of the table's Exists, not tested by a Get lookup against nullptr.
VENDREL_BUILTIN(TimeLineExists) { interp::SetBool(result, TimeLines().Exists(ArgInt32(args[0]))); }
VENDREL_BUILTIN(TimeLineAdd) { result.SetReal(AddEmptyResource(TimeLines(), kNewTimeLinePrefix)); }

// DeleteTimeLine's false return is the only case that shows the message, and the run goes on after
// it.
VENDREL_BUILTIN(TimeLineDelete) {
  if (!DeleteTimeLine(ArgInt32(args[0])))
    interp::ShowRunError("Trying to delete non-existing timeline.", false);
}

// ind, step
VENDREL_BUILTIN(TimeLineMomentClear) { ClearMoment(ArgInt32(args[0]), ArgInt32(args[1])); }

// ind, step, codestr
VENDREL_BUILTIN(TimeLineMomentAdd) {
  // The step and code string are passed through unchanged. Checking the index and handling the
  // code text belong to AddMomentCode.
  AddMomentCode(ArgInt32(args[0]), ArgInt32(args[1]), ArgString(args[2]));
}

}  // namespace

// The table maps each script name to its argument count and handler. timeline_name and
// timeline_get_name share one handler.
static const code::FunctionTableRow kTimeLineResourceFunctions[] = {
    {"timeline_name", 1, TimeLineName},
    {"timeline_get_name", 1, TimeLineName},
    {"timeline_exists", 1, TimeLineExists},
    {"timeline_add", 0, TimeLineAdd},
    {"timeline_delete", 1, TimeLineDelete},
    {"timeline_moment_clear", 2, TimeLineMomentClear},
    {"timeline_moment_add", 3, TimeLineMomentAdd},
};

void RegisterTimeLineResourceFunctions() { code::RegisterFamily(kTimeLineResourceFunctions); }

}  // namespace vendrel::runtime
