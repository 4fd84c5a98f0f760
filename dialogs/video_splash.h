// show_video: a video over the game, its pictures at their times and its
// sound through the game's mixer, closing at its end (unless it loops), at
// a key press or at a mouse click. Without a person it plays once, its
// length waited on the loop's clock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "dialogs/splash_window.h"
#include "platform/video_decoder.h"

namespace vendrel::dialogs {

// The sound of a video as an entry of the game's sound engine while the
// video shows: started again with every pass, freed at the end. Not
// [audible], or without a sound track, it does nothing.
class VideoSound {
 public:
  VideoSound(const std::string& path, bool audible);
  ~VideoSound();
  VideoSound(const VideoSound&) = delete;
  VideoSound& operator=(const VideoSound&) = delete;

  void Restart();

 private:
  int entry_ = -1;
};

// Microseconds on a clock that never goes back.
using VideoClock = std::function<int64_t()>;
int64_t WallClockUs();

// A video's pictures, each shown from its time on [clock]; closes after
// the last one has had its time unless it loops.
class VideoSplash final : public PictureSplash {
 public:
  // [first] is the video's first picture, already taken from [decoder].
  VideoSplash(platform::VideoDecoder& decoder, platform::VideoFrame first, VideoSound& sound,
              bool full, bool loop, VideoClock clock = WallClockUs);
  ~VideoSplash() override;

  bool Frame(const DialogInput& input, int width, int height) override;
  int PicturesShown() const { return pictures_shown_; }
  // Time shown so far, every pass counted.
  int64_t PlayedUs() const { return earlier_passes_us_ + PassTime(); }

 private:
  const DialogTexture& Picture() const override { return texture_; }
  int64_t PassTime() const { return clock_() - pass_start_; }
  void StartPass();
  bool Advance();

  platform::VideoDecoder& decoder_;
  VideoSound& sound_;
  platform::VideoFrame shown_;
  platform::VideoFrame next_;
  bool has_next_ = true;
  bool loop_;
  VideoClock clock_;
  DialogTexture texture_;
  int64_t pass_start_ = 0;
  int64_t earlier_passes_us_ = 0;
  int pictures_shown_ = 0;
};

// Plays the video file [game_name]. A missing file (or a name of 127
// characters or more) reports "Video file not found (or name too long).",
// one that cannot be decoded "Cannot play the video file: REASON.", both
// as run-time errors, and gives false.
bool ShowVideoSplash(const std::string& game_name, bool full, bool loop);

}  // namespace vendrel::dialogs
