/*
 * Loads FFmpeg's libraries on first use and binds every function listed in
 * VENDREL_FFMPEG_FUNCTIONS into one table, through which every later FFmpeg call goes.
 * StreamReader opens a file, picks the best stream of one media type, opens its decoder and turns
 * the file's packets into decoded frames. FfmpegVideoDecoder uses it for pictures, converting each
 * frame to 32-bit words at the display width with timestamps in microseconds; DecodeVideoSound
 * uses it to turn a file's sound into interleaved float samples. Everything else here dereferences
 * ffmpeg, so LoadFfmpeg has to succeed before any of it runs.
 */
#include "platform/video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/library_functions.h"

namespace vendrel::platform {

namespace {

// The sound of a video is decoded whole before it plays; past this length
// the rest of it is left out, so that a long film cannot take all memory.
constexpr int64_t kLongestSoundSeconds = 600;
// Microseconds in a second; every time handed out here is in microseconds.
constexpr int64_t kMicroseconds = 1000000;
// 40000 microseconds, the length of a frame at 25 frames a second, used when the frame rate is not
// known.
constexpr int64_t kUnknownFrameDuration = kMicroseconds / 25;

// The FFmpeg functions used here, with the library each comes from.
#define VENDREL_FFMPEG_FUNCTIONS(X) \
  X(avformat, avformat_open_input) \
  X(avformat, avformat_find_stream_info) \
  X(avformat, avformat_close_input) \
  X(avformat, av_find_best_stream) \
  X(avformat, av_read_frame) \
  X(avformat, av_guess_sample_aspect_ratio) \
  X(avformat, av_guess_frame_rate) \
  X(avcodec, avcodec_alloc_context3) \
  X(avcodec, avcodec_free_context) \
  X(avcodec, avcodec_parameters_to_context) \
  X(avcodec, avcodec_open2) \
  X(avcodec, avcodec_send_packet) \
  X(avcodec, avcodec_receive_frame) \
  X(avcodec, av_packet_alloc) \
  X(avcodec, av_packet_free) \
  X(avcodec, av_packet_unref) \
  X(avutil, av_log_set_level) \
  X(avutil, av_strerror) \
  X(avutil, av_frame_alloc) \
  X(avutil, av_frame_free) \
  X(avutil, av_frame_unref) \
  X(avutil, av_rescale) \
  X(avutil, av_rescale_q) \
  X(avutil, av_channel_layout_default) \
  X(avutil, av_channel_layout_copy) \
  X(avutil, av_channel_layout_uninit) \
  X(swscale, sws_getCachedContext) \
  X(swscale, sws_scale) \
  X(swscale, sws_freeContext) \
  X(swresample, swr_alloc_set_opts2) \
  X(swresample, swr_init) \
  X(swresample, swr_get_out_samples) \
  X(swresample, swr_convert) \
  X(swresample, swr_free)

// One pointer per listed function, typed from the FFmpeg headers' own declaration of that
// function.
struct FfmpegFunctions {
#define VENDREL_DECLARE(library, name) decltype(&::name) name = nullptr;
  VENDREL_FFMPEG_FUNCTIONS(VENDREL_DECLARE)
#undef VENDREL_DECLARE
};

// FFmpeg, once LoadFfmpeg found all of it.
const FfmpegFunctions* ffmpeg = nullptr;

// Opens FFmpeg's libraries when the first video is read (they are not linked,
// see platform/library_functions.h). False, with the reason in [error], when
// they are missing.
bool LoadFfmpeg(std::string* error) {
  // Static, so the libraries are loaded once per process and the reason for a failure is kept for
  // every later caller.
  static std::once_flag once;
  static std::string failure;
  std::call_once(once, [] {
    // Static so the libraries stay open for the whole run, as the bound pointers lead into them.
    static LibraryFunctions avformat(VENDREL_SONAME_AVFORMAT), avcodec(VENDREL_SONAME_AVCODEC),
        avutil(VENDREL_SONAME_AVUTIL), swscale(VENDREL_SONAME_SWSCALE),
        swresample(VENDREL_SONAME_SWRESAMPLE);
    static FfmpegFunctions functions;
#define VENDREL_BIND(library, name) library.Bind(functions.name, #name);
    VENDREL_FFMPEG_FUNCTIONS(VENDREL_BIND)
#undef VENDREL_BIND
    for (const LibraryFunctions* library : {&avformat, &avcodec, &avutil, &swscale, &swresample}) {
      // One library with an error leaves ffmpeg null, so every later call reports the same
      // failure.
      if (!library->Error().empty()) {
        failure = "the video library FFmpeg is missing: " + library->Error();
        return;
      }
    }
    // The libraries report damaged data on stderr by default; callers get
    // the reasons that matter from us instead.
    functions.av_log_set_level(AV_LOG_QUIET);
    // Published only after all functions are bound and checked.
    ffmpeg = &functions;
  });
  if (ffmpeg == nullptr && error != nullptr) *error = failure;
  return ffmpeg != nullptr;
}

// Each deleter takes its pointer by value and passes its address, as these FFmpeg free functions
// take a pointer to the pointer.
struct FormatCloser {
  void operator()(AVFormatContext* format) const { ffmpeg->avformat_close_input(&format); }
};
struct CodecFreer {
  void operator()(AVCodecContext* codec) const { ffmpeg->avcodec_free_context(&codec); }
};
struct FrameFreer {
  void operator()(AVFrame* frame) const { ffmpeg->av_frame_free(&frame); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { ffmpeg->av_packet_free(&packet); }
};
struct ScalerFreer {
  void operator()(SwsContext* scaler) const { ffmpeg->sws_freeContext(scaler); }
};
struct ResamplerFreer {
  void operator()(SwrContext* resampler) const { ffmpeg->swr_free(&resampler); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;

std::string ErrorText(int status) {
  // Zeroed so the text is terminated even when nothing is written into it.
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  ffmpeg->av_strerror(status, text, sizeof text);
  return text;
}

// The first stream of one kind in a file, with its decoder open, and the
// packet reading that feeds the decoder.
class StreamReader {
 public:
  // Opens the file, reads its stream info, chooses the stream, makes the decoder context and
  // packet, copies the stream's parameters and opens the decoder, in that order; the first failure
  // returns false with its reason, and whatever was made so far is freed by the members.
  bool Open(const std::string& path, AVMediaType type, std::string* error) {
    AVFormatContext* format = nullptr;
    int status = ffmpeg->avformat_open_input(&format, path.c_str(), nullptr, nullptr);
    if (status < 0) return Fail(ErrorText(status), error);
    // Owned at once, so each later failure closes the file.
    format_.reset(format);
    status = ffmpeg->avformat_find_stream_info(format, nullptr);
    if (status < 0) return Fail(ErrorText(status), error);
    const AVCodec* decoder = nullptr;
    // Gives the chosen stream's index, or a negative error, and sets the matching decoder.
    status = ffmpeg->av_find_best_stream(format, type, -1, -1, &decoder, 0);
    if (status == AVERROR_DECODER_NOT_FOUND) return Fail("no decoder for its format", error);
    if (status < 0)
      return Fail(type == AVMEDIA_TYPE_VIDEO ? "no video stream" : "no sound stream", error);
    index_ = status;
    codec_.reset(ffmpeg->avcodec_alloc_context3(decoder));
    packet_.reset(ffmpeg->av_packet_alloc());
    if (!codec_ || !packet_) return Fail("out of memory", error);
    status = ffmpeg->avcodec_parameters_to_context(codec_.get(), Stream()->codecpar);
    if (status >= 0) status = ffmpeg->avcodec_open2(codec_.get(), decoder, nullptr);
    if (status < 0) return Fail(ErrorText(status), error);
    return true;
  }

  // The next decoded frame into [frame]; false at the end of the stream.
  bool Next(AVFrame* frame) {
    // Asks the decoder for a frame; while it has none, feeds it the next packet, and when reading
    // ends switches to draining by sending a null packet, after which the decoder's remaining
    // frames come out before false.
    for (;;) {
      const int received = ffmpeg->avcodec_receive_frame(codec_.get(), frame);
      if (received == 0) return true;
      // Draining, anything but a frame is the end; otherwise EAGAIN asks
      // for packets, and a damaged frame is passed over the same way.
      if (draining_) return false;
      const int status = ffmpeg->av_read_frame(format_.get(), packet_.get());
      if (status < 0) {
        // The end of the file is the normal end; any other read error is kept for Error().
        if (status != AVERROR_EOF) error_ = ErrorText(status);
        draining_ = true;
        ffmpeg->avcodec_send_packet(codec_.get(), nullptr);
        continue;
      }
      // A packet the decoder refuses is skipped.
      if (packet_->stream_index == index_) ffmpeg->avcodec_send_packet(codec_.get(), packet_.get());
      // Released each time so that packet_ can be read into again.
      ffmpeg->av_packet_unref(packet_.get());
    }
  }

  AVFormatContext* Format() const { return format_.get(); }
  // Valid only after Open has succeeded.
  AVStream* Stream() const { return format_->streams[index_]; }
  AVCodecContext* Codec() const { return codec_.get(); }
  const std::string& Error() const { return error_; }

 private:
  static bool Fail(const std::string& reason, std::string* error) {
    if (error != nullptr) *error = reason;
    return false;
  }

  std::unique_ptr<AVFormatContext, FormatCloser> format_;
  std::unique_ptr<AVCodecContext, CodecFreer> codec_;
  PacketPtr packet_;
  int index_ = -1;
  bool draining_ = false;
  std::string error_;
};

class FfmpegVideoDecoder final : public VideoDecoder {
 public:
  explicit FfmpegVideoDecoder(std::string path) : path_(std::move(path)) {}

  bool Open(std::string* error) {
    reader_ = std::make_unique<StreamReader>();
    if (!reader_->Open(path_, AVMEDIA_TYPE_VIDEO, error)) return false;
    // The frame that every NextFrame decodes into.
    frame_.reset(ffmpeg->av_frame_alloc());
    if (!frame_) return false;
    AVStream* stream = reader_->Stream();
    const AVCodecContext* codec = reader_->Codec();
    if (codec->width <= 0 || codec->height <= 0) {
      if (error != nullptr) *error = "the video has no picture size";
      return false;
    }
    width_ = codec->width;
    height_ = codec->height;
    const AVRational aspect = ffmpeg->av_guess_sample_aspect_ratio(reader_->Format(), stream, nullptr);
    // Stretches the width by the sample aspect ratio: e.g. 720 × 576 with 16:15 gives 720 × 16 /
    // 15 = 768 pixels wide.
    if (aspect.num > 0 && aspect.den > 0 && aspect.num != aspect.den)
      width_ = std::max(1, int(std::lround(double(width_) * aspect.num / aspect.den)));
    const AVRational rate = ffmpeg->av_guess_frame_rate(reader_->Format(), stream, nullptr);
    // Duration is 1000000 × den / num: e.g. 30000/1001 frames a second gives about 33367
    // microseconds.
    frame_duration_ = rate.num > 0 && rate.den > 0
                          ? ffmpeg->av_rescale(kMicroseconds, rate.den, rate.num)
                          : kUnknownFrameDuration;
    // Subtracted from each timestamp, so the first frame starts near 0.
    start_ = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    // Stays 0 when the container reports no duration.
    if (reader_->Format()->duration > 0) duration_ = reader_->Format()->duration;
    next_time_ = 0;
    return true;
  }

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  int64_t DurationUs() const override { return duration_; }
  const std::string& Error() const override { return reader_->Error(); }

  bool NextFrame(VideoFrame& frame) override {
    if (!reader_->Next(frame_.get())) return false;
    const AVFrame& decoded = *frame_;
    // sws_getCachedContext takes ownership of the old context, returning it when source size and
    // format are unchanged, otherwise a new one, so frames whose size changes mid-stream are still
    // scaled to width_ × height_.
    scaler_.reset(ffmpeg->sws_getCachedContext(scaler_.release(), decoded.width, decoded.height,
                                       AVPixelFormat(decoded.format), width_, height_,
                                       AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    frame.width = width_;
    frame.height = height_;
    // Opaque black first, so without a scaler the frame is plain black.
    frame.pixels.assign(size_t(width_) * size_t(height_), 0xFF000000u);
    if (scaler_) {
      // BGRA bytes are 0xAARRGGBB words in little-endian memory.
      uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(frame.pixels.data()), nullptr, nullptr,
                            nullptr};
      const int strides[4] = {width_ * 4, 0, 0, 0};
      ffmpeg->sws_scale(scaler_.get(), decoded.data, decoded.linesize, 0, decoded.height, planes, strides);
      // Forces the alpha byte to opaque after scaling.
      for (uint32_t& pixel : frame.pixels) pixel |= 0xFF000000u;
    }
    const int64_t stamp = decoded.best_effort_timestamp;
    // E.g. stamp 9000 with start 0 and a time base of 1/90000 gives 100000 microseconds; a
    // negative result becomes 0, and a frame without a stamp takes the end of the previous one.
    frame.time_us = stamp != AV_NOPTS_VALUE
                        ? std::max<int64_t>(0, ffmpeg->av_rescale_q(stamp - start_,
                                                            reader_->Stream()->time_base,
                                                            AVRational{1, int(kMicroseconds)}))
                        : next_time_;
    frame.duration_us = frame_duration_;
    // The time given to the next frame when it has no stamp.
    next_time_ = frame.time_us + frame_duration_;
    // Emptied so the next decode can reuse it.
    ffmpeg->av_frame_unref(frame_.get());
    return true;
  }

  // Opening the file again works for every container, seekable or not.
  bool Rewind() override {
    // Only the new reader is taken over; size, start, duration and frame length stay from the
    // first Open, and a failed reopen leaves the current reader in place.
    auto reopened = std::make_unique<FfmpegVideoDecoder>(path_);
    if (!reopened->Open(nullptr)) return false;
    reader_ = std::move(reopened->reader_);
    next_time_ = 0;
    return true;
  }

 private:
  std::string path_;
  std::unique_ptr<StreamReader> reader_;
  FramePtr frame_;
  std::unique_ptr<SwsContext, ScalerFreer> scaler_;
  int width_ = 0;
  int height_ = 0;
  int64_t start_ = 0;
  int64_t duration_ = 0;
  int64_t frame_duration_ = kUnknownFrameDuration;
  int64_t next_time_ = 0;
};

}  // namespace

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string& path, std::string* error) {
  // Must come first, as the decoder dereferences ffmpeg.
  if (!LoadFfmpeg(error)) return nullptr;
  auto decoder = std::make_unique<FfmpegVideoDecoder>(path);
  if (!decoder->Open(error)) return nullptr;
  return decoder;
}

bool DecodeVideoSound(const std::string& path, DecodedAudio& audio) {
  // Reset first, so every failure leaves audio empty.
  audio = DecodedAudio();
  if (!LoadFfmpeg(nullptr)) return false;
  StreamReader reader;
  if (!reader.Open(path, AVMEDIA_TYPE_AUDIO, nullptr)) return false;
  AVCodecContext* codec = reader.Codec();
  if (codec->sample_rate <= 0) return false;
  AVChannelLayout input_layout{};
  // A layout without channel order, or without channels, is replaced by the default layout for its
  // channel count, at least 1.
  if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || codec->ch_layout.nb_channels <= 0)
    ffmpeg->av_channel_layout_default(&input_layout, std::max(1, codec->ch_layout.nb_channels));
  else if (ffmpeg->av_channel_layout_copy(&input_layout, &codec->ch_layout) < 0)
    return false;
  // Mono stays mono; any other count is mixed to stereo, e.g. 6 channels become 2.
  const int channels = input_layout.nb_channels == 1 ? 1 : 2;
  AVChannelLayout output_layout{};
  ffmpeg->av_channel_layout_default(&output_layout, channels);
  SwrContext* raw = nullptr;
  // Keeps the sample rate and only changes the layout and the format, to packed float, so the
  // output is interleaved.
  const int status = ffmpeg->swr_alloc_set_opts2(&raw, &output_layout, AV_SAMPLE_FMT_FLT,
                                         codec->sample_rate, &input_layout, codec->sample_fmt,
                                         codec->sample_rate, 0, nullptr);
  // Owned at once, so every return below frees it.
  std::unique_ptr<SwrContext, ResamplerFreer> resampler(raw);
  ffmpeg->av_channel_layout_uninit(&input_layout);
  ffmpeg->av_channel_layout_uninit(&output_layout);
  if (status < 0 || ffmpeg->swr_init(resampler.get()) < 0) return false;

