// Video files, decoded with FFmpeg's libraries: the pictures of the first
// video stream one after the other, as 32-bit pixels with their times, and
// the sound of the first audio stream as a whole, for the mixer. Any
// container and codec the installed libraries know is read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_decoders.h"

namespace vendrel::platform {

// One picture of a video: [width] by [height] 0xAARRGGBB pixels (opaque),
// rows from the top, shown from [time_us] (microseconds from the start of
// the video) for [duration_us].
struct VideoFrame {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  int64_t time_us = 0;
  int64_t duration_us = 0;
};

class VideoDecoder {
 public:
  // Opens the video at [path]; null, with the reason in [error], when the
  // file cannot be read or holds no video stream that can be decoded.
  static std::unique_ptr<VideoDecoder> Open(const std::string& path, std::string* error);
  virtual ~VideoDecoder() = default;

  // The size pictures are shown at (the stored size stretched by the
  // pixel aspect ratio, when the file gives one).
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // The length the file announces, 0 when it does not tell.
  virtual int64_t DurationUs() const = 0;

  // The next picture into [frame]; false at the end of the video. Packets
  // that cannot be decoded are skipped; a read error ends the video, and
  // Error() then tells why.
  virtual bool NextFrame(VideoFrame& frame) = 0;
  // Goes back to the start; false when the file cannot seek.
  virtual bool Rewind() = 0;
  // Why the video ended early or could not be read; empty when it did not.
  virtual const std::string& Error() const = 0;
};

// The first audio stream of the video at [path], decoded whole into
// interleaved float samples (stereo, or mono for a mono stream) at its own
// sample rate. False when the file has no sound that can be decoded; [audio]
// is then empty.
bool DecodeVideoSound(const std::string& path, DecodedAudio& audio);

}  // namespace vendrel::platform
