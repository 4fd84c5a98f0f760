/*
 * Tests splitting a file-dialog filter string of alternating descriptions and semicolon-separated
 * masks into a list of filters.
 */
#include "dialogs/choosers.h"

#include <gtest/gtest.h>

namespace vendrel::testing {
namespace {

TEST(FileChooser, FiltersSplitIntoDescriptionsAndMasks) {
  const std::vector<dialogs::FileFilter> filters =
      dialogs::ParseFileFilter("Pictures|*.bmp; *.png|All files|*.*|Odd");
  ASSERT_EQ(filters.size(), 3u);
  EXPECT_EQ(filters[0].description, "Pictures");
  EXPECT_EQ(filters[0].masks, (std::vector<std::string>{"*.bmp", "*.png"}));
  EXPECT_EQ(filters[1].masks, (std::vector<std::string>{"*.*"}));
  // A description without masks shows everything.
  EXPECT_EQ(filters[2].description, "Odd");
  EXPECT_EQ(filters[2].masks, (std::vector<std::string>{"*.*"}));
  // An empty filter string gives no filters.
  EXPECT_TRUE(dialogs::ParseFileFilter("").empty());
}

}  // namespace
}  // namespace vendrel::testing
