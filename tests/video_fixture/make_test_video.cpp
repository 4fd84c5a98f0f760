// make_test_video FILE: writes the standard test video (five 32 x 32
// pictures at 10 per second, lossless, with half a second of sound) for
// game tests that play one.
#include <cstdio>

#include "tests/video_fixture/test_video.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_test_video FILE\n");
    return 2;
  }
  vendrel::testing::TestVideo video;
  video.sound_rate = 8000;
  std::string error;
  if (!vendrel::testing::WriteTestVideo(argv[1], video, &error)) {
    std::fprintf(stderr, "make_test_video: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
