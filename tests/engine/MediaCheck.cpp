/*
 * Reads back a media file with libavformat so that tests can check what a conversion wrote.
 * ReadMediaFacts takes the container name and stream and chapter counts, copies the codec
 * parameters of the first video, audio and subtitle stream, then reads every packet to count them
 * and find each stream's time span. DecodePicture decodes pictures of the best video stream in the
 * order the decoder outputs them and converts the one asked for to packed BGR24 with swscale. Both
 * open the file through Open, whose owning handle closes the format context on every return. A
 * file that cannot be opened or probed gives the default result: opened false, or an empty
 * Picture.
 */
#include "MediaCheck.h"

#include <cstdint>
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <memory>

namespace quadrel::test {
namespace {

// unique_ptr deleter; avformat_close_input needs the address of a pointer, so the deleter passes
// that of its own parameter.
struct InputCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;

Input Open(const std::string& fileName) {
  AVFormatContext* raw = nullptr;
  // On failure avformat_open_input frees the context itself, so nothing is wrapped before it
  // succeeds.
  if (avformat_open_input(&raw, fileName.c_str(), nullptr, nullptr) < 0) return {};
  // Wrapped before probing so that a failed avformat_find_stream_info still closes the file when
  // the empty handle is returned.
  Input input(raw);
  if (avformat_find_stream_info(raw, nullptr) < 0) return {};
  return input;
}

}  // namespace

MediaFacts ReadMediaFacts(const std::string& fileName) {
  MediaFacts facts;
  Input input = Open(fileName);
  if (!input) return facts;
  facts.opened = true;
  facts.format = input->iformat->name;
  facts.streams = static_cast<int>(input->nb_streams);
  facts.chapters = static_cast<int>(input->nb_chapters);
  // Maps each stream index to the StreamFacts it fills, or null, so the packet loop below can find
  // its target straight from packet->stream_index.
  std::vector<StreamFacts*> byIndex(input->nb_streams, nullptr);
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVCodecParameters* par = input->streams[i]->codecpar;
    StreamFacts* target = par->codec_type == AVMEDIA_TYPE_VIDEO      ? &facts.video
                          : par->codec_type == AVMEDIA_TYPE_AUDIO    ? &facts.audio
                          : par->codec_type == AVMEDIA_TYPE_SUBTITLE ? &facts.subtitle
                                                                     : nullptr;
    // Only the first stream of each kind is taken: a second audio stream finds audio.codec already
    // set, stays null in byIndex, and its packets are not counted; data and attachment streams are
    // skipped the same way.
    if (!target || !target->codec.empty()) continue;
    byIndex[i] = target;
    target->codec = avcodec_get_name(par->codec_id);
    target->width = par->width;
    target->height = par->height;
    // The stream's own aspect ratio is used when its numerator is nonzero; otherwise the codec
    // parameters' ratio is taken.
    const AVRational sar = input->streams[i]->sample_aspect_ratio.num ? input->streams[i]->sample_aspect_ratio
                                                                       : par->sample_aspect_ratio;
    target->sarNum = sar.num;
    target->sarDen = sar.den;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
      // par->format holds a pixel format only for video streams, hence the check; a format without
      // a name is stored as "".
      const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(par->format));
      target->pixelFormat = name ? name : "";
    }
    // Channel count and sample rate are copied for every kind of stream, not only audio.
    target->channels = par->ch_layout.nb_channels;
    target->sampleRate = par->sample_rate;
  }
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(input.get(), packet) >= 0) {
    StreamFacts* target = byIndex[packet->stream_index];
    if (target) {
      const AVRational base = input->streams[packet->stream_index]->time_base;
      // pts is preferred and dts is the fallback; a packet with neither is still counted but does
      // not move the span.
      const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
      if (ts != AV_NOPTS_VALUE) {
        // Rescaled to microseconds: a pts of 90000 in a 1/90000 time base gives 1000000, and a
        // duration of 3000 makes the end 1033333.
        const int64_t start = av_rescale_q(ts, base, AV_TIME_BASE_Q);
        // A negative duration is clamped to 0, so a packet's end is never before its start.
        const int64_t end = av_rescale_q(ts + std::max<int64_t>(0, packet->duration), base, AV_TIME_BASE_Q);
        // startUs begins at INT64_MAX and endUs at 0, so the first timed packet sets both.
        target->startUs = std::min(target->startUs, start);
        target->endUs = std::max(target->endUs, end);
      }
      ++target->packets;
    }
    // The same packet is reused for each read, so its buffer is released each time round.
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  return facts;
}

Picture DecodePicture(const std::string& fileName, int index) {
  Picture picture;
  Input input = Open(fileName);
  if (!input) return picture;
  // A negative result means the file has no video stream, and the empty Picture is returned.
  const int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (stream < 0) return picture;
  const AVCodecParameters* par = input->streams[stream]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(par->codec_id);
  AVCodecContext* dec = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(dec, par);
  dec->thread_count = 1;
  if (avcodec_open2(dec, codec, nullptr) < 0) {
    avcodec_free_context(&dec);
    return picture;
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  int seen = 0;
  bool done = false;
  // Drains every frame the decoder has ready and counts them in output order; the frame whose
  // count equals index (index 2 means the third frame) is converted, and done then stops both this
  // loop and the reading loop.
  auto take = [&] {
    while (!done && avcodec_receive_frame(dec, frame) >= 0) {
      if (seen++ == index) {
        picture.width = frame->width;
        picture.height = frame->height;
        // Packed rows with no padding, matching the destination stride of width * 3 below.
        picture.bgr.resize(static_cast<size_t>(frame->width) * frame->height * 3);
        // Source and destination sizes are the same, so only the pixel format changes, from the
        // frame's own format to BGR24.
        SwsContext* sws = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                         frame->width, frame->height, AV_PIX_FMT_BGR24, SWS_BICUBIC | SWS_ACCURATE_RND,
                                         nullptr, nullptr, nullptr);
        uint8_t* dst[4] = {picture.bgr.data()};
        int dstStride[4] = {frame->width * 3};
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
        sws_freeContext(sws);
        done = true;
      }
      // Every received frame is released, taken or not, so the single AVFrame can receive the next
      // one.
      av_frame_unref(frame);
    }
  };
  // Reading stops once the picture is taken; packets of other streams are released without being
  // decoded.
  while (!done && av_read_frame(input.get(), packet) >= 0) {
    if (packet->stream_index == stream) {
      avcodec_send_packet(dec, packet);
      take();
    }
    av_packet_unref(packet);
  }
  // Sending null starts draining, so frames the decoder still holds come out; without it a picture
  // near the end of the stream could never be reached.
  if (!done) {
    avcodec_send_packet(dec, nullptr);
    take();
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&dec);
  return picture;
}

}  // namespace quadrel::test
