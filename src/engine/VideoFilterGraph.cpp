/*
 * Builds a libavfilter graph from a VideoGraphSpec: a buffer source, an optional crop, an optional
 * scale, the user's filter text, and a buffersink. The graph is first assembled and then
 * configured. Push, Pull and the Output* getters work through source_ and sink_. These stay null
 * until a Build has fully succeeded, so a Build must succeed before any of them is used. A failed
 * Build leaves the object unbuilt, because the previous graph is dropped at its start.
 */
#include "engine/VideoFilterGraph.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
}

#include <cstdio>

namespace quadrel {
namespace {

// Frees a parse in/out list on every return path, including early failures.
struct InOutFree {
  void operator()(AVFilterInOut* io) const { avfilter_inout_free(&io); }
};
using InOutPtr = std::unique_ptr<AVFilterInOut, InOutFree>;

// snprintf truncates anything longer than 255 characters.
std::string Format(const char* format, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

}  // namespace

bool VideoFilterGraph::Build(const VideoGraphSpec& spec, std::string& error) {
  // The previous graph is freed before building, so a failed rebuild leaves Built() false; the
  // spec is stored even then.
  spec_ = spec;
  graph_.reset();
  source_ = sink_ = nullptr;
  FilterGraphPtr graph(avfilter_graph_alloc());
  if (!graph) return false;
  // Filters of this graph run on the calling thread only.
  graph->nb_threads = 1;
  // Written in hex; for example, scalerFlags 4 gives "flags=0x4". scale_sws_opts applies to
  // scalers that configuration inserts on its own.
  const std::string scaleFlags = Format("flags=0x%X", spec.scalerFlags);
  graph->scale_sws_opts = av_strdup(scaleFlags.c_str());

  // An unknown aspect (num <= 0) is passed as 0/1, and a zero denominator is printed as 1.
  const AVRational sar = spec.inputSampleAspect.num > 0 ? spec.inputSampleAspect : AVRational{0, 1};
  const std::string sourceArgs =
      Format("video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d", spec.inputWidth, spec.inputHeight,
             static_cast<int>(spec.inputFormat), spec.timeBase.num, spec.timeBase.den, sar.num, sar.den == 0 ? 1 : sar.den);
  AVFilterContext* source = nullptr;
  AVFilterContext* sink = nullptr;
  if (avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "src", sourceArgs.c_str(), nullptr,
                                   graph.get()) < 0)
    return false;
  if (avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                   graph.get()) < 0)
    return false;
  // Restricting the sink to this one format makes configuration convert to it.
  if (spec.outputFormat != AV_PIX_FMT_NONE) {
    const AVPixelFormat formats[] = {spec.outputFormat, AV_PIX_FMT_NONE};
    if (av_opt_set_int_list(sink, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN) < 0) return false;
  }

  AVFilterContext* last = source;
  // Creates a filter, links the current tail's pad 0 to its input 0, and makes it the new tail; on
  // failure the local graph owner frees everything.
  auto append = [&](const char* filterName, const std::string& args, const char* name) {
    AVFilterContext* filter = nullptr;
    if (avfilter_graph_create_filter(&filter, avfilter_get_by_name(filterName), name, args.c_str(), nullptr,
                                     graph.get()) < 0)
      return false;
    if (avfilter_link(last, 0, filter, 0) < 0) return false;
    last = filter;
    return true;
  };
  // For example, 1920x1080 with cropLeft = cropRight = 8 gives 1904x1080 and crop arguments
  // "1904:1080:8:0".
  const int croppedWidth = spec.inputWidth - spec.cropLeft - spec.cropRight;
  const int croppedHeight = spec.inputHeight - spec.cropTop - spec.cropBottom;
  if (spec.cropTop || spec.cropBottom || spec.cropLeft || spec.cropRight) {
    if (!append("crop", Format("%d:%d:%d:%d", croppedWidth, croppedHeight, spec.cropLeft, spec.cropTop), "crop"))
      return false;
  }
  // An output size of 0 keeps the cropped size, so scale is added only on a real change; for
  // example, 1280x720 from 1904x1080 gives "1280:720:sws_flags=4".
  const int outWidth = spec.outputWidth > 0 ? spec.outputWidth : croppedWidth;
  const int outHeight = spec.outputHeight > 0 ? spec.outputHeight : croppedHeight;
  if (outWidth != croppedWidth || outHeight != croppedHeight) {
    if (!append("scale", Format("%d:%d:sws_flags=%d", outWidth, outHeight, spec.scalerFlags), "scale")) return false;
  }

  if (spec.userFilters.empty()) {
    if (avfilter_link(last, 0, sink, 0) < 0) return false;
  } else {
    // The chain's open output is labelled "in" and the sink's open input "out", so the user text
    // is parsed between them.
    InOutPtr outputs(avfilter_inout_alloc());
    InOutPtr inputs(avfilter_inout_alloc());
    if (!outputs || !inputs) return false;
    outputs->name = av_strdup("in");
    outputs->filter_ctx = last;
    outputs->pad_idx = 0;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink;
    inputs->pad_idx = 0;
    // Ownership passes to the parse call, which may consume entries; whatever it leaves is freed
    // right after.
    AVFilterInOut* in = inputs.release();
    AVFilterInOut* out = outputs.release();
    const int result = avfilter_graph_parse_ptr(graph.get(), spec.userFilters.c_str(), &in, &out, nullptr);
    avfilter_inout_free(&in);
    avfilter_inout_free(&out);
    if (result < 0) {
      char text[AV_ERROR_MAX_STRING_SIZE] = {};
      // error is set only when the code has a text; otherwise it keeps its previous value.
      if (av_strerror(result, text, sizeof text) == 0) error = text;
      return false;
    }
  }
  // Configuration negotiates formats and sizes across all links; its failure is reported like a
  // parse failure.
  if (const int result = avfilter_graph_config(graph.get(), nullptr); result < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(result, text, sizeof text) == 0) error = text;
    return false;
  }
  // Members are set only after every step has succeeded.
  graph_ = std::move(graph);
  source_ = source;
  sink_ = sink;
  return true;
}

int VideoFilterGraph::Push(AVFrame* frame) {
  // KEEP_REF makes the source take its own reference, so the caller's frame stays intact; PUSH
  // runs the filters inside this call.
  return av_buffersrc_add_frame_flags(source_, frame, AV_BUFFERSRC_FLAG_KEEP_REF | AV_BUFFERSRC_FLAG_PUSH);
}

int VideoFilterGraph::Pull(AVFrame* frame) { return av_buffersink_get_frame(sink_, frame); }

int VideoFilterGraph::OutputWidth() const { return av_buffersink_get_w(sink_); }
int VideoFilterGraph::OutputHeight() const { return av_buffersink_get_h(sink_); }
AVRational VideoFilterGraph::OutputTimeBase() const { return av_buffersink_get_time_base(sink_); }
AVRational VideoFilterGraph::OutputSampleAspect() const { return av_buffersink_get_sample_aspect_ratio(sink_); }

}  // namespace quadrel
