// Small videos written at test time with FFmpeg's encoders, so that the
// tests of video playback need no stored or downloaded media.
//
// Picture k of a video has three areas: the left half in colours[k modulo
// their count], the top right quarter in kMarkerColor and the bottom right
// quarter black; so channel order, orientation and frame order all show.
// The sound, when asked for, is a 440 Hz tone on the left channel and
// silence on the right for the length of the video.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vendrel::testing {

inline constexpr uint32_t kMarkerColor = 0xFF3060C0;

struct TestVideo {
  // "ffv1" (lossless, RGB pictures) or "mpeg4" (lossy, YUV 4:2:0).
  std::string codec = "ffv1";
  int width = 32;
  int height = 32;
  int frames = 5;
  int frame_rate = 10;
  std::vector<uint32_t> colors = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  int sound_rate = 0;  // 0: no sound stream
};

// Writes [video] to [path]; the container follows the name's extension
// (".avi", ".mkv"). False, with the reason in [error], on failure.
bool WriteTestVideo(const std::string& path, const TestVideo& video, std::string* error);

}  // namespace vendrel::testing
