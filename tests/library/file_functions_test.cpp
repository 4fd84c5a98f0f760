/*
 * Exercises the library's file, directory, program, INI and registry functions by calling them by
 * name through Call and checking their results, run-time error messages and effects on disk. Every
 * test runs in a fresh temporary directory that serves as the game's working directory. The
 * fixture resets the global state these functions share: open file slots, secure mode, allowed
 * directories, registry root and the last error. Quiet and Refused wrap Call so each call also
 * checks that exactly the expected error, or none, was raised.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "library/ini_file.h"
#include "library/library.h"
#include "library_test_support.h"
#include "platform/paths.h"
#include "platform/registry_store.h"

namespace vendrel::library {
namespace {

using namespace vendrel::library::testing;
namespace fs = std::filesystem;

// Each test gets its own temporary directory; the shared library state is reset here because it
// outlives a single test.
class FileFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    // Headless mode is on, and XDG_CONFIG_HOME points into the test's directory, so code that
    // follows the XDG convention writes its configuration there and not into the user's real
    // config.
    platform::SetHeadless(true);
    ::setenv("XDG_CONFIG_HOME", (directory_ / "config").c_str(), 1);
    // Registration reads the secure mode preference from the store (see
    // SecureModePreferenceFromTheStore), so SetSecureMode(false) must come after it or a stored
    // preference would leak into the test.
    RegisterFileFunctions();
    platform::SetGameWorkingDirectory(directory_.path().string());
    // Clears any directories a previous test allowed for secure mode.
    platform::SetExtraAllowedDirectories({});
    SetSecureMode(false);
    // Frees every text, single and binary file slot, so each test's first open gets slot 1.
    CloseAllFiles();
    // Resets the registry root that a previous test may have switched with registry_set_root.
    Call("registry_set_root", {R(0)});
    // Runs last so that errors from the setup calls above are not seen by the first check.
    ClearErrors();
  }
  // Repeats the file and secure mode reset, so open handles and secure mode never survive into the
  // next test.
  void TearDown() override {
    CloseAllFiles();
    SetSecureMode(false);
  }

  // Calls [name] and expects no run-time error.
  RValue Quiet(const std::string& name, std::vector<RValue> arguments = {}) {
    ClearErrors();
    RValue result = Call(name, std::move(arguments));
    EXPECT_EQ(LastError(), "") << name;
    return result;
  }
  // Calls [name] and expects exactly the run-time error [message].
  RValue Refused(const std::string& message, const std::string& name,
                 std::vector<RValue> arguments = {}) {
    ClearErrors();
    RValue result = Call(name, std::move(arguments));
    // Only the end of the error text is compared, so a prefix the library adds before the message
    // does not matter; an empty name still has to match "Cannot execute " with its trailing space.
    EXPECT_TRUE(ErrorEndsWith(message)) << name << " gave: " << LastError();
    return result;
  }

  // The game's working directory for every call; relative names passed to the library resolve
  // inside it.
  TemporaryDirectory directory_;
};

// Text files -------------------------------------------------------------------

TEST_F(FileFunctions, TextFileWritesExactTextAndReadsItBack) {
  // The first free slot is 1, because slot 0 is kept for the file_* functions.
  double f = Real(Quiet("file_text_open_write", {S("out.txt")}));
  EXPECT_EQ(f, 1);
  Quiet("file_text_write_string", {R(f), S("hello")});
  // Reals are written with a leading blank and four decimals: 3.14159 becomes " 3.1416", and -2.5
  // after the line break becomes " -2.5000".
  Quiet("file_text_write_real", {R(f), R(3.14159)});
  Quiet("file_text_writeln", {R(f)});
  Quiet("file_text_write_real", {R(f), R(-2.5)});
  Quiet("file_text_write_real", {R(f), R(7)});
  Quiet("file_text_writeln", {R(f)});
  Quiet("file_text_write_string", {R(f), S("last")});
  // Each write is flushed: the file holds everything before it is closed.
  EXPECT_EQ(ReadWholeFile(directory_ / "out.txt"),
            "hello 3.1416\r\n -2.5000 7.0000\r\nlast");
  Quiet("file_text_close", {R(f)});

  f = Real(Quiet("file_text_open_read", {S("OUT.TXT")}));  // names ignore case
  EXPECT_EQ(f, 1);
  EXPECT_EQ(Str(Quiet("file_text_read_string", {R(f)})), "hello 3.1416");
  EXPECT_EQ(Str(Quiet("file_text_read_string", {R(f)})), "");  // still at the line end
  // readln moves past the CR LF that read_string stopped in front of.
  Quiet("file_text_readln", {R(f)});
  EXPECT_EQ(Real(Quiet("file_text_read_real", {R(f)})), -2.5);
  EXPECT_EQ(Real(Quiet("file_text_read_real", {R(f)})), 7);
  EXPECT_EQ(Real(Refused("Error reading real.", "file_text_read_real", {R(f)})), 0);  // "last"
  // The failed read of "last" leaves the file at its end, so eof reports 1.
  EXPECT_EQ(Real(Quiet("file_text_eof", {R(f)})), 1);
  Quiet("file_text_close", {R(f)});
}

TEST_F(FileFunctions, TextReadingAcrossLineEnds) {
  // Blanks, an LF, a CR LF, an exponent number, a lone CR and a last line with no line end, all in
  // one input.
  WriteWholeFile(directory_ / "in.txt", "  12  \n\r\n 3.5e1\rx y\r\nlast");
  double f = Real(Quiet("file_text_open_read", {S("in.txt")}));
  // Numbers skip blanks and line ends.
  EXPECT_EQ(Real(Quiet("file_text_read_real", {R(f)})), 12);
  // "  \n\r\n " is skipped before "3.5e1", so line ends do not stop a number, and 3.5e1 reads as
  // 35.
  EXPECT_EQ(Real(Quiet("file_text_read_real", {R(f)})), 35);
  Quiet("file_text_readln", {R(f)});  // past the lone CR
  // Blanks inside a line are kept; the string stops only at the line end.
  EXPECT_EQ(Str(Quiet("file_text_read_string", {R(f)})), "x y");
  Quiet("file_text_readln", {R(f)});
  EXPECT_EQ(Real(Quiet("file_text_eof", {R(f)})), 0);
  // eof is still 0 before this read, because the last line has text and no line end.
  EXPECT_EQ(Str(Quiet("file_text_read_string", {R(f)})), "last");
  EXPECT_EQ(Real(Quiet("file_text_eof", {R(f)})), 1);
  // At the end: empty strings, 0 and no errors.
  EXPECT_EQ(Str(Quiet("file_text_read_string", {R(f)})), "");
  EXPECT_EQ(Real(Quiet("file_text_read_real", {R(f)})), 0);
  Quiet("file_text_readln", {R(f)});
  Quiet("file_text_close", {R(f)});

  // "12abc" is not a number, because digits followed by letters are refused as a whole.
  WriteWholeFile(directory_ / "bad.txt", "12abc 4");
  f = Real(Quiet("file_text_open_read", {S("bad.txt")}));
  EXPECT_EQ(Real(Refused("Error reading real.", "file_text_read_real", {R(f)})), 0);
  // The bad token was consumed by the failed read, so the next read gets the 4 after it.
  EXPECT_EQ(Real(Quiet("file_text_read_real", {R(f)})), 4);
}

TEST_F(FileFunctions, AppendingKeepsWhatIsThere) {
  WriteWholeFile(directory_ / "log.txt", "one\r\n");
  double f = Real(Quiet("file_text_open_append", {S("log.txt")}));
  // Appending adds no line break: the result is "one\r\ntwo", not a new line.
  Quiet("file_text_write_string", {R(f), S("two")});
  Quiet("file_text_close", {R(f)});
  f = Real(Quiet("file_text_open_append", {S("new.txt")}));  // a missing file is created
  Quiet("file_text_write_string", {R(f), S("three")});
  Quiet("file_text_close", {R(f)});
  EXPECT_EQ(ReadWholeFile(directory_ / "log.txt"), "one\r\ntwo");
  EXPECT_EQ(ReadWholeFile(directory_ / "new.txt"), "three");
}

TEST_F(FileFunctions, ThirtyTwoTextFilesAtMost) {
  WriteWholeFile(directory_ / "in.txt", "x");
  // A missing file takes no slot and reports nothing.
  EXPECT_EQ(Real(Quiet("file_text_open_read", {S("missing.txt")})), 0);
  // ASSERT stops the test at the first wrong slot, so a miscount does not cascade through the
  // checks below.
  for (int i = 1; i <= 32; ++i)
    ASSERT_EQ(Real(Quiet("file_text_open_read", {S("in.txt")})), i);
  EXPECT_EQ(Real(Refused("Cannot open another file (maximum exceeded).", "file_text_open_read",
                         {S("in.txt")})),
            0);
  // The limit is checked before the file is created, which the next line confirms.
  Refused("Cannot open another file (maximum exceeded).", "file_text_open_write", {S("o.txt")});
  EXPECT_FALSE(fs::exists(directory_ / "o.txt"));
  Quiet("file_text_close", {R(7)});
  EXPECT_EQ(Real(Quiet("file_text_open_write", {S("o.txt")})), 7);  // the lowest free slot
}

// The text functions and the file_* functions word their messages differently ("is not opened"
// against "not opened"), so each message is listed exactly.
TEST_F(FileFunctions, TextFileMessages) {
  struct Case {
    const char* function;
    std::vector<RValue> arguments;
    const char* message;
  };
  const Case cases[] = {
      {"file_text_read_string", {R(5)}, "File is not opened for reading."},
      {"file_text_read_real", {R(33)}, "File is not opened for reading."},
      {"file_text_readln", {R(-1)}, "File is not opened for reading."},
      {"file_text_eof", {R(0)}, "File is not opened for reading."},
      {"file_text_write_string", {R(5), S("x")}, "File not opened for writing."},
      {"file_text_write_real", {R(5), R(1)}, "File not opened for writing."},
      {"file_text_writeln", {R(40)}, "File not opened for writing."},
      {"file_text_close", {R(0)}, "Trying to close unexisting text file."},
      {"file_text_close", {R(33)}, "Trying to close unexisting text file."},
      {"file_eof", {}, "File is not opened for reading."},
      {"file_read_string", {}, "File not opened for reading."},
      {"file_read_real", {}, "File not opened for reading."},
      {"file_readln", {}, "File not opened for reading."},
      {"file_write_string", {S("x")}, "File not opened for writing."},
      {"file_write_real", {R(1)}, "File not opened for writing."},
      {"file_writeln", {}, "File not opened for writing."},
  };
  // Every refusal also returns the real 0, not a string or undefined value.
  for (const Case& c : cases) {
    RValue result = Refused(c.message, c.function, c.arguments);
    EXPECT_TRUE(result.IsReal() && result.real == 0) << c.function;
  }
  Quiet("file_text_close", {R(5)});  // a closed slot: nothing happens
  Quiet("file_close");

  // Slot 0 is the file of the file_* functions: once it is open for
  // reading, file_text_* may read it through id 0.
  WriteWholeFile(directory_ / "single.txt", "abc\r\n5");
  Quiet("file_open_read", {S("single.txt")});
  EXPECT_EQ(Str(Quiet("file_text_read_string", {R(0)})), "abc");
  Quiet("file_readln");
  EXPECT_EQ(Real(Quiet("file_read_real")), 5);
  EXPECT_EQ(Real(Quiet("file_eof")), 1);
  // Slot 0 was opened for reading, so writing through it is refused.
  Refused("File not opened for writing.", "file_write_string", {S("x")});
  Quiet("file_close");
  // file_close also closes slot 0 for the file_text_* functions.
  Refused("File is not opened for reading.", "file_text_read_string", {R(0)});
}

// The single file of the file_* functions: each open first closes whatever that file had open.
TEST_F(FileFunctions, SingleFileReplacesItsFile) {
  Quiet("file_open_write", {S("a.txt")});
  Quiet("file_write_string", {S("first")});
  Quiet("file_write_real", {R(0.5)});
  Quiet("file_writeln");
  Quiet("file_open_append", {S("a.txt")});  // closes the file it had open
  Quiet("file_write_string", {S("more")});
  Quiet("file_close");
  // "first" is followed by " 0.5000", which is 0.5 with a leading blank and four decimals, then CR
  // LF, then the appended "more".
  EXPECT_EQ(ReadWholeFile(directory_ / "a.txt"), "first 0.5000\r\nmore");
  Quiet("file_open_read", {S("a.txt")});
  EXPECT_EQ(Str(Quiet("file_read_string")), "first 0.5000");
  Quiet("file_open_read", {S("missing.txt")});  // closes, then opens nothing
  Refused("File not opened for reading.", "file_read_string");
}

// Binary files -----------------------------------------------------------------

TEST_F(FileFunctions, BinaryFilesByteByByte) {
  // Opening needs an existing file; the slot still counts as open.
  double f = Real(Refused("Error opening binary file.", "file_bin_open", {S("data.bin"), R(1)}));
  // The missing file is reported, yet slot 1 is taken and has to be rewritten or closed.
  EXPECT_EQ(f, 1);
  // The slot is open but has no file, so the error is a write failure, not "File is not opened."
  Refused("Error writing byte.", "file_bin_write_byte", {R(f), R(1)});
  Quiet("file_bin_rewrite", {R(f)});  // creates and empties the file
  // Bytes are stored modulo 256 after rounding halves to even: 322 gives 66 ('B'), -1 gives 0xFF,
  // 2.5 gives 2 and 3.5 gives 4.
  for (double byte : {65.0, 256.0 + 66, -1.0, 2.5, 3.5})
    Quiet("file_bin_write_byte", {R(f), R(byte)});
  EXPECT_EQ(Real(Quiet("file_bin_size", {R(f)})), 5);
  EXPECT_EQ(Real(Quiet("file_bin_position", {R(f)})), 5);
  // Positions count from 0: seeking to 1 and reading one byte returns 'B' and leaves the position
  // at 2.
  Quiet("file_bin_seek", {R(f), R(1)});
  EXPECT_EQ(Real(Quiet("file_bin_read_byte", {R(f)})), 66);
  EXPECT_EQ(Real(Quiet("file_bin_position", {R(f)})), 2);
  Quiet("file_bin_close", {R(f)});
  EXPECT_EQ(ReadWholeFile(directory_ / "data.bin"), std::string("AB\xFF\x02\x04", 5));

  // Mode 0 opens for reading only, as the refused write shows; the name again ignores case.
  f = Real(Quiet("file_bin_open", {S("DATA.BIN"), R(0)}));
  EXPECT_EQ(Real(Quiet("file_bin_read_byte", {R(f)})), 65);
  Refused("Error writing byte.", "file_bin_write_byte", {R(f), R(1)});
  Quiet("file_bin_seek", {R(f), R(5)});
  // Seeking to 5, the size, is allowed, but reading there fails and returns 0; a negative seek
  // fails.
  EXPECT_EQ(Real(Refused("Error reading byte.", "file_bin_read_byte", {R(f)})), 0);
  Refused("Error seeking.", "file_bin_seek", {R(f), R(-1)});
  // A second slot on the same file, opened in mode 2, can write while slot 1 still reads it.
  double g = Real(Quiet("file_bin_open", {S("data.bin"), R(2)}));
  EXPECT_EQ(g, 2);
  Quiet("file_bin_seek", {R(g), R(4)});
  Quiet("file_bin_write_byte", {R(g), R(9)});
  Quiet("file_bin_close", {R(g)});
  Quiet("file_bin_close", {R(f)});
  // Only byte 4 changed, from 4 to 9.
  EXPECT_EQ(ReadWholeFile(directory_ / "data.bin"), std::string("AB\xFF\x02\x09", 5));

  struct Case {
    const char* function;
    std::vector<RValue> arguments;
    const char* message;
  };
  const Case cases[] = {
      {"file_bin_rewrite", {R(1)}, "Trying to rewrite unopened file."},
      {"file_bin_rewrite", {R(40)}, "Trying to rewrite unopened file."},
      {"file_bin_close", {R(1)}, "Trying to close unopened file."},
      {"file_bin_size", {R(0)}, "File is not opened."},
      {"file_bin_position", {R(1)}, "File is not opened."},
      {"file_bin_seek", {R(1), R(0)}, "File is not opened."},
      {"file_bin_read_byte", {R(33)}, "File is not opened."},
      {"file_bin_write_byte", {R(1), R(0)}, "File is not opened."},
  };
  for (const Case& c : cases) Refused(c.message, c.function, c.arguments);
  // The refusals above took no slots, and f and g were closed, so all 32 opens succeed; Call is
  // used here because the results do not matter.
  for (int i = 1; i <= 32; ++i) Call("file_bin_open", {S("data.bin"), R(0)});
  Refused("Cannot open another file (maximum exceeded).", "file_bin_open", {S("data.bin"), R(0)});
}

// Secure mode --------------------------------------------------------------------

TEST_F(FileFunctions, SecureModeRefusals) {
  // "sub" gives names with folders, and "out" is a directory link from inside the working
  // directory to /tmp.
  fs::create_directory(directory_ / "sub");
  WriteWholeFile(directory_ / "sub" / "keep.txt", "keep");
  WriteWholeFile(directory_ / "plain.txt", "plain");
  fs::create_directory_symlink("/tmp", directory_ / "out");
  SetSecureMode(true);
  struct Case {
    const char* function;
    std::vector<RValue> arguments;
    const char* message;
  };
  // Writing functions refuse any name with a folder, a drive or "..", whether written with / or \;
  // copies are refused even when only the source has a folder, and programs cannot run at all.
  const Case cases[] = {
      {"file_text_open_write", {S("sub\\new.txt")}, "In secure mode you cannot write file sub\\new.txt"},
      {"file_text_open_append", {S("sub/keep.txt")}, "In secure mode you cannot append to file sub/keep.txt"},
      {"file_open_write", {S("C:\\x.txt")}, "In secure mode you cannot write file C:\\x.txt"},
      {"file_open_append", {S("..\\x.txt")}, "In secure mode you cannot append to file ..\\x.txt"},
      {"file_delete", {S("sub\\keep.txt")}, "In Secure mode you cannot delete file sub\\keep.txt"},
      {"file_rename", {S("plain.txt"), S("sub\\p.txt")},
       "In Secure mode you cannot rename file plain.txt into sub\\p.txt"},
      {"file_copy", {S("sub\\keep.txt"), S("k.txt")},
       "In Secure mode you cannot copy file sub\\keep.txt to k.txt"},
      {"directory_create", {S("a\\b")}, "In Secure mode you cannot create directory a\\b"},
      {"execute_program", {S("true"), S(""), R(1)}, "In Secure mode you cannot execute program true"},
      {"execute_shell", {S("notes.txt"), S("")}, "In Secure mode you cannot execute program notes.txt"},
      {"registry_write_string_ext", {S("Software\\X"), S("n"), S("v")},
       "In Secure mode you cannot write registry entries in Software\\X"},
      {"registry_write_real_ext", {S("Software\\X"), S("n"), R(1)},
       "In Secure mode you cannot write registry entries in Software\\X"},
      {"ini_open", {S("sub\\a.ini")}, "INI files must be located in the same directory as the program"},
      // Binary files may use folders, but not leave the working directory.
      {"file_bin_open", {S("..\\x.bin"), R(1)}, "In secure mode you cannot write file ..\\x.bin"},
      {"file_bin_open", {S("out\\x.bin"), R(2)}, "In secure mode you cannot write file out\\x.bin"},
      // A plain name that is a link out of the working directory.
      {"file_text_open_write", {S("out")}, "In secure mode you cannot write file out"},
  };
  // Each refusal returns 0 and does its work neither partly nor at all.
  for (const Case& c : cases) {
    RValue result = Refused(c.message, c.function, c.arguments);
    EXPECT_TRUE(result.IsReal() && result.real == 0) << c.function;
  }
  // None of the refused calls touched the disk.
  EXPECT_EQ(ReadWholeFile(directory_ / "sub" / "keep.txt"), "keep");
  EXPECT_TRUE(fs::exists(directory_ / "plain.txt"));
  EXPECT_FALSE(fs::exists(directory_ / "a"));
  EXPECT_FALSE(fs::exists(directory_ / "k.txt"));
  // No slot was taken by the refusals.
  EXPECT_EQ(Real(Quiet("file_text_open_write", {S("ok.txt")})), 1);

  // Plain names, reads, binary files inside and the game's registry key work.
  Quiet("file_text_write_string", {R(1), S("fine")});
  Quiet("file_text_close", {R(1)});
  EXPECT_EQ(ReadWholeFile(directory_ / "ok.txt"), "fine");
  // A copy between plain names in the working directory is allowed.
  Quiet("file_copy", {S("ok.txt"), S("ok2.txt")});
  Quiet("directory_create", {S("saves")});
  EXPECT_TRUE(fs::is_directory(directory_ / "saves"));
  WriteWholeFile(directory_ / "sub" / "d.bin", "z");
  // A binary file in a subfolder of the working directory may be opened for writing (mode 2).
  double bin = Real(Quiet("file_bin_open", {S("sub\\d.bin"), R(2)}));
  Quiet("file_bin_close", {R(bin)});
  // Reading is not restricted: mode 0 may open an absolute path outside the working directory.
  Quiet("file_bin_close", {R(Real(Quiet("file_bin_open", {S("/etc/passwd"), R(0)})))});
  Quiet("registry_write_string", {S("name"), S("value")});
  EXPECT_EQ(Str(Quiet("registry_read_string_ext", {S("Software\\Vendrel\\0"), S("name")})), "value");
  Quiet("ini_open", {S("game.ini")});
  Quiet("ini_write_string", {S("a"), S("b"), S("c")});
  Quiet("file_delete", {S("ok2.txt")});
  EXPECT_FALSE(fs::exists(directory_ / "ok2.txt"));
}

// Every function that writes, given a plain name that is a symbolic link
// out of the working directory: dangling (the file would be created), a
// chain of links, a relative link, a loop.
TEST_F(FileFunctions, SecureModeRefusesWritesThroughLinksThatLeave) {
  // A sibling directory of the working directory; nothing below may be created or changed in it.
  const fs::path outside = directory_.path().string() + "-outside";
  fs::create_directory(outside);
  const std::string outside_name = outside.filename().string();
  // Absolute link to a file that does not exist yet; opening it for writing would create the file
  // outside.
  fs::create_symlink(outside / "dangling.txt", directory_ / "dangling");
  // "chain" reaches outside only through a second link, "chain2".
  fs::create_symlink("chain2", directory_ / "chain");
  fs::create_symlink(outside / "chained.txt", directory_ / "chain2");
  // Relative link that climbs out with "..".
  fs::create_symlink("../" + outside_name + "/relative.txt", directory_ / "relative");
  // Two links pointing at each other, which never resolve.
  fs::create_symlink("loop2", directory_ / "loop");
  fs::create_symlink("loop", directory_ / "loop2");
  WriteWholeFile(directory_ / "mine.txt", "mine");
  WriteWholeFile(outside / "theirs.bin", "theirs");
  // Link to an existing file outside, which the functions could overwrite, rename or delete.
  fs::create_symlink(outside / "theirs.bin", directory_ / "theirs");
  SetSecureMode(true);
  // Each entry builds the arguments and the expected message for one link name, so all five links
  // run through every writing function.
  struct Function {
    const char* name;
    std::vector<RValue> (*arguments)(const std::string& link);
    std::string (*message)(const std::string& link);
  };
  const Function functions[] = {
      {"file_text_open_write", [](const std::string& l) { return std::vector{S(l)}; },
       [](const std::string& l) { return "In secure mode you cannot write file " + l; }},
      {"file_text_open_append", [](const std::string& l) { return std::vector{S(l)}; },
       [](const std::string& l) { return "In secure mode you cannot append to file " + l; }},
      {"file_open_write", [](const std::string& l) { return std::vector{S(l)}; },
       [](const std::string& l) { return "In secure mode you cannot write file " + l; }},
      {"file_open_append", [](const std::string& l) { return std::vector{S(l)}; },
       [](const std::string& l) { return "In secure mode you cannot append to file " + l; }},
      {"file_bin_open", [](const std::string& l) { return std::vector{S(l), R(1)}; },
       [](const std::string& l) { return "In secure mode you cannot write file " + l; }},
      {"file_bin_open", [](const std::string& l) { return std::vector{S(l), R(2)}; },
       [](const std::string& l) { return "In secure mode you cannot write file " + l; }},
      {"file_copy", [](const std::string& l) { return std::vector{S("mine.txt"), S(l)}; },
       [](const std::string& l) { return "In Secure mode you cannot copy file mine.txt to " + l; }},
      {"file_rename", [](const std::string& l) { return std::vector{S("mine.txt"), S(l)}; },
       [](const std::string& l) {
         return "In Secure mode you cannot rename file mine.txt into " + l;
       }},
      {"file_delete", [](const std::string& l) { return std::vector{S(l)}; },
       [](const std::string& l) { return "In Secure mode you cannot delete file " + l; }},
      {"directory_create", [](const std::string& l) { return std::vector{S(l)}; },
       [](const std::string& l) { return "In Secure mode you cannot create directory " + l; }},
      {"ini_open", [](const std::string& l) { return std::vector{S(l)}; },
       [](const std::string&) {
         return std::string("INI files must be located in the same directory as the program");
       }},
  };
  // Every combination of link and function must be refused with the exact message and return 0.
  for (const char* link : {"dangling", "chain", "relative", "loop", "theirs"}) {
    for (const Function& function : functions) {
      RValue result = Refused(function.message(link), function.name, function.arguments(link));
      EXPECT_TRUE(result.IsReal() && result.real == 0) << function.name << " " << link;
    }
    // ini_open opened nothing.
    Refused("Trying to write to undefined INI file", "ini_write_string", {S("a"), S("b"), S("c")});
  }
  // Nothing was created, changed or removed outside, and the links stay.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(outside))
    left.push_back(entry.path().filename().string());
  // Only the file that was already outside is left there; no link was written through.
  EXPECT_EQ(left, std::vector<std::string>{"theirs.bin"});
  EXPECT_EQ(ReadWholeFile(outside / "theirs.bin"), "theirs");
  EXPECT_EQ(ReadWholeFile(directory_ / "mine.txt"), "mine");
  // file_delete was refused and left the link itself in place.
  EXPECT_TRUE(fs::is_symlink(directory_ / "dangling"));

  // A link that stays inside is written through.
  fs::create_symlink("mine.txt", directory_ / "alias");
  // A link whose target stays in the working directory is followed, so the append lands in
  // mine.txt.
  double f = Real(Quiet("file_text_open_append", {S("alias")}));
  Quiet("file_text_write_string", {R(f), S("+")});
  Quiet("file_text_close", {R(f)});
  EXPECT_EQ(ReadWholeFile(directory_ / "mine.txt"), "mine+");
  // The outside directory is not part of the temporary directory, so it is removed by hand.
  fs::remove_all(outside);
}

// An extra allowed directory lets secure mode open an absolute path there for writing; clearing
// the list takes that away again.
TEST_F(FileFunctions, SecureModeAllowsTheExtraDirectories) {
  TemporaryDirectory temporary;  // becomes the current directory too
  platform::SetExtraAllowedDirectories({temporary.path().string()});
  SetSecureMode(true);
  std::string inside = (temporary.path() / "t.bin").string();
  WriteWholeFile(inside, "t");
  Quiet("file_bin_close", {R(Real(Quiet("file_bin_open", {S(inside), R(1)})))});
  platform::SetExtraAllowedDirectories({});
  Refused("In secure mode you cannot write file " + inside, "file_bin_open", {S(inside), R(1)});
}

// The file system ----------------------------------------------------------------

TEST_F(FileFunctions, FilesAndDirectories) {
  // Names differ in case from the lookups below, so every check goes through the case-insensitive
  // search.
  WriteWholeFile(directory_ / "Readme.txt", "r");
  fs::create_directory(directory_ / "Data");
  struct Exists {
    const char* function;
    const char* name;
    double expected;
  };
  // file_exists is 0 for a directory and directory_exists is 0 for a file.
  const Exists checks[] = {
      {"file_exists", "readme.TXT", 1}, {"file_exists", "data", 0},
      {"file_exists", "none.txt", 0},   {"directory_exists", "DATA", 1},
      {"directory_exists", "Readme.txt", 0},
  };
  for (const Exists& c : checks)
    EXPECT_EQ(Real(Quiet(c.function, {S(c.name)})), c.expected) << c.function << " " << c.name;

  Quiet("directory_create", {S("data\\Levels\\One")});  // "data" is the existing "Data"
  EXPECT_TRUE(fs::is_directory(directory_ / "Data" / "Levels" / "One"));
  // The source and the destination folders are both matched without regard to case.
  Quiet("file_copy", {S("README.txt"), S("data\\levels\\copy.txt")});
  EXPECT_EQ(ReadWholeFile(directory_ / "Data" / "Levels" / "copy.txt"), "r");
  WriteWholeFile(directory_ / "other.txt", "o");
  Quiet("file_copy", {S("other.txt"), S("Readme.txt")});  // copying overwrites
  EXPECT_EQ(ReadWholeFile(directory_ / "Readme.txt"), "o");

  // Renaming never replaces another file; a change of case is a rename.
  Quiet("file_rename", {S("other.txt"), S("readme.txt")});
  // The rename onto the existing Readme.txt did nothing and raised no error, so other.txt is still
  // there.
  EXPECT_TRUE(fs::exists(directory_ / "other.txt"));
  // The old and new names match without regard to case, yet the file is renamed.
  Quiet("file_rename", {S("readme.txt"), S("README.TXT")});
  EXPECT_TRUE(fs::exists(directory_ / "README.TXT"));
  EXPECT_FALSE(fs::exists(directory_ / "Readme.txt"));
  // Renaming may move a file into an existing folder.
  Quiet("file_rename", {S("other.txt"), S("data\\moved.txt")});
  EXPECT_TRUE(fs::exists(directory_ / "Data" / "moved.txt"));

  // The folder and the file name are both matched without regard to case.
  Quiet("file_delete", {S("data\\MOVED.txt")});
  EXPECT_FALSE(fs::exists(directory_ / "Data" / "moved.txt"));
  Quiet("file_delete", {S("data")});  // a directory is not a file
  EXPECT_TRUE(fs::is_directory(directory_ / "Data"));
  // Absolute host paths (as working_directory gives them) work as well.
  std::string absolute = (directory_ / "README.TXT").string();
  // An absolute path is used as is, without joining the working directory.
  EXPECT_EQ(Real(Quiet("file_exists", {S(absolute)})), 1);
  // A backslash after a host path is taken as a separator, and the file name is matched without
  // regard to case.
  EXPECT_EQ(Real(Quiet("file_exists", {S(directory_.path().string() + "\\readme.txt")})), 1);
}

// Attribute bits as used below: 1 read-only, 2 hidden (a name starting with a dot), 16 directory,
// 32 a plain file.
TEST_F(FileFunctions, DirectorySearchAndAttributes) {
  for (const char* name : {"b.txt", "A.txt", "c.dat", ".hidden.txt"})
    WriteWholeFile(directory_ / name, "x");
  fs::create_directory(directory_ / "sub");
  WriteWholeFile(directory_ / "sub" / "in.txt", "x");
  // Collects names until file_find_next returns "", which ends the search.
  auto search = [&](const std::string& mask, int attributes) {
    std::vector<std::string> names;
    for (std::string name = Str(Quiet("file_find_first", {S(mask), R(attributes)}));
         !name.empty(); name = Str(Quiet("file_find_next")))
      names.push_back(name);
    return names;
  };
  using Names = std::vector<std::string>;
  // Attributes 0 list only visible files; the hidden .hidden.txt and the folder are left out.
  EXPECT_EQ(search("*.txt", 0), (Names{"A.txt", "b.txt"}));
  // Bit 2 adds the dot file; the mask ignores case.
  EXPECT_EQ(search("*.TXT", 2), (Names{".hidden.txt", "A.txt", "b.txt"}));
  // "*.*" matches names without a dot too, such as "sub"; bit 16 adds directories, including "."
  // and "..".
  EXPECT_EQ(search("*.*", 16), (Names{".", "..", "A.txt", "b.txt", "c.dat", "sub"}));
  // "?" matches exactly one character.
  EXPECT_EQ(search("?.dat", 0), (Names{"c.dat"}));
  // A folder in the mask searches inside it and returns bare names without the folder.
  EXPECT_EQ(search("SUB\\*", 0), (Names{"in.txt"}));
  // No match yields an empty list, even with every bit set.
  EXPECT_EQ(search("none*", 63), (Names{}));
  Quiet("file_find_first", {S("*.txt"), R(0)});
  Quiet("file_find_close");
  // After file_find_close there is nothing left to continue.
  EXPECT_EQ(Str(Quiet("file_find_next")), "");

  // Without owner write permission, the file counts as read-only (bit 1).
  fs::permissions(directory_ / "c.dat", fs::perms::owner_read | fs::perms::group_read);
  struct Case {
    const char* name;
    int attributes;
    double expected;
  };
  // Each case asks about one bit: 1 if the file has it, 0 if not, and -1 for a missing file
  // whatever the bits.
  const Case cases[] = {
      {"c.dat", 1, 1},  {"b.txt", 1, 0},  {"sub", 16, 1},  {"b.txt", 16, 0},
      {"b.txt", 32, 1}, {".hidden.txt", 2, 1}, {"b.txt", 0, 0}, {"missing", 63, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Real(Quiet("file_attributes", {S(c.name), R(c.attributes)})), c.expected)
        << c.name << " " << c.attributes;
}

TEST_F(FileFunctions, FileNameFunctions) {
  // "C:\a\b.txt": path keeps the trailing backslash, dir drops it, and ext includes the dot.
  EXPECT_EQ(Str(Quiet("filename_name", {S("C:\\a\\b.txt")})), "b.txt");
  EXPECT_EQ(Str(Quiet("filename_path", {S("C:\\a\\b.txt")})), "C:\\a\\");
  EXPECT_EQ(Str(Quiet("filename_dir", {S("C:\\a\\b.txt")})), "C:\\a");
  EXPECT_EQ(Str(Quiet("filename_drive", {S("C:\\a\\b.txt")})), "C:");
  EXPECT_EQ(Str(Quiet("filename_ext", {S("C:\\a\\b.txt")})), ".txt");
  EXPECT_EQ(Str(Quiet("filename_change_ext", {S("C:\\a\\b.txt"), S(".sav")})), "C:\\a\\b.sav");
}

// Command line and environment ----------------------------------------------------

TEST_F(FileFunctions, ParametersAndEnvironment) {
  // Element 0 is the program, so three elements give a count of 2.
  SetGameParameters({"/games/demo", "-level", "3"});
  EXPECT_EQ(Real(Quiet("parameter_count")), 2);
  EXPECT_EQ(Str(Quiet("parameter_string", {R(0)})), "/games/demo");
  EXPECT_EQ(Str(Quiet("parameter_string", {R(2)})), "3");
  // Indexes past the end or below 0 give "".
  EXPECT_EQ(Str(Quiet("parameter_string", {R(3)})), "");
  EXPECT_EQ(Str(Quiet("parameter_string", {R(-1)})), "");
  SetGameParameters({});
  EXPECT_EQ(Real(Quiet("parameter_count")), 0);

  ::setenv("VENDREL_TEST_VALUE", "abc", 1);
  EXPECT_EQ(Str(Quiet("environment_get_variable", {S("VENDREL_TEST_VALUE")})), "abc");
  // Variable names are matched without regard to case.
  EXPECT_EQ(Str(Quiet("environment_get_variable", {S("vendrel_test_value")})), "abc");
  ::unsetenv("VENDREL_TEST_VALUE");
  EXPECT_EQ(Str(Quiet("environment_get_variable", {S("VENDREL_TEST_VALUE")})), "");
}

// Programs -------------------------------------------------------------------------

TEST_F(FileFunctions, ExecuteProgramRunsInTheWorkingDirectory) {
  // A Windows name: "tool.exe" runs the program "tool" beside the game.
  WriteWholeFile(directory_ / "tool", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$(pwd)/args.txt\"\n");
  // The script needs execute permission to run.
  fs::permissions(directory_ / "tool", fs::perms::owner_all);
  TemporaryDirectory elsewhere;  // the process's directory is not the game's
  // ".EXE" is dropped and the name matched without regard to case; the arguments split at blanks,
  // quotes group "two three", and \" gives a literal quote; R(1) waits for the program to end.
  Quiet("execute_program", {S("TOOL.EXE"), S("one \"two three\" a\\\"b"), R(1)});
  // args.txt appears in the game directory, though the process is elsewhere, so the program ran in
  // the game's working directory.
  EXPECT_EQ(ReadWholeFile(directory_ / "args.txt"), "one|two three|a\"b|");
  // Missing programs and files without execute permission are refused, with or without waiting.
  Refused("Cannot execute missing.exe", "execute_program", {S("missing.exe"), S(""), R(1)});
  WriteWholeFile(directory_ / "plain.txt", "not a program");
  Refused("Cannot execute plain.txt", "execute_program", {S("plain.txt"), S(""), R(0)});
  Refused("Cannot execute ", "execute_program", {S(""), S(""), R(0)});
}

TEST_F(FileFunctions, ExecuteShellOpensWhatExists) {
  WriteWholeFile(directory_ / "notes.txt", "n");
  Quiet("execute_shell", {S("NOTES.txt"), S("")});  // headless: found, not shown
  // A URL is handed on without a check that it exists.
  Quiet("execute_shell", {S("http://example.invalid/"), S("")});
  Refused("Cannot execute missing.txt", "execute_shell", {S("missing.txt"), S("")});
  WriteWholeFile(directory_ / "run", "#!/bin/sh\ntouch \"$(pwd)/$1\"\n");
  fs::permissions(directory_ / "run", fs::perms::owner_all);
  // An executable file is started with "marker" as its argument.
  Quiet("execute_shell", {S("run"), S("marker")});
  // Started without waiting: give it a moment to finish.
  for (int i = 0; i < 1000 && !fs::exists(directory_ / "marker"); ++i) ::usleep(10000);
  // The poll above allows up to 1000 × 10 ms, ten seconds, before this check.
  EXPECT_TRUE(fs::exists(directory_ / "marker"));
}

// INI files --------------------------------------------------------------------------

TEST_F(FileFunctions, IniFilesRoundTrip) {
  // Before ini_open, reads, writes and deletes each fail with their own wording.
  Refused("Trying to read from undefined INI file", "ini_read_string", {S("a"), S("b"), S("d")});
  Refused("Trying to read from undefined INI file", "ini_read_real", {S("a"), S("b"), R(1)});
  Refused("Trying to read from undefined INI file", "ini_key_exists", {S("a"), S("b")});
  Refused("Trying to read from undefined INI file", "ini_section_exists", {S("a")});
  Refused("Trying to write to undefined INI file", "ini_write_string", {S("a"), S("b"), S("c")});
  Refused("Trying to write to undefined INI file", "ini_write_real", {S("a"), S("b"), R(1)});
  Refused("Trying to change undefined INI file", "ini_key_delete", {S("a"), S("b")});
  Refused("Trying to change undefined INI file", "ini_section_delete", {S("a")});
  // The location rule holds even outside secure mode.
  Refused("INI files must be located in the same directory as the program", "ini_open",
          {S("C:\\game.ini")});

  // The INI file's name and its section and key names are all matched without regard to case.
  WriteWholeFile(directory_ / "Game.ini", "; made by hand\r\n[Player]\r\nname=Ann\r\n");
  Quiet("ini_open", {S("game.ini")});
  EXPECT_EQ(Str(Quiet("ini_read_string", {S("player"), S("NAME"), S("?")})), "Ann");
  EXPECT_EQ(Str(Quiet("ini_read_string", {S("player"), S("age"), S("?")})), "?");
  EXPECT_EQ(Real(Quiet("ini_read_real", {S("player"), S("age"), R(-2.5)})), -2.5);
  // New keys go to the end of their section; a new section is added after a blank line.
  Quiet("ini_write_real", {S("Player"), S("score"), R(1250.5)});
  // 1.5e-6 is written as "1.5E-6", while 1250.5 keeps its plain form.
  Quiet("ini_write_real", {S("Player"), S("tiny"), R(1.5e-6)});
  // A value with a leading blank is written in quotes, so the blank survives.
  Quiet("ini_write_string", {S("Player"), S("odd"), S(" 5")});
  Quiet("ini_write_string", {S("Options"), S("speed"), S("1,5e-2")});
  // Every write is on disk at once.
  EXPECT_EQ(ReadWholeFile(directory_ / "Game.ini"),
            "; made by hand\r\n[Player]\r\nname=Ann\r\nscore=1250.5\r\ntiny=1.5E-6\r\n"
            "odd=\" 5\"\r\n\r\n[Options]\r\nspeed=1,5e-2\r\n");
  EXPECT_EQ(Real(Quiet("ini_read_real", {S("Player"), S("score"), R(0)})), 1250.5);
  EXPECT_EQ(Real(Quiet("ini_read_real", {S("Player"), S("tiny"), R(0)})), 1.5e-6);
  // An existing value that is not a number reads as 0, not as the default 9.
  EXPECT_EQ(Real(Quiet("ini_read_real", {S("Player"), S("odd"), R(9)})), 0);  // leading blank
  // Reading as a string removes the quotes and keeps the blank.
  EXPECT_EQ(Str(Quiet("ini_read_string", {S("Player"), S("odd"), S("")})), " 5");
  // A comma is accepted as the decimal separator: "1,5e-2" reads as 0.015.
  EXPECT_EQ(Real(Quiet("ini_read_real", {S("options"), S("speed"), R(0)})), 0.015);
  EXPECT_EQ(Real(Quiet("ini_key_exists", {S("OPTIONS"), S("Speed")})), 1);
  EXPECT_EQ(Real(Quiet("ini_section_exists", {S("options")})), 1);
  Quiet("ini_key_delete", {S("options"), S("speed")});
  EXPECT_EQ(Real(Quiet("ini_key_exists", {S("options"), S("speed")})), 0);
  // A section with no keys left does not count as existing, though its header stays in the file.
  EXPECT_EQ(Real(Quiet("ini_section_exists", {S("options")})), 0);  // no keys left
  Quiet("ini_section_delete", {S("player")});
  Quiet("ini_close");
  // Deleting a section removes its header, its keys and the blank line before the next section;
  // the hand-made comment stays.
  EXPECT_EQ(ReadWholeFile(directory_ / "Game.ini"), "; made by hand\r\n[Options]\r\n");

  // A change made to the file behind the INI file's back is seen.
  Quiet("ini_open", {S("game.ini")});
  EXPECT_EQ(Str(Quiet("ini_read_string", {S("Options"), S("x"), S("")})), "");
  // The file is replaced with LF line ends and a longer value while the INI file is still open.
  WriteWholeFile(directory_ / "Game.ini", "[Options]\nx=changed on disk and longer\n");
  EXPECT_EQ(Str(Quiet("ini_read_string", {S("Options"), S("x"), S("")})),
            "changed on disk and longer");
  Quiet("ini_close");
  // After ini_close every INI function is refused again.
  Refused("Trying to read from undefined INI file", "ini_read_string", {S("a"), S("b"), S("")});
}

TEST_F(FileFunctions, IniFileIsCompleteAfterEveryWrite) {
  // 60 writes spread over three sections; after each one the file on disk must hold every key
  // written so far.
  Quiet("ini_open", {S("many.ini")});
  for (int i = 0; i < 60; ++i) {
    Quiet("ini_write_real", {S("s" + std::to_string(i % 3)), S("k" + std::to_string(i)), R(i)});
    // A separate parser reads the file exactly as it is on disk.
    CIniDocument on_disk;
    on_disk.Parse(ReadWholeFile(directory_ / "many.ini"));
    for (int k = 0; k <= i; ++k)
      ASSERT_EQ(on_disk.Read("s" + std::to_string(k % 3), "k" + std::to_string(k)),
                std::to_string(k))
          << "after write " << i;
  }
  // Only the INI file itself is left: no temporary files.
  int entries = 0;
  // game_errors.log is not counted; every other entry would be a file left beside the INI file.
  for (const auto& entry : fs::directory_iterator(directory_.path()))
    if (entry.path().filename() != "game_errors.log") ++entries;
  EXPECT_EQ(entries, 1);
}

// Registry -------------------------------------------------------------------------

TEST_F(FileFunctions, RegistryValuesOfTheGameAndOfAnyKey) {
  // The game id selects the key Software\Vendrel\4711 that the non-_ext functions use.
  SetGameId(4711);
  // CR, LF, "=" and "%" must survive the text store; below, CR and LF are stored as %0D and %0A
  // and % as %25, while "=" is kept.
  Quiet("registry_write_string", {S("player"), S("Ann\r\n=%")});
  Quiet("registry_write_real", {S("best"), R(1250.25)});
  EXPECT_EQ(Str(Quiet("registry_read_string", {S("PLAYER")})), "Ann\r\n=%");
  EXPECT_EQ(Real(Quiet("registry_read_real", {S("best")})), 1250.25);
  // A value of the other type reads as "" or 0.
  EXPECT_EQ(Str(Quiet("registry_read_string", {S("best")})), "");
  // A string value read as a real gives 0, just as a missing value does.
  EXPECT_EQ(Real(Quiet("registry_read_real", {S("player")})), 0);
  EXPECT_EQ(Real(Quiet("registry_read_real", {S("missing")})), 0);
  EXPECT_EQ(Real(Quiet("registry_exists", {S("best")})), 1);
  EXPECT_EQ(Real(Quiet("registry_exists", {S("missing")})), 0);
  // The _ext functions see the same key by its path.
  EXPECT_EQ(Real(Quiet("registry_read_real_ext", {S("\\Software\\Vendrel\\4711"), S("best")})),
            1250.25);

  // Root 1 uses its own store, apart from the current user's; key and value names ignore case
  // there too.
  Quiet("registry_set_root", {R(1)});
  Quiet("registry_write_string_ext", {S("Software\\Tool"), S("v"), S("machine")});
  EXPECT_EQ(Str(Quiet("registry_read_string_ext", {S("software\\tool"), S("V")})), "machine");
  Quiet("registry_set_root", {R(7)});  // any other value: the current user
  // Back on the current user, the value written under root 1 is not visible.
  EXPECT_EQ(Str(Quiet("registry_read_string_ext", {S("Software\\Tool"), S("v")})), "");
  EXPECT_EQ(Str(Quiet("registry_read_string_ext", {S("Software\\Vendrel\\4711"), S("player")})),
            "Ann\r\n=%");
  Quiet("registry_write_real_ext", {S("Software\\Tool"), S("n"), R(-0.5)});
  EXPECT_EQ(Real(Quiet("registry_read_real_ext", {S("Software\\Tool"), S("n")})), -0.5);
  EXPECT_EQ(Real(Quiet("registry_exists_ext", {S("Software\\Tool"), S("n")})), 1);

  // The store is a readable text file per root.
  std::string current_user = ReadWholeFile(platform::RegistryStoreFile(
      platform::RegistryRoot::CurrentUser));
  // Each key is a bracketed section, and each value is "name=type:data" on its own line.
  EXPECT_NE(current_user.find("[Software\\Vendrel\\4711]\nplayer=string:Ann%0D%0A=%25\n"
                              "best=real:1250.25\n"),
            std::string::npos)
      << current_user;
  // Restores game id 0, so other tests use the key Software\Vendrel\0.
  SetGameId(0);
}

TEST_F(FileFunctions, SecureModePreferenceFromTheStore) {
  // The key the preference is read from, in the current user's store, which SetUp placed in the
  // test directory.
  const char* key = "Software\\Vendrel\\Version 6\\Preferences";
  // Writes one value with the given type and number, storing the number also as text.
  auto set = [&](const char* name, platform::RegistryValue::Type type, uint32_t number) {
    platform::RegistryValue value;
    value.type = type;
    value.dword = number;
    value.data = std::to_string(number);
    platform::RegistryWriteValue(platform::RegistryRoot::CurrentUser, key, name, value);
  };
  using Type = platform::RegistryValue::Type;
  // With no key at all, secure mode is not preferred.
  EXPECT_FALSE(SecureModePreference());  // no key
  set("Warning", Type::Dword, 1);
  EXPECT_TRUE(SecureModePreference());
  set("VendrelRunning", Type::Dword, 0);
  EXPECT_FALSE(SecureModePreference());
  set("VendrelRunning", Type::Dword, 1);
  EXPECT_TRUE(SecureModePreference());
  set("Warning", Type::String, 1);  // not a flag
  // Only a dword Warning counts; a string with the same number does not.
  EXPECT_FALSE(SecureModePreference());
  set("Warning", Type::Dword, 0);
  EXPECT_FALSE(SecureModePreference());
  set("Warning", Type::Dword, 2);
  // Warning 2 with VendrelRunning 1: any nonzero dword Warning counts, and registration turns
  // secure mode on; TearDown turns it off again.
  RegisterFileFunctions();  // registration reads the preference
  EXPECT_TRUE(SecureMode());
}

}  // namespace
}  // namespace vendrel::library
