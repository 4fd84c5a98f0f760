// Temporary files and directories named after the process that owns them,
// so that a later run can remove what a process that died without cleaning
// up (a crash, kill -9) left behind, and nothing else.
#pragma once

#include <string>
#include <string_view>

namespace vendrel::platform {

// The mark every temporary name of this process carries:
// ".vendrel-tmp.PID-START", START being the process's start time in clock
// ticks after boot, so that a later process given the same id is not taken
// for the owner.
const std::string& OwnerMark();

// A mkstemp pattern for a temporary file beside [path]:
// [path] + OwnerMark() + ".XXXXXX".
std::string TemporaryPatternBeside(const std::string& path);

// Whether [name] carries an owner mark of a process that has ended.
bool OwnerHasEnded(std::string_view name);

// Removes the entries of [directory] whose names carry the mark of a
// process that has ended: files, and directories with their contents.
// Entries without a mark, or whose owner still runs, stay. Gives the number
// of entries removed.
int RemoveLeftovers(const std::string& directory);

}  // namespace vendrel::platform
