/*
 * Turns the game's list of constants into interpreter constants at start-up. Each entry's name is
 * trimmed and must be an identifier. Its value is compiled and evaluated against a new throwaway
 * instance, and the result is added before the next entry is read, so later values can use earlier
 * names. The first bad name or value shows a message and stops the loop, and the constants already
 * added stay defined.
 */
#include "runner/user_constants.h"

#include <memory>
#include <string>
#include <string_view>

#include "code/code.h"
#include "code/constants.h"
#include "code/errors.h"
#include "interpreter/run_code.h"
#include "platform/message_box.h"
#include "runtime/instance.h"

namespace vendrel::runner {

namespace {

// Every byte with a value of 32 or less, which covers the space and the control characters, is
// stripped from both ends. So "\t speed \n" becomes "speed", and an all-blank name becomes the
// empty string.
std::string Trim(std::string_view text) {
  size_t start = 0;
  size_t end = text.size();
  while (start < end && static_cast<unsigned char>(text[start]) <= 32) ++start;
  while (end > start && static_cast<unsigned char>(text[end - 1]) <= 32) --end;
  return std::string(text.substr(start, end - start));
}

// The first character must be an ASCII letter or an underscore, and the rest may also be digits.
// "_a1" passes, while "1a" and "" fail.
bool IsIdentifier(std::string_view name) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (name.empty() || !letter(name[0])) return false;
  for (char c : name.substr(1))
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

void ShowPlainMessage(const std::string& text) {
  platform::ShowMessageBox("Vendrel", text, platform::MessageIcon::Information, {"OK"}, 0);
}

}  // namespace

bool DefineUserConstants(std::span<const resources::GameConstant> constants) {
  for (const resources::GameConstant& constant : constants) {
    std::string name = Trim(constant.name);
    if (!IsIdentifier(name)) {
      ShowPlainMessage("Constant name " + name + "  is not valid.");
      return false;
    }
    code::CCode compiled(constant.value, true);
    interp::RValue value;
    bool ok = compiled.Compile();
    if (ok) {
      // Each value gets its own instance, used as both self and other. The unique_ptr frees it
      // when this block ends.
      auto temporary = std::make_unique<runtime::CInstance>();
      ok = interp::EvaluateCode(temporary.get(), temporary.get(), compiled, value);
    }
    if (!ok) {
      // Clears the pending error left by the failed compile or evaluation before this message is
      // shown and false is returned.
      code::Errors().pending = false;
      ShowPlainMessage("Value for constant " + name + "  is not valid.");
      return false;
    }
    code::AddConstant(name, value);
  }
  return true;
}

}  // namespace vendrel::runner
