/*
 * Registers every built-in function family with the interpreter in a fixed order. The order runs
 * from the interpreter's own families through the runtime, library, graphics, sound, particle,
 * resource, multiplayer, dialog and debugger families. A function-local flag makes every call
 * after the first return at once, so callers such as PrepareCompileCheck never register a family
 * twice.
 */
#include "runner/builtin_families.h"

#include "debugger/function_families.h"
#include "dialogs/function_families.h"
#include "graphics/draw.h"
#include "graphics/font_resource.h"
#include "graphics/function_families.h"
#include "graphics/surface.h"
#include "graphics/text.h"
#include "interpreter/external_functions.h"
#include "interpreter/function_families.h"
#include "library/library.h"
#include "multiplayer/function_families.h"
#include "particles/function_families.h"
#include "runtime/function_families.h"
#include "sound/functions_sound.h"

namespace vendrel::runner {

void RegisterAllFunctionFamilies() {
  // The flag is set before the first family registers. A call made while registration is under way
  // therefore returns at once, and a registration that throws is not run again by a later call.
  static bool registered = false;
  if (registered) return;
  registered = true;
  // Each family registers its table; earlier rows win on a name clash.
  interp::RegisterMathFunctions();
  interp::RegisterStringFunctions();
  interp::RegisterDateFunctions();
  interp::RegisterCodeFunctions();
  interp::RegisterVariableFunctions();
  interp::RegisterEventFunctions();
  interp::RegisterSystemFunctions();
  interp::RegisterExternalFunctions();
  // Runtime families come after every interpreter family, so under the clash rule an interpreter
  // name shadows a runtime one of the same name.
  runtime::RegisterInstanceFunctions();
  runtime::RegisterMotionFunctions();
  runtime::RegisterPathFunctions();
  runtime::RegisterCollisionFunctions();
  runtime::RegisterMotionPlanningFunctions();
  runtime::RegisterInputFunctions();
  library::RegisterDataStructureFunctions();
  library::RegisterFileFunctions();
  graphics::RegisterTextFunctions();
  graphics::RegisterFontFunctions();
  graphics::RegisterDrawFunctions();
  graphics::RegisterSurfaceFunctions();
  graphics::RegisterRoomDrawFunctions();
  graphics::RegisterTileFunctions();
  graphics::RegisterWindowFunctions();
  graphics::RegisterSpriteFunctions();
  graphics::RegisterBackgroundFunctions();
  graphics::Register3DFunctions();
  graphics::RegisterModelFunctions();
  sound::RegisterSoundFunctions();
  sound::RegisterSoundResourceFunctions();
  particles::RegisterParticleFunctions();
  runtime::RegisterScriptResourceFunctions();
  runtime::RegisterPathResourceFunctions();
  runtime::RegisterTimeLineResourceFunctions();
  runtime::RegisterObjectResourceFunctions();
  runtime::RegisterRoomResourceFunctions();
  runtime::RegisterActionFunctions();
  multiplayer::RegisterMultiplayerFunctions();
  dialogs::RegisterMessageFunctions();
  dialogs::RegisterChooserFunctions();
  dialogs::RegisterHighscoreFunctions();
  dialogs::RegisterSplashFunctions();
  // Debugger functions come last, so they lose any name clash.
  debugger::RegisterDebugFunctions();
}

}  // namespace vendrel::runner