  audio.sample_rate = codec->sample_rate;
  audio.channels = channels;
  // Counted in floats: e.g. 600 seconds at 48000 Hz in stereo is 57600000.
  const size_t longest = size_t(kLongestSoundSeconds) * size_t(codec->sample_rate) * size_t(channels);
  FramePtr frame(ffmpeg->av_frame_alloc());
  if (!frame) return false;
  // Converts [count] input frames (none: what the resampler still holds)
  // onto the end of the samples.
  auto append = [&](const uint8_t** input, int count) {
    // Grows the samples by the resampler's upper bound, then trims them to the number it really
    // converted.
    const int room = ffmpeg->swr_get_out_samples(resampler.get(), count);
    if (room <= 0) return;
    const size_t used = audio.samples.size();
    audio.samples.resize(used + size_t(room) * size_t(channels));
    uint8_t* output = reinterpret_cast<uint8_t*>(audio.samples.data() + used);
    const int converted = ffmpeg->swr_convert(resampler.get(), &output, room, input, count);
    audio.samples.resize(used + size_t(std::max(converted, 0)) * size_t(channels));
  };
  // The limit is checked only between frames, so the last frame can pass it; the resize below
  // trims the excess.
  while (audio.samples.size() < longest && reader.Next(frame.get())) {
    append(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    ffmpeg->av_frame_unref(frame.get());
  }
  // Takes out what the resampler still holds.
  append(nullptr, 0);
  if (audio.samples.size() > longest) audio.samples.resize(longest);
  // A file whose sound gave no samples counts as a failure.
  if (audio.samples.empty()) {
    audio = DecodedAudio();
    return false;
  }
  return true;
}

}  // namespace vendrel::platform
