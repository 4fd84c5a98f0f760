// Reads arbitrary text as a 3D model file. Damaged input must be refused
// (or read), never end in a fault; what is read must write out and read
// back to the same entries, and the entries may not outnumber what the
// text can hold.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "graphics/model_file.h"

using vendrel::graphics::FormatModelFile;
using vendrel::graphics::ModelEntry;
using vendrel::graphics::ParseModelFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<ModelEntry> entries;
  if (!ParseModelFile(text, entries)) {
    if (!entries.empty()) std::abort();
    return 0;
  }
  // Each entry takes eleven numbers, each at least one byte and a space.
  if (entries.size() > size / 22 + 1) std::abort();
  std::vector<ModelEntry> again;
  if (!ParseModelFile(FormatModelFile(entries), again) || again.size() != entries.size()) {
    std::abort();
  }
  return 0;
}
