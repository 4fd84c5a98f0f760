/*
 * Names temporary files after their owning process and removes those whose owner has ended.
 * OwnerMark builds the mark once from the process id and its /proc start time;
 * TemporaryPatternBeside puts it into mkstemp patterns; OwnerHasEnded parses a mark back out of a
 * name and compares the recorded start time with the current one for that id, and RemoveLeftovers
 * applies it to each entry of a directory.
 */
#include "platform/leftovers.h"

#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace vendrel::platform {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMarkPrefix = ".vendrel-tmp.";

// The start time of process [pid] in clock ticks after boot (field 22 of
// /proc/PID/stat), or -1 when there is no such process.
long long ProcessStartTime(long long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!stat || !std::getline(stat, line)) return -1;
  // The command name (field 2) is in parentheses and may hold anything.
  size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  for (int number = 3; number <= 22 && fields >> field; ++number)
    if (number == 22) return std::stoll(field);
  return -1;
}

bool ParseNumber(std::string_view text, long long& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

const std::string& OwnerMark() {
  static const std::string mark = [] {
    long long pid = ::getpid();
    return std::string(kMarkPrefix) + std::to_string(pid) + "-" +
           std::to_string(ProcessStartTime(pid));
  }();
  return mark;
}

std::string TemporaryPatternBeside(const std::string& path) {
  return path + OwnerMark() + ".XXXXXX";
}

bool OwnerHasEnded(std::string_view name) {
  size_t at = name.find(kMarkPrefix);
  if (at == std::string_view::npos) return false;
  std::string_view owner = name.substr(at + kMarkPrefix.size());
  // The part from the first '.' on (the mkstemp suffix) is cut: in "a.vendrel-tmp.412-9035.x1y2z3"
  // the owner is "412-9035".
  owner = owner.substr(0, owner.find('.'));
  size_t dash = owner.find('-');
  long long pid = 0, start = 0;
  if (dash == std::string_view::npos || !ParseNumber(owner.substr(0, dash), pid) ||
      !ParseNumber(owner.substr(dash + 1), start) || pid <= 0)
    return false;  // not a mark this program wrote
  // Ended when the id has no process, or one that started at another time.
  return ProcessStartTime(pid) != start;
}

int RemoveLeftovers(const std::string& directory) {
  std::error_code error;
  fs::directory_iterator entries(directory, error);
  if (error) return 0;
  int removed = 0;
  for (const fs::directory_entry& entry : entries) {
    if (!OwnerHasEnded(entry.path().filename().string())) continue;
    std::error_code ignored;
    // Removal errors are ignored; an entry counts only when something was removed.
    if (fs::remove_all(entry.path(), ignored) > 0) ++removed;
  }
  return removed;
}

}  // namespace vendrel::platform
