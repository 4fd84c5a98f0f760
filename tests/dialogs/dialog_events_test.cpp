// The input of a dialog frame by frame, as ImGui must see it: ImGui looks
// at the mouse buttons once a frame, so a click must last a frame.
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "dialogs/modal_session.h"

namespace vendrel::dialogs {
namespace {

class DialogEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ImGui::GetCurrentContext() == nullptr) ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    for (bool& down : io.MouseDown) down = false;
  }
};

// Each case: the button events of successive frames (positive: pressed,
// negative: released; 1 left, 2 right, 3 middle) and which of ImGui's
// left, right and middle buttons are down while each frame is drawn.
struct ClickCase {
  const char* name;
  std::vector<std::vector<int>> frames;
  std::vector<std::string> seen;  // "LRM" with "-" for up
};

TEST_F(DialogEventsTest, EveryClickIsSeenForAtLeastOneFrame) {
  const ClickCase cases[] = {
      {"quick click within one frame", {{1, -1}, {}}, {"L--", "---"}},
      {"click over two frames", {{1}, {-1}, {}}, {"L--", "---", "---"}},
      {"held over three frames", {{1}, {}, {-1}}, {"L--", "L--", "---"}},
      {"quick right and middle clicks", {{2, -2, 3, -3}, {}}, {"-RM", "---"}},
      {"two quick clicks in a row", {{1, -1}, {1, -1}, {}}, {"L--", "L--", "---"}},
      {"released, pressed again", {{1}, {-1, 1}, {}}, {"L--", "L--", "L--"}},
      {"buttons that do not exist", {{4, -4, 0}}, {"---"}},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    DialogInput input;
    DialogEvents events(input);
    ImGuiIO& io = ImGui::GetIO();
    for (size_t frame = 0; frame < c.frames.size(); ++frame) {
      events.NextFrame();
      bool pressed = false;
      for (int event : c.frames[frame]) {
        events.MouseButton(event > 0 ? event : -event, event > 0);
        pressed = pressed || (event >= 1 && event <= 3);
      }
      std::string seen = "---";
      if (io.MouseDown[0]) seen[0] = 'L';
      if (io.MouseDown[1]) seen[1] = 'R';
      if (io.MouseDown[2]) seen[2] = 'M';
      EXPECT_EQ(seen, c.seen[frame]) << "frame " << frame;
      // The dialog itself hears of every press in its frame.
      EXPECT_EQ(input.mouse_pressed, pressed) << "frame " << frame;
    }
    events.MouseButton(1, false);
    events.MouseButton(2, false);
    events.MouseButton(3, false);
    events.NextFrame();
  }
}

TEST_F(DialogEventsTest, EachFrameStartsWithNoInput) {
  DialogInput input;
  DialogEvents events(input);
  events.NextFrame();
  events.KeyDown(13, 0);
  events.Character('a');
  events.CloseRequested();
  events.MouseMoved(12, 34);
  ASSERT_EQ(input.keys.size(), 1u);
  EXPECT_EQ(input.keys[0].vk, 13);
  EXPECT_EQ(input.characters, std::vector<unsigned char>{'a'});
  EXPECT_TRUE(input.close_requested);
  EXPECT_EQ(ImGui::GetIO().MousePos.x, 12.0f);
  events.NextFrame();
  EXPECT_TRUE(input.keys.empty());
  EXPECT_TRUE(input.characters.empty());
  EXPECT_FALSE(input.close_requested);
  events.KeyUp(13, 0);
}

}  // namespace
}  // namespace vendrel::dialogs
