/*
 * Fills a source's facts from an open probe: its length, whether it has sound, and the first video
 * stream's size, bit rate, frame rate and pixel shape, from which the on-screen width is worked
 * out.
 */
#include "batch/SourceFacts.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
}

#include "probe/AVProbe.h"

namespace quadrel {

int SourcePicture::DisplayWidth() const {
  // Unknown sizes and square pixels keep the stored width.
  if (Width <= 0 || PixelAspectNum <= 0 || PixelAspectDen <= 0 || PixelAspectNum == PixelAspectDen) return Width;
  const auto width = std::llround(static_cast<double>(Width) * PixelAspectNum / PixelAspectDen);
  // The width is rounded, made even by adding the remainder, and kept in 2..16384: 705 at 1:2 is
  // 352.5, rounds to 353 and becomes 354.
  return static_cast<int>(std::clamp<long long>(width + width % 2, 2, 16384));
}

SourceFacts ReadSourceFacts(TCustomAVProbe& probe) {
  SourceFacts facts;
  AVFormatContext* context = probe.Context();
  if (!context) return facts;
  // Known is true once a file is open, even if every read below fails.
  facts.Known = true;
  TFileStreamInfo file;
  if (probe.GetFileStreamInfo(file) && file.Duration > 0) facts.DurationUs = file.Duration;
  facts.HasAudio = probe.AudioStreamCount() > 0;
  TVideoStreamInfo video;
  if (probe.VideoStreamCount() > 0 && probe.GetVideoStreamInfo(-1, video)) {
    SourcePicture& picture = facts.Picture;
    picture.HasVideo = true;
    picture.Width = video.Width;
    picture.Height = video.Height;
    picture.VideoBitRate = std::max(video.BitRate, 0);
    if (video.FrameRateNum > 0 && video.FrameRateDen > 0)
      picture.FrameRate = static_cast<double>(video.FrameRateNum) / video.FrameRateDen;
    const int index = probe.FirstVideoStream();
    if (index >= 0 && index < static_cast<int>(context->nb_streams)) {
      AVRational sar = av_guess_sample_aspect_ratio(context, context->streams[index], nullptr);
      if (sar.num > 0 && sar.den > 0) {
        // The ratio is brought to lowest terms with neither part above 1000; a ratio that fails
        // the check above leaves the 1:1 default.
        av_reduce(&sar.num, &sar.den, sar.num, sar.den, 1000);
        picture.PixelAspectNum = sar.num;
        picture.PixelAspectDen = sar.den;
      }
    }
  }
  return facts;
}

}  // namespace quadrel
