/*
 * Checks how Windows-style game file names map onto the host file system. Each GamePaths test
 * builds a real temporary tree and points the game working directory at it. It then compares
 * ResolveGamePath, ResolveLinks, IsInsideAllowedArea and FindFiles against host paths it builds
 * itself. The working directory and the extra allowed directories are set through free functions,
 * not the fixture, so SetUp and TearDown reset them or one test would carry them into the next.
 * Name encoding, case folding and wildcard matching are checked on plain strings without touching
 * the disk.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vendrel::platform {
namespace {

namespace fs = std::filesystem;

// A game directory with a few files whose names differ from what games
// ask for only in case or encoding.
class GamePaths : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp gives each run a fresh directory; canonical resolves any link in the temp path, so
    // paths built by At compare byte for byte with resolved results.
    std::string pattern = (fs::temp_directory_path() / "vendrel-paths-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = fs::canonical(pattern);
    fs::create_directories(root_ / "Data" / "Levels");
    Touch(root_ / "Data" / "Levels" / "One.TXT");
    Touch(root_ / "Data" / "readme.txt");
    // The files are named in UTF-8, while the cases below ask for them in Windows-1252 bytes.
    Touch(root_ / "caf\xC3\xA9.txt");         // café.txt in UTF-8
    Touch(root_ / "\xC3\x89T\xC3\x89.txt");   // ÉTÉ.txt in UTF-8
    // Both spellings exist so a case-insensitive lookup has two candidates to choose between.
    Touch(root_ / "Save.dat");
    Touch(root_ / "save.dat");
    // Relative game names start here, not at the process's current directory.
    SetGameWorkingDirectory(root_.string());
    // An empty list means only the game root is allowed until a test widens it.
    SetExtraAllowedDirectories({});
  }
  void TearDown() override {
    // Cleared again so that directories one test allowed do not widen the area for the next.
    SetExtraAllowedDirectories({});
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    fs::remove_all(root_, ignored);
  }
  static void Touch(const fs::path& path) { std::ofstream(path) << "x"; }
  std::string At(const std::string& relative) const { return (root_ / relative).string(); }

  fs::path root_;
};

TEST_F(GamePaths, ResolvesWindowsNamesComponentByComponent) {
  struct Case {
    std::string game_name;
    std::string host_path;
  };
  // Found components take the disk's spelling while missing ones keep the game's:
  // "data\\new\\File.txt" becomes Data/new/File.txt. "." and ".." apply as they are met. A drive
  // letter maps to the host root, so "C:\\" is "/", and a drive-relative name starts at the
  // working directory. With two case matches the exact one wins, else the smaller in byte order:
  // "SAVE.DAT" gets Save.dat because 'S' is 0x53 and 's' 0x73.
  const Case cases[] = {
      {"Data\\Levels\\One.TXT", At("Data/Levels/One.TXT")},        // as written
      {"DATA\\levels\\one.txt", At("Data/Levels/One.TXT")},        // every component without case
      {"data/LEVELS/one.txt", At("Data/Levels/One.TXT")},          // "/" separates as well
      {".\\data\\.\\Levels\\..\\README.TXT", At("Data/readme.txt")},
      {"data\\new\\File.txt", At("Data/new/File.txt")},            // missing: kept as written
      {"DATA\\Levels\\Two.txt", At("Data/Levels/Two.txt")},
      {"save.dat", At("save.dat")},                                // the exact name wins
      {"SAVE.DAT", At("Save.dat")},                                // else the first in byte order
      {"caf\xE9.txt", At("caf\xC3\xA9.txt")},                      // Windows-1252 name, UTF-8 file
      {"CAF\xC9.TXT", At("caf\xC3\xA9.txt")},                      // ... and without case
      {"\xE9t\xE9.TXT", At("\xC3\x89T\xC3\x89.txt")},
      {"caf\xC3\xA9.txt", At("caf\xC3\xA9.txt")},                  // already UTF-8
      {"new\xE9.txt", At("new\xC3\xA9.txt")},                      // created in UTF-8
      {"", root_.string()},
      {"C:data", At("Data")},                                      // drive-relative
      {root_.string() + "\\data\\README.txt", At("Data/readme.txt")},
      {"C:\\", "/"},
      {"..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..", "/"},     // never above the root
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveGamePath(c.game_name), c.host_path) << c.game_name;
  // The drive root is the host root, so C:\TMP resolves to the same host directory as /tmp, with
  // TMP matched to tmp regardless of case.
  EXPECT_EQ(ResolveGamePath("C:\\TMP"), ResolveGamePath("/tmp"));
}

TEST_F(GamePaths, RelativeNamesStartAtTheWorkingDirectory) {
  fs::path previous = fs::current_path();
  // Moving the process elsewhere must not change the result: save.dat is still found at the game
  // root.
  fs::current_path(root_ / "Data");  // the process is elsewhere
  EXPECT_EQ(ResolveGamePath("save.dat"), At("save.dat"));
  // Once Data is the working directory, relative names start there and "..\\SAVE.dat" climbs back
  // to the root's Save.dat.
  SetGameWorkingDirectory(At("Data"));
  EXPECT_EQ(ResolveGamePath("levels\\one.txt"), At("Data/Levels/One.TXT"));
  EXPECT_EQ(GameWorkingDirectory(), At("Data"));
  EXPECT_EQ(ResolveGamePath("..\\SAVE.dat"), At("Save.dat"));
  // Restored so later tests run from where they started.
  fs::current_path(previous);
}

TEST_F(GamePaths, AllowedAreaFollowsLinks) {
  // outside is the temp directory holding root_, so the "up" link leads out of the game area.
  fs::path outside = root_.parent_path();
  fs::create_directory_symlink(outside, root_ / "up");
  fs::create_directory_symlink(root_ / "Data", root_ / "inner");
  struct Case {
    std::string host_path;
    bool inside;
  };
  const Case cases[] = {
      {root_.string(), true},
      {At("Data/Levels/One.TXT"), true},
      {At("missing/deeper/file"), true},
      {At("inner/readme.txt"), true},       // a link that stays inside
      {At("up/file"), false},               // a link that leads out
      {At("up"), false},
      {At("Data/../../x"), false},
      {"/etc/passwd", false},
      {root_.string() + "-sibling/x", false},  // a common prefix is not enough
  };
  // A path that does not exist yet under the root counts as inside. Links are followed, so "inner"
  // stays inside and "up" leaves. root_ followed by "-sibling" shares a prefix, but whole
  // components are compared.
  for (const Case& c : cases) EXPECT_EQ(IsInsideAllowedArea(c.host_path), c.inside) << c.host_path;
  // Allowing outside admits paths through "up" and directly under it, but nothing else.
  SetExtraAllowedDirectories({outside.string()});
  EXPECT_TRUE(IsInsideAllowedArea(At("up/file")));
  EXPECT_TRUE(IsInsideAllowedArea((outside / "x").string()));
  EXPECT_FALSE(IsInsideAllowedArea("/etc/passwd"));
}

// Links whose targets do not exist yet are where a write would create a
// file: they count as much as links to existing files.
TEST_F(GamePaths, EveryLinkOnTheWayIsResolved) {
  // A sibling named like root_ plus a suffix; its bare name is used to build relative link
  // targets.
  const fs::path outside = root_.string() + "-outside";
  fs::create_directory(outside);
  const std::string outside_name = outside.filename().string();
  // The links cover an absolute target that does not exist, a chain of three, relative targets
  // with "..", a missing target with deeper missing parts, a two-link loop and a link that stays
  // inside.
  fs::create_symlink(outside / "new.txt", root_ / "dangling");
  fs::create_symlink("chain2", root_ / "chain1");
  fs::create_symlink("chain3", root_ / "chain2");
  fs::create_symlink(outside / "chained.txt", root_ / "chain3");
  fs::create_symlink("../" + outside_name + "/relative.txt", root_ / "relative");
  fs::create_symlink("Data/../../" + outside_name, root_ / "dotted");
  fs::create_symlink(outside / "gone", root_ / "gone");
  fs::create_symlink("loop2", root_ / "loop1");
  fs::create_symlink("loop1", root_ / "loop2");
  fs::create_symlink("Data/readme.txt", root_ / "alias");
  struct Case {
    std::string host_path;
    std::string resolved;
  };
  const Case cases[] = {
      {At("dangling"), (outside / "new.txt").string()},
      {At("chain1"), (outside / "chained.txt").string()},
      {At("relative"), (outside / "relative.txt").string()},
      {At("dotted/x.txt"), (outside / "x.txt").string()},
      {At("gone/deeper/x.bin"), (outside / "gone/deeper/x.bin").string()},
      {At("loop1"), ""},
      {At("loop2/x"), ""},
      {At("alias"), At("Data/readme.txt")},
      {At("Data/missing/x"), At("Data/missing/x")},
  };
  for (const Case& c : cases) {
    // A loop resolves to the empty string; missing parts below a dangling link are appended to its
    // target.
    EXPECT_EQ(ResolveLinks(c.host_path), c.resolved) << c.host_path;
    // The area check must agree with ResolveLinks: inside exactly when the resolved path starts
    // with root_ and "/", so a loop counts as outside.
    EXPECT_EQ(IsInsideAllowedArea(c.host_path), c.resolved.rfind(root_.string() + "/", 0) == 0)
        << c.host_path;
  }
  // No file appeared anywhere on the way.
  EXPECT_TRUE(fs::is_empty(outside));
  // Removed here because TearDown only removes root_.
  fs::remove_all(outside);
}

TEST(FileNames, EncodingAndCase) {
  // UTF-8 names become Windows-1252 where every character has a byte: é is 0xE9 and € 0x80. A
  // character with no 1252 byte, or bytes that are not UTF-8, leave the whole name unchanged.
  EXPECT_EQ(HostNameToGame("caf\xC3\xA9 \xE2\x82\xAC.txt"), "caf\xE9 \x80.txt");  // é and €
  EXPECT_EQ(HostNameToGame("\xE4\xB8\xAD.txt"), "\xE4\xB8\xAD.txt");  // not in 1252: as is
  EXPECT_EQ(HostNameToGame("bad\xFF.txt"), "bad\xFF.txt");            // not UTF-8: as is
  // 0x81 has no character in Windows-1252 and becomes the two-byte UTF-8 for U+0081, so the loop
  // below round-trips every high byte, defined or not.
  EXPECT_EQ(GameNameToHost("caf\xE9 \x80\x81.txt"), "caf\xC3\xA9 \xE2\x82\xAC\xC2\x81.txt");
  EXPECT_EQ(GameNameToHost("plain.txt"), "plain.txt");
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    std::string name = "n" + std::string(1, char(byte));
    EXPECT_EQ(HostNameToGame(GameNameToHost(name)), name) << byte;
  }
  // Folding adds 0x20 to 0xC9 and 0xDE, maps 0x8A to 0x9A and 0x9F to 0xFF, and leaves 0xD7 as it
  // is.
  EXPECT_EQ(FoldWindowsCase("ABC xyz \xC9\xD7\xDE\x8A\x9F"), "abc xyz \xE9\xD7\xFE\x9A\xFF");
}

TEST(FileNames, Wildcards) {
  struct Case {
    const char* name;
    const char* mask;
    bool matches;
  };
  // Matching ignores case, Windows-1252 letters included; "?" takes exactly one character.
  // "readme.*" also matches a name without a dot, while a mask ending in "." matches only names
  // without an extension.
  const Case cases[] = {
      {"save1.sav", "*.sav", true},   {"SAVE1.SAV", "*.sav", true},
      {"save1.sav", "save?.*", true}, {"save10.sav", "save?.*", false},
      {"readme", "*.*", true},        {"readme", "*", true},
      {"readme", "readme.*", true},   {"readme.txt", "readme.", false},
      {"readme", "readme.", true},    {"a.b.c", "*.c", true},
      {"abc", "a*c*", true},          {"ab", "a?c", false},
      {"\xC9t\xE9", "\xE9T*", true},  {"x.txt", "*.dat", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesWildcard(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
}

TEST_F(GamePaths, FindFilesHonoursAttributes) {
  Touch(root_ / ".hidden");
  using Names = std::vector<std::string>;
  // With no attribute bits, directories and dot-names are left out. Names come back in
  // Windows-1252, sorted without case, with Save.dat before save.dat.
  EXPECT_EQ(FindFiles("*.txt", 0), (Names{"caf\xE9.txt", "\xC9T\xC9.txt"}));
  EXPECT_EQ(FindFiles("*", 0), (Names{"caf\xE9.txt", "Save.dat", "save.dat", "\xC9T\xC9.txt"}));
  // The hidden and directory bits add ".", "..", .hidden and Data to the listing.
  EXPECT_EQ(FindFiles("*", kAttributeHidden | kAttributeDirectory),
            (Names{".", "..", ".hidden", "caf\xE9.txt", "Data", "Save.dat", "save.dat",
                   "\xC9T\xC9.txt"}));
  // The directory part of the mask is resolved like any other game name.
  EXPECT_EQ(FindFiles("data\\LEVELS\\*.txt", 0), (Names{"One.TXT"}));
  // A missing directory, or a mask naming only a directory, yields nothing even with every
  // attribute bit set.
  EXPECT_EQ(FindFiles("missing\\*", 63), (Names{}));
  EXPECT_EQ(FindFiles("data\\", 63), (Names{}));
  EXPECT_EQ(ReadFileAttributes(At("Data")), kAttributeDirectory);
  // A dot-name reads as hidden plus archive, a directory as the directory bit alone, a missing
  // path as -1, and a device carries the system bit.
  EXPECT_EQ(ReadFileAttributes(At(".hidden")), kAttributeHidden | kAttributeArchive);
  EXPECT_EQ(ReadFileAttributes(At("nothing")), -1);
  EXPECT_EQ(ReadFileAttributes("/dev/null") & kAttributeSystem, kAttributeSystem);
}

}  // namespace
}  // namespace vendrel::platform
