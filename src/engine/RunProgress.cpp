#include "engine/RunProgress.h"

#include <algorithm>
#include <cmath>

#include "engine/TaskLog.h"
#include "engine/support/FFLogger.h"

namespace quadrel {
namespace {

// One hexadecimal digit per quantizer: the base-2 logarithm of its picture count plus 1.
std::string QpHistogramText(const OutputStream& out) {
  std::string text;
  for (const int64_t count : out.qpHistogram)
    text += Printf("%X", static_cast<int>(std::lrint(std::log2(static_cast<double>(count) + 1))));
  return text;
}

double Psnr(double error, double scale) { return error > 0 && scale > 0 ? -10.0 * std::log10(error / scale) : 99.0; }

// Per plane and for all, of the last picture, or of every picture on the final report.
std::string PsnrText(const OutputStream& out, bool final) {
  const AVCodecContext& enc = *out.encoder;
  const double pictures = final ? static_cast<double>(out.errorPictures) : 1.0;
  const double lumaScale = static_cast<double>(enc.width) * enc.height * 255.0 * 255.0 * pictures;
  std::string text = "PSNR=";
  double sum = 0;
  for (size_t plane = 0; plane < 3; ++plane) {
    const double error = static_cast<double>(final ? out.totalError[plane] : out.lastError[plane]);
    sum += error;
    text += Printf("%c:%2.2f ", "YUV"[plane], Psnr(error, plane ? lumaScale / 4 : lumaScale));
  }
  return text + Printf("*:%2.2f ", Psnr(sum, lumaScale * 1.5));
}

}  // namespace

ProgressSources ProgressSourcesOf(const TaskState& state) {
  return ProgressSources{state.outputStreams, state.outputs, state.figures, state.settings.task.verbosity,
                         state.settings.task.showQpHistogram};
}

void RunProgress::Start() {
  start_ = lastReport_ = std::chrono::steady_clock::now();
  toldSeconds_ = 0;
}

void RunProgress::ReportWhenDue(const ProgressSources& sources, int fileIndex) {
  const auto now = std::chrono::steady_clock::now();
  if (std::chrono::duration_cast<std::chrono::microseconds>(now - lastReport_).count() <= interval_) return;
  Report(sources, fileIndex, false);
  lastReport_ = now;
}

void RunProgress::Report(const ProgressSources& sources, int fileIndex, bool final) {
  const RunFigures& figures = sources.figures;
  const int verbosity = sources.verbosity;
  std::string status;
  int frameNumber = 0;
  int fps = 0;
  float quality = -1.0f;
  bool firstVideo = true;
  for (const auto& out : sources.streams) {
    if (out->type != AVMEDIA_TYPE_VIDEO) continue;
    const float q = out->streamCopy ? -1.0f : out->quality;
    if (firstVideo) {
      if (out->frameNumber < 1) return;  // nothing to report before the first picture
      const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
      frameNumber = static_cast<int>(out->frameNumber);
      fps = t > 1.0 ? static_cast<int>(frameNumber / t + 0.5) : 0;
      quality = q;
      status = Printf("frame=%5d fps=%3d q=%3.1f ", frameNumber, fps, q);
      if (final) status += "L";
      if (sources.showQpHistogram) status += QpHistogramText(*out);
      if (out->encoder && (out->encoder->flags & AV_CODEC_FLAG_PSNR) && out->errorPictures > 0)
        status += PsnrText(*out, final);
      firstVideo = false;
    } else {
      status += Printf("q=%2.1f ", q);
    }
  }
  // The least advanced stream's written end. A stream whose encoder has been given
  // frames but has written nothing yet (its look-ahead is filling) stands at the
  // start; one not given any is left out. Never less than told before: a stream
  // that starts late does not take the time back.
  double seconds = -1;
  for (const auto& out : sources.streams) {
    const double end = static_cast<double>(out->endTime) / 1e6;
    if (end <= 0 && out->frameNumber == 0) continue;
    if (seconds < 0 || end < seconds) seconds = end;
  }
  seconds = std::max({seconds, 0.01, toldSeconds_});
  toldSeconds_ = seconds;
  int64_t size = 0;
  if (!sources.outputs.empty() && sources.outputs[0]->context && sources.outputs[0]->context->pb) {
    AVIOContext* pb = sources.outputs[0]->context->pb;
    size = std::max<int64_t>(0, avio_tell(pb));
    // Muxers that go back to finish their headers (AVI, for one) leave the position
    // there after the trailer: the file's own size is the one to report.
    if (final) size = std::max(size, avio_size(pb));
  }
  const bool callback = static_cast<bool>(sink_);
  // The status line keeps its fixed form ("frame=..."), without the task's line prefix:
  // progress readers parse it.
  auto logStatus = [&status] {
    const LogLinePrefix whole("");
    TaskLog(TaskLogLevel::Verbose, status);
  };
  if (callback || verbosity > 0 || final) {
    const double bitRate = static_cast<double>(size) * 8 / seconds / 1000;
    status += Printf("size=%8.0fkB time=%0.2f bitrate=%6.1fkbits/s", size / 1024.0, seconds, bitRate);
    if (figures.duplicated || figures.dropped)
      status += Printf(" dup=%d drop=%d", static_cast<int>(figures.duplicated), static_cast<int>(figures.dropped));
    // With a progress event the status line is logged only when pictures were dropped or repeated since.
    const int64_t syncChanges = figures.duplicated + figures.dropped;
    if (syncChanges != syncChangesShown_ && verbosity >= 0 && callback) {
      logStatus();
      syncChangesShown_ = syncChanges;
    }
    if (callback) {
      TProgressInfo info;
      info.TaskIndex = taskIndex_;
      info.FileIndex = fileIndex;
      info.FrameNumber = frameNumber;
      info.FPS = fps;
      info.Quality = quality;
      info.BitRate = static_cast<float>(bitRate);
      info.CurrentSize = size;
      info.CurrentDuration = static_cast<int64_t>(seconds * 1000000);
      info.TotalDuration = figures.totalDuration;
      sink_(info);
    } else if (verbosity >= 0) {
      logStatus();
    }
  }
  if (final && verbosity >= 0) {
    const double known = static_cast<double>(figures.videoBytes + figures.audioBytes + figures.extradataBytes);
    const double overhead = known > 0 ? 100.0 * (static_cast<double>(size) - known) / known : 0.0;
    TaskLog(TaskLogLevel::Verbose, Printf("video:%1.0fkB audio:%1.0fkB global headers:%1.0fkB muxing overhead %f%%\r\n",
                                          figures.videoBytes / 1024.0, figures.audioBytes / 1024.0,
                                          figures.extradataBytes / 1024.0, overhead));
  }
}

}  // namespace quadrel
