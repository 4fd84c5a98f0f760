// Decoding videos the tests write themselves: pictures, their order, times
// and colours in a lossless and a lossy codec and two containers, going
// back to the start, the sound track, and files that are missing, empty,
// not videos, cut short or damaged.
#include "platform/video_decoder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/video_fixture/test_video.h"

namespace vendrel::platform {
namespace {

using vendrel::testing::kMarkerColor;
using vendrel::testing::TestVideo;
using vendrel::testing::WriteTestVideo;

class VideoDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own folder, so files written by different cases never clash.
    std::string pattern = ::testing::TempDir() + "video-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

  // A write failure is recorded, but the path is still returned and used.
  std::string Written(const std::string& name, const TestVideo& video) {
    const std::string path = folder_ + "/" + name;
    std::string error;
    EXPECT_TRUE(WriteTestVideo(path, video, &error)) << error;
    return path;
  }
  // Writes raw bytes so tests can hand the decoder empty, textual or damaged files.
  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads a whole file as bytes so a valid video can be cut or damaged.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string folder_;
};

uint32_t PixelAt(const VideoFrame& frame, int x, int y) {
  // Pixels are row-major with no padding, so (x, y) is at y * width + x.
  return frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)];
}

// Each of the four 8-bit channels is compared separately: 0xFF102030 and 0xFF0F2A30 differ by 1
// and 10, so they are near within 12 but not within 5.
bool Near(uint32_t actual, uint32_t expected, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
    if (std::abs(a - e) > tolerance) return false;
  }
  return true;
}

