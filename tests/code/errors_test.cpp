/*
 * Checks how errors are formatted, stored and shown. It covers compile messages with line, text
 * and column, position clamping, and run-error headers built from the error context and name
 * callbacks. It also covers the log file, abort requests and out-of-memory handling. Each test
 * runs in its own temporary working directory, because the log file is written relative to it.
 * ErrorState fields such as text, last_error, pending and aborting are read directly after each
 * call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "interpreter/error_display.h"
#include "interpreter/run_code.h"
#include "interpreter/script_compilation.h"
#include "platform/message_box.h"
#include "tests/code/code_runner.h"

namespace vendrel::code {
namespace {

class ErrorsTest : public ::testing::Test {
 protected:
  // The directory name combines the random seed and the test name so tests never share a log. It
  // is wiped first in case an earlier run left it behind.
  void SetUp() override {
    testing::ResetState();
    platform::SetHeadless(true);
    saved_directory_ = std::filesystem::current_path();
    directory_ = std::filesystem::temp_directory_path() /
                 ("vendrel_errors_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
    std::filesystem::current_path(directory_);
  }
  // The old working directory is restored before removal, since the directory being removed is the
  // current one.
  void TearDown() override {
    testing::RestoreDefaults();
    std::filesystem::current_path(saved_directory_);
    std::filesystem::remove_all(directory_);
  }

  // Binary mode keeps "\r\n" intact; a missing log reads as an empty string.
  static std::string Log() {
    std::ifstream in("game_errors.log", std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }

  std::filesystem::path saved_directory_;
  std::filesystem::path directory_;
};

// The shown line starts at the line feed, and the column counts that line feed as 1, so the 2 in
// "b = 'x' * 2" is position 12.
TEST_F(ErrorsTest, ProgramErrorsShowLineTextAndColumn) {
  // CR LF line ends: the line feed starts the second line and counts.
  EXPECT_EQ(testing::CompileError("a = 1\r\nb = 'x' * 2"),
            "Error in code at line 2:\r   \nb = 'x' * 2\r\rat position 12: "
            "Wrong type of arguments to *.");
  // Bare line feeds do not start lines.
  EXPECT_EQ(testing::CompileError("a = 1\nb = %"),
            "Error in code at line 1:\r   a = 1\nb = %\r\rat position 11: Unexpected symbol.");
  EXPECT_EQ(testing::CompileError("x = 1\ry = 2\rz = #"),
            "Error in code at line 3:\r   z = #\r\rat position 5: Unexpected symbol.");
}

TEST_F(ErrorsTest, ExpressionErrorsShowTheWholeSource) {
  // Expression errors use their own layout: the whole source follows "Error in expression:", then
  // the position.
  EXPECT_EQ(testing::CompileError("1 +", true),
            "Error in expression:1 +\r position 3: Unexpected symbol in expression.");
}

TEST_F(ErrorsTest, PositionsAreClampedIntoTheSource) {
  struct Case {
    const char* source;
    int position;
    const char* text;
  } cases[] = {
      {"abc", 0, "Error in code at line 1:\r   abc\r\rat position 1: M"},
      {"abc", 99, "Error in code at line 1:\r   abc\r\rat position 3: M"},
      {"\rabc", 0, "Error in code at line 2:\r   abc\r\rat position 0: M"},
      {"", 0, "Error in code at line 1:\r   \r\rat position 1: M"},
      {"a\r", 2, "Error in code at line 2:\r   \r\rat position 0: M"},
  };
  for (const Case& c : cases) {
    CCode code(c.source);
    // pending is cleared so each case can report; the last case leaves it set for the check below.
    Errors().pending = false;
    ReportError(code, c.position, "M");
    EXPECT_TRUE(Errors().pending);
    EXPECT_EQ(Errors().text, c.text) << c.source << " at " << c.position;
  }
  // Only the first error of a run is kept.
  CCode code("abc");
  ReportError(code, 2, "second");
  EXPECT_EQ(Errors().text, cases[4].text);
}

// A second Compile fails with an internal error. Executing needs compiled code and an instance,
// except for constant code, where 3 * 4 gives 12 with no instance.
TEST_F(ErrorsTest, CompilationHappensOnce) {
  CCode code("x = 1");
  EXPECT_TRUE(code.Compile());
  EXPECT_FALSE(code.Compile());
  EXPECT_EQ(Errors().text,
            "Error in code at line 1:\r   x = 1\r\rat position 1: "
            "Internal Error: Recompiling compiled code.");
  CCode never("x = 1");
  interp::RValue result;
  testing::TestWorld::Get().Add(0);
  EXPECT_FALSE(interp::ExecuteCode(nullptr, nullptr, never, result));
  EXPECT_NE(Errors().text.find("Internal Error: Executing non-compiled code."), std::string::npos);
  EXPECT_FALSE(interp::ExecuteCode(nullptr, nullptr, code, result));
  EXPECT_NE(Errors().text.find("Internal Error: Executing code for nil instance."),
            std::string::npos);
  // A constant expression needs no instance.
  CCode constant("3 * 4", true);
  ASSERT_TRUE(constant.Compile());
  EXPECT_EQ(constant.kind, CodeKind::Constant);
  EXPECT_TRUE(interp::ExecuteCode(nullptr, nullptr, constant, result));
  EXPECT_EQ(result.real, 12);
}

TEST_F(ErrorsTest, LogCollectsMessagesAndIsEmptiedByTheFirstErrorOfARun) {
  { std::ofstream("game_errors.log") << "left over from an earlier run"; }
  interp::ErrorSettings() = interp::ErrorOptions{false, false, true};
  interp::ShowError("first", false);
  interp::ShowError("second", false);
  EXPECT_EQ(Log(), "first\r\n\r\n\r\nsecond\r\n\r\n\r\n");
  EXPECT_EQ(Errors().last_error, "second");
  EXPECT_TRUE(Errors().error_occurred);
  EXPECT_FALSE(Errors().aborting);

  // Without the log setting nothing is written but the error still counts.
  interp::ErrorSettings().write_error_log = false;
  interp::ShowError("third", false);
  EXPECT_EQ(Log(), "first\r\n\r\n\r\nsecond\r\n\r\n\r\n");
  EXPECT_EQ(Errors().last_error, "third");
}

TEST_F(ErrorsTest, AbortingErrorsRequestTheAbortOnceAndSilenceLaterOnes) {
  // A static counter is used because the hook takes a lambda that captures nothing.
  static int requests = 0;
  requests = 0;
  interp::ErrorCallbacks().request_abort = [] { ++requests; };
  interp::ErrorSettings() = interp::ErrorOptions{false, false, true};
  interp::ShowError("not fatal", false);
  EXPECT_EQ(requests, 0);
  interp::ShowError("fatal", true);
  EXPECT_EQ(requests, 1);
  EXPECT_TRUE(Errors().aborting);
  // Once aborting, later errors change neither last_error nor the log.
  interp::ShowError("ignored", false);
  EXPECT_EQ(Errors().last_error, "fatal");
  EXPECT_EQ(Log(), "not fatal\r\n\r\n\r\nfatal\r\n\r\n\r\n");

  // AbortOnError turns every error into an abort.
  Errors() = ErrorState();
  interp::ErrorSettings().abort_on_error = true;
  interp::ShowError("plain", false);
  EXPECT_TRUE(Errors().aborting);
  EXPECT_EQ(requests, 2);
}

// In headless mode the dialog echoes to stdout with "\r" turned into "\n" and answers ignore, so
// nothing aborts.
TEST_F(ErrorsTest, HeadlessDialogAnswersIgnore) {
  interp::ErrorSettings() = interp::ErrorOptions{false, true, false};
  ::testing::internal::CaptureStdout();
  interp::ShowError("shown\rtwice", false);
  std::string echoed = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(echoed.find("shown\ntwice"), std::string::npos);
  EXPECT_FALSE(Errors().aborting);
}

TEST_F(ErrorsTest, RunErrorsNameActionEventAndObject) {
  interp::ErrorSettings() = interp::ErrorOptions{false, false, true};
  // As traced, the context gives the object index, event type, event number and zero-based action
  // index, printed plus one. Missing names print as <undefined>.
  interp::ErrorContext() = interp::RunErrorContext{3, 0, 0, 1};
  interp::ShowRunError("Something failed.", false);
  EXPECT_EQ(Errors().last_error,
            "ERROR in\r\naction number 2\r\nof <undefined>\r\nfor object <undefined>:\r\n\r\n"
            "Something failed.");

  interp::ErrorCallbacks().object_name = [](int index) {
    return index == 3 ? std::string("obj_player") : std::string();
  };
  interp::ErrorCallbacks().event_name = [](int type, int number) {
    return type == 3 && number == 0 ? std::string("Step Event") : std::string();
  };
  interp::ErrorCallbacks().time_line_name = [](int index) {
    return index == 1 ? std::string("tl_intro") : std::string();
  };
  interp::ErrorContext() = interp::RunErrorContext{3, 3, 0, 0};
  interp::ShowRunError("Boom.", false);
  EXPECT_EQ(Errors().last_error,
            "ERROR in\r\naction number 1\r\nof Step Event\r\nfor object obj_player:\r\n\r\nBoom.");

  // For a time line event the first field picks the time line and the third is the time step. A
  // fatal error adds "FATAL" and sets aborting.
  interp::ErrorContext() = interp::RunErrorContext{1, interp::kTimeLineEvent, 40, 2};
  interp::ShowRunError("Late.", true);
  EXPECT_EQ(Errors().last_error,
            "FATAL ERROR in\r\naction number 3\r\nat time step 40\r\nof time line tl_intro:"
            "\r\n\r\nLate.");
  EXPECT_TRUE(Errors().aborting);
}

TEST_F(ErrorsTest, RunCodeShowsTheErrorAndClearsIt) {
  interp::ErrorSettings() = interp::ErrorOptions{false, false, true};
  CCode code("x = y");
  ASSERT_TRUE(code.Compile());
  runtime::CInstance* self = testing::TestWorld::Get().Add(0);
  interp::RValue result;
  // RunCode shows a failing run-time error inside the run-error header and clears pending.
  EXPECT_FALSE(interp::RunCode(self, self, code, result));
  EXPECT_FALSE(Errors().pending);
  EXPECT_EQ(Errors().last_error,
            "ERROR in\r\naction number 1\r\nof <undefined>\r\nfor object <undefined>:\r\n\r\n"
            "Error in code at line 1:\r   x = y\r\rat position 5: Unknown variable y");
  interp::RValue evaluated;
  // EvaluateCode instead returns the string "ERROR" and leaves the error pending.
  EXPECT_FALSE(interp::EvaluateCode(self, self, code, evaluated));
  EXPECT_TRUE(evaluated.IsString());
  EXPECT_EQ(evaluated.str, "ERROR");
  EXPECT_TRUE(Errors().pending);
}

TEST_F(ErrorsTest, RunningOutOfMemoryStopsTheCodeWithItsOwnMessage) {
  runtime::CInstance* self = testing::TestWorld::Get().Add(0);
  // bad_alloc and the length error from reserve past max_size both end as "Out of memory.". The
  // statements after the call do not run, so x stays 1.
  for (const char* source : {"x = 1; test_exhaust(); x = 2", "x = 1; test_overlong(); x = 2"}) {
    CCode code(source);
    ASSERT_TRUE(code.Compile());
    interp::RValue result;
    EXPECT_FALSE(interp::RunCode(self, self, code, result)) << source;
    EXPECT_EQ(Errors().last_error.substr(Errors().last_error.rfind(": ") + 2), "Out of memory.")
        << source;
    // The code stopped where memory ran out.
    CCode read("x", true);
    ASSERT_TRUE(read.Compile());
    ASSERT_TRUE(interp::EvaluateCode(self, self, read, result));
    EXPECT_EQ(result.real, 1) << source;
  }
}

TEST_F(ErrorsTest, ScriptCompilationFailureIsShownWithTheScriptName) {
  interp::ErrorSettings() = interp::ErrorOptions{false, false, true};
  testing::AddScript("scr_good", "return 1");
  testing::AddScript("scr_bad", "x = ");
  // One bad script fails the whole compilation with an aborting error that names the script.
  // scr_bad keeps its index 1, and an unknown index has the name <undefined>.
  EXPECT_FALSE(interp::CompileScripts());
  EXPECT_EQ(Errors().last_error,
            "COMPILATION ERROR in Script: scr_bad\rError in code at line 1:\r   x = \r\r"
            "at position 4: Unexpected symbol in expression.");
  EXPECT_TRUE(Errors().aborting);
  EXPECT_EQ(FindScript("scr_bad"), 1);
  EXPECT_EQ(FindScript("nothing"), -1);
  EXPECT_EQ(ScriptName(0), "scr_good");
  EXPECT_EQ(ScriptName(7), "<undefined>");
}

}  // namespace
}  // namespace vendrel::code
