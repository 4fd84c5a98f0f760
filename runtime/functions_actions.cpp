// The action library: the action_* functions that drag-and-drop actions
// call, registered as one family. Each editor tab's handlers live in their
// own file (runtime/actions_*.cpp) and are listed here in tab order.
#include "code/function_registry.h"
#include "runtime/actions_support.h"
#include "runtime/function_families.h"

namespace vendrel::runtime {

void RegisterActionFunctions() {
  for (auto rows : {MotionActionRows(), ObjectActionRows(), GameActionRows(), ControlActionRows(),
                    ScoreActionRows(), DrawActionRows(), ParticleActionRows()})
    code::RegisterFamily(rows);
}

}  // namespace vendrel::runtime