TEST_F(VideoDecoderTest, PicturesComeInOrderWithTheirColoursAndTimes) {
  struct Case {
    const char* codec;
    const char* file;
    int tolerance;  // per channel
  };
  // ffv1 is lossless, so colours must be exact in both containers; lossy mpeg4 may be off by up to
  // 12 per channel.
  const Case cases[] = {{"ffv1", "lossless.avi", 0},
                        {"ffv1", "lossless.mkv", 0},
                        {"mpeg4", "lossy.avi", 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TestVideo video;
    video.codec = c.codec;
    video.width = 48;
    video.height = 32;
    video.frames = 6;
    const std::string path = Written(c.file, video);
    std::string error;
    std::unique_ptr<VideoDecoder> decoder = VideoDecoder::Open(path, &error);
    ASSERT_NE(decoder, nullptr) << error;
    EXPECT_EQ(decoder->Width(), 48);
    EXPECT_EQ(decoder->Height(), 32);
    // Six pictures of 100000 us make about 600000 us; the container may round it.
    EXPECT_NEAR(double(decoder->DurationUs()), 600000.0, 100000.0);
    VideoFrame frame;
    int count = 0;
    while (decoder->NextFrame(frame)) {
      ASSERT_EQ(frame.width, 48);
      ASSERT_EQ(frame.height, 32);
      ASSERT_EQ(frame.pixels.size(), size_t(48 * 32));
      // Picture n starts at n * 100000 us, so the fourth (count 3) starts at 300000.
      EXPECT_EQ(frame.time_us, count * 100000);
      EXPECT_EQ(frame.duration_us, 100000);
      // The test video cycles through its colours, so picture n shows colors[n mod size].
      const uint32_t expected = video.colors[size_t(count) % video.colors.size()];
      EXPECT_TRUE(Near(PixelAt(frame, 12, 16), expected, c.tolerance))
          << count << ": " << std::hex << PixelAt(frame, 12, 16);
      // Two further points must hold the marker colour and opaque black in every picture.
      EXPECT_TRUE(Near(PixelAt(frame, 36, 8), kMarkerColor, c.tolerance))
          << std::hex << PixelAt(frame, 36, 8);
      EXPECT_TRUE(Near(PixelAt(frame, 36, 24), 0xFF000000, c.tolerance))
          << std::hex << PixelAt(frame, 36, 24);
      ++count;
    }
    EXPECT_EQ(count, 6);
    // An empty error after the loop marks a clean end of stream, not a failure.
    EXPECT_EQ(decoder->Error(), "");
  }
}

TEST_F(VideoDecoderTest, RewindStartsAgainFromTheFirstPicture) {
  std::unique_ptr<VideoDecoder> decoder = VideoDecoder::Open(Written("a.avi", TestVideo()), nullptr);
  ASSERT_NE(decoder, nullptr);
  VideoFrame frame;
  // Read to the end first, so Rewind is tested from the exhausted state.
  while (decoder->NextFrame(frame)) {
  }
  ASSERT_TRUE(decoder->Rewind());
  int count = 0;
  while (decoder->NextFrame(frame)) {
    if (count == 0) {
      // After rewinding, the first picture again has time 0 and the first colour, and all pictures
      // follow.
      EXPECT_EQ(frame.time_us, 0);
      EXPECT_EQ(PixelAt(frame, 4, 4), TestVideo().colors[0]);
    }
    ++count;
  }
  EXPECT_EQ(count, TestVideo().frames);
}

TEST_F(VideoDecoderTest, SoundIsDecodedWholeWithItsChannels) {
  TestVideo video;
  video.sound_rate = 8000;
  DecodedAudio audio;
  ASSERT_TRUE(DecodeVideoSound(Written("sound.avi", video), audio));
  EXPECT_EQ(audio.sample_rate, 8000);
  EXPECT_EQ(audio.channels, 2);
  // 8000 samples a second for half a second make 4000 frames.
  EXPECT_EQ(audio.Frames(), size_t(4000));  // five pictures at ten a second
  double left = 0, right = 0;
  for (size_t i = 0; i < audio.Frames(); ++i) {
    left += audio.samples[2 * i] * audio.samples[2 * i];
    right += audio.samples[2 * i + 1] * audio.samples[2 * i + 1];
  }
  // A sine of amplitude 16000 / 32768 has an RMS of about 0.345.
  EXPECT_NEAR(std::sqrt(left / double(audio.Frames())), 0.345, 0.01);
  // Only the left channel carries the sine; the right must be exactly silent.
  EXPECT_EQ(right, 0.0);

  // A video without sound returns false and leaves samples empty, although audio still held 4000
  // frames from the call above.
  EXPECT_FALSE(DecodeVideoSound(Written("silent.avi", TestVideo()), audio));
  EXPECT_TRUE(audio.samples.empty());
}

TEST_F(VideoDecoderTest, FilesThatAreNoVideosAreRefusedWithAReason) {
  // A valid file with sound provides a header that is then cut off after 12 bytes.
  const std::string sound_only = Contents(Written("source.avi", [] {
    TestVideo video;
    video.sound_rate = 8000;
    return video;
  }()));
  const std::pair<const char*, std::string> cases[] = {
      {"empty.avi", ""},
      {"text.avi", "This is not a video file at all, only some words.\n"},
      {"header.avi", sound_only.substr(0, 12)},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    std::string error;
    // Each file must be refused with a reason, and refused by sound decoding too.
    EXPECT_EQ(VideoDecoder::Open(File(name, bytes), &error), nullptr);
    EXPECT_NE(error, "");
    DecodedAudio audio;
    EXPECT_FALSE(DecodeVideoSound(folder_ + "/" + name, audio));
  }
  std::string error;
  // A path that does not exist is refused with a reason as well.
  EXPECT_EQ(VideoDecoder::Open(folder_ + "/missing.avi", &error), nullptr);
  EXPECT_NE(error, "");
}

// A video cut short or overwritten in the middle either cannot be opened
// (with a reason) or gives the pictures it can, each whole.
TEST_F(VideoDecoderTest, DamagedVideosGiveWhatTheyCanAndNeverMore) {
  TestVideo video;
  video.frames = 8;
  video.sound_rate = 8000;
  const std::string whole = Contents(Written("whole.avi", video));
  std::string overwritten = whole;
  // 400 bytes from the middle are replaced, stopping at the end of the file.
  for (size_t i = whole.size() / 2; i < whole.size() / 2 + 400 && i < whole.size(); ++i)
    overwritten[i] = char(i * 37);
  const std::pair<const char*, std::string> cases[] = {
      {"half.avi", whole.substr(0, whole.size() / 2)},
      {"most.avi", whole.substr(0, whole.size() * 9 / 10)},
      {"overwritten.avi", overwritten},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    std::string error;
    std::unique_ptr<VideoDecoder> decoder = VideoDecoder::Open(File(name, bytes), &error);
    // Opening may fail; then only the reason is checked.
    if (decoder == nullptr) {
      EXPECT_NE(error, "");
      continue;
    }
    VideoFrame frame;
    int count = 0;
    while (decoder->NextFrame(frame)) {
      // Every picture given must be whole, however little of the file was readable.
      ASSERT_EQ(frame.pixels.size(), size_t(frame.width) * size_t(frame.height));
      ++count;
    }
    EXPECT_LE(count, 8);
    DecodedAudio audio;
    DecodeVideoSound(folder_ + "/" + name, audio);
    // Eight pictures at ten a second and 8000 Hz make 6400 frames, the most the sound track holds.
    EXPECT_LE(audio.Frames(), size_t(6400));
  }
}

}  // namespace
}  // namespace vendrel::platform
