/*
 * Takes decoded pictures of one input stream through its output's filter graph, times them on the
 * encoder's clock, and encodes and writes them. OutputVideoFrame rebuilds the graph when the
 * picture size or format changes, then pushes the picture. PullPictures sends each ready picture
 * to EncodePicture. EncodePicture asks DecideVideoSync whether to drop, send or repeat the
 * picture, and SendPicture encodes the copies. out.syncOpts, the next output slot in encoder
 * ticks, is shared state that SendPicture advances once per copy. DrainVideo flushes the graph,
 * pads the last picture at a constant rate, and flushes the encoder.
 */
#include "engine/VideoOutput.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <cmath>

#include "engine/FFmpegException.h"
#include "engine/RunPreparation.h"
#include "engine/TaskLog.h"
#include "engine/support/FFUtils.h"

namespace quadrel {

// vdelta is how far the input time runs ahead of the next output slot. For example, with constant
// rate, ipts 13.4 and syncOpts 10 give vdelta 3.4, so 3 copies at slots 10, 11 and 12. A picture
// more than 1.1 behind is dropped in every mode except 0.
VideoSyncDecision DecideVideoSync(double ipts, int64_t syncOpts, int videoSync, bool variableRateMuxer) {
  VideoSyncDecision d{1, syncOpts};
  if (videoSync == 0) {
    // Mode 0 keeps the picture's own rounded time, and it is always sent once.
    d.syncOpts = llround(ipts);
    return d;
  }
  const double vdelta = ipts - static_cast<double>(syncOpts);
  if (vdelta < -1.1) {
    d.frames = 0;
  } else if (videoSync == 2 || (videoSync < 0 && variableRateMuxer)) {
    if (vdelta <= -0.6)
      d.frames = 0;
    else if (vdelta > 0.6)
      d.syncOpts = llround(ipts);
  } else if (vdelta > 1.1) {
    d.frames = llround(vdelta);
  }
  return d;
}

namespace {

// Encodes the picture the given number of times, one output frame apart.
void SendPicture(const VideoOutputRun& run, OutputStream& out, AVFrame* picture, int64_t frames) {
  AVCodecContext* enc = out.encoder.get();
  // Each copy is stamped with the current slot, so repeats get consecutive timestamps; a stop
  // request ends the repeats early.
  for (int64_t i = 0; i < frames && !run.control.StopRequested(); ++i) {
    run.control.PauseCheck();
    picture->pts = out.syncOpts;
    if (avcodec_send_frame(enc, picture) < 0) throw FFmpegException("Video encoding failed");
    run.to.WriteEncoded(out);
    // The preview gets the slot converted back to microseconds.
    run.preview.Offer(*picture, av_rescale_q(out.syncOpts, enc->time_base, AV_TIME_BASE_Q), run.pictureNumber,
                      run.previewSink);
    ++out.syncOpts;
    ++out.frameNumber;
  }
}

void EncodePicture(const VideoOutputRun& run, OutputStream& out, InputStream& in, AVFrame* picture) {
  AVCodecContext* enc = out.encoder.get();
  const AVRational graphBase = out.video.graph.OutputTimeBase();
  // A missing timestamp falls back to in.pts. For example, 2,000,000 µs after the run start at
  // time base 1/25 gives ipts 50.0.
  const int64_t ptsUs = picture->pts == AV_NOPTS_VALUE ? in.pts : av_rescale_q(picture->pts, graphBase, AV_TIME_BASE_Q);
  const double ipts = static_cast<double>(ptsUs - run.runStartTime) / AV_TIME_BASE / av_q2d(enc->time_base);
  const AVFormatContext* muxer = run.to.output.context.get();
  const VideoSyncDecision sync = DecideVideoSync(ipts, out.syncOpts, run.videoSync,
                                                 (muxer->oformat->flags & AVFMT_VARIABLE_FPS) != 0);
  out.syncOpts = sync.syncOpts;
  int64_t frames = sync.frames;
  const int verbosity = run.verbosity;
  RunFigures& figures = run.to.figures;
  // A drop counts 1; n copies count n - 1 duplicates.
  if (frames == 0) {
    ++figures.dropped;
    if (verbosity > 2) TaskLog(TaskLogLevel::Verbose, "*** drop!");
  } else if (frames > 1) {
    figures.duplicated += frames - 1;
    if (verbosity > 2) TaskLog(TaskLogLevel::Verbose, Printf("*** %d dup!", static_cast<int>(frames - 1)));
  }
  // The count is capped at the frames left before maxFrames; zero or below sends nothing.
  frames = std::min(frames, out.maxFrames - out.frameNumber);
  if (out.topFieldFirst != -1) picture->top_field_first = out.topFieldFirst;
  // AV_PICTURE_TYPE_NONE leaves the picture type to the encoder.
  picture->pict_type = AV_PICTURE_TYPE_NONE;
  picture->quality = out.sameQuality ? static_cast<int>(in.quality) : enc->global_quality;
  picture->sample_aspect_ratio = enc->sample_aspect_ratio;
  SendPicture(run, out, picture, frames);
  if (frames > 0) {
    // The last sent picture is kept for ExtendLastPicture; it is unreferenced first so the older
    // picture is released.
    if (!out.video.last) out.video.last = MakeFrame();
    av_frame_unref(out.video.last.get());
    av_frame_ref(out.video.last.get(), picture);
  }
}

// Whether pictures go out at a constant rate (repeated or dropped to keep it).
bool ConstantRate(const VideoOutputRun& run) {
  const int videoSync = run.videoSync;
  const AVFormatContext* muxer = run.to.output.context.get();
  // Constant rate applies when vsync is 1, or when vsync is automatic and the muxer lacks
  // AVFMT_VARIABLE_FPS.
  return videoSync == 1 || (videoSync < 0 && !(muxer->oformat->flags & AVFMT_VARIABLE_FPS));
}

// At a constant rate the last picture is repeated until its own time is over, as
// every other picture is: a higher output rate would otherwise lose the end.
void ExtendLastPicture(const VideoOutputRun& run, OutputStream& out, const InputStream& in) {
  AVFrame* last = out.video.last.get();
  if (!last || in.nextPts == kTimeNotSet || !ConstantRate(run)) return;
  int64_t endUs = in.nextPts;
  if (run.recordingTime != kRecordingTimeUnlimited) endUs = std::min(endUs, run.runStartTime + run.recordingTime);
  AVCodecContext* enc = out.encoder.get();
  const double end = static_cast<double>(endUs - run.runStartTime) / AV_TIME_BASE / av_q2d(enc->time_base);
  const double rate = 1.0 / av_q2d(enc->time_base);
  // Copies are counted while the next slot's centre lies before end, with at most one second's
  // worth. For example, syncOpts 100 and end 102.2 give 2 copies.
  int64_t frames = 0;
  while (static_cast<double>(out.syncOpts + frames) + 0.5 < end && frames < rate) ++frames;
  SendPicture(run, out, last, std::min(frames, out.maxFrames - out.frameNumber));
}

void PullPictures(const VideoOutputRun& run, OutputStream& out, InputStream& in) {
  // The frame is reused; FrameUnref empties it after each encode, even when an exception is
  // thrown.
  AVFrame* filtered = out.video.filtered.get();
  for (;;) {
    const int result = out.video.graph.Pull(filtered);
    // Both EAGAIN and EOF end the loop; only other negative codes throw.
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) break;
    if (result < 0) throw FFmpegException(ErrorText("Error while filtering", result));
    const FrameUnref done(filtered);
    EncodePicture(run, out, in, filtered);
  }
}

}  // namespace

