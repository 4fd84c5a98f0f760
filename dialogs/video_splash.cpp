#include "dialogs/video_splash.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "dialogs/dialog_answer.h"
#include "interpreter/error_display.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "runtime/game_loop.h"
#include "runtime/hooks.h"
#include "sound/sound_system.h"

namespace vendrel::dialogs {

namespace {

constexpr size_t kLongestVideoName = 126;

// A video nobody watches, played once whether it loops or not: every
// picture is decoded and its time waited on the loop's clock, and the sound
// is mixed along with the pictures as game steps mix it. [frame] holds
// the first picture; gives the number of pictures.
int PlayWithoutPerson(platform::VideoDecoder& decoder, platform::VideoFrame& frame,
                      VideoSound& sound) {
  sound.Restart();
  const auto mix_sound = runtime::Hooks().sound_step;
  int pictures = 0;
  do {
    ++pictures;
    const int64_t duration = std::max<int64_t>(frame.duration_us, 1000);
    if (mix_sound != nullptr)
      mix_sound(int(std::max<int64_t>(1, std::llround(1e6 / double(duration)))));
    runtime::Wait(duration);
  } while (decoder.NextFrame(frame));
  return pictures;
}

}  // namespace

VideoSound::VideoSound(const std::string& path, bool audible) {
  platform::DecodedAudio audio;
  if (audible && platform::DecodeVideoSound(path, audio))
    entry_ = sound::Engine().AddDecoded(std::move(audio), 0);
}

VideoSound::~VideoSound() {
  if (entry_ >= 0) sound::Engine().Free(entry_);
}

void VideoSound::Restart() {
  if (entry_ < 0) return;
  sound::Engine().Stop(entry_);
  sound::Engine().Play(entry_, false);
}

int64_t WallClockUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

VideoSplash::VideoSplash(platform::VideoDecoder& decoder, platform::VideoFrame first,
                         VideoSound& sound, bool full, bool loop, VideoClock clock)
    : PictureSplash(full, 0), decoder_(decoder), sound_(sound), next_(std::move(first)),
      loop_(loop), clock_(std::move(clock)) {
  texture_ = MakeDialogTexture(next_.pixels.data(), next_.width, next_.height);
  StartPass();
}

VideoSplash::~VideoSplash() { FreeDialogTexture(texture_); }

bool VideoSplash::Frame(const DialogInput& input, int width, int height) {
  return Advance() && SplashWindow::Frame(input, width, height);
}

void VideoSplash::StartPass() {
  pass_start_ = clock_();
  has_next_ = true;
  sound_.Restart();
}

// Moves on to the latest picture whose time has come; false once the video
// is over.
bool VideoSplash::Advance() {
  const int64_t now = PassTime();
  bool changed = false;
  while (has_next_ && next_.time_us <= now) {
    std::swap(shown_, next_);
    changed = true;
    ++pictures_shown_;
    has_next_ = decoder_.NextFrame(next_);
  }
  if (changed) UpdateDialogTexture(texture_, shown_.pixels.data());
  if (has_next_ || now < shown_.time_us + shown_.duration_us) return true;
  if (!loop_ || !decoder_.Rewind() || !decoder_.NextFrame(next_)) return false;
  earlier_passes_us_ += now;
  StartPass();
  return true;
}

bool ShowVideoSplash(const std::string& game_name, bool full, bool loop) {
  const std::string path = platform::ResolveGamePath(game_name);
  if (game_name.empty() || game_name.size() > kLongestVideoName || !platform::FileExists(path)) {
    interp::ShowRunError("Video file not found (or name too long).", false);
    return false;
  }
  std::string error;
  std::unique_ptr<platform::VideoDecoder> decoder = platform::VideoDecoder::Open(path, &error);
  platform::VideoFrame first;
  if (decoder != nullptr && !decoder->NextFrame(first))
    error = decoder->Error().empty() ? "it holds no picture" : decoder->Error();
  if (decoder == nullptr || first.pixels.empty()) {
    interp::ShowRunError("Cannot play the video file: " + error + ".", false);
    return false;
  }
  int pictures = 0;
  if (CanShowDialogs()) {
    // Without an audio device the mixer only moves on with game steps,
    // which wait meanwhile: the video then plays silently.
    VideoSound sound(path, sound::Engine().DeviceOpen());
    VideoSplash window(*decoder, std::move(first), sound, full, loop);
    RunModal(window);
    pictures = window.PicturesShown();
    if (runtime::LoopSettings().virtual_clock) runtime::Wait(window.PlayedUs());
  } else {
    VideoSound sound(path, true);
    pictures = PlayWithoutPerson(*decoder, first, sound);
  }
  EchoDialog("video", Quoted(game_name) + " " + std::to_string(decoder->Width()) + "x" +
                          std::to_string(decoder->Height()) + " " + std::to_string(pictures) +
                          " pictures" + (full ? " full" : "") + (loop ? " loop" : ""),
             "closed");
  return true;
}

}  // namespace vendrel::dialogs
