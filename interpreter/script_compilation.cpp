/*
 * Compiles each script's source at start-up into a fresh CCode that the script owns, skipping
 * empty slots. The first failure is shown with the pending error text and ends the loop, so later
 * scripts stay uncompiled.
 */
#include "interpreter/script_compilation.h"

#include <memory>

#include "code/code.h"
#include "code/errors.h"
#include "interpreter/error_display.h"
#include "resources/game_resources.h"

namespace vendrel::interp {

bool CompileScripts() {
  auto& scripts = resources::Resources().scripts;
  for (int i = 0; i < scripts.Count(); ++i) {
    resources::CScript* script = scripts.Get(i);
    if (script == nullptr) continue;
    script->code = std::make_unique<code::CCode>(script->source, false);
    if (!script->code->Compile()) {
      ShowError("COMPILATION ERROR in Script: " + scripts.Name(i) + "\r" + code::Errors().text,
                true);
      return false;
    }
  }
  return true;
}

}  // namespace vendrel::interp
