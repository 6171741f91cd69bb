/*
 * Writes one text line per encoded video packet to the statistics file, opening it on the first
 * call; with no file name nothing happens. Quality, picture type and squared error come from the
 * packet's quality side data when it is present.
 */
#include "engine/VideoStats.h"

extern "C" {
#include <libavutil/intreadwrite.h>
}

#include <algorithm>
#include <cmath>

#include "engine/FFmpegException.h"
#include "engine/TaskLog.h"

namespace quadrel {

void VideoStats::Write(const OutputStream& out, const AVPacket& packet, int64_t videoBytes) {
  if (fileName_.empty()) return;
  if (!file_) {
    file_.reset(std::fopen(fileName_.c_str(), "w"));
    if (!file_) throw FFmpegException("fopen fail: " + fileName_);
  }
  const AVCodecContext* enc = out.encoder.get();
  size_t sideSize = 0;
  const uint8_t* quality = av_packet_get_side_data(&packet, AV_PKT_DATA_QUALITY_STATS, &sideSize);
  // Bytes 0–3 hold the little-endian quality in lambda units; byte 4 is the picture type. Without
  // it, key packets count as type 1 and others as 2.
  const double q = quality && sideSize >= 4 ? AV_RL32(quality) / static_cast<double>(FF_QP2LAMBDA) : 0.0;
  const int pictureType = quality && sideSize >= 5 ? quality[4] : (packet.flags & AV_PKT_FLAG_KEY ? 1 : 2);
  std::string line = Printf("frame= %5d q= %2.1f ", static_cast<int>(out.frameNumber), q);
  if ((enc->flags & AV_CODEC_FLAG_PSNR) && quality && sideSize >= 16) {
    const double error = static_cast<double>(AV_RL64(quality + 8));
    const double scale = static_cast<double>(enc->width) * enc->height * 255.0 * 255.0;
    // PSNR is -10·log10(error / (w·h·255²)), shown as 99 when the error is zero.
    line += Printf("PSNR= %6.2f ", error > 0 ? -10.0 * std::log10(error / scale) : 99.0);
  }
  // The 0.01-second floor keeps avg_br finite at the first packets; br treats this packet as
  // lasting one tick.
  const double seconds = std::max(0.01, packet.pts == AV_NOPTS_VALUE ? 0.0 : packet.pts * av_q2d(enc->time_base));
  const double frameRate = packet.size * 8 / av_q2d(enc->time_base) / 1000.0;
  const double averageRate = videoBytes * 8.0 / seconds / 1000.0;
  line += Printf("f_size= %6d ", packet.size);
  line += Printf("s_size= %8.0fkB time= %0.3f br= %7.1fkbits/s avg_br= %7.1fkbits/s ",
                 videoBytes / 1024.0, seconds, frameRate, averageRate);
  line += Printf("type= %c\n", av_get_picture_type_char(static_cast<AVPictureType>(pictureType)));
  std::fputs(line.c_str(), file_.get());
}

}  // namespace quadrel
