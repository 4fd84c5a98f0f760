// Functions bound by name from a system library opened on first use: found
// ones can be called, and a missing library or function is named in the
// error.
#include "platform/library_functions.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace vendrel::platform {
namespace {

using StringLength = size_t(const char*);

TEST(LibraryFunctions, FoundFunctionsCanBeCalled) {
  LibraryFunctions libc("libc.so.6");
  StringLength* length = nullptr;
  libc.Bind(length, "strlen");
  ASSERT_NE(length, nullptr);
  EXPECT_EQ(length("four"), 4u);
  EXPECT_EQ(libc.Error(), "");
}

TEST(LibraryFunctions, WhatIsMissingIsNamed) {
  struct Case {
    const char* soname;
    const char* functions[2];
    const char* error_start;
  };
  const Case cases[] = {
      {"libvendrel-absent.so.0", {"strlen", "strlen"}, "libvendrel-absent.so.0 cannot be loaded ("},
      // The first function missing is the one reported.
      {"libc.so.6", {"vendrel_absent_one", "vendrel_absent_two"},
       "libc.so.6 has no function vendrel_absent_one"},
      // A function found after a missing one does not clear the error.
      {"libc.so.6", {"vendrel_absent_one", "strlen"}, "libc.so.6 has no function vendrel_absent_one"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.soname) + " " + test.functions[0]);
    LibraryFunctions library(test.soname);
    StringLength* first = nullptr;
    StringLength* second = nullptr;
    library.Bind(first, test.functions[0]);
    library.Bind(second, test.functions[1]);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(library.Error().rfind(test.error_start, 0), 0u) << library.Error();
  }
}

}  // namespace
}  // namespace vendrel::platform
