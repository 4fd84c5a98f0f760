#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/temp_path.h"

namespace vendrel::platform {
namespace {

namespace fs = std::filesystem;

// Opening with Links::Refuse fails on a link as the file itself, whatever
// it points to, and never creates the file the link names.
TEST(FileHandle, RefusingLinksOpensOnlyRealFiles) {
  const fs::path folder = vendrel::testing::TestTempPath("-links");
  fs::create_directories(folder);
  const std::string file = (folder / "real.txt").string();
  fs::create_symlink("real.txt", folder / "to-real");
  fs::create_symlink("absent.txt", folder / "dangling");
  using Mode = FileHandle::Mode;
  for (Mode mode : {Mode::Write, Mode::Append, Mode::ReadWriteCreate}) {
    FileHandle handle;
    EXPECT_TRUE(handle.Open(file, mode, FileHandle::Links::Refuse));
    EXPECT_TRUE(handle.Close());
    EXPECT_FALSE(handle.Open((folder / "to-real").string(), mode, FileHandle::Links::Refuse));
    EXPECT_FALSE(handle.Open((folder / "dangling").string(), mode, FileHandle::Links::Refuse));
  }
  EXPECT_FALSE(fs::exists(folder / "absent.txt"));
  FileHandle followed;
  EXPECT_TRUE(followed.Open((folder / "dangling").string(), Mode::Write));
  EXPECT_TRUE(followed.Close());
  EXPECT_TRUE(fs::exists(folder / "absent.txt"));
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vendrel::platform
