/*
 * Sends the packets of one output stream to its file. WriteEncoded takes every packet the encoder
 * has ready, records the byte counts and the video quality figures, rescales the time stamps and
 * passes each packet to Write. Write runs the packet through the stream's bitstream filters in
 * order and writes each packet that comes out, interleaved. Every write moves the stream's end
 * time forward and marks the output as having received a packet.
 */
#include "engine/PacketWriter.h"

extern "C" {
#include <libavutil/intreadwrite.h>
}

#include <cmath>

#include "engine/FFmpegException.h"
#include "engine/TaskLog.h"
#include "engine/support/FFUtils.h"

namespace quadrel {
namespace {

// The quantizer and, with PSNR on, the squared errors the encoder attached to a picture.
void NoteQualityStats(OutputStream& out, const AVPacket& packet) {
  size_t size = 0;
  const uint8_t* stats = av_packet_get_side_data(&packet, AV_PKT_DATA_QUALITY_STATS, &size);
  // Side data shorter than four bytes carries no quantizer, so the stream's figures stay as they
  // were.
  if (!stats || size < 4) return;
  // The first little-endian 32-bit word is the quality in lambda units, and dividing by
  // FF_QP2LAMBDA gives the quantizer: 2950 / 118 = 25.
  out.quality = static_cast<float>(AV_RL32(stats)) / FF_QP2LAMBDA;
  const long qp = std::lrint(out.quality);
  // Quantizers outside the histogram's range are not counted.
  if (qp >= 0 && qp < static_cast<long>(out.qpHistogram.size())) ++out.qpHistogram[static_cast<size_t>(qp)];
  // Byte 5 holds the number of error values that follow; side data shorter than six bytes has
  // none.
  const int errorCount = size >= 6 ? stats[5] : 0;
  // Squared errors need all three planes and at least 8 + 24 = 32 bytes: one 64-bit value per
  // plane, starting at offset 8.
  if (errorCount < 3 || size < 8 + 3 * 8) return;
  for (size_t plane = 0; plane < 3; ++plane) {
    out.lastError[plane] = AV_RL64(stats + 8 + 8 * plane);
    out.totalError[plane] += out.lastError[plane];
  }
  // Counts only the pictures whose three plane errors were added to the totals.
  ++out.errorPictures;
}

// Sets the stream index, advances endTime and writes the packet; its time stamps must already be
// in the stream's time base.
void WriteInterleaved(OutputFile& output, OutputStream& out, AVPacket* packet) {
  packet->stream_index = out.index;
  if (packet->pts != AV_NOPTS_VALUE || packet->dts != AV_NOPTS_VALUE) {
    const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    // The end is pts (or dts when pts is unset) plus a non-negative duration, in microseconds: pts
    // 90000 with duration 3000 in 1/90000 gives 1033333.
    const int64_t end = av_rescale_q(ts + std::max<int64_t>(packet->duration, 0), out.stream->time_base, AV_TIME_BASE_Q);
    // Only ever grows, so a packet that arrives out of order never moves the end back.
    out.endTime = std::max(out.endTime, end);
  }
  if (const int result = av_interleaved_write_frame(output.context.get(), packet); result < 0)
    throw FFmpegException(ErrorText("av_interleaved_write_frame()", result));
  // Set only after a successful write.
  output.packetWritten = true;
}

}  // namespace

// Without filters the packet goes straight to the muxer; with filters, each packet the last filter
// gives out is written, which can be none or several.
void PacketWriter::Write(OutputFile& output, OutputStream& out, AVPacket* packet) {
  if (out.bitstreamFilters.empty()) {
    WriteInterleaved(output, out, packet);
    return;
  }
  // Each filter's output feeds the next; the last one's packets are written.
  auto fail = [&](const AVBSFContext* bsf, int code) {
    const std::string text =
        ErrorText(Printf("%s failed for stream %d, codec %s", bsf->filter->name, out.index,
                         out.streamCopy ? "copy" : out.encoder->codec->name),
                  code);
    if (exitOnError_) throw FFmpegException(text);
    TaskLog(TaskLogLevel::Error, text);
  };
  // Sends one packet through a filter and collects what comes out into next.
  auto filter = [&](AVBSFContext* bsf, AVPacket* p, std::vector<PacketPtr>& next) {
    if (const int result = av_bsf_send_packet(bsf, p); result < 0) {
      fail(bsf, result);
      // A packet the filter refuses is unreferenced here so its data goes no further.
      av_packet_unref(p);
      return;
    }
    for (;;) {
      PacketPtr filtered = MakePacket();
      const int result = av_bsf_receive_packet(bsf, filtered.get());
      if (result < 0) {
        // EAGAIN means the filter needs more input and EOF means it is drained; both end the
        // collection without an error.
        if (result != AVERROR(EAGAIN) && result != AVERROR_EOF) fail(bsf, result);
        return;
      }
      next.push_back(std::move(filtered));
    }
  };
  std::vector<PacketPtr> stage;
  // The first filter takes the caller's packet; each later filter takes, in order, every packet
  // the stage before it produced.
  filter(out.bitstreamFilters.front().get(), packet, stage);
  for (std::size_t i = 1; i < out.bitstreamFilters.size(); ++i) {
    std::vector<PacketPtr> next;
    for (PacketPtr& p : stage) filter(out.bitstreamFilters[i].get(), p.get(), next);
    stage = std::move(next);
  }
  for (PacketPtr& p : stage) WriteInterleaved(output, out, p.get());
}

// Loops until the encoder answers EAGAIN or EOF, so one call empties all it has buffered; the
// single packet is unreferenced and reused for each round.
int64_t PacketWriter::WriteEncoded(OutputFile& output, OutputStream& out, RunFigures& figures) {
  AVCodecContext* enc = out.encoder.get();
  PacketPtr packet = MakePacket();
  int64_t bytes = 0;
  for (;;) {
    const int result = avcodec_receive_packet(enc, packet.get());
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) break;
    if (result < 0)
      throw FFmpegException(out.type == AVMEDIA_TYPE_VIDEO ? "Video encoding failed" : "Audio encoding failed");
    bytes += packet->size;
    if (out.type == AVMEDIA_TYPE_VIDEO) {
      figures.videoBytes += packet->size;
      NoteQualityStats(out, *packet);
      // In pass one the encoder's statistics text is appended to the pass log for each packet that
      // has it.
      if (out.passLog && enc->stats_out) std::fputs(enc->stats_out, out.passLog.get());
      stats_.Write(out, *packet, figures.videoBytes);
    } else if (out.type == AVMEDIA_TYPE_AUDIO) {
      figures.audioBytes += packet->size;
    }
    // Converts from the encoder's time base to the stream's, which Write expects.
    av_packet_rescale_ts(packet.get(), enc->time_base, out.stream->time_base);
    Write(output, out, packet.get());
    av_packet_unref(packet.get());
  }
  return bytes;
}

}  // namespace quadrel
