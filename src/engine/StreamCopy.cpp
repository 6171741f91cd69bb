/*
 * Passes one input packet to an output stream without decoding it. A packet is skipped once the
 * stream's frame limit is reached, and also before the first written packet when it is not a key
 * frame (unless initial non-key frames are copied). Otherwise its bytes are counted and its data
 * referenced, its times are rescaled into the output time base shifted back by the run start, and
 * it is written.
 */
#include "engine/StreamCopy.h"


namespace quadrel {

void CopyPacket(const PacketTarget& to, OutputStream& out, const InputStream& in, const AVPacket& packet,
                int64_t runStartTime, bool copyInitialNonKeyframes) {
  if (out.frameNumber >= out.maxFrames) return;
  if (!out.firstPacketWritten && !(packet.flags & AV_PKT_FLAG_KEY) && !copyInitialNonKeyframes)
    return;
  const AVRational inBase = in.stream->time_base;
  const AVRational outBase = out.stream->time_base;
  // runStartTime is in microseconds; for example 2,000,000 with an output base of 1/90000 gives
  // 180,000 units to subtract.
  const int64_t startOffset = av_rescale_q(runStartTime, AV_TIME_BASE_Q, outBase);
  if (out.type == AVMEDIA_TYPE_AUDIO) to.figures.audioBytes += packet.size;
  if (out.type == AVMEDIA_TYPE_VIDEO) {
    to.figures.videoBytes += packet.size;
    ++out.syncOpts;
  }
  PacketPtr copy = MakePacket();
  if (av_packet_ref(copy.get(), &packet) < 0) throw std::bad_alloc();
  copy->pts = packet.pts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : av_rescale_q(packet.pts, inBase, outBase) - startOffset;
  // With no dts, the input stream's last decoded time (microseconds) stands in.
  copy->dts = packet.dts == AV_NOPTS_VALUE ? av_rescale_q(in.pts, AV_TIME_BASE_Q, outBase) - startOffset
                                           : av_rescale_q(packet.dts, inBase, outBase) - startOffset;
  copy->duration = av_rescale_q(packet.duration, inBase, outBase);
  copy->pos = -1;
  to.Write(out, copy.get());
  out.firstPacketWritten = true;
  ++out.frameNumber;
}

}  // namespace quadrel
