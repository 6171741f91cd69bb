#pragma once
// Owning handles for the libraries' objects: each frees with the library's own
// function, so an early return or an exception frees everything.
#include <cstdint>
#include <cstdio>
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/dict.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>

#include "engine/support/UnicodeProtocol.h"

namespace quadrel {

// An input container opened through the file-name rule.
using InputContextPtr = InputFormatPtr;

// A container made with avformat_alloc_context (an output, or one that only looks
// options up); its file is closed by whoever opened it.
struct OutputContextFree {
  void operator()(AVFormatContext* c) const {
    c->pb = nullptr;
    avformat_free_context(c);
  }
};
struct CodecContextFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsFree {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct SwrFree {
  void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FilterGraphFree {
  void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};
struct AudioFifoFree {
  void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};
struct BsfFree {
  void operator()(AVBSFContext* b) const { av_bsf_free(&b); }
};
struct DictionaryFree {
  void operator()(AVDictionary* d) const { av_dict_free(&d); }
};
struct SubtitleFree {
  void operator()(AVSubtitle* s) const {
    avsubtitle_free(s);
    delete s;
  }
};

using OutputContextPtr = std::unique_ptr<AVFormatContext, OutputContextFree>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFree>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFree>;
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, FilterGraphFree>;
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AudioFifoFree>;
using BsfPtr = std::unique_ptr<AVBSFContext, BsfFree>;

// Drops what a reused frame, packet or subtitle holds when the scope ends, however
// it ends (the object itself stays).
template <typename T, void (*Drop)(T*)>
class ScopedDrop {
 public:
  explicit ScopedDrop(T* object) : object_(object) {}
  ~ScopedDrop() { Drop(object_); }
  ScopedDrop(const ScopedDrop&) = delete;
  ScopedDrop& operator=(const ScopedDrop&) = delete;

 private:
  T* object_;
};
using FrameUnref = ScopedDrop<AVFrame, av_frame_unref>;
using PacketUnref = ScopedDrop<AVPacket, av_packet_unref>;
using SubtitleClear = ScopedDrop<AVSubtitle, avsubtitle_free>;

// A C file, closed when its owner goes.
struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileClose>;

// A frame and a packet, allocated or throwing std::bad_alloc.
FramePtr MakeFrame();
PacketPtr MakePacket();

}  // namespace quadrel
