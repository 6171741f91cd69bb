/*
 * Encodes one decoded subtitle for its output stream. Subtitles without a time either end the run
 * or are logged and skipped, depending on exitOnError. Those before the run start are dropped. The
 * rest are re-timed to begin at their display time, encoded into a per-stream buffer, copied into
 * packets and written. DVB subtitles give a second packet with no rects, timed at the end of the
 * display.
 */
#include "engine/SubtitleOutput.h"

#include "engine/FFmpegException.h"
#include "engine/TaskLog.h"

namespace quadrel {
namespace {
constexpr int kSubtitleBufferSize = 1024 * 1024;
}

void OutputSubtitle(const PacketTarget& to, OutputStream& out, AVSubtitle& subtitle, int64_t packetPts,
                    int64_t runStartTime, bool exitOnError) {
  if (packetPts == AV_NOPTS_VALUE) {
    if (exitOnError) throw FFmpegException("Subtitle packets must have a pts");
    TaskLog(TaskLogLevel::Error, "Subtitle packets must have a pts");
    return;
  }
  if (packetPts < runStartTime) return;
  AVCodecContext* enc = out.encoder.get();
  // One buffer per output stream, made once (tasks may run side by side).
  if (out.subtitleBuffer.empty()) out.subtitleBuffer.resize(kSubtitleBufferSize);
  const bool dvb = enc->codec_id == AV_CODEC_ID_DVB_SUBTITLE;
  const int passes = dvb ? 2 : 1;
  // Example: packetPts 5,000,000, runStartTime 2,000,000 and start_display_time 500 ms give pts
  // 3,500,000 microseconds.
  const int64_t pts = packetPts - runStartTime + static_cast<int64_t>(subtitle.start_display_time) * 1000;
  subtitle.pts = pts;
  // End becomes a length from the new start: start 500 and end 3500 become start 0 and end 3000.
  subtitle.end_display_time -= subtitle.start_display_time;
  subtitle.start_display_time = 0;
  const uint32_t end = subtitle.end_display_time;
  for (int i = 0; i < passes; ++i) {
    const unsigned rects = subtitle.num_rects;
    if (dvb && i == 1) subtitle.num_rects = 0;  // the second one clears the screen
    const int size = avcodec_encode_subtitle(enc, out.subtitleBuffer.data(), kSubtitleBufferSize, &subtitle);
    // Restored before the error check, so the caller's subtitle keeps its rects.
    subtitle.num_rects = rects;
    if (size < 0) throw FFmpegException("Subtitle encoding failed");
    PacketPtr packet = MakePacket();
    if (av_new_packet(packet.get(), size) < 0) throw std::bad_alloc();
    std::copy(out.subtitleBuffer.begin(), out.subtitleBuffer.begin() + size, packet->data);
    packet->pts = av_rescale_q(pts, AV_TIME_BASE_Q, out.stream->time_base);
    // DVB: the clearing packet comes at the end of the display time.
    if (dvb && i == 1) packet->pts += av_rescale_q(end, AVRational{1, 1000}, out.stream->time_base);
    packet->duration = av_rescale_q(end, AVRational{1, 1000}, out.stream->time_base);
    packet->dts = packet->pts;
    to.Write(out, packet.get());
  }
  ++out.frameNumber;
}

}  // namespace quadrel
