// The built-in function families of dialogs, high scores, the game
// information and splash screens, and the runtime hooks this subsystem
// serves.
#pragma once

namespace vendrel::dialogs {

// Registration, called once from runner/builtin_families.cpp.
void RegisterMessageFunctions();
void RegisterChooserFunctions();
void RegisterHighscoreFunctions();
void RegisterSplashFunctions();

// Installs the game-information entries of the runtime hooks (F1, the
// window beside the game).
void InstallDialogHooks();
// Closes the runner's windows that stay open beside the game; before the
// drawing device goes.
void CloseDialogWindows();

}  // namespace vendrel::dialogs
