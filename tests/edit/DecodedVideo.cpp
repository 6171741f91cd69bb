/*
 * Decodes the best video stream that FFmpeg finds in a file and turns each frame into a BGR24
 * bitmap, using point sampling at the same size. Packets from other streams are dropped. A receive
 * pass runs after each packet, and a final null packet drains the decoder. Any failure while
 * opening or setting up returns an empty vector. A frame's time is its best-effort timestamp in
 * seconds, or -1 when it has none.
 */
#include "DecodedVideo.h"

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "engine/support/AVHandles.h"

namespace quadrel::test {
namespace {

// avformat_close_input takes the address of the pointer, so it is wrapped for unique_ptr.
struct InputCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};

}  // namespace

std::vector<DecodedFrame> DecodeVideo(const std::string& file) {
  std::vector<DecodedFrame> frames;
  AVFormatContext* raw = nullptr;
  if (avformat_open_input(&raw, file.c_str(), nullptr, nullptr) < 0) return frames;
  // The context is owned only once opening has succeeded, so every later return closes the file.
  std::unique_ptr<AVFormatContext, InputCloser> input(raw);
  if (avformat_find_stream_info(input.get(), nullptr) < 0) return frames;
  const int streamIndex = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (streamIndex < 0) return frames;
  const AVStream* stream = input->streams[streamIndex];
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return frames;
  CodecContextPtr decoder(avcodec_alloc_context3(codec));
  if (avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0 ||
      avcodec_open2(decoder.get(), codec, nullptr) < 0)
    return frames;

  FramePtr frame(av_frame_alloc());
  PacketPtr packet(av_packet_alloc());
  SwsPtr scaler;
  auto receive = [&] {
    while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
      // sws_getCachedContext keeps the context when size and format match, and otherwise frees it
      // and makes a new one. The context is therefore released into the call and the result is
      // taken back, so a size change in mid-clip still converts.
      scaler.reset(sws_getCachedContext(scaler.release(), frame->width, frame->height,
                                        static_cast<AVPixelFormat>(frame->format), frame->width, frame->height,
                                        AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr));
      // This ends only the current pass; later packets run receive again, and frames already kept
      // stay.
      if (!scaler) return;
      DecodedFrame out;
      out.picture.Resize(frame->width, frame->height);
      uint8_t* planes[4] = {out.picture.Bits(), nullptr, nullptr, nullptr};
      int strides[4] = {out.picture.Stride(), 0, 0, 0};
      sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
      const int64_t pts = frame->best_effort_timestamp;
      // For example, pts 512 in a 1/12800 time base gives 0.04 s.
      out.seconds = pts == AV_NOPTS_VALUE ? -1.0 : pts * av_q2d(stream->time_base);
      frames.push_back(std::move(out));
      av_frame_unref(frame.get());
    }
  };
  while (av_read_frame(input.get(), packet.get()) >= 0) {
    if (packet->stream_index == streamIndex) {
      avcodec_send_packet(decoder.get(), packet.get());
      // Draining after every send takes decoded frames out as they become ready.
      receive();
    }
    av_packet_unref(packet.get());
  }
  // A null packet switches the decoder to draining, and the last receive collects the frames it
  // still holds.
  avcodec_send_packet(decoder.get(), nullptr);
  receive();
  return frames;
}

}  // namespace quadrel::test