void OutputVideoFrame(const VideoOutputRun& run, OutputStream& out, InputStream& in, AVFrame* frame) {
  if (frame->width != out.video.configuredWidth || frame->height != out.video.configuredHeight ||
      frame->format != out.video.configuredFormat) {
    const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame->format));
    TaskLog(TaskLogLevel::Quiet, Printf("Input Stream #%d.%d frame size changed to %dx%d, %s", in.fileIndex,
                                        in.streamIndex, frame->width, frame->height, name ? name : "none"));
    // What was queued for the old size goes out first; the new graph scales the new
    // pictures to the encoder's size.
    out.video.graph.Push(nullptr);
    PullPictures(run, out, in);
    BuildVideoGraph(out, in, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format));
  }
  if (const int result = out.video.graph.Push(frame); result < 0)
    throw FFmpegException(ErrorText("Error while feeding the filter graph", result));
  PullPictures(run, out, in);
}

void DrainVideo(const VideoOutputRun& run, OutputStream& out, InputStream& in) {
  // The graph is flushed only if it was built; the encoder is flushed with null, and nothing is
  // written if that send fails.
  if (out.video.graph.Built()) {
    out.video.graph.Push(nullptr);
    PullPictures(run, out, in);
  }
  ExtendLastPicture(run, out, in);
  out.video.last.reset();
  if (avcodec_send_frame(out.encoder.get(), nullptr) < 0) return;
  run.to.WriteEncoded(out);
}

}  // namespace quadrel
