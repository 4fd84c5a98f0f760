// The game information window and splash screens of game code.
#include "code/function_registry.h"
#include "dialogs/function_families.h"
#include "dialogs/info_window.h"
#include "dialogs/splash.h"
#include "dialogs/video_splash.h"
#include "interpreter/function_families.h"
#include "runtime/hooks.h"
#include "runtime/input.h"

namespace vendrel::dialogs {

namespace {

using interp::ArgInt;
using interp::ArgInt32;
using interp::ArgString;

// Truth of a splash argument: the value rounded (halves to even) is not 0.
bool RoundedTruth(const interp::RValue& value) { return ArgInt(value) != 0; }

VENDREL_BUILTIN(ShowInfo) { ShowGameInformation(); }

VENDREL_BUILTIN(LoadInfo) { interp::SetBool(result, LoadGameInformation(ArgString(args[0]))); }

// After a splash, shown or failed, no key or button pressed before or
// during it reaches the game.
VENDREL_BUILTIN(ShowImage) {
  ShowImageSplash(ArgString(args[0]), RoundedTruth(args[1]), ArgInt(args[2]));
  runtime::ClearAllInput();
}

VENDREL_BUILTIN(ShowVideo) {
  ShowVideoSplash(ArgString(args[0]), RoundedTruth(args[1]), RoundedTruth(args[2]));
  runtime::ClearAllInput();
}

VENDREL_BUILTIN(ShowText) {
  ShowTextSplash(ArgString(args[0]), RoundedTruth(args[1]), ArgInt32(args[2]), ArgInt(args[3]));
  runtime::ClearAllInput();
}

constexpr code::FunctionTableRow kSplashFunctions[] = {
    {"show_info", 0, ShowInfo},   {"load_info", 1, LoadInfo}, {"show_image", 3, ShowImage},
    {"show_video", 3, ShowVideo}, {"show_text", 4, ShowText},
};

}  // namespace

void RegisterSplashFunctions() { code::RegisterFamily(kSplashFunctions); }

void InstallDialogHooks() {
  runtime::RuntimeHooks& hooks = runtime::Hooks();
  hooks.show_game_information = ShowGameInformation;
  hooks.information_window_messages = UpdateInformationWindow;
}

void CloseDialogWindows() { CloseInformationWindow(); }

}  // namespace vendrel::dialogs
