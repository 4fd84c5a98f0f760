// Pop-up menus and the standard choosers of game code.
#include "code/function_registry.h"
#include "dialogs/choosers.h"
#include "dialogs/function_families.h"
#include "dialogs/popup_menu.h"
#include "graphics/game_window.h"
#include "interpreter/function_families.h"
#include "runtime/input.h"

namespace vendrel::dialogs {

namespace {

using interp::ArgInt32;
using interp::ArgString;

// The menu opens at the mouse cursor's current coordinates; args[1] goes to ShowPopupMenu
// unchanged, and its return value becomes the real result.
VENDREL_BUILTIN(ShowMenu) {
  const runtime::KeyboardMouseState& mouse = runtime::Devices();
  result.SetReal(ShowPopupMenu(ParseMenu(ArgString(args[0])), mouse.cursor_x, mouse.cursor_y,
                               ArgInt32(args[1])));
}

// The position is on the screen; the menu is drawn in the game window.
VENDREL_BUILTIN(ShowMenuPos) {
  // Converts screen coordinates to window coordinates: subtracting the client area's origin turns
  // the screen point (300, 200), with the client at (100, 50), into (200, 150).
  const graphics::ClientRect client = graphics::WindowClientRect();
  result.SetReal(ShowPopupMenu(ParseMenu(ArgString(args[2])), ArgInt32(args[0]) - client.x,
                               ArgInt32(args[1]) - client.y, ArgInt32(args[3])));
}

// Only the low 24 bits are passed on, so 0x12FF0000 asks with 0xFF0000.
VENDREL_BUILTIN(GetColor) { result.SetReal(ChooseColor(ArgInt32(args[0]) & 0xFFFFFF)); }

VENDREL_BUILTIN(GetOpenFilename) {
  result.SetString(
      ChooseFile(FileChooserMode::Open, "Open", ArgString(args[0]), ArgString(args[1])));
}

VENDREL_BUILTIN(GetSaveFilename) {
  result.SetString(
      ChooseFile(FileChooserMode::Save, "Save As", ArgString(args[0]), ArgString(args[1])));
}

VENDREL_BUILTIN(GetDirectory) {
  // Uses a fixed title, while GetDirectoryAlt takes its title from args[0]; both pass an empty
  // third argument.
  result.SetString(ChooseFile(FileChooserMode::Folder, "Select Directory", "", ArgString(args[0])));
}

VENDREL_BUILTIN(GetDirectoryAlt) {
  result.SetString(
      ChooseFile(FileChooserMode::Folder, ArgString(args[0]), "", ArgString(args[1])));
}

// Each row gives the game function's name, its argument count and the function that runs it.
constexpr code::FunctionTableRow kChooserFunctions[] = {
    {"show_menu", 2, ShowMenu},
    {"show_menu_pos", 4, ShowMenuPos},
    {"get_color", 1, GetColor},
    {"get_open_filename", 2, GetOpenFilename},
    {"get_save_filename", 2, GetSaveFilename},
    {"get_directory", 1, GetDirectory},
    {"get_directory_alt", 2, GetDirectoryAlt},
};

}  // namespace

void RegisterChooserFunctions() { code::RegisterFamily(kChooserFunctions); }

}  // namespace vendrel::dialogs
