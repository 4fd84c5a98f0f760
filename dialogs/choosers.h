// The standard choosers game code may open: a colour, a file to open or
// to save, a folder. The desktop's own choosers are asked for through its
// portal (a colour is then picked from the screen); where no portal
// answers they are drawn by the runner itself over the game. File names
// come and go as the game sees them (Windows-1252), chosen files as
// absolute paths. The working directory is never changed. Runs without a
// person answer from the input script or with the default, as before.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vendrel::dialogs {

// The colour chosen, starting at [start]; -1 when cancelled.
int32_t ChooseColor(int32_t start);

enum class FileChooserMode { Open, Save, Folder };

// One entry of a Windows filter "Text files|*.txt|All files|*.*": its
// description and its masks ("*.bmp;*.png" gives two).
struct FileFilter {
  std::string description;
  std::vector<std::string> masks;
};
std::vector<FileFilter> ParseFileFilter(const std::string& filter);

// The file or folder chosen, "" when cancelled. [start_name] is the
// default file name (or the starting folder); [caption] titles the
// window. The default answer without a person is the default name made
// absolute (for Open, only when it exists), "" without one.
std::string ChooseFile(FileChooserMode mode, const std::string& caption,
                       const std::string& filter, const std::string& start_name);

}  // namespace vendrel::dialogs
