#pragma once
// Text subtitles (SubRip, ASS and the other text formats, which the decoders hand
// out as ASS events) laid out by libass and drawn over planar YUV 4:2:0 pictures.
#include <cstdint>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace quadrel {

class TextSubtitles {
 public:
  // Ready for the stream's decoder (its header holds the styles), with the fonts the
  // container carries; null when the decoder is not a text one or libass cannot start.
  static std::unique_ptr<TextSubtitles> Create(const AVCodecContext& decoder, const AVFormatContext& container);
  ~TextSubtitles();
  TextSubtitles(const TextSubtitles&) = delete;
  TextSubtitles& operator=(const TextSubtitles&) = delete;

  // Takes the events of a decoded subtitle whose packet time is pts (seconds).
  void Add(const AVSubtitle& subtitle, double pts);
  void Clear();
  // The picture with the text on screen at pts drawn into scratch; false (and
  // scratch untouched) when there is no text at that time.
  bool Draw(const AVFrame& picture, double pts, AVFrame& scratch);

 private:
  struct Libass;
  explicit TextSubtitles(std::unique_ptr<Libass> libass);
  std::unique_ptr<Libass> libass_;
};

}  // namespace quadrel
