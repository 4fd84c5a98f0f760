/*
 * Writes a small generated video file with FFmpeg: a container chosen from the path, one picture
 * stream and, when asked, a PCM sound stream. WriteTestVideo calls the steps in a fixed order. It
 * opens the container, then the encoders, since streams must exist before the header. It then
 * opens the file, writes the header, encodes every picture, then all of the sound, and writes the
 * trailer. All FFmpeg objects live in one Output, and its destructor releases them on every return
 * path. Picture and sound passes reuse the same frame and packet, and Encode drains each encoder
 * into the muxer.
 */
#include "tests/video_fixture/test_video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <memory>

namespace vendrel::testing {

namespace {

// Samples per sound frame; the last frame takes the remainder, e.g. 4000 samples give 1024, 1024,
// 1024 and 928.
constexpr int kSoundChunk = 1024;

struct Output {
  AVFormatContext* format = nullptr;
  AVCodecContext* picture_codec = nullptr;
  AVCodecContext* sound_codec = nullptr;
  AVStream* picture_stream = nullptr;
  AVStream* sound_stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* scaler = nullptr;

  // The FFmpeg free calls used here accept null, so the destructor copes with a failure at any
  // step.
  ~Output() {
    sws_freeContext(scaler);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&picture_codec);
    avcodec_free_context(&sound_codec);
    if (format != nullptr) {
      // avformat_free_context does not close the I/O context, so it is closed first; pb is set
      // only once avio_open has succeeded.
      if (format->pb != nullptr) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }
};

// Returns false so that callers can write "return Fail(...)"; a null [error] just drops the
// reason.
bool Fail(const std::string& reason, std::string* error) {
  if (error != nullptr) *error = reason;
  return false;
}

AVPixelFormat PictureFormatFor(const AVCodec* codec) {
  // RGB when the encoder takes it (lossless colours), else its first format.
  const AVPixelFormat preferred[] = {AV_PIX_FMT_0RGB32, AV_PIX_FMT_RGB32};
  // The order of [preferred] decides ties; the encoder's list ends at AV_PIX_FMT_NONE, and a null
  // list is skipped.
  for (AVPixelFormat wanted : preferred)
    for (const AVPixelFormat* format = codec->pix_fmts; format && *format != AV_PIX_FMT_NONE;
         ++format)
      if (*format == wanted) return wanted;
  // YUV 4:2:0 is used only for an encoder that lists no formats at all.
  return codec->pix_fmts != nullptr ? codec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
}

// Adds a stream to the container and returns an opened encoder with its parameters copied to that
// stream, or null when opening fails.
AVCodecContext* OpenEncoder(Output& out, const AVCodec* codec, AVStream*& stream,
                            void (*configure)(AVCodecContext*, const TestVideo&),
                            const TestVideo& video) {
  stream = avformat_new_stream(out.format, nullptr);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (stream == nullptr || context == nullptr) return context;
  // The settings must be in place before avcodec_open2, which reads them.
  configure(context, video);
  // Set before opening, so that the encoder puts its codec headers in the stream parameters rather
  // than in the packets, as such containers require.
  if (out.format->oformat->flags & AVFMT_GLOBALHEADER)
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(context, codec, nullptr) < 0 ||
      avcodec_parameters_from_context(stream->codecpar, context) < 0) {
    avcodec_free_context(&context);
    return nullptr;
  }
  // This is only a request: avformat_write_header may replace it, which is why Encode rescales
  // timestamps.
  stream->time_base = context->time_base;
  return context;
}

// Sends [frame] (null: the end) to [codec] and writes the packets it gives.
bool Encode(Output& out, AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
  if (avcodec_send_frame(codec, frame) < 0) return false;
  for (;;) {
    const int status = avcodec_receive_packet(codec, out.packet);
    // EAGAIN means the encoder wants more input; EOF follows a null frame once every packet is
    // out.
    if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
    if (status < 0) return false;
    // E.g. picture 3 at pts 3 in 1/10 becomes 300 in a container that uses a 1/1000 time base.
    av_packet_rescale_ts(out.packet, codec->time_base, stream->time_base);
    out.packet->stream_index = stream->index;
    // The muxer takes the packet's data and leaves it blank, so out.packet can be reused on the
    // next pass.
    if (av_interleaved_write_frame(out.format, out.packet) < 0) return false;
  }
}

// Pixels are 0xAARRGGBB words in row-major order; on a little-endian machine their bytes run B, G,
// R, A, the order WritePictures gives the scaler.
std::vector<uint32_t> PictureOf(const TestVideo& video, int k) {
  std::vector<uint32_t> pixels(size_t(video.width) * size_t(video.height));
  // Colours repeat: with four colours, picture 5 takes index 5 % 4 = 1.
  const uint32_t color = video.colors[size_t(k) % video.colors.size()];
  for (int y = 0; y < video.height; ++y)
    for (int x = 0; x < video.width; ++x) {
      // Opaque black, kept for the bottom right quarter.
      uint32_t pixel = 0xFF000000u;
      // Integer halves: for width 32, columns 0 to 15 take the colour; for width 33, columns 0 to
      // 15 as well.
      if (x < video.width / 2) pixel = color;
      else if (y < video.height / 2) pixel = kMarkerColor;
      pixels[size_t(y) * size_t(video.width) + size_t(x)] = pixel;
    }
  return pixels;
}

bool WritePictures(Output& out, const TestVideo& video) {
  AVCodecContext* codec = out.picture_codec;
  // The sizes match, because ConfigurePictures copies them from [video]; point sampling only
  // converts the pixel format.
  out.scaler = sws_getContext(video.width, video.height, AV_PIX_FMT_BGRA, codec->width,
                              codec->height, codec->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr);
  if (out.scaler == nullptr) return false;
  for (int k = 0; k < video.frames; ++k) {
    // av_frame_get_buffer needs a frame without buffers, and a fresh buffer leaves any earlier one
    // still held by the encoder untouched.
    av_frame_unref(out.frame);
    out.frame->format = codec->pix_fmt;
    out.frame->width = codec->width;
    out.frame->height = codec->height;
    if (av_frame_get_buffer(out.frame, 0) < 0) return false;
    const std::vector<uint32_t> pixels = PictureOf(video, k);
    const uint8_t* planes[4] = {reinterpret_cast<const uint8_t*>(pixels.data()), nullptr,
                                nullptr, nullptr};
    // Bytes per row, e.g. 32 pixels give 128.
    const int strides[4] = {video.width * 4, 0, 0, 0};
    sws_scale(out.scaler, planes, strides, 0, video.height, out.frame->data, out.frame->linesize);
    // The time base is 1/frame_rate, so pts k is picture k: at 10 per second, picture 3 starts at
    // 0.3 s.
    out.frame->pts = k;
    if (!Encode(out, codec, out.picture_stream, out.frame)) return false;
  }
  // The null frame flushes the pictures the encoder still holds.
  return Encode(out, codec, out.picture_stream, nullptr);
}

bool WriteSound(Output& out, const TestVideo& video) {
  AVCodecContext* codec = out.sound_codec;
  // Sound lasts as long as the pictures, e.g. 5 * 8000 / 10 = 4000 samples; the product is taken
  // in 64 bits.
  const int64_t total = int64_t(video.frames) * video.sound_rate / video.frame_rate;
  for (int64_t first = 0; first < total; first += kSoundChunk) {
    av_frame_unref(out.frame);
    out.frame->format = codec->sample_fmt;
    out.frame->nb_samples = int(std::min<int64_t>(kSoundChunk, total - first));
    out.frame->sample_rate = codec->sample_rate;
    // The layout, format and count must be set before av_frame_get_buffer, which sizes the buffer
    // from them.
    if (av_channel_layout_copy(&out.frame->ch_layout, &codec->ch_layout) < 0 ||
        av_frame_get_buffer(out.frame, 0) < 0)
      return false;
    // S16 samples are interleaved: left then right for each sample.
    auto* samples = reinterpret_cast<int16_t*>(out.frame->data[0]);
    for (int i = 0; i < out.frame->nb_samples; ++i) {
      const double t = double(first + i) / video.sound_rate;
      // The phase comes from the sample's overall index, so the tone runs on without a break
      // across frames.
      samples[2 * i] = int16_t(std::lround(16000 * std::sin(2 * M_PI * 440 * t)));
      samples[2 * i + 1] = 0;
    }
    // The sound time base is 1/sound_rate, so pts counts samples.
    out.frame->pts = first;
    if (!Encode(out, codec, out.sound_stream, out.frame)) return false;
  }
  return Encode(out, codec, out.sound_stream, nullptr);
}

void ConfigurePictures(AVCodecContext* context, const TestVideo& video) {
  context->width = video.width;
  context->height = video.height;
  context->time_base = AVRational{1, video.frame_rate};
  context->framerate = AVRational{video.frame_rate, 1};
  // A key picture at most every fourth picture, so a five-picture video has more than one key
  // picture.
  context->gop_size = 4;
  // avcodec_alloc_context3 stored the encoder in context->codec.
  context->pix_fmt = PictureFormatFor(context->codec);
  // Only lossy encoders use this.
  context->bit_rate = 2000000;
}

void ConfigureSound(AVCodecContext* context, const TestVideo& video) {
  context->sample_fmt = AV_SAMPLE_FMT_S16;
  context->sample_rate = video.sound_rate;
  context->time_base = AVRational{1, video.sound_rate};
  // Two channels give the default stereo layout, matching the two samples written per step in
  // WriteSound.
  av_channel_layout_default(&context->ch_layout, 2);
}

}  // namespace

