// Built-in functions that reach the desktop: process priority, the
// clipboard and the game window's handle.
#include "code/function_registry.h"
#include "graphics/device.h"
#include "interpreter/function_families.h"
#include "platform/system_services.h"
#include "platform/window.h"

namespace vendrel::interp {

namespace {

// Passes the first argument, read with ArgInt and narrowed to int, to the platform's process
// priority setter; result is left untouched.
VENDREL_BUILTIN(SetProgramPriority) {
  platform::SetProcessPriorityLevel(int(ArgInt(args[0])));
}

// When the graphics device has no window, a null handle goes to NativeWindowId; whatever id it
// gives back is returned as a real.
VENDREL_BUILTIN(WindowHandle) {
  platform::Window* window = graphics::DeviceWindow();
  result.SetReal(double(platform::NativeWindowId(window != nullptr ? window->NativeHandle() : nullptr)));
}

// Gives 1 when the clipboard holds text and 0 otherwise.
VENDREL_BUILTIN(ClipboardHasText) { result.SetReal(platform::ClipboardHasText() ? 1 : 0); }

VENDREL_BUILTIN(ClipboardGetText) { result.SetString(platform::ClipboardGameText()); }

// Writes the first argument, read as a string, to the clipboard; nothing is returned.
VENDREL_BUILTIN(ClipboardSetText) { platform::SetClipboardGameText(ArgString(args[0])); }

// Each row gives the script-visible name, the argument count and the handler; the counts match the
// args each handler reads.
const code::FunctionTableRow kSystemFunctions[] = {
    {"set_program_priority", 1, SetProgramPriority},
    {"window_handle", 0, WindowHandle},
    {"clipboard_has_text", 0, ClipboardHasText},
    {"clipboard_get_text", 0, ClipboardGetText},
    {"clipboard_set_text", 1, ClipboardSetText},
};

}  // namespace

void RegisterSystemFunctions() { code::RegisterFamily(kSystemFunctions); }

}  // namespace vendrel::interp
