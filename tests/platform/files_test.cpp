// Atomic writes, waiting for the disk or not: the file holds exactly the
// new bytes, an earlier file is replaced whole, and no temporary file is
// left beside it.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/temp_path.h"

namespace vendrel::platform {
namespace {

namespace fs = std::filesystem;

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FilesTest, AtomicWritesReplaceTheFileWholeWithOrWithoutFlushing) {
  for (DiskFlush flush : {DiskFlush::Wait, DiskFlush::Skip}) {
    SCOPED_TRACE(flush == DiskFlush::Wait ? "wait" : "skip");
    const fs::path folder = testing::TestTempPath(flush == DiskFlush::Wait ? "_wait" : "_skip");
    fs::create_directories(folder);
    const std::string path = (folder / "data.bin").string();
    const std::string first(5000, 'a');
    const std::string second = std::string("b\0c", 3);
    ASSERT_TRUE(WriteFileAtomically(path, first.data(), first.size(), flush));
    EXPECT_EQ(Contents(path), first);
    ASSERT_TRUE(WriteFileAtomically(path, second.data(), second.size(), flush));
    EXPECT_EQ(Contents(path), second);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    // A folder that does not exist: nothing is written.
    EXPECT_FALSE(WriteFileAtomically((folder / "absent" / "x").string(), "x", 1, flush));
    fs::remove_all(folder);
  }
}

}  // namespace
}  // namespace vendrel::platform