bool WriteTestVideo(const std::string& path, const TestVideo& video, std::string* error) {
  // This silences FFmpeg's log for the whole process, not just this call.
  av_log_set_level(AV_LOG_QUIET);
  // An empty colour list would make PictureOf take a modulo by zero, and a zero rate would divide
  // by zero in WriteSound.
  if (video.colors.empty() || video.frames <= 0 || video.frame_rate <= 0)
    return Fail("nothing to write", error);
  Output out;
  // With no format given, FFmpeg picks the container from the file name's extension.
  if (avformat_alloc_output_context2(&out.format, nullptr, nullptr, path.c_str()) < 0)
    return Fail("no container for " + path, error);
  const AVCodec* picture_codec = avcodec_find_encoder_by_name(video.codec.c_str());
  if (picture_codec == nullptr) return Fail("no encoder " + video.codec, error);
  out.picture_codec =
      OpenEncoder(out, picture_codec, out.picture_stream, ConfigurePictures, video);
  if (out.picture_codec == nullptr) return Fail("cannot open " + video.codec, error);
  if (video.sound_rate > 0) {
    // Little-endian signed 16-bit PCM matches the S16 samples that ConfigureSound sets.
    const AVCodec* sound_codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    out.sound_codec = sound_codec != nullptr
                          ? OpenEncoder(out, sound_codec, out.sound_stream, ConfigureSound, video)
                          : nullptr;
    if (out.sound_codec == nullptr) return Fail("cannot open the sound encoder", error);
  }
  out.frame = av_frame_alloc();
  out.packet = av_packet_alloc();
  if (out.frame == nullptr || out.packet == nullptr) return Fail("out of memory", error);
  // The file is created only after both encoders are open, so a failed setup leaves no file
  // behind.
  if (avio_open(&out.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
    return Fail("cannot write " + path, error);
  if (avformat_write_header(out.format, nullptr) < 0) return Fail("cannot write the header", error);
  if (!WritePictures(out, video)) return Fail("cannot encode the pictures", error);
  // Pictures go first and sound after; av_interleaved_write_frame buffers packets to interleave
  // them by time.
  if (out.sound_codec != nullptr && !WriteSound(out, video))
    return Fail("cannot encode the sound", error);
  // The trailer completes the container; the Output destructor closes the file.
  if (av_write_trailer(out.format) < 0) return Fail("cannot finish the file", error);
  return true;
}

}  // namespace vendrel::testing
