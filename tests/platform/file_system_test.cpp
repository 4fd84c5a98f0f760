/*
 * Tests two file helpers against a throwaway folder: FileHandle opening with and without following
 * symbolic links, and ReadWholeFile filling either a string or a byte vector. The first test
 * builds one good link and one dangling link, then checks which opens succeed and whether the
 * dangling link's target gets created. The second writes files of several sizes and reads them
 * back, then checks that failures report a reason and leave the caller's buffers untouched. Each
 * test removes its folder at the end.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
  // The link targets are relative, so they resolve inside the folder; real.txt does not exist yet
  // and is created by the first Write open below.
  fs::create_symlink("real.txt", folder / "to-real");
  fs::create_symlink("absent.txt", folder / "dangling");
  using Mode = FileHandle::Mode;
  for (Mode mode : {Mode::Write, Mode::Append, Mode::ReadWriteCreate}) {
    FileHandle handle;
    // The plain path opens in every mode; one handle is reused after Close for the link attempts.
    EXPECT_TRUE(handle.Open(file, mode, FileHandle::Links::Refuse));
    EXPECT_TRUE(handle.Close());
    EXPECT_FALSE(handle.Open((folder / "to-real").string(), mode, FileHandle::Links::Refuse));
    EXPECT_FALSE(handle.Open((folder / "dangling").string(), mode, FileHandle::Links::Refuse));
  }
  EXPECT_FALSE(fs::exists(folder / "absent.txt"));
  FileHandle followed;
  // Without Links::Refuse the dangling link is followed, so opening for Write creates absent.txt
  // through it.
  EXPECT_TRUE(followed.Open((folder / "dangling").string(), Mode::Write));
  EXPECT_TRUE(followed.Close());
  EXPECT_TRUE(fs::exists(folder / "absent.txt"));
  fs::remove_all(folder);
}

TEST(ReadWholeFile, ReadsEveryByteIntoTextOrBytesAndNamesWhatFails) {
  const fs::path folder = testing::TestTempPath("_read");
  fs::create_directories(folder);
  // Sizes run from empty through one byte to a couple of larger files, so short, empty and
  // multi-read files are all covered.
  for (size_t size : {size_t(0), size_t(1), size_t(65536), size_t(200001)}) {
    SCOPED_TRACE(size);
    std::string written(size, '\0');
    // A position-dependent pattern with embedded zero bytes, so any dropped, shifted or truncated
    // byte changes the comparison.
    for (size_t i = 0; i < size; ++i) written[i] = char(i * 7 + i / 251);
    const std::string path = (folder / "data.bin").string();
    std::ofstream(path, std::ios::binary).write(written.data(), std::streamsize(size));
    // Both outputs start non-empty so the test proves the read replaces their contents instead of
    // appending.
    std::string text = "old";
    std::vector<uint8_t> bytes = {1};
    ASSERT_TRUE(ReadWholeFile(path, text));
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_EQ(text, written);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), written);
  }
  struct Failure {
    fs::path path;
    const char* reason;
  };
  // A missing path reports the system's text, while the folder case has its own message; in both
  // cases text and bytes must keep their earlier values.
  for (const Failure& failure : {Failure{folder / "missing.bin", "No such file or directory"},
                                 Failure{folder, "it is a folder"}}) {
    std::string text = "kept", reason;
    std::vector<uint8_t> bytes = {7};
    EXPECT_FALSE(ReadWholeFile(failure.path.string(), text, &reason));
    EXPECT_EQ(reason, failure.reason);
    EXPECT_FALSE(ReadWholeFile(failure.path.string(), bytes, &reason));
    EXPECT_EQ(reason, failure.reason);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(bytes, std::vector<uint8_t>{7});
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace vendrel::platform
