// Splash screens game code shows over the game (show_image, show_text,
// show_video): a picture, a video or a rich-text page on a black (or
// given) ground, full screen or in the picture's own size, that closes
// after its delay (0: never) or at the end of the video (unless it loops),
// at a key press or at a mouse click. The game waits meanwhile; a video's
// sound plays through the game's mixer. Runs without a person print what
// was shown and wait the delay, or the video's length once, on the loop's
// clock (virtual under --no-wait).
#pragma once

#include <cstdint>
#include <string>

namespace vendrel::dialogs {

// Each reports its "not found" message as a run-time error when the file
// is missing and gives false. show_video is in video_splash.h.
bool ShowImageSplash(const std::string& game_name, bool full, int64_t delay_ms);
bool ShowTextSplash(const std::string& game_name, bool full, int32_t back_color, int64_t delay_ms);

}  // namespace vendrel::dialogs
